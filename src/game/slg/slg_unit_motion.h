// Unit motions, display, shadows and modes. Only what the unit layer calls
// is here so far, doing nothing.
#pragma once
#include "src/game/slg/slg_grid_area.h"

void SlgUnit_ControlSPMotion(int unit_index, float dt);
void SlgUnit_ChangeMotionForChara(int unit_index, int slot, int motion, int joint_frame);
void SlgUnit_SetAlphaIDAll(int unit_index, SLGGRID_AREAINFO* area);
