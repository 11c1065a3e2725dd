/*
 * Draws the battle grid's overlays: element textures, area tiles, outlines, boxes, point layers
 * and a blurred glow. SlgGrid_Exec advances the animation phases and queues draw tasks for the
 * shown areas according to their draw type; the tasks then turn listed cells into triangle strips
 * or chained border lines. Glowing areas share one sequence, which marks the frame's alpha, draws
 * the tiles into it and then blurs and adds the result, so those tasks are queued in that order.
 * Element drawing keeps its geometry in display lists held by the grid work, which have to be
 * dropped when a cell's element changes. Outline styles sit in two tables with a common index, and
 * the accessors at the end edit the entry picked by SlgGrid_SetEdgeType.
 */
#include "src/game/slg/slg_grid_draw.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/g_bspline.h"
#include "src/game/g_edge_filter.h"
#include "src/game/g_map_grid.h"
#include "src/game/g_rcfilter.h"
#include "src/game/g_rcpk.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_task.h"
#include "src/gl/gl4zu.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_fake.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr float PI = 3.14159265359f;
constexpr float TWO_PI = 6.28318530718f;
// World y grows downwards, so a lift is subtracted from y. Outlines are lifted further than tiles,
// which keeps them in front of the tiles they surround.
constexpr float TILE_LIFT = 2.5f;
constexpr float EDGE_LIFT = 5.0f;
constexpr float POINT_LAYER_STEP = 20.0f;
constexpr float CUBE_INSET = 5.0f;
constexpr float CUBE_HEIGHT = 75.0f;
constexpr int ATTRIBUTE_MAP_ID = 343;
constexpr int GLOW_MAX = SLGGRID_AREA_SLOT_NUM;
// Control points that fit the record on the stack; a longer curve takes heap memory. A closed
// outline with 3 divisions needs 3n + 3 points, so up to 52 vertices stay on the stack.
constexpr int BEZIER_STACK_MAX = 160;
constexpr int GLOW_COPY_SIZE = 256;
constexpr int GLOW_SIZE = 128;
constexpr int GLOW_BLUR_PASSES = 21;
constexpr int MARK_ALPHA = 128;

// Style tables. Entries are changed in place by the tuning accessors and
// keep their animation phase for the whole run.
EDGE_DATA edge_data_table[SLGGRID_EDGE_TYPE_NUM] = {
    {1, 1, 1, 1, 0, 3, 0, 0, 0, 5, 1.0f, 0.0f, 0, {1.0f, 1.0f, 1.0f, 0.999999f}},
    {1, 1, 1, 0, 0, 3, 0, 0, 0, 3, 1.0f, 0.0f, 0, {1.0f, 0.2f, 0.2f, 0.999999f}},
    {1, 1, 1, 1, 0, 6, 0, 0, 0, 3, 1.0f, 0.0f, 0, {1.0f, 0.2f, 0.2f, 0.999999f}},
    {1, 1, 1, 0, 0, 3, 0, 0, 0, 3, 1.0f, 0.0f, 0, {0.0f, 0.0f, 1.0f, 0.999999f}},
    {1, 1, 1, 0, 0, 3, 0, 0, 0, 3, 1.0f, 0.0f, 0, {0.2f, 0.6f, 1.0f, 0.9f}},
    {1, 1, 1, 1, 0, 3, 0, 0, 0, 4, 1.0f, 0.0f, 0, {0.0f, 0.0f, 1.0f, 0.999999f}},
    {1, 1, 1, 1, 0, 3, 0, 0, 0, 4, 1.0f, 0.0f, 0, {0.5f, 0.5f, 1.0f, 0.9f}},
    {1, 1, 1, 0, 0, 3, 0, 0, 0, 3, 1.0f, 0.0f, 0, {1.0f, 0.2f, 0.2f, 0.999999f}},
    {1, 1, 1, 0, 0, 3, 0, 0, 0, 3, 1.0f, 0.0f, 0, {0.2f, 0.6f, 1.0f, 0.9f}},
    {1, 1, 1, 1, 0, 6, 0, 0, 0, 3, 1.0f, 0.0f, 0, {1.0f, 0.2f, 0.2f, 0.999999f}},
    {1, 1, 1, 1, 0, 3, 0, 0, 0, 4, 1.0f, 0.0f, 0, {0.5f, 0.5f, 1.0f, 0.9f}},
    {1, 1, 1, 0, 0, 3, 0, 0, 0, 3, 1.0f, 0.0f, 0, {1.0f, 0.2f, 0.2f, 0.499999f}},
    {1, 1, 1, 0, 0, 3, 0, 0, 0, 3, 1.0f, 0.0f, 0, {0.2f, 1.0f, 0.2f, 0.999999f}},
};

// Shares its index with edge_data_table. Entries whose phase starts at PI run half a cycle out of
// step with those starting at 0.
TILE_DATA tile_data_table[SLGGRID_EDGE_TYPE_NUM] = {
    {1, 0, 0, _BLEND_FUNC_TYPE_ADD, 0, 2.0f, 0.0f, {1.0f, 0.0f, 0.0f, 0.2f}},
    {1, 0, 0, 0, 0, 2.0f, 0.0f, {1.0f, 0.4f, 0.4f, 0.5f}},
    {1, 0, 0, 0, 0, 2.0f, PI, {1.0f, 0.4f, 0.4f, 0.5f}},
    {1, 0, 0, 0, 0, 2.0f, 0.0f, {0.4f, 0.4f, 1.0f, 0.5f}},
    {1, 0, 0, 0, 0, 2.0f, 0.0f, {1.0f, 0.9f, 0.3f, 0.4f}},
    {1, 0, 0, 0, 0, 2.0f, PI, {0.4f, 0.4f, 1.0f, 0.5f}},
    {1, 0, 0, 0, 0, 2.0f, PI, {1.0f, 0.9f, 0.3f, 0.4f}},
    {1, 0, 0, 0, 0, 2.0f, 0.0f, {1.0f, 0.4f, 0.4f, 0.5f}},
    {1, 0, 0, 0, 0, 2.0f, 0.0f, {1.0f, 0.9f, 0.3f, 0.4f}},
    {1, 0, 0, 0, 0, 2.0f, PI, {1.0f, 0.4f, 0.4f, 0.5f}},
    {1, 0, 0, 0, 0, 2.0f, PI, {1.0f, 0.9f, 0.3f, 0.4f}},
    {1, 0, 0, 0, 0, 2.0f, 0.0f, {1.0f, 0.4f, 0.4f, 0.2f}},
    {1, 0, 0, 0, 0, 2.0f, 0.0f, {0.4f, 1.0f, 0.4f, 0.5f}},
};

// Colours for the plain tiles of _slggrid_draw_tile. There draw_color indexes this table, not the
// style tables, so its valid range is SLGGRID_COLOR_NUM.
const zuFVec tile_color_table[SLGGRID_COLOR_NUM] = {
    {0.0f, 0.0f, 1.0f, 0.3f},
    {1.0f, 0.0f, 0.0f, 0.3f},
    {0.0f, 1.0f, 0.0f, 0.3f},
    {0.0f, 0.0f, 0.0f, 0.0f},
};

zuFVec attribute_color_table[SLGGRID_ATTRIBUTE_TYPE_NUM] = {
    {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1},
};
zuFVec attribute_color_table_343[SLGGRID_ATTRIBUTE_TYPE_NUM] = {
    {0, 0, 0, 0}, {1, 1, 1, 1.4f}, {1, 1, 1, 1.2f}, {1, 1.2f, 1, 1.8f}, {1, 1, 1, 1.2f}, {1, 1, 1, 1.2f},
};

const u_int attribute_texture[SLGGRID_ATTRIBUTE_TYPE_NUM] = {
    0,
    SLGGRID_TEX_ATTR_FIRE,
    SLGGRID_TEX_ATTR_WIND,
    SLGGRID_TEX_ATTR_EARTH,
    SLGGRID_TEX_ATTR_THUNDER,
    SLGGRID_TEX_ATTR_WATER,
};

// Point layer alphas over one cycle of seven steps.
const float point_alpha_table[7] = {0.8f, 0.4f, 0.1f, 0.0f, 0.0f, 0.1f, 0.4f};

// Axis normals of the box faces.
const zuFVec cube_normal_table[6] = {
    {1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0},
};

// Open-side bits of a cell and the neighbour each one faces.
enum { OPEN_NORTH = 1, OPEN_SOUTH = 2, OPEN_EAST = 4, OPEN_WEST = 8, OPEN_ALL = 15 };
struct Side {
    int bit;
    s8 dv, dh;
    int c0, c1;   // corners of the border segment, in outline order
};
// The segments show how corners are numbered: 0 is south-west, 1 south-east, 2 north-west and 3
// north-east, where south is the larger v. Followed round a cell they give 0, 1, 3, 2, 0. Changing
// the corner order of a cell means changing this table, EmitQuad and the box sides in
// _slggrid_draw_cube together.
const Side sides[4] = {
    {OPEN_NORTH, -1, 0, 3, 2},
    {OPEN_SOUTH, 1, 0, 0, 1},
    {OPEN_EAST, 0, 1, 1, 3},
    {OPEN_WEST, 0, -1, 2, 0},
};

bool InArrays(int v, int h) { return v >= 0 && v < SLGGRID_NUM && h >= 0 && h < SLGGRID_NUM; }

zuFVec* AttributeColors() {
    return SlgGameWork_GetMapID() == ATTRIBUTE_MAP_ID ? attribute_color_table_343 : attribute_color_table;
}

// The offset added to an area's listed cells: the cursor in follow mode.
SLGGRID_POS AreaOffset(const SLGGRID_AREAINFO* area) {
    // In follow mode the listed cells are relative to the cursor. Without a cursor position they
    // are taken as they stand.
    if (area->bFollowCursor)
        if (const SLGGRID_POS* c = SlgCursor_GetPos()) return *c;
    return {0, 0};
}

SLGGRID_POS Shift(SLGGRID_POS p, SLGGRID_POS o) {
    return {static_cast<s8>(p.v + o.v), static_cast<s8>(p.h + o.h)};
}

CellInfo* MapCell(const SLGGRID_POS& p) {
    CellInfo* c = SlgGrid_GetCellInfo(&p);
    return c && c->use ? c : nullptr;
}

// Listed cells (offset added) the cursor may cover, marked on the 80 x 80
// arrays, so that each cell's neighbours are found at once.
struct AreaMarks {
    u8 mark[SLGGRID_NUM * SLGGRID_NUM];
    void Build(const SLGGRID_AREAINFO* area, SLGGRID_POS offset) {
        std::memset(mark, 0, sizeof mark);
        for (int i = 0; i < area->pos_nums; i++) {
            SLGGRID_POS q = Shift(area->pos[i], offset);
            if (InArrays(q.v, q.h) && SlgGrid_CheckCursorMove(&q)) mark[q.v * SLGGRID_NUM + q.h] = 1;
        }
    }
};

// Starts with all sides open and closes each one whose neighbour belongs to the area. With a cost
// map, a cost of 0 or more belongs, and so does -100; other negative costs stay outside. Without
// one, the marks decide, so they must have been built. A neighbour beyond the arrays leaves its
// side open. A lone cell gives 15; with a second cell to its east it gives 11.
int EdgeFlags(const SLGGRID_AREAINFO* area, const AreaMarks* marks, const SLGGRID_POS& p) {
    int flags = OPEN_ALL;
    for (const Side& s : sides) {
        const int v = p.v + s.dv, h = p.h + s.dh;
        if (!InArrays(v, h)) continue;
        const int i = v * SLGGRID_NUM + h;
        if (area->cost_map) {
            const s8 cost = area->cost_map[i];
            if (cost >= 0 || cost == -100) flags &= ~s.bit;
        } else if (marks->mark[i]) {
            flags &= ~s.bit;
        }
    }
    return flags;
}

// Open sides of a drawn cell: the area's borders and the map cell's walls.
int OpenSides(const SLGGRID_AREAINFO* area, const AreaMarks* marks, const SLGGRID_POS& p, const CellInfo* cell) {
    // The wall flags use the same bit values as the sides, so a wall shows a border even between
    // two cells of the same area.
    return EdgeFlags(area, marks, p) | static_cast<int>(cell->not_connect_flag);
}

void LiftedCorners(CellInfo* cell, float lift, zuFVec* v) {
    gMapGridCellGetVertices(cell, v);
    for (int k = 0; k < 4; k++) v[k].y -= lift;
}

// One cell as a restarted run of a triangle strip: corners 0, 1, 2, 3 (or
// 1, 0, 3, 2 for a mirrored cell) with texture corners u0..u1, v0..v1.
void EmitQuad(CellInfo* cell, float lift, float u0, float u1, float v0, float v1, const float* rgba) {
    zuFVec c[4];
    LiftedCorners(cell, lift, c);
    static const int order[2][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}};
    // Each corner keeps its texture coordinates in both rows: corner 0 has u0, v0 and corner 3 has
    // u1, v1 either way. Only the order of emission differs for a mirrored cell, so the two tables
    // must be changed together.
    const float uv[2][4][2] = {
        {{u0, v0}, {u0, v1}, {u1, v0}, {u1, v1}},
        {{u0, v1}, {u0, v0}, {u1, v1}, {u1, v0}},
    };
    const int r = cell->is_reverse ? 1 : 0;
    glColor4fv(rgba);
    for (int k = 0; k < 4; k++) {
        glTexCoord2f(uv[r][k][0], uv[r][k][1]);
        const zuFVec& p = c[order[r][k]];
        // The first two corners go in without drawing a triangle, so nothing connects this quad to
        // the one before it inside the same glBegin.
        if (k < 2) glVertex3fkc(p.x, p.y, p.z);
        else glVertex3f(p.x, p.y, p.z);
    }
}

// The atlas tile of a set of open sides, sampled inside its 64-texel square.
void AtlasTile(int open, float* u0, float* u1, float* v0, float* v1) {
    // The four bits pick one of 4 x 4 tiles. North and east open (5) give u = 0.25 and v = 0.25,
    // sampled from 65/256 to 127/256; the texel left out at each border keeps filtering from
    // picking up the next tile.
    const float u = ((open & 1) ? 0.25f : 0.0f) + ((open & 2) ? 0.5f : 0.0f);
    const float v = ((open & 4) ? 0.25f : 0.0f) + ((open & 8) ? 0.5f : 0.0f);
    *u0 = u + 1.0f / 256.0f;
    *u1 = u + 63.0f / 256.0f;
    *v0 = v + 1.0f / 256.0f;
    *v1 = v + 63.0f / 256.0f;
}

// Per-cell alpha for the tile drawers (null: the colour's own).
using CellAlpha = float (*)(const SLGGRID_AREAINFO* area, const SLGGRID_POS& p, void* data);

// One drawn cell: the atlas square of its open sides, in `rgba` (its alpha
// from `alpha_of` when given). Skips cells without a map cell or that the
// cursor may not cover.
void _draw_tile_one(const SLGGRID_AREAINFO* area, const AreaMarks* marks, const SLGGRID_POS& p, const float* rgba,
                    CellAlpha alpha_of, void* data) {
    CellInfo* cell = MapCell(p);
    if (!cell || !SlgGrid_CheckCursorMove(&p)) return;
    float u0, u1, v0, v1;
    AtlasTile(OpenSides(area, marks, p, cell), &u0, &u1, &v0, &v1);
    float c[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
    if (alpha_of) c[3] = alpha_of(area, p, data);
    EmitQuad(cell, TILE_LIFT, u0, u1, v0, v1, c);
}

// The shared tile loop: every listed cell plus the cursor in follow mode.
void DrawTiles(const SLGGRID_AREAINFO* area, const float* rgba, CellAlpha alpha_of = nullptr, void* data = nullptr) {
    // One set of marks serves every call and is rebuilt at the start, so an alpha callback must
    // not call DrawTiles itself.
    static AreaMarks marks;
    const SLGGRID_POS offset = AreaOffset(area);
    marks.Build(area, offset);
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < area->pos_nums; i++)
        _draw_tile_one(area, &marks, Shift(area->pos[i], offset), rgba, alpha_of, data);
    glEnd();
}

// Centre of an area: the cursor cell in follow mode, else the first cell.
bool AreaCentre(const SLGGRID_AREAINFO* area, zuFVec* centre) {
    // Fails only for an empty area that has no cursor to follow; the callers then leave out
    // whatever depends on the centre.
    SLGGRID_POS p;
    if (area->bFollowCursor && SlgCursor_GetPos()) p = *SlgCursor_GetPos();
    else if (area->pos_nums > 0) p = area->pos[0];
    else return false;
    *centre = {0, 0, 0, 1};
    SlgGrid_GetCenterWorldPos(centre, &p);
    return true;
}

// The GS compares depth only with greater or greater-or-equal, so nearer pixels carry the larger
// value. Fragments whose alpha is not above alpha_ref are dropped. Pair this with RestoreState,
// which does not undo all of it.
void TileState(u_int texture, float alpha_ref) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GEQUAL);
    glAlphaFunc(GL_GREATER, alpha_ref);
    glEnable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    if (texture) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

// Puts back blending, texturing, depth writing, distance alpha and the alpha reference. The alpha
// test, depth test and lighting stay as TileState set them, so a drawer that needs them otherwise
// has to set them itself.
void RestoreState() {
    glDisable(GL_DISTANCE_TO_ALPHA_PS2);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(1);
    _slggrid_set_blend_func(_BLEND_FUNC_TYPE_BLEND);
    glAlphaFunc(GL_GREATER, 0.0f);
}

const EDGE_DATA* EdgeStyle(const SLGGRID_AREAINFO* area) {
    return SlgGrid_GetEdgeData(area->draw_color);
}
const TILE_DATA* TileStyle(const SLGGRID_AREAINFO* area) {
    return SlgGrid_GetTileData(area->draw_color);
}

float AnimAlpha(const SLGGRID_AREAINFO* area, const SLGGRID_POS&, void*) {
    const TILE_DATA* t = TileStyle(area);
    // The colour's own alpha is the peak. With a cycle of 2 the phase spends 1 of it between 0 and
    // PI, where the tile fades in and out, and the other 1 where the sine is below zero.
    // DrawTileAnim has already returned when there is no style, so t is valid here.
    return t->color.w * std::sin(t->counter);
}

// The style's tiles fading in and out with its phase.
void DrawTileAnim(const SLGGRID_AREAINFO* area) {
    const TILE_DATA* t = TileStyle(area);
    if (!t) return;
    TileState(SLGGRID_TEX_TILE_ATLAS, 0.0f);
    _slggrid_set_blend_func(t->blending_mode);
    DrawTiles(area, &t->color.x, AnimAlpha);
    RestoreState();
}

// --- outlines --------------------------------------------------------------

struct Segments {
    // Owns the array and frees it on destruction. Pass it by reference or pointer, since a copy
    // would free the same memory twice; it stays null for an empty area.
    EdgeInfo* seg = nullptr;
    int num = 0;
    ~Segments() {
        if (seg) zuFree(seg);
    }
};

void CollectSegments(const SLGGRID_AREAINFO* area, Segments* out) {
    static AreaMarks marks;
    const SLGGRID_POS offset = AreaOffset(area);
    marks.Build(area, offset);
    if (area->pos_nums <= 0) return;
    // Room for the worst case of four open sides per cell, 40 records for 10 cells. This bound is
    // what lets the loop below append without checking.
    out->seg = static_cast<EdgeInfo*>(zuMalloc(static_cast<int>(sizeof(EdgeInfo)) * 4 * area->pos_nums));
    for (int i = 0; i < area->pos_nums; i++) {
        const SLGGRID_POS p = Shift(area->pos[i], offset);
        CellInfo* cell = MapCell(p);
        if (!cell || !SlgGrid_CheckCursorMove(&p)) continue;
        const int open = OpenSides(area, &marks, p, cell);
        for (const Side& s : sides) {
            if (!(open & s.bit)) continue;
            // Vertex indices are stored instead of positions, so DrawSmoothEdges can tell that two
            // segments meet by comparing integers.
            out->seg[out->num++] = {p, {cell->vertices[s.c0], cell->vertices[s.c1]}};
        }
    }
}

void DrawStraightEdges(const EDGE_DATA* e, const Segments& segs) {
    glDisable(GL_TEXTURE_2D);
    glColor4fv(&e->color.x);
    glBegin(GL_LINES);
    for (int i = 0; i < segs.num; i++) {
        zuFVec v[2];
        u16 idx[2] = {segs.seg[i].idx[0], segs.seg[i].idx[1]};
        gMapGridGetVerticesFromIndexArray(v, idx, 2);
        for (const zuFVec& p : v) glVertex3f(p.x, p.y - EDGE_LIFT, p.z);
    }
    glEnd();
}

int CellDist(const SLGGRID_POS& a, const SLGGRID_POS& b) { return std::abs(a.v - b.v) + std::abs(a.h - b.h); }

// Chains the segments into loops and draws each as a closed B-spline. A
// chain that finds no next segment before returning to its start is closed
// where it ends.
void DrawSmoothEdges(const EDGE_DATA* e, const Segments& segs) {
    if (segs.num <= 0) return;
    u8* used = static_cast<u8*>(zuCalloc(segs.num, 1));
    // Each segment adds one vertex after the starting one, so a chain through all of them needs
    // one entry more than there are segments.
    u16* loop = static_cast<u16*>(zuMalloc(static_cast<int>(sizeof(u16)) * (segs.num + 1)));
    zuFVec* pts = static_cast<zuFVec*>(zuMalloc(static_cast<int>(sizeof(zuFVec)) * (segs.num + 1)));
    for (int start = 0; start < segs.num; start++) {
        if (used[start]) continue;
        used[start] = 1;
        int n = 0;
        loop[n++] = segs.seg[start].idx[0];
        loop[n++] = segs.seg[start].idx[1];
        int cur = start;
        while (loop[n - 1] != loop[0]) {
            const u16 end = loop[n - 1];
            int best = -1, best_dist = 0;
            for (int j = 0; j < segs.num; j++) {
                if (used[j] || (segs.seg[j].idx[0] != end && segs.seg[j].idx[1] != end)) continue;
                // Where cells touch only at a corner, several unused segments meet at it. The one
                // whose cell is nearest to the current segment's cell wins: a side of the same
                // cell has distance 0, one of the diagonal cell has 2, so the outline stays on its
                // own cell instead of crossing over.
                const int d = CellDist(segs.seg[j].gpos, segs.seg[cur].gpos);
                if (best < 0 || d < best_dist) {
                    best = j;
                    best_dist = d;
                }
            }
            if (best < 0) break;
            used[best] = 1;
            // Segments may be stored in either direction, so the chain goes on from whichever end
            // does not match.
            loop[n++] = segs.seg[best].idx[0] == end ? segs.seg[best].idx[1] : segs.seg[best].idx[0];
            cur = best;
        }
        // A closed chain repeats its first vertex at the end. It is left out because the curve
        // builder closes the loop itself: a single cell gives 5 entries and 4 points.
        const int points = loop[n - 1] == loop[0] ? n - 1 : n;
        gMapGridGetVerticesFromIndexArray(pts, loop, points);
        for (int k = 0; k < points; k++) pts[k].y -= EDGE_LIFT;
        _make_and_draw_bezier(e, pts, points, e->div_num, 1);
    }
    zuFree(pts);
    zuFree(loop);
    zuFree(used);
}

// --- glow ------------------------------------------------------------------

zuScene* Scene() { return zu_scene_global_work.current; }

void SetAlphaReg(sceVif1Packet* pk, u_long alpha) {
    gRcPkBeginAD(pk);
    sceVif1PkAddGsAD(pk, GS_ALPHA_1, alpha);
    gRcPkEndAD(pk);
}

// Returns a texture that is both allocated and locked, or 0 with nothing held, as a failed lock
// frees it again.
u_int LockedTemporary(int w, int h) {
    const u_int t = TexTmpAlloc(w, h, 1, 0);
    if (!t) return 0;
    if (TexTmpLock(t) == 0) return t;
    TexTmpFree(t);
    return 0;
}

// The whole of texture `no` (after substitution) as a source rectangle, so
// that stretching it never samples the GS memory past its end; `fallback`
// when it is not loaded.
rcRect WholeTexture(u_int no, const rcRect& fallback) {
    const TexHeader* hp = TexAddress(TexFakeApplyT(no));
    if (!hp || TexW(hp) <= 0 || TexH(hp) <= 0) return fallback;
    return {0, 0, static_cast<short>(TexW(hp)), static_cast<short>(TexH(hp))};
}

// The packet is built in the EE's 16 KB scratchpad, so only one can be open there at a time.
// Drawers run it with SprPkExec and open it anew when they continue after other drawing.
void OpenScratchpad(sceVif1Packet* pk) {
    SprPkInit(1, 1, pk, reinterpret_cast<u_long128*>(0x70000000), 0x4000, nullptr, 0x4000);
}

// `passes` copies between two textures of `rect`'s size, each shifted a
// quarter pixel one way or the other so that the bilinear sampling averages
// neighbours; the texture holding the result.
u_int BlurBetween(sceVif1Packet* pk, u_int cur, u_int other, const rcRect* rect, int passes) {
    const int saved = gRcGetPixelOffset();
    // Each pass reads one texture and writes the other, then swaps them. After an odd number of
    // passes the result is in the second texture, after an even number in the first, so callers
    // must use the returned one. The offsets 12 and 4 lie evenly on both sides of 8, which keeps
    // the picture from drifting as it blurs. The pixel offset outlives the packet, so it is saved
    // and put back.
    for (int i = 0; i < passes; i++) {
        gRcPkChangeTarget(pk, other, 0);
        gRcSetPixelOffset(i % 2 == 0 ? 12 : 4);
        gRcPkTexDrawRectNoBlend(pk, rect, cur, rect, 1.0f, 1);
        std::swap(cur, other);
        SprPkFlush();
    }
    gRcSetPixelOffset(saved);
    return cur;
}

// Index values below 128 become alpha 128; the others are kept.
void _make_clut_127_to_128(u_int* clut, void*) {
    for (int i = 0; i < RC_CLUT_NUM; i++) clut[i] = static_cast<u_int>(i < MARK_ALPHA ? MARK_ALPHA : i) << 24;
}

void _slggrid_draw_tile_for_mask(const SLGGRID_AREAINFO* area) {
    static const float white[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    DrawTiles(area, white);
}

// Marks the attributed cells in the frame's alpha (0.5, below the 128 every
// other pixel is lifted to), so that the attribute textures draw there only.
void _slggrid_make_and_draw_mask(SLGGRID_WORK* g) {
    // This has to run before the tiles: it lifts the frame's alpha to 128 or more, and the tiles
    // then write their lower value into it. Colour writing is off for them, so the marks
    // themselves are not seen.
    gRcConvertColorFromAlpha(_make_clut_127_to_128, nullptr, GS_ALPHA_SOURCE_OVER, 0x00FFFFFF);
    glColorMask(0, 0, 0, 1);
    glDepthMask(0);
    TileState(SLGGRID_TEX_TILE_ATLAS, 0.0f);
    // List 0 holds the mask, which is free for this because attribute 0 has no texture; lists 1
    // and up hold the element textures.
    if (g->attr_dlists[0]) {
        glCallList(g->attr_dlists[0]);
    } else {
        SLGGRID_AREAINFO* areas[SLGGRID_ATTRIBUTE_TYPE_NUM - 1] = {};
        int got = 0;
        for (SLGGRID_AREAINFO*& a : areas)
            if ((a = SlgGrid_GetBlankAreaInfo())) got++;
        // Without five free slots the mask waits for a later frame.
        if (got == SLGGRID_ATTRIBUTE_TYPE_NUM - 1) {
            const int nv = SlgGrid_GetNumsV(), nh = SlgGrid_GetNumsH();
            for (int v = 0; v < nv; v++) {
                for (int h = 0; h < nh; h++) {
                    const SLGGRID_POS p = {static_cast<s8>(v), static_cast<s8>(h)};
                    const SLGGRID_ATR* atr = SlgGrid_GetGridAttributeInfo(&p);
                    if (!atr || atr->type < 1 || atr->type >= SLGGRID_ATTRIBUTE_TYPE_NUM || !MapCell(p)) continue;
                    // Each element gets an area of its own, type 1 in areas[0] and so on, so two
                    // neighbouring cells with different elements count as a border and not as one
                    // region.
                    SLGGRID_AREAINFO* a = areas[atr->type - 1];
                    a->pos[a->pos_nums++] = p;
                }
            }
            const u_int list = glGenLists(1);
            if (list) glNewList(list, GL_COMPILE_AND_EXECUTE);
            for (SLGGRID_AREAINFO* a : areas) {
                a->counter = 1.0f;
                SlgGrid_AddCalcMap(a);
                // EdgeFlags reads the cost map when there is one: -1 puts a cell outside the area
                // and 0 inside. The map has to be attached by the call above before it can be
                // filled.
                std::memset(a->cost_map, -1, SLGGRID_NUM * SLGGRID_NUM);
                for (int i = 0; i < a->pos_nums; i++) a->cost_map[a->pos[i].v * SLGGRID_NUM + a->pos[i].h] = 0;
                _slggrid_draw_tile_for_mask(a);
            }
            if (list) glEndList();
            // When no list could be made this stores 0. The mask has then been drawn directly, and
            // the next frame builds it again.
            g->attr_dlists[0] = list;
        }
        // The slots were borrowed for building only. They go back even when fewer than needed were
        // free, otherwise each frame would use up more of them.
        for (SLGGRID_AREAINFO* a : areas)
            if (a) _reset_gridwork(a);
    }
    RestoreState();
    glColorMask(1, 1, 1, 1);
}

void DeleteAttributeLists(SLGGRID_WORK* g) {
    // Zeroing the entries matters as much as freeing the lists, since a 0 is what makes the next
    // draw build them again.
    for (u32& l : g->attr_dlists) {
        if (l) glDeleteLists(l, 1);
        l = 0;
    }
}

}  // namespace

EDGE_DATA* SlgGrid_GetEdgeData(int type) {
    return type >= 0 && type < SLGGRID_EDGE_TYPE_NUM ? &edge_data_table[type] : nullptr;
}

TILE_DATA* SlgGrid_GetTileData(int type) {
    return type >= 0 && type < SLGGRID_EDGE_TYPE_NUM ? &tile_data_table[type] : nullptr;
}

// The first four arguments select A, B, C and D of the GS blend (A - B) * C + D, with 0 for
// source, 1 for frame and 2 for zero; C = 0 means source alpha. Blend is (Cs - Cd) * As + Cd, add
// is Cs * As + Cd, and darkness is (0 - Cd) * As + Cd. A type not listed leaves the previous
// blending in force.
void _slggrid_set_blend_func(int type) {
    switch (type) {
    case _BLEND_FUNC_TYPE_BLEND: glBlendFunc_PS2(0, 1, 0, 1, 0); break;
    case _BLEND_FUNC_TYPE_ADD: glBlendFunc_PS2(0, 2, 0, 1, 0); break;
    case _BLEND_FUNC_TYPE_SUB: glBlendFunc_PS2(2, 0, 0, 1, 0); break;
    case _BLEND_FUNC_TYPE_NEGATIVE: glBlendFunc_PS2(0, 1, 0, 2, 0); break;
    case _BLEND_FUNC_TYPE_BRIGHTNESS: glBlendFunc_PS2(1, 2, 0, 1, 0); break;
    case _BLEND_FUNC_TYPE_DARKNESS: glBlendFunc_PS2(2, 1, 0, 1, 0); break;
    default: break;
    }
}

// Gives the open sides of check_pos, which is a position on the map and not relative to the
// offset. The offset moves the listed cells only; with a cost map it has no effect, because the
// map is already laid out by position. A missing area or position answers all sides open.
int _check_edge_flag_from_area(const SLGGRID_AREAINFO* area, int pos_index, const SLGGRID_POS* offset,
                               const SLGGRID_POS* check_pos) {
    if (!area || !check_pos) return OPEN_ALL;
    static AreaMarks marks;
    const SLGGRID_POS o = offset ? *offset : SLGGRID_POS{0, 0};
    if (!area->cost_map) {
        marks.Build(area, o);
        // The cell itself closes nothing; another listed cell on the same
        // place would not touch it either.
        (void)pos_index;
    }
    return EdgeFlags(area, &marks, *check_pos);
}

int SlgGrid_Exec(void*) {
    SLGGRID_WORK* g = SlgGrid_GetWork();
    if (!g) return 0;
    const float dt = gGetDT();
    for (int i = 0; i < SLGGRID_EDGE_TYPE_NUM; i++) {
        TILE_DATA& t = tile_data_table[i];
        // One full turn takes `cycle` units of time: with a cycle of 2 and a step of 1/60 the
        // phase advances by about 0.052. A single subtraction brings it back into range as long as
        // the step is shorter than the cycle. The cycle divides, so it must not be 0.
        t.counter += TWO_PI / t.cycle * dt;
        if (t.counter > PI) t.counter -= TWO_PI;
        EDGE_DATA& e = edge_data_table[i];
        e.counter += TWO_PI / e.cycle * dt;
        if (e.counter > PI) e.counter -= TWO_PI;
    }
    if (g->enable_attribute_draw) gTaskAdd1(TID_3D, TLV_3D_0, _slggrid_draw_attribute, nullptr);

    SLGGRID_AREAINFO* glow[GLOW_MAX];
    int glow_num = 0;
    for (int i = 0; i < SLGGRID_AREA_SLOT_NUM; i++) {
        if (!g->be[i]) continue;
        SLGGRID_AREAINFO* a = &g->gwork[i];
        // Hidden areas age as well, so an area shown later does not start from 0 unless its
        // counter is reset. The counter drives the spreading tiles, the point layers and the
        // distance alpha.
        a->counter += dt;
        // The given-back glow area fades out below, not as a shown one.
        if (!a->bDraw || a == g->delay_release_area) continue;
        switch (a->draw_type) {
        case SLGGRID_DRAW_TYPE_NORMAL: gTaskAdd1(TID_3D, TLV_3D_GRID, _slggrid_draw_tile, a); break;
        case SLGGRID_DRAW_TYPE_CUBE: gTaskAdd1(TID_3D, TLV_3D_GRID, _slggrid_draw_cube, a); break;
        case SLGGRID_DRAW_TYPE_ADD_TILE: gTaskAdd1(TID_3D, TLV_3D_GRID, _slggrid_draw_tile_add, a); break;
        case SLGGRID_DRAW_TYPE_POINT: gTaskAdd1(TID_3D, TLV_3D_GRID, _slggrid_draw_tile_point, a); break;
        case SLGGRID_DRAW_TYPE_BRIGHTNESS:
            // Glowing areas are gathered first because they share one clearing and one blur pass.
            // GLOW_MAX equals the number of slots, so the array has room for all of them.
            if (glow_num < GLOW_MAX) glow[glow_num++] = a;
            break;
        case SLGGRID_DRAW_TYPE_EDGE: {
            const EDGE_DATA* e = EdgeStyle(a);
            const TILE_DATA* t = TileStyle(a);
            if (!e || !t) break;
            // _slggrid_area_draw_edge draws the style's tiles itself. Queuing them here too would
            // blend them twice, so this task is only for styles without a shown outline.
            if (t->is_display && !e->is_display) gTaskAdd1(TID_3D, TLV_3D_GRID, _slggrid_draw_tile_anim, a);
            if (e->is_display) gTaskAdd1(TID_3D, TLV_3D_GRID, _slggrid_area_draw_edge, a);
            break;
        }
        default: break;
        }
    }

    if (glow_num > 0) {
        // The order counts: the clearing leaves only alpha writable, the tiles then write their
        // marks, and the last task reads the marks, adds the glow and opens the masks again.
        gTaskAdd1(TID_3D, TLV_3D_GRID, _slggrid_area_clear_alpha, nullptr);
        for (int i = 0; i < glow_num; i++) gTaskAdd1(TID_3D, TLV_3D_GRID, _slggrid_draw_tile, glow[i]);
        gTaskAdd1(TID_3D, TLV_3D_GRID, _slggrid_area_draw_brightness, nullptr);
        g->grid_brightness_scale += 2.0f * dt;
        if (g->grid_brightness_scale > 1.0f) g->grid_brightness_scale = 1.0f;
    } else {
        // With no glowing area shown, the scale falls by 2 per unit of time, so a full glow is
        // gone after 0.5. The area given back keeps its slot and is still drawn meanwhile; it is
        // released only when the scale reaches 0, because the queued tile task still reads it.
        g->grid_brightness_scale -= 2.0f * dt;
        if (g->grid_brightness_scale <= 0.0f) {
            g->grid_brightness_scale = 0.0f;
            if (g->delay_release_area) _reset_gridwork(g->delay_release_area);
            g->delay_release_area = nullptr;
        } else {
            gTaskAdd1(TID_3D, TLV_3D_GRID, _slggrid_area_clear_alpha, nullptr);
            if (SLGGRID_AREAINFO* held = g->delay_release_area) {
                // Shrinks the held area quickly from wherever it had got to: a counter of 5 is cut
                // to 2 and becomes 1.2, and with a step of 1/60 the next call makes it 0.73.
                if (held->counter > 2.0f) held->counter = 2.0f;
                held->counter *= 0.6f;
                gTaskAdd1(TID_3D, TLV_3D_GRID, _slggrid_draw_tile, held);
            }
            gTaskAdd1(TID_3D, TLV_3D_GRID, _slggrid_area_draw_brightness, nullptr);
            if (g->grid_brightness_scale > 1.0f) g->grid_brightness_scale = 1.0f;
        }
    }

    if (g->enable_attribute_draw)
        gTaskAdd1(TID_3D, TLV_3D_0, _slggrid_restore_alpha_for_glare_filter, nullptr);
    gTaskAdd1(TID_3D, TLV_3D_GRID, _slggrid_restore_alpha_for_glare_filter, nullptr);
    return 0;
}

int _slggrid_draw_tile(void* data) {
    const SLGGRID_AREAINFO* area = static_cast<const SLGGRID_AREAINFO*>(data);
    // This range is smaller than that of the outline styles, because the colour comes from
    // tile_color_table.
    if (!area || area->draw_color < 0 || area->draw_color >= SLGGRID_COLOR_NUM) return 1;
    TileState(SLGGRID_TEX_TILE_ATLAS, 0.1f);
    glDepthMask(0);
    zuFVec centre;
    if (AreaCentre(area, &centre)) {
        glEnable(GL_DISTANCE_TO_ALPHA_PS2);
        glDistanceToAlpha_PS2(&centre.x, area->counter);
    }
    // An area with a display list of its own replays it; otherwise its tiles are built from the
    // listed cells on every draw.
    if (area->dlist) glCallList(area->dlist);
    else DrawTiles(area, &tile_color_table[area->draw_color].x);
    RestoreState();
    return 1;
}

namespace {

struct RingData {
    zuFVec centre;
    float t;
};

// Brightness of a cell in a ring that spreads with t. At t = 1 it reaches 1400 units: a cell 200
// away is capped at 0.5 and scaled by 100/200 to 0.25, and one at 1400 or more gets 0. At t = 0
// only the centre has any alpha. The centre returns early because the last step divides by the
// distance.
float RingAlpha(const SLGGRID_AREAINFO*, const SLGGRID_POS& p, void* data) {
    const RingData* r = static_cast<const RingData*>(data);
    zuFVec c = {0, 0, 0, 1};
    SlgGrid_GetCenterWorldPos(&c, &p);
    const float dx = c.x - r->centre.x, dy = c.y - r->centre.y, dz = c.z - r->centre.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d <= 0.0f) return 1.0f;
    float a = ((1250.0f * r->t + 150.0f) - d) * 0.3f * (0.02f * r->t);
    if (a < 0.0f) a = 0.0f;
    if (a > 0.5f) a = 0.5f;
    return a * 100.0f / d;
}

}  // namespace

int _slggrid_draw_tile_add(void* data) {
    const SLGGRID_AREAINFO* area = static_cast<const SLGGRID_AREAINFO*>(data);
    if (!area) return 1;
    RingData ring = {{0, 0, 0, 1}, area->counter};
    if (!AreaCentre(area, &ring.centre)) return 1;
    // With this alpha limit a cell shows only while RingAlpha gives more than 0.1. Since the
    // capped value falls as 50/d, cells 500 units away or further stay dark however large the
    // counter grows.
    TileState(0, 0.1f);
    _slggrid_set_blend_func(_BLEND_FUNC_TYPE_ADD);
    static const float white[4] = {1.0f, 1.0f, 1.0f, 0.3f};
    DrawTiles(area, white, RingAlpha, &ring);
    RestoreState();
    return 1;
}

int _slggrid_draw_tile_anim(void* data) {
    const SLGGRID_AREAINFO* area = static_cast<const SLGGRID_AREAINFO*>(data);
    if (area) DrawTileAnim(area);
    return 1;
}

int _slggrid_draw_tile_point(void* data) {
    const SLGGRID_AREAINFO* area = static_cast<const SLGGRID_AREAINFO*>(data);
    if (!area) return 1;
    TileState(SLGGRID_TEX_POINT, 0.1f);
    // The quads use the whole texture from 0 to 1, so clamping keeps filtering from bringing in
    // the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glDepthMask(0);
    const float s = area->counter * 6.0f;
    const int i = static_cast<int>(std::floor(s));
    const float f = s - static_cast<float>(i);
    const SLGGRID_POS offset = AreaOffset(area);
    glBegin(GL_TRIANGLE_STRIP);
    for (int k = 0; k < 3; k++) {
        // Layer k reads the alpha table k steps ahead and blends towards the next entry by f. A
        // counter of 0.25 gives s = 1.5: layer 0 mixes 0.4 and 0.1 to 0.25, and layer 1 mixes 0.1
        // and 0 to 0.05. As the counter grows, the brightest step passes from the top layer to the
        // bottom one. Adding 7 before the second remainder keeps the index valid for a negative
        // counter.
        const int a = ((i + k) % 7 + 7) % 7, b = (a + 1) % 7;
        const float rgba[4] = {1.0f, 1.0f, 1.0f, point_alpha_table[a] * (1.0f - f) + point_alpha_table[b] * f};
        for (int n = 0; n < area->pos_nums; n++) {
            CellInfo* cell = MapCell(Shift(area->pos[n], offset));
            const float lift = TILE_LIFT + POINT_LAYER_STEP * static_cast<float>(k);
            if (cell) EmitQuad(cell, lift, 0.0f, 1.0f, 0.0f, 1.0f, rgba);
        }
    }
    glEnd();
    RestoreState();
    return 1;
}

int _slggrid_draw_cube(void* data) {
    const SLGGRID_AREAINFO* area = static_cast<const SLGGRID_AREAINFO*>(data);
    if (!area) return 1;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // Flat shading takes a triangle's colour from its last vertex, so each pair of corners colours
    // the side it completes and the colour given to the first pair never shows.
    glShadeModel(GL_FLAT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GEQUAL);
    const SLGGRID_POS offset = AreaOffset(area);
    // Side faces in strip order: the colour and normal of the side each pair
    // of corners closes.
    static const int side_order[5] = {0, 1, 3, 2, 0};
    static const float side_color[5][3] = {{0, 1, 1}, {0, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 1, 0}};
    static const int side_normal[5] = {5, 5, 0, 4, 1};
    glBegin(GL_TRIANGLE_STRIP);
    for (int n = 0; n < area->pos_nums; n++) {
        CellInfo* cell = MapCell(Shift(area->pos[n], offset));
        if (!cell) continue;
        zuFVec bottom[4], top[4];
        gMapGridCellGetVertices(cell, bottom);
        for (int k = 0; k < 4; k++) {
            // Corners 0 and 2 are on the low x side and corners 0 and 1 on the low z side, so each
            // one moves inwards and boxes on neighbouring cells stay 10 units apart.
            bottom[k].x += (k == 0 || k == 2) ? CUBE_INSET : -CUBE_INSET;
            bottom[k].z += (k == 0 || k == 1) ? CUBE_INSET : -CUBE_INSET;
            top[k] = bottom[k];
            top[k].y -= CUBE_HEIGHT;
        }
        for (int s = 0; s < 5; s++) {
            const int k = side_order[s];
            glColor3fv(side_color[s]);
            glNormal3fv(&cube_normal_table[side_normal[s]].x);
            // The first pair only opens the strip; the four pairs after it each close one side,
            // and corner 0 comes again at the end to close the last.
            if (s == 0) {
                glVertex3fkc(top[k].x, top[k].y, top[k].z);
                glVertex3fkc(bottom[k].x, bottom[k].y, bottom[k].z);
            } else {
                glVertex3f(top[k].x, top[k].y, top[k].z);
                glVertex3f(bottom[k].x, bottom[k].y, bottom[k].z);
            }
        }
        glColor3f(1, 0, 0);
        // The top face is a strip of its own. Its normal is negative y, which points up here.
        glNormal3fv(&cube_normal_table[3].x);
        for (int k = 0; k < 4; k++) {
            if (k < 2) glVertex3fkc(top[k].x, top[k].y, top[k].z);
            else glVertex3f(top[k].x, top[k].y, top[k].z);
        }
    }
    glEnd();
    glShadeModel(GL_SMOOTH);
    return 1;
}

namespace {

void DrawOutline(const EDGE_DATA* e, const Segments& segs) {
    if (e->is_smooth) DrawSmoothEdges(e, segs);
    else DrawStraightEdges(e, segs);
}

// Limits each channel to one byte, since the caller shifts the channels side by side into one word
// and an excess would spill into the next; 0.2 becomes 51.
u_int ColorByte(float c) {
    const float v = c * 255.0f;
    return v <= 0.0f ? 0u : v >= 255.0f ? 255u : static_cast<u_int>(v);
}

// The outline drawn again into a half-size texture cleared to its colour
// (alpha 0), blurred there and laid over the frame.
void BlurOutline(const EDGE_DATA* e, const Segments& segs) {
    const short w = static_cast<short>(Scene()->width), h = static_cast<short>(Scene()->height);
    const u_int t1 = LockedTemporary(w / 2, h / 2);
    // The second texture is tried only after the first was obtained, so t2 alone tells whether
    // both exist. Without both, the outline is simply left unblurred.
    const u_int t2 = t1 ? LockedTemporary(w / 2, h / 2) : 0;
    if (!t2) {
        if (t1) TexTmpFree(t1);
        return;
    }
    const rcRect page = {0, 0, w, h};
    const rcRect half = {0, 0, static_cast<short>(w / 2), static_cast<short>(h / 2)};
    sceVif1Packet pk;
    OpenScratchpad(&pk);
    gRcPkPush(&pk);
    gRcPkChangeTarget(&pk, t1, 0);
    // Clearing to the line's own colour means the blur averages equal colours and only spreads the
    // alpha, so the soft border does not darken. Red is the lowest byte.
    gRcPkClearRect(&pk, &half, ColorByte(e->color.x) | ColorByte(e->color.y) << 8 | ColorByte(e->color.z) << 16, 1);
    SprPkExec();
    glColorMask(1, 1, 1, 1);   // the GL layer takes the new target's frame
    DrawOutline(e, segs);
    OpenScratchpad(&pk);
    const u_int cur = BlurBetween(&pk, t1, t2, &half, e->blur_num);
    gRcPkPop(&pk);
    SetAlphaReg(&pk, GS_ALPHA_SOURCE_OVER);
    gRcPkTexDrawRect(&pk, &page, cur, &half, 1.0f, 1);
    SprPkExec();
    // The frame is the target again after the pop, and the GL layer has to take it over in the
    // same way as it took the texture above.
    glColorMask(1, 1, 1, 1);
    for (u_int t : {t1, t2}) {
        TexTmpUnlock(t);
        TexTmpFree(t);
    }
}

}  // namespace

int _slggrid_area_draw_edge(void* data) {
    const SLGGRID_AREAINFO* area = static_cast<const SLGGRID_AREAINFO*>(data);
    if (!area) return 1;
    const EDGE_DATA* e = EdgeStyle(area);
    const TILE_DATA* t = TileStyle(area);
    if (!e || !t) return 1;
    // The tiles come first so that the outline lies over them, and because DrawTileAnim ends in
    // RestoreState, which would undo the blending chosen for the outline below.
    if (t->is_display) DrawTileAnim(area);
    Segments segs;
    CollectSegments(area, &segs);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GEQUAL);
    glDisable(GL_LIGHTING);
    _slggrid_set_blend_func(e->blending_mode);
    if (e->antialias) glEnable(GL_LINE_SMOOTH);
    DrawOutline(e, segs);
    if (e->blur) BlurOutline(e, segs);
    glDisable(GL_LINE_SMOOTH);
    RestoreState();
    return 1;
}

void _make_and_draw_bezier(const EDGE_DATA* edge, const zuFVec* vertices, int n, int div_num, int is_close) {
    if (!edge || !vertices || n < 1 || div_num < 1) return;
    // Four vertices with 3 divisions give 4 * 3 + 3 = 15 control points when closed and 3 * 3 + 1
    // = 10 when open. The extra points between vertices hold the curve close to the straight
    // sides, so only the corners are rounded; more divisions make them tighter.
    const int count = is_close ? n * div_num + 3 : (n - 1) * div_num + 1;
    if (count < BSPLINE_MIN_CONTROL_VERTEX) return;
    alignas(16) u8 stack[BSplineRecordSize(BEZIER_STACK_MAX)];
    void* mem =
        count <= BEZIER_STACK_MAX ? static_cast<void*>(stack) : zuMalloc(static_cast<int>(BSplineRecordSize(count)));
    BSpline* path = static_cast<BSpline*>(mem);
    // Only the header is cleared. The control points follow directly behind it in the same block
    // and are all written below.
    std::memset(path, 0, sizeof *path);
    path->numSize = static_cast<s32>(BSplineRecordSize(count));
    path->numControlVertex = count;
    path->bClosed = is_close ? 1 : 0;
    zuFVec* cv = reinterpret_cast<zuFVec*>(path + 1);
    int m = 0;
    const int segs = is_close ? n : n - 1;
    for (int i = 0; i < segs; i++) {
        const zuFVec& a = vertices[i];
        const zuFVec& b = vertices[(i + 1) % n];
        for (int k = 0; k < div_num; k++) {
            const float f = static_cast<float>(k) / static_cast<float>(div_num);
            cv[m++] = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, 1.0f};
        }
    }
    // Repeating the first three points lets the curve run on past its start, so it closes without
    // a gap or a kink.
    if (is_close) {
        for (int k = 0; k < 3; k++) cv[m + k] = cv[k];
    } else {
        cv[m] = vertices[n - 1];
    }
    path->vecStart = cv[0];
    path->vecEnd = cv[count - 1];
    // Only type 2 uses a texture, and it switches texturing off again for the next loop. Any other
    // value than these three draws nothing but still reaches the release of the memory.
    switch (edge->anim_type) {
    case 0:
        glDisable(GL_TEXTURE_2D);
        BSplineDrawDetail(path, &edge->color.x, 2);
        break;
    case 1: BSplineDrawAnim(path, &edge->color.x, 2, edge->counter); break;
    case 2:
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, SLGGRID_TEX_EDGE);
        BSplineDrawAnimTex(path, &edge->color.x, 2, edge->counter, edge->tex_v_index);
        glDisable(GL_TEXTURE_2D);
        break;
    default: break;
    }
    if (mem != stack) zuFree(mem);
}

int _slggrid_area_clear_alpha(void*) {
    gRcClearAlphaMinMaxOther(gEdgeFilterGetIDRangeMin(), 255, MARK_ALPHA);
    // These masks stay set after the return, so the tiles queued next change the frame's alpha
    // only. _slggrid_area_draw_brightness opens them again, also when it gives up early.
    glColorMask(0, 0, 0, 1);
    glDepthMask(0);
    return 1;
}

int _slggrid_area_draw_brightness(void*) {
    SLGGRID_WORK* g = SlgGrid_GetWork();
    const u_int copy = LockedTemporary(GLOW_COPY_SIZE, GLOW_COPY_SIZE);
    const u_int a = copy ? LockedTemporary(GLOW_SIZE, GLOW_SIZE) : 0;
    const u_int b = a ? LockedTemporary(GLOW_SIZE, GLOW_SIZE) : 0;
    // Each texture is requested only if the one before was obtained, so a valid b means that all
    // three exist.
    if (!g || !b) {
        for (u_int t : {copy, a}) {
            if (t) TexTmpFree(t);
        }
        glColorMask(1, 1, 1, 1);
        glDepthMask(1);
        return 1;
    }
    sceVif1Packet pk;
    OpenScratchpad(&pk);
    const rcRect page = {0, 0, static_cast<short>(Scene()->width), static_cast<short>(Scene()->height)};
    const rcRect big = {0, 0, GLOW_COPY_SIZE, GLOW_COPY_SIZE};
    const rcRect small = {0, 0, GLOW_SIZE, GLOW_SIZE};
    // The frame, alpha ids and all, into the copy.
    gRcPkPush(&pk);
    gRcPkChangeTarget(&pk, copy, 0);
    SetAlphaReg(&pk, GS_ALPHA_SOURCE_OVER);
    gRcPkTexDrawRectNoBlend(&pk, &big, RC_TEX_DRAW_PAGE, &page, 1.0f, 1);
    gRcPkPop(&pk);
    // The copy has to be carried out before the next call changes the frame's alpha, because the
    // copied marks must still include the units.
    SprPkExec();
    // Units standing on the shown area drop out of the frame's marks.
    gRcClearAlphaMinMaxOther(0, SlgUnit_GetSCAlphaIDMiddle(), 0);
    OpenScratchpad(&pk);
    gRcPkPush(&pk);
    gRcPkChangeTarget(&pk, copy, 0);
    // Every copied pixel marked 128 or more takes the filter colour.
    gRcPkBeginAD(&pk);
    // The upper half of the FRAME register is a write mask in which set bits protect. The fill
    // below therefore replaces the colour and leaves the alpha marks in place.
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, TexRegFRAME(copy) | u_long{0xFF000000u} << 32);
    sceVif1PkAddGsAD(&pk, GS_TEST_1, GsTestDestAlpha(true) | GsTestDepth(GS_ZTST_ALWAYS));
    gRcPkEndAD(&pk);
    gRcPkClearRect(&pk, &big, g->grid_area_filter_color & 0x00FFFFFF, 1);
    // Shrunk through the glow mask: the mask's alpha weighs the copy.
    gRcPkChangeTarget(&pk, a, 0);
    const rcRect mask = WholeTexture(SLGGRID_TEX_GLOW_MASK, small);
    gRcPkTexDrawRectNoBlend(&pk, &small, SLGGRID_TEX_GLOW_MASK, &mask, 1.0f, 1);
    SetAlphaReg(&pk, 0x98);   // Cs * Ad
    gRcPkTexDrawRect(&pk, &small, copy, &big, 1.0f, 1);
    SetAlphaReg(&pk, GS_ALPHA_SOURCE_OVER);
    SprPkFlush();
    const u_int cur = BlurBetween(&pk, a, b, &small, GLOW_BLUR_PASSES);
    gRcPkPop(&pk);
    // Added over the frame, fading with the glow's scale.
    const float scale = g->grid_brightness_scale * g->grid_brightness_scale;
    // In this register 128 stands for a factor of 1. A scale of 0.5 is squared to 0.25 and gives
    // 32; squaring makes the glow rise slowly at first and fade quickly at first.
    const u_long fix = static_cast<u_long>(scale * 128.0f);
    SetAlphaReg(&pk, 0x68 | fix << 32);   // Cs * FIX + Cd
    gRcPkTexDrawRect(&pk, &page, cur, &small, 1.0f, 1);
    SetAlphaReg(&pk, GS_ALPHA_SOURCE_OVER);
    SprPkExec();
    for (u_int t : {copy, a, b}) {
        TexTmpUnlock(t);
        TexTmpFree(t);
    }
    glColorMask(1, 1, 1, 1);
    glDepthMask(1);
    return 1;
}

int _slggrid_draw_attribute(void*) {
    SLGGRID_WORK* g = SlgGrid_GetWork();
    if (!g) return 1;
    g->attribute_anim_count = g->attribute_anim_count < 64 ? g->attribute_anim_count + 1 : 0;
    // The element textures are sheets of 8 x 8 pictures. A count of 19 gives column 3 and row 2,
    // an offset of 0.375 and 0.25.
    const int col = g->attribute_anim_count % 8, row = g->attribute_anim_count / 8;
    _slggrid_make_and_draw_mask(g);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    // The coordinates are scaled to one picture first and then moved, as the matrix applies the
    // last call first. Animating through the matrix lets the display lists keep fixed coordinates,
    // so they need no rebuilding when the picture changes.
    glTranslatef(0.125f * static_cast<float>(col), 0.125f * static_cast<float>(row), 0.0f);
    glScalef(0.125f, 0.125f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_MATRIX);
    glEnable(GL_DST_ALPHA_TEST_PS2);
    // Lets pixels through only where the frame's alpha is below 128, that is where the mask was
    // drawn. The mask must therefore be complete before this loop.
    glDstAlphaFunc(GL_DST_ALPHA_ZERO_PS2);
    const zuFVec* colors = AttributeColors();
    const int nv = SlgGrid_GetNumsV(), nh = SlgGrid_GetNumsH();
    for (int attr = SLGGRID_ATTRIBUTE_TYPE_FIRE; attr < SLGGRID_ATTRIBUTE_TYPE_NUM; attr++) {
        TileState(attribute_texture[attr], 0.1f);
        glDepthMask(0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        if (g->attr_dlists[attr]) {
            glCallList(g->attr_dlists[attr]);
            continue;
        }
        // Positions and colours are recorded in the list, so a new element or colour shows only
        // once the lists have been dropped. Texture and filter are set outside it, on every draw.
        const u_int list = glGenLists(1);
        if (list) glNewList(list, GL_COMPILE_AND_EXECUTE);
        glBegin(GL_TRIANGLE_STRIP);
        for (int v = 0; v < nv; v++) {
            for (int h = 0; h < nh; h++) {
                const SLGGRID_POS p = {static_cast<s8>(v), static_cast<s8>(h)};
                const SLGGRID_ATR* atr = SlgGrid_GetGridAttributeInfo(&p);
                CellInfo* cell = MapCell(p);
                if (!atr || atr->type != attr || !cell) continue;
                // Staying 1/64 inside each picture keeps filtering from reaching its neighbours in
                // the sheet.
                EmitQuad(cell, TILE_LIFT, 1.0f / 64.0f, 63.0f / 64.0f, 1.0f / 64.0f, 63.0f / 64.0f, &colors[attr].x);
            }
        }
        glEnd();
        if (list) glEndList();
        g->attr_dlists[attr] = list;
    }
    glDisable(GL_DST_ALPHA_TEST_PS2);
    glDisable(GL_TEXTURE_MATRIX);
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    RestoreState();
    return 1;
}

int _slggrid_restore_alpha_for_glare_filter(void*) {
    // Both limits are 128, so this concerns that one value, which the passes above leave in the
    // frame, and takes it just below the 128 threshold. SlgGrid_Exec queues it after the other
    // tasks of the layer.
    gRcClearAlphaMinMaxBetween(MARK_ALPHA, MARK_ALPHA, MARK_ALPHA - 1);
    return 1;
}

void SlgGrid_SetAttributeDisplayFlag(int onoff) {
    SLGGRID_WORK* g = SlgGrid_GetWork();
    if (!g) return;
    // The lists are deleted here because SlgGrid_ResetAttributeDisplayList does nothing while the
    // flag is off. Lists kept through that time would show old elements when drawing is switched
    // on again.
    if (!onoff) DeleteAttributeLists(g);
    g->enable_attribute_draw = onoff;
}

void SlgGrid_ResetAttributeDisplayList() {
    SLGGRID_WORK* g = SlgGrid_GetWork();
    if (g && g->enable_attribute_draw) DeleteAttributeLists(g);
}

void SlgGrid_GetAttributeColor(int attribute, zuFVec* col) {
    if (attribute < 0 || attribute >= SLGGRID_ATTRIBUTE_TYPE_NUM || !col) return;
    *col = AttributeColors()[attribute];
}

void SlgGrid_SetAttributeColor(int attribute, const zuFVec* col) {
    if (attribute < 0 || attribute >= SLGGRID_ATTRIBUTE_TYPE_NUM || !col) return;
    // Changes the table that belongs to the current map; the other one keeps its values, and the
    // change lasts for the rest of the run.
    AttributeColors()[attribute] = *col;
}

u32 SlgGrid_GetAreaFilterColor() {
    SLGGRID_WORK* g = SlgGrid_GetWork();
    return g ? g->grid_area_filter_color : 0;
}

void SlgGrid_SetAreaFilterColor(u32 color) {
    if (SLGGRID_WORK* g = SlgGrid_GetWork()) g->grid_area_filter_color = color;
}

// --- tuning accessors --------------------------------------------------------

namespace {
// The selected entry, or null without grid work or a selection; the getters then answer 0 and the
// setters do nothing. The entry lies in the shared table, so an edit affects every area drawn in
// that style.
EDGE_DATA* Edge() {
    SLGGRID_WORK* g = SlgGrid_GetWork();
    return g ? g->edge : nullptr;
}
TILE_DATA* Tile() {
    SLGGRID_WORK* g = SlgGrid_GetWork();
    return g ? g->tile : nullptr;
}
}  // namespace

int SlgGrid_GetEdgeType() {
    EDGE_DATA* e = Edge();
    // The index is the distance from the table's start, which holds only while g->edge points into
    // edge_data_table.
    return e ? static_cast<int>(e - edge_data_table) : 0;
}
void SlgGrid_SetEdgeType(int type) {
    SLGGRID_WORK* g = SlgGrid_GetWork();
    if (!g || type < 0 || type >= SLGGRID_EDGE_TYPE_NUM) return;
    // Outline and tile entries are switched together, so both groups of accessors work on the same
    // style.
    g->edge = &edge_data_table[type];
    g->tile = &tile_data_table[type];
}

// The setters keep only the lowest bit: 1 and 3 switch the flag on, 2 switches it off.
#define EDGE_FLAG_ACCESSORS(Name, field)                  \
    int SlgGrid_GetEdge##Name() {                         \
        EDGE_DATA* e = Edge();                            \
        return e ? e->field : 0;                          \
    }                                                     \
    void SlgGrid_SetEdge##Name(int flag) {                \
        if (EDGE_DATA* e = Edge()) e->field = flag & 1;   \
    }
EDGE_FLAG_ACCESSORS(DisplayFlag, is_display)
EDGE_FLAG_ACCESSORS(SmoothFlag, is_smooth)
EDGE_FLAG_ACCESSORS(AntiAliasFlag, antialias)
EDGE_FLAG_ACCESSORS(BlurFlag, blur)
#undef EDGE_FLAG_ACCESSORS

#define EDGE_U16_ACCESSORS(Name, field)                                      \
    int SlgGrid_GetEdge##Name() {                                            \
        EDGE_DATA* e = Edge();                                               \
        return e ? e->field : 0;                                             \
    }                                                                        \
    void SlgGrid_SetEdge##Name(int value) {                                  \
        if (EDGE_DATA* e = Edge()) e->field = static_cast<u16>(value);       \
    }
EDGE_U16_ACCESSORS(DivisionNum, div_num)
EDGE_U16_ACCESSORS(BlurNum, blur_num)
EDGE_U16_ACCESSORS(BlendingMode, blending_mode)
EDGE_U16_ACCESSORS(AnimationMode, anim_type)
EDGE_U16_ACCESSORS(TexVIndex, tex_v_index)
#undef EDGE_U16_ACCESSORS

void SlgGrid_GetEdgeColor(zuFVec* col) {
    if (EDGE_DATA* e = Edge(); e && col) *col = e->color;
}
void SlgGrid_SetEdgeColor(const zuFVec* col) {
    if (EDGE_DATA* e = Edge(); e && col) e->color = *col;
}
float SlgGrid_GetEdgeTexAnimCycle() {
    EDGE_DATA* e = Edge();
    return e ? e->cycle : 0.0f;
}
// SlgGrid_Exec divides by this value and wraps the phase only at its upper end, so it has to be
// above 0. A larger cycle is slower: 4 takes twice as long as 2.
void SlgGrid_SetEdgeTexAnimCycle(float cycle) {
    if (EDGE_DATA* e = Edge()) e->cycle = cycle;
}

int SlgGrid_GetTileDisplayFlag() {
    TILE_DATA* t = Tile();
    return t ? t->is_display : 0;
}
void SlgGrid_SetTileDisplayFlag(int flag) {
    if (TILE_DATA* t = Tile()) t->is_display = flag & 1;
}
int SlgGrid_GetTileTextureType() {
    TILE_DATA* t = Tile();
    return t ? t->texture_type : 0;
}
void SlgGrid_SetTileTextureType(int type) {
    if (TILE_DATA* t = Tile()) t->texture_type = static_cast<u16>(type);
}
void SlgGrid_GetTileColor(zuFVec* col) {
    if (TILE_DATA* t = Tile(); t && col) *col = t->color;
}
// The alpha given here is the peak that the fading tiles reach, not a constant level.
void SlgGrid_SetTileColor(const zuFVec* col) {
    if (TILE_DATA* t = Tile(); t && col) t->color = *col;
}
int SlgGrid_GetTileBlendingMode() {
    TILE_DATA* t = Tile();
    return t ? t->blending_mode : 0;
}
// A mode unknown to _slggrid_set_blend_func is stored all the same, and the tiles then use
// whatever blending was set before.
void SlgGrid_SetTileBlendingMode(int mode) {
    if (TILE_DATA* t = Tile()) t->blending_mode = static_cast<u16>(mode);
}
float SlgGrid_GetTileCycle() {
    TILE_DATA* t = Tile();
    return t ? t->cycle : 0.0f;
}
// Has to be above 0 for the same reason as the outline's cycle; the phase continues from where it
// is, only its speed changes.
void SlgGrid_SetTileCycle(float cycle) {
    if (TILE_DATA* t = Tile()) t->cycle = cycle;
}
