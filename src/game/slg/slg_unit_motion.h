// Unit motions, display, shadows and modes. Only what the unit layer calls
// is here so far, doing nothing.
#pragma once
#include "src/game/slg/slg_grid_area.h"

void SlgUnit_ControlSPMotion(int unit_index, float dt);
void SlgUnit_ChangeMotionForChara(int unit_index, int slot, int motion, int joint_frame);
void SlgUnit_SetAlphaIDAll(int unit_index, SLGGRID_AREAINFO* area);
void SlgUnit_ChangeMotion(int unit_index, int motion_type, int frame);
void SlgUnit_ReserveChangeNeutralMotion(int unit_index, int chara_type);
void SlgUnit_DispSwitch(int unit_index, int chara_type, int onoff);
// The y rotation of a facing: 0, 1, 2, 3 are 0, 180, 270 and 90 degrees.
float SlgUnit_GetDirRadian(int dir);
