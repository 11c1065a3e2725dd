/*
 * Holds the battle's cell lattice in one heap block and answers questions about it. Loading fills
 * kinds, base heights and default attributes from the grid records, or plain earth without them,
 * and then derives the step to each neighbour, so that pass has to come last. Lookups index those
 * tables by row and column, while conversions to and from world positions ask the map grid first
 * and fall back on arithmetic with the stored offsets. SlgGrid_Init must run before SlgGrid_SetUp,
 * which returns at once when there is no block; SlgGrid_Quit ends the cycle.
 */
#include "src/game/slg/slg_grid.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/game/g_map_element.h"
#include "src/game/g_map_table.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_grid_draw.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/map3d/debug/io.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr u32 GRID_AREA_FILTER_COLOR = 0x00705020;
constexpr float GRID_CELL = 100.0f;
// The inverse of GRID_CELL, so the two have to change together.
constexpr float GRID_SCALE = 0.01f;
// World units per height level. Up is negative y here: level 2 lies at y = -50, and GRID_LIFT is
// subtracted to raise a point above the ground.
constexpr float GRID_LEVEL = 25.0f;
constexpr float GRID_LIFT = 2.5f;

// Null while no grid exists, which is why the lookups test it first and answer a neutral value.
SLGGRID_WORK* grid_work;

// The cast turns a negative coordinate into a large one (-1 becomes 255), so one compare rejects
// both ends. The bound is the array size of 80, not the loaded grid's size: on a 20 x 20 grid,
// cell (30, 30) still passes.
inline bool InArrays(const SLGGRID_POS* pos) {
    return pos && static_cast<u8>(pos->v) < SLGGRID_NUM && static_cast<u8>(pos->h) < SLGGRID_NUM;
}
inline int Index(const SLGGRID_POS* pos) { return pos->v * SLGGRID_NUM + pos->h; }

// Overwrites grid_work without freeing it, so callers release an old block first. The clearing
// matters: it marks the area slots unused and gives each cell kind 0 (no cell) until data are
// read.
void WorkSetUp() {
    grid_work = static_cast<SLGGRID_WORK*>(zuMalloc(sizeof(SLGGRID_WORK)));
    std::memset(static_cast<void*>(grid_work), 0, sizeof(SLGGRID_WORK));
    grid_work->edge = SlgGrid_GetEdgeData(SLGGRID_EDGE_TYPE_SYSTEM);
    grid_work->tile = SlgGrid_GetTileData(SLGGRID_EDGE_TYPE_SYSTEM);
    grid_work->grid_area_filter_color = GRID_AREA_FILTER_COLOR;
}

// Eight bytes as one word.
inline u64 Word(const u8* p) {
    u64 w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

constexpr u64 BYTE_ONES = 0x0101010101010101ull;
constexpr u64 BYTE_LOW7 = 0x7F7F7F7F7F7F7F7Full;
constexpr u64 BYTE_HIGH = 0x8080808080808080ull;

// 0xFF in each byte of `x` that is 0, else 0; no byte carries into the next.
inline u64 ZeroBytes(u64 x) { return ((~(((x & BYTE_LOW7) + BYTE_LOW7) | x | BYTE_LOW7)) >> 7) * 0xFF; }

// a - b in each byte, modulo 256, without borrows between bytes.
inline u64 SubBytes(u64 a, u64 b) { return ((a | BYTE_HIGH) - (b & ~BYTE_HIGH)) ^ ((a ^ ~b) & BYTE_HIGH); }

// The neighbour steps of eight cells: -100 where the neighbour's kind is
// none, 4 where only fliers enter it (SlgGrid_IsFlyUnitOnly), else the
// neighbour's height less the cell's, as a byte.
inline u64 NeighbourSteps(u64 kind, u64 next, u64 here) {
    const u64 none = ZeroBytes(kind ^ (BYTE_ONES * SLG_MAP_TYPE_NONE));
    const u64 fly =
        ZeroBytes(kind ^ (BYTE_ONES * SLG_MAP_TYPE_WATER)) | ZeroBytes(kind ^ (BYTE_ONES * SLG_MAP_TYPE_SKY));
    // The masks of none and fly cannot overlap, as a byte holds one kind, so OR joins them. The
    // height difference is masked out wherever a forced value stands.
    const u64 forced = (none & (BYTE_ONES * static_cast<u8>(-100))) | (fly & (BYTE_ONES * 4));
    return forced | (SubBytes(next, here) & ~(none | fly));
}

// Copies the cells of the battle grid data that lie wholly inside `size`
// bytes; a grid beyond the arrays or records past the data are cut there.
void ReadGridData(const u8* data, u32 size) {
    GRID_HEADER_ head;
    if (size < sizeof head) {
        std::fprintf(stderr, "SlgGrid: grid data of %u bytes has no header\n", size);
        return;
    }
    std::memcpy(&head, data, sizeof head);
    int w = head.w, h = head.h;
    if (w < 0 || h < 0 || w > SLGGRID_NUM || h > SLGGRID_NUM) {
        std::fprintf(stderr, "SlgGrid: grid of %d x %d cells cut to %d x %d\n", head.w, head.h, SLGGRID_NUM,
                     SLGGRID_NUM);
        w = w < 0 ? 0 : (w > SLGGRID_NUM ? SLGGRID_NUM : w);
        h = h < 0 ? 0 : (h > SLGGRID_NUM ? SLGGRID_NUM : h);
    }
    // Stored before the records are read, so a grid whose records are refused or end early still
    // has its size; the cells not reached keep what the block held, kind 0 after WorkSetUp.
    grid_work->grid_num_x = w;
    grid_work->grid_num_z = h;
    if (head.offset < 0 || head.grid_size < 0) {
        std::fprintf(stderr, "SlgGrid: grid records at %d, %d bytes each: none read\n", head.offset, head.grid_size);
        return;
    }
    // Worked in 64 bits so that large header values cannot wrap past the size check. With offset
    // 32, 6 bytes per record and 20 rows, the record of x = 1, z = 0 starts at 32 + 6 * 20 = 152.
    for (int x = 0; x < w; x++) {
        for (int z = 0; z < h; z++) {
            // A column holds all the file's rows, also those cut off here.
            const u64 at = u64(u32(head.offset)) + u64(u32(head.grid_size)) * (u64(x) * u64(u32(head.h)) + u64(z));
            if (at + sizeof(GRID_DATA_) > size) {
                std::fprintf(stderr, "SlgGrid: grid records past %u bytes of data not read\n", size);
                return;
            }
            GRID_DATA_ rec;
            std::memcpy(&rec, data + at, sizeof rec);
            // The file counts rows towards larger z, the grid towards smaller z, so rows are
            // turned over: with h = 20, file row 0 lands in grid row 19.
            const int i = (h - 1 - z) * SLGGRID_NUM + x;
            grid_work->grid_type[i] = static_cast<s8>(rec.type & 0xFF);
            grid_work->grid_height_base[i] = static_cast<s8>(rec.height & 0xFF);
            grid_work->grid_atr[i].type = static_cast<s8>(rec.attribute & 0xFF);
            grid_work->grid_atr[i].type_default = static_cast<s8>(rec.attribute & 0xFF);
        }
    }
}

// Without grid data the mode is ignored and the map cell's own use flag decides. With data the
// modes differ in how they treat path and event kinds; kind 0 is refused by all four of them,
// while an unknown mode accepts any cell inside the arrays.
int CheckUseMain(const SLGGRID_POS* pos, int mode) {
    if (!grid_work) return 0;
    if (!grid_work->is_mapgrid) {
        const CellInfo* cell = pos ? SlgGrid_GetCellInfo(pos) : nullptr;
        return cell ? cell->use : 0;
    }
    if (!InArrays(pos)) return 0;
    const int k = grid_work->grid_type[Index(pos)];
    switch (mode) {
    case GRID_NORMAL:
        return (k == SLG_MAP_TYPE_NONE || k == SLG_MAP_TYPE_PATH2 || k == SLG_MAP_TYPE_PATH ||
                k == SLG_MAP_TYPE_EVENT) ? 0 : 1;
    case GRID_PATH:
        return (k == SLG_MAP_TYPE_NONE || k == SLG_MAP_TYPE_EVENT) ? 0 : 1;
    case GRID_PATH_ONLY:
        return (k == SLG_MAP_TYPE_PATH2 || k == SLG_MAP_TYPE_PATH) ? 1 : 0;
    case GRID_EVENT:
        return k == SLG_MAP_TYPE_NONE ? 0 : 1;
    default:
        return 1;
    }
}

}  // namespace

SLGGRID_WORK* SlgGrid_GetWork() { return grid_work; }

// The area data pointer lives in the block, so it can only be stored after WorkSetUp, and the
// check comes after that.
void SlgGrid_Init() {
    if (grid_work) zuFree(grid_work);
    WorkSetUp();
    grid_work->area_data = DarDataAddress(SLGGRID_AREA_DATA_ID);
    SlgGrid_AreaDataCheck();
}

void SlgGrid_SetUp() {
    if (!grid_work) return;
    // These counts stand only if the grid data are too short for a header; otherwise
    // MapGridInitMain replaces them.
    grid_work->grid_num_x = gMapGridGetGridNumX();
    grid_work->grid_num_z = gMapGridGetGridNumZ();
    grid_work->grid_brightness_scale = 0.0f;
    SlgGrid_SetAttributeDisplayFlag(0);
    zuFVec start = {0, 0, 0, 0};
    gMapGridGetStartPosition(&start);
    // Has to precede the row offset below, which uses the final grid_num_z.
    SlgGrid_MapGridInit();
    grid_work->offset_gpos.h = static_cast<s8>(static_cast<int>((start.x - 50.0f) * GRID_SCALE));
    // The offset is the world position of cell (0, 0) in whole cells, with the row sign reversed.
    // A start z of 950 gives (950 + 50) / 100 = 10; a start z of -1050 with 20 rows gives -(2000 -
    // 1050 + 50) / 100 = -10.
    if (start.z > 50.0f)
        grid_work->offset_gpos.v = static_cast<s8>(static_cast<int>((start.z + 50.0f) * GRID_SCALE));
    else
        grid_work->offset_gpos.v = static_cast<s8>(
            static_cast<int>(-(static_cast<float>(grid_work->grid_num_z) * GRID_CELL + start.z + 50.0f) * GRID_SCALE));
    SlgTask_AddTaskMain(SLG_TASK_PRI_3D_POST, SlgGrid_Exec, nullptr, "SlgGrid_Exec");
    SlgTask_AddTurnEndTaskMain(0, _slggrid_atr_exec, nullptr, "_slggrid_atr_exec");
}

void SlgGrid_Quit() {
    if (!grid_work) return;
    // Areas are reset while the block still exists, since they are stored inside it.
    for (int i = 0; i < SLGGRID_AREA_SLOT_NUM; i++)
        if (grid_work->be[i]) _reset_gridwork(&grid_work->gwork[i]);
    SlgGrid_SetAttributeDisplayFlag(0);
    zuFree(grid_work);
    grid_work = nullptr;
}

void SlgGrid_MapGridInitForDebug(int map_id) {
    if (grid_work) zuFree(grid_work);
    WorkSetUp();
    void* data = nullptr;
    char name[128] = "";
    // With -1, a refused prefix, a name too long for the buffer or a file that does not load, data
    // stays null and the grid becomes plain earth sized by the map grid.
    if (map_id != -1) {
        // The prefix names a host file: one with a separator or ".." is refused.
        const char* prefix = map_id >= 0 && map_id < MAP_TABLE_NUM ? gMapGetScenePrefix(map_id) : "";
        if (!prefix[0] || std::strpbrk(prefix, "/\\:") || std::strstr(prefix, "..")) {
            std::fprintf(stderr, "SlgGrid: map %d has no usable scene prefix\n", map_id);
        } else if (std::snprintf(name, sizeof name, "works/conv/slg/mapgrid/%s.meg", prefix) <
                   static_cast<int>(sizeof name)) {
            data = Load0(name);
        }
    }
    MapGridInitMain(data, data ? static_cast<u32>(Load0Size(name)) : 0);
    // The records were copied into the block, so the file buffer is no longer needed.
    if (data) zuFree(data);
}

void SlgGrid_MapGridQuitForDebug() {
    if (grid_work) zuFree(grid_work);
    grid_work = nullptr;
}

void SlgGrid_MapGridInit() {
    void* data = gMapGridGetEditerData();
    MapGridInitMain(data, gMapElementLimit(data, 0));
}

void MapGridInitMain(const void* data, u32 size) {
    if (!grid_work) return;
    if (data) {
        grid_work->is_mapgrid = 1;
        ReadGridData(static_cast<const u8*>(data), size);
    } else {
        grid_work->is_mapgrid = 0;
        grid_work->grid_num_x = gMapGridGetGridNumX();
        grid_work->grid_num_z = gMapGridGetGridNumZ();
        std::memset(grid_work->grid_type, SLG_MAP_TYPE_EARTH, sizeof grid_work->grid_type);
    }
    // Height step to each neighbour: -100 towards no cell, 4 towards a cell
    // only fliers enter, else the climb.
    // This runs for every cell of every grid loaded, so eight cells are
    // worked out at once, a byte each of a 64-bit word. The rows are copied
    // with a kind-0 cell either side: a neighbour outside the arrays reads as
    // kind 0, as the getters answer there, so its step is -100.
    const int nz = grid_work->grid_num_z < SLGGRID_NUM ? grid_work->grid_num_z : SLGGRID_NUM;
    const int nx = grid_work->grid_num_x < SLGGRID_NUM ? grid_work->grid_num_x : SLGGRID_NUM;
    // Also keeps a negative count from becoming a huge size_t in the memset and memcpy below.
    if (nx <= 0) return;
    // 80 cells, one pad cell on either side, rounded up to 88. The last word read towards the east
    // starts at 1 + 1 + 72 = 74 and ends at byte 81, inside the row.
    constexpr int PAD_W = (SLGGRID_NUM + 2 + 7) / 8 * 8;
    u8 kinds[SLGGRID_NUM][PAD_W], heights[SLGGRID_NUM][PAD_W];
    std::memset(kinds, SLG_MAP_TYPE_NONE, sizeof kinds);
    std::memset(heights, 0, sizeof heights);
    for (int v = 0; v < SLGGRID_NUM; v++) {
        std::memcpy(&kinds[v][1], grid_work->grid_type + v * SLGGRID_NUM, SLGGRID_NUM);
        std::memcpy(&heights[v][1], grid_work->grid_height_base + v * SLGGRID_NUM, SLGGRID_NUM);
    }
    // The order must match SLG_DIR_NORTH, SOUTH, WEST, EAST, because SlgGrid_GetDirHeight uses the
    // direction as the index.
    static const s8 step_of[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int d = 0; d < 4; d++) {
        const int dv = step_of[d][0], dh = step_of[d][1];
        for (int v = 0; v < nz; v++) {
            s8* out = grid_work->grid_height[d] + v * SLGGRID_NUM;
            const int nv = v + dv;
            if (nv < 0 || nv >= SLGGRID_NUM) {
                std::memset(out, -100, static_cast<size_t>(nx));
                continue;
            }
            u8 row[PAD_W];
            for (int h = 0; h < SLGGRID_NUM; h += 8) {
                const u64 step = NeighbourSteps(Word(&kinds[nv][1 + dh + h]), Word(&heights[nv][1 + dh + h]),
                                                Word(&heights[v][1 + h]));
                std::memcpy(row + h, &step, 8);
            }
            // All 80 columns were worked out, but only the nx columns of the grid are stored.
            std::memcpy(out, row, static_cast<size_t>(nx));
        }
    }
}

int SlgGrid_GetGridKind(const SLGGRID_POS* pos) {
    if (!grid_work || !InArrays(pos)) return 0;
    return grid_work->grid_type[Index(pos)];
}

// Changes the kind alone. The neighbour steps keep the values worked out at load until
// MapGridInitMain runs again.
void SlgGrid_SetGridKind(const SLGGRID_POS* pos, int kind) {
    if (!grid_work || !InArrays(pos)) return;
    grid_work->grid_type[Index(pos)] = static_cast<s8>(kind);
}

int SlgGrid_IsFlyUnitOnly(int kind) { return (kind == SLG_MAP_TYPE_WATER || kind == SLG_MAP_TYPE_SKY) ? 1 : 0; }

// Water counts as well as sky: the test is whether only fliers enter the cell.
int SlgGrid_IsSkyGrid(const SLGGRID_POS* pos) { return SlgGrid_IsFlyUnitOnly(SlgGrid_GetGridKind(pos)); }

int SlgGrid_IsSkyGridFromWorldPos(const zuFVec* pos) {
    SLGGRID_POS g;
    SlgGrid_GetGridPos(&g, pos);
    return SlgGrid_IsSkyGrid(&g);
}

namespace {
// The last ground height answered: the answer off the map. It lives for the
// whole run, as the map scene's circle shadows expect.
float last_height = 0.0f;

constexpr float POINT_IN_TOLERANCE = -1.0f / 65536.0f;

inline zuFVec Sub3(const zuFVec& a, const zuFVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
inline zuFVec Cross3(const zuFVec& a, const zuFVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
inline float Dot3(const zuFVec& a, const zuFVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// y of the plane (a, b, c, d) at (x, z); false for a vertical plane.
bool PlaneY(const zuFVec& p, const zuFVec* pos, float* y) {
    if (p.y == 0.0f) return false;
    *y = -(p.x * pos->x + p.z * pos->z + p.w) / p.y;
    return true;
}
}  // namespace

// Each cross product of an edge with the line to the point is normal to the plane, and its sign
// tells the side. Inside, all three point the same way, whichever way the vertices wind. For
// (0,0,0), (100,0,0), (0,0,100), the point (10,0,10) gives y parts -1000, -8000, -1000; the point
// (100,0,100) gives -10000 then +10000 and fails.
int is_point_in_triangle(const zuFVec* verts, const zuFVec* pos) {
    zuFVec k[3];
    for (int i = 0; i < 3; i++)
        k[i] = Cross3(Sub3(verts[(i + 1) % 3], verts[i]), Sub3(*pos, verts[i]));
    return Dot3(k[0], k[1]) > POINT_IN_TOLERANCE && Dot3(k[0], k[2]) > POINT_IN_TOLERANCE &&
                   Dot3(k[1], k[2]) > POINT_IN_TOLERANCE
               ? 1
               : 0;
}

int is_point_in_quad(const zuFVec* verts, const zuFVec* pos) {
    zuFVec k[4];
    for (int i = 0; i < 4; i++)
        k[i] = Cross3(Sub3(verts[(i + 1) % 4], verts[i]), Sub3(*pos, verts[i]));
    return Dot3(k[0], k[1]) > POINT_IN_TOLERANCE && Dot3(k[0], k[2]) > POINT_IN_TOLERANCE &&
                   Dot3(k[0], k[3]) > POINT_IN_TOLERANCE && Dot3(k[1], k[2]) > POINT_IN_TOLERANCE
               ? 1
               : 0;
}

float SlgGrid_GetHeightFromPos(const zuFVec* pos) {
    if (!grid_work || !pos) return 0.0f;
    zuFVec at = *pos;
    CellInfo* cell = gMapGridGetCellInfoFromPos(&at);
    if (!cell) return last_height;
    zuFVec v[4], planes[2];
    gMapGridCellGetVertices(cell, v);
    if (gMapGridCellGetPlanes(cell, planes) < 1) return last_height;
    // A vertical plane has no height over (x, z): keep the last answer.
    float y0;
    if (!PlaneY(planes[0], pos, &y0)) return last_height;
    float y = y0;
    // A triangle cell has two planes. The swap on is_reverse makes vertices 0..2 the triangle that
    // belongs to planes[0].
    if (cell->is_triangle) {
        if (cell->is_reverse) {
            const zuFVec r[4] = {v[1], v[0], v[3], v[2]};
            for (int i = 0; i < 4; i++) v[i] = r[i];
        }
        // The point is put on the first plane, because the test works in three dimensions and
        // expects it there. Inside the triangle y0 stands; outside, the second plane gives the
        // height.
        const zuFVec p = {pos->x, y0, pos->z, 0.0f};
        if (!is_point_in_triangle(v, &p) && !PlaneY(planes[1], pos, &y)) return last_height;
    }
    last_height = y;
    return y;
}

// Off the arrays the answer is 0, which cannot be told from a real level 0.
int SlgGrid_GetHeight(const SLGGRID_POS* pos) {
    if (!grid_work || !InArrays(pos)) return 0;
    return grid_work->grid_height_base[Index(pos)];
}

// A bad cell or direction answers -100, the same as a step towards no cell, so callers need only
// one test.
int SlgGrid_GetDirHeight(const SLGGRID_POS* pos, int dir) {
    if (!grid_work || !InArrays(pos) || dir < 0 || dir > 3) return -100;
    return grid_work->grid_height[dir][Index(pos)];
}

int SlgGrid_GetHeightDiff(const SLGGRID_POS* pos1, const SLGGRID_POS* pos2) {
    return std::abs(SlgGrid_GetHeight(pos1) - SlgGrid_GetHeight(pos2));
}

int SlgGrid_GetNumsV() { return grid_work ? grid_work->grid_num_z : 0; }
int SlgGrid_GetNumsH() { return grid_work ? grid_work->grid_num_x : 0; }

CellInfo* SlgGrid_GetCellInfo(const SLGGRID_POS* pos) {
    if (!grid_work || !pos) return nullptr;
    // The map grid counts rows the other way: with 20 rows, v = 0 asks for row 19.
    CellInfo* cell = gMapGridGetCellInfo(pos->h, static_cast<s8>(grid_work->grid_num_z - 1 - pos->v));
    return (cell && cell->use) ? cell : nullptr;
}

int SlgGrid_CheckUse(const SLGGRID_POS* pos) { return CheckUseMain(pos, GRID_NORMAL); }
int SlgGrid_CheckCursorMove(const SLGGRID_POS* pos) { return CheckUseMain(pos, GRID_PATH); }
int SlgGrid_CheckCursorMoveOnly(const SLGGRID_POS* pos) { return CheckUseMain(pos, GRID_PATH_ONLY); }
int SlgGrid_CheckUseForEvent(const SLGGRID_POS* pos) { return CheckUseMain(pos, GRID_EVENT); }

// Fliers still need a usable cell; being airborne only lifts the ban on water and sky.
int SlgGrid_IsUnitEnter(int unit_index, const SLGGRID_POS* pos) {
    if (!SlgGrid_CheckUse(pos)) return 0;
    if (SlgUnit_IsAirUnit(unit_index)) return 1;
    return SlgGrid_IsSkyGrid(pos) ? 0 : 1;
}

void SlgGrid_GetMapOffsetPos(SLGGRID_POS* dest_gpos, zuFVec* dest_pos) {
    if (!grid_work) return;
    if (dest_gpos) *dest_gpos = grid_work->offset_gpos;
    if (dest_pos) *dest_pos = grid_work->offset_pos;
}

// The pointer leads into the grid block and dies with it in SlgGrid_Quit or a new SlgGrid_Init.
SLGGRID_ATR* SlgGrid_GetGridAttributeInfo(const SLGGRID_POS* pos) {
    if (!grid_work || !InArrays(pos)) return nullptr;
    return &grid_work->grid_atr[Index(pos)];
}

void SlgGrid_GetWorldPos(zuFVec* dest, const SLGGRID_POS* pos) {
    if (!grid_work || !dest || !pos) return;
    if (CellInfo* cell = SlgGrid_GetCellInfo(pos)) {
        zuFVec v[4];
        gMapGridCellGetVertices(cell, v);
        *dest = v[2];
        dest->y -= GRID_LIFT;
        return;
    }
    // No usable map cell: the position comes from the lattice alone, so cells off the map get one
    // too. With offsets h = -10 and v = 10 and no offset_pos, cell v = 3, h = 3 lies at x = 300 -
    // 1000 = -700, z = -300 - 1000 = -1300.
    const SLGGRID_WORK* g = grid_work;
    dest->x = pos->h * GRID_CELL + g->offset_gpos.h * GRID_CELL + g->offset_pos.x;
    dest->y = -GRID_LEVEL * static_cast<float>(SlgGrid_GetHeight(pos)) - GRID_LIFT;
    dest->z = -pos->v * GRID_CELL - g->offset_gpos.v * GRID_CELL + g->offset_pos.z;
    dest->w = 0.0f;
}

void SlgGrid_GetCenterWorldPos(zuFVec* dest, const SLGGRID_POS* pos) {
    if (!grid_work || !dest || !pos) return;
    SlgGrid_GetWorldPos(dest, pos);
    dest->x += 50.0f;
    dest->z -= 50.0f;
    // Moves the corner's height to the middle of a sloping cell, by 50 * (normal z - normal x). On
    // a flat cell that is 0 and only a second lift remains, so the centre is 5.0 above the ground
    // where the corner is 2.5. Without a cell neither is applied.
    if (CellInfo* cell = SlgGrid_GetCellInfo(pos)) {
        zuFVec n[2] = {};
        gMapGridCellGetNormals(cell, n);
        const zuFVec& nn = cell->is_triangle ? n[1] : n[0];
        dest->y -= (-nn.x * GRID_CELL * 0.5f + nn.z * GRID_CELL * 0.5f) + GRID_LIFT;
    }
}

void SlgGrid_GetWorldPosOffset(zuFVec* dest, const SLGGRID_POS* pos, int v_offset, int h_offset) {
    if (!pos) return;
    const SLGGRID_POS p = {static_cast<s8>(pos->v + v_offset), static_cast<s8>(pos->h + h_offset)};
    SlgGrid_GetWorldPos(dest, &p);
}

void SlgGrid_GetCenterWorldPosOffset(zuFVec* dest, const SLGGRID_POS* pos, int v_offset, int h_offset) {
    if (!pos) return;
    const SLGGRID_POS p = {static_cast<s8>(pos->v + v_offset), static_cast<s8>(pos->h + h_offset)};
    SlgGrid_GetCenterWorldPos(dest, &p);
}

void SlgGrid_GetGridPos(SLGGRID_POS* dest, const zuFVec* pos) {
    if (!grid_work || !dest || !pos) return;
    zuFVec p = *pos;
    int x = 0, z = 0;
    if (gMapGridGetPosFromWorldPos(&p, &x, &z)) {
        dest->h = static_cast<s8>(x);
        dest->v = static_cast<s8>(grid_work->grid_num_z - z - 1);
        return;
    }
    // Outside the map grid the position is divided into cells directly. With offsets h = -10 and v
    // = 10 and no offset_pos, x = -650 gives 350 / 100 = column 3, and z = -1350 gives -350 / 100,
    // negated to row 3.
    const SLGGRID_WORK* g = grid_work;
    const int tx = static_cast<int>(pos->x - g->offset_gpos.h * GRID_CELL + g->offset_pos.x);
    const int tz = static_cast<int>(pos->z + g->offset_gpos.v * GRID_CELL + g->offset_pos.z);
    dest->h = static_cast<s8>(tx / 100);
    dest->v = static_cast<s8>(-(tz / 100));
}

int SlgGrid_MakeSquarePosTable(zuFVec* dest, const SLGGRID_POS* pos) {
    CellInfo* cell = SlgGrid_GetCellInfo(pos);
    if (!cell || !dest) return 0;
    zuFVec v[4];
    gMapGridCellGetVertices(cell, v);
    // For a reversed cell both vertex pairs are swapped, the same reordering
    // SlgGrid_GetHeightFromPos applies.
    static const int order[2][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}};
    for (int i = 0; i < 4; i++) {
        dest[i] = v[order[cell->is_reverse][i]];
        dest[i].y -= GRID_LIFT;
    }
    return 1;
}

// A bad direction leaves dest equal to base and answers 0. The new cell is not checked against the
// grid: north of row 0 gives v = -1 and still answers 1.
int SlgGrid_GetDirOffsetPos(SLGGRID_POS* dest, const SLGGRID_POS* base, int dir) {
    static const s8 step[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    *dest = *base;
    if (dir < 0 || dir > 3) return 0;
    dest->v = static_cast<s8>(dest->v + step[dir][0]);
    dest->h = static_cast<s8>(dest->h + step[dir][1]);
    return 1;
}

// The longer axis wins and a tie goes to the rows: dv = 2, dh = -3 is west, dv = 2, dh = 2 is
// south.
int SlgGrid_GetPosDir(const SLGGRID_POS* source, const SLGGRID_POS* target) {
    const int dv = target->v - source->v, dh = target->h - source->h;
    if (dv != 0) {
        int dir = dv > 0 ? SLG_DIR_SOUTH : SLG_DIR_NORTH;
        if (dh != 0 && std::abs(dv) < std::abs(dh)) dir = dh > 0 ? SLG_DIR_EAST : SLG_DIR_WEST;
        return dir;
    }
    if (dh == 0) return SLG_DIR_INVALID;
    return dh > 0 ? SLG_DIR_EAST : SLG_DIR_WEST;
}

int SlgGrid_GetStrictPosDir(const SLGGRID_POS* source, const SLGGRID_POS* target) {
    // Refuses exact diagonals, and the same cell too, as 0 equals 0.
    if (std::abs(target->v - source->v) == std::abs(target->h - source->h)) return SLG_DIR_INVALID;
    return SlgGrid_GetPosDir(source, target);
}

// Only the axis of base_dir is considered, however far the target lies on the other one. A
// base_dir that is neither north nor south, SLG_DIR_INVALID included, takes the columns.
int SlgGrid_GetPosDir2Way(const SLGGRID_POS* source, const SLGGRID_POS* target, int base_dir) {
    if (base_dir == SLG_DIR_NORTH || base_dir == SLG_DIR_SOUTH) {
        if (target->v == source->v) return SLG_DIR_INVALID;
        return target->v > source->v ? SLG_DIR_SOUTH : SLG_DIR_NORTH;
    }
    if (target->h == source->h) return SLG_DIR_INVALID;
    return target->h > source->h ? SLG_DIR_EAST : SLG_DIR_WEST;
}

// Steps along rows plus steps along columns, without regard to obstacles: (2, 3) to (5, 1) is 3 +
// 2 = 5.
int SlgGrid_GetDist(const SLGGRID_POS* base, const SLGGRID_POS* at) {
    return std::abs(base->v - at->v) + std::abs(base->h - at->h);
}
