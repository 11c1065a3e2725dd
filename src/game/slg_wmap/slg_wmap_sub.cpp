/*
 * Holds the world map's fixed tables of places and routes and the helpers that draw and steer on
 * them, along with the backgrounds, money counter, date plate, town pictures and shop face grids.
 * Nearly everything works on the shared SlgWmap_Work record, whose window pointers are set to null
 * when their parent goes. SlgWmapWmapSet must build the base windows before single dots or place
 * markers can be added. Pictures go through a fixed order: reserve the buffer, load, wait for the
 * data, register the textures, free the textures and file, then release the buffer.
 */
#include "src/game/slg_wmap/slg_wmap_sub.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "src/game/g_ctrl2d.h"
#include "src/game/g_flag.h"
#include "src/game/g_draw.h"
#include "src/game/g_font.h"
#include "src/game/g_map_scene.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/sys/g_dataload.h"
#include "src/sys/s_data.h"
#include "src/sys/s_tex.h"
#include "zu/sys/zu_memory.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "src/game/sys/g_pad.h"

namespace {

// The row number is the place id, and routes, flags and pictures refer to places by that number,
// so rows can't be reordered. Row 0 stands for no place; the searches start at 1. Positions are
// map positions without the screen offsets: place 1 at {108, 240} shows at (124, 264).
const SlgWmapData slg_wmap_data[SLG_WMAP_PLACE_MAX] = {
    {0, 0, {0, 0}, 0, 0, 0, 0},
    {1, 0, {108, 240}, 1, 0, 1, 17721},
    {2, 0, {144, 284}, 2, 2, 2, 17719},
    {3, 0, {224, 400}, 3, 2, 0, 16663},
    {4, 0, {200, 380}, 0, 0, 0, 16666},
    {5, 0, {408, 336}, 4, 3, 4, 16667},
    {6, 0, {292, 236}, 1, 0, 0, 16943},
    {7, 0, {440, 192}, 5, 3, 0, 17720},
    {8, 0, {504, 196}, 6, 0, 6, 16664},
    {9, 0, {440, 128}, 7, 3, 7, 17718},
    {10, 0, {344, 72}, 0, 0, 0, 17070},
    {11, 1, {216, 396}, 0, 0, 0, 17070},
    {12, 1, {272, 308}, 0, 0, 0, 17335},
    {13, 1, {308, 264}, 8, 4, 8, 16942},
    {14, 1, {244, 264}, 0, 0, 0, 17069},
    {15, 1, {244, 192}, 0, 0, 0, 17194},
    {16, 1, {304, 216}, 0, 0, 0, 17194},
    {17, 1, {300, 108}, 9, 5, 9, 16829},
    {18, 1, {368, 60}, 10, 6, 10, 16905},
    {19, 1, {360, 136}, 0, 0, 0, 17723},
    {20, 1, {372, 184}, 11, 7, 11, 17071},
    {21, 1, {368, 248}, 0, 0, 0, 16904},
    {22, 0, {0, 0}, 0, 0, 0, 16665},
    {23, 1, {0, 0}, 0, 0, 0, 17710},
    {24, 0, {0, 0}, 0, 0, 0, 0},
    {25, 0, {0, 0}, 0, 0, 0, 0},
};

// Dots run from the route's first place to its second, in the same map positions as the place
// table. Keep that order in a new route, as SlgWmapCheckLinkDirection reports travel relative to
// it.
const SlgWmapPosData route00[] = {{112, 264}, {120, 276}, {132, 284}};
const SlgWmapPosData route01[] = {{164, 292}, {180, 296}, {196, 304}, {208, 316},
                                  {216, 332}, {220, 352}, {224, 368}, {228, 384}};
const SlgWmapPosData route02[] = {{236, 420}, {252, 424}, {268, 420}, {284, 416}, {300, 412},
                                  {316, 408}, {332, 408}, {348, 408}, {364, 404}, {380, 400},
                                  {396, 392}, {404, 376}, {408, 360}};
const SlgWmapPosData route03[] = {{428, 348}, {448, 348}, {464, 340}, {472, 324},
                                  {472, 308}, {468, 292}, {460, 276}, {452, 260},
                                  {444, 244}, {440, 228}, {440, 212}};
const SlgWmapPosData route04[] = {{456, 208}, {472, 216}, {488, 220}, {504, 216}};
const SlgWmapPosData route05[] = {{448, 180}, {452, 164}, {452, 148}};
const SlgWmapPosData route06[] = {{508, 184}, {508, 164}, {496, 148}, {480, 136}, {460, 132}};
const SlgWmapPosData route07[] = {{216, 420}, {200, 416}, {196, 400}};
const SlgWmapPosData route08[] = {{164, 280}, {180, 276}, {196, 272}, {212, 276}, {228, 280},
                                  {244, 280}, {260, 276}, {276, 268}, {288, 256}};
const SlgWmapPosData route09[] = {{400, 324}, {384, 312}, {368, 300}, {352, 288},
                                  {336, 280}, {320, 268}, {304, 256}};
const SlgWmapPosData route10[] = {{428, 128}, {412, 128}, {396, 132}, {380, 128},
                                  {364, 120}, {352, 108}, {348, 92}};
const SlgWmapPosData route11[] = {{436, 148}, {428, 164}, {420, 184}, {408, 200}, {392, 208},
                                  {376, 216}, {360, 220}, {344, 224}, {328, 228}, {312, 232}};
const SlgWmapPosData route12[] = {{224, 380}, {236, 368}, {248, 356}, {260, 344}, {272, 332}};
const SlgWmapPosData route13[] = {{264, 296}, {252, 284}};
const SlgWmapPosData route14[] = {{248, 248}, {252, 232}, {248, 216}};
const SlgWmapPosData route15[] = {{264, 200}, {280, 204}, {292, 212}};
const SlgWmapPosData route16[] = {{252, 180}, {260, 164}, {268, 152}, {276, 136}, {288, 124}};
const SlgWmapPosData route17[] = {{292, 308}, {308, 304}, {312, 288}};
const SlgWmapPosData route18[] = {{308, 252}, {304, 236}};
const SlgWmapPosData route19[] = {{316, 100}, {332, 92}, {348, 88}, {364, 80}};
const SlgWmapPosData route20[] = {{320, 116}, {336, 120}, {348, 128}};
const SlgWmapPosData route21[] = {{372, 156}, {376, 172}};
const SlgWmapPosData route22[] = {{376, 204}, {376, 220}, {372, 236}};
const SlgWmapPosData route23[] = {{316, 204}, {328, 192}, {344, 188}, {360, 188}};

template <int N>
constexpr SlgWmapRouteData Route(short a, short b, short day, const SlgWmapPosData (&dots)[N]) {
    // The dot count is taken from the array length, so route02 with its 13 points gets 13. A route
    // may have no more than 20 dots, the width of a route_dot row.
    return {{a, b}, day, static_cast<short>(N), dots};
}

// The index is the route id. Both ends of each route lie on the same side, which lets other code
// test the side of just one end.
const SlgWmapRouteData slg_wmap_route_data[SLG_WMAP_ROUTE_MAX] = {
    Route(1, 2, 1, route00),   Route(2, 3, 4, route01),   Route(3, 5, 6, route02),
    Route(5, 7, 5, route03),   Route(7, 8, 2, route04),   Route(7, 9, 2, route05),
    Route(8, 9, 3, route06),   Route(3, 4, 1, route07),   Route(2, 6, 4, route08),
    Route(5, 6, 5, route09),   Route(9, 10, 3, route10),  Route(9, 6, 6, route11),
    Route(11, 12, 4, route12), Route(12, 14, 2, route13), Route(14, 15, 3, route14),
    Route(15, 16, 3, route15), Route(15, 17, 4, route16), Route(12, 13, 2, route17),
    Route(13, 16, 3, route18), Route(17, 18, 3, route19), Route(17, 19, 3, route20),
    Route(19, 20, 2, route21), Route(20, 21, 3, route22), Route(16, 20, 3, route23),
};

constexpr int SCREEN_OFFSET_X = 16;
constexpr int SCREEN_OFFSET_Y = 24;
constexpr u_int GFLAG_SMITH_OF_PLACE_5 = 87;

// The one record for everything shown on the map; the picture kinds further down also point into
// it.
SlgWmap_Data SlgWmap_Work;

constexpr int KOMA_OFFSET_X = 16;
constexpr int KOMA_OFFSET_Y = 36;
constexpr int CURSOR_OFFSET_X = 12;
constexpr u16 PAD_L1 = 0x0004;
constexpr u16 PAD_R1 = 0x0008;
constexpr u16 PAD_DIRECTIONS = 0xF000;
constexpr float CURSOR_MIN_X = 16.0f, CURSOR_MAX_X = 608.0f;
constexpr float CURSOR_MIN_Y = 72.0f, CURSOR_MAX_Y = 448.0f;
constexpr int CURSOR_REACH = 37;
// Equal to the diagonal of a 640 by 480 screen, so a search with this reach finds a selectable
// place from anywhere on it.
constexpr int CURSOR_JUMP_REACH = 800;
// Share of the remaining distance covered each frame. About 68% is left after one frame and about
// 2% after ten.
constexpr float CURSOR_MAGNET = 0.31847134f;
constexpr float PI = 3.14159265f;

// The bounds check for place ids: null for anything outside the table, which callers turn into 0
// or no action.
const SlgWmapData* Place(int place_id) {
    return place_id >= 0 && place_id < SLG_WMAP_PLACE_MAX ? &slg_wmap_data[place_id] : nullptr;
}

const SlgWmapRouteData* RouteOf(int route_id) {
    return route_id >= 0 && route_id < SLG_WMAP_ROUTE_MAX ? &slg_wmap_route_data[route_id] : nullptr;
}

// Routes are stored once but travelled both ways, so either order of the two places matches.
bool Joins(const SlgWmapRouteData& r, int a, int b) {
    return (r.place_id[0] == a && r.place_id[1] == b) || (r.place_id[0] == b && r.place_id[1] == a);
}

}  // namespace

namespace {

// A field of a place's row, 0 for an id outside the table.
template <typename T>
T PlaceField(int place_id, T SlgWmapData::*field) {
    const SlgWmapData* p = Place(place_id);
    return p ? p->*field : T{};
}

}  // namespace

short SlgWmap_GetPlaceNameID(int place_id) { return PlaceField(place_id, &SlgWmapData::name_id); }
short SlgWmap_GetPlaceSide(int place_id) { return PlaceField(place_id, &SlgWmapData::side); }
int SlgWmap_GetPlaceTexID(int place_id) { return PlaceField(place_id, &SlgWmapData::tex_id); }
int SlgWmap_GetPlaceItemShopNo(int place_id) { return PlaceField(place_id, &SlgWmapData::itemshop_flag); }
int SlgWmap_GetPlaceRunemasterNo(int place_id) { return PlaceField(place_id, &SlgWmapData::runemaster_flag); }

// Screen position, with the offset added. An unknown place gives plain 0, not the offset. Place 5
// at {408, 336} gives 424 here and 360 for y.
short SlgWmap_GetPlacePosX(int place_id) {
    return static_cast<short>(Place(place_id) ? slg_wmap_data[place_id].pos_data.x + SCREEN_OFFSET_X : 0);
}

short SlgWmap_GetPlacePosY(int place_id) {
    return static_cast<short>(Place(place_id) ? slg_wmap_data[place_id].pos_data.y + SCREEN_OFFSET_Y : 0);
}

short SlgWmap_GetPlaceSmithNo(int place_id) {
    const SlgWmapData* p = Place(place_id);
    if (!p) return 0;
    // The flag replaces the table's smith number. With 8, the smith's own check level < 8 - 1 lets
    // levels 0 to 6 be raised, the whole price table.
    if (place_id == 5 && gFlagGetValue(GFLAG_SMITH_OF_PLACE_5)) return 8;
    return p->smith_flag;
}

short SlgWmap_GetRoutePlaceID(int route_id, int no) {
    const SlgWmapRouteData* r = RouteOf(route_id);
    return r && (no == 0 || no == 1) ? r->place_id[no] : 0;
}

short SlgWmap_GetRouteDay(int route_id) {
    const SlgWmapRouteData* r = RouteOf(route_id);
    return r ? r->day : 0;
}

short SlgWmap_GetRouteDotNum(int route_id) {
    const SlgWmapRouteData* r = RouteOf(route_id);
    return r ? r->dot_num : 0;
}

const SlgWmapPosData* SlgWmap_GetRouteData(int route_id) {
    const SlgWmapRouteData* r = RouteOf(route_id);
    return r ? r->route : nullptr;
}

// Takes a dot from a route's list, not a route id, and reads it without a check, so data must not
// be null.
short SlgWmap_GetRoutePosX(const SlgWmapPosData* data) {
    return static_cast<short>(data->x + SCREEN_OFFSET_X);
}

short SlgWmap_GetRoutePosY(const SlgWmapPosData* data) {
    return static_cast<short>(data->y + SCREEN_OFFSET_Y);
}

// Gives the route id, whichever way round the places are passed, or -1 when no route joins them.
// Route 0 is a valid answer, so test for a negative value, not for zero.
int SlgWmapCheckLinkPlace(int place_id0, int place_id1) {
    for (int i = 0; i < SLG_WMAP_ROUTE_MAX; i++) {
        if (Joins(slg_wmap_route_data[i], place_id0, place_id1)) return i;
    }
    return -1;
}

// 1 means travel in the stored dot order, -1 against it and 0 no route. Route 1 is stored as 2 to
// 3, so 2 to 3 gives 1 and 3 to 2 gives -1.
int SlgWmapCheckLinkDirection(int place_id0, int place_id1) {
    const int route = SlgWmapCheckLinkPlace(place_id0, place_id1);
    if (route < 0) return 0;
    return slg_wmap_route_data[route].place_id[0] == place_id0 ? 1 : -1;
}

// Looks for a route waiting to be opened on the current side. The first pass prefers one that
// touches the current place; the second takes one that touches any place already at passage or
// beyond. Within a pass the lowest route id wins, and -1 means there is none.
int SlgWmap_GetNewRoute() {
    const int side = SlgWmap_GetSide();
    const int here = SlgWmap_GetPlaceID();
    auto standby_on_side = [side](const SlgWmapRouteData& r, int id) {
        return SlgWmap_GetRouteFlag(id) == SLG_WMAP_ROUTE_PASSAGE_STANDBY &&
               SlgWmap_GetPlaceSide(r.place_id[1]) == side;
    };
    for (int i = 0; i < SLG_WMAP_ROUTE_MAX; i++) {
        const SlgWmapRouteData& r = slg_wmap_route_data[i];
        if (standby_on_side(r, i) && (r.place_id[0] == here || r.place_id[1] == here)) return i;
    }
    for (int i = 0; i < SLG_WMAP_ROUTE_MAX; i++) {
        const SlgWmapRouteData& r = slg_wmap_route_data[i];
        if (standby_on_side(r, i) && (SlgWmap_GetPlaceFlag(r.place_id[0]) >= SLG_WMAP_PLACE_PASSAGE ||
                                      SlgWmap_GetPlaceFlag(r.place_id[1]) >= SLG_WMAP_PLACE_PASSAGE)) {
            return i;
        }
    }
    return -1;
}

// ---- Map display -------------------------------------------------------------

namespace {

// A place can take the cursor when its flag is non-zero and it belongs to the side in play.
bool Selectable(int place_id, int side) {
    return SlgWmap_GetPlaceFlag(place_id) != 0 && SlgWmap_GetPlaceSide(place_id) == side;
}

// Markers and dots blink on the layout's own frames.
MenuWindowData* Blinking(MenuWindowData* wd) {
    // Null passes straight through, so a failed window creation can be wrapped without a check at
    // the call.
    if (wd) {
        wd->frame_loop_flag = 0;
        wd->frame_counter = 15;
        wd->frame_timer = 15.0f;
    }
    return wd;
}

// An empty window used as a parent, so that a whole group of markers can be handled or freed
// together.
MenuWindowData* Base(MenuWindowData* parent) { return MenuWindowCreateChildCtrl2D(parent, 0, 0, 0); }

int KomaObject(bool moving) {
    if (SlgWmap_GetSide() == 1) return moving ? SLG_WMAP_OBJ_KOMA_MOVE_1 : SLG_WMAP_OBJ_KOMA_STAND_1;
    return moving ? SLG_WMAP_OBJ_KOMA_MOVE_0 : SLG_WMAP_OBJ_KOMA_STAND_0;
}

// The piece is drawn 16 left of and 36 above the place: for place 1 at (124, 264) it goes to (108,
// 228).
void PlaceKoma(MenuWindowData* koma, int place_id) {
    if (!koma) return;
    koma->rx = static_cast<float>(SlgWmap_GetPlacePosX(place_id) - KOMA_OFFSET_X);
    koma->ry = static_cast<float>(SlgWmap_GetPlacePosY(place_id) - KOMA_OFFSET_Y);
}

void PlaceCursor(int place_id) {
    if (MenuWindowData* c = SlgWmap_Work.cursor) {
        c->rx = static_cast<float>(SlgWmap_GetPlacePosX(place_id) - CURSOR_OFFSET_X);
        c->ry = static_cast<float>(SlgWmap_GetPlacePosY(place_id));
    }
}

// Standing and moving are different layout objects, so the piece is replaced rather than switched.
// The new one starts at the current place; any position or direction given to the old one is lost.
void NewKoma(bool moving) {
    SlgWmap_Data& w = SlgWmap_Work;
    MenuWindowFree(w.koma);
    const int place = SlgWmap_GetPlaceID();
    w.koma = MenuWindowCreateChildCtrl2D(w.koma_base, KomaObject(moving),
                                         static_cast<s16>(SlgWmap_GetPlacePosX(place) - KOMA_OFFSET_X),
                                         static_cast<s16>(SlgWmap_GetPlacePosY(place) - KOMA_OFFSET_Y));
    if (w.koma) MenuWindowOpen(w.koma);
}

// The free cursor point and the cursor window follow each other.
void CursorFollowsPoint() {
    if (MenuWindowData* c = SlgWmap_Work.cursor) {
        c->rx = SlgWmap_Work.cursor_pos_x;
        c->ry = SlgWmap_Work.cursor_pos_y;
    }
}

// Moves only the free point. Call CursorFollowsPoint afterwards to bring the window along.
void PointToPlace(int place_id) {
    SlgWmap_Work.cursor_pos_x = static_cast<float>(SlgWmap_GetPlacePosX(place_id) - CURSOR_OFFSET_X);
    SlgWmap_Work.cursor_pos_y = static_cast<float>(SlgWmap_GetPlacePosY(place_id));
}

// The stick's angle on screen, in -pi..pi.
float StickAngle(float* power) {
    // Mode 3 is set just for the two stick reads and mode 1 is put back right after, so both reads
    // have to stay between the two calls.
    gPadDirMixMode(0, 3);
    float angle = gPadLStickDir(0);
    *power = gPadLStickPower(0);
    gPadDirMixMode(0, 1);
    // Turns the pad's angle into a screen angle with y growing downwards. A pad angle of 0 becomes
    // -pi/2, whose sine of -1 moves the cursor up.
    angle -= PI / 2;
    while (angle > PI) angle -= 2 * PI;
    while (angle < -PI) angle += 2 * PI;
    return angle;
}

// The next selectable place from the cursor place in steps of `dir`, or 0.
int JumpPlace(int dir) {
    const int side = SlgWmap_GetSide();
    const int cur = SlgWmap_GetCursor();
    // With the cursor on no place there is nothing to step from, so the nearest selectable place
    // is taken whatever dir is.
    if (cur <= 0 || cur >= SLG_WMAP_PLACE_MAX) return SlgWmap_GetCursor_NearPlace(CURSOR_JUMP_REACH);
    // Steps through place ids, not map positions, and stops at either end of the table instead of
    // wrapping round.
    for (int p = cur + dir; p >= 1 && p < SLG_WMAP_PLACE_MAX; p += dir) {
        if (Selectable(p, side)) return p;
    }
    return 0;
}

}  // namespace

// Builds the map's markers for the current side under wmap: places, route dots, the piece and the
// cursor. Pointer tables are cleared first, so places and routes of the other side stay null. Call
// it once the side, the place and the flags are set, as later changes to them aren't picked up
// here.
MenuWindowData* SlgWmapWmapSet(MenuWindowData* wmap) {
    SlgWmap_Data& w = SlgWmap_Work;
    const int side = SlgWmap_GetSide();
    // Whatever an earlier build left went with its root window.
    std::fill(&w.route_dot[0][0], &w.route_dot[0][0] + sizeof w.route_dot / sizeof w.route_dot[0][0], nullptr);
    std::fill(std::begin(w.route_base), std::end(w.route_base), nullptr);
    std::fill(std::begin(w.place_point), std::end(w.place_point), nullptr);
    w.place_base = Base(wmap);
    for (int p = 1; p < SLG_WMAP_PLACE_MAX; p++) {
        if (SlgWmap_GetPlaceSide(p) != side) continue;
        const int flag = SlgWmap_GetPlaceFlag(p);
        w.place_point[p] = nullptr;
        // Places below passage get no marker; one can be added later with SlgWmapPlacePoint.
        if (flag >= SLG_WMAP_PLACE_PASSAGE) {
            w.place_point[p] = SlgWmapPlacePoint(
                p, flag == SLG_WMAP_PLACE_DONE ? SLG_WMAP_OBJ_PLACE_DONE : SLG_WMAP_OBJ_PLACE_PASSAGE);
        }
    }
    for (int r = 0; r < SLG_WMAP_ROUTE_MAX; r++) {
        if (SlgWmap_GetPlaceSide(slg_wmap_route_data[r].place_id[0]) != side) continue;
        // The base is made even for a route that isn't open yet, because SlgWmapRouteDotSet needs
        // it when the dots are added one by one later.
        w.route_base[r] = Base(wmap);
        const int flag = SlgWmap_GetRouteFlag(r);
        if (flag < SLG_WMAP_ROUTE_PASSAGE) continue;
        const int obj = flag == SLG_WMAP_ROUTE_DONE ? SLG_WMAP_OBJ_ROUTE_DONE : SLG_WMAP_OBJ_ROUTE_PASSAGE;
        for (int d = 0; d < slg_wmap_route_data[r].dot_num; d++) w.route_dot[r][d] = SlgWmapRouteDotSet(r, d, obj);
    }
    const int place = SlgWmap_GetPlaceID();
    w.koma_base = Base(wmap);
    MenuWindowOpenQuickly(w.koma_base);
    w.koma = MenuWindowCreateChildCtrl2D(w.koma_base, KomaObject(false),
                                         static_cast<s16>(SlgWmap_GetPlacePosX(place) - KOMA_OFFSET_X),
                                         static_cast<s16>(SlgWmap_GetPlacePosY(place) - KOMA_OFFSET_Y));
    w.cursor_base = Base(wmap);
    MenuWindowOpenQuickly(w.cursor_base);
    w.cursor = MenuWindowCreateChildCtrl2D(w.cursor_base, SLG_WMAP_OBJ_CURSOR,
                                           static_cast<s16>(SlgWmap_GetPlacePosX(place) - CURSOR_OFFSET_X),
                                           SlgWmap_GetPlacePosY(place));
    return wmap;
}

// Creates a dot but doesn't record it; pass the result to SlgWmap_SetRouteDotWork to keep it. Null
// comes back for a bad route or dot number and for a route whose base hasn't been built, such as
// one of the other side.
MenuWindowData* SlgWmapRouteDotSet(int route_id, int dot, int tex_type) {
    const SlgWmapRouteData* r = RouteOf(route_id);
    if (!r || dot < 0 || dot >= r->dot_num || !SlgWmap_Work.route_base[route_id]) return nullptr;
    const SlgWmapPosData* d = &r->route[dot];
    return Blinking(MenuWindowCreateChildCtrl2D(SlgWmap_Work.route_base[route_id], tex_type, SlgWmap_GetRoutePosX(d),
                                                SlgWmap_GetRoutePosY(d)));
}

// The limit is the width of the table, not the route's own length. After a build, slots past the
// route's last dot hold null.
MenuWindowData* SlgWmap_GetRouteDotWork(int route, int dot) {
    if (!RouteOf(route) || dot < 0 || dot >= 20) return nullptr;
    return SlgWmap_Work.route_dot[route][dot];
}

// Only stores the pointer. A window already in the slot isn't freed here, so the caller has to
// deal with it first.
void SlgWmap_SetRouteDotWork(int route, int dot, MenuWindowData* wd) {
    if (RouteOf(route) && dot >= 0 && dot < 20) SlgWmap_Work.route_dot[route][dot] = wd;
}

// Like a route dot, the marker is returned without being recorded. The place base must exist, so
// SlgWmapWmapSet has to come first.
MenuWindowData* SlgWmapPlacePoint(int place_id, int tex_type) {
    if (!Place(place_id) || !SlgWmap_Work.place_base) return nullptr;
    return Blinking(MenuWindowCreateChildCtrl2D(SlgWmap_Work.place_base, tex_type, SlgWmap_GetPlacePosX(place_id),
                                                SlgWmap_GetPlacePosY(place_id)));
}

MenuWindowData* SlgWmap_GetPlacePoint(int place_id) {
    return Place(place_id) ? SlgWmap_Work.place_point[place_id] : nullptr;
}

void SlgWmap_SetPlacePoint(int place_id, MenuWindowData* wd) {
    if (Place(place_id)) SlgWmap_Work.place_point[place_id] = wd;
}

// Takes screen positions, such as those from SlgWmap_GetRoutePosX, with the offset already in
// them.
void SlgWmap_SetKomaPosXY(int x, int y) {
    if (MenuWindowData* k = SlgWmap_Work.koma) {
        k->rx = static_cast<float>(x - KOMA_OFFSET_X);
        k->ry = static_cast<float>(y - KOMA_OFFSET_Y);
    }
}

// Mirrors the piece when the target lies to the left: from place 2 at x 160 to place 1 at 124 it
// is mirrored. With equal x it isn't. Call this after SlgWmap_SetKomaMove, which replaces the
// window.
void SlgWmap_SetKomaDir(int place_id0, int place_id1) {
    MenuWindowData* k = SlgWmap_Work.koma;
    if (!k || !k->ctrl2d_window) return;
    GCtrl2DSetUReverse(k->ctrl2d_window, SlgWmap_GetPlacePosX(place_id0) > SlgWmap_GetPlacePosX(place_id1) ? 1 : 0);
}

void SlgWmap_SetKomaMove() { NewKoma(true); }
void SlgWmap_SetKomaStand() { NewKoma(false); }

// The piece goes to the place the party is at and the cursor to the place it points at, which may
// differ.
void SlgWmapResetPlaceID() {
    PlaceKoma(SlgWmap_Work.koma, SlgWmap_GetPlaceID());
    PlaceCursor(SlgWmap_GetCursor());
}

int SlgWmap_SetCursorPos() {
    const int place = SlgWmap_GetCursor();
    PlaceCursor(place);
    return place;
}

// ---- Cursor steering ------------------------------------------------------------

int SlgWmap_GetCursor_NearPlace(int search) {
    const int side = SlgWmap_GetSide();
    // Distances are compared squared, which saves a square root. A place exactly at the limit
    // isn't found, and of two equally near places the lower id wins.
    const float limit = static_cast<float>(search) * static_cast<float>(search);
    float best = limit;
    int found = 0;
    for (int p = 1; p < SLG_WMAP_PLACE_MAX; p++) {
        if (!Selectable(p, side)) continue;
        // Adds back the 12 by which the cursor window sits left of its place. With the point at x
        // 112 and place 1 at 124, 112 - 124 + 12 gives 0.
        const float dx = std::fabs(SlgWmap_Work.cursor_pos_x - SlgWmap_GetPlacePosX(p) + CURSOR_OFFSET_X);
        const float dy = std::fabs(SlgWmap_Work.cursor_pos_y - SlgWmap_GetPlacePosY(p));
        const float d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            found = p;
        }
    }
    return found;
}

// Starts free steering from the cursor window's base position. Without it the free point would
// keep an old value and the cursor would jump there on the first move.
void SlgWmap_GetGotoCursor_Analog_Init() {
    MenuWindowData* c = SlgWmap_Work.cursor;
    if (!c) return;
    SlgWmap_Work.cursor_pos_x = c->rx = c->x;
    SlgWmap_Work.cursor_pos_y = c->ry = c->y;
}

// One frame of free steering, in order of priority: R1 or L1 jumps to the next place, the
// directions move the point freely, and with neither held the cursor is drawn to a place within
// reach.
int SlgWmap_GetGotoCursor_Analog() {
    SlgWmap_Data& w = SlgWmap_Work;
    const u16 repeat = gPadRepeat(0);
    for (const auto& [button, dir] : {std::pair<u16, int>{PAD_R1, 1}, std::pair<u16, int>{PAD_L1, -1}}) {
        if (!(repeat & button)) continue;
        const int place = JumpPlace(dir);
        // With no further place that way, the button is ignored and the remaining input still
        // counts.
        if (place == 0) continue;
        SlgWmap_SetCursor(static_cast<short>(place));
        PointToPlace(place);
        CursorFollowsPoint();
        return place;
    }

    if (gPadPress(0) & PAD_DIRECTIONS) {
        float power = 0;
        const float angle = StickAngle(&power);
        // The move is up to power times 10 units a frame, split by the angle, and held inside the
        // map area.
        w.cursor_pos_x = std::clamp(w.cursor_pos_x + power * 10.0f * std::cos(angle), CURSOR_MIN_X, CURSOR_MAX_X);
        w.cursor_pos_y = std::clamp(w.cursor_pos_y + power * 10.0f * std::sin(angle), CURSOR_MIN_Y, CURSOR_MAX_Y);
        // Kept for the return value: during free movement the caller gets the place the cursor was
        // on before this frame's move.
        const int before = SlgWmap_GetCursor();
        // Searches from the point just moved. With no place within 37 units the cursor is set to
        // 0, a state JumpPlace allows for.
        SlgWmap_SetCursor(static_cast<short>(SlgWmap_GetCursor_NearPlace(CURSOR_REACH)));
        CursorFollowsPoint();
        return before;
    }

    const int near = SlgWmap_GetCursor_NearPlace(CURSOR_REACH);
    if (near == 0) return SlgWmap_GetCursor();
    // A point 30 units away moves about 9.6 in this frame and 6.5 in the next, slowing as it gets
    // closer.
    w.cursor_pos_x += (SlgWmap_GetPlacePosX(near) - CURSOR_OFFSET_X - w.cursor_pos_x) * CURSOR_MAGNET;
    w.cursor_pos_y += (SlgWmap_GetPlacePosY(near) - w.cursor_pos_y) * CURSOR_MAGNET;
    SlgWmap_SetCursor(static_cast<short>(near));
    CursorFollowsPoint();
    return near;
}

// Steering from place to place along routes. Only places joined to the current one by a route with
// a non-zero flag count; among those within 45 degrees of the stick, the nearest is taken. Without
// a match the cursor stays where it is.
int SlgWmap_GetGotoCursor() {
    const int cur = SlgWmap_GetCursor();
    if (!(gPadRepeat(0) & PAD_DIRECTIONS)) return cur;
    float power = 0;
    const float angle = StickAngle(&power);
    const int side = SlgWmap_GetSide();
    // Also the upper limit: a place 640 or more away isn't considered.
    float best = 640.0f;
    int found = 0;
    for (int p = 1; p < SLG_WMAP_PLACE_MAX; p++) {
        if (p == cur || !Selectable(p, side)) continue;
        const int route = SlgWmapCheckLinkPlace(cur, p);
        if (route < 0 || SlgWmap_GetRouteFlag(route) == 0) continue;
        const float dx = static_cast<float>(SlgWmap_GetPlacePosX(p) - SlgWmap_GetPlacePosX(cur));
        const float dy = static_cast<float>(SlgWmap_GetPlacePosY(p) - SlgWmap_GetPlacePosY(cur));
        // The raw difference can pass a full half turn. A place at 3.0 against a stick at -3.0
        // gives 6.0, which wraps to about -0.28, so the two count as nearly the same direction.
        float diff = std::atan2(dy, dx) - angle;
        while (diff > PI) diff -= 2 * PI;
        while (diff < -PI) diff += 2 * PI;
        const float dist = std::sqrt(dx * dx + dy * dy);
        if (std::fabs(diff) < PI / 4 && dist < best) {
            best = dist;
            found = p;
        }
    }
    if (found == 0) return cur;
    SlgWmap_SetCursor(static_cast<short>(found));
    // Moves the window only. The free point isn't updated, so SlgWmap_GetGotoCursor_Analog doesn't
    // start from here by itself.
    return SlgWmap_SetCursorPos();
}

// ---- Backgrounds ------------------------------------------------------------------

void SlgWmap_InitBG() {
    // Marks all pictures as not loaded. It frees nothing, so pictures still in use have to be
    // freed before this.
    SlgWmap_Work.bg_switch = 0;
    SlgWmap_Work.Slg_wmap_id = 0;
    SlgWmap_Work.Slg_wmap_id_c = 0;
    SlgWmap_Work.Slg_shisetsu_id = 0;
}

// The common parent of both backgrounds. It must exist before SlgWmap_CreateNewBG is called.
void SlgWmap_InitBGMenu() {
    SlgWmap_Work.bg_base = MenuWindowCreate(0, 0, 0, 0, 0, 0);
    SlgWmap_Work.bg[0] = SlgWmap_Work.bg[1] = nullptr;
}

// Both backgrounds are children of the base and go with it, so their pointers are cleared as well.
void SlgWmap_QuitBGMenu() {
    MenuWindowFree(SlgWmap_Work.bg_base);
    SlgWmap_Work.bg_base = nullptr;
    SlgWmap_Work.bg[0] = SlgWmap_Work.bg[1] = nullptr;
}

// Slot 0 is the current background and slot 1 the one before it. Other numbers are ignored.
void SlgWmap_FreeBGMenu(int no) {
    if (no < 0 || no > 1) return;
    MenuWindowFree(SlgWmap_Work.bg[no]);
    SlgWmap_Work.bg[no] = nullptr;
}

MenuWindowData* SlgWmap_GetBG() { return SlgWmap_Work.bg[0]; }
MenuWindowData* SlgWmap_GetBGOther() { return SlgWmap_Work.bg[1]; }

MenuWindowData* SlgWmap_CreateNewBG() {
    SlgWmap_Data& w = SlgWmap_Work;
    // The current background becomes the previous one, so both can be on screen during a change.
    // Release slot 1 with SlgWmap_FreeBGMenu(1) before the next change, as this line reuses it.
    w.bg[1] = w.bg[0];
    MenuWindowData* bg = w.bg[0] = MenuWindowCreateChild(w.bg_base, 6, 0, 0, 0, 640, 480);
    if (!bg) return nullptr;
    bg->r = bg->g = bg->b = 128;
    // Starts fully transparent; it is up to the caller to raise the alpha.
    bg->a = bg->a_bk = 0;
    MenuWindowOpen(bg);
    return bg;
}

void SlgWmap_SetBG2(MenuWindowData* bgw) { SlgWmap_Work.bg2 = bgw; }
MenuWindowData* SlgWmap_GetBG2() { return SlgWmap_Work.bg2; }

// ---- Money counter ----------------------------------------------------------------

namespace {

constexpr int POTCH_OBJ_COIN = 95;
constexpr int POTCH_FONT = 3;
constexpr int POTCH_FIGURE = 9;

// Keeps the coin 8 units left of the figures, whose width changes with the value: a number 60 wide
// puts it at x -68. It has to run after each change of the number. The font work is used only for
// measuring.
void PotchPlaceCoin() {
    SlgWmap_Data& w = SlgWmap_Work;
    if (!w.potch_coin || !w.potch_number) return;
    GFontWork gfw{};
    GFontWorkInit(&gfw, 0, 0);
    GFontSetFontType(&gfw, POTCH_FONT);
    w.potch_coin->rx = static_cast<float>(-GFontGetWide(&gfw, 0, "%d", w.potch_number->number) - 8);
    w.potch_coin->ry = 0;
}

// Stops the spin and returns the coin to its first frame.
void PotchCoinStop() {
    if (MenuWindowData* c = SlgWmap_Work.potch_coin) {
        c->anime_flag = 0;
        c->frame_counter = 0;
        c->frame_timer = 0;
    }
}

}  // namespace

// Starts with the figure at the real balance and nothing left to count, so the counter doesn't run
// up when it appears. The number is set before the coin is placed, as the coin's position depends
// on it.
void SlgWmap_InitPotch() {
    SlgWmap_Data& w = SlgWmap_Work;
    w.potch = MenuWindowCreate(0, 0, 0, 0, 584, 412);
    if (!w.potch) return;
    w.potch->rx = 584;
    w.potch->ry = 412;
    w.potch_coin = MenuWindowCreateChildCtrl2D(w.potch, POTCH_OBJ_COIN, 0, 0);
    w.potch_number = MenuWindowSetNumber(w.potch, 0, POTCH_FIGURE, 16, -8);
    if (MenuWindowDataStr* n = w.potch_number) {
        n->shadow = 1;
        n->r = 222;
        n->g = 240;
        n->b = 251;
        n->a = n->a_bk = 255;
        n->number = SlgGameWork_GetPotch();
    }
    MenuWindowOpen(w.potch);
    w.potch_add = 0;
    PotchCoinStop();
    PotchPlaceCoin();
}

// The balance changes at once, while the shown figure catches up over the next frames. potch_add
// is the part not yet shown: with 1000 and a payment of 300, the balance is 700, the figure still
// 1000 and potch_add -300. Use a negative value to take money.
void SlgWmap_SetAddPotch(int addp) {
    SlgWmap_Work.potch_add += addp;
    SlgGameWork_AddPotch(addp);
}

void SlgWmap_AddPotch() {
    SlgWmap_Data& w = SlgWmap_Work;
    if (!w.potch) return;
    MenuWindowDataStr* n = w.potch_number;
    if (w.potch_add != 0) {
        if (w.potch_coin) w.potch_coin->anime_flag = 1;
        // One ninth of what is left each frame, the last eight units one a frame.
        int step = w.potch_add / 9;
        // Integer division gives 0 for anything under nine, which would stall the count, so the
        // sign decides the step. With 100 left, the steps are 11, 9 and 8; with -5 left, the step
        // is -1.
        if (step == 0) step = w.potch_add > 0 ? 1 : -1;
        if (n) n->number += step;
        w.potch_add -= step;
    }
    // Tested after the step, so the coin stops in the same frame in which the figure arrives.
    if (w.potch_add == 0) PotchCoinStop();
    if (n) {
        // The colour follows the real balance, not the figure on its way there, so it changes as
        // soon as the party goes into debt.
        const bool in_debt = SlgGameWork_GetPotch() < 0;
        n->r = static_cast<s16>(in_debt ? 111 : 222);
        n->g = static_cast<s16>(in_debt ? 60 : 240);
        n->b = static_cast<s16>(in_debt ? 62 : 251);
        n->a = 255;
    }
    PotchPlaceCoin();
}

void SlgWmap_AddPotchUp() {
    if (SlgWmap_Work.potch) MenuWindowWindowUp(SlgWmap_Work.potch);
    SlgWmap_AddPotch();
}

// The coin and the number belong to the counter window and go with it. Clearing their pointers
// matters, as the coin helpers test them.
void SlgWmap_QuitPotch() {
    MenuWindowFree(SlgWmap_Work.potch);
    SlgWmap_Work.potch = nullptr;
    SlgWmap_Work.potch_coin = nullptr;
    SlgWmap_Work.potch_number = nullptr;
}

void SlgWmap_QuickAddPotch() {}

// ---- Date plate ------------------------------------------------------------------------

namespace {

constexpr int DATE_TEX_DAY = 16503;     // large digit strip, 80 high
constexpr int DATE_TEX_MONTH = 16504;   // small digit strip, 40 high
constexpr int DATE_TEX_SLASH = 16505;
// Widths of the digits 0 to 9 in the strips. They serve both to cut a digit out and to space it,
// so they must match the textures.
constexpr short size_w_s[10] = {20, 15, 17, 16, 20, 18, 19, 18, 17, 20};
constexpr short size_w_l[10] = {40, 28, 36, 32, 44, 36, 36, 36, 36, 40};
constexpr int wk_str[5] = {16463, 16469, 16461, 16465, 16467};
constexpr int tex_list[5] = {16577, 16580, 16576, 16578, 16579};

// A digit starts after the widths of those before it: 3 in the small strip starts at 20 + 15 + 17
// = 52 and is 16 wide.
short StripU(const short (&widths)[10], int digit) {
    short u = 0;
    for (int i = 0; i < digit && i < 10; i++) u = static_cast<short>(u + widths[i]);
    return u;
}

short slg_menu_get_monthfont_u(int month) { return StripU(size_w_s, month); }
short slg_menu_get_dayfont_u(int day) { return StripU(size_w_l, day); }

// Clears the caller's pointer as well, so a part that isn't rebuilt, such as a missing tens digit,
// isn't freed again next time.
void FreePart(MenuWindowDataTex** part) {
    TexMenuWindowFree0(*part);
    *part = nullptr;
}

}  // namespace

// Can be called repeatedly: the base is created only the first time, and each call goes on opening
// it and returns that result.
int SlgWmapInitDateMessage() {
    SlgWmap_Data& w = SlgWmap_Work;
    if (!w.date_base) {
        w.date_base = MenuWindowCreate(0, 0, 0, 0, 0, 0);
        w.day1 = w.day10 = w.slash = w.month1 = w.month10 = w.week = w.shitaji = nullptr;
    }
    return MenuWindowOpen(w.date_base);
}

// Rebuilds the whole plate from the current date. The moving background also depends on this, as
// its picture cell is chosen from the timer at each call.
void SlgWmap_SetDateMessage() {
    SlgWmap_Data& w = SlgWmap_Work;
    if (!w.date_base) return;
    for (MenuWindowDataTex** part : {&w.shitaji, &w.slash, &w.week, &w.month1, &w.month10, &w.day1, &w.day10}) {
        FreePart(part);
    }
    // The date comes from the card: keep it inside the plate's tables.
    const int week = std::clamp<int>(SlgWmap_GetWeek(), 1, 5) - 1;
    const int month = std::clamp<int>(SlgWmap_GetMonth(), 1, 12);
    const int day = std::clamp<int>(SlgWmap_GetDay(), 1, 30);

    // The background strip has 8 by 8 cells of 32 by 32. Frame 10 takes column 2, row 1, so u is
    // 64 and v is 32. A negative timer gives a negative remainder, hence the sign change.
    int f = MenuWindowGetTimer() % 64;
    if (f < 0) f = -f;
    w.shitaji = MenuWindowSetTexture2(w.date_base, tex_list[week], 48, 363, 120, 56, static_cast<short>(f % 8 * 32),
                                      static_cast<short>(f / 8 * 32), 32, 32);
    w.slash = MenuWindowSetTextureAuto(w.date_base, DATE_TEX_SLASH, 80, 352);
    w.week = MenuWindowSetTextureAuto(w.date_base, wk_str[week], 16, 352);

    const int m1 = month % 10, m10 = month / 10;
    // The month is set from the right, ending at x 108. For month 12, the 2 is 17 wide and starts
    // at 91, and the 1 is 15 wide and starts at 76.
    const short mx = static_cast<short>(108 - size_w_s[m1]);
    w.month1 = MenuWindowSetTexture(w.date_base, DATE_TEX_MONTH, mx, 344, slg_menu_get_monthfont_u(m1), 0, size_w_s[m1], 40);
    if (m10) {
        w.month10 = MenuWindowSetTexture(w.date_base, DATE_TEX_MONTH, static_cast<short>(mx - size_w_s[m10]), 344,
                                         slg_menu_get_monthfont_u(m10), 0, size_w_s[m10], 40);
    }

    const int d1 = day % 10, d10 = day / 10;
    // The day is set from the left, starting at x 112. For day 23, the 2 is 36 wide, so the 3
    // starts at 148; a single digit starts at 112 itself.
    short dx = 112;
    if (d10) {
        w.day10 = MenuWindowSetTexture(w.date_base, DATE_TEX_DAY, dx, 368, slg_menu_get_dayfont_u(d10), 0, size_w_l[d10], 80);
        dx = static_cast<short>(dx + size_w_l[d10]);
    }
    w.day1 = MenuWindowSetTexture(w.date_base, DATE_TEX_DAY, dx, 368, slg_menu_get_dayfont_u(d1), 0, size_w_l[d1], 80);
}

// Frees the base with its parts and clears the pointers, so the next SlgWmapInitDateMessage builds
// a new plate.
void SlgWmapQuitDateMessage() {
    SlgWmap_Data& w = SlgWmap_Work;
    MenuWindowFree(w.date_base);
    w.date_base = nullptr;
    w.day1 = w.day10 = w.slash = w.month1 = w.month10 = w.week = w.shitaji = nullptr;
}

// ---- Place, camp and facility pictures ----------------------------------------

namespace {

struct PictureRow {
    int data_id;   // file of the packed data file, 0 for none
    int tex_id;
};

// Indexed by place id. Rows 1 to 21 carry the same texture id as the place table; rows 22 to 24
// don't follow it. Some places share a file, such as 10 and 11.
const PictureRow MenuWindowSlgBgData[25] = {
    {0, 0},         {222, 17721}, {223, 17719}, {224, 16663}, {225, 16666}, {226, 16667}, {228, 16943},
    {230, 17720},   {229, 16664}, {231, 17718}, {232, 17070}, {232, 17070}, {239, 17335}, {236, 16942},
    {242, 17069},   {240, 17194}, {240, 17194}, {233, 16829}, {234, 16905}, {243, 17723}, {238, 17071},
    {235, 16904},   {239, 17335}, {227, 16665}, {241, 17710},
};
// Four rows for each side after the empty row 0: rows 1 to 4 for side 0 and 5 to 8 for side 1.
const PictureRow camp_data_table[9] = {
    {0, 0},       {260, 17711}, {261, 17421}, {262, 17712}, {263, 17713},
    {264, 17714}, {265, 17715}, {266, 17716}, {267, 17717},
};
// Indexed by facility picture number; the smith uses row 2. The file numbers aren't in row order,
// so they can't be worked out from the index.
const PictureRow MenuWindowSlgShisetsuData[18] = {
    {0, 0},       {244, 17440}, {245, 16573}, {246, 16574}, {248, 17443}, {249, 17437},
    {250, 17438}, {251, 17439}, {247, 16572}, {252, 17441}, {253, 17444}, {254, 17445},
    {255, 17442}, {256, 17446}, {257, 17447}, {258, 17461}, {259, 17448}, {227, 16665},
};

// One kind of picture: its table, buffer and loaded entry.
struct PictureKind {
    const PictureRow* table;
    int rows;
    // adr and id point at fields of SlgWmap_Work, which is how the const objects and const methods
    // below can still change the state.
    void** adr;
    int* id;

    // Null for 0, for a number outside the table and for a row without a file, so the other
    // methods need no range checks of their own.
    const PictureRow* Row(int no) const { return no > 0 && no < rows && table[no].data_id ? &table[no] : nullptr; }

    // The size of the largest file in the table. One buffer of that size holds any picture of the
    // kind, but only one at a time.
    int FileSize() const {
        int size = 0;
        for (int i = 0; i < rows; i++) {
            if (table[i].data_id) size = std::max(size, DataSize(table[i].data_id));
        }
        return size;
    }
    // Without any of the files there is nothing to reserve.
    void InitMalloc(int size) const {
        *adr = size > 0 ? zuMalloc(static_cast<size_t>(size)) : nullptr;
    }
    void Load(int no) const {
        *id = no;
        const PictureRow* row = Row(no);
        // The file goes into the shared buffer, over whatever is there, so free the previous
        // picture first. The data isn't ready on return; wait until gDataIsLoading is over before
        // calling Set.
        if (row && *adr) gDataLoadAt(1, 3, static_cast<u_int>(row->data_id), *adr);
    }
    void Set(int no) const {
        const PictureRow* row = Row(no);
        if (!row) return;
        // Does nothing when the file has no address.
        if (void* file = DataAddress(row->data_id)) TexAdd(file);
    }
    void Free() const {
        if (const PictureRow* row = Row(*id)) {
            if (void* file = DataAddress(row->data_id)) {
                // The textures are removed before the file they were registered from is freed. The
                // entry number is then reset to 0, so a second call finds no row and does nothing.
                TexDel(file);
                gDataFree(static_cast<u_int>(row->data_id));
            }
        }
        *id = 0;
    }
    void FreeMalloc() const {
        // Carries out the pending frees first, so that none of them still refers to the buffer
        // when it is released.
        gDataFreeExecSync();
        zuFree(*adr);
        *adr = nullptr;
    }
    int TexID() const {
        const PictureRow* row = Row(*id);
        return row ? row->tex_id : 0;
    }
};

// The row counts are written by hand and must equal the table lengths, as Row trusts them for its
// range check.
const PictureKind place_pictures{MenuWindowSlgBgData, 25, &SlgWmap_Work.slgbg_adr, &SlgWmap_Work.Slg_wmap_id};
const PictureKind camp_pictures{camp_data_table, 9, &SlgWmap_Work.slgbg_adr_c, &SlgWmap_Work.Slg_wmap_id_c};
const PictureKind facility_pictures{MenuWindowSlgShisetsuData, 18, &SlgWmap_Work.Slg_shisetsu_adr,
                                    &SlgWmap_Work.Slg_shisetsu_id};

}  // namespace

int slgbg_file_size() { return place_pictures.FileSize(); }
void SlgBg_InitMalloc() { place_pictures.InitMalloc(slgbg_file_size()); }
void SlgBg_LoadTex(int slg_wmap_id) { place_pictures.Load(slg_wmap_id); }
// Takes the number from the caller, while the camp and facility versions use the entry loaded
// last.
void SlgBg_SetTex(int place_id) { place_pictures.Set(place_id); }
void SlgBg_FreeTex() { place_pictures.Free(); }
char SlgBg_CheckTex() { return static_cast<char>(SlgWmap_Work.Slg_wmap_id); }
void SlgBg_FreeMalloc() { place_pictures.FreeMalloc(); }
void* SlgBg_GetAdr() { return SlgWmap_Work.slgbg_adr; }
// Only forgets the address and frees nothing. After this, SlgBg_FreeMalloc no longer reaches the
// buffer.
void SlgBg_ResetAdr() { SlgWmap_Work.slgbg_adr = nullptr; }

int slgbg_camp_file_size() { return camp_pictures.FileSize(); }
void SlgBg_InitCampMalloc() { camp_pictures.InitMalloc(slgbg_camp_file_size()); }
void SlgBg_LoadCampTex(int level) {
    if (level < 0 || level > 3) return;
    // Side 1 at level 2 gives row 1 * 4 + 2 + 1 = 7. Levels outside 0 to 3 are turned away above,
    // since level 4 of side 0 would land on the other side's first row.
    camp_pictures.Load(SlgWmap_GetSide() * 4 + level + 1);
}
void SlgBg_SetCampTex() { camp_pictures.Set(SlgWmap_Work.Slg_wmap_id_c); }
void SlgBg_FreeCampTex() { camp_pictures.Free(); }
char SlgBg_CheckCampTex() { return static_cast<char>(SlgWmap_Work.Slg_wmap_id_c); }
void SlgBg_FreeCampMalloc() { camp_pictures.FreeMalloc(); }
void* SlgBg_GetCampAdr() { return SlgWmap_Work.slgbg_adr_c; }
void SlgBg_ResetCampAdr() { SlgWmap_Work.slgbg_adr_c = nullptr; }
int SlgBg_GetCampTexID() { return camp_pictures.TexID(); }

int slg_shisetsu_file_size() { return facility_pictures.FileSize(); }
void SlgShisetsu_InitMalloc() { facility_pictures.InitMalloc(slg_shisetsu_file_size()); }
void SlgShisetsu_LoadTex(int slg_shisetsu_id) {
    // Cleared first, so an unknown number leaves no entry, and SlgShisetsu_SetTex and
    // SlgShisetsu_GetTexID then find nothing.
    SlgWmap_Work.Slg_shisetsu_id = 0;
    if (facility_pictures.Row(slg_shisetsu_id)) facility_pictures.Load(slg_shisetsu_id);
}
void SlgShisetsu_SetTex() { facility_pictures.Set(SlgWmap_Work.Slg_shisetsu_id); }
void SlgShisetsu_FreeTex() { facility_pictures.Free(); }
void SlgShisetsu_FreeMalloc() { facility_pictures.FreeMalloc(); }
int SlgShisetsu_GetTexID() { return facility_pictures.TexID(); }

namespace {
const PictureKind* PictureKindOf(int kind) {
    switch (kind) {
    case SLG_WMAP_PICTURE_PLACE: return &place_pictures;
    case SLG_WMAP_PICTURE_CAMP: return &camp_pictures;
    case SLG_WMAP_PICTURE_FACILITY: return &facility_pictures;
    default: return nullptr;
    }
}
}  // namespace

int SlgWmap_PictureRows(int kind) {
    const PictureKind* k = PictureKindOf(kind);
    return k ? k->rows : 0;
}

// Returns the file number, with the texture id through tex_id if that isn't null. An unknown kind
// or row gives 0 for both.
int SlgWmap_PictureDataID(int kind, int no, int* tex_id) {
    const PictureKind* k = PictureKindOf(kind);
    const PictureRow* row = k ? k->Row(no) : nullptr;
    if (tex_id) *tex_id = row ? row->tex_id : 0;
    return row ? row->data_id : 0;
}

int SlgWmap_GetCameraMode() {
    constexpr int CAMERA_MODE_NEAR = 0, CAMERA_MODE_FAR = 2;
    return SlgWmap_GetSide() == 1 ? CAMERA_MODE_NEAR : CAMERA_MODE_FAR;
}

// ---- Face grids of the shops --------------------------------------------------

namespace {

constexpr int FACE_MARK_EQUIPPED = 16848;
constexpr int FACE_MARK_UP = 16805;
constexpr int FACE_MARK_DOWN = 16804;
constexpr int RUNE_POSITIONS = 3;   // head, right hand, left hand
constexpr int EQUIP_SLOTS = 10;

// Starts at x -240 and rests at 8, so the grid comes in from the left.
MenuWindowData* FaceGridInit() {
    MenuWindowData* wd = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, 8, 172, 272, 272);
    if (!wd) return nullptr;
    wd->x_start = wd->rx = -240;
    wd->y_start = wd->ry = 172;
    return wd;
}

// Cell n of the grid: the member's face; returns the cell's top-left corner.
void FaceCell(MenuWindowData* wd, int n, int chara_id, short* x, short* y) {
    *x = static_cast<short>(n % 8 * 32 + 8);
    *y = static_cast<short>(n / 8 * 32 + 8);
    // Eight faces to a row: face 10 is at column 2, row 1, so x is 72 and y is 40. Eight cells of
    // 32 with a margin of 8 on both sides fill the window's 272.
    MenuWindowSetFaceSlg(wd, chara_id, 0, *x, *y, 32, 32);
}

// The defence change of putting the item into slot `slot` (then taken back).
// The worn item goes back without the wearing check: it may be one the check
// refuses there (forced on by the stage data), and a refusal would leave the
// shop's item on in its place.
int DefenceChange(int chara_id, int slot, int item_id) {
    const int before = SlgData_GetTotalDefense(chara_id);
    const int old = SlgData_GetEquipItem(chara_id, slot);
    // The item is really put on the member for the measurement, so the old one must be read before
    // this line and put back before returning.
    SlgData_SetEquipItemNoEfct(chara_id, slot, item_id);
    const int after = SlgData_GetTotalDefense(chara_id);
    SlgData_SetEquipItemForce(chara_id, slot, old);
    return after - before;
}

}  // namespace

MenuWindowData* SlgWmap_SphereFaceInit() { return FaceGridInit(); }
MenuWindowData* SlgWmap_EquipItemFaceInit() { return FaceGridInit(); }

void SlgWmap_ItemFaceRemake(MenuWindowData* menu_face_list, int item_id) {
    // A non-zero rune id means the item is a sphere, which is matched against rune positions
    // instead of equipment slots.
    if (const int rune = SlgItem_SphereToRuneID(item_id)) {
        SlgWmap_SphereFaceRemake(menu_face_list, rune);
    } else {
        SlgWmap_EquipItemFaceRemake(menu_face_list, item_id);
    }
}

void SlgWmap_SphereFaceRemake(MenuWindowData* menu_face_list, int rune_id) {
    if (!menu_face_list) return;
    MenuWindowChildFree(menu_face_list);
    if (rune_id == 0) return;
    int n = 0;
    for (int i = 0; i < SlgMenu_GetCharaMax(); i++) {
        const int id = SlgMenu_GetCharaData(i);
        bool fits = false, has = false;
        // A member is shown if the rune fits any of the three positions and marked if it is
        // already in any of them, so the loop runs through all three.
        for (int pos = 0; pos < RUNE_POSITIONS; pos++) {
            fits = fits || SlgData_CheckEquipSphere(id, pos, rune_id) != 0;
            has = has || SlgData_GetEquipSphere(id, pos) == rune_id;
        }
        if (!fits) continue;
        short x, y;
        // n counts only the members shown, so those who can't use the rune leave no gap in the
        // grid.
        FaceCell(menu_face_list, n++, id, &x, &y);
        if (has) MenuWindowSetTextureAuto(menu_face_list, FACE_MARK_EQUIPPED, x, static_cast<short>(y + 16));
    }
}

void SlgWmap_EquipItemFaceRemake(MenuWindowData* menu_face_list, int item_id) {
    if (!menu_face_list) return;
    MenuWindowChildFree(menu_face_list);
    if (item_id == 0) return;
    int n = 0;
    for (int i = 0; i < SlgMenu_GetCharaMax(); i++) {
        const int id = SlgMenu_GetCharaData(i);
        int slot = -1;
        bool has = false;
        for (int j = 0; j < EQUIP_SLOTS; j++) {
            // Keeps the first slot that accepts the item, where a negative result means refusal.
            // The loop still goes on to the end, because the item may be worn in a later slot.
            if (slot < 0 && SlgData_CheckEquipItem(id, j, item_id) >= 0) slot = j;
            has = has || SlgData_GetEquipItem(id, j) == item_id;
        }
        if (slot < 0) continue;
        short x, y;
        FaceCell(menu_face_list, n++, id, &x, &y);
        if (has) {
            MenuWindowSetTextureAuto(menu_face_list, FACE_MARK_EQUIPPED, x, static_cast<short>(y + 16));
            // A member already wearing the item gets the equipped mark and no arrow.
            continue;
        }
        // Only slots 0 and 1 are compared by defence. For the others, and for no change at all,
        // the face stands without an arrow.
        if (slot > 1) continue;
        const int change = DefenceChange(id, slot, item_id);
        if (change == 0) continue;
        MenuWindowDataTex* mark = MenuWindowSetTextureAuto(menu_face_list, change > 0 ? FACE_MARK_UP : FACE_MARK_DOWN, x,
                                                           static_cast<short>(y + 16));
        // The arrow takes the cursor's alpha at the moment of the remake, so it pulses with the
        // cursor only if the grid is rebuilt each frame.
        if (mark) mark->a = static_cast<s16>(MenuWindowSystemGetCursorA());
    }
}

// ---- The map scene back after a town or the camp ------------------------------

int SlgWmap_ReloadMap(void (*set_view)()) {
    constexpr int WORLD_MAP_ID = 320;
    // Without a map handle, the read is started and 1 tells the caller to go on with
    // SlgWmap_ReloadMapWait. With the map still there, the view is set at once and 0 means nothing
    // to wait for.
    if (SlgWmap_GetHandle() < 0) {
        SlgWmap_SetHandle(gMapSceneReadFromMapID(WORLD_MAP_ID));
        return 1;
    }
    set_view();
    return 0;
}

// Call each frame until it gives 1. The view is set only after the load, and before updates and 3D
// drawing start, so the first frame drawn already has it.
int SlgWmap_ReloadMapWait(void (*set_view)()) {
    if (gDataIsLoading()) return 0;
    set_view();
    gMapSceneSetUpdateFlag(SlgWmap_GetHandle(), 1);
    gDraw3DStart();
    return 1;
}

