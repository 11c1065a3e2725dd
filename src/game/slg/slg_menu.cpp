#include "src/game/slg/slg_menu.h"

void SlgMenu_GridSet(int) {}
