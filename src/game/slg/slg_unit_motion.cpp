#include "src/game/slg/slg_unit_motion.h"

void SlgUnit_ControlSPMotion(int, float) {}
void SlgUnit_ChangeMotionForChara(int, int, int, int) {}
void SlgUnit_SetAlphaIDAll(int, SLGGRID_AREAINFO*) {}
void SlgUnit_ChangeMotion(int, int, int) {}
void SlgUnit_ReserveChangeNeutralMotion(int, int) {}
void SlgUnit_DispSwitch(int, int, int) {}
float SlgUnit_GetDirRadian(int dir) {
    constexpr float pi = 3.14159265f;
    switch (dir) {
    case 1: return pi;
    case 2: return -pi / 2;
    case 3: return pi / 2;
    default: return 0.0f;
    }
}
