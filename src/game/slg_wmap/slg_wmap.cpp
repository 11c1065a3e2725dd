#include "src/game/slg_wmap/slg_wmap.h"

// Filled in with the world map.

int SlgWmap_GetStartType() { return 0; }
int SlgWmap_GetShopMode() { return 0; }
int SlgWmap_GetMapSelectFlag() { return 0; }
int SlgWmap_GetMapSelectPlaceID() { return 0; }
int SlgWmap_GetMapMoveFlag() { return 0; }
void SlgWmap_SetRouteFlag(int, short) {}
int SlgWmap_GetWeek() { return 1; }
void SlgWmap_IncDate() {}
int SlgWmap_GetCIPLevel() { return 0; }
