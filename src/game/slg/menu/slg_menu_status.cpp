#include "src/game/slg/menu/slg_menu_status.h"

// Filled in with the party menus.
int SlgMenu_DispStatus_Remake(int) { return 1; }
