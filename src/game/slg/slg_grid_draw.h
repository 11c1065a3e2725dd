// Grid drawing: the battle grid's areas shown on the map (tiles, outlines,
// the movement glow, pulsing points, boxes), the element attributes of the
// cells as animated textures, and the style tables behind them. A battle task
// (SlgGrid_Exec) queues the draw tasks of each frame into the 3D pass.
#pragma once
#include "src/game/slg/slg_grid.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

// Outline style.
struct EDGE_DATA {
    u16 is_display : 1;
    u16 is_smooth : 1;   // closed B-splines instead of straight segments
    u16 antialias : 1;
    u16 blur : 1;
    u16 pad : 12;
    u16 div_num;         // B-spline points per border segment
    u16 blending_mode;   // _BLEND_FUNC_TYPE_*
    u16 anim_type;       // 0 plain, 1 animated, 2 animated and textured
    u16 tex_v_index;
    u16 blur_num;
    float cycle;         // seconds per animation cycle
    float counter;       // phase in radians, (-pi, pi]
    u32 pad2;
    zuFVec color;
};
static_assert(sizeof(EDGE_DATA) == 48);

// Tile style.
struct TILE_DATA {
    u16 is_display : 1;
    u16 pad : 15;
    u16 texture_type;
    u16 blending_mode;
    u16 pad1;
    float cycle;
    float counter;
    zuFVec color;
};
static_assert(sizeof(TILE_DATA) == 32);

enum {
    SLGGRID_EDGE_TYPE_SYSTEM = 0,
    SLGGRID_EDGE_TYPE_ATTACK_USE = 1,
    SLGGRID_EDGE_TYPE_ATTACK_RANNGE = 2,
    SLGGRID_EDGE_TYPE_RECOVER_USE = 3,
    SLGGRID_EDGE_TYPE_RECOVER_USE_CHANT = 4,
    SLGGRID_EDGE_TYPE_RECOVER_RANGE = 5,
    SLGGRID_EDGE_TYPE_RECOVER_RANGE_CHANT = 6,
    SLGGRID_EDGE_TYPE_MAGIC_USE = 7,
    SLGGRID_EDGE_TYPE_MAGIC_USE_CHANT = 8,
    SLGGRID_EDGE_TYPE_MAGIC_RANGE = 9,
    SLGGRID_EDGE_TYPE_MAGIC_RANGE_CHANT = 10,
    SLGGRID_EDGE_TYPE_MAGIC_CURSOR = 11,
    SLGGRID_EDGE_TYPE_TALK = 12,
    SLGGRID_EDGE_TYPE_NUM = 13,
};

enum {
    SLGGRID_COLOR_BLUE = 0,
    SLGGRID_COLOR_RED = 1,
    SLGGRID_COLOR_GREEN = 2,
    SLGGRID_COLOR_WHITE_LOWALPHA = 3,
    SLGGRID_COLOR_NUM = 4,
};

enum {
    _BLEND_FUNC_TYPE_BLEND = 0,        // (C - D) A + D
    _BLEND_FUNC_TYPE_ADD = 1,          // C A + D
    _BLEND_FUNC_TYPE_SUB = 2,          // D - C A
    _BLEND_FUNC_TYPE_NEGATIVE = 3,     // (C - D) A
    _BLEND_FUNC_TYPE_BRIGHTNESS = 4,   // D (1 + A)
    _BLEND_FUNC_TYPE_DARKNESS = 5,     // D (1 - A)
};

// Texture numbers of the grid drawing.
enum {
    SLGGRID_TEX_TILE_ATLAS = 15990,   // 4 x 4 tiles, one per set of open sides
    SLGGRID_TEX_POINT = 17202,
    SLGGRID_TEX_EDGE = 16736,
    SLGGRID_TEX_GLOW_MASK = 16116,
    SLGGRID_TEX_ATTR_FIRE = 16484,
    SLGGRID_TEX_ATTR_WIND = 16496,
    SLGGRID_TEX_ATTR_EARTH = 16494,
    SLGGRID_TEX_ATTR_THUNDER = 16495,
    SLGGRID_TEX_ATTR_WATER = 16485,
};

// A border segment of an outline: the cell and two map-grid vertex indices.
struct EdgeInfo {
    SLGGRID_POS gpos;
    u16 idx[2];
};

// The per-frame battle task (priority 7936): queues this frame's draw tasks.
int SlgGrid_Exec(void* data);

// Draw tasks (one run each; the area record as data, or none); answer 1.
int _slggrid_draw_tile(void* data);
int _slggrid_draw_tile_add(void* data);
int _slggrid_draw_tile_anim(void* data);
int _slggrid_draw_tile_point(void* data);
int _slggrid_draw_cube(void* data);
int _slggrid_area_draw_edge(void* data);
int _slggrid_area_clear_alpha(void* data);
int _slggrid_area_draw_brightness(void* data);
int _slggrid_draw_attribute(void* data);
int _slggrid_restore_alpha_for_glare_filter(void* data);

// Open sides of listed cell `pos_index` (bits 1 north, 2 south, 4 east,
// 8 west), `offset` added to every listed cell, `check_pos` the cell itself.
int _check_edge_flag_from_area(const SLGGRID_AREAINFO* area, int pos_index, const SLGGRID_POS* offset,
                               const SLGGRID_POS* check_pos);
// Draws n border points as a closed B-spline of `div_num` points a segment.
void _make_and_draw_bezier(const EDGE_DATA* edge, const zuFVec* vertices, int n, int div_num, int is_close);
void _slggrid_set_blend_func(int type);

// Attribute display.
void SlgGrid_SetAttributeDisplayFlag(int onoff);
void SlgGrid_ResetAttributeDisplayList();
void SlgGrid_GetAttributeColor(int attribute, zuFVec* col);
void SlgGrid_SetAttributeColor(int attribute, const zuFVec* col);

// Colour (r | g << 8 | b << 16) the glow fills around the shown areas.
u32 SlgGrid_GetAreaFilterColor();
void SlgGrid_SetAreaFilterColor(u32 color);

// Style accessors for tuning (the entries the grid work points at).
int SlgGrid_GetEdgeType();
void SlgGrid_SetEdgeType(int type);
int SlgGrid_GetEdgeDisplayFlag();
void SlgGrid_SetEdgeDisplayFlag(int flag);
int SlgGrid_GetEdgeSmoothFlag();
void SlgGrid_SetEdgeSmoothFlag(int flag);
int SlgGrid_GetEdgeAntiAliasFlag();
void SlgGrid_SetEdgeAntiAliasFlag(int flag);
int SlgGrid_GetEdgeBlurFlag();
void SlgGrid_SetEdgeBlurFlag(int flag);
int SlgGrid_GetEdgeDivisionNum();
void SlgGrid_SetEdgeDivisionNum(int num);
int SlgGrid_GetEdgeBlurNum();
void SlgGrid_SetEdgeBlurNum(int num);
void SlgGrid_GetEdgeColor(zuFVec* col);
void SlgGrid_SetEdgeColor(const zuFVec* col);
int SlgGrid_GetEdgeBlendingMode();
void SlgGrid_SetEdgeBlendingMode(int mode);
int SlgGrid_GetEdgeAnimationMode();
void SlgGrid_SetEdgeAnimationMode(int mode);
float SlgGrid_GetEdgeTexAnimCycle();
void SlgGrid_SetEdgeTexAnimCycle(float cycle);
int SlgGrid_GetEdgeTexVIndex();
void SlgGrid_SetEdgeTexVIndex(int index);
int SlgGrid_GetTileDisplayFlag();
void SlgGrid_SetTileDisplayFlag(int flag);
int SlgGrid_GetTileTextureType();
void SlgGrid_SetTileTextureType(int type);
void SlgGrid_GetTileColor(zuFVec* col);
void SlgGrid_SetTileColor(const zuFVec* col);
int SlgGrid_GetTileBlendingMode();
void SlgGrid_SetTileBlendingMode(int mode);
float SlgGrid_GetTileCycle();
void SlgGrid_SetTileCycle(float cycle);

// Entries of the style tables (13 each; null outside 0..12), for the grid's
// init. The tables are static and live for the whole run.
EDGE_DATA* SlgGrid_GetEdgeData(int type);
TILE_DATA* SlgGrid_GetTileData(int type);
