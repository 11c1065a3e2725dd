#include "src/sound/sd_link.h"

// Filled in when this layer is built; the boot cycle already calls it.

void Sd_Init_EESound() {}

void Sd_MainFunc() {}

int Sd_CheckResetPermit() {
    return 0;
}
