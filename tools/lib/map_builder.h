// Map archive builder, shared by tools/mkmap.cpp, the demo disc and the
// tests: the index file (DAR kind 3) and the element files the map scene
// reads (lights, event points, map elements, group info, cloud data, default
// event group flags, grid, water with texture scrolls, hits, cameras), with models from
// the model builder. docs/map.md has the formats; the bodies are in
// tools/lib/map_builder.cpp.
#pragma once
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/g_event_map.h"
#include "src/game/g_map_event.h"
#include "src/game/g_map_grid.h"
#include "src/game/g_map_hit.h"
#include "src/game/g_map_light.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_map_water.h"
#include "src/game/g_tex_scroll.h"
#include "tools/lib/bsp_builder.h"
#include "tools/lib/mapelem_camera_builder.h"
#include "tools/lib/mapelem_effect_builder.h"
#include "tools/lib/bytes.h"
#include "tools/lib/model_builder.h"

namespace mk {

// ---- index file

Bytes BuildIds(const std::vector<TypesInfo>& entries);

// ---- lights

Light_SceneAmbient Ambient(float r, float g, float b);
Light_Direction Direction(zuFVec dir, zuFVec rgb);
Light_Point Point(zuFVec pos, zuFVec rgb, float start, float end);

// One block: records of one type, `stride` bytes apart (0: the record size).
struct LightBlock {
    s32 type = 0;
    u32 stride = 0;
    std::vector<Bytes> records;
};

Bytes BuildLights(const std::vector<LightBlock>& blocks);

// ---- event points

struct EventPoint {
    s32 type = MAP_EVENT_TYPE_CHARA;
    s32 local_index = 0;
    zuFVec pos = {};          // w: rotation about Y
    float radius = 0.0f;      // link points
    s32 link_index = 0;       // null points
    u32 event_id = 0;
};

// Points in file order; neighbours of one type share a block. The offset
// table has `table_entries` entries (at least one past the largest local
// index), padded so the blocks start on 16 bytes.
Bytes BuildEvents(const std::vector<EventPoint>& points, u32 table_entries);

// ---- map event elements

Bytes BuildElements(const std::vector<GEventMapElement>& elements);

// ---- small formats the scene reads itself

GroupInfo Groups(s32 model_group, const std::vector<std::pair<int, int>>& event_groups);

EventGroupDefaultFlags DefaultFlags(const std::vector<int>& shown);

CloudData Clouds(float sky, float slots5to11);


// ---- grid

// A grid of nx x nz cells of `cell` units from `start`, each corner at the
// height corner_y(ix, iz) (ix 0..nx, iz 0..nz). Every cell is used, flat
// cells get one normal, split cells (split(ix, iz) true) two, split along
// V1-V2. `tweak` may change a cell record after it is made.
struct GridDesc {
    int nx = 1, nz = 1;
    float cell = 10.0f;
    zuFVec start = {0.0f, 0.0f, 0.0f, 1.0f};
    std::function<float(int, int)> corner_y = [](int, int) { return 0.0f; };
    std::function<bool(int, int)> split = [](int, int) { return false; };
    std::function<void(int, int, CellInfo&)> tweak = [](int, int, CellInfo&) {};
};

zuFVec GridNormal(const zuFVec& a, const zuFVec& b, const zuFVec& c);

Bytes BuildGrid(const GridDesc& d);

// ---- texture scrolls and water

// A scroll of texture `texture` over frames [start, end]; curves[p] are the
// keys of parameter p (u offset, v offset, u scale, v scale, fade), empty for
// none.
struct ScrollDesc {
    s32 texture = 0;
    s32 start = 0, end = 60;
    std::vector<fcurves::KeyInfo> curves[5];
};

Bytes BuildScroll(const ScrollDesc& d);

// A water mesh of u x v points `spacing` apart with its corner at `pos`; the
// mask table marks every point; `scroll` >= 0 names the record that scrolls it.
struct WaterDesc {
    s16 u = 4, v = 4;
    float spacing = 10.0f;
    zuFVec pos = {0.0f, 0.0f, 0.0f, 0.0f};
    bool auto_pitching = false;
    bool masking = false;
    int scroll = -1;
    float pitching = 1.0f;
    s32 base_texture = 0, env_texture = 0;
    float env_alpha = 0.5f;
    std::vector<std::pair<int, int>> pinned;   // display points (u, v) held at height 0
};

Bytes BuildWaterMesh(const WaterDesc& d);

// The water file: a 16-byte head, then the records in order.
Bytes BuildWater(const std::vector<Bytes>& records);

// ---- hits

// One collision quad of the map, corners in order around its face.
struct HitQuad {
    zuFVec p[4];
    u32 attribute = MAP_HIT_ATTRIBUTE_HIT | MAP_HIT_ATTRIBUTE_GROUND;
    u32 event_id = 0;
    u8 material = 0;
};

HitQuad HitFloor(float x0, float z0, float x1, float z1, float y, u32 attr, u8 material = 0);

// A wall on the line x = x, from z0 to z1, from y0 up to y1 (y1 < y0),
// facing +x.
HitQuad HitWallX(float x, float z0, float z1, float y0, float y1, u32 attr);

// The hit element: a BSP file (docs/collision.md) over the quads, each
// carrying (event id, attribute, material, 0) as its identity. Builds the
// tree in the engine heap.
Bytes BuildHits(const std::vector<HitQuad>& quads);

// ---- the demo map

// A model of `groups` part groups, one textured quad each (texture 0x1000 +
// group), its root bone at (x, y, z).
ModelDesc GroupModel(int groups, float x = 0.0f, float y = 0.0f, float z = 0.0f);

Bytes DemoGrid();

// The demo map's four event points: two characters, an object and a link.
std::vector<EventPoint> DemoEventPoints();

// The battle map's grid: DEMO_BATTLE_GRID_CELLS square cells of
// DEMO_BATTLE_GRID_CELL units a side, flat, centred on the origin (the
// battle's cells are 100 units).
constexpr int DEMO_BATTLE_GRID_CELLS = 6;
constexpr float DEMO_BATTLE_GRID_CELL = 100.0f;
Bytes DemoBattleGrid();
// Its battle grid data (archive entry DEMO_BATTLE_GRID_DATA from the base):
// every cell plain earth at height 0, as a grid without data reads, but
// with its kinds known, so that no cell reads as one only the cursor
// enters.
constexpr u32 DEMO_BATTLE_GRID_DATA = 25;

// The battle map's ground: one lit, textured tile under every grid cell
// (texture DEMO_BATTLE_GROUND_TEX, a grass tile with a dark frame, so the
// cells show), a part for each row of cells, and a border of plain earth
// (DEMO_BATTLE_EARTH_TEX) DEMO_BATTLE_BORDER units wide around the grid: the
// grid's tiles stand a little above the ground, and what lies under a tile's
// edge must be ground, not the empty sky, for the move range's glow.
constexpr u32 DEMO_BATTLE_GROUND_TEX = 0x1010, DEMO_BATTLE_EARTH_TEX = 0x1011;
constexpr int DEMO_BATTLE_BORDER = 50;
ModelDesc DemoBattleGround();

// The battle map's sun: its null event point (local index 4), where the
// sky draws the sun, its halation and its lens flare.
constexpr zuFVec DEMO_BATTLE_SUN = {400.0f, -400.0f, 1200.0f, 0.0f};
// The archive entries (from the map's base) of the sun's flare and glow
// textures (tools/lib/tex_builder.h).
constexpr u32 DEMO_BATTLE_SUN_TEXTURES = 30;

// The archive entries (from the map's base) of the textures of the map
// model's three part groups, the sky's and the placed object's (0x1000 to
// 0x1002), which the demo disc's maps carry (DemoMapTextures).
constexpr u32 DEMO_MAP_TEXTURES = 20;
void DemoMapTextures(u32 base, std::vector<CdDarEntry>& e);

ScrollDesc DemoScroll();

Bytes DemoWater();

Bytes DemoHits();

// Entry numbers of the demo map, from its base.
enum DemoEntry : u32 {
    DEMO_IDS = 0,
    DEMO_GROUPS = 1,
    DEMO_MODEL = 2,
    DEMO_SKY = 3,
    DEMO_LIGHTS = 4,
    DEMO_EVENTS = 5,
    DEMO_ELEMENTS = 6,
    DEMO_FLAGS = 7,
    DEMO_CLOUDS = 8,
    DEMO_OBJECT = 9,
    DEMO_GRID = 10,
    DEMO_WATER = 11,
    DEMO_HITS = 12,
    DEMO_CAMERA = 13,
    DEMO_SOUND = 14,
    DEMO_EMITTER = 15,
    DEMO_EFFECT = 16,
    DEMO_ENTRY_NUM = 17,
};

// The demo map: a map model of three part groups (event groups 0 and 1 shown
// by groups 1 and 2, group 1 shown by default), a sky, an ambient, a
// directional and a point light, four event points, one event object
// element, clouds, one placed object standing at (40, 0, -30), a 4 x 4 grid
// of 10-unit cells from (-20, 0, -20), a pond (an 8 x 8 water mesh scrolled
// by a texture scroll), a floor with a wall as hits, the sample camera block
// (six map cameras), and the sample sound entries, emitter points and effect
// list. With `mapEffects` the effect list names the ember fountain instead
// (tools/lib/demo_embers.h), whose entries are added.
std::vector<CdDarEntry> DemoMap(u32 base, bool mapEffects = false);

// The demo map as an archive.
bool BuildDemoMapArchive(u32 base, u32 archive_no, Bytes& out, std::string& error, bool mapEffects = false);

// The battle camera's three framings (near, middle, far), records 0 to 2:
// looking down at 45 degrees from the south.
std::vector<CameraRecord> DemoBattleCameras();
// The demo map made a battle map: the battle grid, a flat floor under the
// whole grid as its only hit (no wall across the field), the battle
// camera's framings, and the sun (DEMO_BATTLE_SUN) with its textures.
std::vector<CdDarEntry> DemoBattleMap(u32 base, bool mapEffects = false);

bool BuildDemoBattleMapArchive(u32 base, u32 archive_no, Bytes& out, std::string& error, bool mapEffects = false);

// The world map's scene (map 320): the battle map with a wide ground of
// DEMO_WORLD_TILES square tiles DEMO_WORLD_TILE units a side (texture
// DEMO_WORLD_GROUND_TEX, archive entry DEMO_WORLD_GROUND_ENTRY from the base)
// in place of the board, and framings (records 0 to 2, as the battle
// camera reads them) that look down on it steeply from afar.
constexpr int DEMO_WORLD_TILES = 16, DEMO_WORLD_TILE = 250;
constexpr u32 DEMO_WORLD_GROUND_TEX = 0x1012, DEMO_WORLD_GROUND_ENTRY = DEMO_ENTRY_NUM + 2;
ModelDesc DemoWorldGround();
std::vector<CdDarEntry> DemoWorldMap(u32 base, bool mapEffects = false);
bool BuildDemoWorldMapArchive(u32 base, u32 archive_no, Bytes& out, std::string& error, bool mapEffects = false);

// ---- loose files

// One file of a map as it lies on the development host, its path relative
// to the host directory.
struct LooseFile {
    std::string path;
    Bytes bytes;
};

// Map file X of map p, and archive file X of map p.
std::string LoosePath(const std::string& p, const std::string& x);
std::string LooseDarPath(const std::string& p, const std::string& x);

// An object list: a comment line, then one model name a line (CR LF ends).
Bytes BuildObjectList(const std::vector<std::string>& names);

// The demo map as loose files under prefix p: group info, map model with its
// texture archive (one entry, `tex_no`), sky, lights, event points, map
// elements, clouds, cameras, and one placed object named in the object list.
bool BuildLooseDemoMap(const std::string& p, u32 tex_no, std::vector<LooseFile>& out, std::string& error);

}  // namespace mk
