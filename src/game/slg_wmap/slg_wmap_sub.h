// World-map places and routes: the constant graph of the map (26 place slots
// on two sides, 24 routes with their travel days and dots) and the look-ups
// and link queries over it. Out-of-range ids answer 0 (null for addresses).
#pragma once
#include "zu/zu_types.h"

// A position on the map picture.
struct SlgWmapPosData {
    short x, y;
};

struct SlgWmapData {
    short name_id;          // place name, message kind 10
    short side;             // 0 or 1
    SlgWmapPosData pos_data;
    char itemshop_flag;     // item shop number, 0 none
    char smith_flag;
    char runemaster_flag;
    int tex_id;             // town picture
};

struct SlgWmapRouteData {
    short place_id[2];      // [0] is the route's start for direction purposes
    short day;              // days the trip takes
    short dot_num;
    const SlgWmapPosData* route;  // dots from place_id[0] towards place_id[1]
};

// The message id of a place's name.
short SlgWmap_GetPlaceNameID(int place_id);
short SlgWmap_GetPlaceSide(int place_id);
// Screen position of a place: stored position + (16, 24).
short SlgWmap_GetPlacePosX(int place_id);
short SlgWmap_GetPlacePosY(int place_id);
int SlgWmap_GetPlaceTexID(int place_id);
int SlgWmap_GetPlaceItemShopNo(int place_id);
int SlgWmap_GetPlaceRunemasterNo(int place_id);
// Place 5 has smith 8 while game flag 87 is set.
short SlgWmap_GetPlaceSmithNo(int place_id);
short SlgWmap_GetRoutePlaceID(int route_id, int no);
short SlgWmap_GetRouteDay(int route_id);
short SlgWmap_GetRouteDotNum(int route_id);
const SlgWmapPosData* SlgWmap_GetRouteData(int route_id);
// Screen position of a route dot: stored position + (16, 24).
short SlgWmap_GetRoutePosX(const SlgWmapPosData* data);
short SlgWmap_GetRoutePosY(const SlgWmapPosData* data);

// The lowest route joining the two places either way, or -1.
int SlgWmapCheckLinkPlace(int place_id0, int place_id1);
// At the lowest route joining the two: 1 when it runs from place_id0 to
// place_id1, -1 the other way; 0 when none joins them.
int SlgWmapCheckLinkDirection(int place_id0, int place_id1);
// The standby route to unveil next, or -1.
int SlgWmap_GetNewRoute();

// The camera mode of the current side: far on side 0, near on side 1.
int SlgWmap_GetCameraMode();

// ---- Map display -------------------------------------------------------------

struct _MenuWindowData;
struct _MenuWindowDataTex;
struct _MenuWindowDataStr;

// Layout objects of the world map.
enum {
    SLG_WMAP_OBJ_PLACE_PASSAGE = 84,
    SLG_WMAP_OBJ_PLACE_DONE = 85,
    SLG_WMAP_OBJ_ROUTE_PASSAGE = 87,
    SLG_WMAP_OBJ_ROUTE_DONE = 88,
    SLG_WMAP_OBJ_CURSOR = 90,
    SLG_WMAP_OBJ_KOMA_STAND_1 = 91,
    SLG_WMAP_OBJ_KOMA_MOVE_1 = 92,
    SLG_WMAP_OBJ_KOMA_STAND_0 = 93,
    SLG_WMAP_OBJ_KOMA_MOVE_0 = 94,
};

// The map's windows, built under the world map's root window and freed with
// it.
struct SlgWmap_Data {
    _MenuWindowData* route_base[60];
    _MenuWindowData* route_dot[60][20];
    _MenuWindowData* place_base;
    _MenuWindowData* place_point[30];
    _MenuWindowData* koma_base;
    _MenuWindowData* cursor_base;
    _MenuWindowData* koma;
    _MenuWindowData* cursor;
    float cursor_pos_x, cursor_pos_y;   // the free cursor point
    // The date plate.
    _MenuWindowData* date_base;
    _MenuWindowDataTex *day1, *day10, *slash, *month1, *month10, *week, *shitaji;
    // Backgrounds of the town and camp: [0] current, [1] the one faded out.
    _MenuWindowData* bg_base;
    _MenuWindowData* bg[2];
    int bg_switch;
    _MenuWindowData* bg2;
    // The money counter.
    _MenuWindowData* potch;
    _MenuWindowData* potch_coin;
    _MenuWindowDataStr* potch_number;
    int potch_add;   // still to be counted into the shown number
    // Picture buffers and their loaded entries.
    void* slgbg_adr;
    int Slg_wmap_id;
    void* slgbg_adr_c;
    int Slg_wmap_id_c;
    void* Slg_shisetsu_adr;
    int Slg_shisetsu_id;
};

// Builds markers, route dots, the piece and the cursor of the current side
// under `wmap`; returns `wmap`.
_MenuWindowData* SlgWmapWmapSet(_MenuWindowData* wmap);
_MenuWindowData* SlgWmapRouteDotSet(int route_id, int dot, int tex_type);
_MenuWindowData* SlgWmap_GetRouteDotWork(int route, int dot);
void SlgWmap_SetRouteDotWork(int route, int dot, _MenuWindowData* wd);
_MenuWindowData* SlgWmapPlacePoint(int place_id, int tex_type);
_MenuWindowData* SlgWmap_GetPlacePoint(int place_id);
void SlgWmap_SetPlacePoint(int place_id, _MenuWindowData* wd);
// Puts the piece's feet at screen point (x, y).
void SlgWmap_SetKomaPosXY(int x, int y);
// Faces the piece from place_id0 towards place_id1.
void SlgWmap_SetKomaDir(int place_id0, int place_id1);
void SlgWmap_SetKomaMove();
void SlgWmap_SetKomaStand();
void SlgWmapResetPlaceID();
// Puts the cursor on the cursor place and returns the place.
int SlgWmap_SetCursorPos();

// ---- Cursor steering ------------------------------------------------------------

// The nearest place of the current side with a non-zero flag to the free
// cursor point, closer than `search` pixels; 0 for none.
int SlgWmap_GetCursor_NearPlace(int search);
void SlgWmap_GetGotoCursor_Analog_Init();
// One frame of choosing a destination; returns a place id.
int SlgWmap_GetGotoCursor_Analog();
// Direction-button steering along open routes.
int SlgWmap_GetGotoCursor();

// ---- Backgrounds ------------------------------------------------------------------

void SlgWmap_InitBG();
void SlgWmap_InitBGMenu();
void SlgWmap_QuitBGMenu();
void SlgWmap_FreeBGMenu(int no);
_MenuWindowData* SlgWmap_GetBG();
_MenuWindowData* SlgWmap_GetBGOther();
// A new full-screen background in front of the current one, which becomes
// the other one; the caller fades between them.
_MenuWindowData* SlgWmap_CreateNewBG();
void SlgWmap_SetBG2(_MenuWindowData* bgw);
_MenuWindowData* SlgWmap_GetBG2();

// ---- Money counter ----------------------------------------------------------------

void SlgWmap_InitPotch();
// Changes the party's money and counts the shown number towards it.
void SlgWmap_SetAddPotch(int addp);
// One frame of the counter.
void SlgWmap_AddPotch();
void SlgWmap_AddPotchUp();
void SlgWmap_QuitPotch();
void SlgWmap_QuickAddPotch();

// ---- Date plate ------------------------------------------------------------------------

int SlgWmapInitDateMessage();
// Redraws the plate for today's date.
void SlgWmap_SetDateMessage();
void SlgWmapQuitDateMessage();

// ---- Place, camp and facility pictures ----------------------------------------
// Each kind has one buffer as large as its largest file, reserved while the
// world map runs, and at most one picture loaded into it. The *_file_size
// functions give that size: the largest file of the kind's table.

int slgbg_file_size();
void SlgBg_InitMalloc();
void SlgBg_LoadTex(int slg_wmap_id);
void SlgBg_SetTex(int place_id);
void SlgBg_FreeTex();
char SlgBg_CheckTex();
void SlgBg_FreeMalloc();
void* SlgBg_GetAdr();
void SlgBg_ResetAdr();

int slgbg_camp_file_size();
void SlgBg_InitCampMalloc();
// Loads the camp picture of `level` (0..3) on the current side.
void SlgBg_LoadCampTex(int level);
void SlgBg_SetCampTex();
void SlgBg_FreeCampTex();
char SlgBg_CheckCampTex();
void SlgBg_FreeCampMalloc();
void* SlgBg_GetCampAdr();
void SlgBg_ResetCampAdr();
int SlgBg_GetCampTexID();

int slg_shisetsu_file_size();
void SlgShisetsu_InitMalloc();
void SlgShisetsu_LoadTex(int slg_shisetsu_id);
void SlgShisetsu_SetTex();
void SlgShisetsu_FreeTex();
void SlgShisetsu_FreeMalloc();
// The loaded facility picture's texture id, 0 when none.
int SlgShisetsu_GetTexID();
// Picture `no` of a kind (SLG_WMAP_PICTURE_*): its data file, 0 for none, and
// its texture number. The disc tools write the files from it.
enum { SLG_WMAP_PICTURE_PLACE = 0, SLG_WMAP_PICTURE_CAMP = 1, SLG_WMAP_PICTURE_FACILITY = 2 };
int SlgWmap_PictureRows(int kind);
int SlgWmap_PictureDataID(int kind, int no, int* tex_id);

// ---- Face grids of the shops --------------------------------------------------
// Who in the party can take an item: one 32 by 32 face per such member on an
// 8-column grid, marked when they already have it, or (weapons and body
// armour) when it would raise or lower their defence.

_MenuWindowData* SlgWmap_SphereFaceInit();
_MenuWindowData* SlgWmap_EquipItemFaceInit();
void SlgWmap_ItemFaceRemake(_MenuWindowData* menu_face_list, int item_id);
void SlgWmap_SphereFaceRemake(_MenuWindowData* menu_face_list, int rune_id);
void SlgWmap_EquipItemFaceRemake(_MenuWindowData* menu_face_list, int item_id);

// ---- The map scene back after a town or the camp --------------------------

// Loads the world map's scene when a town or the camp released it (1: wait
// for it with SlgWmap_ReloadMapWait), or only sets the view (0: it is there).
int SlgWmap_ReloadMap(void (*set_view)());
// 1 once the reloaded scene is in, viewed and drawn again.
int SlgWmap_ReloadMapWait(void (*set_view)());
