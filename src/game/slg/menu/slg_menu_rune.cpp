#include "src/game/slg/menu/slg_menu_rune.h"

// Filled in with the battle menus.
int SlgMenu_GetHelpMessageFlag() { return 0; }
