// Transfers and CLUT loads over pages the queue writes draw only the tiles
// whose rows write those pages; what they read or overwrite is still ordered
// after every queued draw of it, and the bytes are those of one worker.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_draw_flushes.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_regs.h"
#include "tests/platform/gs/gs_draw_fixture.h"

namespace {

using namespace gs_draw_fixture;

constexpr uint32_t PAGE = 8192, BLOCKS = 32;   // bytes and blocks a page
// Cs + Cd, clamped: an upload drawn over in the wrong order shows.
constexpr uint64_t ADD = 0 | 2 << 2 | 2 << 4 | 1 << 6 | uint64_t{0x80} << 32;

uint64_t words(int seed) { return 0x0102030405060708ull * static_cast<uint64_t>(seed); }

TEST(GsDrawFlushes, TransfersWaitOnlyForTheTilesThatWriteTheirPages) {
    std::vector<uint8_t> mem[2], back[2];
    for (int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        fresh();
        GsDrawSetThreads(threads);
        // A 32-bit texture at TBP and a frame 64 wide and 512 high at 0.
        std::vector<uint64_t> texels(64 * 64 / 2);
        for (size_t i = 0; i < texels.size(); i++) texels[i] = words(static_cast<int>(i) + 3);
        GsMemWriteRect(GS_PSMCT32, TBP, 1, 0, 0, 64, 64, texels.data());
        // Distinct CLUT entries, so that a texel read too late shows.
        GsMemWriteRect(GS_PSMCT32, CBP, 1, 0, 0, 16, 16, texels.data() + 100);
        reg(GS_SCISSOR_1, scissor(0, 63, 0, 511));
        reg(GS_ALPHA_1, ADD);
        reg(GS_PRIM, prim(GS_PRIM_SPRITE, ABE));
        reg(GS_RGBAQ, rgba(40, 50, 60, 70));
        xyz(0, 0);
        xyz(64, 40);   // pages 0 and 1
        reg(GS_RGBAQ, rgba(30, 20, 10, 5));
        xyz(0, 300);
        xyz(64, 500);   // pages 9 to 15
        reg(GS_TEX0_1, tex0(GS_PSMCT32, 6, 6, 1, true));
        reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST | ABE));
        uv(0, 0);
        xyz(0, 100);
        uv(64, 40);
        xyz(64, 140);   // samples the texture's pages
        const GsDrawFlushCounts before = GsDrawFlushCount();

        // An upload into page 1 comes after the first sprite's blend there.
        const std::vector<uint64_t> up{words(1), words(2), words(3), words(4), words(5), words(6), words(7), words(8)};
        GsMemWriteRect(GS_PSMCT32, 0, 1, 8, 36, 4, 4, up.data());
        if (threads > 1) {
            EXPECT_EQ(GsDrawFlushCount().partial, before.partial + 1);
            // Row 400 lies in a tile that writes no page of the upload: not drawn yet.
            uint32_t row400;
            std::memcpy(&row400, GsMemRaw() + GsMemAddress(GS_PSMCT32, 0, 1, 0, 400), 4);
            EXPECT_EQ(row400, 0u);
        }
        // A later draw over the upload comes after it.
        reg(GS_PRIM, prim(GS_PRIM_SPRITE, ABE));
        reg(GS_RGBAQ, rgba(1, 2, 3, 4));
        xyz(0, 32);
        xyz(64, 48);
        // A read back of the tall sprite's rows sees them drawn.
        std::vector<uint8_t> got(16 * 16 * 4);
        GsMemReadRect(GS_PSMCT32, 0, 1, 24, 396, 16, 16, got.data());
        // A CLUT loaded from a page a queued sprite blends over reads its pixels.
        reg(GS_FRAME_1, frame(GS_PSMCT32, CBP / BLOCKS, 1));
        reg(GS_RGBAQ, rgba(90, 80, 70, 60));
        xyz(0, 0);
        xyz(16, 16);
        reg(GS_FRAME_1, frame(GS_PSMCT32, 0, 1));
        reg(GS_TEX0_1, tex0(GS_PSMT8, 6, 6, 1, true, 0, 0, 1));
        reg(GS_PRIM, prim(GS_PRIM_SPRITE, TME | FST));
        uv(0, 0);
        xyz(0, 200);
        uv(64, 64);
        xyz(64, 264);
        // An upload into the sampled texture waits for every queued sampler.
        GsMemWriteRect(GS_PSMCT32, TBP, 1, 0, 0, 4, 4, up.data());
        back[threads > 1].assign(got.begin(), got.end());
        mem[threads > 1].assign(GsMem(), GsMem() + 128 * PAGE);
    }
    GsDrawSetThreads(1);
    expect_same_bytes(mem[0], mem[1]);
    EXPECT_EQ(back[0], back[1]);
    // The read back saw the tall sprite: (30, 20, 10) added to nothing.
    EXPECT_EQ(back[1][0], 30);
}

}  // namespace
