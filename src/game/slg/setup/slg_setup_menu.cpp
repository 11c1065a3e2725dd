#include "src/game/slg/setup/slg_setup_menu.h"

// Filled in with the pre-battle setup: confirmed at once.
int SlgMenu_SetupMain() { return 1; }
