// The battle grid: the 80 x 80 lattice of cells a battle is fought on, laid
// over the battle map's map grid. Per cell a terrain kind, a base height,
// the height steps to the four neighbours and an element attribute record;
// conversions between cells and world positions; use checks.
#pragma once
#include "src/game/g_map_grid.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

constexpr int SLGGRID_NUM = 80;   // array bound of every grid table

struct SLGGRID_POS {
    s8 v;   // row; rows grow towards the map's smaller z
    s8 h;   // column; columns grow with the map's x
};
static_assert(sizeof(SLGGRID_POS) == 2);

constexpr int SLGGRID_AREA_SLOT_NUM = 16;
constexpr int SLGGRID_AREA_POS_MAX = SLGGRID_NUM * SLGGRID_NUM;

// An area: a list of grid cells with display state (a move range, an attack
// shape, the cells a rune reaches...). The grid work holds 16 of them.
struct SLGGRID_AREAINFO {
    int pos_nums;
    float counter;   // seconds since shown
    u16 bDraw : 1;
    u16 bMoveArea : 1;
    u16 bMoveCostMode : 1;   // built as a cost map: units do not block
    u16 bHeightCheck : 1;
    u16 bFollowCursor : 1;   // cells are offsets from the cursor
    u16 draw_type : 4;
    u16 bPad : 7;
    s16 draw_color;
    s8 size_type;
    s8 dir;
    SLGGRID_POS pos[SLGGRID_AREA_POS_MAX];
    SLGGRID_POS base_pos;
    s8* grid_map;   // 80 x 80, with the calculation maps only
    s8* cost_map;
    u32 dlist;
};

enum {
    SLG_DIR_INVALID = -1,
    SLG_DIR_NORTH = 0,   // v - 1
    SLG_DIR_SOUTH = 1,   // v + 1
    SLG_DIR_WEST = 2,    // h - 1
    SLG_DIR_EAST = 3,    // h + 1
};

enum SLG_MAP_TYPE {
    SLG_MAP_TYPE_NONE = 0,
    SLG_MAP_TYPE_EARTH = 1,
    SLG_MAP_TYPE_SAND = 2,
    SLG_MAP_TYPE_STONE = 3,
    SLG_MAP_TYPE_SHOAL = 4,
    SLG_MAP_TYPE_WATER = 5,
    SLG_MAP_TYPE_GLASS = 6,
    SLG_MAP_TYPE_BOARD = 7,
    SLG_MAP_TYPE_PATH2 = 8,
    SLG_MAP_TYPE_SKY = 9,
    SLG_MAP_TYPE_PATH = 10,
    SLG_MAP_TYPE_POISON = 11,
    SLG_MAP_TYPE_EVENT = 12,
    SLG_MAP_TYPE_SPECIAL = 13,
};

enum SLG_MAP_ATTRIBUTE {
    SLG_MAP_ATTRIBUTE_NONE = 0,
    SLG_MAP_ATTRIBUTE_FIRE = 1,
    SLG_MAP_ATTRIBUTE_WIND = 2,
    SLG_MAP_ATTRIBUTE_EARTH = 3,
    SLG_MAP_ATTRIBUTE_THUNDER = 4,
    SLG_MAP_ATTRIBUTE_WATER = 5,
    SLG_MAP_ATTRIBUTE_MAX = 6,
};
enum {
    SLGGRID_ATTRIBUTE_TYPE_NONE = 0,
    SLGGRID_ATTRIBUTE_TYPE_FIRE = 1,
    SLGGRID_ATTRIBUTE_TYPE_WIND = 2,
    SLGGRID_ATTRIBUTE_TYPE_EARTH = 3,
    SLGGRID_ATTRIBUTE_TYPE_THUNDER = 4,
    SLGGRID_ATTRIBUTE_TYPE_WATER = 5,
    SLGGRID_ATTRIBUTE_TYPE_NUM = 6,
};

// Use-check modes.
enum { GRID_NORMAL = 0, GRID_PATH = 1, GRID_PATH_ONLY = 2, GRID_EVENT = 3 };

// Element attribute state of one cell.
struct SLGGRID_ATR {
    s8 type;           // current attribute
    s8 type_default;   // attribute from the grid data
    s8 turn;           // turns left, negative = lasting
    s8 change;         // changed this turn
};
static_assert(sizeof(SLGGRID_ATR) == 4);

typedef s8 SLGGRID_MAP[SLGGRID_NUM * SLGGRID_NUM];
typedef zuFVec SLGGRID_POSTABLE[4];

// Battle grid data: header, then `w` x `h` records column by column.
struct GRID_HEADER_ {
    s32 id;
    s32 revision;
    s32 w;           // columns
    s32 h;           // rows
    s32 offset;      // first record, from the header's start
    s32 grid_size;   // bytes per record
    s32 pad[2];
};
static_assert(sizeof(GRID_HEADER_) == 32);

struct GRID_DATA_ {
    u16 height;      // low byte: base height level
    u16 type;        // low byte: terrain kind
    u16 attribute;   // low byte: default element attribute
};
static_assert(sizeof(GRID_DATA_) == 6);

struct EDGE_DATA;
struct TILE_DATA;

struct SLGGRID_WORK {
    SLGGRID_AREAINFO gwork[SLGGRID_AREA_SLOT_NUM];
    s8 be[SLGGRID_AREA_SLOT_NUM];
    SLGGRID_ATR grid_atr[SLGGRID_NUM * SLGGRID_NUM];
    SLGGRID_MAP grid_type;
    SLGGRID_MAP grid_height_base;
    SLGGRID_MAP grid_height[4];
    void* area_data;
    SLGGRID_POS offset_gpos;
    zuFVec offset_pos;
    EDGE_DATA* edge;
    TILE_DATA* tile;
    SLGGRID_AREAINFO* delay_release_area;
    u32 grid_area_filter_color;
    float grid_brightness_scale;
    int grid_num_x;
    int grid_num_z;
    int enable_attribute_draw;
    int attribute_anim_count;
    u32 attr_dlists[6];
    u32 is_mapgrid : 1;
};

// Life cycle.
void SlgGrid_Init();
void SlgGrid_SetUp();
void SlgGrid_Quit();
void SlgGrid_MapGridInit();
// Reads battle grid data of `size` bytes (null: the map grid alone).
void MapGridInitMain(const void* data, u32 size);
// Development entry points: a grid work of its own, read from the host copy
// "works/conv/slg/mapgrid/<scene prefix>.meg" of map `map_id` (-1: none).
void SlgGrid_MapGridInitForDebug(int map_id);
void SlgGrid_MapGridQuitForDebug();

// Lookups.
int SlgGrid_GetGridKind(const SLGGRID_POS* pos);
void SlgGrid_SetGridKind(const SLGGRID_POS* pos, int kind);
int SlgGrid_IsFlyUnitOnly(int kind);
int SlgGrid_IsSkyGrid(const SLGGRID_POS* pos);
int SlgGrid_IsSkyGridFromWorldPos(const zuFVec* pos);
// The ground y under (pos.x, pos.z) from the map grid cell there (without
// the grid drawing's lift); off the map, or over a vertical plane, the last
// height answered; 0.0 without a grid work.
float SlgGrid_GetHeightFromPos(const zuFVec* pos);
// 1 when pos lies in the triangle of verts 0..2 (or the convex quadrilateral
// of verts 0..3), edges included with a 2^-16 tolerance; x, y, z are used.
int is_point_in_triangle(const zuFVec* verts, const zuFVec* pos);
int is_point_in_quad(const zuFVec* verts, const zuFVec* pos);
int SlgGrid_GetHeight(const SLGGRID_POS* pos);
int SlgGrid_GetDirHeight(const SLGGRID_POS* pos, int dir);
int SlgGrid_GetHeightDiff(const SLGGRID_POS* pos1, const SLGGRID_POS* pos2);
int SlgGrid_GetNumsV();
int SlgGrid_GetNumsH();
CellInfo* SlgGrid_GetCellInfo(const SLGGRID_POS* pos);
int SlgGrid_CheckUse(const SLGGRID_POS* pos);
int SlgGrid_CheckCursorMove(const SLGGRID_POS* pos);
int SlgGrid_CheckCursorMoveOnly(const SLGGRID_POS* pos);
int SlgGrid_CheckUseForEvent(const SLGGRID_POS* pos);
int SlgGrid_IsUnitEnter(int unit_index, const SLGGRID_POS* pos);
void SlgGrid_GetMapOffsetPos(SLGGRID_POS* dest_gpos, zuFVec* dest_pos);
SLGGRID_ATR* SlgGrid_GetGridAttributeInfo(const SLGGRID_POS* pos);

// Conversions.
void SlgGrid_GetWorldPos(zuFVec* dest, const SLGGRID_POS* pos);
void SlgGrid_GetCenterWorldPos(zuFVec* dest, const SLGGRID_POS* pos);
void SlgGrid_GetWorldPosOffset(zuFVec* dest, const SLGGRID_POS* pos, int v_offset, int h_offset);
void SlgGrid_GetCenterWorldPosOffset(zuFVec* dest, const SLGGRID_POS* pos, int v_offset, int h_offset);
void SlgGrid_GetGridPos(SLGGRID_POS* dest, const zuFVec* pos);
int SlgGrid_MakeSquarePosTable(zuFVec* dest, const SLGGRID_POS* pos);

// Directions and distance.
int SlgGrid_GetDirOffsetPos(SLGGRID_POS* dest, const SLGGRID_POS* base, int dir);
int SlgGrid_GetPosDir(const SLGGRID_POS* source, const SLGGRID_POS* target);
int SlgGrid_GetStrictPosDir(const SLGGRID_POS* source, const SLGGRID_POS* target);
int SlgGrid_GetPosDir2Way(const SLGGRID_POS* source, const SLGGRID_POS* target, int base_dir);
int SlgGrid_GetDist(const SLGGRID_POS* base, const SLGGRID_POS* at);

// The grid work (null while no grid exists).
SLGGRID_WORK* SlgGrid_GetWork();
