#include "src/game/slg_wmap/slg_wmap.h"

#include "src/game/g_event_load.h"
#include "src/game/g_main.h"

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

void SlgWmap_SetStartType(int) {}
void SlgWmap_SetPlaceID(int) {}

// The event scripts run alongside the map (chapter 1's list starts the
// opening talk here): 2 means an event asked for another mode, which is
// already requested; any other nonzero result is an event loading, running
// or showing its dialogs.
int SlgWmap_Main() {
    const int scene = gEventCheck(1);
    if (scene == 2) return 1;
    if (scene != 0) return 0;
    gGameGetWork()->back_to = BACK_TO_TITLE;
    gGameModeChange(GMODE_QUIT);
    return 1;
}
