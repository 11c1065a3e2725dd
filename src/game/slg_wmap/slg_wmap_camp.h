// The caravan camp opened from the world map: the camp picture of the camp
// level, and its command menu (party menus, camp event, system menu, the
// town of the place, leaving).
#pragma once
#include "src/game/menu/menu_window.h"

enum {
    SLG_CAMP_EVENT_PARTYMENU = 0,
    SLG_CAMP_EVENT_CAMP = 1,
    SLG_CAMP_EVENT_SYSTEM = 2,
    SLG_CAMP_EVENT_TOWN = 3,
    SLG_CAMP_EVENT_END = 4,
};

// 0..3 from the number of companions.
int SlgWmap_GetCampLevel();
MenuWindowData* SlgWmap_CampCommandInit();
void SlgWmap_CampCommandRemake(MenuWindowData* menu);
// The command of row `no` of the menu last built; -1 beyond it.
int SlgWmap_CampCommandGetID(int no);
int SlgWmap_CampCommandGetNum();
// One frame of the camp: 0 while it runs, 1 closed (into the world map, or
// into the town when the camp set start type 1), 2 an event asked for
// another game mode, 3 a save was loaded.
int SlgWmap_CampMain();
