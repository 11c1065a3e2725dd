// The battle's choice screens (runes and spells, items, the item bag, unite
// attacks, the status screen, ride-on, member change). Each is built by its
// _Init, slides in (_Open: nonzero when open), answers per frame (0 while
// choosing, the chosen id, -1 for cancel), slides out (_Close) and is freed
// by _Quit once closed.
#pragma once
#include "src/game/slg/menu/slg_menu_equip.h"
#include "src/game/slg/menu/slg_menu_member.h"
#include "src/game/slg/menu/slg_menu_rune.h"
#include "src/game/slg/menu/slg_menu_status.h"
#include "src/game/slg/menu/slg_menu_unite.h"

int SlgMenu_SelectRideon_Init(int unit_index);
int SlgMenu_SelectRideon_Open();
int SlgMenu_SelectRideon();
int SlgMenu_SelectRideon_Close();
int SlgMenu_SelectRideon_Quit();
