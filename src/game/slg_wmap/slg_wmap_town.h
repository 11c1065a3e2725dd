// The town of a place: its step machine, the place tests and the facility
// flags the world map uses.
#pragma once

// One frame of the town: 0 while it runs, then 1 (back to the world map) or
// 2 (an event asked for another game mode).
int SlgWmap_TownMain();
// 1 when the place has a town picture or any of its facilities.
int SlgWmap_CheckTownIn(int place_id);
// Copies the place's item shop, smith and rune master numbers into its
// facility flags (place 0: clears them).
void SlgWmap_SetShopFlag(int place_id);
