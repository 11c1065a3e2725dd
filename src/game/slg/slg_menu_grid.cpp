#include "src/game/slg/slg_menu_grid.h"

// Filled in with the battle interface windows.
void SlgMenu_GridInit() {}
void SlgMenu_GridQuit() {}
void SlgMenu_GridMain() {}
