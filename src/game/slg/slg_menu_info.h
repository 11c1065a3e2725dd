// The battle's unit information windows along the bottom of the screen: the
// unit window (right), the second unit window (left), the terrain window and
// the attack forecast, chosen afresh every frame from the turn step and the
// map cursor. Also brings in the turn strip and the grid banners, which the
// battle menu runs beside them.
#pragma once
#include "src/game/slg/slg_menu_grid.h"
#include "src/game/slg/slg_menu_turninfo.h"

void SlgMenu_UnitInfoInit();
void SlgMenu_UnitInfoQuit();
// Shows (1) or hides (0) the unit information windows.
void SlgMenu_SetUnitInfoDisp(int on_off);
// Opens the windows for a unit: type 0 unit window of `index`, 1 terrain
// window only, 2 attack window on `index` as the target.
void SlgMenu_UnitInfoOpen(int index, int type, unsigned int u_info);
void SlgMenu_UnitInfoClose();
// One frame: chooses and draws the windows; 1 when a window was opened.
int SlgMenu_UnitInfoMain();
// Damage below 1000 unchanged, else 999.
int damage_limit_check(int damage);
