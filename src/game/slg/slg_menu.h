// Battle menus. Only the grid display notice is here so far, showing nothing.
#pragma once

void SlgMenu_GridSet(int grid_type);
// Lets battle menu `menu_no` (10: the decide window) close.
void SlgMenu_EndLoop(int menu_no);
// Opens battle menu `menu_no` (4: the turn information window).
void SlgMenu_DispStart(int menu_no, int param);

void SlgMenu_Init();
void SlgMenu_Quit();
void SlgMenu_StrStatusInit();
void SlgMenu_StrStatusQuit();
