// The turn information window: the strip along the top of the battle screen
// with up to ten face plates of the turn queue, the acting unit first. It is
// battle menu slot 4; its step runs every frame while the slot is in
// progress and draws through a one-shot game task.
#pragma once

struct SLGMENU_WORK;

// Builds the strip's parts; `pointer` is battle menu slot 4.
void SlgMenu_TurnInfoInit(SLGMENU_WORK* pointer);
void SlgMenu_TurnInfoQuit();
// The menu step function of slot 4.
int SlgMenu_TurnInfo(int menu_no);
// The strip jumps back to the acting unit.
void SlgMenu_TurnInfoDispInit();
// Slides the strip by (move_x, move_y) over move_time seconds: flag 1 out
// from home (unscrolled), -1 back from where it stands, 0 home at once.
void SlgTurnInfo_SetMoveFlag(int flag, int move_x, int move_y, float move_time);
// The tutorial highlight: flag 1 on with the pointer at (x, y), 2 only moves
// the pointer, 0 off.
void SlgTurnInfo_SetAlpha(int flag, int x, int y);
// Nonzero freezes the scrolling input.
void SlgTrunInfo_SetWinCursor(int onoff);
// 1 shown in battle mode 1 only, 0 hidden, -1 shown in every mode.
void SlgTrunInfo_SetWindowSwitch(int onoff);
// The strip's draw task; returns 1 (runs once).
int slgMenu_TurnInfoPrint(void* data);
