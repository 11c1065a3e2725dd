// The world map. Only what the game framework asks of it is here so far.
#pragma once

int SlgWmap_GetStartType();
void SlgWmap_SetStartType(int type);
void SlgWmap_SetPlaceID(int place_id);
// One frame of a world-map stay; nonzero once the stay is over and the next
// game mode has been requested (not built yet: the stay ends at once with a
// return to the title).
int SlgWmap_Main();
