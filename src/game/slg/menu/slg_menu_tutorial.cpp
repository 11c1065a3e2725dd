#include "src/game/slg/menu/slg_menu_tutorial.h"

// Filled in with the party menus.
int SlgMenu_Tutorial_Init() { return 1; }
int SlgMenu_Tutorial() { return 1; }
