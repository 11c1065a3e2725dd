#include "src/game/slg/slg_pad.h"

// Filled in with the battle camera.
u16 SlgPad_ConvertCameraDir(u16 pad) { return pad; }
u16 SlgPad_ConvertCameraDir_Stick() { return 0; }

s8 SlgPad_GetDir(int pad_) {
    const u16 b = SlgPad_ConvertCameraDir(static_cast<u16>(pad_ & 0xFFFF));
    if (b & 0x1000) return 0;
    if (b & 0x4000) return 1;
    if (b & 0x2000) return 3;
    if (b & 0x8000) return 2;
    return -1;
}
