// Battle map set-up and grid display mode: loads the battle's map scene,
// configures shadows and the edge filter for battle units, hooks the map's
// grid overlay (event group 0 of the scene's first sub character, whose
// texture blends between two textures while it is shown), picks the map's
// outline and area colours and applies the grid display mode, which the
// player cycles with a button.
#pragma once
#include "src/map3d/m3_sc.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

enum {
    MAPGRID_MODE_GRID_ONLY = 0,
    MAPGRID_MODE_FULL = 1,
    MAPGRID_MODE_ATR_ONLY = 2,
    MAPGRID_MODE_OFF = 3,
    MAPGRID_MODE_NUM = 4,
};

struct _SLGMAP_WORK {
    s32 map_handle;       // -1 when there is no scene
    s8 grid_disp;         // MAPGRID_MODE_*
    s8 grid_disp_lock;    // 1: the button does not change the mode
    s8 init_flag;         // 1 once set up
    s8 is_blend;          // 1 while the overlay's texture blend is drawn
    u32 base_tex;         // the overlay's texture the blend replaces
    u32 tex0;             // this draw's blended texture
    float blend;          // 0..1
    s32 blend_dir;        // +1 rising, -1 falling
    SCFunc pre_draw;      // the overlay's own draw hooks, called first
    SCFunc post_draw;
};
typedef _SLGMAP_WORK SLGMAP_WORK;

extern SLGMAP_WORK map_work;

// One row of the per-map colour table; map_id -1 is the default row.
struct GRAPHIC_INFO {
    s32 map_id;
    zuFVec edge_color;
    zuCVec area_color;
};

void SlgMap_Init();
int SlgMap_InitEx(int map_id);
void SlgMap_SetUp();
int SlgMap_Exec(void* data);
void SlgMap_Quit();
int SlgMap_GetMapHandle();
int SlgMap_IsLoading();
void SlgMap_SetGridDispMode(int mode);
void SlgMap_SetGridDispSwitch(int onoff);
void SlgMap_SetGridDispLockSwitch(int onoff);
void SlgMap_DispOffAttributeFloorForTSLG032();
// The colour row of a map (the default row for maps not listed).
GRAPHIC_INFO SlgMap_GetGraphicInfo(int map_id);
