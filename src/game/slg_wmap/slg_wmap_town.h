// The town: the place's picture and music, the command menu built from its
// facilities and current events, and each facility run in place of the menu
// until it ends; leaving back to the world map or for the mode an event asks.
#pragma once

#include "src/game/slg/slg_wmap_data_sub.h"

// Facility kinds of the town's command entries (`id`) are the town facility
// indices SLG_WMAP_TOWN_ITEMSHOP .. SLG_WMAP_TOWN_CARAVAN, and leaving:
constexpr int SLG_WMAP_TOWN_END = 9;
// The most entries the command menu holds.
constexpr int SLG_WMAP_TOWN_MENU_MAX = 10;

// One frame of the town: 0 while it runs, then 1 (back to the world map) or
// 2 (an event changes the game mode). While an event that changes the mode
// is pending at entry it answers 2 without ending. Runs one level below its
// caller in the step counters.
int SlgWmap_TownMain();
// 1 when the place has a town picture or any of its facility flags 0..2.
int SlgWmap_CheckTownIn(int place_id);
// Sets the place's facility flags from the place table (place 0: clears them).
void SlgWmap_SetShopFlag(int place_id);
// 1 for the labyrinth's place.
int SlgWmap_CheckRudaLabyrinth(int place_id);
