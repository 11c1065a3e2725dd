// Drawing into local memory: coverage of every primitive type, shading,
// texturing in each format with its CLUT, the per-pixel tests, blending and
// the write masks, on small fixtures with exact pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/gs/gif.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_regs.h"
#include "tests/platform/gs/gs_draw_fixture.h"

namespace {

using namespace gs_draw_fixture;


struct Rect {
    int x0, y0, x1, y1;   // end exclusive
};

// Every pixel inside r holds v, every other pixel 0.
void expect_rect(Rect r, uint32_t v) {
    int wrong = 0;
    for (int y = 0; y < W; y++)
        for (int x = 0; x < W; x++) {
            bool in = x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
            if (px(x, y) != (in ? v : 0u) && wrong++ < 4)
                ADD_FAILURE() << "pixel " << x << "," << y << " = " << std::hex << px(x, y);
        }
    EXPECT_EQ(wrong, 0);
}

TEST(GsDrawCoverage, SpriteEdgesRoundUpAndScissorIsInclusive) {
    struct Case {
        double x0, y0, x1, y1;
        uint64_t sc;
        Rect r;
    } cases[] = {
        {0, 0, 32, 32, scissor(0, 63, 0, 63), {0, 0, 32, 32}},
        {0, 0, 31.0625, 31.0625, scissor(0, 63, 0, 63), {0, 0, 32, 32}},
        {32, 32, 0, 0, scissor(0, 63, 0, 63), {0, 0, 32, 32}},              // corners reversed
        {0.5, 0.5, 4.5, 4.5, scissor(0, 63, 0, 63), {1, 1, 5, 5}},
        {2, 2, 2, 10, scissor(0, 63, 0, 63), {0, 0, 0, 0}},                 // no width
        {0, 0, 64, 64, scissor(3, 5, 7, 9), {3, 7, 6, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
        fresh();
        reg(GS_SCISSOR_1, c.sc);
        sprite(c.x0, c.y0, c.x1, c.y1, 0x80112233);
        expect_rect(c.r, 0x80112233);
    }
}

TEST(GsDrawCoverage, XyoffsetMovesTheWindow) {
    fresh();
    reg(GS_XYOFFSET_1, uint64_t{(2048 - 8) * 16} | uint64_t{(2048 - 4) * 16} << 32);
    sprite(2048, 2048, 2050, 2049, 0x01020304);
    expect_rect({8, 4, 10, 5}, 0x01020304);
}

// Additive blending (Cs x FIX + Cd, FIX = 1.0) with colour 1 counts how often
// each pixel is drawn.
void additive() {
    reg(GS_ALPHA_1, 0x68 | uint64_t{0x80} << 32);
    reg(GS_RGBAQ, rgba(1, 0, 0, 0));
}
int count_at(int x, int y) { return static_cast<int>(px(x, y) & 255); }

TEST(GsDrawCoverage, StripAndFanCoverARectangleExactlyOnce) {
    // Interior vertices at fractional positions, so the shared edges cross
    // pixel rows between centres and pass exactly through some of them.
    fresh();
    additive();
    reg(GS_PRIM, prim(GS_PRIM_TRISTRIP, ABE));
    const double top[] = {2, 9.5, 17.25, 23, 31.0625, 40};
    const double bot[] = {2, 7, 16, 24.75, 33, 40};
    for (int i = 0; i < 6; i++) {
        xyz(top[i], 3);
        xyz(bot[i], 20);
    }
    // A fan over the rectangle below it, around an off-centre point.
    reg(GS_PRIM, prim(GS_PRIM_TRIFAN, ABE));
    xyz(17.3125, 31.5);
    const double ring[][2] = {{2, 20}, {21, 20}, {40, 20}, {40, 30}, {40, 44}, {12.5, 44}, {2, 44}, {2, 30}, {2, 20}};
    for (auto& p : ring) xyz(p[0], p[1]);
    int twice = 0, missed = 0;
    for (int y = 0; y < W; y++)
        for (int x = 0; x < W; x++) {
            bool in = x >= 2 && x < 40 && y >= 3 && y < 44;
            int n = count_at(x, y);
            if (n > 1) twice++;
            if (in && n == 0) missed++;
            if (!in && n) ADD_FAILURE() << "outside " << x << "," << y;
        }
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(missed, 0);
}

// Each triangle alone against coverage worked out here by exact integer
// division: rows ceil(ymin) <= y < ceil(ymax), and on each row the pixels
// from one edge's crossing, rounded up, to the other's. Window coordinates
// reach 2048 pixels either side (XYOFFSET 2048), so numerators are large
// and negative; edges pass through pixel centres, run at exactly one pixel
// a row either way, and slivers are a sixteenth tall or wide.
TEST(GsDrawCoverage, TriangleRowsAreTheExactEdgeCrossings) {
    struct P {
        int x, y;   // window position in sixteenths
    };
    std::vector<std::array<P, 3>> tris = {
        {{{16, 16}, {16 * 9, 16 * 9}, {16, 16 * 9}}},             // one pixel a row, through centres
        {{{16 * 40, 16}, {16 * 30, 16 * 11}, {16 * 41, 16 * 11}}},   // one pixel a row back
        {{{8, 8}, {16 * 20 + 8, 16 * 20 + 8}, {8, 16 * 20 + 8}}},   // between centres
        {{{16 * 3 + 1, 16 * 2}, {16 * 60, 16 * 2 + 1}, {16 * 3, 16 * 40}}},   // a sixteenth tall
        {{{16 * 5, 16 * 3}, {16 * 5 + 1, 16 * 50}, {16 * 6 + 15, 16 * 50}}},  // thin and steep
        {{{-16 * 2000, -16 * 1900}, {16 * 2000, 16 * 30 + 7}, {16 * 10 + 3, 16 * 2040}}},   // far outside
        {{{-16 * 3 - 5, 16 * 4 + 9}, {16 * 2 - 1, 16 * 4 + 9}, {-16 * 2047, 16 * 2047}}},   // negative x
        {{{16 * 70, -16 * 5}, {-16 * 6 - 3, 16 * 33}, {16 * 64, 16 * 70}}},                 // through the scissor
        // Edges from above the scissor reaching the first row at a centre.
        {{{16 * 10, -16 * 4}, {16 * 8, 16 * 4}, {16 * 20, 16 * 4}}},
        {{{16 * 10, -16 * 4}, {16 * 12, 16 * 4}, {16, 16 * 4}}},
    };
    uint32_t seed = 12345;
    auto rnd = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    // Small triangles at any sixteenth, as a model's are, and some larger;
    // then on half pixels, where edges meet centres in every row.
    for (int i = 0; i < 150; i++) {
        const int size = i % 3 == 2 ? 16 * 40 : 16 * 6, x0 = rnd(16 * 60) - 16 * 2, y0 = rnd(16 * 60) - 16 * 2;
        tris.push_back({{{x0, y0}, {x0 + rnd(size), y0 + rnd(size)}, {x0 + rnd(size) - size / 2, y0 + rnd(size)}}});
    }
    for (int i = 0; i < 150; i++) {
        auto at = [&] { return 8 * rnd(2 * 80) - 16 * 12; };
        tris.push_back({{{at(), at()}, {at(), at()}, {at(), at()}}});
    }
    auto ceil_div = [](int64_t n, int64_t d) { return n / d + (n % d > 0 ? 1 : 0); };   // d > 0
    for (const auto& t : tris) {
        SCOPED_TRACE(testing::Message() << t[0].x << "," << t[0].y << " " << t[1].x << "," << t[1].y << " " << t[2].x
                                        << "," << t[2].y);
        fresh();
        reg(GS_XYOFFSET_1, uint64_t{2048 * 16} | uint64_t{2048 * 16} << 32);
        reg(GS_PRIM, prim(GS_PRIM_TRI));
        reg(GS_RGBAQ, rgba(1, 0, 0, 0));
        for (const P& v : t) reg(GS_XYZ2, uint64_t(v.x + 2048 * 16) | uint64_t(v.y + 2048 * 16) << 16);
        int wrong = 0;
        for (int y = 0; y < W; y++) {
            // The edges that cross row y (upper end in, lower end out).
            int64_t lo = INT64_MAX, hi = INT64_MIN;
            for (int e = 0; e < 3; e++) {
                P p = t[e], q = t[(e + 1) % 3];
                if (p.y > q.y) std::swap(p, q);
                if (!(p.y <= 16 * y && 16 * y < q.y)) continue;
                const int64_t ey = q.y - p.y;
                const int64_t x = ceil_div(int64_t{p.x} * ey + (16 * y - p.y) * int64_t{q.x - p.x}, 16 * ey);
                lo = std::min(lo, x), hi = std::max(hi, x);
            }
            for (int x = 0; x < W; x++) {
                const bool in = lo != INT64_MAX && x >= lo && x < hi;
                if ((px(x, y) != 0) != in && wrong++ < 4) ADD_FAILURE() << "pixel " << x << "," << y;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(GsDrawCoverage, PointsAndLinesTakeTheNearestCentre) {
    fresh();
    reg(GS_PRIM, prim(GS_PRIM_POINT));
    reg(GS_RGBAQ, rgba(9, 0, 0, 0));
    xyz(3, 4);
    xyz(10.4375, 5.5);   // rounds to 10, 6
    EXPECT_EQ(drawn(), (std::vector<std::pair<int, int>>{{3, 4}, {10, 6}}));

    // x-major: one pixel per column from the first vertex, the last vertex's
    // own pixel left to whatever follows it.
    fresh();
    reg(GS_PRIM, prim(GS_PRIM_LINE));
    reg(GS_RGBAQ, rgba(9, 0, 0, 0));
    xyz(1, 1);
    xyz(5, 3);
    EXPECT_EQ(drawn(), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 2}, {4, 3}}));

    // y-major, drawn upwards.
    fresh();
    reg(GS_PRIM, prim(GS_PRIM_LINE));
    reg(GS_RGBAQ, rgba(9, 0, 0, 0));
    xyz(2, 5);
    xyz(2, 1);
    EXPECT_EQ(drawn(), (std::vector<std::pair<int, int>>{{2, 2}, {2, 3}, {2, 4}, {2, 5}}));
}

TEST(GsDrawCoverage, LineStripDrawsSharedVerticesOnce) {
    fresh();
    additive();
    reg(GS_PRIM, prim(GS_PRIM_LINESTRIP, ABE));
    const double pts[][2] = {{1, 1}, {10, 4}, {3, 12}, {3, 6}, {0.5, 6.25}};
    for (auto& p : pts) xyz(p[0], p[1]);
    int pixels = 0;
    for (int y = 0; y < W; y++)
        for (int x = 0; x < W; x++) {
            EXPECT_LE(count_at(x, y), 1) << x << "," << y;
            pixels += count_at(x, y) != 0;
        }
    EXPECT_EQ(pixels, 9 + 8 + 6 + 3);
    EXPECT_EQ(count_at(10, 4), 1);   // the turning points
    EXPECT_EQ(count_at(3, 12), 1);
}

TEST(GsDrawShading, FlatTakesTheLastVertexGouraudInterpolates) {
    fresh();
    reg(GS_PRIM, prim(GS_PRIM_TRI));
    reg(GS_RGBAQ, rgba(10, 0, 0, 0));
    xyz(0, 0);
    reg(GS_RGBAQ, rgba(20, 0, 0, 0));
    xyz(16, 0);
    reg(GS_RGBAQ, rgba(30, 40, 50, 60));
    xyz(0, 16);
    EXPECT_EQ(px(0, 0), 0x3c32281eu);
    EXPECT_EQ(px(5, 5), 0x3c32281eu);

    fresh();
    reg(GS_PRIM, prim(GS_PRIM_TRI, IIP));
    reg(GS_RGBAQ, rgba(0, 0, 0, 0x80));
    xyz(0, 0);
    reg(GS_RGBAQ, rgba(160, 0, 0, 0x80));
    xyz(16, 0);
    reg(GS_RGBAQ, rgba(0, 240, 0, 0x80));
    xyz(0, 16);
    EXPECT_EQ(px(0, 0), 0x80000000u);
    EXPECT_EQ(px(8, 0), 0x80000050u);    // halfway along the top edge
    EXPECT_EQ(px(0, 4), 0x80003c00u);
    EXPECT_EQ(px(4, 4), 0x80003c28u);
    EXPECT_EQ(px(15, 0), 0x80000096u);
    EXPECT_EQ(px(8, 8), 0u);             // on the hypotenuse: right edge, not drawn
}

// Colour and Z are planes with gradients rounded once per triangle: every
// pixel holds the plane's value rounded down, however its span is cut.
// Here R = x / 3, G = 100 + y / 3, B = 200 - (x + y) / 3 and
// Z = 1000 + (7x + 5y) / 3 over a square of two triangles wound opposite
// ways (one |det|, its sign flipped), drawn whole and through scissors that
// start spans anywhere, with and without the fast loops and the wide SIMD.
TEST(GsDrawShading, GouraudIsOnePlaneRoundedDown) {
    struct Cut {
        int x0, x1, y0, y1;
    };
    const std::vector<std::vector<Cut>> cuts = {
        {{0, 63, 0, 63}},
        {{0, 6, 0, 63}, {7, 62, 0, 20}, {7, 62, 21, 63}, {63, 63, 0, 63}},
        {{0, 63, 0, 0}, {0, 2, 1, 63}, {3, 63, 1, 63}},
    };
    for (bool fast : {true, false})
        for (bool wide : {true, false})
            for (const auto& pieces : cuts) {
                SCOPED_TRACE(testing::Message() << "fast " << fast << " wide " << wide << " pieces " << pieces.size());
                fresh();
                GsDrawSetFastPaths(fast);
                GsDrawSetWideSimd(wide);
                reg(GS_ZBUF_1, 16);   // PSMZ32 at page 16
                reg(GS_TEST_1, 1 << 16 | 1 << 17);
                for (const Cut& c : pieces) {
                    reg(GS_SCISSOR_1, scissor(c.x0, c.x1, c.y0, c.y1));
                    reg(GS_PRIM, prim(GS_PRIM_TRISTRIP, IIP));
                    reg(GS_RGBAQ, rgba(0, 100, 200, 0x80));
                    xyz(0, 0, 1000);
                    reg(GS_RGBAQ, rgba(20, 100, 180, 0x80));
                    xyz(60, 0, 1140);
                    reg(GS_RGBAQ, rgba(0, 120, 180, 0x80));
                    xyz(0, 60, 1100);
                    reg(GS_RGBAQ, rgba(20, 120, 160, 0x80));
                    xyz(60, 60, 1240);
                }
                GsDrawSetFastPaths(true);
                GsDrawSetWideSimd(true);
                int wrong = 0;
                for (int y = 0; y < W; y++)
                    for (int x = 0; x < W; x++) {
                        bool in = x < 60 && y < 60;
                        uint32_t want = in ? static_cast<uint32_t>(x / 3) | static_cast<uint32_t>(100 + y / 3) << 8 |
                                                 static_cast<uint32_t>(200 - (x + y + 2) / 3) << 16 | 0x80000000u
                                           : 0;
                        uint32_t zwant = in ? static_cast<uint32_t>((3000 + 7 * x + 5 * y) / 3) : 0;
                        uint32_t z = GsMemReadPixel(GS_PSMZ32, 16 * 32, 1, x, y);
                        if ((px(x, y) != want || z != zwant) && wrong++ < 4)
                            ADD_FAILURE() << x << "," << y << ": " << std::hex << px(x, y) << " z " << z;
                    }
                EXPECT_EQ(wrong, 0);
            }
}

// ---- Textures ----

// A 1:1 textured sprite over (0,0)-(w,h) with UV texel centres.
void tex_sprite(int w, int h, uint32_t colour = rgba(0x80, 0x80, 0x80, 0x80)) {
    reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST));
    reg(GS_RGBAQ, colour);
    uv(0.5, 0.5);
    xyz(0, 0);
    uv(w + 0.5, h + 0.5);
    xyz(w, h);
}

TEST(GsDrawTexture, EveryFormatThroughItsClut) {
    // An 8 x 8 texture whose texel (x, y) has index or value f(x, y); the
    // sprite must show the CLUT (or TEXA) colour of each.
    auto index = [](int x, int y) { return static_cast<uint32_t>(x * 3 + y * 5 + 1); };
    struct Case {
        int psm, cpsm;
        uint32_t mask;   // index bits
    } cases[] = {
        {GS_PSMCT32, 0, 0},       {GS_PSMCT24, 0, 0},         {GS_PSMCT16, 0, 0},       {GS_PSMCT16S, 0, 0},
        {GS_PSMT8, GS_PSMCT32, 255}, {GS_PSMT8, GS_PSMCT16, 255}, {GS_PSMT4, GS_PSMCT32, 15},
        {GS_PSMT4, GS_PSMCT16, 15},  {GS_PSMT8H, GS_PSMCT32, 255}, {GS_PSMT4HL, GS_PSMCT32, 15},
        {GS_PSMT4HH, GS_PSMCT16S, 15}, {GS_PSMZ32, 0, 0},         {GS_PSMZ16, 0, 0},
    };
    const uint64_t texa = 0x40 | uint64_t{0xc0} << 32;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "psm 0x" << std::hex << c.psm << " cpsm " << c.cpsm);
        fresh();
        reg(GS_TEXA, texa);
        auto value = [&](int x, int y) -> uint32_t {
            uint32_t i = index(x, y);
            if (c.mask) return i & c.mask;
            return i * 0x01030507u;
        };
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) GsMemWritePixel(c.psm, TBP, 1, x, y, value(x, y));
        int csa = c.mask == 15 ? 2 : 0;
        if (c.mask) {
            // CSM1 palette: 16 x 16 (256 entries, 8-15 and 16-23 swapped) or 8 x 2.
            for (uint32_t e = 0; e < (c.mask == 255 ? 256u : 16u); e++) {
                uint32_t v = e * 0x00010203u + 0x40000000u * (e & 1) + 0x11;
                uint32_t x = c.mask == 255 ? (e & 7) + 8 * ((e >> 4) & 1) : e & 7;
                uint32_t y = c.mask == 255 ? ((e >> 3) & 1) + 2 * (e >> 5) : e >> 3;
                GsMemWritePixel(c.cpsm, CBP, 1, x, y, v);
            }
        }
        reg(GS_TEX0_1, tex0(c.psm, 3, 3, 1, true, c.cpsm, csa, 1));
        tex_sprite(8, 8);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                uint32_t v = value(x, y), want;
                if (c.mask) {
                    uint32_t k = static_cast<uint32_t>(csa * 16) + v;
                    bool c16 = c.cpsm != GS_PSMCT32;
                    want = c16 ? GsTexaExpand16(GsClutEntry16(k), texa) : GsClutEntry32(k);
                    uint32_t raw = v * 0x00010203u + 0x40000000u * (v & 1) + 0x11;
                    if (!c16) {
                        EXPECT_EQ(want, raw);
                    }
                } else if (GsPsmBits(c.psm) == 16) {
                    want = GsTexaExpand16(static_cast<uint16_t>(v), texa);
                } else if (GsPsmBits(c.psm) == 24) {
                    want = GsTexaExpand24(v, texa);
                } else {
                    want = v;
                }
                ASSERT_EQ(px(x, y), want) << x << "," << y;
            }
    }
}

// A 4 x 4 PSMCT32 texture whose texel (x, y) is 0x80 0 y x.
void grid_texture(int n = 4) {
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) GsMemWritePixel(GS_PSMCT32, TBP, 1, x, y, 0x80000000u | y << 8 | x);
}

TEST(GsDrawTexture, FunctionsAndTcc) {
    struct Case {
        int tfx;
        bool tcc;
        uint32_t texel, vertex, want;
    } cases[] = {
        {0, true, 0x80402010, 0x80808080, 0x80402010},    // MODULATE by 1.0 is the texel
        {0, true, 0xff804020, 0xffffffff, 0xffff7f3f},    // overflow clamps
        {0, false, 0x80402010, 0x20408080, 0x20202010},   // vertex alpha kept
        {1, true, 0x11223344, 0x55667788, 0x11223344},    // DECAL
        {1, false, 0x11223344, 0x55667788, 0x55223344},
        {2, true, 0x40802010, 0x30808080, 0x70b05040},    // HIGHLIGHT adds Av to RGB and A
        {2, true, 0xf0f0f0f0, 0x30808080, 0xffffffff},
        {3, true, 0x40802010, 0x30808080, 0x40b05040},    // HIGHLIGHT2 keeps At
        {3, false, 0x40802010, 0x30808080, 0x30b05040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tfx " << c.tfx << " tcc " << c.tcc);
        fresh();
        GsMemWritePixel(GS_PSMCT32, TBP, 1, 0, 0, c.texel);
        reg(GS_TEX0_1, tex0(GS_PSMCT32, 0, 0, c.tfx, c.tcc));
        tex_sprite(1, 1, c.vertex);
        EXPECT_EQ(px(0, 0), c.want);
    }
}

TEST(GsDrawTexture, WrapModes) {
    // Texel u = 5.5 of a 4-wide texture, v = 1.5; region values in texels.
    struct Case {
        uint64_t clamp;
        uint32_t want;   // texel x in the low byte, y in the next
    } cases[] = {
        {0, 0x80000101},                                            // REPEAT: 5 & 3
        {1 | 1 << 2, 0x80000103},                                    // CLAMP to 3
        {2 | uint64_t{1} << 4 | uint64_t{2} << 14 | 2 << 2 | uint64_t{2} << 24 | uint64_t{3} << 34, 0x80000202},
        {3 | uint64_t{1} << 4 | uint64_t{2} << 14, 0x80000103},     // REGION_REPEAT: (5 & 1) | 2
    };
    for (const Case& c : cases) {
        fresh();
        grid_texture();
        reg(GS_TEX0_1, tex0(GS_PSMCT32, 2, 2, 1, true));
        reg(GS_CLAMP_1, c.clamp);
        reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST));
        uv(5.5, 1.5);
        xyz(0, 0);
        uv(6.5, 2.5);
        xyz(1, 1);
        EXPECT_EQ(px(0, 0), c.want) << c.clamp;
    }
}

TEST(GsDrawTexture, BilinearWeightsTheFourNeighbours) {
    fresh();
    grid_texture();
    reg(GS_TEX0_1, tex0(GS_PSMCT32, 2, 2, 1, true));
    reg(GS_TEX1_1, 1 << 5 | 1 << 6);   // bilinear both ways
    reg(GS_CLAMP_1, 1 | 1 << 2);
    reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST));
    // One pixel sampling u = 1.75, v = 2.0: texels 1 and 2 weighted 12:4 and
    // rows 1 and 2 weighted 8:8.
    uv(1.75, 2.0);
    xyz(0, 0);
    uv(2.75, 3.0);
    xyz(1, 1);
    EXPECT_EQ(px(0, 0), 0x80000000u | (((1 * 8 + 2 * 8) * 16) >> 8) << 8 | ((1 * 12 + 2 * 4) * 16) >> 8);
}

TEST(GsDrawTexture, StqDividesByQ) {
    // S/Q = 0.625 and T/Q = 0.375 of a 4 x 4 texture: texel (2.5, 1.5).
    fresh();
    grid_texture();
    reg(GS_TEX0_1, tex0(GS_PSMCT32, 2, 2, 1, true));
    reg(GS_PRIM, prim(GS_PRIM_TRI, TME));
    for (auto [x, y] : {std::pair{0, 0}, {8, 0}, {0, 8}}) {
        reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(1.25f)} | uint64_t{std::bit_cast<uint32_t>(0.75f)} << 32);
        reg(GS_RGBAQ, rgba(0x80, 0x80, 0x80, 0x80, 2.0f));
        xyz(x, y);
    }
    EXPECT_EQ(px(2, 2), 0x80000102u);

    // Q = 0 (and infinite S/Q) clamps the coordinate instead of converting
    // an infinity: CLAMP mode then gives the last texel.
    reg(GS_CLAMP_1, 1 | 1 << 2);
    reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME));
    reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(1.0f)} | uint64_t{std::bit_cast<uint32_t>(1.0f)} << 32);
    reg(GS_RGBAQ, rgba(0x80, 0x80, 0x80, 0x80, 0.0f));
    xyz(20, 20);
    xyz(21, 21);
    EXPECT_EQ(px(20, 20), 0x80000303u);
}

TEST(GsDrawTexture, MipLevelFromK) {
    // Level 0 holds texel x, level 1 (from MIPTBP1) 0x40 + x; LCM = 1 with
    // K = 1.0 and mip-nearest picks level 1, whose texel for u is u / 2.
    fresh();
    grid_texture(8);
    const uint32_t tbp1 = TBP + 0x100;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) GsMemWritePixel(GS_PSMCT32, tbp1, 1, x, y, 0x80000040u | y << 8 | x);
    reg(GS_TEX0_1, tex0(GS_PSMCT32, 3, 3, 1, true));
    reg(GS_MIPTBP1_1, tbp1 | uint64_t{1} << 14);
    for (uint64_t k : {uint64_t{0x10}, uint64_t{0}}) {
        reg(GS_TEX1_1, 1 | 1 << 2 | 2 << 6 | k << 32);
        reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST));
        uv(6.5, 2.5);
        xyz(0, 0);
        uv(7.5, 3.5);
        xyz(1, 1);
        EXPECT_EQ(px(0, 0), k ? 0x80000143u : 0x80000206u) << k;
    }
}

// Degenerate triangles: vertices at the ends of the coordinate range,
// slivers whose gradients reach the clamp, full-range Z32, extreme UV and
// infinite or NaN S/T/Q. Drawn with and without the fast loops (under the
// sanitizers: no overflow), they must give the same memory.
TEST(GsDrawShading, ExtremeTrianglesMatchTheGeneralPath) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct V {
        uint16_t x, y;
        uint32_t z;
        uint8_t c;
        float st;
        uint16_t uv;
    };
    const V tris[][3] = {
        {{0, 0, 0, 0, 0, 0}, {0xffff, 3, 0xffffffff, 255, inf, 0x3fff}, {7, 0xffff, 5, 128, nan, 0}},
        {{0, 0, 0, 255, 1, 0}, {1023, 1024, 0xffffffff, 0, -inf, 0x3fff}, {1024, 1025, 0, 255, 2, 9}},
        {{16, 16, 0xffffffff, 0, 0.5f, 0}, {1000, 17, 0, 255, 1e30f, 0x3fff}, {17, 1000, 0xffffffff, 7, 0, 77}},
        {{800, 0, 1, 1, 1, 5}, {0, 16, 0xfffffffe, 254, 1, 6}, {801, 1023, 2, 3, 1, 7}},
    };
    // The general loop sets triangles up one plane at a time, the fast
    // paths all planes at once where the CPU has AVX-512.
    for (uint64_t attrs : {IIP, IIP | FGE, IIP | TME, IIP | TME | FST | FGE, FGE, TME | FST}) {
        SCOPED_TRACE(attrs);
        std::vector<uint8_t> out[2];
        for (int fast = 0; fast < 2; fast++) {
            fresh();
            GsDrawSetFastPaths(fast);
            GsDrawSetWidestSimd(fast);
            reg(GS_ZBUF_1, 16);
            reg(GS_TEST_1, 1 << 16 | 2 << 17);
            reg(GS_TEX0_1, tex0(GS_PSMCT32, 4, 4, 0, true));
            reg(GS_PRIM, prim(GS_PRIM_TRI, attrs));
            for (const auto& t : tris)
                for (const V& v : t) {
                    reg(GS_RGBAQ, rgba(v.c, 255 - v.c, v.c, v.c, v.st));
                    reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(v.st)} | uint64_t{std::bit_cast<uint32_t>(-v.st)} << 32);
                    reg(GS_UV, v.uv | uint64_t{v.uv} << 16);
                    reg(GS_XYZF2, v.x | uint64_t{v.y} << 16 | uint64_t{v.z} << 32 | uint64_t{v.c} << 56);
                }
            GsDrawSetFastPaths(true);
            GsDrawSetWidestSimd(true);
            EXPECT_GT(GsDrawPixelCount(), 1000u);
            out[fast].assign(GsMem(), GsMem() + 256 * 1024);
        }
        EXPECT_TRUE(out[0] == out[1]);
    }
}

// Untextured Gouraud triangles without blending, fog, alpha or depth test
// (on 32-bit frames drawn two rows at a time when the CPU has AVX2):
// triangles of every width up to a dozen pixels at fractional positions,
// large ones, ones reaching far outside the frame, slivers whose colours
// overflow 32 bits, over a frame that
// already holds a pattern, drawn by the general loop, the four-pixel rows
// and the wide rows; all of local memory must match byte for byte.
TEST(GsDrawShading, UntexturedGouraudMatchesTheGeneralPath) {
    struct Case {
        const char* name;
        int fpsm;
        uint32_t fbp, fbw;
        uint64_t scissor, test, zbuf;
        bool fba;
        int scanmsk, threads;
        uint32_t fbmsk = 0;
    };
    const uint64_t all = scissor(0, 127, 0, 127);
    const uint32_t last = GS_MEM_SIZE / 8192 - 1;   // the last page: rows wrap to address 0
    static const Case CASES[] = {
        {"32-bit, 128 wide", GS_PSMCT32, 0, 2, all, 0, 0, false, 0, 1},
        {"scissor at odd edges, FBA", GS_PSMCT32, 0, 2, scissor(3, 90, 5, 100), 0, 0, true, 0, 1},
        {"even rows masked", GS_PSMCT32, 0, 2, all, 0, 0, false, 2, 1},
        {"odd rows masked", GS_PSMCT32, 0, 2, all, 0, 0, false, 3, 1},
        {"columns past the buffer's width", GS_PSMCT32, 4, 1, all, 0, 0, false, 0, 1},
        {"rows around the end of memory", GS_PSMCT32, last, 2, all, 0, 0, false, 0, 1},
        {"Z32 format as the frame", GS_PSMZ32, 0, 2, all, 0, 0, false, 0, 1},
        {"Z ALWAYS, Z not written", GS_PSMCT32, 0, 2, all, 1 << 16 | 1 << 17, 64 | uint64_t{1} << 32, false, 0, 1},
        {"Z16 GEQUAL", GS_PSMCT32, 0, 2, all, 1 << 16 | 2 << 17, 64 | uint64_t{GS_PSMZ16 & 0xf} << 24, false, 0, 1},
        {"16-bit frame, dithered", GS_PSMCT16, 0, 2, all, 0, 0, false, 0, 1},
        {"three workers", GS_PSMCT32, 0, 2, all, 0, 0, true, 0, 3},
        {"frame mask", GS_PSMCT32, 0, 2, all, 0, 0, false, 0, 1, 0xff00f00fu},
        {"frame mask and FBA at odd edges", GS_PSMCT32, 0, 2, scissor(3, 90, 5, 100), 0, 0, true, 0, 1, 0x8000ff01u},
        {"frame mask, odd rows masked", GS_PSMCT32, 0, 2, all, 0, 0, false, 3, 1, 0x00ffff00u},
        {"frame mask around the end of memory", GS_PSMCT32, last, 2, all, 0, 0, false, 0, 1, 0x0f0f0f0fu},
        {"frame mask, three workers", GS_PSMCT32, 0, 2, all, 0, 0, true, 0, 3, 0xfffffff0u},
        // Masks of whole bytes: the alpha alone, and colour bytes alone.
        {"alpha alone at odd edges", GS_PSMCT32, 0, 2, scissor(3, 90, 5, 100), 0, 0, false, 0, 1, 0x00ffffffu},
        {"two colour bytes, FBA", GS_PSMCT32, 0, 2, all, 0, 0, true, 0, 1, 0xff00ff00u},
        {"alpha alone, FBA", GS_PSMCT32, 0, 2, all, 0, 0, true, 0, 1, 0x00ffffffu},
        {"alpha alone, FBA, odd rows masked", GS_PSMCT32, 0, 2, all, 0, 0, true, 3, 1, 0x00ffffffu},
    };
    auto scene = [](const Case& c, bool fast, int wide, uint64_t& pixels) {
        fresh();
        GsDrawSetFastPaths(fast);
        GsDrawSetWideSimd(wide > 0);
        GsDrawSetWidestSimd(wide > 1);
        GsDrawSetThreads(c.threads);
        uint8_t* m = GsMem();
        for (uint32_t i = 0; i < GS_MEM_SIZE; i++) m[i] = static_cast<uint8_t>(i * 7 ^ i >> 9);
        reg(GS_FRAME_1, frame(c.fpsm, c.fbp, c.fbw, c.fbmsk));
        reg(GS_SCISSOR_1, c.scissor);
        reg(GS_TEST_1, c.test);
        reg(GS_ZBUF_1, c.zbuf);
        reg(GS_FBA_1, c.fba);
        reg(GS_SCANMSK, static_cast<uint64_t>(c.scanmsk));
        reg(GS_DTHE, 1);
        reg(GS_DIMX, 0x6071243571603524ull);
        reg(GS_PRIM, prim(GS_PRIM_TRI, IIP));
        // First, triangles whose vertices lie far outside the frame, in one
        // colour each (so that their colours fit): their edges' row
        // arithmetic works with the largest numbers a primitive can hold.
        const uint32_t far[][3][2] = {{{0, 0}, {0xffff, 3}, {7, 0xffff}},
                                      {{0xfff0, 0x13}, {0x11, 0xffe9}, {0x25, 0x37}},
                                      {{1000 * 16 + 3, 5}, {5, 900 * 16 + 7}, {0xffff, 0xffff}},
                                      {{0xffff, 0x7f5}, {0, 0x805}, {0x8000, 0x7ff}}};
        for (const auto& t : far) {
            reg(GS_RGBAQ, rgba(t[0][0] & 255, t[1][1] & 255, 0x40, 0x80));
            for (const auto& v : t) reg(GS_XYZ2, v[0] | uint64_t{v[1]} << 16);
        }
        // Vertical edges on whole pixels, left and right, every row's edge
        // exactly on a pixel centre: heights at which 1 / d rounds so that
        // x times it lands just above the integer.
        for (uint32_t h : {75u, 91u, 117u}) {
            const uint32_t x = h % 7 * 9 + 3;
            const uint32_t tris[2][3][2] = {{{x, 4}, {x, 4 + h}, {x + 30, 20}}, {{x + 60, 4}, {x + 60, 4 + h}, {x + 35, 50}}};
            for (const auto& t : tris)
                for (const auto& v : t) {
                    reg(GS_RGBAQ, rgba(static_cast<int>(v[0] * 2), static_cast<int>(v[1]), 0x40, 0x80));
                    reg(GS_XYZ2, v[0] * 16 | uint64_t{v[1] * 16} << 16);
                }
        }
        uint32_t seed = 5;
        auto rnd = [&seed](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % n;
        };
        // A grid of cells, two triangles each wound opposite ways: every
        // triangle's |det| is the last one's.
        for (uint32_t cy = 0; cy < 4; cy++)
            for (uint32_t cx = 0; cx < 6; cx++) {
                auto corner = [&](uint32_t i, uint32_t j) {
                    const uint32_t x = (cx + i) * 11 * 16 + 5, y = (cy + j) * 13 * 16 + 9;
                    reg(GS_RGBAQ, rgba(static_cast<int>(x / 4 & 255), static_cast<int>(y / 3 & 255),
                                       static_cast<int>((x + y) / 5 & 255), static_cast<int>((x ^ y) & 255)));
                    reg(GS_XYZ2, x | uint64_t{y} << 16);
                };
                corner(0, 0), corner(1, 0), corner(0, 1);
                corner(1, 0), corner(0, 1), corner(1, 1);
            }
        // Colours that run down to 0 along an edge in the frame, from a
        // vertex hundreds of pixels away: the gradients' rounding takes
        // some pixels by the edge just below 0, which clamps.
        for (uint32_t i = 0; i < 24; i++) {
            const uint32_t v[3][2] = {{(700 + 37 * i) * 16 + i, (650 + 23 * i) * 16 + 5},
                                      {rnd(40 * 16), rnd(120 * 16)},
                                      {(90 + rnd(38)) * 16 + rnd(16), rnd(120 * 16)}};
            for (int k = 0; k < 3; k++) {
                const int c = k ? 0 : 255;
                reg(GS_RGBAQ, rgba(c, c, c, c));
                reg(GS_XYZ2, v[k][0] | uint64_t{v[k][1]} << 16);
            }
        }
        for (int i = 0; i < 400; i++) {
            // Mostly small: every width up to a dozen pixels; some large;
            // every tenth a sliver (nearly collinear, huge gradients).
            const uint32_t size = i % 7 == 0 ? 64 * 16 : 16 * (1 + rnd(12));
            const uint32_t cx = rnd(130 * 16), cy = rnd(130 * 16);
            for (int k = 0; k < 3; k++) {
                uint32_t x = cx + rnd(size), y = cy + rnd(size);
                if (i % 10 == 9) x = cx + k * 200 + (k == 2), y = cy + k * 3;
                reg(GS_RGBAQ, rgba(static_cast<int>(rnd(256)), static_cast<int>(rnd(256)), static_cast<int>(rnd(256)),
                                   static_cast<int>(rnd(256))));
                reg(GS_XYZ2, x | uint64_t{y} << 16 | uint64_t{rnd(1 << 17)} << 32);
            }
        }
        std::vector<uint8_t> out(GsMem(), GsMem() + GS_MEM_SIZE);
        pixels = GsDrawPixelCount();
        GsDrawSetThreads(1);
        GsDrawSetFastPaths(true);
        GsDrawSetWideSimd(true);
        GsDrawSetWidestSimd(true);
        return out;
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        uint64_t want = 0, pixels = 0;
        const std::vector<uint8_t> general = scene(c, false, 0, want);
        EXPECT_GT(want, 2000u);
        // Four pixels a step, AVX2 row pairs, AVX-512 row pairs (each where
        // the CPU has it).
        for (int wide : {0, 1, 2}) {
            SCOPED_TRACE(wide == 0 ? "narrow" : wide == 1 ? "wide" : "widest");
            const std::vector<uint8_t> fast = scene(c, true, wide, pixels);
            expect_same_bytes(fast, general);
            EXPECT_EQ(pixels, want);
        }
    }
}

// Untextured Gouraud triangles on the row-pair path may be drawn a call
// late: whatever follows (another kind of primitive, a read, a CLUT load
// from their pixels) must still find them drawn, in order.
void gouraud(int x, int y, int k) {
    reg(GS_PRIM, prim(GS_PRIM_TRI, IIP));
    const int v[3][2] = {{x, y}, {x + 16, y + 3}, {x + 5, y + 16}};
    for (int i = 0; i < 3; i++) {
        reg(GS_RGBAQ, rgba(40 * i + k, 255 - 30 * k, 60 * i, 0x80));
        xyz(v[i][0], v[i][1]);
    }
}

TEST(GsDrawShading, LateGouraudTrianglesLandInOrder) {
    struct Case {
        const char* name;
        void (*then)(std::vector<uint32_t>& seen);
    };
    static const Case CASES[] = {
        {"a sprite over them", [](std::vector<uint32_t>&) { sprite(4, 4, 12, 12, 0x80102030); }},
        {"a blended triangle over them",
         [](std::vector<uint32_t>&) {
             reg(GS_ALPHA_1, 0x44);
             reg(GS_PRIM, prim(GS_PRIM_TRI, ABE));
             reg(GS_RGBAQ, rgba(200, 10, 10, 0x40));
             xyz(2, 2), xyz(30, 4), xyz(6, 20);
         }},
        {"a texture read from them",
         [](std::vector<uint32_t>&) {
             reg(GS_TEX0_1, tex0(GS_PSMCT32, 4, 4, 1, true) - TBP);   // the frame itself
             reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST));
             reg(GS_RGBAQ, rgba(0x80, 0x80, 0x80, 0x80));
             uv(0.5, 0.5), xyz(40, 40), uv(16.5, 16.5), xyz(56, 56);
         }},
        {"a pixel read", [](std::vector<uint32_t>& seen) { seen.push_back(px(8, 8)); }},
        {"a CLUT loaded from them",
         [](std::vector<uint32_t>&) {
             reg(GS_FRAME_1, frame(GS_PSMCT32, CBP / 32));
             gouraud(0, 0, 5);
             reg(GS_FRAME_1, frame(GS_PSMCT32));
             reg(GS_TEX0_1, tex0(GS_PSMT8, 3, 3, 1, true, GS_PSMCT32, 0, 1));
             tex_sprite(8, 8);
         }},
    };
    auto scene = [&](const Case& c, bool fast) {
        fresh();
        GsDrawSetFastPaths(fast);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) GsMemWritePixel(GS_PSMT8, TBP, 1, x, y, static_cast<uint32_t>(x * 9 + y * 13));
        std::vector<uint32_t> seen;
        for (int k = 0; k < 4; k++) gouraud(3 * k, 2 * k, k);
        c.then(seen);
        gouraud(20, 20, 7);
        std::vector<uint8_t> mem(GsMem(), GsMem() + GS_MEM_SIZE);
        GsDrawSetFastPaths(true);
        return std::make_pair(mem, seen);
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        const auto general = scene(c, false), fast = scene(c, true);
        expect_same_bytes(fast.first, general.first);
        EXPECT_EQ(fast.second, general.second);
    }
}

// ---- Per-pixel tests, blending, writes ----

TEST(GsDrawPixel, BlendSelectors) {
    struct Case {
        uint64_t alpha;
        bool clamp, pabe;
        uint32_t src, dst, want;
    } cases[] = {
        {0x44, true, false, 0x40804020, 0x00204060, 0x40504040},   // Cs As + Cd (1 - As), As 0.5
        {0x48, true, false, 0x80102030, 0x00010203, 0x80112233},   // Cs As + Cd
        {0x68 | uint64_t{0x40} << 32, true, false, 0x00204060, 0x00010101, 0x00112131},   // Cs FIX + Cd
        {0x42, true, false, 0x80102030, 0x00405060, 0x80303030},   // Cd - Cs As
        {0x42, true, false, 0x80807060, 0x00102030, 0x80000000},   // clamped at 0
        {0x48, true, false, 0x80c0c0c0, 0x00808080, 0x80ffffff},   // clamped at 255
        {0x48, false, false, 0x80c0c0c0, 0x00808080, 0x80404040},  // wrapped
        {0x54, true, false, 0x20404040, 0x80808080, 0x20404040},   // C = Ad (1.0), not As
        {0x48, true, true, 0x7f102030, 0x00010203, 0x7f102030},    // PABE: As < 0x80 unblended
        {0x48, true, true, 0x80102030, 0x00010203, 0x80112233},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "alpha " << c.alpha << " src " << c.src);
        fresh();
        GsMemWritePixel(GS_PSMCT32, 0, 1, 0, 0, c.dst);
        reg(GS_ALPHA_1, c.alpha);
        reg(GS_COLCLAMP, c.clamp);
        reg(GS_PABE, c.pabe);
        reg(GS_PRIM, prim(GS_PRIM_SPRITE, ABE));
        reg(GS_RGBAQ, c.src);
        xyz(0, 0);
        xyz(1, 1);
        EXPECT_EQ(px(0, 0), c.want);
    }
}

TEST(GsDrawPixel, AlphaFailModesWithDepth) {
    // The pixel fails ATST = GEQUAL 0x80 (As 0x10) and passes the depth test.
    struct Case {
        int psm, afail;
        uint32_t frame;
        uint32_t z;
    } cases[] = {
        {GS_PSMCT32, 0, 0xaabbccdd, 5},      {GS_PSMCT32, 1, 0x10302010, 5}, {GS_PSMCT32, 2, 0xaabbccdd, 9},
        {GS_PSMCT32, 3, 0xaa302010, 5},      {GS_PSMCT16, 3, 0x1882, 5},   // RGB_ONLY acts as FB_ONLY
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "psm " << c.psm << " afail " << c.afail);
        fresh(c.psm);
        reg(GS_ZBUF_1, 16);   // PSMZ32 at page 16
        GsMemWritePixel(GS_PSMZ32, 16 * 32, 1, 0, 0, 5);
        GsMemWritePixel(c.psm, 0, 1, 0, 0, c.psm == GS_PSMCT32 ? 0xaabbccdd : 0x8000 | 0x0c84);
        reg(GS_TEST_1, 1 | 5 << 1 | 0x80 << 4 | c.afail << 12 | 1 << 16 | 2 << 17);
        reg(GS_PRIM, prim(GS_PRIM_SPRITE));
        reg(GS_RGBAQ, rgba(0x10, 0x20, 0x30, 0x10));
        xyz(0, 0, 9);
        xyz(1, 1, 9);
        EXPECT_EQ(px(0, 0, c.psm), c.frame);
        EXPECT_EQ(GsMemReadPixel(GS_PSMZ32, 16 * 32, 1, 0, 0), c.z);
    }
}

TEST(GsDrawPixel, DepthTestsAndFormats) {
    struct Case {
        int zpsm, ztst;
        bool zmsk;
        uint32_t zin, zold;
        bool drawn;
        uint32_t zafter;
    } cases[] = {
        {GS_PSMZ32, 0, false, 9, 5, false, 5},        {GS_PSMZ32, 1, false, 3, 5, true, 3},
        {GS_PSMZ32, 2, false, 5, 5, true, 5},         {GS_PSMZ32, 3, false, 5, 5, false, 5},
        {GS_PSMZ32, 3, false, 0xfffffffe, 5, true, 0xfffffffe},
        {GS_PSMZ32, 2, true, 9, 5, true, 5},          // ZMSK
        {GS_PSMZ24, 2, false, 0x1000000, 0xfffffe, true, 0xffffff},   // clamped to the format
        {GS_PSMZ16, 3, false, 0x12345, 0xfffe, true, 0xffff},
        {GS_PSMZ16S, 2, false, 0x100, 0x101, false, 0x101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "zpsm " << c.zpsm << " ztst " << c.ztst << " z " << c.zin);
        fresh();
        reg(GS_ZBUF_1, 16 | uint64_t(c.zpsm & 0xf) << 24 | uint64_t{c.zmsk} << 32);
        GsMemWritePixel(c.zpsm, 16 * 32, 1, 0, 0, c.zold);
        reg(GS_TEST_1, 1 << 16 | c.ztst << 17);
        reg(GS_PRIM, prim(GS_PRIM_SPRITE));
        reg(GS_RGBAQ, rgba(1, 2, 3, 4));
        xyz(0, 0, c.zin);
        xyz(1, 1, c.zin);
        EXPECT_EQ(px(0, 0), c.drawn ? 0x04030201u : 0u);
        EXPECT_EQ(GsMemReadPixel(c.zpsm, 16 * 32, 1, 0, 0), c.zafter);
    }
}

TEST(GsDrawPixel, DestinationAlphaTest) {
    for (int psm : {GS_PSMCT32, GS_PSMCT16, GS_PSMCT24})
        for (int datm : {0, 1}) {
            fresh(psm);
            uint32_t msb = psm == GS_PSMCT16 ? 0x8000 : 0x80000000u;
            GsMemWritePixel(psm, 0, 1, 0, 0, 0);
            GsMemWritePixel(psm, 0, 1, 1, 0, msb);
            reg(GS_TEST_1, 1 << 14 | datm << 15);
            sprite(0, 0, 2, 1, rgba(0xf8, 0xf8, 0xf8, 0));
            // A 24-bit frame has no alpha to test: nothing is drawn.
            bool p0 = psm != GS_PSMCT24 && datm == 0, p1 = psm != GS_PSMCT24 && datm == 1;
            SCOPED_TRACE(testing::Message() << psm << " " << datm);
            EXPECT_EQ(px(0, 0, psm) != 0 && (px(0, 0, psm) & 0xff) != 0, p0);
            EXPECT_EQ((px(1, 0, psm) & ~msb) != 0, p1);
        }
}

TEST(GsDrawPixel, MasksFbaFogAndDither) {
    // FBMSK keeps the masked bits, FBA sets the alpha MSB.
    fresh();
    reg(GS_FRAME_1, frame(GS_PSMCT32, 0, 1, 0xff0000ff));
    GsMemWritePixel(GS_PSMCT32, 0, 1, 0, 0, 0x12345678);
    reg(GS_FBA_1, 1);
    sprite(0, 0, 1, 1, 0x01aabbcc);
    EXPECT_EQ(px(0, 0), 0x12aabb78u);

    // Fog: F 0x40 of the way from FOGCOL to the colour.
    fresh();
    reg(GS_FOGCOL, 0x0000ff);
    reg(GS_PRIM, prim(GS_PRIM_SPRITE, FGE));
    reg(GS_RGBAQ, rgba(0, 0x80, 0xff, 0x33));
    reg(GS_XYZF2, 0);
    reg(GS_XYZF2, 16 | 16 << 16 | uint64_t{0x40} << 56);
    EXPECT_EQ(px(0, 0), 0x333f20beu);

    // Dithering adds DIMX[y & 3][x & 3] before the 16-bit conversion, and only
    // to 16-bit frames.
    for (int psm : {GS_PSMCT16, GS_PSMCT32}) {
        fresh(psm);
        reg(GS_DTHE, 1);
        reg(GS_DIMX, 0x6071243571603524ull);   // row 0: -4, 2, -3, 3
        sprite(0, 0, 4, 1, rgba(0x40, 0x40, 0x40, 0));
        for (int x = 0; x < 4; x++) {
            int d = psm == GS_PSMCT16 ? (int[]){-4, 2, -3, 3}[x] : 0;
            uint32_t c = static_cast<uint32_t>(0x40 + d);
            uint32_t want = psm == GS_PSMCT16 ? (c >> 3) * 0x421 : c * 0x010101;
            EXPECT_EQ(px(x, 0, psm), want) << psm << " x " << x;
        }
    }
}

TEST(GsDrawPixel, FrameFormatsStoreTheirBits) {
    // Colour 0x80 f8 08 ff (A B G R) over a pixel holding all ones.
    struct Case {
        int psm;
        uint32_t fbmsk, want;
    } cases[] = {
        {GS_PSMCT32, 0, 0x80f808ff},
        {GS_PSMCT24, 0, 0xfff808ff},        // bits 24-31 stay
        {GS_PSMCT16, 0, 0xfc3f},            // 5 bits each, A bit from alpha bit 7
        {GS_PSMCT16S, 0x80000000, 0xfc3f},  // FBMSK bit 31 keeps the A bit (already 1)
        {GS_PSMCT16, 0x000000ff, 0xfc3f},   // red kept from the old 0x1f
        {GS_PSMZ32, 0, 0x80f808ff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "psm " << c.psm);
        fresh(c.psm);
        reg(GS_FRAME_1, frame(c.psm, 0, 1, c.fbmsk));
        int view = c.psm == GS_PSMCT24 ? GS_PSMCT32 : c.psm;   // the whole word
        GsMemWritePixel(view, 0, 1, 0, 0, 0xffffffff);
        sprite(0, 0, 1, 1, rgba(0xff, 0x08, 0xf8, 0x80));
        EXPECT_EQ(GsMemReadPixel(view, 0, 1, 0, 0), c.want);
    }
    // A 16-bit pixel with alpha below 0x80 clears the A bit.
    fresh(GS_PSMCT16);
    sprite(0, 0, 1, 1, rgba(0xff, 0xff, 0xff, 0x7f));
    EXPECT_EQ(GsMemReadPixel(GS_PSMCT16, 0, 1, 0, 0), 0x7fffu);
}

TEST(GsDrawState, ContextsAndPrmode) {
    // Context 2 has its own frame and offset; PRMODECONT = 0 takes the
    // attributes (here CTXT) from PRMODE instead of PRIM.
    fresh();
    reg(GS_FRAME_2, frame(GS_PSMCT32, 8, 1));
    reg(GS_SCISSOR_2, scissor(0, 63, 0, 31));
    reg(GS_XYOFFSET_2, 16 * 2);
    reg(GS_PRIM, prim(GS_PRIM_SPRITE, CTXT));
    reg(GS_RGBAQ, 0x11111111);
    xyz(2, 0);
    xyz(3, 1);
    EXPECT_EQ(GsMemReadPixel(GS_PSMCT32, 256, 1, 0, 0), 0x11111111u);
    EXPECT_EQ(px(0, 0), 0u);

    reg(GS_PRMODECONT, 0);
    reg(GS_PRMODE, CTXT);
    reg(GS_PRIM, prim(GS_PRIM_SPRITE));
    reg(GS_RGBAQ, 0x22222222);
    xyz(3, 0);
    xyz(4, 1);
    EXPECT_EQ(GsMemReadPixel(GS_PSMCT32, 256, 1, 1, 0), 0x22222222u);
    EXPECT_EQ(drawn().size(), 0u);
}

TEST(GsDrawState, ReplayDrawsTheRecordAgain) {
    fresh();
    reg(GS_PRIM, prim(GS_PRIM_TRI, IIP));
    reg(GS_RGBAQ, rgba(0, 0, 0, 0x80));
    xyz(0, 0);
    reg(GS_RGBAQ, rgba(160, 0, 0, 0x80));
    xyz(30, 2);
    reg(GS_RGBAQ, rgba(0, 240, 0, 0x80));
    xyz(5, 25);
    reg(GS_SCISSOR_1, scissor(0, 10, 0, 63));
    sprite(40, 40, 50, 50, 0x55555555);
    std::vector<uint32_t> first;
    for (int y = 0; y < W; y++)
        for (int x = 0; x < W; x++) first.push_back(px(x, y));
    std::memset(GsMem(), 0, W * W * 4);
    GsDrawReplay(GsRecordCurrent());
    std::vector<uint32_t> again;
    for (int y = 0; y < W; y++)
        for (int x = 0; x < W; x++) again.push_back(px(x, y));
    EXPECT_EQ(first, again);
    EXPECT_NE(first[1 * W + 5], 0u);
}

}  // namespace
