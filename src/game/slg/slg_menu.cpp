#include "src/game/slg/slg_menu.h"

// Filled in with the battle menus.
void SlgMenu_GridSet(int) {}
void SlgMenu_EndLoop(int) {}
void SlgMenu_DispStart(int, int) {}

// Filled in with the battle menus.
void SlgMenu_Init() {}
void SlgMenu_Quit() {}
void SlgMenu_StrStatusInit() {}
void SlgMenu_StrStatusQuit() {}
