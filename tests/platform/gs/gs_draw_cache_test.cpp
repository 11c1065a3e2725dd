// Textures the fast loops sample as a decoded copy: every write to local
// memory between two draws (transfers, drawing into the texture, a draw
// that samples its own frame), a CLUT or TEXA change, and more textures than
// the copies kept, drawn with the fast loops on any number of threads
// against the general path, which reads local memory itself.
#include "tests/platform/gs/gs_draw_fixture.h"

#include <bit>

namespace {

using namespace gs_draw_fixture;

// A 64 x 64 texture drawn three ways into rows y0..y0+31 of the frame: a
// scaled UV sprite, a bilinear UV triangle and an STQ triangle, all
// modulated by a Gouraud or flat colour and blended over what is there.
void draw_textured(double y0) {
    reg(GS_ALPHA_1, 0x44);
    reg(GS_TEX1_1, 0);
    reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST | ABE));
    reg(GS_RGBAQ, rgba(0x80, 0x70, 0x90, 0x60));
    uv(0.5, 0.5);
    xyz(0, y0);
    uv(48.5, 40.5);
    xyz(64, y0 + 16);
    reg(GS_TEX1_1, 0x60);   // bilinear
    reg(GS_PRIM, prim(GS_PRIM_TRI, TME | FST | IIP | ABE));
    reg(GS_RGBAQ, rgba(0xff, 0x20, 0x80, 0x80));
    uv(1.25, 2.5);
    xyz(0, y0 + 16);
    reg(GS_RGBAQ, rgba(0x10, 0xc0, 0x80, 0x40));
    uv(63.5, 9.75);
    xyz(64, y0 + 18);
    reg(GS_RGBAQ, rgba(0x80, 0x80, 0xf0, 0xa0));
    uv(20.5, 62.25);
    xyz(10, y0 + 32);
    reg(GS_PRIM, prim(GS_PRIM_TRI, TME | IIP));
    auto st = [](float s, float t, float q) {
        reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(s * q)} | uint64_t{std::bit_cast<uint32_t>(t * q)} << 32);
        reg(GS_RGBAQ, rgba(0x90, 0x80, 0x70, 0x80, q));
    };
    st(0.1f, 0.05f, 1.0f);
    xyz(30, y0 + 14);
    st(0.9f, 0.3f, 0.5f);
    xyz(63, y0 + 24);
    st(0.2f, 0.95f, 0.8f);
    xyz(34, y0 + 31);
}

// The CLUT at CBP: 256 32-bit entries made from seed.
void clut(uint32_t seed) {
    for (uint32_t e = 0; e < 256; e++) GsMemWritePixel(GS_PSMCT32, CBP, 1, e & 15, e >> 4, (e + seed) * 0x2f1b3d57u);
}

// An 8 x 8 upload through the transfer registers at (x, y) of the 8-bit
// texture.
void upload8(uint32_t x, uint32_t y, uint64_t seed) {
    reg(GS_BITBLTBUF, uint64_t{TBP} << 32 | uint64_t{1} << 48 | uint64_t(GS_PSMT8) << 56);
    reg(GS_TRXPOS, uint64_t{x} << 32 | uint64_t{y} << 48);
    reg(GS_TRXREG, 8 | uint64_t{8} << 32);
    reg(GS_TRXDIR, 0);
    for (uint64_t i = 0; i < 4; i++) reg(GS_HWREG, 0x9d3b1f2745a36c81ull * (seed + i));
}

void transfers() {
    pattern64(GS_PSMT8, TBP);
    clut(3);
    reg(GS_TEX0_1, tex0(GS_PSMT8, 6, 6, 0, true, GS_PSMCT32, 0, 1));
    draw_textured(0);
    upload8(8, 8, 1);    // host to local, into texels just sampled
    draw_textured(16);
    // Local to local: texels 0..15 x 0..15 copied to 40, 36.
    reg(GS_BITBLTBUF, uint64_t{TBP} | uint64_t{1} << 16 | uint64_t(GS_PSMT8) << 24 | uint64_t{TBP} << 32 |
                          uint64_t{1} << 48 | uint64_t(GS_PSMT8) << 56);
    reg(GS_TRXPOS, uint64_t{40} << 32 | uint64_t{36} << 48);
    reg(GS_TRXREG, 16 | uint64_t{16} << 32);
    reg(GS_TRXDIR, 2);
    draw_textured(32);
    GsMemWriteRect(GS_PSMT8, TBP, 1, 30, 50, 1, 1, "\x7f");   // one texel by a pixel write
    draw_textured(40);
}

// Drawing into a texture and sampling it, and sampling the frame drawn into.
void feedback() {
    pattern64(GS_PSMCT32, 0);
    pattern64(GS_PSMCT16, TBP);
    reg(GS_TEXA, 0x40 | uint64_t{0xc0} << 32);
    const uint64_t t16 = tex0(GS_PSMCT16, 6, 6, 0, true);
    for (int round = 0; round < 2; round++) {
        // Render to the 16-bit texture, then sample it into the frame.
        reg(GS_FRAME_1, frame(GS_PSMCT16, TBP / 32));
        reg(GS_PRIM, prim(GS_PRIM_TRI, IIP));
        reg(GS_RGBAQ, rgba(0xff, 0x10 * round, 0x40, 0x80));
        xyz(3, 1 + round);
        reg(GS_RGBAQ, rgba(0x00, 0xff, 0x80, 0x00));
        xyz(60, 9);
        reg(GS_RGBAQ, rgba(0x30, 0x60, 0xff, 0xff));
        xyz(17, 58);
        reg(GS_FRAME_1, frame(GS_PSMCT32));
        reg(GS_TEX0_1, t16);
        draw_textured(8 * round);
    }
    // The frame sampled as the texture of triangles over it: each pixel
    // may read one another wrote (its top bytes, through the alpha only).
    reg(GS_FRAME_1, frame(GS_PSMCT32, 0, 1, 0x00ffffff));
    clut(9);
    reg(GS_TEX0_1, tex0(GS_PSMT8H, 6, 6, 1, true, GS_PSMCT32, 0, 1) - TBP);
    draw_textured(4);
    // A sprite reading its own pixels, in two strips (an alpha remapped in
    // place), after the frame was drawn.
    reg(GS_TEX1_1, 0);
    reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST));
    reg(GS_RGBAQ, rgba(0x80, 0x80, 0x80, 0x80));
    auto strips = [] {
        for (int half = 0; half < 2; half++) {
            uv(32 * half + 0.5, 0.5);
            xyz(32 * half, 0);
            uv(32 * half + 32.5, 64.5);
            xyz(32 * half + 32, 64);
        }
    };
    strips();
    // Again blended and modulated, so only the alpha byte is stored (a
    // look-up a pixel), then through another CLUT, and with FBA.
    reg(GS_ALPHA_1, 0x44);
    reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST | ABE));
    reg(GS_RGBAQ, rgba(0x10, 0x80, 0xf0, 0x6b));
    strips();
    clut(4);
    reg(GS_TEX0_1, tex0(GS_PSMT8H, 6, 6, 0, true, GS_PSMCT32, 0, 1) - TBP);
    strips();
    reg(GS_FBA_1, 1);
    strips();
    reg(GS_FBA_1, 0);
    // And the whole frame again as an 8-bit texture of its own.
    reg(GS_FRAME_1, frame(GS_PSMCT32));
    reg(GS_TEX0_1, tex0(GS_PSMT8, 6, 5, 0, true, GS_PSMCT32, 0, 1) - TBP);
    draw_textured(20);
}

// The same TEX0 written again after the CLUT's memory changed: CLD 1
// reloads it.
void clut_reload() {
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 64; x++) GsMemWritePixel(GS_PSMT4, TBP, 1, x, y, (x * 7 + y * 3) & 15);
    const uint64_t t4 = tex0(GS_PSMT4, 6, 6, 0, true, GS_PSMCT32, 2, 1);
    for (uint32_t seed : {1u, 40u, 1u}) {
        clut(seed);
        reg(GS_TEX0_1, t4);
        draw_textured(12.0 * seed / 40);
    }
}

// 16- and 24-bit texels take their alpha from TEXA.
void texa() {
    pattern64(GS_PSMCT16, TBP);
    reg(GS_TEX0_1, tex0(GS_PSMCT16, 6, 6, 0, true));
    for (uint64_t t : {uint64_t{0x20} | uint64_t{0x90} << 32, uint64_t{0x70} | uint64_t{1} << 15 | uint64_t{0x10} << 32}) {
        reg(GS_TEXA, t);
        draw_textured(static_cast<double>(t & 31));
    }
    pattern64(GS_PSMCT24, TBP);
    reg(GS_TEX0_1, tex0(GS_PSMCT24, 6, 6, 0, true));
    for (uint64_t t : {uint64_t{0x30}, uint64_t{0xa0} | uint64_t{1} << 15}) {
        reg(GS_TEXA, t);
        draw_textured(static_cast<double>(t & 31));
    }
}

// More textures than are kept decoded, then the first ones again after
// their texels changed.
void eviction() {
    constexpr int COUNT = 96;
    auto tbp = [](int k) { return TBP + 32 * static_cast<uint32_t>(k); };   // a page each
    for (int k = 0; k < COUNT; k++)
        for (uint32_t y = 0; y < 16; y++)
            for (uint32_t x = 0; x < 16; x++)
                GsMemWritePixel(GS_PSMT4, tbp(k), 1, x, y, (x + y * 3 + static_cast<uint32_t>(k)) & 15);
    clut(5);
    reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST));
    reg(GS_RGBAQ, rgba(0x80, 0x80, 0x80, 0x80));
    for (int pass = 0; pass < 2; pass++) {
        for (int k = 0; k < COUNT; k++) {
            reg(GS_TEX0_1, tex0(GS_PSMT4, 4, 4, 1, true, GS_PSMCT32, 0, k == 0) - TBP + tbp(k));
            const double x = 8 * (k % 8), y = 8 * (k / 8 % 8);
            uv(0.5 + pass, 0.5);
            xyz(x, y);
            uv(8.5 + pass, 8.5);
            xyz(x + 8, y + 8);
        }
        for (int k = 0; k < 4; k++) GsMemWritePixel(GS_PSMT4, tbp(k), 1, 1, 1, 9);
    }
}

struct CacheCase {
    const char* name;
    void (*run)();
    bool all_fast;   // no pixel goes through the general loop
};

std::vector<uint8_t> draw_case(const CacheCase& c, bool fast, int threads, uint64_t& pixels, uint64_t& general) {
    fresh();
    GsDrawSetThreads(threads);
    GsDrawSetFastPaths(fast);
    c.run();
    pixels = GsDrawPixelCount();
    general = GsDrawGeneralPixelCount();
    std::vector<uint8_t> out(GsMem(), GsMem() + GS_MEM_SIZE);
    GsDrawSetFastPaths(true);
    GsDrawSetThreads(1);
    return out;
}

TEST(GsDrawTextureCache, WritesBetweenDrawsAreSeenOnAnyNumberOfThreads) {
    static const CacheCase CASES[] = {
        {"transfers into sampled pages", transfers, true},
        {"drawn into the texture, sampling its own frame", feedback, false},
        {"a CLUT reload with the same TEX0", clut_reload, true},
        {"TEXA of 16- and 24-bit texels", texa, true},
        {"eviction under many textures", eviction, true},
    };
    for (const CacheCase& c : CASES) {
        SCOPED_TRACE(c.name);
        uint64_t ref_pixels = 0, ref_general = 0;
        const std::vector<uint8_t> ref = draw_case(c, false, 1, ref_pixels, ref_general);
        EXPECT_GT(ref_pixels, 2000u);
        for (int threads : {1, 2, 8}) {
            SCOPED_TRACE(threads);
            uint64_t pixels = 0, general = 0;
            const std::vector<uint8_t> got = draw_case(c, true, threads, pixels, general);
            expect_same_bytes(ref, got);
            EXPECT_EQ(pixels, ref_pixels);
            if (c.all_fast) {
                EXPECT_EQ(general, 0u);
            }
        }
    }
}

}  // namespace
