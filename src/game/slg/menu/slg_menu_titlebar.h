// The title bar shared by the battle setup, the options menu and the world
// map: a texture strip sliding down from above the screen with a title, a
// button guide and a help line (a plain text, or a composite line of texts
// with a count or a level between them). One owner creates and frees the
// bar; the menus under it only change its texts, and message id 0 removes a
// text. Every setter does nothing while no bar exists.
#pragma once
#include "src/game/menu/menu_window.h"

constexpr int SLGMENU_TITLEBAR_TEX = 16200;

// Clears the bar's pointers without freeing anything.
void SlgMenu_InitTitlebar();
MenuWindowData* SlgMenu_CreateTitlebar();
// Frees the bar; null.
MenuWindowData* SlgMenu_DeleteTitlebar();
MenuWindowData* SlgMenu_GetTitlebar();
// The first number of the composite help line, null when none is shown.
MenuWindowDataStr* SlgMenu_GetTitlebar1();
// Deletes the current bar and adopts tb; tb.
MenuWindowData* SlgMenu_SetTitlebar(MenuWindowData* tb);

void SlgMenu_SetTitlebar_TitleMsg(int msg_data, int msg_id);
void SlgMenu_SetTitlebar_KeyMsg(int msg_data, int msg_id);
void SlgMenu_SetTitlebar_HelpMsg(int msg_data, int msg_id);
void SlgMenu_SetTitlebar_HelpMsgL(int msg_data, int msg_id);

// "text nums text nums0 text" (how many more units may be placed, of the
// most); removed when nums0 is below nums or 0.
void SlgMenu_SetTitlebar_HelpMsg_MemberNums(int nums, int nums0);
void SlgMenu_SetTitlebar_HelpMsg_NumBetween(int msg_data0, int msg_id0, int nums, int msg_data1, int msg_id1);
// Level 0 to 6 as " ", "E" .. "S".
void SlgMenu_SetTitlebar_HelpMsg_LevelBetween(int msg_data0, int msg_id0, int level, int msg_data1, int msg_id1);
void SlgMenu_DeleteTitlebar_HelpMsg_Nums();
