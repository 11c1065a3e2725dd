// The world map.
#pragma once
#include "src/game/menu/menu_window.h"
#include "src/game/slg_wmap/slg_wmap_event.h"  // BGM_START, BGM_RESTART
#include "zu/zu_types.h"


// One frame of the world map: 0 while it runs, 1 on the frame it has shut
// down (another game mode has been requested).
int SlgWmap_Main();

// Steps of SlgWmap_Main.
enum {
    STEP_WMAP_INIT = 0,
    STEP_WMAP_LOAD_WAIT = 1,
    STEP_WMAP_MODE_CHANGE = 2,
    STEP_WMAP_WORLDMAP_LOAD = 3,
    STEP_WMAP_WORLDMAP_LOAD_WAIT = 4,
    STEP_WMAP_WORLDMAP_START = 5,
    STEP_WMAP_WORLDMAP_EVENT1 = 6,
    STEP_WMAP_WORLDMAP_EVENT1_2 = 7,
    STEP_WMAP_NEW_ROUTE_CHECK = 8,
    STEP_WMAP_NEW_ROUTE_SET = 9,
    STEP_WMAP_NEW_PLACE_SET = 10,
    STEP_WMAP_WORLDMAP_EVENT2 = 11,
    STEP_WMAP_WORLDMAP_AUTO_MOVE_CHECK = 12,
    STEP_WMAP_WORLDMAP_MENU_INIT = 13,
    STEP_WMAP_WORLDMAP_MENU_OPEN = 14,
    STEP_WMAP_WORLDMAP_MENU_SELECT = 15,
    STEP_WMAP_MAPCHANGE = 16,
    STEP_WMAP_MAPCHANGE_WAIT = 17,
    STEP_WMAP_MAPSELECT_OPEN = 18,
    STEP_WMAP_MAPSELECT = 19,
    STEP_WMAP_MAPSELECT_MOVE_KAKUNIN_INIT = 20,
    STEP_WMAP_MAPSELECT_MOVE_KAKUNIN_OPEN = 21,
    STEP_WMAP_MAPSELECT_MOVE_KAKUNIN = 22,
    STEP_WMAP_MAPSELECT_MOVE_START = 23,
    STEP_WMAP_MAPSELECT_MOVE = 24,
    STEP_WMAP_MAPSELECT_MOVE_ARRIVAL = 25,
    STEP_WMAP_MAPSELECT_MOVE_CHECK = 26,
    STEP_WMAP_MAPSELECT_CLOSE = 27,
    STEP_WMAP_MAPSELECT_CLOSE_REOPEN = 28,
    STEP_WMAP_MAPSELECT_CLOSE_CLOSE = 29,
    STEP_WMAP_CAMP_OPEN = 30,
    STEP_WMAP_CAMP_MAIN = 31,
    STEP_WMAP_CAMP_CLOSE = 32,
    STEP_WMAP_TOWN_OPEN = 33,
    STEP_WMAP_TOWN_MAIN = 34,
    STEP_WMAP_TOWN_CLOSE = 35,
    STEP_WMAP_FREEBATTLE_OPEN = 36,
    STEP_WMAP_FREEBATTLE = 37,
    STEP_WMAP_FREEBATTLE_CANCEL = 38,
    STEP_WMAP_FREEBATTLE_CLOSE = 39,
    STEP_WMAP_FREEBATTLE_EVENT = 40,
    STEP_WMAP_REOPEN = 41,
    STEP_WMAP_REOPEN_TOWN_CAMP = 42,
    STEP_WMAP_CLOSE = 43,
    STEP_WMAP_END = 44,
};
// The step SlgWmap_Main runs next.
int SlgWmap_GetMainStep();

// Main-menu commands.
enum {
    SLG_WMAP_MAINMENU_MOVE = 0,
    SLG_WMAP_MAINMENU_CAMP = 1,
    SLG_WMAP_MAINMENU_IN = 2,
    SLG_WMAP_MAINMENU_FREEBATTLE = 3,
    SLG_WMAP_MAINMENU_GOTO_OTHER = 4,
};

struct _MenuWindowData;
// Rebuilds the main menu's rows for the party's place.
void SlgWmapMainmenuRemake(_MenuWindowData* menu_command);
// Rebuilds the map-name window for the cursor place.
void SlgWmap_MapNameRemake(_MenuWindowData* wd);
// Starts the world-map music of the current side (BGM_START: an event's own
// tune wins) or brings it back unless it already plays (BGM_RESTART).
void SlgWmap_MainBGM(int mode);
// The soft-reset handler while the world map runs.
void slg_wmap_work_free();
// Debug page: the 24 routes and their statuses; up and down select, circle
// cycles the selected route's flag.
void SlgWmap_TestPlaceRoute();

// One entry of the route search: days from the search's origin (-1 while no
// path is known) and the neighbour one step closer to it.
struct SlgWmapRouteCheckWork {
    short ctr;
    short prev;
};

// The fewest days from start_place to end_place over routes whose flag is
// not 0, or -1 when end_place cannot be reached.
int SlgWmapSearchFastRoute(int start_place, int end_place);
void SlgWmapSearchFastRouteSub(int place, int now_place, int goal_place, int ctr);
// The next place on the way from `place` to the last search's end place.
int SlgWmapSearchNextRoute(int place);
// Walks the piece from start_place to the neighbouring end_place: 0 while
// walking, 1 on arrival. A leg of n dots takes 6n + 7 calls.
int SlgWmapMoveNextPlace(int start_place, int end_place);
// 1 at the places where a free battle can be fought.
int SlgWmap_CheckFreeBattle(int place_id);
// Draws a newly opened route one dot every 4 frames from its known end: 0
// while drawing, then the place at the other end.
int SlgWmapDispRoute(int route_id);

// The root window of the map display.
_MenuWindowData* SlgWmap_GetWmapData();
void SlgWmap_SetWmapData(_MenuWindowData* wd);
// Handle of the 3D world-map scene, -1 when none.
int SlgWmap_GetHandle();
void SlgWmap_SetHandle(int handle);
