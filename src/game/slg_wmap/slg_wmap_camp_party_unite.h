// The camp's unite attack list: the attacks the party can use now, the
// status of the one under the cursor, and its formation picture with the
// long explanation when chosen. Nothing is changed.
#pragma once
#include "src/game/menu/menu_window.h"

void SlgCamp_BuildUniteData();
// Learned attacks among ids 1 to 34, usable now or not.
int SlgCamp_GetLearnUniteNum();
// The usable attack of entry `no`; 0 beyond the list.
int SlgCamp_GetUniteData(int no);
int SlgCamp_GetUniteNum();
MenuWindowData* SlgCamp_UniteListInit(int dx, int dy);
void SlgCamp_UniteListRemake(MenuWindowData* menu);
MenuWindowData* SlgCamp_UniteStatusInit();
// unite_id 0 (no usable attack) leaves the window empty.
void SlgCamp_UniteStatusRemake(MenuWindowData* wd, int unite_id);
// One frame: 0 while running, 1 when left.
int SlgCamp_PartyUnite();
