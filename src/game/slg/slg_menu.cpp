#include "src/game/slg/slg_menu.h"

// Filled in with the battle menus.
void SlgMenu_GridSet(int) {}
