// Grid areas: lists of cells with display state, taken from the grid work's
// 16 slots, and the area data of shapes.
#pragma once
#include "zu/zu_types.h"

struct SLGGRID_POS;

constexpr int SLGGRID_AREA_SLOT_NUM = 16;
constexpr int SLGGRID_AREA_POS_MAX = 6400;
constexpr u32 SLGGRID_AREA_DATA_ID = 52294;

enum {
    SLGGRID_DRAW_TYPE_NORMAL = 0,
    SLGGRID_DRAW_TYPE_BRIGHTNESS = 1,
    SLGGRID_DRAW_TYPE_CUBE = 2,
    SLGGRID_DRAW_TYPE_ADD_TILE = 3,
    SLGGRID_DRAW_TYPE_ATTRIBUTE = 4,
    SLGGRID_DRAW_TYPE_EDGE = 5,
    SLGGRID_DRAW_TYPE_POINT = 6,
};

struct SLGGRID_AREAINFO {
    int pos_nums;
    float counter;
    u16 bDraw : 1;
    u16 bMoveArea : 1;
    u16 bMoveCostMode : 1;
    u16 bHeightCheck : 1;
    u16 bFollowCursor : 1;
    u16 draw_type : 4;
    u16 bPad : 7;
    s16 draw_color;
    s8 size_type;
    s8 dir;
    s8 pos[SLGGRID_AREA_POS_MAX][2];   // v, h of each listed cell
    s8 base_pos[2];
    s8* grid_map;
    s8* cost_map;
    u32 dlist;
};

// Gives an area back to its slot (not built yet: nothing).
void SlgGrid_ResetAreaInfo(SLGGRID_AREAINFO* area);
// 1 when a unit of `unit_index`'s size placed at `pos` lies in the area (not
// built yet: 0).
int SlgGrid_CheckAreaHitWithUnitAll(SLGGRID_AREAINFO* area, const SLGGRID_POS* pos, int unit_index);
// The entry of area type `area_type` in the area data: a signed 32-bit cell
// count and the count's (v, h) offsets; null when there is none (not built
// yet: null).
const void* SlgGrid_GetAreaDataTopAddress(int area_type);
