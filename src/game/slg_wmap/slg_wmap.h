// The world map.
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
