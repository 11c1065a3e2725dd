// The option menu. Only what the game framework asks of it is here so far.
#pragma once

void SlgMenu_Option_Init();
// 1: opened from a new game.
void SlgMenu_Option_SetType(int type);
// 0 while the menu runs, nonzero once it is closed (not built yet: closes
// at once).
int SlgMenu_Option();
