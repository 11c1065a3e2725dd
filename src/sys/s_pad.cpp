#include "src/sys/s_pad.h"

// Filled in when this layer is built; the boot cycle already calls it.

u16* zuPadPower(int n) {
    static u16 power[2][16];
    return power[n & 1];
}
