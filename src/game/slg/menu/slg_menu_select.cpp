#include "src/game/slg/menu/slg_menu_select.h"

// Filled in with the party menus.
int SlgMenu_SelectRideon_Init(int) { return 0; }
int SlgMenu_SelectRideon_Open() { return 1; }
int SlgMenu_SelectRideon() { return -1; }
int SlgMenu_SelectRideon_Close() { return 1; }
int SlgMenu_SelectRideon_Quit() { return -1; }
