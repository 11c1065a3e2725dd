#include "src/game/slg_wmap/slg_wmap_main.h"

#include "src/game/g_event_load.h"
#include "src/game/g_main.h"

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
