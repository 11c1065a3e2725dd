// Host cost of drawing: a 640 x 448 PSMCT32 frame filled by a flat sprite,
// by 1:1 textured sprites (PSMT8 or PSMT4 with a CLUT, and PSMCT32), by
// PSMT4 triangles as the game draws its maps, by Gouraud triangles, by fills
// through a frame mask, by the two states that test the frame's alpha per
// pixel (RGB_ONLY, the destination alpha test), and the display layer's copy of a draw buffer into a
// dithered 16-bit display buffer, each beside a memset (fills) or memcpy
// (textured) of
// the same frame bytes timed in the same run, with the ratio as a counter
// (x_host); and one recorded frame of a few
// hundred textured, shaded, depth-tested triangles and sprites drawn again
// from its record.
#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstring>

#include "platform/gs/gif.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_regs.h"

namespace {

constexpr int FW = 640, FH = 448;
constexpr size_t FRAME_BYTES = size_t{FW} * FH * 4;
// The texture and CLUT above the Z buffer (pages 144 to 283).
constexpr uint32_t TBP = 0x2400, CBP = 0x3000, ZBP = 0x90;   // ZBP in pages

alignas(64) unsigned char host_a[FRAME_BYTES];
alignas(64) unsigned char host_b[FRAME_BYTES];

// Seconds one memset or memcpy of the frame's bytes takes (best of many).
double host_seconds(bool copy) {
    double best = 1e9;
    for (int i = 0; i < 50; i++) {
        auto t0 = std::chrono::steady_clock::now();
        if (copy)
            std::memcpy(host_a, host_b, FRAME_BYTES);
        else
            std::memset(host_a, i, FRAME_BYTES);
        benchmark::ClobberMemory();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s < best) best = s;
    }
    return best;
}

uint64_t rgbaq(uint32_t c, float q = 1.0f) { return c | uint64_t{std::bit_cast<uint32_t>(q)} << 32; }

GsVertex vtx(double x, double y, uint32_t c, double u = 0, double v = 0, uint32_t z = 0) {
    GsVertex p{};
    p.x = static_cast<uint16_t>(x * 16);
    p.y = static_cast<uint16_t>(y * 16);
    p.z = z;
    p.r = static_cast<uint8_t>(c), p.g = static_cast<uint8_t>(c >> 8), p.b = static_cast<uint8_t>(c >> 16);
    p.a = static_cast<uint8_t>(c >> 24);
    p.q = 1.0f;
    p.u = static_cast<uint16_t>(u * 16);
    p.v = static_cast<uint16_t>(v * 16);
    return p;
}

void base_regs(uint64_t* regs) {
    std::memset(regs, 0, GS_REG_MAX * 8);
    regs[GS_PRMODECONT] = 1;
    regs[GS_FRAME_1] = uint64_t{FW / 64} << 16;
    regs[GS_SCISSOR_1] = uint64_t{FW - 1} << 16 | uint64_t{FH - 1} << 48;
    regs[GS_COLCLAMP] = 1;
}

void texture(int psm) {
    for (uint32_t y = 0; y < 256; y++)
        for (uint32_t x = 0; x < 256; x++)
            GsMemWritePixel(psm, TBP, 4, x, y,
                            psm == GS_PSMT8   ? (x ^ y) & 255
                            : psm == GS_PSMT4 ? (x ^ y) & 15
                                              : 0x80000000u | x << 8 | y);
    for (uint32_t e = 0; e < 256; e++) GsMemWritePixel(GS_PSMCT32, CBP, 1, e & 15, e >> 4, 0x80000000u | e * 0x010305u);
}

uint64_t tex0(int psm) {
    return TBP | uint64_t{4} << 14 | uint64_t(psm) << 20 | uint64_t{8} << 26 | uint64_t{8} << 30 | uint64_t{1} << 34 |
           uint64_t{CBP} << 37 | uint64_t{1} << 61;
}

using Clock = std::chrono::steady_clock;

// Pixels per second, and the time per frame over the memset or memcpy time.
void report(benchmark::State& state, double host, Clock::time_point start) {
    GsDrawFlush();   // triangles still queued or held are part of the time
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double frames = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(frames * FW * FH));
    state.counters["Mpx/s"] = frames * FW * FH / seconds / 1e6;
    state.counters["x_host"] = seconds / frames / host;
    // The share of the pixels the general per-pixel path drew.
    const uint64_t pixels = GsDrawPixelCount();
    state.counters["general"] = pixels ? static_cast<double>(GsDrawGeneralPixelCount()) / pixels : 0.0;
}

void BM_GsDrawFlatSprite(benchmark::State& state) {
    GsMemInit();
    GsDrawInit();
    uint64_t regs[GS_REG_MAX];
    base_regs(regs);
    GsVertex v[2] = {vtx(0, 0, 0x80336699), vtx(FW, FH, 0x80336699)};
    double host = host_seconds(false);
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        GsDrawPrim(regs, GS_PRIM_SPRITE, 2, v);
        benchmark::ClobberMemory();
    }
    report(state, host, start);
}

// Sprites of 256 x 256 texels drawn 1:1 over the frame.
void BM_GsDrawTexturedSprite(benchmark::State& state) {
    int psm = static_cast<int>(state.range(0));
    GsMemInit();
    GsDrawInit();
    texture(psm);
    uint64_t regs[GS_REG_MAX];
    base_regs(regs);
    regs[GS_TEX0_1] = tex0(psm);
    GsClutTex0(regs[GS_TEX0_1], 0);
    uint16_t prim = GS_PRIM_SPRITE | 1 << 4 | 1 << 8;
    double host = host_seconds(true);
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        for (int y = 0; y < FH; y += 256)
            for (int x = 0; x < FW; x += 256) {
                int w = FW - x < 256 ? FW - x : 256, h = FH - y < 256 ? FH - y : 256;
                GsVertex v[2] = {vtx(x, y, 0x80808080, 0.5, 0.5), vtx(x + w, y + h, 0x80808080, w + 0.5, h + 0.5)};
                GsDrawPrim(regs, prim, 2, v);
            }
        benchmark::ClobberMemory();
    }
    report(state, host, start);
}

constexpr int CELLS = (FW / 16) * (FH / 16);
using Grid = GsVertex[CELLS * 2][3];

// A grid of 40 x 28 cells of 16 x 16 pixels, two Gouraud triangles each,
// the cells' corners coloured ca (top left) to cd (bottom right). The
// vertices are made once: the loops time the drawing only.
const Grid& gouraud_grid(uint32_t ca, uint32_t cb, uint32_t cc, uint32_t cd) {
    static Grid tris;
    for (int y = 0, i = 0; y < FH; y += 16)
        for (int x = 0; x < FW; x += 16, i += 2) {
            GsVertex a = vtx(x, y, ca), b = vtx(x + 16, y, cb), c = vtx(x, y + 16, cc), d = vtx(x + 16, y + 16, cd);
            tris[i][0] = a, tris[i][1] = b, tris[i][2] = c;
            tris[i + 1][0] = b, tris[i + 1][1] = c, tris[i + 1][2] = d;
        }
    return tris;
}

// The game's map tiles: PSMT4 UV triangles, bilinear, Gouraud, region
// clamp, MODULATE with the texel's alpha, blended (Cs - Cd) As + Cd and
// alpha-tested GREATER, dropping failures; two triangles over the frame.
// Arg 1 draws them through the general path, for comparison.
void BM_GsDrawPsmt4Triangles(benchmark::State& state) {
    GsMemInit();
    GsDrawInit();
    GsDrawSetFastPaths(state.range(0) == 0);
    texture(GS_PSMT4);
    uint64_t regs[GS_REG_MAX];
    base_regs(regs);
    regs[GS_TEX0_1] = tex0(GS_PSMT4);
    GsClutTex0(regs[GS_TEX0_1], 0);
    regs[GS_TEX1_1] = 1 << 5 | 1 << 6;
    regs[GS_CLAMP_1] = 2 | 2 << 2 | uint64_t{255} << 14 | uint64_t{255} << 34;
    regs[GS_ALPHA_1] = 0x44;
    regs[GS_TEST_1] = 1 | 6 << 1 | 0x20 << 4;
    uint16_t prim = GS_PRIM_TRI | 1 << 3 | 1 << 4 | 1 << 6 | 1 << 8;
    GsVertex a = vtx(0, 0, 0x80ff8040, 0.5, 0.5), b = vtx(FW, 0, 0x804080ff, 200.5, 0.5),
             c = vtx(0, FH, 0x8080ff40, 0.5, 150.5), d = vtx(FW, FH, 0x80808080, 200.5, 150.5);
    GsVertex t[2][3] = {{a, b, c}, {b, c, d}};
    double host = host_seconds(true);
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        for (const auto& v : t) GsDrawPrim(regs, prim, 3, v);
        benchmark::ClobberMemory();
    }
    report(state, host, start);
    GsDrawSetFastPaths(true);
}

// Fills through a frame mask that keeps the colour (the alpha written
// alone, as the game marks depth zones): a flat sprite over the frame
// (arg 0), or the Gouraud triangles' grid of 16 x 16 cells (arg 1).
void BM_GsDrawMaskedFill(benchmark::State& state) {
    GsMemInit();
    GsDrawInit();
    uint64_t regs[GS_REG_MAX];
    base_regs(regs);
    regs[GS_FRAME_1] |= uint64_t{0x00ffffff} << 32;
    const Grid& tris = gouraud_grid(0x40ff0000, 0x6000ff00, 0x800000ff, 0xa0ffffff);
    GsVertex v[2] = {vtx(0, 0, 0x60000000), vtx(FW, FH, 0x60000000)};
    const bool gouraud = state.range(0) != 0;
    double host = host_seconds(false);
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        if (gouraud)
            for (const auto& t : tris) GsDrawPrim(regs, GS_PRIM_TRI | 1 << 3, 3, t);
        else
            GsDrawPrim(regs, GS_PRIM_SPRITE, 2, v);
        benchmark::ClobberMemory();
    }
    report(state, host, start);
}

// The two states the demo battle draws per pixel, tested against the frame
// each pixel already holds. Range 0 through the fast loops, 1 through the
// general path.
// RGB_ONLY: the battle's models as a grid of 16 x 16 cells, two triangles
// each: STQ bilinear PSMCT32, Gouraud, fog, blended (Cs - Cd) As + Cd,
// alpha test GREATER 0x40 keeping the colour of failing pixels (the
// vertices' alphas run from 0x20 to 0x70), Z24 GEQUAL written.
void BM_GsDrawRgbOnlyTriangles(benchmark::State& state) {
    GsMemInit();
    GsDrawInit();
    GsDrawSetFastPaths(state.range(0) == 0);
    texture(GS_PSMCT32);
    uint64_t regs[GS_REG_MAX];
    base_regs(regs);
    regs[GS_ZBUF_1] = ZBP | uint64_t{GS_PSMZ24 & 0xf} << 24;
    regs[GS_TEX0_1] = tex0(GS_PSMCT32);
    regs[GS_TEX1_1] = 1 << 5 | 1 << 6;
    regs[GS_ALPHA_1] = 0x44;
    regs[GS_FOGCOL] = 0x204060;
    regs[GS_TEST_1] = 1 | 6 << 1 | 0x40 << 4 | 3 << 12 | 1 << 16 | 2 << 17;
    const uint16_t prim = GS_PRIM_TRI | 1 << 3 | 1 << 4 | 1 << 5 | 1 << 6;
    static Grid tris;
    auto corner = [](int x, int y) {
        const uint32_t a = 0x20 + static_cast<uint32_t>((x / 16 * 7 + y / 16 * 3) % 6) * 0x10;
        GsVertex p = vtx(x, y, a << 24 | 0x8060a0, 0, 0, 0x400000);
        p.f = static_cast<uint8_t>(0x60 + (x + y) % 0x80);
        p.q = 1.0f + static_cast<float>(x) / FW;
        p.s = static_cast<float>(x) / FW * p.q, p.t = static_cast<float>(y) / FH * p.q;
        return p;
    };
    for (int y = 0, i = 0; y < FH; y += 16)
        for (int x = 0; x < FW; x += 16, i += 2) {
            GsVertex a = corner(x, y), b = corner(x + 16, y), c = corner(x, y + 16), d = corner(x + 16, y + 16);
            tris[i][0] = a, tris[i][1] = b, tris[i][2] = c;
            tris[i + 1][0] = b, tris[i + 1][1] = c, tris[i + 1][2] = d;
        }
    double host = host_seconds(true);
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        for (const auto& t : tris) GsDrawPrim(regs, prim, 3, t);
        benchmark::ClobberMemory();
    }
    report(state, host, start);
    GsDrawSetFastPaths(true);
}

// The destination alpha test: a flat sprite over the frame drawn where the
// frame's alpha bit is 1 (DATM 1; half the pixels, in runs of 16), the
// alpha byte masked, under a Z test ALWAYS that writes no Z; range 2, the
// same as two flat triangles (the per-pixel loop, not the sprite fill).
void BM_GsDrawDestAlphaSprite(benchmark::State& state) {
    GsMemInit();
    GsDrawInit();
    GsDrawSetFastPaths(state.range(0) != 1);
    for (uint32_t y = 0; y < FH; y++)
        for (uint32_t x = 0; x < FW; x++)
            GsMemWritePixel(GS_PSMCT32, 0, FW / 64, x, y, ((x + y * 8) / 16 % 2) << 31 | x * 0x10305u);
    uint64_t regs[GS_REG_MAX];
    base_regs(regs);
    regs[GS_FRAME_1] |= uint64_t{0xff000000} << 32;
    regs[GS_ZBUF_1] = ZBP | uint64_t{GS_PSMZ24 & 0xf} << 24 | uint64_t{1} << 32;
    regs[GS_TEST_1] = 1 << 14 | 1 << 15 | 1 << 16 | 1 << 17;
    GsVertex v[2] = {vtx(0, 0, 0x80336699), vtx(FW, FH, 0x80336699)};
    GsVertex t[2][3] = {{v[0], vtx(FW, 0, 0x80336699), vtx(0, FH, 0x80336699)},
                        {vtx(FW, 0, 0x80336699), vtx(0, FH, 0x80336699), v[1]}};
    const bool tris = state.range(0) == 2;
    double host = host_seconds(false);
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        if (tris)
            for (const auto& p : t) GsDrawPrim(regs, GS_PRIM_TRI, 3, p);
        else
            GsDrawPrim(regs, GS_PRIM_SPRITE, 2, v);
        benchmark::ClobberMemory();
    }
    report(state, host, start);
    GsDrawSetFastPaths(true);
}

// The display layer's copy of the 640 x 448 PSMCT32 draw buffer into a
// dithered PSMCT16S display buffer: 20 bilinear UV sprites of 32 x 448
// blended at As = 0x80, V a quarter texel off as in interlaced modes, the
// alpha test NEVER keeping the frame. Beside a memcpy of the draw buffer.
void BM_GsDrawDisplayCopy(benchmark::State& state) {
    GsMemInit();
    GsDrawInit();
    constexpr uint32_t DRAW_BP = 0, DISP_FBP = 0x8c;   // draw buffer at 0, display after it (pages)
    for (uint32_t y = 0; y < FH; y++)
        for (uint32_t x = 0; x < FW; x++) GsMemWritePixel(GS_PSMCT32, DRAW_BP, FW / 64, x, y, x * 0x10305u ^ y * 0x70901u);
    uint64_t regs[GS_REG_MAX];
    base_regs(regs);
    regs[GS_FRAME_1] = DISP_FBP | uint64_t{FW / 64} << 16 | uint64_t{GS_PSMCT16S} << 24;
    regs[GS_XYOFFSET_1] = 16 | uint64_t{16} << 32;   // one pixel, so the corners stay positive
    regs[GS_DTHE] = 1;
    regs[GS_DIMX] = 0x6071243571603524ull;
    regs[GS_TEX0_1] = DRAW_BP | uint64_t{FW / 64} << 14 | uint64_t{GS_PSMCT32} << 20 | uint64_t{10} << 26 |
                      uint64_t{9} << 30;
    regs[GS_TEX1_1] = 0x61;
    regs[GS_TEXA] = 0x80 | uint64_t{0x80} << 32;
    regs[GS_TEST_1] = 0x31001;
    regs[GS_ALPHA_1] = 0x44;
    regs[GS_CLAMP_1] = 5;
    uint16_t prim = GS_PRIM_SPRITE | 1 << 4 | 1 << 6 | 1 << 8;
    double host = host_seconds(true);
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        for (int i = 0; i < FW / 32; i++) {
            GsVertex v[2] = {vtx(32 * i + 0.5, 0.75, 0x80808080, 32 * i, 0),
                             vtx(32 * (i + 1) + 0.5, FH + 0.75, 0x80808080, 32 * (i + 1), FH)};
            GsDrawPrim(regs, prim, 2, v);
        }
        benchmark::ClobberMemory();
    }
    report(state, host, start);
}

// A grid of 40 x 28 cells of 16 x 16 pixels, two Gouraud triangles each.
void BM_GsDrawGouraudTriangles(benchmark::State& state) {
    GsMemInit();
    GsDrawInit();
    uint64_t regs[GS_REG_MAX];
    base_regs(regs);
    uint16_t prim = GS_PRIM_TRI | 1 << 3;
    const Grid& tris = gouraud_grid(0x80ff0000, 0x8000ff00, 0x800000ff, 0x80ffffff);
    double host = host_seconds(false);
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        for (const auto& t : tris) GsDrawPrim(regs, prim, 3, t);
        benchmark::ClobberMemory();
    }
    report(state, host, start);
}

// Full-frame sprites one row a span in the states the game's new-game run
// draws most, over a Z24 buffer that half of each row passes (GEQUAL):
// range 0, untextured Gouraud blended with fog; 1, UV bilinear PSMCT32
// modulated, blended and alpha-tested; 2, the same into a 24-bit frame.
// Beside a memcpy of the frame.
void BM_GsDrawUvSpans(benchmark::State& state) {
    const bool textured = state.range(0) != 0;
    GsMemInit();
    GsDrawInit();
    texture(GS_PSMCT32);
    for (uint32_t y = 0; y < FH; y++)
        for (uint32_t x = 0; x < FW; x++) GsMemWritePixel(GS_PSMZ32, ZBP * 32, FW / 64, x, y, (x * 3 + y) << 12);
    uint64_t regs[GS_REG_MAX];
    base_regs(regs);
    regs[GS_ZBUF_1] = ZBP | uint64_t{GS_PSMZ24 & 0xf} << 24 | uint64_t{1} << 32;   // not written: every frame alike
    regs[GS_TEST_1] = 1 << 16 | 2 << 17;
    regs[GS_ALPHA_1] = 0x44;
    regs[GS_FOGCOL] = 0x204060;
    uint16_t prim = GS_PRIM_SPRITE | 1 << 3 | 1 << 6;
    if (textured) {
        regs[GS_TEX0_1] = tex0(GS_PSMCT32);
        regs[GS_TEX1_1] = 1 << 5 | 1 << 6;
        regs[GS_TEST_1] |= 1 | 6 << 1 | 0x20 << 4;   // alpha GREATER 0x20
        prim |= 1 << 4 | 1 << 8;
        if (state.range(0) == 2) regs[GS_FRAME_1] |= uint64_t{GS_PSMCT24} << 24;
    } else {
        prim |= 1 << 5;
    }
    GsVertex v[2] = {vtx(0, 0, 0x60336699, 0, 0, 0x400000), vtx(FW, FH, 0x60336699, 256, 256, 0x400000)};
    v[0].f = v[1].f = 0x90;
    double host = host_seconds(true);
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        GsDrawPrim(regs, prim, 2, v);
        benchmark::ClobberMemory();
    }
    report(state, host, start);
}

void reg(int r, uint64_t v) { GsRegWrite(r, v, 1); }

// A fresh GS recording with drawing off: the PSMT8 texture, the frame and
// scissor over 640 x 448, and the Z buffer zbuf.
void begin_record(uint64_t zbuf) {
    GifReset();
    GsRegsReset();
    GsRecordClear();
    GsMemInit();
    GsDrawInit();
    texture(GS_PSMT8);
    GsDrawSetEnabled(false);
    reg(GS_FRAME_1, uint64_t{FW / 64} << 16);
    reg(GS_ZBUF_1, zbuf);
    reg(GS_SCISSOR_1, uint64_t{FW - 1} << 16 | uint64_t{FH - 1} << 48);
}

// Builds a frame's record as a model scene would send it: a background
// sprite that also clears Z, strips of 22 textured (bilinear, STQ) Gouraud
// triangles of varied size with a depth test, and 64 x 64 blended sprites;
// drawing is off while it is recorded.
void record_scene(int strips, int sprites) {
    begin_record(ZBP | uint64_t{GS_PSMZ24 & 0xf} << 24);
    reg(GS_XYOFFSET_1, uint64_t{(2048 - FW / 2) * 16} | uint64_t{(2048 - FH / 2) * 16} << 32);
    reg(GS_COLCLAMP, 1);
    reg(GS_TEST_1, 1 << 16 | 1 << 17);   // ZTST ALWAYS for the clears
    auto xyz = [](double x, double y, uint32_t z) {
        reg(GS_XYZ2, static_cast<uint64_t>((2048 - FW / 2 + x) * 16) |
                         static_cast<uint64_t>((2048 - FH / 2 + y) * 16) << 16 | uint64_t{z} << 32);
    };
    reg(GS_PRIM, GS_PRIM_SPRITE);
    reg(GS_RGBAQ, rgbaq(0x80402010));
    xyz(0, 0, 0);
    xyz(FW, FH, 0);
    reg(GS_TEST_1, 1 << 16 | 2 << 17);   // GEQUAL
    reg(GS_TEX0_1, tex0(GS_PSMT8));
    reg(GS_TEX1_1, 1 << 5 | 1 << 6);     // bilinear
    reg(GS_ALPHA_1, 0x44);
    uint32_t seed = 1;
    auto rnd = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
    };
    for (int strip = 0; strip < strips; strip++) {
        reg(GS_PRIM, GS_PRIM_TRISTRIP | 1 << 3 | 1 << 4);
        double x = rnd(FW - 120), y = rnd(FH - 60);
        double cell = 6 + rnd(10);
        for (int i = 0; i < 12; i++) {
            for (int side = 0; side < 2; side++) {
                double ps = 0.5 + 0.5 * side;
                reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(static_cast<float>(i * 0.05 * ps))} |
                               uint64_t{std::bit_cast<uint32_t>(static_cast<float>(side * 0.4 * ps))} << 32);
                reg(GS_RGBAQ, rgbaq(0x80000000u | static_cast<uint32_t>(rnd(0xffffff)), static_cast<float>(ps)));
                xyz(x + i * cell, y + side * cell * 3 + rnd(4), static_cast<uint32_t>(0x100000 + rnd(0x100000)));
            }
        }
    }
    reg(GS_PRIM, GS_PRIM_SPRITE | 1 << 4 | 1 << 6 | 1 << 8);
    for (int i = 0; i < sprites; i++) {
        double x = rnd(FW - 64), y = rnd(FH - 64);
        reg(GS_RGBAQ, rgbaq(0x40808080));
        reg(GS_UV, 8 | 8 << 16);
        xyz(x, y, 0x300000);
        reg(GS_UV, (64 * 16 + 8) | (64 * 16 + 8) << 16);
        xyz(x + 64, y + 64, 0x300000);
    }
    GsDrawSetEnabled(true);
}

void BM_GsDrawRecordedFrame(benchmark::State& state) {
    record_scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const GsFrame& f = GsRecordCurrent();
    uint64_t pixels = 0;
    GsDrawSetThreads(static_cast<int>(state.range(2)));
    for (auto _ : state) {
        uint64_t before = GsDrawPixelCount();
        GsDrawReplay(f);
        pixels = GsDrawPixelCount() - before;   // waits for the workers
        benchmark::ClobberMemory();
    }
    GsDrawSetThreads(1);
    state.counters["prims"] = static_cast<double>(f.prims.size());
    state.counters["pixels"] = static_cast<double>(pixels);
}

// 140,000 triangles of about 5 pixels (the model scene's count and size),
// recorded once and drawn again from the record: Gouraud, STQ bilinear
// PSMT8, Z24 GEQUAL, blended, spread over the frame. ms per frame is the
// figure; px/tri the pixels written per triangle.
void BM_GsDrawSmallTriangles(benchmark::State& state) {
    // Z tested, not written: every replay draws the same pixels.
    begin_record(ZBP | uint64_t{GS_PSMZ24 & 0xf} << 24 | uint64_t{1} << 32);
    reg(GS_COLCLAMP, 1);
    reg(GS_TEST_1, 1 << 16 | 2 << 17);   // GEQUAL
    reg(GS_TEX0_1, tex0(GS_PSMT8));
    reg(GS_TEX1_1, 1 << 5 | 1 << 6);
    reg(GS_ALPHA_1, 0x44);
    reg(GS_PRIM, GS_PRIM_TRI | 1 << 3 | 1 << 4 | 1 << 6);
    constexpr int TRIS = 140000;
    uint32_t seed = 5;
    auto rnd = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
    };
    for (int i = 0; i < TRIS; i++) {
        // Legs of 2.5 to 4 pixels, at sixteenths.
        const int x = rnd((FW - 8) * 16), y = rnd((FH - 8) * 16), dx = 40 + rnd(24), dy = 40 + rnd(24);
        const uint64_t z = 0x100000 + static_cast<uint64_t>(i) * 16;
        for (int k = 0; k < 3; k++) {
            reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(static_cast<float>(rnd(256)) / 256.0f)} |
                           uint64_t{std::bit_cast<uint32_t>(static_cast<float>(rnd(256)) / 256.0f)} << 32);
            reg(GS_RGBAQ, rgbaq(0x80000000u | static_cast<uint32_t>(rnd(0xffffff))));
            reg(GS_XYZ2, static_cast<uint64_t>(x + (k == 1 ? dx : 0)) | static_cast<uint64_t>(y + (k == 2 ? dy : 0)) << 16 |
                             z << 32);
        }
    }
    GsDrawSetEnabled(true);
    const GsFrame& f = GsRecordCurrent();
    uint64_t pixels = 0;
    for (auto _ : state) {
        const uint64_t before = GsDrawPixelCount();
        GsDrawReplay(f);
        pixels = GsDrawPixelCount() - before;
        benchmark::ClobberMemory();
    }
    state.counters["px/tri"] = static_cast<double>(pixels) / TRIS;
}

void BM_FrameMemset(benchmark::State& state) {
    for (auto _ : state) {
        std::memset(host_a, 1, FRAME_BYTES);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FRAME_BYTES));
}

void BM_FrameMemcpy(benchmark::State& state) {
    for (auto _ : state) {
        std::memcpy(host_a, host_b, FRAME_BYTES);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FRAME_BYTES));
}

}  // namespace

BENCHMARK(BM_GsDrawFlatSprite)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GsDrawTexturedSprite)
    ->Arg(GS_PSMT8)
    ->Arg(GS_PSMT4)
    ->Arg(GS_PSMCT32)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GsDrawPsmt4Triangles)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GsDrawMaskedFill)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GsDrawRgbOnlyTriangles)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GsDrawDestAlphaSprite)->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GsDrawDisplayCopy)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GsDrawGouraudTriangles)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GsDrawUvSpans)->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GsDrawSmallTriangles)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameMemset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);
// Strips, sprites, workers.
BENCHMARK(BM_GsDrawRecordedFrame)
    ->Args({20, 20, 1})
    ->Args({60, 40, 1})
    ->Args({60, 40, 2})
    ->Args({60, 40, 4})
    ->Args({60, 40, 8})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
