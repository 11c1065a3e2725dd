#include "src/game/slg/menu/slg_menu_option.h"

// Filled in with the battle menus.
void SlgMenu_Option_Init() {}
void SlgMenu_Option_SetType(int) {}
int SlgMenu_Option() { return 1; }
