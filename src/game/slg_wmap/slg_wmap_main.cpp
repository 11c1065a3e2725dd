/*
 * Runs the world map as a step machine: it loads the scene, plays events, draws newly opened
 * routes, offers the main menu, walks the piece to a chosen place and hands over to the camp or
 * the town. A search from the goal fills a table of days and next places, which the travel
 * confirmation shows and the walk then follows leg by leg. Legs and route drawings are small step
 * machines of their own, called once a frame until they report their end. Windows, handles and
 * these machines share one static work record. A soft-reset hook frees what the normal end step
 * would have freed.
 */
#include "src/game/slg_wmap/slg_wmap_main.h"

#include <cstdio>
#include <utility>

#include "src/game/g_draw.h"
#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/g_main.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_message.h"
#include "src/game/g_option.h"
#include "src/game/g_sound.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/slg_wmap/slg_wmap_camp.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/slg_wmap/slg_wmap_town.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_pad.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"

namespace {

// Shared by the walk of a leg and the drawing of a route. Both return to STEP_INIT when they
// finish, which makes them ready for the next call.
enum { STEP_INIT = 0, STEP_NEXT_DOT = 1, STEP_NEXT_PLACE = 2, STEP_END = 3 };

// The walk of one leg.
struct LegWork {
    // A leg in progress is remembered here between frames, so a step other than STEP_INIT ties the
    // next call to the same pair of places.
    int step;
    float x, y;          // the piece
    int start_x, start_y;  // start of the segment being walked
    int dir;             // 1 along the route's dots, -1 against them
    int route;
    int dot;             // index of the dot walked towards
    // Calls made in the current segment; LegStep carries one over into the next segment.
    int frame;
    // Counts dots reached in either direction, while `dot` is an index into the route's data and
    // may run downwards.
    int dots_passed;
};

// The drawing of a newly opened route.
struct RouteWork {
    int step;
    // May be swapped against the route's own order, so that `start` is the end the drawing begins
    // from.
    int start, end;
    int dir;
    int route;
    int frame;
    int dots_shown;
};

struct WmapMainWork {
    // One entry per place from the last search: `ctr` is the number of days to the goal, -1 when
    // not reached, and `prev` is the next place on the way there.
    SlgWmapRouteCheckWork wmap_routes_check[SLG_WMAP_PLACE_MAX];
    LegWork leg;
    RouteWork disp_route;
    MenuWindowData* world_map_data;
    int wmap_handle = -1;
    // The loop.
    int step;               // copy of the step counter, for SlgWmap_GetMainStep
    // The two ends of the leg being walked. They must not change until SlgWmapMoveNextPlace has
    // returned 1.
    int now_place, next_place;
    int new_place, new_route;
    // Calls counted towards the next day within the current leg; StartLeg and MoveCheck set it
    // back to 0.
    int day_inc_timer;
    MenuWindowData* menu_command;
    MenuWindowData* menu_titlebar;
    MenuWindowData* menu_mapname;
    MenuWindowData* menu_dialog;
    MenuWindowData* menu_move_kakunin;
    int activecamera;
    int lockswitch;
    // Frames still to wait after changing to the other side of the map.
    int wait_timer;
    int menu_file;          // the world-map menu archive loaded, 0 none
    int mapselect_place;    // cursor place of the last frame of choosing
    // Filled from the front by SlgWmapMainmenuRemake. Rows depend on the place, so code must go by
    // an entry's id and not by its index.
    MenuItemWork menu_item_tbl[5];
    int test_route;         // selected line of the route debug page
};

WmapMainWork work;

// Shows one dot of a route afresh as object `obj`, visible at once.
void ShowDot(int route, int index, int obj) {
    // The old dot is freed before its replacement is made, and the result is stored even when it
    // is null, so the route table does not keep a pointer to the freed window.
    MenuWindowFree(SlgWmap_GetRouteDotWork(route, index));
    MenuWindowData* wd = SlgWmapRouteDotSet(route, index, obj);
    if (wd) MenuWindowOpenQuickly(wd);
    SlgWmap_SetRouteDotWork(route, index, wd);
}

// One sixth of the way from the segment start to (tx, ty) each frame.
bool LegStep(LegWork& l, int tx, int ty) {
    // The step is measured from the fixed segment start and not from the current position, which
    // keeps the speed even. From 100 to 160 it adds 10 a call. The fractions stay in the floats
    // and only the drawn position is cut to whole numbers.
    l.x += static_cast<float>(tx - l.start_x) / 6.0f;
    l.y += static_cast<float>(ty - l.start_y) / 6.0f;
    SlgWmap_SetKomaPosXY(static_cast<int>(l.x), static_cast<int>(l.y));
    if (++l.frame < 7) return false;
    // Leaves 1 and not 0, so the first segment of a leg takes seven calls and each later one six.
    // LegDayTick counts on this number of calls.
    l.frame -= 6;
    return true;
}

}  // namespace

// Searches backwards from the goal, so each place's `prev` names the next place towards it and the
// walk needs no path to be reversed. Returns the days from the start, 0 when both places are the
// same, and -1 for a place out of range or without an open way.
int SlgWmapSearchFastRoute(int start_place, int end_place) {
    if (start_place < 0 || start_place >= SLG_WMAP_PLACE_MAX || end_place < 0 || end_place >= SLG_WMAP_PLACE_MAX) {
        return -1;
    }
    // -1 marks a place as not reached. The goal itself gets 0 days, so no way leading back to it
    // can count as an improvement.
    for (SlgWmapRouteCheckWork& c : work.wmap_routes_check) c = {-1, 0};
    work.wmap_routes_check[end_place] = {0, 0};
    SlgWmapSearchFastRouteSub(end_place, end_place, start_place, 0);
    return work.wmap_routes_check[start_place].ctr;
}

// Tries each open link of a place and goes deeper from a neighbour whenever it was reached for the
// first time or in fewer days. Results go straight into the shared table, so the caller must have
// cleared it and entered the goal.
void SlgWmapSearchFastRouteSub(int, int now_place, int goal_place, int ctr) {
    for (int i = 0; i < SLG_WMAP_PLACE_MAX; i++) {
        if (SlgWmapCheckLinkDirection(now_place, i) == 0) continue;
        const int route = SlgWmapCheckLinkPlace(now_place, i);
        if (SlgWmap_GetRouteFlag(route) == 0) continue;
        const int cost = ctr + SlgWmap_GetRouteDay(route);
        SlgWmapRouteCheckWork& c = work.wmap_routes_check[i];
        // Only a real improvement continues. If a place is known at 5 days, a way of 3 replaces it
        // and its neighbours are searched again, while another way of 5 is dropped. This is also
        // what ends the recursion on circular routes.
        if (c.ctr >= 0 && cost >= c.ctr) continue;
        c.ctr = static_cast<short>(cost);
        c.prev = static_cast<short>(now_place);
        // The search stops at the place the party starts from, since ways beyond it are of no use
        // for this journey.
        if (i != goal_place) SlgWmapSearchFastRouteSub(i, i, goal_place, cost);
    }
}

// Reads the table left by the last search, so the answer holds only for that search's goal. It is
// 0 for a place out of range, for one that was not reached and for the goal itself.
int SlgWmapSearchNextRoute(int place) {
    if (place < 0 || place >= SLG_WMAP_PLACE_MAX) return 0;
    return work.wmap_routes_check[place].prev;
}

// Advances the piece by one call along the route's dots and then to the end place. Returns 0 while
// walking and 1 on the call after the last step, when it is ready for a new leg. The same two
// places must be passed until then.
int SlgWmapMoveNextPlace(int start_place, int end_place) {
    LegWork& l = work.leg;
    if (l.step == STEP_INIT) {
        l.x = l.start_x = SlgWmap_GetPlacePosX(start_place);
        l.y = l.start_y = SlgWmap_GetPlacePosY(start_place);
        l.dir = SlgWmapCheckLinkDirection(start_place, end_place);
        if (l.dir == 0) {
            // Without a link between the places nothing is walked, and the code below returns 1 in
            // this same call.
            l.step = STEP_END;
        } else {
            l.route = SlgWmapCheckLinkPlace(start_place, end_place);
            // With five dots the index starts at 0 and rises, or starts at 4 and falls when the
            // route is walked against its stored order.
            l.dot = l.dir == 1 ? 0 : SlgWmap_GetRouteDotNum(l.route) - 1;
            l.frame = 0;
            l.dots_passed = 0;
            // A route without dots skips the dot step, which would otherwise read position data
            // that the route does not have.
            l.step = SlgWmap_GetRouteDotNum(l.route) == 0 ? STEP_NEXT_PLACE : STEP_NEXT_DOT;
            if (l.step == STEP_NEXT_PLACE) return 0;
        }
    }
    if (l.step == STEP_NEXT_DOT) {
        const int n = SlgWmap_GetRouteDotNum(l.route);
        const SlgWmapPosData* dot = SlgWmap_GetRouteData(l.route) + l.dot;
        if (!LegStep(l, SlgWmap_GetRoutePosX(dot), SlgWmap_GetRoutePosY(dot))) return 0;
        l.dots_passed++;
        // Setting the position to the dot exactly removes rounding and the extra seventh step of
        // the first segment, and it makes the dot the start of the next segment.
        l.x = l.start_x = SlgWmap_GetRoutePosX(dot);
        l.y = l.start_y = SlgWmap_GetRoutePosY(dot);
        SlgWmap_SetKomaPosXY(l.start_x, l.start_y);
        if (l.dots_passed < n) {
            l.dot += l.dir;
        } else {
            l.step = STEP_NEXT_PLACE;
        }
        // The dot just reached is worked out from the count, because `l.dot` may already point to
        // the next one. Against the order of five dots, the first one passed is 5 - 1 = 4.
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

// Shows a route dot by dot over several frames. Returns 0 while it is at work and then the place
// at the far end, which the caller takes as the newly opened place. The route id is read only on
// the first call.
int SlgWmapDispRoute(int route_id) {
    RouteWork& r = work.disp_route;
    if (r.step == STEP_INIT) {
        r.route = route_id;
        r.start = SlgWmap_GetRoutePlaceID(route_id, 0);
        r.end = SlgWmap_GetRoutePlaceID(route_id, 1);
        // Draw from the end the party already knows.
        const bool second_known = SlgWmap_GetPlaceFlag(r.end) >= SLG_WMAP_PLACE_PASSAGE &&
                                  SlgWmap_GetPlaceFlag(r.start) < SLG_WMAP_PLACE_PASSAGE;
        // The drawing runs towards the unknown end. The ends are swapped when only the second one
        // is known, or when the party stands on it, so the returned place is the one to be opened.
        if (second_known || r.end == SlgWmap_GetPlaceID()) std::swap(r.start, r.end);
        r.dir = SlgWmapCheckLinkDirection(r.start, r.end);
        r.frame = 0;
        r.dots_shown = 0;
        // If the ends are not linked the drawing is skipped and the far end is returned in this
        // same call.
        r.step = r.dir == 0 ? STEP_END : STEP_NEXT_DOT;
        if (r.step == STEP_NEXT_DOT) return 0;
    }
    const int n = SlgWmap_GetRouteDotNum(r.route);
    if (r.step == STEP_NEXT_DOT) {
        // One dot appears every four calls. A route of three dots takes 1 call to set up, 12 for
        // the dots, 4 to pause and 1 to return the place, 18 in total.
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



// Used both for the main menu's free battle row and for the icon on the name plate, so the two
// agree.
int SlgWmap_CheckFreeBattle(int place_id) {
    return place_id == 12 || place_id == 15 || place_id == 16 || place_id == 19 ? 1 : 0;
}

namespace {

// Message kind of the world-map texts and the archive entry it binds.
constexpr int MSG_WMAP = 10;
// Bound only after the load wait step, since the texts come from the archive requested in
// MainInit.
constexpr int MSG_WMAP_DAR = 54159;
constexpr int MSG_KEY = 9;
constexpr int STREAM_WMAP = 1;
constexpr int WMAP_MAP_ID = 320;
constexpr int SE_CURSOR_PLACE = 5;
// The menu archive of language 0, and of every other language.
constexpr int WMAP_MENU_FILE_0 = 304;
constexpr int WMAP_MENU_FILE_1 = 305;
// When this flag is set, closing the map lets one more day pass.
constexpr int FLAG_DAY_AT_END = 32;
// Set before the event check that follows a confirmed free battle.
constexpr int FLAG_FREE_BATTLE = 33;

enum { MODE_MAP, MODE_TOWN, MODE_CARAVAN };

// Start types 1 and 3 to 7 enter the town (7 straight into its labyrinth),
// 2 the caravan camp, everything else the map itself.
int StartMode(int start_type) {
    if (start_type == 2) return MODE_CARAVAN;
    if (start_type == 1 || (start_type >= 3 && start_type <= 7)) return MODE_TOWN;
    return MODE_MAP;
}

// Result 2 of an event check: a new world-map entry is taken at once and the
// loop goes on at `next`; any other game mode closes the map at `other`.
void WorldMapChange(int next, int other = STEP_WMAP_CLOSE) {
    if (!gEventIsWorldMapChange()) {
        StepSetValue(other);
        return;
    }
    SlgWmap_SetStartType(static_cast<short>(gEventGetWorldMapStartType()));
    SlgWmap_SetPlaceID(static_cast<short>(gEventGetWorldMapPlace()));
    // The cursor follows the party to the new place, so no earlier travel goal remains selected.
    SlgWmap_SetCursor(SlgWmap_GetPlaceID());
    gEventEndWorldMapChange();
    gGameModeChangeEnd();
    StepSetValue(next);
}

// Both windows slid in (or out); null counts as done.
bool SlideOpen(MenuWindowData* a, MenuWindowData* b) {
    // Both calls are made before their results are combined, so the windows slide together and one
    // that is finished does not stop the other.
    const int da = a ? MenuWindowMoveOpen(a) : 1;
    const int db = b ? MenuWindowMoveOpen(b) : 1;
    return da && db;
}
bool SlideClose(MenuWindowData* a, MenuWindowData* b) {
    const int da = a ? MenuWindowMoveClose(a) : 1;
    const int db = b ? MenuWindowMoveClose(b) : 1;
    return da && db;
}

// The place's marker made again as `obj`, shown at once.
void RemakeMarker(int place, int obj) {
    // As with the dots, a null result is stored too, so the freed marker is not kept.
    MenuWindowFree(SlgWmap_GetPlacePoint(place));
    MenuWindowData* wd = SlgWmapPlacePoint(place, obj);
    if (wd) MenuWindowOpenQuickly(wd);
    SlgWmap_SetPlacePoint(place, wd);
}

void SetHelp(int msg_id) { SlgMenu_SetTitlebar_HelpMsg(MSG_WMAP, msg_id); }

short TextWidth(int msg_type, int msg_id) { return static_cast<short>(gMessageGetWidth(msg_type, 0, msg_id, 0)); }

// The per-leg day counter: with n dots a leg makes 6n + 7 walking calls, and
// a day passes each time the counter exceeds (6n + 6) / day, so a leg adds
// its route's days. A route of 0 days adds none.
void LegDayTick(int route) {
    WmapMainWork& w = work;
    const int day = SlgWmap_GetRouteDay(route);
    w.day_inc_timer++;
    if (day <= 0) return;
    // With 4 dots and 2 days the threshold is 30 / 2 = 15 and the leg makes 31 calls. The counter
    // reaches 16 on call 16, falls back to 1, and reaches 16 again on call 31, which makes exactly
    // two days.
    const int threshold = (6 * SlgWmap_GetRouteDotNum(route) + 6) / day;
    if (w.day_inc_timer > threshold) {
        // Subtracting the threshold, and not clearing the counter, keeps the one call left over
        // that makes the last day fall within the leg.
        w.day_inc_timer -= threshold;
        SlgWmap_IncDate();
    }
}

// Takes the next place from the search table, so a search for the current goal must have come
// before. Days are counted afresh for each leg.
void StartLeg(int now_place) {
    WmapMainWork& w = work;
    w.now_place = now_place;
    w.next_place = SlgWmapSearchNextRoute(now_place);
    w.day_inc_timer = 0;
    SlgWmap_SetKomaDir(w.now_place, w.next_place);
}

// The two choice plates of the travel confirmation, current one lit.
void KakuninPlates(MenuWindowData* wd) {
    // The plates are made again on each undecided frame, so the old textures are removed first or
    // they would pile up on the window.
    MenuWindowChildTexFree(wd);
    MenuWindowSetTextureAuto(wd, wd->cursor_x == 0 ? 16199 : 16198, 32, 120);
    MenuWindowSetTextureAuto(wd, wd->cursor_x == 0 ? 16198 : 16199, 136, 120);
}

// Builds the question with the goal's name, the number of days and two choices side by side. The
// caller owns the window, and Kakunin frees it once a choice is made.
MenuWindowData* KakuninInit(int place, int days) {
    MenuWindowData* wd = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, 192, 144, 256, 168);
    wd->r = wd->g = wd->b = 128;
    wd->a = wd->a_bk = 112;
    MenuWindowSetMessageID(wd, MSG_WMAP, 30, 24, 17);
    MenuWindowSetMessageID(wd, MSG_WMAP, SlgWmap_GetPlaceNameID(place), 24, 41);
    MenuWindowSetMessageID(wd, MSG_WMAP, 31, 24, 65);
    const short nx = static_cast<short>(TextWidth(MSG_WMAP, 31) + 66);
    if (MenuWindowDataStr* n = MenuWindowSetNumber(wd, days, 4, nx, 65)) n->font_type = 0;
    MenuWindowSetMessageID(wd, MSG_WMAP, 32, nx, 65);
    // 128 is half the window's width of 256, so the line is centred whatever the language's text
    // width.
    MenuWindowSetMessageID(wd, MSG_WMAP, 33, static_cast<short>(128 - TextWidth(MSG_WMAP, 33) / 2), 89);
    // The two choices are centred at 76 and 180, each 44 to the right of its plate's left edge at
    // 32 and 136. Moving a plate means moving its text as well.
    MenuWindowSetMessageID(wd, MSG_WMAP, 34, static_cast<short>(76 - TextWidth(MSG_WMAP, 34) / 2), 121);
    MenuWindowSetMessageID(wd, MSG_WMAP, 35, static_cast<short>(180 - TextWidth(MSG_WMAP, 35) / 2), 121);
    wd->cursor_x_num = 2;
    wd->cursor_x_max = 2;
    wd->cursor_y_num = 1;
    wd->cursor_y_max = 1;
    MenuWindowSetCursorOn(wd, WINCUR_CURSOR);
    // The cursor starts on the right-hand choice and not on the first one.
    wd->cursor_x = 1;
    KakuninPlates(wd);
    return wd;
}

// Frees everything the map holds outside the window list and detaches the
// hooks; shared by the end step and the soft reset.
void WorkFree() {
    WmapMainWork& w = work;
    // The file number and the scene handle are reset once freed, so a further call skips them.
    if (w.menu_file) gDataFree(static_cast<u_int>(w.menu_file));
    w.menu_file = 0;
    SlgWmapQuitDateMessage();
    if (w.wmap_handle >= 0) gMapSceneDelete(w.wmap_handle);
    w.wmap_handle = -1;
    SlgTask_Quit();
    SlgCamera_Quit();
    ResetFuncDetach(slg_wmap_work_free);
}

// Prepares everything that lasts for the whole stay on the map. Each buffer is followed at once by
// its soft-reset hook, and MainEnd has to free and detach the same set.
void MainInit() {
    WmapMainWork& w = work;
    w.menu_command = w.menu_titlebar = w.menu_mapname = w.menu_dialog = w.menu_move_kakunin = nullptr;
    w.world_map_data = nullptr;
    SlgWmap_InitBG();
    SlgBg_InitMalloc();
    ResetFuncAttach(SlgBg_FreeMalloc);
    SlgBg_InitCampMalloc();
    ResetFuncAttach(SlgBg_FreeCampMalloc);
    SlgShisetsu_InitMalloc();
    ResetFuncAttach(SlgShisetsu_FreeMalloc);
    SlgWmap_ResetMapSelectFlag();
    SlgWmap_ResetMapMoveFlag();
    SlgWmap_SetMenuJumpFlag(0);
    SlgTask_Init();
    SlgCamera_Init();
    SlgCamera_SetUserMode(0);
    SlgCamera_SetCameraMarginMode(0);
    w.lockswitch = 1;
    SlgCamera_LockSwitch(w.lockswitch);
    ResetFuncAttach(slg_wmap_work_free);
    // A window without size that serves as the parent of the map's displays, so freeing its
    // children clears the map while the parent stays.
    w.world_map_data = MenuWindowCreate(0, 0, 0, 0, 0, 0);
    SlgWmap_InitBGMenu();
    MenuWindowData* bg2 = MenuWindowCreate(WINDOW_TYPE_TEXTURE, 0, 0, 0, 640, 480);
    bg2->r = bg2->g = bg2->b = 128;
    // The second background begins fully transparent.
    bg2->a = bg2->a_bk = 0;
    SlgWmap_SetBG2(bg2);
    MenuWindowOpen(bg2);
    w.menu_titlebar = SlgMenu_CreateTitlebar();
    SlgWmapInitDateMessage();
    w.menu_command = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
    w.wmap_handle = -1;
    SlgWmap_SetMapMode(-1);
    SlgWmap_SetShopMode(-1);
    SlgWmap_SetCursor(SlgWmap_GetPlaceID());
    w.menu_file = gOptionGetLanguage() == 0 ? WMAP_MENU_FILE_0 : WMAP_MENU_FILE_1;
    // The load runs on after this call; STEP_WMAP_LOAD_WAIT holds the machine until it has
    // finished.
    gDataLoad(FK_DAR, 0, static_cast<u_int>(w.menu_file));
}

// The counterpart of MainInit. Window pointers are set to null after freeing, and hooks are
// detached, so a later soft reset does not free the same things twice.
void MainEnd() {
    WmapMainWork& w = work;
    gDraw3DStop();
    if (gFlagGetValue(FLAG_DAY_AT_END)) SlgWmap_IncDate();
    gEventClearWorldMapScript();
    SlgMenu_DeleteTitlebar();
    w.menu_titlebar = nullptr;
    MenuWindowFree(w.menu_command);
    w.menu_command = nullptr;
    MenuWindowFree(w.world_map_data);
    w.world_map_data = nullptr;
    SlgBg_FreeTex();
    SlgBg_FreeCampTex();
    SlgWmap_QuitBGMenu();
    SlgBg_FreeMalloc();
    ResetFuncDetach(SlgBg_FreeMalloc);
    SlgBg_FreeCampMalloc();
    ResetFuncDetach(SlgBg_FreeCampMalloc);
    SlgShisetsu_FreeMalloc();
    ResetFuncDetach(SlgShisetsu_FreeMalloc);
    MenuWindowFree(SlgWmap_GetBG2());
    SlgWmap_SetBG2(nullptr);
    WorkFree();
    SlgWmap_SetMapMode(-1);
}

// The branching point for every change between map, town and camp. It clears the flags of the
// former mode and lets the start type decide the next step, so callers set the start type before
// they come here.
void ModeChange() {
    WmapMainWork& w = work;
    SlgWmap_ResetMapSelectFlag();
    SlgWmap_ResetMapMoveFlag();
    SlgWmap_SetMapMode(-1);
    SlgWmap_SetShopMode(-1);
    switch (StartMode(SlgWmap_GetStartType())) {
        case MODE_MAP:
            std::printf("Worldmap Mode Change = worldmap\n");
            SlgWmap_SetNoWorldMapFlag(0);
            SlgWmap_SetSide(SlgWmap_GetPlaceSide(SlgWmap_GetPlaceID()));
            w.activecamera = SlgWmap_GetCameraMode();
            // The script number goes with the mode: 0 for the map, 1 for the town and 2 for the
            // caravan.
            gEventSetWorldMapScript(0);
            StepSetValue(STEP_WMAP_WORLDMAP_LOAD);
            break;
        case MODE_TOWN: {
            std::printf("Worldmap Mode Change = town\n");
            gEventSetWorldMapScript(1);
            const zuFVec up{0, 0, 500, 0};
            SlgCamera_SetTranslationOffsetbyTime(&up, 2.0f);
            StepSetValue(STEP_WMAP_TOWN_OPEN);
            break;
        }
        default:
            std::printf("Worldmap Mode Change = caravan\n");
            gEventSetWorldMapScript(2);
            StepSetValue(STEP_WMAP_CAMP_OPEN);
            break;
    }
}

// The main menu's choice.
void MenuChosen(int command) {
    WmapMainWork& w = work;
    SetHelp(0);
    switch (command) {
        case SLG_WMAP_MAINMENU_MOVE:
            w.menu_mapname = MenuWindowCreate(WINDOW_TYPE_TEXTURE, 16197, 8, 72, 256, 64);
            MenuWindowSetTextureWH(w.menu_mapname);
            // Places the plate outside the left edge by its own width of 256, from where the
            // opening step slides it in.
            w.menu_mapname->x_start = w.menu_mapname->rx = -256;
            SlgWmap_MapNameRemake(w.menu_mapname);
            MenuWindowSECallOK(w.menu_command);
            StepSetValue(STEP_WMAP_MAPSELECT_OPEN);
            break;
        case SLG_WMAP_MAINMENU_CAMP:
        case SLG_WMAP_MAINMENU_IN:
            SlgWmap_SetMenuJumpFlag(1);
            // ModeChange reads this start type after the windows have closed: 2 leads to the camp
            // and 1 to the town.
            SlgWmap_SetStartType(command == SLG_WMAP_MAINMENU_CAMP ? 2 : 1);
            MenuWindowSECallOK(w.menu_command);
            StepSetValue(STEP_WMAP_REOPEN_TOWN_CAMP);
            break;
        case SLG_WMAP_MAINMENU_FREEBATTLE:
            w.menu_dialog = SlgMenu_DialogInit2(MSG_WMAP, 157);
            MenuWindowSECallOK(w.menu_command);
            StepSetValue(STEP_WMAP_FREEBATTLE_OPEN);
            break;
        // Covers the row that crosses to the other side of the map.
        default:
            MenuWindowSECallOK(w.menu_command);
            StepSetValue(STEP_WMAP_MAPCHANGE);
            break;
    }
}

// Events come before input: a running one blocks the menu, and one that changes the mode leaves
// it. Otherwise the cursor's row sets the help text and a choice is passed on by its id.
void MenuSelect() {
    WmapMainWork& w = work;
    const int scene = gEventCheck(1);
    if (scene == 1) return;
    if (scene == 2) {
        WorldMapChange(STEP_WMAP_REOPEN);
        return;
    }
    // Called on each frame without harm to the music, because a tune that is already selected is
    // left alone.
    SlgWmap_MainBGM(BGM_RESTART);
    MenuWindowSetSE(w.menu_command, 0);
    const int choice = MenuWindowSub(w.menu_command);
    const int row = w.menu_command->cursor_y;
    int help = 0;
    if (row >= 0 && row < 5) {
        switch (w.menu_item_tbl[row].id) {
            case SLG_WMAP_MAINMENU_MOVE: help = 137; break;
            case SLG_WMAP_MAINMENU_CAMP: help = 138; break;
            case SLG_WMAP_MAINMENU_IN: help = 139; break;
            default: break;
        }
    }
    SetHelp(help);
    SlgMenu_SetTitlebar_TitleMsg(MSG_WMAP, SlgWmap_GetSide() == 0 ? 61 : 62);
    // The choice counts from 1 and the table from 0, and the upper limit keeps it within the rows
    // that were built.
    if (choice > 0 && choice <= w.menu_command->cursor_y_num) MenuChosen(w.menu_item_tbl[choice - 1].id);
}

// Crosses to the other side once the windows are closed. From side 0 the party arrives at place 11
// on side 1, and from side 1 at place 10 on side 0.
void MapChange() {
    WmapMainWork& w = work;
    if (!SlideClose(w.menu_command, w.menu_titlebar)) return;
    const short side = static_cast<short>(SlgWmap_GetSide() == 0 ? 1 : 0);
    SlgWmap_SetSide(side);
    const short place = side == 0 ? 10 : 11;
    SlgWmap_SetPlaceID(place);
    SlgWmap_SetCursor(place);
    // Marking the arrival place as done keeps the new-place check from announcing it.
    SlgWmap_SetPlaceFlag(place, SLG_WMAP_PLACE_DONE);
    w.activecamera = SlgWmap_GetCameraMode();
    SlgCamera_SetCameraMode(w.activecamera, 1.0f);
    w.wait_timer = 30;
    // The displays belong to the side being left. STEP_WMAP_WORLDMAP_EVENT1_2 builds them again
    // for the new one.
    MenuWindowChildFree(w.world_map_data);
    gSoundStreamFadeoutTime(STREAM_WMAP, 1.0f);
    StepSetValue(STEP_WMAP_MAPCHANGE_WAIT);
}

// Follows the cursor over the map and updates the name plate. A place of 0 means that the cursor
// is on none, which clears the plate without a sound.
void MapSelect() {
    WmapMainWork& w = work;
    const int choice = MenuWindowSub(w.menu_mapname);
    const int place = SlgWmap_GetGotoCursor_Analog();
    const bool changed = place != w.mapselect_place;
    if (changed && place != 0) gSoundSECall(SE_CURSOR_PLACE);
    if (changed || place == 0) {
        SlgWmap_SetShopFlag(place);
        SlgWmap_MapNameRemake(w.menu_mapname);
    }
    w.mapselect_place = place;
    if (choice > 0) {
        // Choosing empty ground or the place where the party already stands does nothing.
        if (place == 0 || place == SlgWmap_GetPlaceID()) return;
        // The flag is raised before KakuninStart checks for events and is cleared there
        // afterwards, so it stands only while an event may answer the choice.
        SlgWmap_SetMapSelectFlag(place);
        MenuWindowSECallOK(w.menu_mapname);
        StepSetValue(STEP_WMAP_MAPSELECT_MOVE_KAKUNIN_INIT);
    } else if (choice < 0) {
        SetHelp(0);
        SlgWmapMainmenuRemake(w.menu_command);
        MenuWindowSECallCancel(w.menu_mapname);
        StepSetValue(STEP_WMAP_MAPSELECT_CLOSE);
    }
}

// 1 once the confirmation window is built; 0 while an event runs or when
// the step has moved elsewhere.
int KakuninStart() {
    WmapMainWork& w = work;
    const int scene = gEventCheck(1);
    if (scene == 1) return 0;
    SlgWmap_ResetMapSelectFlag();
    if (scene == 2) {
        WorldMapChange(STEP_WMAP_MAPSELECT_CLOSE_REOPEN);
        return 0;
    }
    // Besides giving the days to show, this search fills the table that the legs follow if the
    // player agrees.
    const int days = SlgWmapSearchFastRoute(SlgWmap_GetPlaceID(), SlgWmap_GetCursor());
    if (days < 0) {
        // No open way leads there: there is no first leg to walk.
        MenuWindowSECallError(w.menu_mapname);
        StepSetValue(STEP_WMAP_MAPSELECT);
        return 0;
    }
    w.menu_move_kakunin = KakuninInit(SlgWmap_GetCursor(), days);
    StepSetValue(STEP_WMAP_MAPSELECT_MOVE_KAKUNIN_OPEN);
    return 1;
}

// A result of 0 only refreshes the plates. Choice 1 starts the journey, while choice 2 and cancel
// differ only in their sound and both return to choosing a place.
void Kakunin() {
    WmapMainWork& w = work;
    const int choice = MenuWindowSub(w.menu_move_kakunin);
    if (choice == 0) {
        KakuninPlates(w.menu_move_kakunin);
        return;
    }
    if (choice == 1) {
        MenuWindowFree(w.menu_move_kakunin);
        w.menu_move_kakunin = nullptr;
        SetHelp(0);
        SlgWmap_SetKomaMove();
        MenuWindowSECallOK_Direct(2);
        StartLeg(SlgWmap_GetPlaceID());
        StepSetValue(STEP_WMAP_MAPSELECT_MOVE);
        return;
    }
    if (choice == 2) {
        MenuWindowSECallOK(w.menu_move_kakunin);
    } else {
        MenuWindowSECallCancel(w.menu_move_kakunin);
    }
    MenuWindowFree(w.menu_move_kakunin);
    w.menu_move_kakunin = nullptr;
    StepSetValue(STEP_WMAP_MAPSELECT);
}

// Walks one frame of the current leg. Days pass only on frames that are still walking, and the
// route is marked as done when the leg ends.
void MoveLeg() {
    WmapMainWork& w = work;
    const int route = SlgWmapCheckLinkPlace(w.now_place, w.next_place);
    SlgWmap_SetMapMoveFlag(route);
    if (SlgWmapMoveNextPlace(w.now_place, w.next_place) == 0) {
        LegDayTick(route);
        return;
    }
    SlgWmap_SetRouteFlag(route, SLG_WMAP_ROUTE_DONE);
    StepSetValue(STEP_WMAP_MAPSELECT_MOVE_ARRIVAL);
}

// Decides at each stop how the journey goes on. On a way over two legs, the first arrival finds
// the place different from the cursor and starts the second leg; the next one finds them equal and
// ends the journey.
void MoveCheck() {
    WmapMainWork& w = work;
    const int scene = gEventCheck(1);
    if (scene == 1) return;
    if (scene == 2) {
        SlgWmap_ResetMapMoveFlag();
        SlgWmap_SetKomaStand();
        // Both targets first close the name plate, whether the map is entered anew or another game
        // mode follows.
        WorldMapChange(STEP_WMAP_MAPSELECT_CLOSE_REOPEN, STEP_WMAP_MAPSELECT_CLOSE_CLOSE);
        return;
    }
    w.day_inc_timer = 0;
    if (SlgWmap_GetPlaceID() != SlgWmap_GetCursor()) {
        // Uses the table of the first search again, since the goal has not changed and each place
        // on the way has its own entry.
        StartLeg(w.next_place);
        StepSetValue(STEP_WMAP_MAPSELECT_MOVE);
        return;
    }
    SlgWmapResetPlaceID();
    SlgWmapMainmenuRemake(w.menu_command);
    SlgWmap_ResetMapMoveFlag();
    SlgWmap_SetKomaStand();
    StepSetValue(STEP_WMAP_MAPSELECT_CLOSE);
}

void MapSelectClose(int next) {
    WmapMainWork& w = work;
    // The plate may be null here, because a journey started by the automatic move does not open
    // one.
    if (w.menu_mapname && !MenuWindowMoveClose(w.menu_mapname)) return;
    MenuWindowFree(w.menu_mapname);
    w.menu_mapname = nullptr;
    // The cursor returns to the party's place, whether the journey was completed or called off.
    SlgWmap_SetCursor(SlgWmap_GetPlaceID());
    SlgWmap_SetCursorPos();
    StepSetValue(next);
}

// The camp's or the town's frame; `keep` is the start type that hands over
// to the other of the two.
void SubMain(int result, int keep) {
    // Result 0 means the sub-mode goes on, 3 closes the map and asks for the world-map mode again,
    // 2 is a change made by an event, and anything else is a normal exit.
    WmapMainWork& w = work;
    if (result == 0) return;
    if (result == 3) {
        gGameModeChange(GMODE_WORLDMAP);
        StepSetValue(STEP_WMAP_CLOSE);
        return;
    }
    SlgWmap_SetMenuJumpFlag(0);
    MenuWindowChildFree(w.world_map_data);
    if (result == 2) {
        WorldMapChange(STEP_WMAP_MODE_CHANGE);
        return;
    }
    // The camp passes 1, so leaving it with start type 1 leads straight to the town. With any
    // other type the start type becomes 0 and the map itself opens.
    if (SlgWmap_GetStartType() != keep) SlgWmap_SetStartType(0);
    StepSetValue(STEP_WMAP_MODE_CHANGE);
}

void Reopen(bool free_map) {
    WmapMainWork& w = work;
    if (!SlideClose(w.menu_command, w.menu_titlebar)) return;
    gSoundStreamFadeoutTime(STREAM_WMAP, 1.0f);
    SlgWmap_SetMapMode(-1);
    SlgWmap_SetShopMode(-1);
    // On the way to the camp or the town the map's displays are kept; SubMain frees them when that
    // mode ends.
    if (free_map) MenuWindowChildFree(w.world_map_data);
    zuGraphicFadeinTime(1.0f);
    SlgMenu_SetTitlebar_TitleMsg(MSG_WMAP, 0);
    SetHelp(0);
    SlgMenu_SetTitlebar_KeyMsg(MSG_KEY, 0);
    StepSetValue(STEP_WMAP_MODE_CHANGE);
}

// One step; 1 once the map has shut down.
int MainStep() {
    // Each call runs the step the counter names, and a few cases fall through so that a finished
    // wait does not cost an extra frame. Steps that call gEventCheck hold still on 1, follow an
    // event's change on 2 and go on with 0.
    WmapMainWork& w = work;
    switch (StepValue()) {
        case STEP_WMAP_INIT:
            MainInit();
            StepSetValue(STEP_WMAP_LOAD_WAIT);
            break;
        case STEP_WMAP_LOAD_WAIT:
            if (gDataIsLoading()) break;
            gMessageSetDarAddress(MSG_WMAP, MSG_WMAP_DAR);
            [[fallthrough]];
        case STEP_WMAP_MODE_CHANGE:
            ModeChange();
            break;
        case STEP_WMAP_WORLDMAP_LOAD:
            // The scene stays loaded while the party is in a town or camp. Coming back only starts
            // it again, and the reading is done once per stay.
            if (w.wmap_handle >= 0) {
                SlgCamera_SetCameraMode(w.activecamera, 0.0f);
                SlgCamera_SetViewMode(static_cast<short>(w.activecamera));
                zuGraphicFadeinTime(0.5f);
                gDraw3DStart();
                gMapSceneSetUpdateFlag(w.wmap_handle, 1);
                StepSetValue(STEP_WMAP_WORLDMAP_START);
            } else {
                w.wmap_handle = gMapSceneReadFromMapID(WMAP_MAP_ID);
                StepSetValue(STEP_WMAP_WORLDMAP_LOAD_WAIT);
            }
            break;
        case STEP_WMAP_WORLDMAP_LOAD_WAIT:
            if (gDataIsLoading()) break;
            SlgCamera_SetViewMode(static_cast<short>(w.activecamera));
            zuGraphicFadeinTime(1.0f);
            gMapSceneSetUpdateFlag(w.wmap_handle, 1);
            gDraw3DStart();
            [[fallthrough]];
        case STEP_WMAP_WORLDMAP_START:
            // The result is not used here, as the next step checks again. The call comes before
            // the music because SlgWmap_MainBGM looks for an event's own tune.
            gEventCheck(1);
            SlgWmap_SetMapMode(0);
            SlgWmap_MainBGM(BGM_START);
            StepSetValue(STEP_WMAP_WORLDMAP_EVENT1);
            break;
        case STEP_WMAP_WORLDMAP_EVENT1: {
            const int scene = gEventCheck(1);
            if (scene == 0) {
                SlgWmap_MainBGM(BGM_RESTART);
                StepSetValue(STEP_WMAP_WORLDMAP_EVENT1_2);
            } else if (scene == 2) {
                WorldMapChange(STEP_WMAP_WORLDMAP_EVENT1_2);
                // WorldMapChange may have chosen to close the map instead. The start type matters
                // only if the entry was accepted.
                if (StepValue() == STEP_WMAP_WORLDMAP_EVENT1_2) {
                    if (StartMode(SlgWmap_GetStartType()) == MODE_MAP) {
                        zuGraphicFadeinTime(1.0f);
                    } else {
                        StepSetValue(STEP_WMAP_REOPEN);
                    }
                }
            }
            break;
        }
        case STEP_WMAP_WORLDMAP_EVENT1_2: {
            if (!zuGraphicIsFadeinEnd()) break;
            const int scene = gEventCheck(1);
            if (scene == 1) {
                // An event that began after the fade sends the machine back to wait for its end.
                StepSetValue(STEP_WMAP_WORLDMAP_EVENT1);
            } else if (scene == 2) {
                WorldMapChange(STEP_WMAP_REOPEN);
            } else {
                // The displays are built only now, after the events, so they show places and
                // routes as the events left them.
                SlgWmapWmapSet(w.world_map_data);
                MenuWindowOpen(w.world_map_data);
                StepSetValue(STEP_WMAP_NEW_ROUTE_CHECK);
            }
            break;
        }
        // Works as a loop over several steps: first the party's own place if it is unknown, then
        // one new route after another, each drawn and followed by its far place. It goes on only
        // when neither is left.
        case STEP_WMAP_NEW_ROUTE_CHECK: {
            const int place = SlgWmap_GetPlaceID();
            if (SlgWmap_GetPlaceFlag(place) < SLG_WMAP_PLACE_PASSAGE) {
                w.new_place = place;
                StepSetValue(STEP_WMAP_NEW_PLACE_SET);
            } else if ((w.new_route = SlgWmap_GetNewRoute()) >= 0) {
                StepSetValue(STEP_WMAP_NEW_ROUTE_SET);
            } else {
                StepSetValue(STEP_WMAP_WORLDMAP_EVENT2);
            }
            break;
        }
        case STEP_WMAP_NEW_ROUTE_SET:
            // 0 means the route is still being drawn; the end is reported as the number of the
            // place to open.
            if (const int place = SlgWmapDispRoute(w.new_route)) {
                w.new_place = place;
                SlgWmap_SetRouteFlag(w.new_route, SLG_WMAP_ROUTE_PASSAGE);
                StepSetValue(STEP_WMAP_NEW_PLACE_SET);
            }
            break;
        case STEP_WMAP_NEW_PLACE_SET:
            // A place that is already known keeps its higher state and its marker, so a route
            // between two known places changes only the route.
            if (SlgWmap_GetPlaceFlag(w.new_place) < SLG_WMAP_PLACE_PASSAGE) {
                const bool own = w.new_place == SlgWmap_GetPlaceID();
                SlgWmap_SetPlaceFlag(w.new_place, own ? SLG_WMAP_PLACE_DONE : SLG_WMAP_PLACE_PASSAGE);
                RemakeMarker(w.new_place, own ? SLG_WMAP_OBJ_PLACE_DONE : SLG_WMAP_OBJ_PLACE_PASSAGE);
            }
            StepSetValue(STEP_WMAP_NEW_ROUTE_CHECK);
            break;
        case STEP_WMAP_WORLDMAP_EVENT2: {
            const int scene = gEventCheck(1);
            if (scene == 2) {
                WorldMapChange(STEP_WMAP_REOPEN);
            } else if (scene == 0) {
                StepSetValue(STEP_WMAP_WORLDMAP_AUTO_MOVE_CHECK);
            }
            break;
        }
        case STEP_WMAP_WORLDMAP_AUTO_MOVE_CHECK:
            if (SlgWmap_GetAutoMoveFlag()) {
                // Cleared before the walk starts, so the automatic journey takes place once. Its
                // goal is the place the cursor is on.
                SlgWmap_SetAutoMoveFlag(0);
                SlgWmap_SetKomaMove();
                StepSetValue(STEP_WMAP_MAPSELECT_MOVE_START);
            } else {
                StepSetValue(STEP_WMAP_WORLDMAP_MENU_INIT);
            }
            break;
        case STEP_WMAP_WORLDMAP_MENU_INIT: {
            const int scene = gEventCheck(1);
            if (scene == 2) {
                WorldMapChange(STEP_WMAP_REOPEN);
            } else if (scene == 0) {
                SlgWmap_SetShopFlag(SlgWmap_GetPlaceID());
                SlgWmapMainmenuRemake(w.menu_command);
                StepSetValue(STEP_WMAP_WORLDMAP_MENU_OPEN);
            }
            break;
        }
        case STEP_WMAP_WORLDMAP_MENU_OPEN:
            if (SlideOpen(w.menu_command, w.menu_titlebar)) {
                SlgMenu_SetTitlebar_KeyMsg(MSG_KEY, 3);
                StepSetValue(STEP_WMAP_WORLDMAP_MENU_SELECT);
            }
            break;
        case STEP_WMAP_WORLDMAP_MENU_SELECT:
            MenuSelect();
            break;
        case STEP_WMAP_MAPCHANGE:
            MapChange();
            break;
        case STEP_WMAP_MAPCHANGE_WAIT:
            if (w.wait_timer > 0) {
                w.wait_timer--;
            } else if (!gSoundStreamIsPlaying(STREAM_WMAP)) {
                StepSetValue(STEP_WMAP_WORLDMAP_START);
            }
            break;
        case STEP_WMAP_MAPSELECT_OPEN: {
            // Both results are fetched before the test, so the menu leaves while the name plate
            // comes in.
            const int closed = MenuWindowMoveClose(w.menu_command);
            const int opened = MenuWindowMoveOpen(w.menu_mapname);
            if (closed && opened) {
                SetHelp(90);
                SlgMenu_SetTitlebar_KeyMsg(MSG_KEY, 4);
                SlgWmap_SetShopFlag(SlgWmap_GetCursor());
                SlgWmap_GetGotoCursor_Analog_Init();
                // Starting with the current place keeps the first frame of choosing from playing
                // the cursor sound.
                w.mapselect_place = SlgWmap_GetCursor();
                StepSetValue(STEP_WMAP_MAPSELECT);
            }
            break;
        }
        case STEP_WMAP_MAPSELECT:
            MapSelect();
            break;
        case STEP_WMAP_MAPSELECT_MOVE_KAKUNIN_INIT:
            if (!KakuninStart()) break;
            [[fallthrough]];
        case STEP_WMAP_MAPSELECT_MOVE_KAKUNIN_OPEN:
            if (MenuWindowOpen(w.menu_move_kakunin)) {
                SlgMenu_SetTitlebar_KeyMsg(MSG_KEY, 4);
                StepSetValue(STEP_WMAP_MAPSELECT_MOVE_KAKUNIN);
            }
            break;
        case STEP_WMAP_MAPSELECT_MOVE_KAKUNIN:
            Kakunin();
            break;
        case STEP_WMAP_MAPSELECT_MOVE_START:
            // The automatic move has no confirmation step, so the search that fills the table is
            // made here. Without an open way the piece stands still and the menu opens.
            if (SlgWmapSearchFastRoute(SlgWmap_GetPlaceID(), SlgWmap_GetCursor()) < 0) {
                SlgWmap_SetKomaStand();
                StepSetValue(STEP_WMAP_WORLDMAP_MENU_INIT);
                break;
            }
            StartLeg(SlgWmap_GetPlaceID());
            StepSetValue(STEP_WMAP_MAPSELECT_MOVE);
            [[fallthrough]];
        case STEP_WMAP_MAPSELECT_MOVE:
            MoveLeg();
            break;
        case STEP_WMAP_MAPSELECT_MOVE_ARRIVAL:
            // The place is updated at each stop, so MoveCheck can compare it with the goal and
            // events on the way see where the party is.
            SlgWmap_SetPlaceID(static_cast<short>(w.next_place));
            RemakeMarker(w.next_place, SLG_WMAP_OBJ_PLACE_DONE);
            SlgWmap_SetPlaceFlag(w.next_place, SLG_WMAP_PLACE_DONE);
            StepSetValue(STEP_WMAP_MAPSELECT_MOVE_CHECK);
            break;
        case STEP_WMAP_MAPSELECT_MOVE_CHECK:
            MoveCheck();
            break;
        case STEP_WMAP_MAPSELECT_CLOSE:
            MapSelectClose(STEP_WMAP_WORLDMAP_EVENT2);
            break;
        case STEP_WMAP_MAPSELECT_CLOSE_REOPEN:
            MapSelectClose(STEP_WMAP_REOPEN);
            break;
        case STEP_WMAP_MAPSELECT_CLOSE_CLOSE:
            MapSelectClose(STEP_WMAP_CLOSE);
            break;
        case STEP_WMAP_CAMP_OPEN:
        case STEP_WMAP_TOWN_OPEN:
            if (MenuWindowMoveClose(w.menu_command)) {
                SlgWmap_SetShopFlag(SlgWmap_GetPlaceID());
                // Relies on the main step of the camp and of the town directly following its open
                // step in the step list.
                StepNextValue();
            }
            break;
        case STEP_WMAP_CAMP_MAIN:
            SubMain(SlgWmap_CampMain(), 1);
            break;
        case STEP_WMAP_TOWN_MAIN:
            SubMain(SlgWmap_TownMain(), 2);
            break;
        case STEP_WMAP_FREEBATTLE_OPEN:
            if (MenuWindowOpen(w.menu_dialog)) StepSetValue(STEP_WMAP_FREEBATTLE);
            break;
        case STEP_WMAP_FREEBATTLE: {
            const int choice = MenuWindowSub(w.menu_dialog);
            SlgMenu_DialogRemake(w.menu_dialog);
            if (choice == 1) {
                MenuWindowSECallOK(w.menu_dialog);
                StepSetValue(STEP_WMAP_FREEBATTLE_CLOSE);
            } else if (choice == 2 || choice < 0) {
                MenuWindowSECallCancel(w.menu_dialog);
                StepSetValue(STEP_WMAP_FREEBATTLE_CANCEL);
            }
            break;
        }
        case STEP_WMAP_FREEBATTLE_CANCEL:
        case STEP_WMAP_FREEBATTLE_CLOSE: {
            if (!MenuWindowClose(w.menu_dialog)) break;
            MenuWindowFree(w.menu_dialog);
            w.menu_dialog = nullptr;
            // Both answers share the closing of the dialog, so the step value tells which one was
            // given.
            if (StepValue() == STEP_WMAP_FREEBATTLE_CANCEL) {
                StepSetValue(STEP_WMAP_WORLDMAP_MENU_OPEN);
            } else {
                gFlagSetValue(FLAG_FREE_BATTLE, 1);
                StepSetValue(STEP_WMAP_FREEBATTLE_EVENT);
            }
            break;
        }
        case STEP_WMAP_FREEBATTLE_EVENT: {
            const int scene = gEventCheck(1);
            // No event means there is no battle to start, and the menu opens again. Result 1
            // matches neither test and waits.
            if (scene == 0) StepSetValue(STEP_WMAP_WORLDMAP_MENU_OPEN);
            if (scene == 2) StepSetValue(STEP_WMAP_CLOSE);
            break;
        }
        case STEP_WMAP_REOPEN:
            Reopen(true);
            break;
        case STEP_WMAP_REOPEN_TOWN_CAMP:
            Reopen(false);
            break;
        case STEP_WMAP_CLOSE:
            if (SlideClose(w.menu_command, w.menu_titlebar)) {
                gSoundStreamFadeoutTime(STREAM_WMAP, 1.0f);
                zuGraphicFadeoutTime(1.0f, 0, 0, 0, 0);
                StepSetValue(STEP_WMAP_END);
            }
            break;
        case STEP_WMAP_END:
            // Nothing is freed before the picture is dark, so the map does not fall apart in view.
            if (!zuGraphicIsFadeoutEnd()) break;
            MainEnd();
            // Puts the counter back for the next stay, which begins with the same first step.
            StepSetValue(STEP_WMAP_INIT);
            return 1;
        default:
            // Steps that are never entered.
            StepSetValue(STEP_WMAP_CLOSE);
            break;
    }
    return 0;
}

}  // namespace

// Runs one frame on a step level of its own, so the caller's counter is not disturbed. The date,
// the tasks and the scene are updated only while the map is open, because the last step has
// already shut them down.
int SlgWmap_Main() {
    StepLowerLevel();
    const int done = MainStep();
    if (!done) {
        SlgWmap_SetDateMessage();
        SlgTask_Exec();
        gMapSceneUpdate();
    }
    // Must be copied before the level goes back up, since StepValue would then give the caller's
    // step.
    work.step = StepValue();
    StepUpperLevel();
    return done;
}

// Gives the step as of the end of the last frame and works from any step level.
int SlgWmap_GetMainStep() { return work.step; }

void slg_wmap_work_free() {
    // The menu system frees every window after this; the displays that keep
    // window pointers let go of theirs first.
    SlgWmap_QuitBGMenu();
    MenuWindowFree(SlgWmap_GetBG2());
    SlgWmap_SetBG2(nullptr);
    MenuWindowFree(work.world_map_data);
    work.world_map_data = nullptr;
    WorkFree();
}

// Rebuilds the rows for the place where the party is. Moving and the camp are offered at each
// place; the town, the free battle and the crossing depend on it, so the number of rows and the
// position of a command vary.
void SlgWmapMainmenuRemake(MenuWindowData* menu_command) {
    WmapMainWork& w = work;
    if (!menu_command) return;
    MenuWindowChildFree(menu_command);
    const int place = SlgWmap_GetPlaceID();
    int n = 0;
    const auto add = [&n](int msg_id, int command) {
        // The row number is simply the current count, so optional rows leave no gaps.
        w.menu_item_tbl[n] = {1, MSG_WMAP, static_cast<s16>(msg_id), static_cast<s16>(command), 0};
        n++;
    };
    add(26, SLG_WMAP_MAINMENU_MOVE);
    add(27, SLG_WMAP_MAINMENU_CAMP);
    if (SlgWmap_CheckTownIn(place)) add(28, SLG_WMAP_MAINMENU_IN);
    if (SlgWmap_CheckFreeBattle(place) == 1) add(29, SLG_WMAP_MAINMENU_FREEBATTLE);
    if (place == 10 || place == 11) add(SlgWmap_GetSide() == 1 ? 37 : 36, SLG_WMAP_MAINMENU_GOTO_OTHER);
    menu_command->cursor_x_num = 1;
    menu_command->cursor_x_max = 1;
    menu_command->cursor_y_num = static_cast<s8>(n);
    menu_command->cursor_y_max = static_cast<s16>(n);
    for (int i = 0; i < n; i++) {
        const MenuItemWork& item = w.menu_item_tbl[i];
        MenuWindowData* row = MenuWindowCreateWindowCursor(menu_command, 0, static_cast<s8>(i), -16,
                                                           static_cast<s16>(72 + 24 * i), 284, 24);
        if (!row) continue;
        row->x_start = row->rx = -256;
        if (item.id == SLG_WMAP_MAINMENU_IN) {
            const int name = SlgWmap_GetPlaceNameID(place);
            const short w28 = TextWidth(MSG_WMAP, 28);
            // The two texts are centred as one line; 142 is half the row's width of 284, and 16
            // makes up for the row's own x of -16. With widths of 40 and 60 the first starts at
            // 142 - 50 + 16 = 108 and the name at 148.
            const short x = static_cast<short>(142 - (w28 + TextWidth(MSG_WMAP, name)) / 2 + 16);
            MenuWindowSetMessageID(row, MSG_WMAP, 28, x, 1);
            MenuWindowSetMessageID(row, MSG_WMAP, name, static_cast<short>(x + w28), 1);
        } else {
            MenuWindowSetMessageID(row, MSG_WMAP, item.msg_id,
                                   static_cast<short>((284 - TextWidth(MSG_WMAP, item.msg_id)) / 2 + 16), 1);
        }
    }
    // The cursor keeps its row where it can. If it was on row 3 and only two rows remain, it moves
    // to row 1.
    if (menu_command->cursor_y >= n) menu_command->cursor_y = static_cast<s8>(n - 1);
    MenuWindowSetCursorOn(menu_command, WINCUR_WINDOW);
}

// Draws the name of the place under the cursor and a line of icons for what it offers. The old
// contents are removed first, so an invalid place or 0 leaves the plate empty.
void SlgWmap_MapNameRemake(MenuWindowData* wd) {
    if (!wd) return;
    MenuWindowChildFree(wd);
    const int place = SlgWmap_GetCursor();
    if (place <= 0 || place >= SLG_WMAP_PLACE_MAX) return;
    const int name = SlgWmap_GetPlaceNameID(place);
    MenuWindowSetMessageID(wd, MSG_WMAP, name, static_cast<short>(128 - TextWidth(MSG_WMAP, name) / 2), 5);
    short x = 16;
    // Each icon moves the position on by 32, so those that apply stand side by side without gaps.
    const auto icon = [wd, &x](int tex) {
        MenuWindowSetTextureAuto(wd, tex, x, 32);
        x = static_cast<short>(x + 32);
    };
    // Place 6 has an icon of its own in the slot where the others may show the one for town flag
    // 0.
    if (place == 6) {
        icon(16193);
    } else if (SlgWmap_GetTownFlag(place, 0)) {
        icon(16190);
    }
    if (SlgWmap_GetTownFlag(place, 2)) icon(16191);
    if (SlgWmap_GetTownFlag(place, 1)) icon(16192);
    if (SlgWmap_CheckFreeBattle(place)) icon(16194);
    // Places 1..21 have a game flag each (119..139).
    if (place <= 21 && gFlagGetValue(static_cast<u_int>(118 + place))) icon(16196);
}

// BGM_START plays the side's tune at once, or the tune of a running event if it names one. Any
// other mode only restores the side's tune, and only when a different one is selected.
void SlgWmap_MainBGM(int mode) {
    int tune = SlgWmap_GetSide() == 0 ? 1410 : 1411;
    if (mode == BGM_START) {
        if (gEventCheck(0) == 1) {
            const int own = gEventGetEventBGM(gEventGetCurrentEventID());
            // A negative number means that the event has no tune of its own. 0 is accepted and
            // then plays nothing.
            if (own >= 0) tune = own;
        }
        if (tune > 0) gSoundStreamPlay(STREAM_WMAP, tune);
        return;
    }
    if (gSoundStreamGetPlayStrNo(STREAM_WMAP) == tune) return;
    // A tune still sounding is given a fade of half a second before the side's tune is requested
    // on the same stream.
    if (gSoundStreamIsPlaying(STREAM_WMAP)) gSoundStreamFadeoutTime(STREAM_WMAP, 0.5f);
    gSoundStreamPlay(STREAM_WMAP, tune);
}

// A debug page that prints each route with its two places and state. The pad moves the selection,
// wrapping at both ends, and one button changes the selected route's state in the real flags.
void SlgWmap_TestPlaceRoute() {
    static const char* const status_name[] = {"NO_PASSAGE", "STANDBY", "PASSAGE", "ROUTE_DONE"};
    WmapMainWork& w = work;
    const u16 repeat = gPadRepeat(0);
    if (repeat & 0x1000) w.test_route = w.test_route == 0 ? SLG_WMAP_ROUTE_MAX - 1 : w.test_route - 1;
    if (repeat & 0x4000) w.test_route = w.test_route == SLG_WMAP_ROUTE_MAX - 1 ? 0 : w.test_route + 1;
    if (gPadPush(0) & 0x20) {
        // The mask lets the state run from 0 to 3 and back: 3 + 1 = 4, and 4 & 3 = 0.
        SlgWmap_SetRouteFlag(w.test_route, static_cast<short>((SlgWmap_GetRouteFlag(w.test_route) + 1) & 3));
    }
    for (int r = 0; r < SLG_WMAP_ROUTE_MAX; r++) {
        char label[32];
        std::snprintf(label, sizeof label, "ROUTE%02d %2d-%2d", r, SlgWmap_GetRoutePlaceID(r, 0),
                      SlgWmap_GetRoutePlaceID(r, 1));
        std::printf("%1s%s: %s\n", r == w.test_route ? ">" : " ", label, status_name[SlgWmap_GetRouteFlag(r) & 3]);
    }
}
