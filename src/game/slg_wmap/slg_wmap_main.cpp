#include "src/game/slg_wmap/slg_wmap_main.h"

#include <utility>

#include "src/game/g_event_load.h"
#include "src/game/g_main.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"

namespace {

enum { STEP_INIT = 0, STEP_NEXT_DOT = 1, STEP_NEXT_PLACE = 2, STEP_END = 3 };

// The walk of one leg.
struct LegWork {
    int step;
    float x, y;          // the piece
    int start_x, start_y;  // start of the segment being walked
    int dir;             // 1 along the route's dots, -1 against them
    int route;
    int dot;             // index of the dot walked towards
    int frame;
    int dots_passed;
};

// The drawing of a newly opened route.
struct RouteWork {
    int step;
    int start, end;
    int dir;
    int route;
    int frame;
    int dots_shown;
};

struct WmapMainWork {
    SlgWmapRouteCheckWork wmap_routes_check[SLG_WMAP_PLACE_MAX];
    LegWork leg;
    RouteWork disp_route;
    MenuWindowData* world_map_data;
    int wmap_handle = -1;
};

WmapMainWork work;

// Shows one dot of a route afresh as object `obj`, visible at once.
void ShowDot(int route, int index, int obj) {
    MenuWindowFree(SlgWmap_GetRouteDotWork(route, index));
    MenuWindowData* wd = SlgWmapRouteDotSet(route, index, obj);
    if (wd) MenuWindowOpenQuickly(wd);
    SlgWmap_SetRouteDotWork(route, index, wd);
}

// One sixth of the way from the segment start to (tx, ty) each frame.
bool LegStep(LegWork& l, int tx, int ty) {
    l.x += static_cast<float>(tx - l.start_x) / 6.0f;
    l.y += static_cast<float>(ty - l.start_y) / 6.0f;
    SlgWmap_SetKomaPosXY(static_cast<int>(l.x), static_cast<int>(l.y));
    if (++l.frame < 7) return false;
    l.frame -= 6;
    return true;
}

}  // namespace

int SlgWmapSearchFastRoute(int start_place, int end_place) {
    if (start_place < 0 || start_place >= SLG_WMAP_PLACE_MAX || end_place < 0 || end_place >= SLG_WMAP_PLACE_MAX) {
        return -1;
    }
    for (SlgWmapRouteCheckWork& c : work.wmap_routes_check) c = {-1, 0};
    work.wmap_routes_check[end_place] = {0, 0};
    SlgWmapSearchFastRouteSub(end_place, end_place, start_place, 0);
    return work.wmap_routes_check[start_place].ctr;
}

void SlgWmapSearchFastRouteSub(int, int now_place, int goal_place, int ctr) {
    for (int i = 0; i < SLG_WMAP_PLACE_MAX; i++) {
        if (SlgWmapCheckLinkDirection(now_place, i) == 0) continue;
        const int route = SlgWmapCheckLinkPlace(now_place, i);
        if (SlgWmap_GetRouteFlag(route) == 0) continue;
        const int cost = ctr + SlgWmap_GetRouteDay(route);
        SlgWmapRouteCheckWork& c = work.wmap_routes_check[i];
        if (c.ctr >= 0 && cost >= c.ctr) continue;
        c.ctr = static_cast<short>(cost);
        c.prev = static_cast<short>(now_place);
        if (i != goal_place) SlgWmapSearchFastRouteSub(i, i, goal_place, cost);
    }
}

int SlgWmapSearchNextRoute(int place) {
    if (place < 0 || place >= SLG_WMAP_PLACE_MAX) return 0;
    return work.wmap_routes_check[place].prev;
}

int SlgWmapMoveNextPlace(int start_place, int end_place) {
    LegWork& l = work.leg;
    if (l.step == STEP_INIT) {
        l.x = l.start_x = SlgWmap_GetPlacePosX(start_place);
        l.y = l.start_y = SlgWmap_GetPlacePosY(start_place);
        l.dir = SlgWmapCheckLinkDirection(start_place, end_place);
        if (l.dir == 0) {
            l.step = STEP_END;
        } else {
            l.route = SlgWmapCheckLinkPlace(start_place, end_place);
            l.dot = l.dir == 1 ? 0 : SlgWmap_GetRouteDotNum(l.route) - 1;
            l.frame = 0;
            l.dots_passed = 0;
            l.step = SlgWmap_GetRouteDotNum(l.route) == 0 ? STEP_NEXT_PLACE : STEP_NEXT_DOT;
            if (l.step == STEP_NEXT_PLACE) return 0;
        }
    }
    if (l.step == STEP_NEXT_DOT) {
        const int n = SlgWmap_GetRouteDotNum(l.route);
        const SlgWmapPosData* dot = SlgWmap_GetRouteData(l.route) + l.dot;
        if (!LegStep(l, SlgWmap_GetRoutePosX(dot), SlgWmap_GetRoutePosY(dot))) return 0;
        l.dots_passed++;
        l.x = l.start_x = SlgWmap_GetRoutePosX(dot);
        l.y = l.start_y = SlgWmap_GetRoutePosY(dot);
        SlgWmap_SetKomaPosXY(l.start_x, l.start_y);
        if (l.dots_passed < n) {
            l.dot += l.dir;
        } else {
            l.step = STEP_NEXT_PLACE;
        }
        ShowDot(l.route, l.dir == 1 ? l.dots_passed - 1 : n - l.dots_passed, SLG_WMAP_OBJ_ROUTE_DONE);
        return 0;
    }
    if (l.step == STEP_NEXT_PLACE) {
        if (LegStep(l, SlgWmap_GetPlacePosX(end_place), SlgWmap_GetPlacePosY(end_place))) l.step = STEP_END;
        return 0;
    }
    l.step = STEP_INIT;
    return 1;
}

int SlgWmapDispRoute(int route_id) {
    RouteWork& r = work.disp_route;
    if (r.step == STEP_INIT) {
        r.route = route_id;
        r.start = SlgWmap_GetRoutePlaceID(route_id, 0);
        r.end = SlgWmap_GetRoutePlaceID(route_id, 1);
        // Draw from the end the party already knows.
        const bool second_known = SlgWmap_GetPlaceFlag(r.end) >= SLG_WMAP_PLACE_PASSAGE &&
                                  SlgWmap_GetPlaceFlag(r.start) < SLG_WMAP_PLACE_PASSAGE;
        if (second_known || r.end == SlgWmap_GetPlaceID()) std::swap(r.start, r.end);
        r.dir = SlgWmapCheckLinkDirection(r.start, r.end);
        r.frame = 0;
        r.dots_shown = 0;
        r.step = r.dir == 0 ? STEP_END : STEP_NEXT_DOT;
        if (r.step == STEP_NEXT_DOT) return 0;
    }
    const int n = SlgWmap_GetRouteDotNum(r.route);
    if (r.step == STEP_NEXT_DOT) {
        if (++r.frame < 4) return 0;
        r.frame = 0;
        r.dots_shown++;
        ShowDot(r.route, r.dir == 1 ? r.dots_shown - 1 : n - r.dots_shown, SLG_WMAP_OBJ_ROUTE_PASSAGE);
        if (r.dots_shown >= n) r.step = STEP_NEXT_PLACE;
        return 0;
    }
    if (r.step == STEP_NEXT_PLACE) {
        if (++r.frame >= 4) r.step = STEP_END;
        return 0;
    }
    r.step = STEP_INIT;
    return r.end;
}

MenuWindowData* SlgWmap_GetWmapData() { return work.world_map_data; }
void SlgWmap_SetWmapData(MenuWindowData* wd) { work.world_map_data = wd; }
int SlgWmap_GetHandle() { return work.wmap_handle; }
void SlgWmap_SetHandle(int handle) { work.wmap_handle = handle; }

int SlgWmap_CheckFreeBattle(int place_id) {
    return place_id == 12 || place_id == 15 || place_id == 16 || place_id == 19 ? 1 : 0;
}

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

int SlgWmap_GetCameraMode() { return SlgWmap_GetSide() == 1 ? 0 : 2; }
