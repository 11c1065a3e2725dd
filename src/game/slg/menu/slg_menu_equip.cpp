#include "src/game/slg/menu/slg_menu_equip.h"

void SlgMenu_EquipAllRemove(int) {}
