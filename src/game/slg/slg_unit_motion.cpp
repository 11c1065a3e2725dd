#include "src/game/slg/slg_unit_motion.h"

void SlgUnit_ControlSPMotion(int, float) {}
void SlgUnit_ChangeMotionForChara(int, int, int, int) {}
void SlgUnit_SetAlphaIDAll(int, SLGGRID_AREAINFO*) {}
