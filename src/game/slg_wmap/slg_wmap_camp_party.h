// The camp's party menu: items, equipment, skills, status and unite
// attacks; the item list (browse only) and the status view are here.
#pragma once
#include "src/game/menu/menu_window.h"

MenuWindowData* SlgWmap_CampPartyMenuCommandInit();
void SlgWmap_CampPartyMenuCommandRemake(MenuWindowData* menu);
// Whether entry `no` of the command table can be chosen.
int SlgWmap_CampPartyMenuGetFlag(int no);
// One frame: 0 while running, 1 when left.
int SlgWmap_CampPartyMenuMain();
MenuWindowData* SlgCamp_ItemListInit();
void SlgCamp_ItemListRemake(MenuWindowData* menu);
int SlgWmap_CampPartyMenuItemMain();
int SlgWmap_CampPartyMenuStatusMain();
