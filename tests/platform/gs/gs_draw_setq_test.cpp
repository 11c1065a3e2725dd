// Triangles queued and set up together: the queue may be cut anywhere (a
// read, a transfer, a change of state, any other primitive, a full queue)
// and must draw what drawing each triangle at its kick draws.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "gs_draw_fixture.h"

using namespace gs_draw_fixture;

namespace {

struct Drawn {
    std::vector<uint8_t> mem;
    uint64_t pixels;
};

// Segments of triangles of a few states over a 128 x 128 frame with a Z
// buffer and a texture: small ones, slivers between rows or columns, ones
// of no area, ones off the scissor and a few large ones, as lists and
// strips. Reads of memory, writes into the texture being sampled, sprites
// and state changes fall between triangles. After every `cut` triangles
// (0: never) the queue is drawn.
Drawn setq_scene(int threads, int cut, bool fast, bool widest) {
    fresh();
    GsDrawSetThreads(threads);
    GsDrawSetFastPaths(fast);
    GsDrawSetWidestSimd(widest);
    pattern64(GS_PSMCT32, TBP);
    reg(GS_FRAME_1, frame(GS_PSMCT32, 0, 2));
    reg(GS_ZBUF_1, 16 | uint64_t{GS_PSMZ24 & 0xf} << 24);
    reg(GS_SCISSOR_1, scissor(3, 118, 2, 117));
    reg(GS_TEX0_1, tex0(GS_PSMCT32, 6, 6, 0, true));
    reg(GS_TEX1_1, 0x60);
    reg(GS_ALPHA_1, 0x44);   // (Cs - Cd) x As + Cd
    uint32_t seed = 12345;
    auto rnd = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int drawn = 0;
    auto vertex = [&](double x, double y) {
        reg(GS_RGBAQ, rgba(static_cast<int>(rnd(256)), static_cast<int>(rnd(256)), static_cast<int>(rnd(256)),
                           static_cast<int>(rnd(256)), 0.5f + static_cast<float>(rnd(64)) / 32.0f));
        reg(GS_ST, uint64_t{std::bit_cast<uint32_t>(static_cast<float>(rnd(64)) / 64.0f)} |
                       uint64_t{std::bit_cast<uint32_t>(static_cast<float>(rnd(64)) / 64.0f)} << 32);
        uv(rnd(1024) / 16.0, rnd(1024) / 16.0);
        reg(GS_FOG, uint64_t{rnd(256)} << 56);
        xyz(x, y, 0x1000 + rnd(0x40000));
    };
    for (int seg = 0; seg < 24; seg++) {
        const int kind = static_cast<int>(rnd(5));
        static constexpr uint64_t ATTRS[5] = {IIP, IIP | TME | ABE, TME | FST, IIP | FGE, IIP | TME | FST | ABE | FGE};
        reg(GS_FRAME_1, frame(GS_PSMCT32, 0, 2, kind == 3 ? 0x00ffffff : 0));
        // Z24 GEQUAL where textured; none for the plain Gouraud kinds.
        reg(GS_TEST_1, kind == 1 || kind == 4 ? (1 << 16 | 2 << 17) : kind == 2 ? (1 | 5 << 1 | 0x40 << 4) : 0);
        const bool strip = rnd(2) != 0;
        reg(GS_PRIM, prim(strip ? GS_PRIM_TRISTRIP : GS_PRIM_TRI, ATTRS[kind]));
        const int count = 1 + static_cast<int>(rnd(40));
        double cx = 3 + rnd(116), cy = 2 + rnd(116);
        for (int i = 0; i < count; i++) {
            const int form = static_cast<int>(rnd(20));
            for (int k = strip && i ? 2 : 0; k < 3; k++) {
                const double x = cx + (rnd(97) - 48) / 16.0, y = cy + (rnd(97) - 48) / 16.0;
                if (form == 0)   // no area: on one line
                    vertex(cx + k, cy + 2 * k);
                else if (form == 1)   // off the scissor
                    vertex(119.5 + rnd(64) / 16.0, y);
                else if (form == 2)   // between two columns
                    vertex(cx + 0.125 + rnd(12) / 16.0, y);
                else if (form == 3)   // between two rows
                    vertex(x, cy + 0.0625 + rnd(13) / 16.0);
                else if (form == 4)   // large
                    vertex(3 + rnd(1800) / 16.0, 2 + rnd(1800) / 16.0);
                else
                    vertex(x, y);
            }
            if (form >= 5) cx = std::clamp(cx + (rnd(9) - 4.0), 0.0, 127.0), cy = std::clamp(cy + (rnd(9) - 4.0), 0.0, 127.0);
            if (cut && ++drawn % cut == 0) GsDrawFlush();
            switch (rnd(24)) {
            case 0: GsMemReadPixel(GS_PSMCT32, 0, 2, rnd(128), rnd(128)); break;
            case 1: GsMemWritePixel(GS_PSMCT32, TBP, 1, rnd(64), rnd(64), rnd(1u << 31)); break;
            case 2:   // the same state written again: compared, not decoded
                reg(GS_ALPHA_1, 0x44);
                break;
            case 3: reg(GS_FOGCOL, rnd(1u << 24)); break;
            case 4:
            case 5:
                if (rnd(2)) {
                    sprite(cx, cy, cx + 3, cy + 2, rnd(1u << 31));
                } else {
                    reg(GS_PRIM, prim(GS_PRIM_LINE));
                    xyz(cx - 4, cy - 1);
                    xyz(cx + 4, cy + 2);
                }
                reg(GS_PRIM, prim(strip ? GS_PRIM_TRISTRIP : GS_PRIM_TRI, ATTRS[kind]));
                i = count;   // a strip starts anew after another primitive
                break;
            default: break;
            }
        }
    }
    Drawn r;
    r.pixels = GsDrawPixelCount();
    r.mem.assign(GsMem(), GsMem() + 1024 * 1024);
    GsDrawSetThreads(1);
    GsDrawSetFastPaths(true);
    GsDrawSetWidestSimd(true);
    return r;
}

}  // namespace

TEST(GsDrawSetupQueue, BatchesDrawWhatOneAtATimeDraws) {
    // The general path on two threads sets each triangle up alone.
    const Drawn ref = setq_scene(2, 0, false, true);
    EXPECT_GT(ref.pixels, 5000u);
    for (int threads : {1, 2, 8})
        for (int widest : {1, 0})
            for (int cut = 0; cut <= 17; cut++) {
                if (threads > 1 && (!widest || cut > 2)) continue;
                SCOPED_TRACE(testing::Message() << threads << " threads, widest " << widest << ", cut " << cut);
                const Drawn r = setq_scene(threads, cut, true, widest != 0);
                EXPECT_EQ(r.pixels, ref.pixels);
                expect_same_bytes(r.mem, ref.mem);
            }
    const Drawn general = setq_scene(1, 0, false, true);
    EXPECT_EQ(general.pixels, ref.pixels);
    expect_same_bytes(general.mem, ref.mem);
}
