/*
 * Keeps the battle options as single bits of op_data00 in the save data, so setters and checks
 * work on that word directly.
 */
#include "src/game/slg/slg_option.h"

#include "src/game/slg/sys/slg_savedata.h"

namespace {
u_int Bit(int kind) { return 1u << (static_cast<u_int>(kind) & 31u); }
}  // namespace

void SlgOption_Init() { SlgSavedataGetOption()->op_data00 = 0; }
void SlgOption_Quit() {}
void SlgOption_MakeSaveData() {}

void SlgOption_Switch(int kind, int onoff) {
    u_int& op = SlgSavedataGetOption()->op_data00;
    op = onoff ? (op | Bit(kind)) : (op & ~Bit(kind));
}
int SlgOption_Check(int kind) { return SlgSavedataGetOption()->op_data00 & Bit(kind) ? 1 : 0; }

int SlgOption_GetAISpeed() {
    if (SlgOption_Check(1)) return 1;
    if (SlgOption_Check(3)) return 3;
    return 2;
}

// For speed 2 the loop clears bit 1, sets bit 2 and clears bit 3.
void SlgOption_SetAISpeed(int speed) {
    for (int s = 1; s <= 3; ++s) SlgOption_Switch(s, speed == s);
}
