/*
 * Loads a battle map's scene, sets up its shadows, outlines and colours, and controls how the grid
 * is displayed. SlgMap_Init or SlgMap_InitEx starts the scene, and SlgMap_SetUp then needs its
 * first sub character to install the draw hooks. From there SlgMap_Exec changes the mode in
 * map_work on a button press, while the two hooks read that mode at each draw to blend the
 * overlay's texture. SlgMap_Quit undoes the set-up and returns map_work to its empty state, with
 * map_handle at -1.
 */
#include "src/game/slg/slg_map.h"

#include <cmath>
#include <cstring>

#include "src/game/g_edge_filter.h"
#include "src/game/g_map_light.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_map_table.h"
#include "src/game/g_shadow.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid_draw.h"
#include "src/game/slg/slg_menu.h"
#include "src/game/slg/slg_menu_grid.h"
#include "src/game/slg/slg_setting.h"
#include "src/game/slg/slg_stage.h"
#include "src/game/slg/slg_task.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_pad.h"

SLGMAP_WORK map_work;

namespace {

constexpr int STATUS_NO_MAP = 0x20000000;
constexpr int PAD_GRID_CYCLE = 15;
constexpr int MAP_TEX_OWN_PAIR = 315;
constexpr int MAP_FLOOR_FIX = 345;
constexpr int FLOOR_FIX_FIRST = 14, FLOOR_FIX_LAST = 18;
constexpr float SHADOW_DROP_HEIGHT = 29.999996f;
constexpr float SHADOW_DENSITY = 0.5f;

// Colours and steps are the single-precision values one unit in the last
// place below the nearest float to their decimals.
float Below(float v) { return std::nextafter(v, 0.0f); }

struct ColourRow {
    s32 map_id;
    char edge;   // 'A', 'B' or 'D' (default)
    u8 r, g, b;
};

// Searched from the top by map id. The -1 row ends the search as well as giving the default
// colours, so it must stay last.
const ColourRow graphic_rows[] = {
    {315, 'A', 120, 120, 130}, {317, 'B', 60, 60, 80},    {324, 'B', 90, 90, 110},  {336, 'B', 90, 90, 110},
    {338, 'B', 90, 90, 110},   {325, 'B', 240, 240, 250}, {326, 'B', 60, 60, 70},   {327, 'B', 60, 60, 70},
    {341, 'B', 60, 60, 70},    {330, 'B', 30, 30, 50},    {331, 'B', 65, 65, 85},   {333, 'A', 110, 110, 130},
    {334, 'A', 90, 90, 100},   {345, 'A', 90, 90, 100},   {335, 'A', 50, 55, 65},   {337, 'B', 40, 40, 70},
    {339, 'A', 110, 110, 120}, {340, 'B', 50, 50, 70},    {342, 'B', 50, 50, 60},   {343, 'B', 90, 90, 100},
    {344, 'B', 30, 30, 40},    {351, 'B', 110, 110, 130}, {352, 'B', 110, 110, 130}, {353, 'B', 110, 110, 130},
    {354, 'B', 110, 110, 130}, {355, 'B', 100, 100, 110}, {356, 'B', 110, 110, 120}, {357, 'B', 110, 110, 120},
    {332, 'B', 110, 110, 120}, {358, 'B', 110, 110, 120}, {359, 'B', 110, 110, 120}, {360, 'B', 110, 110, 120},
    {-1, 'D', 32, 80, 112},
};
static_assert(sizeof graphic_rows / sizeof graphic_rows[0] == 33);

zuFVec EdgeColour(char kind) {
    switch (kind) {
        case 'A': return {Below(0.3f), Below(0.2f), Below(0.1f), Below(0.9f)};
        case 'B': return {Below(0.15f), Below(0.1f), Below(0.05f), Below(0.9f)};
        default: return {Below(0.15f), Below(0.1f), Below(0.05f), Below(0.8f)};
    }
}

struct TEX_TABLE {
    u32 tex0, tex1;
};
const TEX_TABLE tex_table[2] = {{16514, 16515}, {16859, 16860}};

// Map 315 blends textures 16514 and 16515; all other maps blend 16859 and 16860.
const TEX_TABLE& MapTextures() { return tex_table[SlgGameWork_GetMapID() == MAP_TEX_OWN_PAIR ? 0 : 1]; }

// Turns a mode into two independent switches, the overlay group and the attribute display. Mode 2,
// for example, hides the group and shows the attributes. A mode outside 0..3 changes nothing.
void _slgmap_change_gridmode(int mode) {
    static const s8 group_on[MAPGRID_MODE_NUM] = {1, 1, 0, 0};
    static const s8 attribute_on[MAPGRID_MODE_NUM] = {0, 1, 1, 0};
    if (mode < 0 || mode >= MAPGRID_MODE_NUM) return;
    gMapSceneSetEventGroupFlag(0, group_on[mode]);
    SlgGrid_SetAttributeDisplayFlag(attribute_on[mode]);
}

void _slgmap_predraw(SubCharacter* scp) {
    if (map_work.pre_draw) map_work.pre_draw(scp);
    // Decided once per draw and kept in map_work, so the post-draw hook undoes the texture swap
    // exactly when this hook made it.
    map_work.is_blend = map_work.grid_disp == MAPGRID_MODE_GRID_ONLY || map_work.grid_disp == MAPGRID_MODE_FULL;
    if (!map_work.base_tex || !map_work.is_blend) return;
    // One step per draw, not per second.
    const float step = Below(0.05f);
    // The blend swings back and forth: it climbs to 1 in about 20 draws, is clamped there, turns
    // round and falls to 0. While the overlay's mode is off the function has already returned, so
    // the blend holds its value.
    if (map_work.blend_dir > 0) {
        map_work.blend += step;
        if (map_work.blend >= 1.0f) {
            map_work.blend = 1.0f;
            map_work.blend_dir = -map_work.blend_dir;
        }
    } else {
        map_work.blend -= step;
        if (map_work.blend <= 0.0f) {
            map_work.blend = 0.0f;
            map_work.blend_dir = -map_work.blend_dir;
        }
    }
    const TEX_TABLE& t = MapTextures();
    map_work.tex0 = gGraphicTextureBlendPre(t.tex0, t.tex1, map_work.blend);
    SCSetTexFake(scp, map_work.base_tex, map_work.tex0);
}

// Puts back the overlay's own texture first, then ends the blend that the pre-draw hook began with
// tex0.
void _slgmap_postdraw(SubCharacter* scp) {
    if (map_work.post_draw) map_work.post_draw(scp);
    if (map_work.base_tex && map_work.is_blend) {
        SCResetTexFake(scp);
        gGraphicTextureBlendPost(map_work.tex0);
    }
}

void ClearWork() {
    std::memset(&map_work, 0, sizeof map_work);
    // Zero would pass the -1 test in SlgMap_Quit as a real scene, so the handle needs its own
    // empty value.
    map_work.map_handle = -1;
}

}  // namespace

// A stage whose map id is below 1 gets no scene, only a status flag. The task is added either way,
// but it ignores the button until SlgMap_SetUp sets init_flag.
void SlgMap_Init() {
    ClearWork();
    const int map_id = SlgStage_GetMapID(SlgGameWork_GetStageID());
    if (map_id >= 1)
        SlgMap_InitEx(map_id);
    else
        SlgGameWork_SetStatus(STATUS_NO_MAP, 1);
    SlgTask_AddTaskMain(0, SlgMap_Exec, nullptr, "SlgMap_Exec");
}

int SlgMap_InitEx(int map_id) {
    // Without a scene the handle stays -1, so the quit leaves other scenes,
    // shadows and the edge filter alone.
    ClearWork();
    // Recorded before the file and scene checks, so the game work holds this map id even when 0 is
    // returned.
    SlgGameWork_SetMapID(map_id);
    if (gMapGetFileIDFromMapID(map_id) <= 0) return 0;
    map_work.map_handle = gMapSceneChangeFromMapID(map_id);
    if (map_work.map_handle == -1) return 0;
    gInitShadow();
    gSetShadowMode(3);
    gSetShadowVolumeDropHeight(SHADOW_DROP_HEIGHT);
    gSetShadowColor(0, 0, 0);
    zuFVec light = {0.0f, -1.0f, -0.7f, 0.0f};
    gSetShadowLight(1, &light);
    gSetShadowDensity(SHADOW_DENSITY);
    gEdgeFilterInit();
    gEdgeFilterMode(G_EDGE_OWN_ID);
    gEdgeFilterSetIDStep(2);
    return 1;
}

// Copies the matching row into the caller's result. An unlisted map gets map_id -1 in the result,
// not the id it asked for.
GRAPHIC_INFO SlgMap_GetGraphicInfo(int map_id) {
    const ColourRow* row = graphic_rows;
    while (row->map_id != -1 && row->map_id != map_id) row++;
    GRAPHIC_INFO g;
    g.map_id = row->map_id;
    g.edge_color = EdgeColour(row->edge);
    g.area_color = {row->r, row->g, row->b, 0};
    return g;
}

void SlgMap_SetUp() {
    map_work.init_flag = 1;
    // Only stores the player's setting. Group 0 is switched off below, and the stored mode takes
    // effect when one of the mode functions applies it.
    map_work.grid_disp = static_cast<s8>(SlgSettingGetGridType());
    map_work.blend_dir = 1;
    map_work.blend = 0.0f;
    map_work.grid_disp_lock = 0;
    gMapSceneSetEventGroupFlagDefault();
    gMapSceneSetEventGroupFlag(0, 0);
    gMapLightEnableUpdate(0);
    SlgMap_DispOffAttributeFloorForTSLG032();
    if (SubCharacter* scp = gMapSceneGetSubCharacter(0)) {
        map_work.base_tex = gMapSceneGetEventGroupTexID(0);
        // The scene's own hooks are read before they are replaced, so the new ones can still call
        // them.
        map_work.pre_draw = scp->pre_draw_function;
        map_work.post_draw = scp->post_draw_function;
        SCSetPreDrawFunction(scp, _slgmap_predraw);
        SCSetPostDrawFunction(scp, _slgmap_postdraw);
    }
    GRAPHIC_INFO g = SlgMap_GetGraphicInfo(SlgGameWork_GetMapID());
    gEdgeFilterColor(&g.edge_color);
    // Packs the colour with red in the lowest byte: map 345 has 90, 90, 100, which gives 0x645A5A.
    SlgGrid_SetAreaFilterColor(static_cast<u32>(g.area_color.x) | static_cast<u32>(g.area_color.y) << 8 |
                               static_cast<u32>(g.area_color.z) << 16);
}

int SlgMap_Exec(void*) {
    if (map_work.init_flag && gPadPushF(0, PAD_GRID_CYCLE) && !map_work.grid_disp_lock) {
        // Steps to the next mode and wraps round, so mode 3 is followed by (3 + 1) % 4 = 0.
        map_work.grid_disp = static_cast<s8>((map_work.grid_disp + 1) % MAPGRID_MODE_NUM);
        _slgmap_change_gridmode(map_work.grid_disp);
        SlgMenu_GridSet(map_work.grid_disp);
    }
    return 0;
}

void SlgMap_Quit() {
    if (map_work.map_handle == -1) return;
    gQuitShadow();
    gEdgeFilterQuit();
    gMapSceneDelete(map_work.map_handle);
    // The set-up switched the map lights' per-frame update off for the
    // battle; the maps after it (the world map) light their scenes again.
    if (map_work.init_flag) gMapLightEnableUpdate(1);
    // Must follow the init_flag test, which it would otherwise zero. It also sets the handle to
    // -1, so a second quit returns at once.
    ClearWork();
}

int SlgMap_GetMapHandle() { return map_work.map_handle; }

int SlgMap_IsLoading() { return gMapSceneGetStatus(map_work.map_handle) == 2 ? 1 : 0; }

void SlgMap_SetGridDispMode(int mode) {
    map_work.grid_disp = static_cast<s8>(mode);
    _slgmap_change_gridmode(mode);
}

// Hides or restores the grid without touching grid_disp. With mode 1 stored, switching off applies
// mode 3 and locks the button; switching on applies mode 1 again and unlocks it.
void SlgMap_SetGridDispSwitch(int onoff) {
    if (onoff) {
        _slgmap_change_gridmode(map_work.grid_disp);
        map_work.grid_disp_lock = 0;
    } else {
        _slgmap_change_gridmode(MAPGRID_MODE_OFF);
        map_work.grid_disp_lock = 1;
    }
}

// Changes the lock alone; what is on screen stays as it is.
void SlgMap_SetGridDispLockSwitch(int onoff) { map_work.grid_disp_lock = onoff ? 1 : 0; }

// Acts on map 345 only, hiding draw group 0 of sub characters 14 to 18 and skipping those the
// scene does not have.
void SlgMap_DispOffAttributeFloorForTSLG032() {
    if (SlgGameWork_GetMapID() != MAP_FLOOR_FIX) return;
    for (int i = FLOOR_FIX_FIRST; i <= FLOOR_FIX_LAST; i++)
        if (SubCharacter* scp = gMapSceneGetSubCharacter(i)) SCSetGroupDrawFlag(scp, 0, 0);
}
