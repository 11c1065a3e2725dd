// The slash, lens-flare, ship-wave and texture-filter types over the render
// fixture: records in the engine heap, the chains they queue, the flare
// texture 0x1831, and a stand-in 2D animation for the name "fake2d" (one
// part: texels 16, 32 to 80, 64 of texture 0x1831, sized 1 × 0.5).
#pragma once
#include <algorithm>
#include <vector>

#include "platform/gs/gs_regs.h"
#include "src/game/g_bezier.h"
#include "src/game/g_draw.h"
#include "tests/src/game/efct/filter/instance_blocks.h"
#include "tests/src/game/efct/render/render_fixture.h"
#include "zu/sys/zu_memory.h"

namespace screentypes {

constexpr int FAKE_U = 16, FAKE_V = 32, FAKE_W = 64, FAKE_H = 32;
// The stand-in's texture.
constexpr u32 FAKE_TEX = 0x1831;
constexpr float FAKE_SX = 1.0f, FAKE_SY = 0.5f;

// Destroys an instance made outside the runtime as the runtime would: its
// frame and key controllers, then the type's destroy.
inline void Drop(EfctHeader* h, int (*destroy)(EfctHeader*)) {
    gKeyControlDestroy(h->posKey);
    gKeyControlDestroy(h->rotKey);
    gKeyControlDestroy(h->scaleKey);
    h->posKey = h->rotKey = h->scaleKey = nullptr;
    filtertest::Drop(h, destroy);
}

class ScreenTypeTest : public EfctRenderTest {
protected:
    void SetUp() override {
        EfctRenderTest::SetUp();
        Make({FAKE_TEX, 256, 128, 0});
        heapBlocks_ = zuMemBlockCount();
    }
    void TearDown() override {
        blocks_.Free();
        EXPECT_EQ(zuMemBlockCount(), heapBlocks_) << "engine heap blocks left";
        EfctRenderTest::TearDown();
    }
    // Values written to reg by chain i (the last one for -1).
    static std::vector<uint64_t> Chain(int reg, int i = -1) {
        if (sentChains.empty()) return {};
        return sentChains[i < 0 ? sentChains.size() - 1 : static_cast<size_t>(i)].chain.Values(reg);
    }
    static const std::vector<PktVertex>& Vertices(int i = -1) {
        return sentChains[i < 0 ? sentChains.size() - 1 : static_cast<size_t>(i)].chain.vertices;
    }
    static int X(uint64_t xyz) { return static_cast<int>(xyz & 0xffff); }
    static int Y(uint64_t xyz) { return static_cast<int>((xyz >> 16) & 0xffff); }
    filtertest::Blocks blocks_;
    int heapBlocks_ = 0;
};

}  // namespace screentypes
