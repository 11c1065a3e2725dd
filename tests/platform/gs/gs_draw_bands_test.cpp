// The band workers' hazard rules: what is queued and drawn in bands, what
// waits or is drawn alone, and that every choice draws the same bytes as one
// worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <vector>

#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_regs.h"
#include "tests/platform/gs/gs_draw_fixture.h"

namespace {

using namespace gs_draw_fixture;

// A textured sprite under HIGHLIGHT has no fast loop: its pixels, and only
// those, count as the general path's, on one worker or on bands.
TEST(GsDrawBands, GeneralPathPixelsAreCounted) {
    for (int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        fresh();
        GsDrawSetThreads(threads);
        reg(GS_FRAME_1, frame(GS_PSMCT32, 0, 2));
        reg(GS_SCISSOR_1, scissor(0, 127, 0, 127));
        sprite(0, 0, 128, 64, rgba(10, 20, 30, 40));
        reg(GS_TEX0_1, tex0(GS_PSMCT32, 4, 4, 2, true));
        reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST));
        reg(GS_RGBAQ, rgba(50, 60, 70, 80));
        uv(0, 0);
        xyz(0, 64);
        uv(16, 16);
        xyz(128, 128);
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
        uint64_t clamp = 1 | 1 << 2;
        double du = 0;   // added to every vertex's texel column
    };
    static const Case CASES[] = {
        {"UV above the frame", IIP | TME | FST, 120.0, 1.0f, true},
        {"UV reaching the frame", IIP | TME | FST, 140.0, 1.0f, false},
        {"STQ above the frame, Q from 1 to 2", IIP | TME, 0.45, 2.0f, true},
        {"STQ reaching the frame", IIP | TME, 0.6, 1.0f, false},
        {"STQ with Q of both signs", IIP | TME, 0.45, -1.0f, false},
        // A repeat that wraps names the texels at both ends.
        {"STQ repeating S past 1, rows above the frame", IIP | TME, 0.45, 2.0f, true, 1 << 2, 100},
        {"STQ repeating T past 1 onto the frame's rows", IIP | TME, 1.02, 1.0f, false, 0},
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
            reg(GS_CLAMP_1, c.clamp);
            reg(GS_PRIM, prim(GS_PRIM_TRI, c.attrs));
            const double x[3] = {4, 120, 30}, y[3] = {2, 40, 120};
            const double u[3] = {1 + c.du, 127 + c.du, 60 + c.du}, vv[3] = {0, 30, c.v1};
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

// Draws with 1 and 8 workers from a fresh GS: setup() makes the state,
// draw() kicks the primitives; with 8, whether draw() left the first
// `bytes` of memory as they were (the primitives queued, not drawn alone)
// is `queued`. The same bytes either way.
void expect_banded(size_t bytes, bool queued, const std::function<void()>& setup, const std::function<void()>& draw) {
    std::vector<uint8_t> out[2];
    for (int threads : {1, 8}) {
        fresh();
        GsDrawSetThreads(threads);
        setup();
        std::vector<uint8_t> before(GsMemRaw(), GsMemRaw() + bytes);
        draw();
        if (threads > 1) {
            EXPECT_EQ(std::equal(before.begin(), before.end(), GsMemRaw()), queued);
        }
        out[threads == 1 ? 0 : 1].assign(GsMem(), GsMem() + bytes);
    }
    GsDrawSetThreads(1);
    expect_same_bytes(out[0], out[1]);
}

// Texels kept in the top bytes of the frame's own pages (PSMT8H, PSMT4HL)
// meet none of the writes of a frame that keeps those bytes (24-bit, or
// FBMSK over them): those primitives are queued and drawn in bands; into a
// frame that writes the top bytes they are drawn alone at once.
TEST(GsDrawBands, TopByteTexelsBesideWritesThatKeepThemAreDrawnInBands) {
    static constexpr struct {
        const char* name;
        int fpsm, tpsm;
        uint32_t fbmsk;
        bool queued;
    } CASES[] = {
        {"8-bit texels, 24-bit frame", GS_PSMCT24, GS_PSMT8H, 0, true},
        {"4-bit texels, 24-bit frame", GS_PSMCT24, GS_PSMT4HL, 0, true},
        {"8-bit texels, 32-bit frame keeping its alpha", GS_PSMCT32, GS_PSMT8H, 0xff000000, true},
        {"8-bit texels, 32-bit frame", GS_PSMCT32, GS_PSMT8H, 0, false},
        // Its words' top bytes are the odd pixels' colours.
        {"8-bit texels, 16-bit frame keeping its alpha bit", GS_PSMCT16, GS_PSMT8H, 0xff000000, false},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        auto setup = [&] {
            pattern64(GS_PSMCT32, 0);
            for (uint32_t e = 0; e < 256; e++) GsMemWritePixel(GS_PSMCT32, CBP, 1, e & 15, e >> 4, e * 0x01030507u);
            reg(GS_FRAME_1, frame(c.fpsm, 0, 1, c.fbmsk));
            reg(GS_TEX0_1, tex0(c.tpsm, 6, 6, 0, true, GS_PSMCT32, 0, 1) - TBP);
            reg(GS_TEX1_1, 0x60);
            reg(GS_ALPHA_1, 0x44);
            reg(GS_PRIM, prim(GS_PRIM_TRI, IIP | TME | FST | ABE));
        };
        // Texels read mirrored across the frame, so bands read each
        // other's rows.
        auto draw = [] {
            const double x[6] = {0, 64, 0, 64, 0, 64}, y[6] = {0, 0, 64, 0, 64, 64};
            for (int k = 0; k < 6; k++) {
                reg(GS_RGBAQ, rgba(40 * k, 255 - 30 * k, 17 * k, 128));
                uv(63.5 - x[k], 63.5 - y[k]);
                xyz(x[k], y[k]);
            }
        };
        expect_banded(2 * 8192, c.queued, setup, draw);
    }
}

// A sprite that remaps its frame's alpha in place (its own top bytes read
// as PSMT8H through the CLUT, one texel a pixel, written through FBMSK)
// reads each pixel's word only in the band that writes it: after a queued
// fill of the same pixels, in two halves, it is queued and drawn in bands.
// One that reads a neighbour's texel, filters, or lays the texture out at
// another width is drawn alone at once.
TEST(GsDrawBands, SpritesReadingTheirOwnPixelsAreDrawnInBands) {
    static constexpr struct {
        const char* name;
        double du;           // U at a pixel's centre, past its own texel's centre
        uint64_t tex1;
        uint32_t tbw;
        bool queued;
    } CASES[] = {
        {"own texels", 0, 0, 1, true},
        {"a texel to the right", 1, 0, 1, false},
        {"a quarter texel to the right, filtered", 0.25, 0x60, 1, false},
        {"texture laid out twice as wide", 0, 0, 2, false},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        auto setup = [&] {
            pattern64(GS_PSMCT32, 0);
            for (uint32_t e = 0; e < 256; e++) GsMemWritePixel(GS_PSMCT32, CBP, 1, e & 15, e >> 4, e * 0x03050709u);
            reg(GS_FRAME_1, frame(GS_PSMCT32, 0, 1, 0x00ffffff));
            reg(GS_TEX0_1, tex0(GS_PSMT8H, 6, 6, 1, true, GS_PSMCT32, 0, 1, c.tbw) - TBP);
            reg(GS_TEX1_1, c.tex1);
        };
        auto draw = [&] {
            sprite(8, 4, 56, 40, rgba(1, 2, 3, 0x9e));
            reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST));
            for (int half = 0; half < 2; half++) {
                const double x0 = 32 * half, x1 = x0 + 32;
                uv(x0 + 0.5 + c.du, 0.5);
                xyz(x0, 0);
                uv(x1 + 0.5 + c.du, 64.5);
                xyz(x1, 64);
            }
        };
        expect_banded(3 * 8192, c.queued, setup, draw);
    }
}

// A sprite sampling the Z buffer it tests but does not write is drawn in
// bands; one that writes it is drawn alone at once.
TEST(GsDrawBands, SpritesSamplingAZBufferOnlyTestedAreDrawnInBands) {
    for (bool zmsk : {true, false}) {
        SCOPED_TRACE(zmsk);
        auto setup = [&] {
            pattern64(GS_PSMZ32, 16 * 32);
            reg(GS_ZBUF_1, 16 | uint64_t(GS_PSMZ32 & 0xf) << 24 | uint64_t{zmsk} << 32);
            reg(GS_TEST_1, 1 << 16 | 2 << 17);   // GEQUAL
            reg(GS_TEX0_1, tex0(GS_PSMZ32, 6, 6, 1, true) - TBP + 16 * 32);
            reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST));
        };
        auto draw = [] {
            reg(GS_RGBAQ, rgba(128, 128, 128, 128));
            uv(63.5, 63.5);
            xyz(0, 0, 0x80000000u);
            uv(0.5, 0.5);
            xyz(64, 64, 0x80000000u);
        };
        expect_banded(4 * 8192, zmsk, setup, draw);
    }
}

// A sprite whose Z buffer always passes and is not written touches none of
// its pages: queued after a sprite sampling those pages, it is queued too
// and drawn in bands. One that writes the Z buffer waits for the sampling.
TEST(GsDrawBands, ZBuffersNotTouchedAreNoWrites) {
    for (bool zmsk : {true, false}) {
        SCOPED_TRACE(zmsk);
        auto setup = [&] {
            pattern64(GS_PSMCT32, 16 * 32);
            reg(GS_ZBUF_1, 16 | uint64_t(GS_PSMZ32 & 0xf) << 24 | uint64_t{zmsk} << 32);
            reg(GS_TEST_1, 1 << 16 | 1 << 17);   // ALWAYS
            reg(GS_TEX0_1, tex0(GS_PSMCT32, 6, 6, 1, true) - TBP + 16 * 32);
        };
        auto draw = [] {
            // The sampling sprite on the frame's upper half, then a fill of
            // the lower half over the sampled pages' Z.
            reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST));
            reg(GS_RGBAQ, rgba(128, 128, 128, 128));
            uv(0.5, 0.5);
            xyz(0, 0);
            uv(64.5, 32.5);
            xyz(64, 32);
            reg(GS_PRIM, prim(GS_PRIM_SPRITE));
            reg(GS_RGBAQ, rgba(30, 60, 90, 120));
            xyz(0, 32, 0x1234);
            xyz(64, 64, 0x1234);
        };
        expect_banded(2 * 8192, zmsk, setup, draw);
    }
}

// Full-height strips, a screen filter's 32-pixel columns over a frame of
// 480 rows, drawn in bands: each tile starts at its own first row with T
// and V as stepping them from the sprite's top row gives them, whether the
// steps add exactly (one texel a row) or not (a tenth of a sixteenth a row,
// where the sums fall just short of whole values), through the row copies,
// blended rows, scaled rows (steps), STQ rows and SCANMSK.
TEST(GsDrawBands, TallStripsStartEveryBandAtTheSteppedRow) {
    static constexpr struct {
        const char* name;
        double u1, v0, v1;   // U from 0.5, V (or T in texels) from v0 at the top to v1 at the bottom
        uint64_t attrs, tex1, alpha;
        int scanmsk;
    } CASES[] = {
        {"one texel a row, copied", 64.5, 0.5, 480.5, 0, 0, 0, 0},
        {"a tenth of a sixteenth a row, filtered", 64.5, 0.5, 3.5, 0, 0x60, 0, 0},
        {"seven ninths of a texel a row, blended", 64.5, 0.25, 373.6, ABE, 0x60, 0x44, 0},
        {"U scaled, V a tenth of a sixteenth", 37.3, 0.5, 3.5, 0, 0x60, 0, 0},
        {"odd rows only", 64.5, 0.5, 3.5, 0, 0x60, 0, 2},
        {"STQ, T a tenth of a sixteenth", 64.5, 0.5, 3.5, 0, 0x60, 0, 0},
    };
    constexpr int ROWS = 480;
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        const bool stq = c.name[0] == 'S';
        auto setup = [&] {
            pattern64(GS_PSMCT32, TBP);
            for (uint32_t y = 0; y < ROWS; y++)
                for (uint32_t x = 0; x < 64; x++) GsMemWritePixel(GS_PSMCT32, 0, 1, x, y, (x ^ y) * 0x01020305u);
            reg(GS_TEX0_1, tex0(GS_PSMCT32, 6, 6, 1, true));
            reg(GS_TEX1_1, c.tex1);
            reg(GS_ALPHA_1, c.alpha);
            reg(GS_SCANMSK, static_cast<uint64_t>(c.scanmsk));
            reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | (stq ? 0 : FST) | c.attrs));
            reg(GS_RGBAQ, rgba(128, 128, 128, 0x60));
        };
        auto at = [&](double u, double v) {
            if (!stq) return uv(u, v);
            reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(static_cast<float>(u / 64))} |
                           uint64_t{std::bit_cast<uint32_t>(static_cast<float>(v / 64))} << 32);
        };
        auto draw = [&] {
            for (int x = 0; x < 64; x += 32) {
                reg(GS_SCISSOR_1, scissor(x, x + 31, 0, ROWS - 1));
                at(0.5, c.v0);
                xyz(0, 0);
                at(c.u1, c.v1);
                xyz(64, ROWS);
            }
        };
        expect_banded(64 * ROWS * 4, true, setup, draw);
    }
}

}  // namespace

// Transfers through the registers while a queue waits: a flat sprite writes
// frame pages 0 and 1, a copy into the frame at page 4 samples page 8. A
// transfer draws the queue first only when its rectangle's pages (both of
// them where its base lies between pages) meet pages the queue writes or,
// for an upload, reads; a read sees the drawn pixels. The bytes are those
// of one worker.
TEST(GsDrawBands, TransfersWaitOnlyForPagesTheQueueTouches) {
    constexpr uint32_t PAGE = 8192, BLOCKS = 32;   // bytes and blocks a page
    struct Case {
        const char* name;
        int dir;   // 0 an upload, 1 a read back
        int psm;
        uint32_t bp, bw, x, y;
        bool waits;
    };
    static const Case CASES[] = {
        {"an upload beside the queue", 0, GS_PSMCT32, 12 * BLOCKS, 1, 0, 0, false},
        {"into a page the queue writes", 0, GS_PSMCT32, 0, 1, 8, 40, true},
        {"into the texture the queue samples", 0, GS_PSMCT32, 8 * BLOCKS, 1, 16, 16, true},
        {"a base between pages spills into the next", 0, GS_PSMCT32, 3 * BLOCKS + 16, 1, 0, 0, true},
        {"page aligned, the same page stays beside", 0, GS_PSMCT32, 3 * BLOCKS, 1, 0, 0, false},
        {"an 8-bit upload beside the queue", 0, GS_PSMT8, 12 * BLOCKS, 2, 120, 0, false},
        {"an 8-bit upload over the written rows", 0, GS_PSMT8, 0, 2, 0, 16, true},
        {"a read of pages only sampled", 1, GS_PSMCT32, 8 * BLOCKS, 1, 0, 0, false},
        {"a read of a written page", 1, GS_PSMCT32, 0, 1, 0, 32, true},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out[2], got[2];
        for (int threads : {1, 8}) {
            fresh();
            GsDrawSetThreads(threads);
            for (uint32_t y = 0; y < 32; y++)
                for (uint32_t x = 0; x < 64; x++) GsMemWritePixel(GS_PSMCT32, 8 * BLOCKS, 1, x, y, x * 0x01020304u + y);
            sprite(0, 0, 64, 64, rgba(200, 100, 50, 255));
            reg(GS_FRAME_1, frame(GS_PSMCT32, 4, 1));
            reg(GS_SCISSOR_1, scissor(0, 63, 0, 31));
            reg(GS_TEX0_1, tex0(GS_PSMCT32, 6, 5, 1, true) - TBP + 8 * BLOCKS);
            reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST));
            uv(0, 0);
            xyz(0, 0);
            uv(64, 32);
            xyz(64, 32);
            std::vector<uint8_t> before(GsMemRaw(), GsMemRaw() + 5 * PAGE);
            // Source fields in the low half, destination in the high one.
            reg(GS_BITBLTBUF, (uint64_t(c.bp) | uint64_t(c.bw) << 16 | uint64_t(c.psm) << 24) << (c.dir ? 0 : 32));
            reg(GS_TRXPOS, (uint64_t(c.x) | uint64_t(c.y) << 16) << (c.dir ? 0 : 32));
            reg(GS_TRXREG, 8 | uint64_t{8} << 32);
            reg(GS_TRXDIR, c.dir);
            std::vector<uint8_t> data(64);
            if (c.dir == 0) {
                for (int i = 0; i < 8; i++) reg(GS_HWREG, 0x0102030405060708ull * (i + 1));
            } else {
                data.resize(8 * 8 * 4);
                GsMemTransferRead(data.data(), data.size());
            }
            if (threads > 1) {
                // The queue's writes (pages 0, 1 and 4) as they were: not drawn.
                bool kept = std::equal(before.begin(), before.begin() + 2 * PAGE, GsMemRaw()) &&
                            std::equal(before.begin() + 4 * PAGE, before.end(), GsMemRaw() + 4 * PAGE);
                EXPECT_EQ(!kept, c.waits);
            }
            got[threads == 1 ? 0 : 1] = data;
            out[threads == 1 ? 0 : 1].assign(GsMem(), GsMem() + 16 * PAGE);
        }
        GsDrawSetThreads(1);
        expect_same_bytes(out[0], out[1]);
        EXPECT_EQ(got[0], got[1]);
    }
}
