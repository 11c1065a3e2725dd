// Drawing at the kick reuses the state decoded for the previous primitive
// until a register it depends on is written.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gs/gif.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_regs.h"

namespace {

constexpr int W = 64;

void reg(int r, uint64_t v) { GsRegWrite(r, v, 3); }
void xyzf(double x, double y, uint32_t z, uint32_t f) {
    reg(GS_XYZF2, uint64_t(x * 16) | uint64_t(y * 16) << 16 | uint64_t{z & 0xffffff} << 32 | uint64_t{f} << 56);
}
uint32_t px(int x, int y) { return GsMemReadPixel(GS_PSMCT32, 0, 1, x, y); }

void fresh() {
    GifReset();
    GsRegsReset();
    GsRecordClear();
    GsMemInit();
    GsDrawInit();
    reg(GS_FRAME_1, uint64_t{1} << 16);
    reg(GS_SCISSOR_1, uint64_t{W - 1} << 16 | uint64_t{W - 1} << 48);
    reg(GS_COLCLAMP, 1);
}

void quad(double x0, double y0, double x1, double y1, uint32_t c) {
    reg(GS_PRIM, GS_PRIM_SPRITE);
    reg(GS_RGBAQ, c);
    xyzf(x0, y0, 0, 0);
    xyzf(x1, y1, 0, 0);
}

TEST(GsDrawKick, RegisterWrittenBetweenKicksTakesEffect) {
    fresh();
    quad(0, 0, 8, 8, 0x11111111);
    // Same primitive type, another frame mask: the second sprite must see it.
    reg(GS_FRAME_1, uint64_t{1} << 16 | uint64_t{0xff000000u} << 32);
    quad(8, 0, 16, 8, 0x22222222);
    // An alpha test that fails everything, then one that passes.
    reg(GS_FRAME_1, uint64_t{1} << 16);
    reg(GS_TEST_1, 1 | 0 << 1);
    quad(16, 0, 24, 8, 0x33333333);
    reg(GS_TEST_1, 0);
    quad(24, 0, 32, 8, 0x44444444);
    EXPECT_EQ(px(1, 1), 0x11111111u);
    EXPECT_EQ(px(9, 1), 0x00222222u);
    EXPECT_EQ(px(17, 1), 0u);
    EXPECT_EQ(px(25, 1), 0x44444444u);
}

TEST(GsDrawKick, OtherRegisterSetsDoNotLeakIntoTheKick) {
    fresh();
    quad(0, 0, 4, 4, 0x11111111);
    // A caller's own register set with another frame width and scissor.
    uint64_t regs[GS_REG_MAX] = {};
    regs[GS_PRMODECONT] = 1;
    regs[GS_FRAME_1] = uint64_t{2} << 16;
    regs[GS_SCISSOR_1] = uint64_t{127} << 16 | uint64_t{63} << 48;
    GsVertex v[2] = {};
    v[0].x = 0, v[0].y = 8 * 16;
    v[1].x = 4 * 16, v[1].y = 12 * 16, v[1].r = 0x55, v[1].a = 0x80;
    GsDrawPrim(regs, GS_PRIM_SPRITE, 2, v);
    // Back on the GS's registers with nothing written: FBW 1 again.
    quad(32, 16, 36, 20, 0x66666666);
    EXPECT_EQ(px(33, 17), 0x66666666u);
    EXPECT_EQ(GsMemReadPixel(GS_PSMCT32, 0, 2, 1, 9), 0x80000055u);
}

// A caller's register set changed between two primitives, one register of
// the drawing state at a time (the context's own and the shared ones):
// the second primitive must draw as with the state decoded afresh.
TEST(GsDrawKick, AChangeToAnyRegisterOfTheStateIsSeen) {
    constexpr uint16_t SPRITE = GS_PRIM_SPRITE, FGE = 1 << 5, ABE = 1 << 6, CTXT = GS_PRIM_CTXT;
    struct Case {
        const char* name;
        int reg;
        uint64_t before, after;
        uint16_t prim;
        uint32_t colour;
    };
    const Case cases[] = {
        {"FRAME_2 mask", GS_FRAME_2, uint64_t{1} << 16, uint64_t{1} << 16 | uint64_t{0xff0000u} << 32, SPRITE | CTXT,
         0x80336699},
        {"FBA_1", GS_FBA_1, 0, 1, SPRITE, 0x10336699},
        {"SCANMSK", GS_SCANMSK, 0, 2, SPRITE, 0x80336699},
        {"FOGCOL", GS_FOGCOL, 0, 0x123456, SPRITE | FGE, 0x80336699},
        {"PABE", GS_PABE, 0, 1, SPRITE | ABE, 0x40c0c0c0},
        {"COLCLAMP", GS_COLCLAMP, 1, 0, SPRITE | ABE, 0x80c0c0c0},
    };
    // Forgetting the state (switching the fast paths on again) makes the
    // next primitive decode it anew; no change at all must look different.
    enum { KEPT, FORGOTTEN, UNCHANGED };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out[3];
        for (int run : {KEPT, FORGOTTEN, UNCHANGED}) {
            fresh();
            uint64_t regs[GS_REG_MAX] = {};
            regs[GS_PRMODECONT] = 1;
            regs[GS_FRAME_1] = regs[GS_FRAME_2] = uint64_t{1} << 16;
            regs[GS_SCISSOR_1] = regs[GS_SCISSOR_2] = uint64_t{63} << 16 | uint64_t{63} << 48;
            regs[GS_ALPHA_1] = regs[GS_ALPHA_2] = 0x48;   // Cs As + Cd
            regs[c.reg] = c.before;
            GsVertex v[2] = {};
            auto draw = [&](int x0, int x1) {
                v[0].x = static_cast<uint16_t>(x0 * 16), v[1].x = static_cast<uint16_t>(x1 * 16);
                v[1].y = 16 * 16;
                v[1].r = static_cast<uint8_t>(c.colour), v[1].g = static_cast<uint8_t>(c.colour >> 8);
                v[1].b = static_cast<uint8_t>(c.colour >> 16), v[1].a = static_cast<uint8_t>(c.colour >> 24);
                GsDrawPrim(regs, c.prim, 2, v);
            };
            draw(0, 16);
            if (run != UNCHANGED) regs[c.reg] = c.after;
            if (run == FORGOTTEN) GsDrawSetFastPaths(true);
            draw(8, 24);
            out[run].assign(GsMem(), GsMem() + 64 * 64 * 4);
        }
        EXPECT_TRUE(out[KEPT] == out[FORGOTTEN]);
        EXPECT_FALSE(out[FORGOTTEN] == out[UNCHANGED]);
    }
}

}  // namespace
