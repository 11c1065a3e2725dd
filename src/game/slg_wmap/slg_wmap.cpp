#include "src/game/slg_wmap/slg_wmap.h"

#include "src/game/g_main.h"

// Filled in with the world map.

int SlgWmap_GetStartType() { return 0; }
void SlgWmap_SetStartType(int) {}
void SlgWmap_SetPlaceID(int) {}

int SlgWmap_Main() {
    gGameGetWork()->back_to = BACK_TO_TITLE;
    gGameModeChange(GMODE_QUIT);
    return 1;
}
