// Grid drawing on the GS record: atlas tiles by open sides and corner order,
// point layers over time, the glow of shown and given-back move areas, the
// attribute colours of map 343 and outlines chained into loops.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/game/g_edge_filter.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_tex_tbuf.h"
#include "tests/src/game/slg/draw/draw_fixture.h"
#include "tests/support/gs_writes.h"
#include "tools/lib/tex_builder.h"

namespace {

// The GS gets S, T and Q per vertex; dividing by Q gives the place in the texture, 0 to 1 across
// it.
float S(const GsVertex& v) { return v.s / v.q; }
float T(const GsVertex& v) { return v.t / v.q; }

// Texture `d` registered from the engine heap; give it back with DropTexture.
void* AddTexture(const mk::TexDesc& d) {
    std::vector<unsigned char> bytes;
    std::string error;
    if (!mk::BuildTexEntry(d, bytes, error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    void* tex = zuMalloc(static_cast<int>(bytes.size()));
    std::memcpy(tex, bytes.data(), bytes.size());
    EXPECT_EQ(TexAdd(static_cast<TexHeader*>(tex)), 0);
    return tex;
}

void DropTexture(void* tex) {
    // The texture is unregistered before the memory it was registered from is freed. Tests must do
    // this themselves, as TearDown compares the number of heap blocks.
    TexDel(tex);
    zuFree(tex);
}

// The texture square a drawn cell samples: all its corners inside
// (u + 1/256 .. u + 63/256, v + 1/256 .. v + 63/256), both ends used.
void ExpectTile(const std::vector<GsPrim>& prims, size_t first, float u, float v) {
    // The start values lie outside the texture, so the first vertex replaces them. A cell is two
    // triangles, so `first` is twice the cell's index. For u = 0.75 the samples must span 0.7539
    // to 0.9961; the tolerance of 0.001 is below one 256th (0.0039), so a missing inset would
    // show.
    float lo_s = 9, hi_s = -9, lo_t = 9, hi_t = -9;
    for (size_t i = first; i < first + 2; i++) {
        for (int k = 0; k < 3; k++) {
            lo_s = std::min(lo_s, S(prims[i].v[k]));
            hi_s = std::max(hi_s, S(prims[i].v[k]));
            lo_t = std::min(lo_t, T(prims[i].v[k]));
            hi_t = std::max(hi_t, T(prims[i].v[k]));
        }
    }
    EXPECT_NEAR(lo_s, u + 1.0f / 256, 1e-3);
    EXPECT_NEAR(hi_s, u + 63.0f / 256, 1e-3);
    EXPECT_NEAR(lo_t, v + 1.0f / 256, 1e-3);
    EXPECT_NEAR(hi_t, v + 63.0f / 256, 1e-3);
}

// Each case compares the square of the first cell only. Measured from the lone cell at (0.75,
// 0.75), closing the east side moves v to 0.5 and closing the north side moves u to 0.5. A
// neighbour behind a wall must count as absent and give the lone cell's square again.
TEST_F(GridDraw, TilesSampleTheAtlasSquareOfTheirOpenSides) {
    struct Case {
        const char* name;
        std::vector<SLGGRID_POS> cells;
        bool wall_east;   // the first cell's map cell has no surface east
        float u, v;       // the first cell's square
    };
    const Case cases[] = {
        {"alone: all four sides open", {P(2, 2)}, false, 0.75f, 0.75f},
        {"east neighbour", {P(2, 2), P(2, 3)}, false, 0.75f, 0.5f},
        {"north neighbour", {P(2, 2), P(1, 2)}, false, 0.5f, 0.75f},
        {"east neighbour behind a wall", {P(2, 2), P(2, 3)}, true, 0.75f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebinding also renews the grid work, so the area of the case before needs no release.
        BindGrid([&](int x, int z, CellInfo& cell) {
            // P(2, 2) counts its rows from the far end while the map counts z from the near end,
            // hence z = 3. Only this cell gets the flag; its neighbour's record stays as built.
            if (c.wall_east && x == 2 && z == N - 1 - 2) cell.not_connect_flag = PLUS_X_FLAG;
        });
        SLGGRID_AREAINFO* a = Area(SLGGRID_DRAW_TYPE_NORMAL, c.cells);
        // No SlgGrid_Exec runs in this test, so the area's clock is set by hand.
        a->counter = 1.0f;
        std::vector<GsPrim> prims = Draw(_slggrid_draw_tile, a);
        ASSERT_EQ(prims.size(), 2 * c.cells.size());
        ExpectTile(prims, 0, c.u, c.v);
    }
}

// The first two vertices of the strip tell which corner it starts at. Unmirrored it starts at
// corner 0 with T = 0.754 and goes on to T = 0.996; mirrored, the positions and the texture rows
// both change places, so each corner keeps its own row.
TEST_F(GridDraw, AMirroredCellStartsItsStripAtCornerOne) {
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        BindGrid([&](int, int, CellInfo& cell) { cell.is_reverse = reverse ? 1 : 0; });
        SLGGRID_AREAINFO* a = Area(SLGGRID_DRAW_TYPE_NORMAL, {P(2, 2)});
        a->counter = 1.0f;
        std::vector<GsPrim> prims = Draw(_slggrid_draw_tile, a);
        ASSERT_EQ(prims.size(), 2u);
        const GsVertex& first = prims[0].v[0];
        const GsVertex& second = prims[0].v[1];
        // Corner 1 lies at the larger x; it comes first with the far texture row.
        if (reverse) {
            EXPECT_NEAR(T(first), 0.75f + 63.0f / 256, 1e-3);
            EXPECT_NEAR(T(second), 0.75f + 1.0f / 256, 1e-3);
        } else {
            EXPECT_NEAR(T(first), 0.75f + 1.0f / 256, 1e-3);
            EXPECT_NEAR(T(second), 0.75f + 63.0f / 256, 1e-3);
        }
        // Compares the order with the flag itself, so one line covers both rounds: x must fall
        // from first to second when mirrored and must not when unmirrored.
        EXPECT_EQ(first.x > second.x, reverse) << "corner 1 before corner 0";
        EXPECT_EQ(first.y, second.y) << "both on the near edge";
    }
}

// The cases spell out the table 0.8, 0.4, 0.1, 0, 0, 0.1, 0.4. Layer k reads it at 6 t + k, mixing
// neighbouring entries and wrapping after seven. At t = 1/12 the position is 0.5, so layer 0 gets
// (0.8 + 0.4) / 2 = 0.6. At t = 4/6 the layers read entries 4, 5 and 6.
TEST_F(GridDraw, PointLayersStepThroughTheirTableSixTimesASecond) {
    struct Case {
        float t;
        float a[3];
    };
    const Case cases[] = {
        {0.0f, {0.8f, 0.4f, 0.1f}},
        {1.0f / 6, {0.4f, 0.1f, 0.0f}},
        {1.0f / 12, {0.6f, 0.25f, 0.05f}},
        {4.0f / 6, {0.0f, 0.1f, 0.4f}},
        {7.0f / 6, {0.8f, 0.4f, 0.1f}},   // the table's seven steps come round
    };
    SLGGRID_AREAINFO* a = Area(SLGGRID_DRAW_TYPE_POINT, {P(2, 2)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        a->counter = c.t;
        std::vector<GsPrim> prims = Draw(_slggrid_draw_tile_point, a);
        // Three layers of two triangles each, so layer k begins at primitive 2 k.
        ASSERT_EQ(prims.size(), 6u);
        for (int k = 0; k < 3; k++) {
            // The GS counts an alpha of 128 as 1.0, hence the division.
            EXPECT_NEAR(prims[2 * k].v[2].a / 128.0f, c.a[k], 0.01f) << "layer " << k;
            EXPECT_NEAR(S(prims[2 * k].v[2]), 1.0f, 1e-3) << "the whole point texture";
        }
        // Screen y grows downwards, so the smaller y is the higher layer.
        EXPECT_LT(prims[2].v[0].y, prims[0].v[0].y) << "each layer higher on screen";
    }
}

// Keeps the queueing order within the level, so a comparison with the result checks the order of
// the passes too.
std::vector<int (*)(void*)> Funcs(int level) {
    std::vector<int (*)(void*)> f;
    for (const QueuedTask& q : df.queued)
        if (q.level == level) f.push_back(q.func);
    return f;
}

// Runs the grid's per-frame work without drawing. The record is cleared first so that it describes
// this frame alone, and the real queue is emptied afterwards because the recorder passes tasks on
// to it.
void Frame() {
    df.queued.clear();
    EXPECT_EQ(SlgGrid_Exec(nullptr), 0);
    gTaskDiscard(TID_3D);
}

// The passes that mark alpha, draw the glow and restore alpha work on the whole frame, so they
// must be queued once however many areas are shown. Only the tile pass repeats, once per area and
// in slot order, between the marking and the glow.
TEST_F(GridDraw, TwoMoveAreasShareOneGlow) {
    gSetDT(0.125f);
    SLGGRID_AREAINFO* a = Area(SLGGRID_DRAW_TYPE_BRIGHTNESS, {P(2, 2)});
    SLGGRID_AREAINFO* b = Area(SLGGRID_DRAW_TYPE_BRIGHTNESS, {P(4, 4)});
    Frame();
    using F = int (*)(void*);
    const std::vector<F> want = {_slggrid_area_clear_alpha, _slggrid_draw_tile, _slggrid_draw_tile,
                                 _slggrid_area_draw_brightness, _slggrid_restore_alpha_for_glare_filter};
    EXPECT_EQ(Funcs(TLV_3D_GRID), want);
    EXPECT_EQ(df.queued[1].data, a);
    EXPECT_EQ(df.queued[2].data, b);
    EXPECT_TRUE(Funcs(TLV_3D_0).empty()) << "attribute display off";
    // The glow gains twice the frame time: 0.125 s gives 0.25.
    EXPECT_FLOAT_EQ(SlgGrid_GetWork()->grid_brightness_scale, 0.25f);
}

TEST_F(GridDraw, AGivenBackMoveAreaFadesOutInHalfASecond) {
    gSetDT(0.125f);
    SLGGRID_AREAINFO* a = Area(SLGGRID_DRAW_TYPE_BRIGHTNESS, {P(2, 2)});
    // Eight frames of 0.125 s make one second. The area's counter reaches 1.0, while the glow has
    // been full since the fourth frame and must stay at 1.
    for (int i = 0; i < 8; i++) Frame();
    SLGGRID_WORK* g = SlgGrid_GetWork();
    EXPECT_FLOAT_EQ(g->grid_brightness_scale, 1.0f);
    EXPECT_FLOAT_EQ(a->counter, 1.0f);
    SlgGrid_ResetAreaInfo(a);
    // Giving back a glowing area only parks it: its slot stays in use so that its tiles can still
    // be drawn while the glow fades.
    EXPECT_EQ(g->delay_release_area, a);
    using F = int (*)(void*);
    const std::vector<F> fading = {_slggrid_area_clear_alpha, _slggrid_draw_tile, _slggrid_area_draw_brightness,
                                   _slggrid_restore_alpha_for_glare_filter};
    // Each frame adds 0.125 and then multiplies by 0.6: (1 + 0.125) x 0.6 = 0.675, (0.675 + 0.125)
    // x 0.6 = 0.48, (0.48 + 0.125) x 0.6 = 0.363.
    const float counters[3] = {0.675f, 0.48f, 0.363f};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        Frame();
        EXPECT_EQ(Funcs(TLV_3D_GRID), fading);
        EXPECT_EQ(df.queued[1].data, a);
        EXPECT_NEAR(a->counter, counters[i], 1e-5) << "clamped to 2, then x 0.6";
        EXPECT_FLOAT_EQ(g->grid_brightness_scale, 0.75f - 0.25f * static_cast<float>(i));
        EXPECT_EQ(g->delay_release_area, a);
    }
    // The fourth frame takes the scale from 0.25 to 0. In that same frame the slot is freed and
    // the tile and glow passes are no longer queued; only the alpha restore remains.
    Frame();
    EXPECT_EQ(g->grid_brightness_scale, 0.0f);
    EXPECT_EQ(g->delay_release_area, nullptr);
    EXPECT_EQ(g->be[a - g->gwork], 0) << "the slot is free again";
    EXPECT_EQ(Funcs(TLV_3D_GRID), std::vector<F>{_slggrid_restore_alpha_for_glare_filter});
}

// The map id alone picks the colour table, for reading and for writing. The test switches
// df.map_id back and forth to show that a write on map 343 stays there, then follows the colours
// into the drawn vertices.
TEST_F(GridDraw, Map343ReadsAndWritesItsOwnAttributeColours) {
    zuFVec c;
    SlgGrid_GetAttributeColor(SLGGRID_ATTRIBUTE_TYPE_EARTH, &c);
    EXPECT_FLOAT_EQ(c.y, 1.0f);
    EXPECT_FLOAT_EQ(c.w, 1.0f);
    df.map_id = 343;
    SlgGrid_GetAttributeColor(SLGGRID_ATTRIBUTE_TYPE_EARTH, &c);
    EXPECT_FLOAT_EQ(c.y, 1.2f);
    EXPECT_FLOAT_EQ(c.w, 1.8f);
    const zuFVec red = {1, 0, 0, 1};
    // The colour is kept because the table is not rebuilt by the fixture; without the write-back
    // further down, later tests would find red.
    zuFVec saved;
    SlgGrid_GetAttributeColor(SLGGRID_ATTRIBUTE_TYPE_WIND, &saved);
    SlgGrid_SetAttributeColor(SLGGRID_ATTRIBUTE_TYPE_WIND, &red);
    // The type count is the first index past the table. The next call passes no colour at all;
    // neither may disturb the wind entry written before.
    SlgGrid_SetAttributeColor(SLGGRID_ATTRIBUTE_TYPE_NUM, &red);   // past the table: nothing
    SlgGrid_SetAttributeColor(SLGGRID_ATTRIBUTE_TYPE_FIRE, nullptr);
    SlgGrid_GetAttributeColor(SLGGRID_ATTRIBUTE_TYPE_WIND, &c);
    // Red has no green part, so y tells the new colour (0) from the normal table's (1.0).
    EXPECT_FLOAT_EQ(c.y, 0.0f);
    df.map_id = 0;
    SlgGrid_GetAttributeColor(SLGGRID_ATTRIBUTE_TYPE_WIND, &c);
    EXPECT_FLOAT_EQ(c.y, 1.0f) << "the normal table is untouched";
    df.map_id = 343;
    SlgGrid_SetAttributeColor(SLGGRID_ATTRIBUTE_TYPE_WIND, &saved);

    // The attribute tiles carry the table's colour.
    const SLGGRID_POS cell = P(2, 2);
    SlgGrid_GetGridAttributeInfo(&cell)->type = SLGGRID_ATTRIBUTE_TYPE_EARTH;
    SlgGrid_SetAttributeDisplayFlag(1);
    for (int map : {0, 343}) {
        SCOPED_TRACE(map);
        df.map_id = map;
        // The attribute tiles come from display lists kept between draws, so the lists are dropped
        // for the new map's colour to be used.
        SlgGrid_ResetAttributeDisplayList();
        std::vector<GsPrim> prims = Draw(_slggrid_draw_attribute, nullptr);
        ASSERT_GE(prims.size(), 4u) << "the mask's cell, then the earth tile";
        // The earth tile comes after the mask, so the last triangle belongs to it.
        const GsVertex& v = prims.back().v[2];
        // Colours are scaled by 128 and cut to whole numbers: 1.2 x 128 = 153.6 gives 153, and the
        // alpha 1.8 x 128 = 230.4 gives 230.
        EXPECT_EQ(v.g, map == 343 ? 153 : 128);
        EXPECT_EQ(v.a, map == 343 ? 230 : 128);
    }
    df.map_id = 0;
}

// Open cell sides are chained end to end and each chain is drawn as one B-spline. The 2 x 2 block
// has eight outer sides and so eight points; two cells that do not touch give two chains of four.
TEST_F(GridDraw, SmoothOutlinesCloseIntoLoops) {
    struct Case {
        const char* name;
        std::vector<SLGGRID_POS> cells;
        bool east_closed;   // a cost map closes the east side of the only cell
        std::vector<int> points;   // border points of each loop drawn
    };
    const Case cases[] = {
        {"2 x 2 block", {P(2, 2), P(2, 3), P(3, 2), P(3, 3)}, false, {8}},
        {"two cells apart", {P(2, 2), P(2, 4)}, false, {4, 4}},
        {"an open chain ends and is closed there", {P(2, 2)}, true, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Draw clears the GS record but not df, so the splines of the case before are removed
        // here.
        df.splines.clear();
        SLGGRID_AREAINFO* a = Area(SLGGRID_DRAW_TYPE_EDGE, c.cells, SLGGRID_EDGE_TYPE_ATTACK_USE);
        if (c.east_closed) {
            SlgGrid_AddCalcMap(a);
            // Filling with -1 and then setting row 2, column 3 to 0 makes just the cell east of
            // P(2, 2) count as reached, which removes the border between them. Three sides remain,
            // and a chain of three sides has four points.
            std::memset(a->cost_map, -1, SLGGRID_NUM * SLGGRID_NUM);
            a->cost_map[2 * SLGGRID_NUM + 3] = 0;
        }
        Draw(_slggrid_area_draw_edge, a);
        ASSERT_EQ(df.splines.size(), c.points.size());
        for (size_t i = 0; i < c.points.size(); i++) {
            const std::vector<zuFVec>& cv = df.splines[i];
            // Eight points need 8 x 3 + 3 = 27 control vertices and four need 15. The last three
            // repeat the first three, which is what closes the curve.
            ASSERT_EQ(cv.size(), static_cast<size_t>(c.points[i] * 3 + 3)) << "three points a segment";
            for (int k = 0; k < 3; k++) {
                EXPECT_EQ(cv[cv.size() - 3 + k].x, cv[k].x);
                EXPECT_EQ(cv[cv.size() - 3 + k].z, cv[k].z);
            }
            // World y grows downwards here, so the outline above the ground at 100 lies at 95.
            EXPECT_FLOAT_EQ(cv[0].y, 100.0f - 5.0f) << "lifted five units";
        }
        SlgGrid_ResetAreaInfo(a);
    }
}

// Both ends are tried: the count itself, one past the last type, and -1. A refused value leaves
// the type set before it in place.
TEST_F(GridDraw, EdgeTypesOutsideTheTableAreRefused) {
    SlgGrid_SetEdgeType(SLGGRID_EDGE_TYPE_TALK);
    EXPECT_EQ(SlgGrid_GetEdgeType(), SLGGRID_EDGE_TYPE_TALK);
    SlgGrid_SetEdgeType(SLGGRID_EDGE_TYPE_NUM);
    SlgGrid_SetEdgeType(-1);
    EXPECT_EQ(SlgGrid_GetEdgeType(), SLGGRID_EDGE_TYPE_TALK);
    EXPECT_EQ(SlgGrid_GetEdgeDivisionNum(), 3);
    zuFVec c;
    SlgGrid_GetTileColor(&c);
    EXPECT_FLOAT_EQ(c.y, 1.0f);
}

}  // namespace

namespace {

// The glow pass: the frame's copy, the 128 x 128 blur passes and the add
// over the frame; without temporaries nothing is drawn and all come back.
TEST_F(GridDraw, TheGlowPassBlursSmallAndHandsItsTemporariesBack) {
    // Compared again after the pass and after the failed one: every temporary locked must be given
    // back on both paths.
    const int temps = TexTmpCount();
    SlgGrid_GetWork()->grid_brightness_scale = 0.5f;
    std::vector<GsPrim> prims = Draw(_slggrid_area_draw_brightness, nullptr);
    EXPECT_EQ(TexTmpCount(), temps);
    int small = 0;   // targets of 128 pixels' width (two 64-pixel columns)
    // Bits 16 to 21 of a FRAME write hold the buffer width in units of 64 pixels, so 2 stands for
    // 128 pixels.
    for (uint64_t f : GsRegWrites(GS_FRAME_1)) small += ((f >> 16) & 0x3F) == 2 ? 1 : 0;
    EXPECT_EQ(small, 1 + 21) << "the shrink and 21 blur passes";
    const std::vector<uint64_t> alpha = GsRegWrites(GS_ALPHA_1);
    // 0x68 selects source colour times a fixed factor plus the frame's colour. The factor sits in
    // the upper half: 0.5 x 0.5 x 128 = 32.
    EXPECT_NE(std::find(alpha.begin(), alpha.end(), 0x68ul | 32ul << 32), alpha.end()) << "added at 0.5 squared";
    // The upper half of FRAME is the write mask, where a set bit protects a frame bit. Zero in the
    // last write leaves later drawing unrestricted.
    EXPECT_EQ(GsRegWrites(GS_FRAME_1).back() >> 32, 0u) << "colour writes restored";

    // Failures start at the present count of lock calls, so the very first lock of the next pass
    // is refused. Setting -1 afterwards ends this.
    lock_fail_from = lock_calls;
    EXPECT_EQ(Draw(_slggrid_area_draw_brightness, nullptr).size(), 0u);
    EXPECT_EQ(TexTmpCount(), temps);
    lock_fail_from = -1;
}

// The glow mask is stretched over the 128 x 128 target whatever its size:
// sampled past its end, it would weigh the copy by whatever the GS memory
// after it holds (the font, on the demo disc).
TEST_F(GridDraw, TheGlowMaskIsSampledWholeAndNoFurther) {
    struct Case {
        int w, h;
    };
    // One mask smaller than the target, one equal to it and one that is not square, so width and
    // height are checked separately.
    for (const Case& c : {Case{64, 64}, Case{128, 128}, Case{64, 32}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        mk::TexDesc mask;
        mask.no = SLGGRID_TEX_GLOW_MASK;
        mask.w = c.w;
        mask.h = c.h;
        mask.pixels.assign(static_cast<size_t>(c.w * c.h), 0x80FFFFFFu);
        void* tex = AddTexture(mask);
        ASSERT_NE(tex, nullptr);

        // The scale is set directly, since no frame runs here to raise it.
        SlgGrid_GetWork()->grid_brightness_scale = 1.0f;
        const std::vector<GsPrim> prims = Draw(_slggrid_area_draw_brightness, nullptr);
        const GsFrame& f = GsRecordCurrent();
        const u_long mask_tex0 = TexTBufRegTEX0(SLGGRID_TEX_GLOW_MASK);
        ASSERT_NE(mask_tex0, 0u) << "the mask was loaded";
        int drawn = 0;
        for (const GsPrim& p : prims) {
            // Bit 0x10 of the primitive word turns texturing on. Comparing TEX0 then singles out
            // the sprites that read the mask from the copy, blur and add passes.
            if ((p.prim & 0x10) == 0 || GsPrimReg(f, p, GS_TEX0_1) != mask_tex0) continue;
            drawn++;
            EXPECT_EQ(std::min(p.v[0].u, p.v[1].u), 0);
            // Sprite texture coordinates count sixteenths of a texel, so a width of 64 ends at
            // 1024 and a height of 32 at 512.
            EXPECT_EQ(std::max(p.v[0].u, p.v[1].u), c.w * 16);
            EXPECT_EQ(std::min(p.v[0].v, p.v[1].v), 0);
            EXPECT_EQ(std::max(p.v[0].v, p.v[1].v), c.h * 16);
        }
        EXPECT_GT(drawn, 0) << "the mask is drawn";
        // Dropped in each round, because the next size is registered under the same texture
        // number.
        DropTexture(tex);
    }
}

}  // namespace

namespace {

// A blurred outline is drawn twice: on the frame and into a half-size
// target blurred `blur_num` times; without temporaries only on the frame.
TEST_F(GridDraw, BlurredOutlinesGoThroughAHalfSizeTarget) {
    const int temps = TexTmpCount();
    SLGGRID_AREAINFO* a = Area(SLGGRID_DRAW_TYPE_EDGE, {P(2, 2)}, SLGGRID_EDGE_TYPE_SYSTEM);
    for (bool locks : {true, false}) {
        SCOPED_TRACE(locks);
        // The count of lock calls is read at this point, so that the failing round refuses from
        // its first lock on.
        lock_fail_from = locks ? -1 : lock_calls;
        df.splines.clear();
        Draw(_slggrid_area_draw_edge, a);
        // The spline into the half-size target is the one that is left out when no temporary can
        // be had; the one on the frame is still drawn.
        EXPECT_EQ(df.splines.size(), locks ? 2u : 1u);
        int half = 0;   // targets of 320 pixels' width (five 64-pixel columns)
        for (uint64_t f : GsRegWrites(GS_FRAME_1)) half += ((f >> 16) & 0x3F) == 5 ? 1 : 0;
        // One target setting for the outline itself and five for the blur passes, each counted by
        // its FRAME width.
        EXPECT_GE(half, locks ? 1 + 5 : 0);
        EXPECT_EQ(TexTmpCount(), temps);
    }
    lock_fail_from = -1;
}

}  // namespace

namespace {

// The three cells lie 0, 100 and 300 units from P(2, 2). The ring's front moves outwards with the
// counter, so early on the far cell is still dark, and later the brightness falls with distance.
TEST_F(GridDraw, RingTilesSpreadFromTheCentreAdditively) {
    SLGGRID_AREAINFO* a = Area(SLGGRID_DRAW_TYPE_ADD_TILE, {P(2, 2), P(2, 3), P(2, 5)});
    struct Case {
        float t;
        int near, far;   // alphas of the cells 100 and 300 units from the centre
    };
    // a = ((1250 t + 150) - d) x 0.3 x 0.02 t, within 0 .. 0.5, times 100 / d.
    const Case cases[] = {{0.1f, 13, 0}, {1.0f, 64, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        a->counter = c.t;
        std::vector<GsPrim> prims = Draw(_slggrid_draw_tile_add, a);
        ASSERT_EQ(prims.size(), 6u);
        EXPECT_EQ(prims[0].v[2].a, 128) << "the centre at full alpha";
        EXPECT_NEAR(prims[2].v[2].a, c.near, 1);
        EXPECT_NEAR(prims[4].v[2].a, c.far, 1);
        EXPECT_EQ(prims[0].prim & 0x10, 0) << "no texture";
        const std::vector<uint64_t> alpha = GsRegWrites(GS_ALPHA_1);
        ASSERT_FALSE(alpha.empty());
        // The low byte picks the blend: source colour times source alpha, added to the frame.
        EXPECT_EQ(alpha.front() & 0xFF, 0x48u) << "C x A + D";
    }
}

// Each face is two triangles, so the even primitives start a face. The third vertex is read
// because the GS takes a flat triangle's colour from its last vertex.
TEST_F(GridDraw, BoxesShowTheirSidesAndTopInFlatColours) {
    SLGGRID_AREAINFO* a = Area(SLGGRID_DRAW_TYPE_CUBE, {P(2, 2)});
    std::vector<GsPrim> prims = Draw(_slggrid_draw_cube, a);
    ASSERT_EQ(prims.size(), 10u) << "four sides of two triangles, then the top";
    // Packs red into the highest byte, so 0xFF0000 is red. The pixel reads in other tests have red
    // in the lowest byte instead.
    auto rgb = [](const GsVertex& v) { return static_cast<uint32_t>(v.r) << 16 | v.g << 8 | v.b; };
    EXPECT_EQ(rgb(prims[0].v[2]), 0x00FFFFu) << "side 0-1";
    EXPECT_EQ(rgb(prims[2].v[2]), 0x00FFFFu) << "side 1-3";
    EXPECT_EQ(rgb(prims[4].v[2]), 0x0000FFu) << "side 3-2";
    EXPECT_EQ(rgb(prims[6].v[2]), 0xFFFF00u) << "side 2-0";
    EXPECT_EQ(rgb(prims[8].v[2]), 0xFF0000u) << "top";
    EXPECT_LT(prims[8].v[0].y, prims[0].v[1].y) << "the top above the bottom";
}

}  // namespace

namespace {

// A style's tiles in pixels: the atlas (white here) tinted by the style's
// colour at its alpha, over the cell only.
TEST_F(GridDraw, StyleTilesTintTheirCellsPixels) {
    mk::TexDesc atlas;
    atlas.no = SLGGRID_TEX_TILE_ATLAS;
    atlas.w = atlas.h = 64;
    atlas.pixels.assign(64 * 64, 0x80FFFFFFu);
    void* tex = AddTexture(atlas);
    ASSERT_NE(tex, nullptr);

    // Pixels are needed here, where most tests get by with the recorded primitives.
    GsDrawSetEnabled(true);
    TILE_DATA* style = SlgGrid_GetTileData(SLGGRID_EDGE_TYPE_ATTACK_USE);
    // The style belongs to a shared table, so its counter is put back right after drawing.
    const float saved = style->counter;
    style->counter = 1.5707964f;   // sin = 1: the style's full alpha 0.5
    // The grey of 40 behind the cell is what the tint is mixed with, and it reads 0x282828 where
    // nothing was drawn.
    Wall(1000, 40, 40, 40);
    SLGGRID_AREAINFO* a = Area(SLGGRID_DRAW_TYPE_EDGE, {P(2, 2)}, SLGGRID_EDGE_TYPE_ATTACK_USE);
    Draw(_slggrid_draw_tile_anim, a);
    style->counter = saved;
    // Cell (2, 2): x -100 .. 0, z 600 .. 700, ground at y 100.
    const uint32_t in = PixelAt(-50.0f, 97.5f, 650.0f), out = PixelAt(-150.0f, 97.5f, 650.0f);
    // Half of the way from the wall to the style's colour: red 40 + 215 / 2 = 147, and green, with
    // 0.4 x 255 = 102, 40 + 62 / 2 = 71.
    EXPECT_NEAR(static_cast<int>(in & 0xFF), 40 + (255 - 40) / 2, 3) << "red 1.0 at half";
    EXPECT_NEAR(static_cast<int>((in >> 8) & 0xFF), 40 + (102 - 40) / 2, 3) << "green 0.4 at half";
    EXPECT_EQ(out & 0xFFFFFF, 0x282828u) << "the neighbour cell is not drawn";
    DropTexture(tex);
}

}  // namespace

namespace {

// With smoothing off, each open side becomes a line of its own and no spline is made. The side
// shared by the two cells is open for neither, which leaves 4 + 4 - 2 = 6 lines.
TEST_F(GridDraw, StraightOutlinesAreOneLinePerOpenSide) {
    SlgGrid_SetEdgeType(SLGGRID_EDGE_TYPE_ATTACK_USE);
    SlgGrid_SetEdgeSmoothFlag(0);
    // Without this the area's tiles would be among the primitives counted below.
    SlgGrid_SetTileDisplayFlag(0);
    SLGGRID_AREAINFO* a = Area(SLGGRID_DRAW_TYPE_EDGE, {P(2, 2), P(2, 3)}, SLGGRID_EDGE_TYPE_ATTACK_USE);
    std::vector<GsPrim> prims = Draw(_slggrid_area_draw_edge, a);
    // Both flags are set back before the first check, because a failing ASSERT leaves the test at
    // once and would carry them into later ones.
    SlgGrid_SetEdgeSmoothFlag(1);
    SlgGrid_SetTileDisplayFlag(1);
    EXPECT_TRUE(df.splines.empty());
    ASSERT_EQ(prims.size(), 6u) << "two cells, three open sides each";
    for (const GsPrim& p : prims) {
        // The low three bits of the primitive word are its kind, and 1 is a line.
        EXPECT_EQ(p.prim & 7, 1) << "lines";
        EXPECT_EQ(p.v[1].r, 255);
        EXPECT_EQ(p.v[1].g, 51) << "the style's edge colour";
    }
}

}  // namespace

namespace {

// Building the mask needs five area slots at once. With too few it must return those it got and
// try again at a later draw, rather than keep them or store a half-built list.
TEST_F(GridDraw, TheAttributeMaskWaitsForFiveFreeSlots) {
    const SLGGRID_POS cell = P(2, 2);
    SlgGrid_GetGridAttributeInfo(&cell)->type = SLGGRID_ATTRIBUTE_TYPE_FIRE;
    SlgGrid_SetAttributeDisplayFlag(1);
    std::vector<SLGGRID_AREAINFO*> taken;
    // Takes all slots but the last four, one fewer than the mask needs.
    for (int i = 0; i < SLGGRID_AREA_SLOT_NUM - 4; i++) taken.push_back(SlgGrid_GetBlankAreaInfo());
    Draw(_slggrid_draw_attribute, nullptr);
    SLGGRID_WORK* g = SlgGrid_GetWork();
    EXPECT_EQ(g->attr_dlists[0], 0u) << "no mask list yet";
    // Asking for a slot proves the first of the four is free, but also takes it, so it is given
    // back below.
    EXPECT_EQ(SlgGrid_GetBlankAreaInfo(), &g->gwork[SLGGRID_AREA_SLOT_NUM - 4]) << "the four free slots given back";
    // Frees one slot more than before, so that together with the four there are five.
    SlgGrid_ResetAreaInfo(taken.back());
    SlgGrid_ResetAreaInfo(&g->gwork[SLGGRID_AREA_SLOT_NUM - 4]);
    Draw(_slggrid_draw_attribute, nullptr);
    EXPECT_NE(g->attr_dlists[0], 0u) << "built once five are free";
}

}  // namespace

namespace {

// The glow's alpha marks in pixels: pixels outside the edge-filter id range
// become 128 while the units' ids stay, and the restore turns exactly 128
// into 127; colours are never touched.
TEST_F(GridDraw, GlowMarksAndTheirRestoreInPixels) {
    // The id range is shared by the whole program, so it is saved here and set back at the end.
    const int saved_min = gEdgeFilterGetIDRangeMin(), saved_max = gEdgeFilterGetIDRangeMax();
    gEdgeFilterSetIDRange(192, 255);
    GsDrawSetEnabled(true);
    // The wall's alpha of 100 lies below the range 192 to 255, and the square's 200 inside it.
    Wall(1000, 0x10, 0x20, 0x30, 100);
    Fill(0, 0, 64, 64, 1000, 0x10, 0x20, 0x30, 200);
    Draw(_slggrid_area_clear_alpha, nullptr);
    // Colour and depth writes are opened again so that the next Fill reaches the frame, whatever
    // masks the pass left.
    glColorMask(1, 1, 1, 1);
    glDepthMask(1);
    // A pixel reads as alpha, blue, green, red from the top byte down, so only the first two
    // digits may change.
    EXPECT_EQ(Pixel(100, 100), 0x80302010u) << "outside the id range: marked";
    EXPECT_EQ(Pixel(5, 5), 0xC8302010u) << "a unit's id stays";
    // 129 is the nearest value above the mark and shows that the restore does not take in its
    // neighbours.
    Fill(300, 0, 364, 64, 1000, 0x10, 0x20, 0x30, 129);
    Draw(_slggrid_restore_alpha_for_glare_filter, nullptr);
    EXPECT_EQ(Pixel(100, 100), 0x7F302010u) << "128 becomes 127";
    EXPECT_EQ(Pixel(5, 5), 0xC8302010u);
    EXPECT_EQ(Pixel(310, 5), 0x81302010u) << "129 stays";
    gEdgeFilterSetIDRange(saved_min, saved_max);
}

}  // namespace
