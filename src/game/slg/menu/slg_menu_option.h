// The option menu and the title bar of the party menus. Only what the game
// framework asks of it is here so far.
#pragma once

void SlgMenu_InitTitlebar();
void SlgMenu_Option_Init();
// 1: opened from a new game.
void SlgMenu_Option_SetType(int type);
// 0 while the menu runs, nonzero once it is closed (not built yet: closes
// at once).
int SlgMenu_Option();
