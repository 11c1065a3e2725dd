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

namespace {

constexpr int W = 64;   // frame width in pixels (FBW 1)

void reg(int r, uint64_t v) { GsRegWrite(r, v, 3); }

uint64_t frame(int psm, uint32_t fbp = 0, uint32_t fbw = 1, uint32_t fbmsk = 0) {
    return fbp | uint64_t{fbw} << 16 | uint64_t(psm) << 24 | uint64_t{fbmsk} << 32;
}
uint64_t scissor(int x0, int x1, int y0, int y1) {
    return uint64_t(x0) | uint64_t(x1) << 16 | uint64_t(y0) << 32 | uint64_t(y1) << 48;
}
uint64_t rgba(int r, int g, int b, int a, float q = 1.0f) {
    return uint64_t(r) | uint64_t(g) << 8 | uint64_t(b) << 16 | uint64_t(a) << 24 |
           uint64_t{std::bit_cast<uint32_t>(q)} << 32;
}
uint64_t prim(int type, uint64_t attrs = 0) { return uint64_t(type) | attrs; }
constexpr uint64_t IIP = 1 << 3, TME = 1 << 4, FGE = 1 << 5, ABE = 1 << 6, FST = 1 << 8, CTXT = 1 << 9;

// A vertex in pixels (12.4 with XYOFFSET 0).
void xyz(double x, double y, uint32_t z = 0) {
    reg(GS_XYZ2, uint64_t(x * 16) | uint64_t(y * 16) << 16 | uint64_t{z} << 32);
}
void uv(double u, double v) { reg(GS_UV, uint64_t(u * 16) | uint64_t(v * 16) << 16); }

// A fresh GS with a 64 x 64 PSMCT32 frame at 0, scissor over it, no tests.
void fresh(int psm = GS_PSMCT32) {
    GifReset();
    GsRegsReset();
    GsRecordClear();
    GsMemInit();
    GsDrawInit();
    reg(GS_FRAME_1, frame(psm));
    reg(GS_SCISSOR_1, scissor(0, W - 1, 0, W - 1));
    reg(GS_COLCLAMP, 1);
}

uint32_t px(int x, int y, int psm = GS_PSMCT32) { return GsMemReadPixel(psm, 0, 1, x, y); }

// Two images of memory, byte for byte: a failure says how many bytes differ
// and where the first lies.
void expect_same_bytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    ASSERT_EQ(a.size(), b.size());
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i] != b[i] && !differ++) first = i;
    EXPECT_EQ(differ, 0u) << "first at byte " << first;
}

void sprite(double x0, double y0, double x1, double y1, uint32_t c) {
    reg(GS_PRIM, prim(GS_PRIM_SPRITE));
    reg(GS_RGBAQ, c);
    xyz(x0, y0);
    xyz(x1, y1);
}

// Pixels of the 64 x 64 frame whose value is not 0.
std::vector<std::pair<int, int>> drawn() {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < W; y++)
        for (int x = 0; x < W; x++)
            if (px(x, y)) out.emplace_back(x, y);
    return out;
}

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
// Z = 1000 + (7x + 5y) / 3, drawn whole and through scissors that start
// spans anywhere, with and without the fast loops and the wide SIMD.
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
                    reg(GS_PRIM, prim(GS_PRIM_TRI, IIP));
                    reg(GS_RGBAQ, rgba(0, 100, 200, 0x80));
                    xyz(0, 0, 1000);
                    reg(GS_RGBAQ, rgba(20, 100, 180, 0x80));
                    xyz(60, 0, 1140);
                    reg(GS_RGBAQ, rgba(0, 120, 180, 0x80));
                    xyz(0, 60, 1100);
                }
                GsDrawSetFastPaths(true);
                GsDrawSetWideSimd(true);
                int wrong = 0;
                for (int y = 0; y < W; y++)
                    for (int x = 0; x < W; x++) {
                        bool in = x + y < 60;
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

constexpr uint32_t TBP = 0x800;   // texture base, blocks (512 KiB in)
constexpr uint32_t CBP = 0xc00;

uint64_t tex0(int psm, int tw, int th, int tfx, bool tcc, int cpsm = 0, int csa = 0, int cld = 0, uint32_t tbw = 1) {
    return TBP | uint64_t{tbw} << 14 | uint64_t(psm) << 20 | uint64_t(tw) << 26 | uint64_t(th) << 30 |
           uint64_t{tcc} << 34 | uint64_t(tfx) << 35 | uint64_t{CBP} << 37 | uint64_t(cpsm) << 51 |
           uint64_t(csa) << 56 | uint64_t(cld) << 61;
}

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
    };
    auto scene = [](const Case& c, bool fast, int wide, uint64_t& pixels) {
        fresh();
        GsDrawSetFastPaths(fast);
        GsDrawSetWideSimd(wide > 0);
        GsDrawSetWidestSimd(wide > 1);
        GsDrawSetThreads(c.threads);
        uint8_t* m = GsMem();
        for (uint32_t i = 0; i < GS_MEM_SIZE; i++) m[i] = static_cast<uint8_t>(i * 7 ^ i >> 9);
        reg(GS_FRAME_1, frame(c.fpsm, c.fbp, c.fbw));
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

// One state of the fast-path comparison: the frame, dithering, and a TEST,
// ALPHA and CLAMP used for every primitive instead of the scene's own mix.
struct FastCase {
    const char* name;
    int fpsm;
    bool dither, colclamp, fba;
    uint64_t test, alpha, clamp;   // test 0: the scene's own mix of tests
    bool copies;                   // add 1:1 copy sprites (U from texel centres, V a quarter off)
    int zpsm = GS_PSMZ24;
    uint32_t tbp = TBP;   // the 8-bit texture; the 32-bit one 0x100 blocks on, wrapping at 4 MiB
    bool pabe = false;
    bool big = false;   // 256 x 128 textures, several pages across and down (TBW 4)
};

// A mixed scene (Z clear, then flat and Gouraud triangles and sprites,
// untextured or with an 8-bit or 32-bit texture, UV or STQ, nearest or
// bilinear, blended or not, fogged or not, alpha-tested or not,
// depth-tested), and with c.copies the display layer's kind of copy sprites,
// drawn with or without the fast loops; returns local memory.
std::vector<uint8_t> fast_scene(const FastCase& c, bool fast) {
    fresh();
    GsDrawSetFastPaths(fast);
    const uint32_t tbp32 = (c.tbp + 0x100) & 0x3fff;
    const uint32_t tbw = c.big ? 4 : 1, tw = c.big ? 256 : 16, th = c.big ? 128 : 16;
    for (uint32_t y = 0; y < th; y++)
        for (uint32_t x = 0; x < tw; x++) {
            // A texel a page away in U or V differs too.
            GsMemWritePixel(GS_PSMT8, c.tbp, tbw, x, y, (x * 16 + y + x / 64 * 37 + y / 32 * 91) & 255);
            GsMemWritePixel(GS_PSMCT32, tbp32, tbw, x, y, (x * 0x10 | y << 12 | (x ^ y) << 20) + (y & 1) * 0x81000000u);
        }
    for (uint32_t y = 0; y < 16; y++)
        for (uint32_t x = 0; x < 16; x++) GsMemWritePixel(GS_PSMCT32, CBP, 1, x, y, (y * 16 + x) * 0x01010101u);
    reg(GS_ZBUF_1, 16 | uint64_t(c.zpsm & 0xf) << 24);
    reg(GS_TEST_1, 1 << 16 | 1 << 17);
    sprite(0, 0, 64, 64, rgba(9, 9, 9, 9));
    reg(GS_FRAME_1, frame(c.fpsm));
    reg(GS_COLCLAMP, c.colclamp);
    reg(GS_FBA_1, c.fba);
    reg(GS_DTHE, c.dither);
    reg(GS_DIMX, 0x6071243571603524ull);
    reg(GS_TEST_1, 1 << 16 | 2 << 17);
    reg(GS_ALPHA_1, c.alpha);
    reg(GS_PABE, c.pabe);
    reg(GS_CLAMP_1, c.clamp);
    reg(GS_FOGCOL, 0x4080c0);
    uint32_t seed = 7;
    auto rnd = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto texture = [&](int tfx, bool tcc) {
        bool t8 = rnd(2);
        uint64_t t = tex0(t8 ? GS_PSMT8 : GS_PSMCT32, c.big ? 8 : 4, c.big ? 7 : 4, tfx, tcc, 0, 0, 1, tbw) - TBP +
                     (t8 ? c.tbp : tbp32);
        reg(GS_TEX0_1, t);
    };
    for (int i = 0; i < 60; i++) {
        bool tme = rnd(3) != 0, fst = rnd(2), iip = rnd(2), abe = rnd(2), sprite_prim = rnd(3) == 0;
        bool fge = rnd(2);
        // No alpha test, GREATER 0x40 dropping failures, or GEQUAL keeping Z.
        static constexpr uint64_t ALPHA[] = {0, 1 | 6 << 1 | 0x40 << 4, 1 | 5 << 1 | 0x60 << 4 | 2 << 12};
        reg(GS_TEST_1, c.test ? c.test : ALPHA[rnd(3)] | 1 << 16 | 2 << 17);
        if (tme) {
            texture(static_cast<int>(rnd(2)), rnd(2));
            reg(GS_TEX1_1, rnd(2) ? 1 << 5 | 1 << 6 : 0);
        }
        uint64_t attrs = (tme ? TME : 0) | (fst ? FST : 0) | (iip ? IIP : 0) | (abe ? ABE : 0) | (fge ? FGE : 0);
        reg(GS_PRIM, prim(sprite_prim ? GS_PRIM_SPRITE : GS_PRIM_TRI, attrs));
        for (int k = 0; k < (sprite_prim ? 2 : 3); k++) {
            float q = 0.5f + static_cast<float>(rnd(100)) / 50.0f;
            reg(GS_RGBAQ, rgba(static_cast<int>(rnd(256)), static_cast<int>(rnd(256)), static_cast<int>(rnd(256)),
                               static_cast<int>(rnd(256)), q));
            reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(static_cast<float>(rnd(64)) / 32.0f * q)} |
                           uint64_t{std::bit_cast<uint32_t>(static_cast<float>(rnd(64)) / 32.0f * q)} << 32);
            reg(GS_UV, rnd(16 * 40) | rnd(16 * 40) << 16);
            reg(GS_XYZF2, rnd(64 * 16) | rnd(64 * 16) << 16 | uint64_t{rnd(0x1000000)} << 32 | uint64_t{rnd(256)} << 56);
        }
    }
    if (c.copies) {
        // Copy sprites: corners half a pixel left of a pixel centre so U
        // starts at a texel centre, V a quarter texel off or not; some reach
        // past the texture's edge, some start at a fraction; widths not a
        // multiple of four; flat 0x80 colour or not, blended at As 0x80 or
        // not; a depth that some pixels pass.
        reg(GS_TEX1_1, rnd(2) ? 0x61 : 0x01);
        // Depth rising along each row of the upper half, so a depth test
        // passes part of a row; in the lower half passing and failing
        // pixels mix within groups of four, with ties (sprites' depths are
        // multiples of 64 steps). A Z24 buffer's top bytes hold a pattern
        // that depth writes keep.
        const bool z16 = (c.zpsm & 2) != 0, z24 = c.zpsm == GS_PSMZ24;
        const uint32_t zmax = z16 ? 0xffff : 0xffffff;
        for (uint32_t y = 0; y < 64; y++)
            for (uint32_t x = 0; x < 64; x++)
                GsMemWritePixel(z24 ? GS_PSMZ32 : c.zpsm, 16 * 32, 1, x, y,
                                (y < 32 ? x * 64 + y : (x * 5 + y * 3) % 64 * 64) * (zmax / 4096) |
                                    (z24 ? (x ^ y) << 24 : 0));
        for (int i = 0; i < 24; i++) {
            texture(static_cast<int>(rnd(2)), rnd(2));
            reg(GS_TEX1_1, rnd(3) ? 0x61 : 0x01);
            // Every fourth one untextured: a fade or a tint over the frame.
            reg(GS_PRIM, prim(GS_PRIM_SPRITE, (i % 4 ? TME : 0) | FST | (rnd(2) ? ABE : 0)));
            int gray = rnd(3) ? 0x80 : static_cast<int>(rnd(256));
            reg(GS_RGBAQ, rgba(gray, gray, gray, rnd(3) ? 0x80 : static_cast<int>(rnd(256))));
            int w = 1 + static_cast<int>(rnd(rnd(4) ? 16 : 40)), h = 1 + static_cast<int>(rnd(30));
            int u0 = static_cast<int>(rnd(20)), v0 = static_cast<int>(rnd(16));
            double x = rnd(40) + 0.5, y = rnd(40) + (rnd(2) ? 0.75 : 0.5), uf = rnd(4) ? 0 : 0.25;
            uv(u0 + uf, v0);
            xyz(x, y);
            uv(u0 + uf + w, v0 + h);
            xyz(x + w, y + h, rnd(64) * 64 * (zmax / 4096));
        }
    }
    std::vector<uint8_t> mem(GsMem(), GsMem() + 256 * 1024);
    GsDrawSetFastPaths(true);
    return mem;
}

// A scene whose primitives depend on each other through local memory, for
// the banded workers: Gouraud triangles into frame A; textured triangles
// into B sampling A (A's pages drawn by queued primitives); sprites over A
// while those still sample it; a Z buffer on B's pages; sprites sampling
// their own frame; an upload through the transfer registers into A, then
// sampled; a CLUT loaded from pixels just drawn; points, lines and a
// scissor wider than the frame; additive blending throughout, so a pixel
// drawn twice or out of order shows. Returns the first MiB.
std::vector<uint8_t> banded_scene(int threads, uint64_t& pixels) {
    fresh();
    GsDrawSetThreads(threads);
    uint32_t seed = 11;
    auto rnd = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto colour = [&] {
        return rgba(static_cast<int>(rnd(256)), static_cast<int>(rnd(256)), static_cast<int>(rnd(256)),
                    static_cast<int>(rnd(256)), 0.5f + static_cast<float>(rnd(100)) / 50.0f);
    };
    auto vertex = [&](int size, uint32_t z = 0) {
        reg(GS_RGBAQ, colour());
        reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(static_cast<float>(rnd(64)) / 64.0f)} |
                       uint64_t{std::bit_cast<uint32_t>(static_cast<float>(rnd(64)) / 64.0f)} << 32);
        reg(GS_UV, rnd(16 * 128) | rnd(16 * 128) << 16);
        reg(GS_XYZ2, rnd(size * 16) | rnd(size * 16) << 16 | uint64_t{z ? rnd(z) : 0} << 32);
    };
    auto tris = [&](int count, uint64_t attrs, uint32_t z = 0) {
        reg(GS_PRIM, prim(GS_PRIM_TRI, attrs));
        for (int i = 0; i < count * 3; i++) vertex(128, z);
    };
    auto sprites = [&](int count, uint64_t attrs) {
        reg(GS_PRIM, prim(GS_PRIM_SPRITE, attrs));
        for (int i = 0; i < count * 2; i++) vertex(128);
    };
    // Frame A: 128 x 128 at page 0; B at page 16; C at page 32.
    auto frame128 = [](uint32_t fbp) { return frame(GS_PSMCT32, fbp, 2); };
    const uint64_t sample_a = tex0(GS_PSMCT32, 7, 7, 0, true, 0, 0, 0, 2) - TBP;
    reg(GS_SCISSOR_1, scissor(0, 127, 0, 127));
    reg(GS_ALPHA_1, 0x48);   // Cs x As + Cd
    reg(GS_FRAME_1, frame128(0));
    tris(40, IIP | ABE);
    reg(GS_FRAME_1, frame128(16));
    reg(GS_TEX0_1, sample_a);
    reg(GS_TEX1_1, 0x61);
    tris(20, IIP | TME | ABE);
    tris(10, IIP | TME | FST | ABE);
    reg(GS_FRAME_1, frame128(0));
    sprites(10, ABE);
    reg(GS_FRAME_1, frame128(16));
    tris(10, IIP | ABE);
    reg(GS_FRAME_1, frame128(32));
    reg(GS_ZBUF_1, 16 | uint64_t{GS_PSMZ24 & 0xf} << 24);
    reg(GS_TEST_1, 1 << 16 | 2 << 17);
    tris(20, IIP | ABE, 0x1000000);
    reg(GS_TEST_1, 0);
    reg(GS_FRAME_1, frame128(0));
    sprites(5, TME | FST | ABE);
    // An 8 x 8 upload into A at (4, 4), then sampled into C.
    reg(GS_BITBLTBUF, uint64_t{2} << 48);
    reg(GS_TRXPOS, uint64_t{4} << 32 | uint64_t{4} << 48);
    reg(GS_TRXREG, 8 | uint64_t{8} << 32);
    reg(GS_TRXDIR, 0);
    for (int i = 0; i < 32; i++) reg(GS_HWREG, 0x0102030405060708ull * (i + 1));
    reg(GS_FRAME_1, frame128(32));
    sprites(5, TME | FST);
    // A CLUT drawn as pixels at CBP, loaded at once, used by an 8-bit texture.
    for (uint32_t y = 0; y < 16; y++)
        for (uint32_t x = 0; x < 16; x++) GsMemWritePixel(GS_PSMT8, TBP, 1, x, y, x * 16 + y);
    reg(GS_FRAME_1, frame(GS_PSMCT32, CBP / 32, 1));
    reg(GS_PRIM, prim(GS_PRIM_TRISTRIP, IIP));
    for (int i = 0; i < 4; i++) {
        reg(GS_RGBAQ, colour());
        xyz(i & 1 ? 16 : 0, i & 2 ? 16 : 0);
    }
    reg(GS_FRAME_1, frame128(16));
    reg(GS_TEX0_1, tex0(GS_PSMT8, 4, 4, 0, true, 0, 0, 1));
    sprites(6, TME | FST | ABE);
    reg(GS_PRIM, prim(GS_PRIM_LINESTRIP, IIP | ABE));
    for (int i = 0; i < 12; i++) vertex(128);
    reg(GS_PRIM, prim(GS_PRIM_POINT, ABE));
    for (int i = 0; i < 30; i++) vertex(128);
    // A scissor wider than a 64-pixel frame: rows wrap into the next page row.
    reg(GS_FRAME_1, frame(GS_PSMCT32, 48, 1));
    tris(4, IIP | ABE);
    reg(GS_FRAME_1, frame128(16));
    tris(10, IIP | ABE);
    pixels = GsDrawPixelCount();
    std::vector<uint8_t> mem(GsMem(), GsMem() + 1024 * 1024);
    GsDrawSetThreads(1);
    return mem;
}

TEST(GsDrawState, TrianglesSamplingWhatTheyDrawKeepThePixelOrder) {
    // Two STQ triangles over a 32 x 32 corner of the frame whose texture is
    // the frame itself (modulated by 0x40, so each row is darker than the
    // one above), or its Z buffer read as PSMZ32: every pixel samples the
    // one above it, drawn a row before by the same triangle.
    for (bool z : {false, true}) {
        SCOPED_TRACE(z ? "Z buffer" : "frame");
        std::vector<uint8_t> out[2];
        for (int fast = 0; fast < 2; fast++) {
            fresh();
            GsDrawSetFastPaths(fast);
            reg(GS_ZBUF_1, 16);
            reg(GS_TEST_1, 1 << 16 | 1 << 17);   // ALWAYS, written
            sprite(0, 0, 64, 64, rgba(255, 200, 100, 255));
            const uint64_t t = tex0(z ? GS_PSMZ32 : GS_PSMCT32, 6, 6, z ? 1 : 0, true) - TBP + (z ? 16 * 32 : 0);
            reg(GS_TEX0_1, t);
            reg(GS_PRIM, prim(GS_PRIM_TRISTRIP, TME));
            for (int i = 0; i < 4; i++) {
                float sx = (i & 1) ? 0.5f : 0.0f, ty = ((i & 2) ? 31.0f : -1.0f) / 64.0f;
                reg(GS_RGBAQ, rgba(0x40, 0x40, 0x40, 0x40, 1.0f));
                reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(sx)} | uint64_t{std::bit_cast<uint32_t>(ty)} << 32);
                reg(GS_XYZ2, uint64_t((i & 1) * 32 * 16) | uint64_t((i & 2) * 16 * 16) << 16 | uint64_t(0x123456 + 0x1111 * i) << 32);
            }
            GsDrawSetFastPaths(true);
            EXPECT_NE(px(5, 10), 0xff64c8ffu);
            out[fast].assign(GsMem(), GsMem() + 256 * 1024);
        }
        EXPECT_TRUE(out[0] == out[1]);
    }
}

TEST(GsDrawState, TexturedTrianglesDrawnTwiceTieOnDepth) {
    // Blended, bilinear 8-bit STQ triangles drawn twice over themselves: the
    // second time every pixel's depth ties with the one it wrote, which
    // GEQUAL passes and GREATER fails. Z16's depths are mostly clamped.
    // Frames three pages wide have rows that cross pages. The Z buffer
    // starts with every byte set, so Z24 has a top byte to keep. Drawn by
    // the general path, then in steps as built for AVX2 and for SSE2.
    static constexpr struct {
        const char* name;
        int zpsm, ztst;
        uint32_t fbw = 1;
    } CASES[] = {{"GEQUAL, Z24", GS_PSMZ24, 2},      {"GREATER, Z24", GS_PSMZ24, 3},
                 {"GEQUAL, Z32", GS_PSMZ32, 2},      {"GREATER, Z16", GS_PSMZ16, 3},
                 {"ALWAYS, Z16S", GS_PSMZ16S, 1},    {"NEVER, Z32", GS_PSMZ32, 0},
                 {"GEQUAL, Z24, rows across pages", GS_PSMZ24, 2, 3},
                 {"GREATER, Z16, rows across pages", GS_PSMZ16, 3, 3}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        const uint32_t w = 64 * c.fbw;
        std::vector<uint8_t> out[3];
        for (int run = 0; run < 3; run++) {
            fresh();
            reg(GS_FRAME_1, frame(GS_PSMCT32, 0, c.fbw));
            reg(GS_SCISSOR_1, scissor(0, static_cast<int>(w) - 1, 0, 63));
            GsDrawSetFastPaths(run != 0);
            GsDrawSetWideSimd(run != 2);
            for (uint32_t y = 0; y < 16; y++)
                for (uint32_t x = 0; x < 16; x++) {
                    GsMemWritePixel(GS_PSMT8, TBP, 1, x, y, (x * 16 + y * 7) & 255);
                    GsMemWritePixel(GS_PSMCT32, CBP, 1, x, y, (y * 16 + x) * 0x01030507u);
                }
            std::memset(GsMem() + 16 * 8192, 0xa5, 2 * c.fbw * 8192);
            reg(GS_ZBUF_1, 16 | uint64_t(c.zpsm & 0xf) << 24);
            reg(GS_TEST_1, 1 << 16 | 1 << 17);
            sprite(0, 0, w, 64, rgba(9, 9, 9, 9));
            reg(GS_TEST_1, 1 << 16 | uint64_t(c.ztst) << 17);
            reg(GS_ALPHA_1, 0x48);   // Cs x As + Cd
            reg(GS_FOGCOL, 0x4080c0);
            reg(GS_TEX0_1, tex0(GS_PSMT8, 4, 4, 0, true, 0, 0, 1));
            reg(GS_TEX1_1, 1 << 5 | 1 << 6);
            for (int pass = 0; pass < 2; pass++) {
                uint32_t seed = 5;
                auto rnd = [&seed](uint32_t n) {
                    seed = seed * 1103515245u + 12345u;
                    return (seed >> 16) % n;
                };
                for (int i = 0; i < 40; i++) {
                    reg(GS_PRIM, prim(GS_PRIM_TRI, IIP | TME | ABE | (i & 1 ? FGE : 0)));
                    for (int k = 0; k < 3; k++) {
                        float q = 0.5f + static_cast<float>(rnd(100)) / 50.0f;
                        reg(GS_RGBAQ, rgba(static_cast<int>(rnd(256)), static_cast<int>(rnd(256)),
                                           static_cast<int>(rnd(256)), static_cast<int>(rnd(128)), q));
                        reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(static_cast<float>(rnd(64)) / 32.0f * q)} |
                                       uint64_t{std::bit_cast<uint32_t>(static_cast<float>(rnd(64)) / 32.0f * q)} << 32);
                        reg(GS_XYZF2, rnd(w * 16) | rnd(64 * 16) << 16 | uint64_t{rnd(0x1000000)} << 32 |
                                          uint64_t{rnd(256)} << 56);
                    }
                }
                // Slivers across a row centre whose colours pass 32 bits,
                // which go by rows, not in steps.
                for (int i = 0; i < 4; i++) {
                    reg(GS_PRIM, prim(GS_PRIM_TRI, IIP | TME | ABE));
                    const uint32_t cx = rnd(w * 16 - 420), cy = 16 * rnd(60) + 13;
                    for (uint32_t k = 0; k < 3; k++) {
                        reg(GS_RGBAQ, rgba(static_cast<int>(rnd(256)), static_cast<int>(rnd(256)), 0x40, 0x40));
                        reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(0.5f)} | uint64_t{std::bit_cast<uint32_t>(0.25f)} << 32);
                        reg(GS_XYZF2, (cx + k * 200 + (k == 2)) | (cy + k * 3) << 16 | uint64_t{rnd(0x1000000)} << 32);
                    }
                }
            }
            GsDrawSetFastPaths(true);
            GsDrawSetWideSimd(true);
            out[run].assign(GsMem(), GsMem() + 256 * 1024);
        }
        EXPECT_TRUE(out[0] == out[1]);
        EXPECT_TRUE(out[0] == out[2]);
    }
}

TEST(GsDrawState, ReplayedSmallTexturedTrianglesSeeEachOthersPixels) {
    // Hundreds of textured Gouraud triangles of a few pixels each, piled on
    // a 16 x 16 patch: each one's depth test and blend read what earlier
    // ones wrote, and with the alpha test dropping failures the depth
    // written depends on the texel. Runs of one state are broken by a
    // change of fog colour, a sprite, a flat triangle and a CLUT reload;
    // among them, triangles of the same state too large to share a batch
    // and slivers whose colours pass 32 bits (drawn by rows). Replayed from
    // the record through the fast loops (with one worker and with eight)
    // against the general path; once more with a scissor that cuts the
    // patch's rows and columns, so that triangles lose rows above and below
    // their middle vertex.
    static constexpr struct {
        const char* name;
        int psm;
        bool bilinear, clipped;
    } CASES[] = {{"32-bit texels, nearest", GS_PSMCT32, false, false},
                 {"8-bit texels, bilinear", GS_PSMT8, true, false},
                 {"32-bit texels, nearest, scissored", GS_PSMCT32, false, true}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        fresh();
        for (uint32_t y = 0; y < 16; y++)
            for (uint32_t x = 0; x < 16; x++) {
                GsMemWritePixel(GS_PSMT8, TBP, 1, x, y, (x * 16 + y * 7) & 255);
                GsMemWritePixel(GS_PSMCT32, TBP, 1, x, y, (x * 0x1020 + y * 0x30401) | ((x ^ y) * 16) << 24);
                GsMemWritePixel(GS_PSMCT32, CBP, 1, x, y, (y * 16 + x) * 0x01030507u);
            }
        reg(GS_ZBUF_1, 16 | uint64_t{GS_PSMZ24 & 0xf} << 24);
        reg(GS_TEST_1, 1 << 16 | 1 << 17);
        sprite(0, 0, 64, 64, rgba(9, 9, 9, 9));
        if (c.clipped) reg(GS_SCISSOR_1, scissor(3, 12, 2, 10));
        reg(GS_TEST_1, 1 | 6 << 1 | 0x30 << 4 | 1 << 16 | 2 << 17);   // alpha GREATER 0x30, Z GEQUAL
        reg(GS_ALPHA_1, 0x48);                                        // Cs x As + Cd
        reg(GS_TEX0_1, tex0(c.psm, 4, 4, 0, true, 0, 0, 1));
        reg(GS_TEX1_1, c.bilinear ? 1 << 5 | 1 << 6 : 0);
        uint32_t seed = 3;
        auto rnd = [&seed](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % n;
        };
        double x0 = 0, y0 = 0;
        for (int i = 0; i < 400; i++) {
            if (i % 50 == 17) reg(GS_FOGCOL, rnd(0x1000000));
            if (i % 50 == 29) sprite(rnd(16), rnd(16), 8 + rnd(16), 8 + rnd(16), rgba(40, 80, 120, 60));
            if (i % 50 == 41) reg(GS_TEX0_1, tex0(c.psm, 4, 4, 0, true, 0, 0, 1));   // the CLUT loaded again
            reg(GS_PRIM, prim(GS_PRIM_TRI, (i % 50 == 5 ? 0 : IIP) | TME | ABE | FGE));
            if (i % 50 == 35) {
                // Across the last triangle, in front of it.
                const uint32_t cx = static_cast<uint32_t>(x0 * 16), cy = static_cast<uint32_t>(y0 + 1) * 16 + 13;
                for (uint32_t k = 0; k < 3; k++) {
                    reg(GS_RGBAQ, rgba(static_cast<int>(rnd(256)), static_cast<int>(rnd(256)), 0x40, 0xc0));
                    reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(0.5f)} | uint64_t{std::bit_cast<uint32_t>(0.25f)} << 32);
                    reg(GS_XYZF2, (cx + k * 200 + (k == 2)) | (cy + k * 3) << 16 | uint64_t{0x900000} << 32);
                }
                continue;
            }
            x0 = rnd(14 * 16) / 16.0, y0 = rnd(14 * 16) / 16.0;
            const uint32_t size = i % 10 == 3 ? 12 * 16 : 64;
            const bool under = i % 50 == 34;   // the sliver's, drawn while still held
            for (int k = 0; k < 3; k++) {
                float q = 0.5f + static_cast<float>(rnd(100)) / 50.0f;
                reg(GS_RGBAQ, rgba(static_cast<int>(rnd(256)), static_cast<int>(rnd(256)), static_cast<int>(rnd(256)),
                                   static_cast<int>(rnd(256)), q));
                reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(static_cast<float>(rnd(64)) / 32.0f * q)} |
                               uint64_t{std::bit_cast<uint32_t>(static_cast<float>(rnd(64)) / 32.0f * q)} << 32);
                const double dx = under ? 4.0 * (k == 1) : rnd(size) / 16.0, dy = under ? 4.0 * (k == 2) : rnd(size) / 16.0;
                reg(GS_XYZF2, uint64_t((x0 + dx) * 16) | uint64_t((y0 + dy) * 16) << 16 |
                                  uint64_t{under ? 0x8ff000 : 0x800000 + rnd(0x1000)} << 32 | uint64_t{rnd(256)} << 56);
            }
        }
        // Frame and Z buffer cleared, the record drawn again.
        auto replay = [](bool fast, int threads) {
            std::memset(GsMem(), 0, 2 * 8192);
            std::memset(GsMem() + 16 * 8192, 0, 2 * 8192);
            GsDrawSetFastPaths(fast);
            GsDrawSetThreads(threads);
            GsDrawReplay(GsRecordCurrent());
            std::vector<uint8_t> out(GsMem(), GsMem() + 256 * 1024);
            GsDrawSetThreads(1);
            GsDrawSetFastPaths(true);
            return out;
        };
        const std::vector<uint8_t> general = replay(false, 1);
        EXPECT_NE(px(8, 8), 0x09090909u);
        for (int threads : {1, 8}) {
            SCOPED_TRACE(threads);
            const std::vector<uint8_t> fast = replay(true, threads);
            expect_same_bytes(general, fast);
        }
    }
}

// A fresh GS drawing through the fast loops or not, with a 16 x 16
// PSMCT32 texture, a 32-bit Z buffer at page 16 and the depth test GEQUAL.
void held_fixture(bool fast) {
    fresh();
    GsDrawSetFastPaths(fast);
    for (uint32_t y = 0; y < 16; y++)
        for (uint32_t x = 0; x < 16; x++) GsMemWritePixel(GS_PSMCT32, TBP, 1, x, y, 0x80000000u | (x * 0x1020 + y * 0x30401));
    reg(GS_ZBUF_1, 16 | uint64_t{GS_PSMZ32 & 0xf} << 24);
    reg(GS_TEST_1, 1 << 16 | 2 << 17);   // GEQUAL
    reg(GS_TEX0_1, tex0(GS_PSMCT32, 4, 4, 0, true));
}

TEST(GsDrawState, HeldTexturedPixelsLandBeforeWhatFollows) {
    // A small textured Gouraud triangle's pixels wait for the next triangle
    // of its state. Whatever comes next over them, in front (depth GEQUAL),
    // must find them drawn and leave its own depth: a sliver of that state
    // whose colours pass 32 bits (drawn by rows), a triangle of that state
    // too large to share a batch, a sprite, or a read of local memory
    // (which finds the held triangle's depth).
    static constexpr struct {
        const char* name;
        int next;
        uint32_t z;
    } CASES[] = {{"sliver", 0, 0x200}, {"large triangle", 1, 0x200}, {"sprite", 2, 0x200}, {"read", 3, 0x100}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out[2];
        for (int fast = 0; fast < 2; fast++) {
            held_fixture(fast);
            reg(GS_PRIM, prim(GS_PRIM_TRI, IIP | TME));
            auto vertex = [](uint32_t colour, double x, double y, uint32_t z) {
                reg(GS_RGBAQ, colour);
                reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(0.25f)} | uint64_t{std::bit_cast<uint32_t>(0.5f)} << 32);
                xyz(x, y, z);
            };
            vertex(rgba(0x80, 0x80, 0x80, 0x80), 12, 56, 0x100);
            vertex(rgba(0x40, 0x80, 0x80, 0x80), 16, 56, 0x100);
            vertex(rgba(0x80, 0x40, 0x80, 0x80), 12, 60, 0x100);
            switch (c.next) {
            case 0:   // all but a line, covering (13, 58)
                vertex(rgba(0, 0, 0x40, 0x40), 0.5, 57.8125, 0x200);
                vertex(rgba(255, 10, 0x40, 0x40), 13, 58, 0x200);
                vertex(rgba(10, 255, 0x40, 0x40), 25.5625, 58.1875, 0x200);
                break;
            case 1:
                vertex(rgba(0x20, 0x80, 0x80, 0x80), 2, 50, 0x200);
                vertex(rgba(0x80, 0x20, 0x80, 0x80), 40, 50, 0x200);
                vertex(rgba(0x80, 0x80, 0x20, 0x80), 2, 63, 0x200);
                break;
            case 2:
                reg(GS_PRIM, prim(GS_PRIM_SPRITE));
                reg(GS_RGBAQ, rgba(1, 2, 3, 4));
                xyz(4, 54, 0x200);
                xyz(20, 62, 0x200);
                break;
            default: break;
            }
            EXPECT_EQ(GsMemReadPixel(GS_PSMZ32, 16 * 32, 1, 13, 58), c.z);
            GsDrawSetFastPaths(true);
            out[fast].assign(GsMem(), GsMem() + 256 * 1024);
        }
        expect_same_bytes(out[0], out[1]);
    }
}

TEST(GsDrawState, HeldTrianglesFillWholeBatches) {
    // A strip of small textured Gouraud triangles, one pixel wide and ten
    // rows tall, that never overlap (as a model's strips do): no pixel meets
    // another's place, so the kept pixels fill batch after batch, and a
    // triangle must not start where the batch has no room left for it.
    // Drawn by the fast loops and by the general path.
    std::vector<uint8_t> out[2];
    for (int fast = 0; fast < 2; fast++) {
        held_fixture(fast);
        reg(GS_PRIM, prim(GS_PRIM_TRISTRIP, IIP | TME));
        for (int k = 0; k < 120; k++) {
            const int i = k / 2;
            reg(GS_RGBAQ, rgba((i * 37) & 255, (k * 91) & 255, 0x80, 0x80));
            reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(static_cast<float>(i % 16) / 16.0f)} |
                           uint64_t{std::bit_cast<uint32_t>(k % 2 ? 0.75f : 0.0625f)} << 32);
            xyz(2 + i + 0.25 * (k % 3), k % 2 ? 14.5 : 4.25, 0x100 + static_cast<uint32_t>(k) * 0x10);
        }
        GsDrawSetFastPaths(true);
        out[fast].assign(GsMem(), GsMem() + 256 * 1024);
    }
    EXPECT_NE(px(30, 9), 0u);
    expect_same_bytes(out[0], out[1]);
}

TEST(GsDrawState, WideSimdDrawsTheSamePixels) {
    // Eight-pixel AVX2 copies and Gouraud colours against four-pixel SSE2
    // ones (equal by construction on a CPU without AVX2), copies of every
    // width up to 40, triangles up to 64 pixels wide; the textured steps
    // built for AVX2 against their SSE2 build.
    static const FastCase CASES[] = {
        {"mixed scene, 32-bit frame", GS_PSMCT32, false, true, false, 0, 0x44, 0, false},
        {"display copy into 16S, dithered", GS_PSMCT16S, true, true, false, 0x31001, 0x44, 5, true},
        {"display copy into 16, dither wraps", GS_PSMCT16, true, false, false, 0x31001, 0x44, 5, true},
        {"copy into 32, FBA, repeat", GS_PSMCT32, false, true, true, 0x31001, 0x44, 0, true},
        {"Gouraud triangles, Z ALWAYS", GS_PSMCT32, false, true, false, 1 << 16 | 1 << 17, 0x44, 0, false},
    };
    for (const FastCase& c : CASES) {
        SCOPED_TRACE(c.name);
        GsDrawSetWideSimd(false);
        std::vector<uint8_t> narrow = fast_scene(c, true);
        GsDrawSetWideSimd(true);
        std::vector<uint8_t> wide = fast_scene(c, true);
        EXPECT_TRUE(narrow == wide);
    }
}

TEST(GsDrawBands, AnyNumberOfWorkersDrawsTheSamePixels) {
    uint64_t one_pixels = 0;
    std::vector<uint8_t> one = banded_scene(1, one_pixels);
    EXPECT_GT(one_pixels, 50000u);
    for (int n : {2, 8}) {
        SCOPED_TRACE(n);
        uint64_t pixels = 0;
        std::vector<uint8_t> many = banded_scene(n, pixels);
        expect_same_bytes(one, many);
        EXPECT_EQ(pixels, one_pixels);
    }
    // The fast loops drawn in bands: the mixed scene, the display copy and
    // blended, depth-tested copies.
    static const FastCase CASES[] = {
        {"mixed scene, 32-bit frame", GS_PSMCT32, false, true, false, 0, 0x44, 0, false},
        {"display copy into 16S, dithered", GS_PSMCT16S, true, true, false, 0x31001, 0x44, 5, true},
        {"blended and depth-tested copies", GS_PSMCT32, false, false, true, 1 << 16 | 2 << 17, 0x44, 1 | 1 << 2, true},
    };
    for (const FastCase& c : CASES) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> alone = fast_scene(c, true);
        GsDrawSetThreads(8);
        std::vector<uint8_t> banded = fast_scene(c, true);
        GsDrawSetThreads(1);
        EXPECT_TRUE(alone == banded);
    }
}

// A flat fill through a frame-buffer mask has no fast loop: its pixels,
// and only those, count as the general path's, on one worker or on bands.
TEST(GsDrawBands, GeneralPathPixelsAreCounted) {
    for (int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        fresh();
        GsDrawSetThreads(threads);
        reg(GS_FRAME_1, frame(GS_PSMCT32, 0, 2));
        reg(GS_SCISSOR_1, scissor(0, 127, 0, 127));
        sprite(0, 0, 128, 64, rgba(10, 20, 30, 40));
        reg(GS_FRAME_1, frame(GS_PSMCT32, 0, 2, 0xff000000u));
        sprite(0, 64, 128, 128, rgba(50, 60, 70, 80));
        EXPECT_EQ(GsDrawPixelCount(), 128u * 128u);
        EXPECT_EQ(GsDrawGeneralPixelCount(), 128u * 64u);
        GsDrawSetThreads(1);
    }
}

// A copy from a 64-pixel-wide texture at page 0 into the frame after it,
// with the texture declared 128 x 128, so that its whole size overlaps the
// frame: with workers, the copy waits for a queued sprite that wrote the
// texture's pages only when it reads a texel there of non-zero weight. The
// wait shows in local memory before any flush: the queued sprite is drawn.
TEST(GsDrawBands, CopiesWaitOnlyForTexelsTheyRead) {
    constexpr uint64_t CLAMP = 1 | 1 << 2, REPEAT = 0, FILTER = 0x60, NEAREST = 0;
    struct Case {
        const char* name;
        uint32_t tbw;            // the texture's width in pages; the frame follows its pages
        int wx, wy;              // the pixels written first, inside another of the texture's pages
        double u0, v0, u1, v1;   // the copy's UV, its first vertex at (0, 0)
        uint64_t tex1, clamp;
        bool waits;
    };
    static const Case CASES[] = {
        {"rows at texel centres end above the page", 1, 8, 40, 0.5, 0.5, 64.5, 32.5, FILTER, CLAMP, false},
        {"a quarter texel lower reaches it", 1, 8, 40, 0.5, 0.75, 64.5, 32.75, FILTER, CLAMP, true},
        {"nearest texels a quarter lower do not", 1, 8, 40, 0.5, 0.75, 64.5, 32.75, NEAREST, CLAMP, false},
        {"nor when a region clamp ends at row 31", 1, 8, 40, 0.5, 0.75, 64.5, 32.75, FILTER,
         2 | 2 << 2 | 63ull << 14 | 31ull << 34, false},
        {"a repeat wraps the first row to the last", 1, 8, 104, 0.5, 0.25, 64.5, 32.25, FILTER, REPEAT, true},
        {"columns at texel centres end left of the page", 2, 72, 8, 0.5, 0.5, 64.5, 32.5, FILTER, CLAMP, false},
        {"a quarter texel right reaches it", 2, 72, 8, 0.75, 0.5, 64.75, 32.5, FILTER, CLAMP, true},
        {"mirrored, the first column is on it", 2, 72, 8, 64.5, 0.5, 0.5, 32.5, FILTER, CLAMP, true},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out[2];
        for (int threads : {1, 2}) {
            fresh();
            GsDrawSetThreads(threads);
            reg(GS_FRAME_1, frame(GS_PSMCT32, 0, c.tbw));
            reg(GS_SCISSOR_1, scissor(0, 127, 0, 127));
            sprite(0, 0, 64.0 * c.tbw, 128, rgba(10, 20, 30, 40));
            GsDrawFlush();
            sprite(c.wx, c.wy, c.wx + 2, c.wy + 2, rgba(200, 100, 50, 255));
            const uint32_t page = 8192;
            std::vector<uint8_t> before(GsMemRaw(), GsMemRaw() + 4 * c.tbw * page);
            reg(GS_FRAME_1, frame(GS_PSMCT32, 2 * c.tbw, 1));
            reg(GS_SCISSOR_1, scissor(0, 63, 0, 31));
            reg(GS_TEX0_1, tex0(GS_PSMCT32, 7, 7, 1, true, 0, 0, 0, c.tbw) - TBP);
            reg(GS_TEX1_1, c.tex1);
            reg(GS_CLAMP_1, c.clamp);
            reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST));
            uv(c.u0, c.v0);
            xyz(0, 0);
            uv(c.u1, c.v1);
            xyz(64, 32);
            if (threads > 1) {
                bool drawn = !std::equal(before.begin(), before.end(), GsMemRaw());
                EXPECT_EQ(drawn, c.waits);
            }
            out[threads - 1].assign(GsMem(), GsMem() + 6 * c.tbw * page);
        }
        GsDrawSetThreads(1);
        expect_same_bytes(out[0], out[1]);
    }
}

// Textured triangles into frame B (page 8) from a texture at page 0
// declared 128 x 256, so that its whole size overlaps B: with workers, a
// triangle whose texel box stays above B is queued and drawn in bands; one
// that reaches B's pages, or whose Q changes sign, is drawn at once, alone.
// The pixels are those of one worker either way.
TEST(GsDrawBands, TrianglesAreJudgedOnTheirTexelBox) {
    struct Case {
        const char* name;
        uint64_t attrs;
        double v1;   // the third vertex's texel row (UV), or its T/Q (STQ)
        float q2;    // the third vertex's Q (STQ)
        bool queued;
    };
    static const Case CASES[] = {
        {"UV above the frame", IIP | TME | FST, 120.0, 1.0f, true},
        {"UV reaching the frame", IIP | TME | FST, 140.0, 1.0f, false},
        {"STQ above the frame, Q from 1 to 2", IIP | TME, 0.45, 2.0f, true},
        {"STQ reaching the frame", IIP | TME, 0.6, 1.0f, false},
        {"STQ with Q of both signs", IIP | TME, 0.45, -1.0f, false},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out[2];
        for (int threads : {1, 8}) {
            fresh();
            GsDrawSetThreads(threads);
            reg(GS_FRAME_1, frame(GS_PSMCT32, 0, 2));
            reg(GS_SCISSOR_1, scissor(0, 127, 0, 127));
            reg(GS_PRIM, prim(GS_PRIM_TRI, IIP));
            for (int i = 0; i < 6; i++) {
                reg(GS_RGBAQ, rgba(40 * i, 255 - 30 * i, 17 * i, 255));
                xyz(i & 1 ? 128 : 0, i < 3 ? (i ? 0 : 128) : (i == 3 ? 0 : 128));
            }
            GsDrawFlush();
            std::vector<uint8_t> before(GsMemRaw(), GsMemRaw() + 16 * 8192);
            reg(GS_FRAME_1, frame(GS_PSMCT32, 8, 2));
            reg(GS_TEX0_1, tex0(GS_PSMCT32, 7, 8, 0, true, 0, 0, 0, 2) - TBP);
            reg(GS_TEX1_1, 0x60);
            reg(GS_CLAMP_1, 1 | 1 << 2);
            reg(GS_PRIM, prim(GS_PRIM_TRI, c.attrs));
            const double x[3] = {4, 120, 30}, y[3] = {2, 40, 120};
            const double u[3] = {1, 127, 60}, vv[3] = {0, 30, c.v1};
            const float q[3] = {1.0f, 1.5f, c.q2};
            for (int k = 0; k < 3; k++) {
                reg(GS_RGBAQ, rgba(200, 100, 50, 128, q[k]));
                const float s = static_cast<float>(u[k] / 128) * q[k];
                const double tq = k == 2 && !(c.attrs & FST) ? c.v1 : vv[k] / 256;
                const float t = static_cast<float>(tq) * q[k];
                reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(s)} | uint64_t{std::bit_cast<uint32_t>(t)} << 32);
                uv(u[k], vv[k]);
                xyz(x[k], y[k]);
            }
            if (threads > 1) {
                bool drawn = !std::equal(before.begin(), before.end(), GsMemRaw());
                EXPECT_EQ(drawn, !c.queued);
            }
            out[threads == 1 ? 0 : 1].assign(GsMem(), GsMem() + 16 * 8192);
        }
        GsDrawSetThreads(1);
        expect_same_bytes(out[0], out[1]);
    }
}

TEST(GsDrawState, FastPathsMatchTheGeneralPath) {
    // Frame and Z buffer must match byte for byte with and without the fast
    // loops, for each state the engine issues and its neighbours.
    // Alpha test GREATER 0x40 with a GEQUAL depth test; AFAIL added per case.
    constexpr uint64_t GREATER_40 = 1 | 6 << 1 | 0x40 << 4 | 1 << 16 | 2 << 17;
    constexpr uint64_t GEQUAL = 1 << 16 | 2 << 17;   // no alpha test
    static const FastCase CASES[] = {
        {"mixed scene, 32-bit frame", GS_PSMCT32, false, true, false, 0, 0x44, 0, false},
        {"display copy into 16S, dithered", GS_PSMCT16S, true, true, false, 0x31001, 0x44, 5, true},
        {"display copy into 16, dither wraps", GS_PSMCT16, true, false, false, 0x31001, 0x44, 5, true},
        {"copy into 32, FBA, repeat", GS_PSMCT32, false, true, true, 0x31001, 0x44, 0, true},
        {"copy into 32, region clamp", GS_PSMCT32, false, true, false, 0, 0x48, 2 | 2 << 2 | 12ull << 14 | 12ull << 34, true},
        {"copy, region repeat", GS_PSMCT32, false, true, false, 0, 0x44, 3 | 3 << 2 | 7 << 4 | 7 << 24, true},
        {"mixed scene, 16S frame, dithered", GS_PSMCT16S, true, true, false, 0, 0x44, 0, false},
        {"mixed scene, 16 frame, wrap", GS_PSMCT16, true, false, true, 0, 0x64, 1 | 1 << 2, true},
        {"Z ALWAYS, alpha NEVER keeping the frame", GS_PSMCT32, false, true, false, 0x31001, 0x44, 0, false},
        {"Z ALWAYS written, alpha ALWAYS", GS_PSMCT16S, true, true, false, 0x30003, 0x24, 0, true},
        {"alpha NEVER keeping Z", GS_PSMCT32, false, true, false, 0x52001, 0x44, 0, true},
        {"24-bit frame", GS_PSMCT24, true, true, true, 0, 0x44, 0, true},
        {"Z16, alpha GREATER keeping the frame", GS_PSMCT32, false, true, false, GREATER_40 | 1 << 12, 0x44, 0, true,
         GS_PSMZ16},
        {"Z16S, alpha GREATER keeping Z, 16S frame", GS_PSMCT16S, true, true, false, GREATER_40 | 2 << 12, 0x44, 0,
         true, GS_PSMZ16S},
        {"RGB only on a 16-bit frame, Z32", GS_PSMCT16, true, true, false, GREATER_40 | 3 << 12, 0x44, 0, true,
         GS_PSMZ32},
        {"RGB only on a 32-bit frame", GS_PSMCT32, false, true, false, GREATER_40 | 3 << 12, 0x44, 0, true},
        {"fades and tints, Z ALWAYS", GS_PSMCT32, false, false, false, 1 << 16 | 1 << 17, 0x44, 0, true},
        {"blended and depth-tested copies, clamp, wrap", GS_PSMCT32, false, false, true, GEQUAL, 0x44, 1 | 1 << 2, true},
        {"copies under PABE, fixed weight", GS_PSMCT32, false, true, false, GEQUAL, 0x64 | 0x30ull << 32, 1 | 1 << 2,
         true, GS_PSMZ32, TBP, true},
        {"copies weighted by the frame's alpha, Z16", GS_PSMCT32, false, false, false, GEQUAL, 0x19, 1 | 1 << 2, true,
         GS_PSMZ16},
        // Textures mid-page at the end of memory: their rows wrap to address 0.
        {"copies from the end of memory", GS_PSMCT16S, true, true, false, 0x31001, 0x44, 5, true, GS_PSMZ24, 0x3ff8},
        {"copies from the end of memory, 32-bit", GS_PSMCT32, false, true, false, 0, 0x44, 0, true, GS_PSMZ24, 0x3fb8},
        // The 32-bit texture on the frame's pages, then on the Z buffer's:
        // triangles that sample what they draw keep the pixel order.
        {"sampling the frame being drawn", GS_PSMCT32, false, true, false, 0, 0x44, 0, false, GS_PSMZ24, 0x3f00},
        {"sampling the Z buffer being drawn", GS_PSMCT32, false, false, false, 0, 0x48, 0, false, GS_PSMZ32, 0x100},
        // Without copies, which rewrite the Z buffer: what the alpha test
        // leaves in it shows.
        {"alpha GREATER keeping Z, Z24", GS_PSMCT32, false, true, false, GREATER_40 | 2 << 12, 0x44, 0, false},
        {"alpha GREATER keeping the frame, Z32", GS_PSMCT32, false, true, false, GREATER_40 | 1 << 12, 0x44, 0, false,
         GS_PSMZ32},
        // Texels of four-pixel steps addressed across pages; region clamp
        // bounds crossed (MIN above MAX: MIN wins below, MAX above).
        {"textures over several pages", GS_PSMCT32, false, true, false, 0, 0x44, 0, false, GS_PSMZ24, TBP, false, true},
        {"region clamp, MIN above MAX", GS_PSMCT32, false, true, false, 0, 0x44, 2 | 2 << 2 | 9 << 4 | 3ull << 14 |
         9ull << 24 | 3ull << 34, false},
    };
    for (const FastCase& c : CASES) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> fast = fast_scene(c, true);
        uint64_t pixels = GsDrawPixelCount();   // since the scene's GsDrawInit
        std::vector<uint8_t> general = fast_scene(c, false);
        expect_same_bytes(fast, general);
        EXPECT_GT(pixels, 4000u);
    }
}

}  // namespace
