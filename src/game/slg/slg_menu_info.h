// The battle's unit and turn information windows.
#pragma once

// Shows or hides the unit information windows.
void SlgMenu_SetUnitInfoDisp(int on_off);
// One frame of the unit information windows.
void SlgMenu_UnitInfoMain();
// The turn-order strip jumps back to the acting unit.
void SlgMenu_TurnInfoDispInit();
struct SLGMENU_WORK;
// The turn information window (battle menu 4): set-up, its step function, end.
void SlgMenu_TurnInfoInit(SLGMENU_WORK* pointer);
int SlgMenu_TurnInfo(int menu_no);
void SlgMenu_TurnInfoQuit();
void SlgMenu_UnitInfoInit();
void SlgMenu_UnitInfoQuit();
// The grid notice banners.
void SlgMenu_GridInit();
void SlgMenu_GridMain();
void SlgMenu_GridQuit();

// Slides the turn information window by (move_x, move_y) over move_time
// seconds (flag 1) or puts it back (flag 0).
void SlgTurnInfo_SetMoveFlag(int flag, int move_x, int move_y, float move_time);
// Shows or hides the turn information window's cursor.
void SlgTrunInfo_SetWinCursor(int onoff);
