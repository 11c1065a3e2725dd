// The world map. Only what the game framework asks of it is here so far.
#pragma once

int SlgWmap_GetStartType();
int SlgWmap_GetShopMode();
int SlgWmap_GetMapSelectFlag();
int SlgWmap_GetMapSelectPlaceID();
int SlgWmap_GetMapMoveFlag();
void SlgWmap_SetRouteFlag(int route_id, short flag);
// Day of the week of the in-game date, 1 to 5.
int SlgWmap_GetWeek();
void SlgWmap_IncDate();
// Shop customer level, 0 to 3.
int SlgWmap_GetCIPLevel();
void SlgWmap_SetStartType(int type);
void SlgWmap_SetPlaceID(int place_id);
// One frame of a world-map stay; nonzero once the stay is over and the next
// game mode has been requested. Until the map itself is built a stay is the
// event check its steps make: it lasts while an event loads or runs, ends for
// the mode an event requests, and otherwise returns to the title.
int SlgWmap_Main();
