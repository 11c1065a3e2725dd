// The fast loops and the band workers against the general path: every state
// the fast paths take, byte for byte; replays of held and textured
// triangles; any number of workers drawing the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gs/gif.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_regs.h"
#include "tests/platform/gs/gs_draw_fixture.h"

namespace {

using namespace gs_draw_fixture;

// One state of the fast-path comparison: the frame, dithering, and a TEST,
// ALPHA and CLAMP used for every primitive instead of the scene's own mix.
struct FastCase {
    const char* name = "";
    int fpsm = GS_PSMCT32;
    bool dither = false, colclamp = false, fba = false;
    uint64_t test = 0, alpha = 0, clamp = 0;   // test 0: the scene's own mix of tests
    bool copies = false;                       // add 1:1 copy sprites (U from texel centres, V a quarter off)
    int zpsm = GS_PSMZ24;
    uint32_t tbp = TBP;   // the 8-bit texture; the 32-bit one 0x100 blocks on, wrapping at 4 MiB
    bool pabe = false;
    bool big = false;   // 256 x 128 textures, several pages across and down (TBW 4)
    // The format of the 8-bit texture's place (indexed formats through the
    // CLUT at CSA 0 or csa, switched between primitives; 16-bit and 24-bit
    // ones through TEXA), the CLUT's format, and FBMSK.
    int tpsm = GS_PSMT8;
    int csa = 0, cpsm = GS_PSMCT32;
    uint32_t fbmsk = 0;
    bool fast = false;   // no pixel of the fast scene through the general path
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
    const bool indexed = c.tpsm == GS_PSMT8 || c.tpsm == GS_PSMT4 || c.tpsm == GS_PSMT8H || c.tpsm == GS_PSMT4HL ||
                         c.tpsm == GS_PSMT4HH;
    for (uint32_t y = 0; y < th; y++)
        for (uint32_t x = 0; x < tw; x++) {
            // A texel a page away in U or V differs too. The index formats
            // kept in a 32-bit texel's top byte share it with other bits;
            // 16-bit and 24-bit texels include 0 (TEXA's AEM) and both
            // values of the 16-bit alpha bit.
            const uint32_t v = (x * 16 + y + x / 64 * 37 + y / 32 * 91) & 255;
            if (c.tpsm == GS_PSMT8H || c.tpsm == GS_PSMT4HL || c.tpsm == GS_PSMT4HH)
                GsMemWritePixel(GS_PSMCT32, c.tbp, tbw, x, y, (x * 0x3517 + y * 0x9d) * 0x01010101u);
            GsMemWritePixel(c.tpsm, c.tbp, tbw, x, y,
                            c.tpsm == GS_PSMCT16 || c.tpsm == GS_PSMCT16S ? v * 0x8081
                            : c.tpsm == GS_PSMCT24                        ? v * 0x010203
                            : c.tpsm == GS_PSMT8 || c.tpsm == GS_PSMT8H   ? v
                                                                          : v * 7 >> 3);
            GsMemWritePixel(GS_PSMCT32, tbp32, tbw, x, y, (x * 0x10 | y << 12 | (x ^ y) << 20) + (y & 1) * 0x81000000u);
        }
    for (uint32_t y = 0; y < 16; y++)
        for (uint32_t x = 0; x < 16; x++) GsMemWritePixel(GS_PSMCT32, CBP, 1, x, y, (y * 16 + x) * 0x01010101u);
    reg(GS_ZBUF_1, 16 | uint64_t(c.zpsm & 0xf) << 24);
    reg(GS_TEST_1, 1 << 16 | 1 << 17);
    sprite(0, 0, 64, 64, rgba(9, 9, 9, 9));
    reg(GS_FRAME_1, frame(c.fpsm, 0, 1, c.fbmsk));
    // Under the destination alpha test the frame's alpha bits start in
    // runs of 1 to 5 pixels, set and clear.
    if (c.test >> 14 & 1)
        for (uint32_t y = 0; y < 64; y++)
            for (uint32_t x = 0; x < 64; x++) {
                const uint32_t bit = (x * 3 + y * 5) % 7 < 3, c16 = GsPsmBits(c.fpsm) == 16;
                GsMemWritePixel(c.fpsm, 0, 1, x, y, c16 ? bit << 15 | (x * 37 + y) : bit << 31 | (x * 0x10305 + y));
            }
    reg(GS_TEXA, 0x30 | 1 << 15 | uint64_t{0xc0} << 32);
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
        // The CLUT is loaded again at every TEX0, from CSA 0 or c.csa.
        const int csa = rnd(2) ? c.csa : 0;
        uint64_t t = tex0(t8 ? c.tpsm : GS_PSMCT32, c.big ? 8 : 4, c.big ? 7 : 4, tfx, tcc, indexed ? c.cpsm : 0,
                          indexed ? csa : 0, 1, tbw) - TBP + (t8 ? c.tbp : tbp32);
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
        {.name = "4-bit texels, frame mask", .fpsm = GS_PSMCT32, .colclamp = true, .alpha = 0x44, .copies = true,
         .tpsm = GS_PSMT4, .csa = 3, .fbmsk = 0x0f0f3cc3},
        {.name = "destination alpha 1, RGB only", .fpsm = GS_PSMCT32, .colclamp = true,
         .test = 1 | 6 << 1 | 0x40 << 4 | 3 << 12 | 1 << 14 | 1 << 15 | 1 << 16 | 2 << 17, .alpha = 0x44,
         .copies = true},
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

// Flat and Gouraud fills through FBMSK, sprites and triangles, with a depth
// test ALWAYS (not written) or GEQUAL, over every frame format: the fast
// fills and loops against the general path. A 24-bit frame keeps its top
// byte whatever the mask.
TEST(GsDrawState, MaskedFillsMatchTheGeneralPath) {
    static constexpr struct {
        const char* name;
        int fpsm;
        uint32_t fbmsk;
    } CASES[] = {{"32-bit, alpha alone", GS_PSMCT32, 0x00ffffff}, {"32-bit, scattered bits", GS_PSMCT32, 0x81c3e7f0},
                 {"24-bit, scattered bits", GS_PSMCT24, 0x5a0ff00f}, {"24-bit, colour kept", GS_PSMCT24, 0x00ffffff},
                 {"16-bit, bits it drops and keeps", GS_PSMCT16, 0x8007f8f1}, {"16S, everything kept", GS_PSMCT16S, 0xffffffff}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out[2];
        for (int fast = 0; fast < 2; fast++) {
            fresh(c.fpsm);
            for (uint32_t i = 0; i < 64 * 64; i++) GsMemWritePixel(GS_PSMCT32, 0, 1, i & 63, i >> 6, i * 0x9e3779b1u);
            GsDrawSetFastPaths(fast);
            reg(GS_ZBUF_1, 16 | uint64_t{GS_PSMZ24 & 0xf} << 24 | uint64_t{1} << 32);   // Z not written
            reg(GS_FRAME_1, frame(c.fpsm, 0, 1, c.fbmsk));
            reg(GS_DTHE, 1);
            reg(GS_DIMX, 0x6071243571603524ull);
            for (int ztst : {1, 2}) {
                reg(GS_TEST_1, 1 << 16 | ztst << 17);
                sprite(3.5, 1, 61, 29.25, rgba(0x12, 0x80, 0xfe, 0x60 + ztst));
                for (uint64_t attrs : {uint64_t{0}, IIP}) {
                    reg(GS_PRIM, prim(GS_PRIM_TRI, attrs));
                    reg(GS_RGBAQ, rgba(255, 0, 40, 200));
                    xyz(1, 30);
                    reg(GS_RGBAQ, rgba(0, 255, 90, 10));
                    xyz(63, 34.5, 0x800000);
                    reg(GS_RGBAQ, rgba(30, 60, 255, 130));
                    xyz(20 + 20 * static_cast<double>(attrs != 0), 63, 0xffffff);
                }
            }
            // Over whole pages of a frame three pages wide (a page row's
            // whole pages are filled as one run), flat and blended, and one
            // whose page rows pass the end of memory and wrap to its start.
            reg(GS_TEST_1, 1 << 16 | 1 << 17);
            reg(GS_SCISSOR_1, scissor(0, 191, 0, 127));
            reg(GS_ALPHA_1, 0x44);
            for (uint32_t fbp : {32u, 509u}) {
                reg(GS_FRAME_1, frame(c.fpsm, fbp, 3, c.fbmsk));
                sprite(5.5, 3, 190, 97.5, rgba(0x34, 0x56, 0x78, 0x9a));
                reg(GS_PRIM, prim(GS_PRIM_SPRITE, ABE));
                reg(GS_RGBAQ, rgba(0xf0, 0x0f, 0x66, 0x50));
                xyz(0, 30.5);
                xyz(170, 128);
            }
            GsDrawSetFastPaths(true);
            out[fast].assign(GsMem(), GsMem() + GS_MEM_SIZE);
        }
        expect_same_bytes(out[0], out[1]);
    }
}

// Flat sprites under a depth test other than ALWAYS against a Z buffer
// they do not write (a screen filter's edge pass): the Z groups tested four
// at a time, the frame written or blended through FBMSK where they pass,
// against the general path. The Z buffer holds a ramp with ties, and a
// 24-bit one a pattern in its top bytes that the test ignores; sprites
// start and end off groups of four.
TEST(GsDrawState, DepthTestedFlatFillsMatchTheGeneralPath) {
    static constexpr struct {
        const char* name;
        int fpsm, zpsm;
        uint32_t fbmsk;
    } CASES[] = {{"Z24, alpha kept", GS_PSMCT32, GS_PSMZ24, 0xff000000},
                 {"Z32, scattered mask", GS_PSMCT32, GS_PSMZ32, 0x0f0f3cc3},
                 {"Z24, 24-bit frame", GS_PSMCT24, GS_PSMZ24, 0}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out[2];
        uint64_t pixels[2] = {};
        for (int fast = 0; fast < 2; fast++) {
            fresh(c.fpsm);
            for (uint32_t i = 0; i < 64 * 64; i++) GsMemWritePixel(GS_PSMCT32, 0, 1, i & 63, i >> 6, i * 0x9e3779b1u);
            for (uint32_t y = 0; y < 64; y++)
                for (uint32_t x = 0; x < 64; x++)
                    GsMemWritePixel(GS_PSMZ32, 16 * 32, 1, x, y,
                                    ((x * 5 + y * 3) % 64) * 0x40000u | (c.zpsm == GS_PSMZ24 ? (x ^ y) << 26 : 0));
            GsDrawSetFastPaths(fast);
            reg(GS_ZBUF_1, 16 | uint64_t(c.zpsm & 0xf) << 24 | uint64_t{1} << 32);   // Z not written
            reg(GS_FRAME_1, frame(c.fpsm, 0, 1, c.fbmsk));
            reg(GS_ALPHA_1, 0x44);
            for (int ztst : {0, 2, 3}) {
                reg(GS_TEST_1, 1 << 16 | ztst << 17);
                for (uint64_t attrs : {uint64_t{0}, ABE}) {
                    reg(GS_PRIM, prim(GS_PRIM_SPRITE, attrs));
                    reg(GS_RGBAQ, rgba(0x12 + ztst, 0x80, 0xfe, 0x60));
                    xyz(1.5 + ztst, 2 + 20 * (attrs != 0), 0x7c0000 + 0x40000 * ztst);
                    xyz(62 - ztst, 41 + 20 * (attrs != 0), 0x7c0000 + 0x40000 * ztst);
                }
            }
            GsDrawSetFastPaths(true);
            pixels[fast] = GsDrawPixelCount();
            out[fast].assign(GsMem(), GsMem() + GS_MEM_SIZE);
        }
        expect_same_bytes(out[0], out[1]);
        EXPECT_EQ(pixels[0], pixels[1]);
        EXPECT_GT(pixels[0], 500u);
    }
}

TEST(GsDrawState, UvStepsMatchTheGeneralPath) {
    // UV triangles (Gouraud and flat, a few pixels to a few dozen wide),
    // UV sprites whose rows start on odd pixels with widths 1 to 19, lines,
    // and untextured Gouraud sprites under a depth test or fog: the steps'
    // four- and eight-pixel forms against the general path, per depth
    // format and test, alpha test and AFAIL, blend and wrap mode. The Z
    // buffer holds a ramp, so a depth test passes part of each row. The
    // indexed texture is 8-bit, or 4-bit (nibble-addressed, 16 CLUT entries).
    // Through FBMSK, or into a 24-bit frame (its top byte kept), over a
    // frame holding a pattern: each word stored keeps the mask's bits.
    static constexpr struct {
        const char* name;
        int zpsm, ztst;
        uint64_t atest;   // TEST bits 0-15
        uint64_t alpha, clamp;
        bool bilinear;
        int tpsm = GS_PSMT8;
        int fpsm = GS_PSMCT32;
        uint32_t fbmsk = 0;
    } CASES[] = {
        {"Z24 GEQUAL, blended, repeat", GS_PSMZ24, 2, 0, 0x44, 0, false},
        {"Z32 GREATER, alpha GREATER keeping the frame, bilinear", GS_PSMZ32, 3, 1 | 6 << 1 | 0x40 << 4 | 1 << 12,
         0x48, 0, true},
        {"Z16 GEQUAL, alpha LESS dropping, clamp", GS_PSMZ16, 2, 1 | 1 << 1 | 0x60 << 4, 0x44, 1 | 1 << 2, false},
        {"Z16S ALWAYS, alpha LEQUAL keeping Z, region clamp", GS_PSMZ16S, 1, 1 | 3 << 1 | 0x80 << 4 | 2 << 12, 0x19,
         2 | 2 << 2 | 3ull << 14 | 12ull << 34, true},
        {"no depth test, alpha NOTEQUAL, region repeat, FIX", -1, 0, 1 | 7 << 1 | 0x20 << 4, 0x64 | 0x30ull << 32,
         3 | 3 << 2 | 7 << 4 | 7 << 24, true},
        {"Z24 GREATER, alpha GEQUAL keeping Z", GS_PSMZ24, 3, 1 | 5 << 1 | 0x50 << 4 | 2 << 12, 0x44, 0, false},
        {"4-bit, no depth test, alpha GREATER, blended, bilinear", -1, 0, 1 | 6 << 1 | 0x30 << 4, 0x44, 0, true,
         GS_PSMT4},
        {"4-bit, Z24 GEQUAL, alpha GEQUAL keeping Z, clamp", GS_PSMZ24, 2, 1 | 5 << 1 | 0x28 << 4 | 2 << 12, 0x48,
         1 | 1 << 2, false, GS_PSMT4},
        {"4-bit, Z16 GREATER, region repeat, FIX", GS_PSMZ16, 3, 0, 0x64 | 0x30ull << 32, 3 | 3 << 2 | 7 << 4 | 7 << 24,
         true, GS_PSMT4},
        {"24-bit frame, Z24 GEQUAL, weighted by its alpha, bilinear", GS_PSMZ24, 2, 0, 0x58, 0, true, GS_PSMT8,
         GS_PSMCT24},
        {"24-bit frame, odd mask, 4-bit, alpha GREATER keeping the frame", -1, 0, 1 | 6 << 1 | 0x30 << 4 | 1 << 12,
         0x44, 1 | 1 << 2, false, GS_PSMT4, GS_PSMCT24, 0x0f0f3cc3},
        {"mask keeping the top byte, Z32 GREATER, weighted by the frame's alpha", GS_PSMZ32, 3, 0, 0x58, 0, true,
         GS_PSMT8, GS_PSMCT32, 0xff000000},
        {"mask keeping colour bits, Z16 GEQUAL, alpha LESS dropping, not blended", GS_PSMZ16, 2,
         1 | 1 << 1 | 0x60 << 4, 0, 0, false, GS_PSMT8, GS_PSMCT32, 0x00f0ff0f},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out[4];
        for (int run = 0; run < 4; run++) {
            fresh();
            GsDrawSetFastPaths(run != 0);
            GsDrawSetWideSimd(run != 3);
            GsDrawSetWidestSimd(run != 2);
            for (uint32_t y = 0; y < 16; y++)
                for (uint32_t x = 0; x < 16; x++) {
                    GsMemWritePixel(c.tpsm, TBP, 1, x, y,
                                    c.tpsm == GS_PSMT4 ? (x * 5 + y * 3) & 15 : (x * 16 + y * 7) & 255);
                    GsMemWritePixel(GS_PSMCT32, TBP + 0x100, 1, x, y, (x * 0x1020 + y * 0x30401) | ((x ^ y) * 16) << 24);
                    GsMemWritePixel(GS_PSMCT32, CBP, 1, x, y, (y * 16 + x) * 0x01030507u);
                }
            if (c.fpsm != GS_PSMCT32 || c.fbmsk) {
                for (uint32_t i = 0; i < 64 * 64; i++) GsMemWritePixel(GS_PSMCT32, 0, 1, i & 63, i >> 6, i * 0x9e3779b1u);
                reg(GS_FRAME_1, frame(c.fpsm, 0, 1, c.fbmsk));
            }
            const bool z16 = (c.zpsm & 2) != 0;
            if (c.zpsm >= 0) {
                for (uint32_t y = 0; y < 64; y++)
                    for (uint32_t x = 0; x < 64; x++)
                        GsMemWritePixel(c.zpsm == GS_PSMZ24 ? GS_PSMZ32 : c.zpsm, 16 * 32, 1, x, y,
                                        (x * 64 + y * 17) * (z16 ? 8 : 2048) | (c.zpsm == GS_PSMZ24 ? (x ^ y) << 24 : 0));
                reg(GS_ZBUF_1, 16 | uint64_t(c.zpsm & 0xf) << 24);
            }
            reg(GS_TEST_1, c.atest | (c.zpsm >= 0 ? 1 << 16 | uint64_t(c.ztst) << 17 : 0));
            reg(GS_ALPHA_1, c.alpha);
            reg(GS_CLAMP_1, c.clamp);
            reg(GS_FOGCOL, 0x4080c0);
            reg(GS_TEX1_1, c.bilinear ? 1 << 5 | 1 << 6 : 0);
            uint32_t seed = 9;
            auto rnd = [&seed](uint32_t n) {
                seed = seed * 1103515245u + 12345u;
                return (seed >> 16) % n;
            };
            auto vertex = [&](double x, double y) {
                reg(GS_RGBAQ, rgba(static_cast<int>(rnd(256)), static_cast<int>(rnd(256)), static_cast<int>(rnd(256)),
                                   static_cast<int>(rnd(256))));
                reg(GS_UV, rnd(16 * 40) | rnd(16 * 40) << 16);
                reg(GS_XYZF2, uint64_t(x * 16) | uint64_t(y * 16) << 16 |
                                  uint64_t{rnd(4096) * (z16 ? 16 : 4096)} << 32 | uint64_t{rnd(256)} << 56);
            };
            for (int i = 0; i < 80; i++) {
                const bool t8 = rnd(2);
                reg(GS_TEX0_1, tex0(t8 ? c.tpsm : GS_PSMCT32, 4, 4, static_cast<int>(rnd(2)), rnd(2), 0, 0, 1) +
                                   (t8 ? 0 : 0x100));
                const uint64_t attrs = TME | FST | (rnd(3) ? IIP : 0) | (rnd(2) ? ABE : 0) | (rnd(2) ? FGE : 0);
                const int kind = static_cast<int>(rnd(8));
                if (kind < 5) {
                    // Triangles of a few pixels (most) to a few dozen across.
                    reg(GS_PRIM, prim(GS_PRIM_TRI, attrs));
                    const double x0 = rnd(56 * 16) / 16.0, y0 = rnd(56 * 16) / 16.0, size = kind ? 4 : 30;
                    const uint32_t span = static_cast<uint32_t>(size * 16);
                    for (int k = 0; k < 3; k++) vertex(x0 + rnd(span) / 16.0, y0 + rnd(span) / 16.0);
                } else if (kind < 7) {
                    // A sprite from an odd pixel, 1 to 19 wide; or untextured
                    // Gouraud (its colour from the second vertex).
                    reg(GS_PRIM, prim(GS_PRIM_SPRITE, kind == 6 ? (attrs & ~TME) | IIP : attrs));
                    const double x = 2 * rnd(20) + 1, y = rnd(50);
                    vertex(x - 0.5, y);
                    vertex(x - 0.5 + 1 + rnd(19), y + 1 + rnd(12));
                } else {
                    reg(GS_PRIM, prim(GS_PRIM_LINE, attrs));
                    vertex(rnd(60), rnd(60));
                    vertex(rnd(60), rnd(60));
                }
            }
            // Quads whose pixels sit on texel centres (pixel corners on
            // texel corners: a 2D layer's 1:1 texture, mirrored, doubled,
            // from an odd pixel), and one a sixteenth of a texel off.
            static constexpr struct {
                double x, y;
                int u0, v0, du, dv;   // sixteenths at the first corner; per pixel
            } QUADS[] = {{3.5, 5.5, 0, 0, 16, 16}, {20.5, 1.5, 16 * 40, 32, -16, 16},
                         {1.5, 30.5, 16 * 3 + 8, 16 * 70, 32, -16}, {40.5, 40.5, 17, 0, 16, 16}};
            for (const auto& q : QUADS) {
                reg(GS_TEX0_1, tex0(c.tpsm, 4, 4, static_cast<int>(rnd(2)), rnd(2), 0, 0, 1));
                reg(GS_PRIM, prim(GS_PRIM_TRISTRIP, TME | FST | IIP | (rnd(2) ? ABE : 0)));
                for (int k = 0; k < 4; k++) {
                    const int dx = k & 1 ? 21 : 0, dy = k & 2 ? 19 : 0;
                    reg(GS_RGBAQ, rgba(static_cast<int>(rnd(256)), static_cast<int>(rnd(256)),
                                       static_cast<int>(rnd(256)), static_cast<int>(rnd(256))));
                    reg(GS_UV, static_cast<uint64_t>(q.u0 + q.du * dx) | static_cast<uint64_t>(q.v0 + q.dv * dy) << 16);
                    reg(GS_XYZF2, uint64_t((q.x + dx) * 16) | uint64_t((q.y + dy) * 16) << 16 |
                                      uint64_t{rnd(4096) * (z16 ? 16 : 4096)} << 32);
                }
            }
            GsDrawSetFastPaths(true);
            GsDrawSetWideSimd(true);
            GsDrawSetWidestSimd(true);
            EXPECT_GT(drawn().size(), 300u);
            out[run].assign(GsMem(), GsMem() + 256 * 1024);
        }
        for (int run = 1; run < 4; run++) expect_same_bytes(out[0], out[run]);
    }
}

TEST(GsDrawState, RowsOfOneVMatchTheGeneralPath) {
    // Bilinear UV quads whose V is one value along each row (a map's tiles,
    // sprites): the steps read each row's two texture rows once. Rows of up
    // to 200 pixels (past a batch and several pages), U rising or falling,
    // wrapping inside a row, a sixteenth below the first texel, sheared, and
    // one a sixteenth more than a texel a pixel (not read by rows); 4-, 8-
    // and 32-bit texels; each wrap mode; with and without a depth test; into
    // a 24-bit frame or through FBMSK over a frame holding a pattern; fogged
    // or not. Against the general path with AVX-512, AVX2 and SSE2.
    static constexpr struct {
        const char* name;
        uint64_t clamp;
        int zpsm;
        int fpsm = GS_PSMCT32;
        uint32_t fbmsk = 0;
        uint32_t zmul = 0;   // 32-bit depths (XYZ2 and FOG) of rnd() × zmul
    } CASES[] = {
        {"repeat, no depth test", 0, -1},
        {"clamp, Z24 GEQUAL", 1 | 1 << 2, GS_PSMZ24},
        {"repeat, Z32 GEQUAL", 0, GS_PSMZ32},
        {"region clamp, no depth test", 2 | 2 << 2 | 5 << 4 | 50 << 14 | 3 << 24 | 40ull << 34, -1},
        {"region repeat, Z16 GEQUAL", 3 | 3 << 2 | 31 << 4 | 32 << 14 | 15ull << 24 | 16ull << 34, GS_PSMZ16},
        {"24-bit frame, repeat, Z24 GEQUAL", 0, GS_PSMZ24, GS_PSMCT24},
        {"odd mask, clamp, no depth test", 1 | 1 << 2, -1, GS_PSMCT32, 0x3c0ff0c3},
        // A repeat whose fix shares bits with its mask, and a region whose
        // bounds cross: taken texel by texel, and in two ends without an inside.
        {"region repeat, fix inside the mask, Z32 GEQUAL", 3 | 3 << 2 | 15 << 4 | 5 << 14 | 31ull << 24, GS_PSMZ32},
        {"region clamp, bounds crossed", 2 | 2 << 2 | 40 << 4 | 20 << 14 | 3 << 24 | 40ull << 34, -1},
        // Depths past 24 bits on a 24-bit buffer: rows clamped in part.
        {"clamp, Z24 GEQUAL, depths clamped", 1 | 1 << 2, GS_PSMZ24, GS_PSMCT32, 0, 0x18000},
    };
    static constexpr struct {
        double x, y, w, h;
        double u0, v0, du, dv, shear;   // sixteenths: at the first corner; per pixel, per row; U per row
    } QUADS[] = {
        {3.25, 2.5, 34, 20, 5, 3, 542.0 / 34, 16, 0},   // the map's tile: 542 sixteenths over 34 pixels
        {1, 24.5, 200, 6, 40, 19, 15, 16, 0},           // long rows, wrapping in a 64-texel texture
        {7.5, 33, 90, 5, 16 * 95 + 5, 37, -16, 16, 0},  // falling U, from a fraction
        {0, 40, 70, 7, 3, 0, 5, 16, 0},                 // below the first texel; magnified
        {100.5, 4, 60, 12, 20, 100, 11, 16, 5},         // sheared: U moves with the row
        {130, 20, 40, 8, 7, 16 * 20 + 9, 17, -16, 0},   // more than a texel a pixel
    };
    for (const auto& c : CASES) {
        for (int tpsm : {GS_PSMT4, GS_PSMT8, GS_PSMCT32}) {
            SCOPED_TRACE(std::string(c.name) + ", texels " + std::to_string(tpsm));
            std::vector<uint8_t> out[4];
            for (int run = 0; run < 4; run++) {
                fresh();
                GsDrawSetFastPaths(run != 0);
                GsDrawSetWideSimd(run != 3);
                GsDrawSetWidestSimd(run != 2);
                if (c.fpsm != GS_PSMCT32 || c.fbmsk)
                    for (uint32_t i = 0; i < 256 * 64; i++)
                        GsMemWritePixel(GS_PSMCT32, 0, 4, i & 255, i >> 8, i * 0x9e3779b1u);
                reg(GS_FRAME_1, frame(c.fpsm, 0, 4, c.fbmsk));
                reg(GS_SCISSOR_1, scissor(0, 255, 0, 63));
                for (uint32_t y = 0; y < 64; y++)
                    for (uint32_t x = 0; x < 64; x++) {
                        const uint32_t v = tpsm == GS_PSMT4   ? (x * 5 + y * 3) & 15
                                           : tpsm == GS_PSMT8 ? (x * 16 + y * 7) & 255
                                                              : (x * 0x1020 + y * 0x30401) | ((x ^ y) * 16) << 24;
                        GsMemWritePixel(tpsm, TBP, 2, x, y, v);
                    }
                for (uint32_t i = 0; i < 256; i++)
                    GsMemWritePixel(GS_PSMCT32, CBP, 1, i & 15, i >> 4, i * 0x01030507u);
                const bool z16 = c.zpsm == GS_PSMZ16;
                if (c.zpsm >= 0) {
                    for (uint32_t y = 0; y < 64; y++)
                        for (uint32_t x = 0; x < 256; x++)
                            GsMemWritePixel(z16 ? GS_PSMZ16 : GS_PSMZ32, 0x200, 4, x, y,
                                            ((x * 37 + y * 101) & 0xffff) | (z16 ? 0 : (x ^ y) << 24));
                    reg(GS_ZBUF_1, 0x200 / 32 | uint64_t(c.zpsm & 0xf) << 24);
                }
                reg(GS_TEST_1, 1 | 6 << 1 | 0x20 << 4 | (c.zpsm >= 0 ? 1 << 16 | 2 << 17 : 0));
                reg(GS_ALPHA_1, 0x44);
                reg(GS_CLAMP_1, c.clamp);
                reg(GS_TEX1_1, 1 << 5 | 1 << 6);
                reg(GS_TEX0_1, tex0(tpsm, 6, 6, 0, true, 0, 0, 1, 2));
                uint32_t seed = 5;
                auto rnd = [&seed]() {
                    seed = seed * 1103515245u + 12345u;
                    return static_cast<int>((seed >> 16) & 255);
                };
                // Drawn twice, the second time tying on depth where the
                // first wrote it.
                for (int again = 0; again < 2; again++, seed = 5) {
                    for (const auto& q : QUADS) {
                        // Every other quad fogged.
                        const bool fogged = (&q - QUADS) % 2 != 0;
                        reg(GS_PRIM, prim(GS_PRIM_TRISTRIP, TME | FST | IIP | ABE | (fogged ? FGE : 0)));
                        for (int k = 0; k < 4; k++) {
                            const double dx = k & 1 ? q.w : 0, dy = k & 2 ? q.h : 0;
                            reg(GS_RGBAQ, rgba(rnd(), rnd(), rnd(), rnd()));
                            reg(GS_UV, static_cast<uint64_t>(q.u0 + q.du * dx + q.shear * dy) |
                                           static_cast<uint64_t>(q.v0 + q.dv * dy) << 16);
                            const uint64_t xy = uint64_t((q.x + dx) * 16) | uint64_t((q.y + dy) * 16) << 16;
                            const uint64_t f = uint64_t(fogged ? 40 + 60 * k : 0) << 56;
                            const uint32_t z = static_cast<uint32_t>(rnd());
                            if (c.zmul) {
                                reg(GS_FOG, f);
                                reg(GS_XYZ2, xy | uint64_t{z * c.zmul} << 32);
                            } else {
                                reg(GS_XYZF2, xy | uint64_t{z * (z16 ? 64 : 0x10000)} << 32 | f);
                            }
                        }
                    }
                }
                GsDrawSetFastPaths(true);
                GsDrawSetWideSimd(true);
                GsDrawSetWidestSimd(true);
                out[run].assign(GsMem(), GsMem() + 1024 * 1024);
            }
            for (int run = 1; run < 4; run++) expect_same_bytes(out[0], out[run]);
        }
    }
}

TEST(GsDrawState, SpriteRowsMatchTheGeneralPath) {
    // UV sprites with no depth test that are no plain copies: scaled down
    // and up, mirrored, a 1:1 row half a texel off the centres (a filter
    // of four taps at fixed weights, the battle's blur), blended, through
    // FBMSK, into a 24-bit frame; and an alpha remapped in place (the
    // frame's own top bytes read as PSMT8H, each pixel its own word).
    static constexpr struct {
        const char* name;
        int tpsm, fpsm;
        uint64_t tex1;
        bool abe;
        uint32_t fbmsk;
        bool in_place = false;
    } CASES[] = {
        {"8-bit texels, filtered, into a 24-bit frame", GS_PSMT8, GS_PSMCT24, 0x60, false, 0},
        {"8-bit texels, nearest, blended", GS_PSMT8, GS_PSMCT32, 0, true, 0},
        {"top-byte texels, filtered, keeping the alpha", GS_PSMT8H, GS_PSMCT32, 0x60, false, 0xff000000},
        {"32-bit texels, filtered, blended, odd mask", GS_PSMCT32, GS_PSMCT32, 0x60, true, 0x3c0ff0c3},
        {"4-bit texels, filtered, blended", GS_PSMT4, GS_PSMCT32, 0x60, true, 0},
        {"alpha remapped in place, blended", GS_PSMT8H, GS_PSMCT32, 0, true, 0x00ffffff, true},
        {"alpha remapped in place, not blended", GS_PSMT8H, GS_PSMCT32, 0, false, 0x00ffffff, true},
    };
    static constexpr struct {
        double x0, y0, x1, y1, u0, v0, u1, v1;
    } SPRITES[] = {
        {2, 3, 42, 13, 0.5, 0.5, 100.5, 10.5},     // two and a half texels a pixel
        {5, 15, 55, 27, 3, 2, 28, 8},               // half a texel a pixel
        {1, 30, 61, 38, 0, 0, 60, 8},               // 1:1 on texel edges: four taps
        {0.5, 40, 48.5, 47, 63.25, 20, 15.25, 27},  // mirrored, a quarter off
        {3, 50, 63, 64, 40, 60, 100, 74},           // wrapping both ways
        // V a third of a texel a row: the rows' sums in doubles reach each
        // whole texel, which a fixed-point plane of the step falls short of.
        {4, 20, 60, 32, 1.3, 2, 23.9, 6},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out[3];
        for (int run = 0; run < 3; run++) {
            fresh();
            GsDrawSetFastPaths(run != 0);
            GsDrawSetWideSimd(run != 2);
            const uint32_t tbp = c.in_place ? 0 : TBP;
            for (uint32_t y = 0; y < 64; y++)
                for (uint32_t x = 0; x < 64; x++) {
                    GsMemWritePixel(GS_PSMCT32, 0, 1, x, y, (x * 0x10305 + y * 0x3701) * 0x9e3779b1u);
                    if (c.tpsm == GS_PSMT8H || c.tpsm == GS_PSMCT32)
                        GsMemWritePixel(GS_PSMCT32, tbp, 1, x, y, (x * 0x3517 + y * 0x9d) * 0x01010101u);
                    else
                        GsMemWritePixel(c.tpsm, tbp, 1, x, y, (x * 7 + y * 13) & (c.tpsm == GS_PSMT4 ? 15 : 255));
                }
            for (uint32_t i = 0; i < 256; i++) GsMemWritePixel(GS_PSMCT32, CBP, 1, i & 15, i >> 4, i * 0x03050709u);
            reg(GS_FRAME_1, frame(c.fpsm, 0, 1, c.fbmsk));
            reg(GS_ALPHA_1, 0x44);
            reg(GS_TEX0_1, tex0(c.tpsm, 6, 6, 1, true, GS_PSMCT32, 0, 1) - TBP + tbp);
            reg(GS_TEX1_1, c.tex1);
            reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST | (c.abe ? ABE : 0)));
            reg(GS_RGBAQ, rgba(128, 128, 128, 128));
            if (c.in_place) {
                // Each pixel's own texel, in strips of 32 as the game draws it.
                for (double x0 : {0.0, 32.0}) {
                    uv(x0 + 0.5, 0.5);
                    xyz(x0, 0);
                    uv(x0 + 32.5, 64.5);
                    xyz(x0 + 32, 64);
                }
            } else {
                for (const auto& q : SPRITES) {
                    uv(q.u0, q.v0);
                    xyz(q.x0, q.y0);
                    uv(q.u1, q.v1);
                    xyz(q.x1, q.y1);
                }
            }
            GsDrawSetFastPaths(true);
            GsDrawSetWideSimd(true);
            out[run].assign(GsMem(), GsMem() + 1024 * 1024);
        }
        expect_same_bytes(out[0], out[1]);
        expect_same_bytes(out[0], out[2]);
    }
}

TEST(GsDrawState, Psmt4RowsMatchTheGeneralPath) {
    // 4-bit texture rows read a 32-texel column at a time: 1:1 sprites
    // (nearest, and bilinear on texel centres) and bilinear rows of one V,
    // from odd columns, 1 to 200 texels wide over a texture two pages
    // across, through a 32-bit or 16-bit CLUT at CSA 0 or not; the kinds
    // kept in a 32-bit texel's top nibbles beside them. Each against the
    // general path with AVX-512, AVX2 and SSE2.
    static constexpr struct {
        const char* name;
        int tpsm, cpsm, csa;
    } CASES[] = {
        {"4-bit, 32-bit CLUT", GS_PSMT4, GS_PSMCT32, 0},
        {"4-bit, 16-bit CLUT at CSA 2", GS_PSMT4, GS_PSMCT16, 2},
        {"low top nibble, 32-bit CLUT at CSA 1", GS_PSMT4HL, GS_PSMCT32, 1},
        {"high top nibble, 16-bit CLUT at CSA 3", GS_PSMT4HH, GS_PSMCT16, 3},
    };
    static constexpr int WIDTHS[] = {1, 3, 31, 32, 33, 65, 97, 129, 200};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out[4];
        for (int run = 0; run < 4; run++) {
            fresh();
            GsDrawSetFastPaths(run != 0);
            GsDrawSetWideSimd(run != 3);
            GsDrawSetWidestSimd(run != 2);
            reg(GS_FRAME_1, frame(GS_PSMCT32, 0, 4));
            reg(GS_SCISSOR_1, scissor(0, 255, 0, 127));
            for (uint32_t y = 0; y < 64; y++)
                for (uint32_t x = 0; x < 256; x++) {
                    if (c.tpsm != GS_PSMT4) GsMemWritePixel(GS_PSMCT32, TBP, 4, x, y, (x * 0x3517 + y * 0x9d) * 0x01010101u);
                    GsMemWritePixel(c.tpsm, TBP, 4, x, y, (x * 7 + y * 3 + x / 32) & 15);
                }
            for (uint32_t i = 0; i < 256; i++) GsMemWritePixel(GS_PSMCT32, CBP, 1, i & 15, i >> 4, i * 0x01030507u);
            reg(GS_CLAMP_1, 1 | 1 << 2);
            reg(GS_ALPHA_1, 0x44);
            int row = 0;
            for (int bilinear = 0; bilinear < 2; bilinear++) {
                reg(GS_TEX0_1, tex0(c.tpsm, 8, 6, 0, true, c.cpsm, c.csa, 1, 4));
                reg(GS_TEX1_1, bilinear ? 1 << 5 | 1 << 6 : 0);
                for (int w : WIDTHS) {
                    // A copy: the pixel centres on texel centres, 0x80 grey.
                    const double x = 1.5 + 2 * (w % 7), u0 = 255 - w - 2 * (w % 5);
                    reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST));
                    reg(GS_RGBAQ, rgba(0x80, 0x80, 0x80, 0x80));
                    uv(u0, row % 50);
                    xyz(x, row);
                    uv(u0 + w, row % 50 + 3);
                    xyz(x + w, row + 3);
                    row += 3;
                }
            }
            // Rows of one V: Gouraud, blended, U a texel a pixel or less.
            for (int w : WIDTHS) {
                reg(GS_PRIM, prim(GS_PRIM_TRISTRIP, TME | FST | IIP | ABE));
                for (int k = 0; k < 4; k++) {
                    const double dx = k & 1 ? w : 0, dy = k & 2 ? 2 : 0;
                    reg(GS_RGBAQ, rgba(40 * k, 255 - 30 * k, 90, 0x40 + 20 * k));
                    uv(1.75 + (w % 3) + dx * (w % 2 ? 1.0 : 0.75), 5 + dy * 1.5);
                    xyz(2 * (w % 5) + 0.25 + dx, row + dy);
                }
                row += 2;
            }
            GsDrawSetFastPaths(true);
            GsDrawSetWideSimd(true);
            GsDrawSetWidestSimd(true);
            out[run].assign(GsMem(), GsMem() + 512 * 1024);
        }
        for (int run = 1; run < 4; run++) expect_same_bytes(out[0], out[run]);
    }
}

TEST(GsDrawState, FastPathsMatchTheGeneralPath) {
    // Frame and Z buffer must match byte for byte with and without the fast
    // loops, for each state the engine issues and its neighbours.
    // Alpha test GREATER 0x40 with a GEQUAL depth test; AFAIL added per case.
    constexpr uint64_t GREATER_40 = 1 | 6 << 1 | 0x40 << 4 | 1 << 16 | 2 << 17;
    constexpr uint64_t GEQUAL = 1 << 16 | 2 << 17;   // no alpha test
    constexpr uint64_t GREATER_40_ONLY = 1 | 6 << 1 | 0x40 << 4, Z_ALWAYS = 1 << 16 | 1 << 17;
    constexpr uint64_t DATE = 1 << 14, DATM = 1 << 15;
    constexpr uint64_t GEQUAL_0_ONLY = 1 | 5 << 1;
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
        {.name = "RGB only on a 32-bit frame", .fpsm = GS_PSMCT32, .colclamp = true, .test = GREATER_40 | 3 << 12,
         .alpha = 0x44, .copies = true, .fast = true},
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
        // Every texture format through its own loops: wrap modes, tests
        // and blends across them (repeat's seam, where a bilinear tap wraps
        // to the far texel, in every scene), CLUTs reloaded between
        // primitives at another CSA.
        {.name = "4-bit texels, repeat", .fpsm = GS_PSMCT32, .colclamp = true, .alpha = 0x44, .copies = true,
         .tpsm = GS_PSMT4, .csa = 3},
        {.name = "4-bit texels, region clamp, alpha GREATER, 16-bit CLUT", .fpsm = GS_PSMCT32, .colclamp = true,
         .test = GREATER_40, .alpha = 0x44, .clamp = 2 | 2 << 2 | 2 << 4 | 13ull << 14 | 1ull << 24 | 11ull << 34,
         .tpsm = GS_PSMT4, .csa = 2, .cpsm = GS_PSMCT16},
        {.name = "4-bit texels over several pages, clamp", .fpsm = GS_PSMCT32, .colclamp = true, .alpha = 0x48,
         .clamp = 1 | 1 << 2, .big = true, .tpsm = GS_PSMT4, .csa = 1},
        {.name = "8-bit texels in the top byte, region repeat", .fpsm = GS_PSMCT32, .colclamp = true, .alpha = 0x44,
         .clamp = 3 | 3 << 2 | 7 << 4 | 7 << 24, .copies = true, .tpsm = GS_PSMT8H},
        {.name = "4-bit texels in the low top nibble, 16S frame, dithered", .fpsm = GS_PSMCT16S, .dither = true,
         .colclamp = true, .alpha = 0x44, .copies = true, .tpsm = GS_PSMT4HL, .csa = 5},
        {.name = "4-bit texels in the high top nibble, Z16, alpha keeping Z", .fpsm = GS_PSMCT32, .colclamp = true,
         .test = GREATER_40 | 2 << 12, .alpha = 0x44, .copies = true, .zpsm = GS_PSMZ16, .tpsm = GS_PSMT4HH,
         .csa = 7},
        {.name = "16-bit texels, repeat, FBA", .fpsm = GS_PSMCT32, .colclamp = true, .fba = true, .alpha = 0x44,
         .copies = true, .tpsm = GS_PSMCT16},
        {.name = "16S texels, clamp, 16-bit frame, wrap", .fpsm = GS_PSMCT16, .dither = true, .alpha = 0x44,
         .clamp = 1 | 1 << 2, .copies = true, .tpsm = GS_PSMCT16S},
        {.name = "24-bit texels, region clamp, fixed weight", .fpsm = GS_PSMCT32, .colclamp = true,
         .alpha = 0x64 | 0x30ull << 32, .clamp = 2 | 2 << 2 | 12ull << 14 | 12ull << 34, .copies = true,
         .tpsm = GS_PSMCT24},
        {.name = "24-bit texels over several pages, Z32", .fpsm = GS_PSMCT32, .colclamp = true, .alpha = 0x44,
         .zpsm = GS_PSMZ32, .big = true, .tpsm = GS_PSMCT24},
        // FBMSK: whole channels and scattered bits, on 32-bit and 16-bit
        // frames (a 16-bit pixel keeps the mask's bits that it stores).
        {.name = "frame mask keeping the colour", .fpsm = GS_PSMCT32, .colclamp = true, .alpha = 0x44,
         .copies = true, .fbmsk = 0x00ffffff},
        // Sprite rows under an alpha test that drops what fails, with no
        // depth test: each test against the texel's alpha four at a time.
        {.name = "copies under alpha GEQUAL 1 dropping", .fpsm = GS_PSMCT32, .colclamp = true,
         .test = 1 | 5 << 1 | 1 << 4, .alpha = 0x44, .copies = true, .fast = true},
        {.name = "copies under alpha NOTEQUAL 0x80 dropping, FBA", .fpsm = GS_PSMCT32, .fba = true,
         .test = 1 | 7 << 1 | 0x80 << 4, .alpha = 0x58, .copies = true, .fast = true},
        {.name = "copies under alpha LEQUAL dropping, the colour masked, 8-bit texels in the top byte",
         .fpsm = GS_PSMCT32, .colclamp = true, .test = 1 | 3 << 1 | 0x40 << 4, .alpha = 0x44, .copies = true,
         .tpsm = GS_PSMT8H, .fbmsk = 0x00ffffff, .fast = true},
        {.name = "frame mask of scattered bits, 4-bit texels", .fpsm = GS_PSMCT32, .colclamp = true, .test = GEQUAL,
         .alpha = 0x48, .copies = true, .tpsm = GS_PSMT4, .fbmsk = 0x0f0f3cc3},
        {.name = "frame mask over a 16-bit frame, dithered", .fpsm = GS_PSMCT16, .dither = true, .colclamp = true,
         .alpha = 0x44, .copies = true, .fbmsk = 0x8003f8f0},
        {.name = "frame mask over a 16S frame, alpha keeping the frame", .fpsm = GS_PSMCT16S, .colclamp = true,
         .test = GREATER_40 | 1 << 12, .alpha = 0x44, .copies = true, .fbmsk = 0x00ff00ff},
        // Flat sprites under an ALWAYS depth test fill their rectangle: the
        // alpha test and AFAIL decided once, fogged, blended, masked.
        {.name = "Z ALWAYS written, alpha GREATER dropping", .fpsm = GS_PSMCT32, .colclamp = true,
         .test = Z_ALWAYS | GREATER_40_ONLY, .alpha = 0x44, .copies = true},
        {.name = "Z ALWAYS written, alpha keeping Z, weight of the frame's alpha", .fpsm = GS_PSMCT32,
         .test = Z_ALWAYS | GREATER_40_ONLY | 2 << 12, .alpha = 0x58, .copies = true, .zpsm = GS_PSMZ32},
        {.name = "Z ALWAYS written, RGB only, FBA, frame mask", .fpsm = GS_PSMCT32, .colclamp = true, .fba = true,
         .test = Z_ALWAYS | GREATER_40_ONLY | 3 << 12, .alpha = 0x44, .copies = true, .fbmsk = 0x0f0f3cc3},
        {.name = "Z ALWAYS written, alpha keeping the frame, 24-bit frame", .fpsm = GS_PSMCT24, .colclamp = true,
         .test = Z_ALWAYS | GREATER_40_ONLY | 1 << 12, .alpha = 0x44, .copies = true},
        {.name = "Z ALWAYS written, no alpha test, PABE, fixed weight", .fpsm = GS_PSMCT32, .test = Z_ALWAYS,
         .alpha = 0x64 | 0x30ull << 32, .copies = true, .pabe = true},
        // Alpha GEQUAL 0, which every pixel passes, drawn as no alpha test.
        {.name = "alpha GEQUAL 0, RGB only, Z ALWAYS", .fpsm = GS_PSMCT32, .colclamp = true,
         .test = Z_ALWAYS | GEQUAL_0_ONLY | 3 << 12, .alpha = 0x44, .copies = true, .fast = true},
        {.name = "alpha GEQUAL 0 with a GEQUAL depth test, 4-bit texels", .fpsm = GS_PSMCT32, .test = GEQUAL | GEQUAL_0_ONLY,
         .alpha = 0x48, .copies = true, .tpsm = GS_PSMT4, .fast = true},
        // A 24-bit frame through the 32-bit loops: its top byte kept, its
        // alpha 0x80 as the blend's weight.
        {.name = "24-bit frame weighted by its alpha, 8-bit texels in the top byte, region clamp",
         .fpsm = GS_PSMCT24, .colclamp = true, .alpha = 0x54, .clamp = 2 | 2 << 2 | 12ull << 14 | 12ull << 34,
         .copies = true, .tpsm = GS_PSMT8H, .fast = true},
        {.name = "24-bit frame, RGB only, frame mask, FBA, 4-bit texels", .fpsm = GS_PSMCT24, .fba = true,
         .test = GREATER_40 | 3 << 12, .alpha = 0x58, .copies = true, .zpsm = GS_PSMZ32, .tpsm = GS_PSMT4,
         .fbmsk = 0x0f0f3cc3, .fast = true},
        {.name = "24-bit frame, no blend, Z16", .fpsm = GS_PSMCT24, .colclamp = true, .test = GEQUAL, .copies = true,
         .zpsm = GS_PSMZ16, .fast = true},
        {.name = "mask keeping the top byte, depth-tested copies weighted by the frame's alpha, Z32",
         .fpsm = GS_PSMCT32, .colclamp = true, .test = GEQUAL, .alpha = 0x58, .copies = true, .zpsm = GS_PSMZ32,
         .fbmsk = 0xff000000, .fast = true},
        // RGB_ONLY on a 32-bit frame keeps the failing pixels' frame alpha
        // and writes no Z; the scene blends half its primitives.
        {.name = "RGB only, no depth test, FBA", .fpsm = GS_PSMCT32, .fba = true, .test = GREATER_40_ONLY | 3 << 12,
         .alpha = 0x44, .copies = true, .fast = true},
        {.name = "RGB only, Z32, frame mask, weight of the frame's alpha", .fpsm = GS_PSMCT32, .colclamp = true,
         .test = GREATER_40 | 3 << 12, .alpha = 0x58, .zpsm = GS_PSMZ32, .fbmsk = 0x0f0f3cc3, .fast = true},
        // The destination alpha test over a frame whose alpha bits vary:
        // DATM 0 and 1, on 32-bit and 16-bit frames, with the alpha test
        // keeping Z (a pixel the frame's alpha refuses writes no Z) or
        // RGB_ONLY; as the battle draws it (alpha masked, no Z written:
        // flat sprites fill four pixels at a time); a 24-bit frame has no
        // alpha bit and is not drawn.
        {.name = "destination alpha 0, 32-bit frame", .fpsm = GS_PSMCT32, .colclamp = true, .test = GEQUAL | DATE,
         .alpha = 0x44, .copies = true, .fast = true},
        {.name = "destination alpha 1, alpha keeping Z, Z32", .fpsm = GS_PSMCT32, .colclamp = true,
         .test = GREATER_40 | 2 << 12 | DATE | DATM, .alpha = 0x44, .copies = true, .zpsm = GS_PSMZ32, .fast = true},
        {.name = "destination alpha 1, RGB only, FBA", .fpsm = GS_PSMCT32, .fba = true,
         .test = GREATER_40 | 3 << 12 | DATE | DATM, .alpha = 0x58, .copies = true, .fast = true},
        {.name = "destination alpha 1, alpha masked, Z ALWAYS written", .fpsm = GS_PSMCT32, .colclamp = true,
         .test = Z_ALWAYS | DATE | DATM, .alpha = 0x44, .copies = true, .fbmsk = 0xff000000, .fast = true},
        {.name = "destination alpha 1, alpha masked, no depth test", .fpsm = GS_PSMCT32, .colclamp = true,
         .test = DATE | DATM, .alpha = 0x44, .copies = true, .fbmsk = 0xff000000, .fast = true},
        {.name = "destination alpha 0, no depth test, FBA", .fpsm = GS_PSMCT32, .fba = true, .test = DATE,
         .alpha = 0x58, .copies = true, .fast = true},
        {.name = "destination alpha 0, 16-bit frame, dithered, Z16", .fpsm = GS_PSMCT16, .dither = true,
         .colclamp = true, .test = GEQUAL | DATE, .alpha = 0x44, .copies = true, .zpsm = GS_PSMZ16, .fast = true},
        {.name = "destination alpha 1, 16S frame, alpha keeping the frame", .fpsm = GS_PSMCT16S, .dither = true,
         .test = GREATER_40 | 1 << 12 | DATE | DATM, .alpha = 0x44, .copies = true, .fast = true},
        {.name = "destination alpha, 24-bit frame", .fpsm = GS_PSMCT24, .colclamp = true, .test = GEQUAL | DATE,
         .alpha = 0x44, .copies = true, .fast = true},
    };
    for (const FastCase& c : CASES) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> fast = fast_scene(c, true);
        uint64_t pixels = GsDrawPixelCount();   // since the scene's GsDrawInit
        if (c.fast) {
            EXPECT_EQ(GsDrawGeneralPixelCount(), 0u);
        }
        std::vector<uint8_t> general = fast_scene(c, false);
        expect_same_bytes(fast, general);
        EXPECT_EQ(pixels, GsDrawPixelCount());
        EXPECT_GT(pixels, 4000u);
    }
}

}  // namespace
