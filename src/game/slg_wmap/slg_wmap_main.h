// The world map.
#pragma once
#include "zu/zu_types.h"

// One entry of a command or list menu: selectable (1) or grey (0), the
// message kind and id of its text, what it stands for, and a word free for
// the owner.
struct MenuItemWork {
    s8 flag;
    s16 msg_data;
    s16 msg_id;
    s16 id;
    s32 work;
};

// One frame of a world-map stay; nonzero once the stay is over and the next
// game mode has been requested. Until the map itself is built a stay is the
// event check its steps make: it lasts while an event loads or runs, ends for
// the mode an event requests, and otherwise returns to the title.
int SlgWmap_Main();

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

struct _MenuWindowData;
// The root window of the map display.
_MenuWindowData* SlgWmap_GetWmapData();
void SlgWmap_SetWmapData(_MenuWindowData* wd);
// Handle of the 3D world-map scene, -1 when none.
int SlgWmap_GetHandle();
void SlgWmap_SetHandle(int handle);
// The camera mode of the world map's side.
int SlgWmap_GetCameraMode();
