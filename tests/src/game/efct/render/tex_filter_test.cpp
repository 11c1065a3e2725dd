// The texture filter: blend modes, the four layouts and their texture
// coordinates.
#include <cmath>
#include <cstring>

#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_texfilter.h"
#include "src/game/efct/efct_texfilter_epu.h"
#include "src/game/sys/g_graphics.h"
#include "tests/src/game/efct/render/screen_types_fixture.h"

namespace {

using namespace screentypes;

// Each test fills an init record through Data, changes what it is about and hands it to Draw. The
// checks then read the GS register writes recorded in sentChains.
class TexFilter : public ScreenTypeTest {
protected:
    // Builds a record that draws at once: one colour key, a scale of 2 by 3 and a rotation in
    // degrees. The draw bit is forced on, so a test that wants it off has to clear it in the
    // returned record.
    EfctTexFilterInitData* Data(u16 flg, float rotDeg = 0.0f) {
        auto* d = blocks_.New<EfctTexFilterInitData>();
        d->flg = static_cast<u16>(flg | EFCT_TEX_FILTER_DRAW);
        auto* c = blocks_.New<EfctRGBAKey>();
        *c = {0, 0.0f, 200, 100, 50, 128};
        d->colorKey.set(c);
        d->colorKeyNums = 1;
        auto* s = blocks_.New<EfctTexFilterScaleKey>();
        *s = {0, 0, 0.0f, 2.0f, 3.0f};
        d->scaleKey.set(s);
        d->scaleKeyNums = 1;
        if (!(flg & EFCT_TEX_FILTER_NO_TEX)) {
            char* name = blocks_.New<char>(8);
            // Seven bytes are the six letters and the closing zero.
            std::memcpy(name, "fake2d", 7);
            d->texDataName.set(name);
        }
        auto* r = blocks_.New<EfctFloatKey>();
        *r = {0, 0.0f, rotDeg};
        d->rotKey.set(r);
        d->rotKeyNums = 1;
        return d;
    }
    void Draw(EfctTexFilterInitData* d) {
        EfctHeader* h = EfctTexFilterCreate(d);
        // Cleared between creation and rendering, so that the chains counted afterwards are those
        // of the render call alone.
        sentChains.clear();
        EfctTexFilterRender(h);
        screentypes::Drop(h, EfctTexFilterDestroy);
    }
    // The centre of the draw buffer in GS units, 16 to a pixel.
    int cx() const { return (gGraphicDrawX0() + gGraphicBufferW() / 2) * 16; }
    int cy() const { return (gGraphicDrawY0() + gGraphicBufferH() / 2) * 16; }
    // A is the picture's upper left corner and B its lower right, in the 1/16 texel units of the
    // UV register.
    static constexpr int Au = FAKE_U * 16, Av = FAKE_V * 16;
    static constexpr int Bu = (FAKE_U + FAKE_W) * 16, Bv = (FAKE_V + FAKE_H) * 16;
};

TEST_F(TexFilter, BlendModesAndUnknownOnesAsNormal) {
    // Indexed by blend mode. Modes 5 to 7 expect the same 0x44 as mode 0.
    const uint64_t alpha[] = {0x44, 0x48, 0x42, 0x84, 0x49, 0x44, 0x44, 0x44};
    for (int m = 0; m < 8; m++) {
        EfctTexFilterInitData* d = Data(EFCT_TEX_FILTER_NO_TEX);
        d->blendMode = static_cast<u8>(m);
        Draw(d);
        ASSERT_EQ(sentChains.size(), 1u) << m;
        EXPECT_EQ(Chain(GS_ALPHA_1).front(), alpha[m]) << m;
        // 0x146 is a sprite (6) with blending (0x40) and UV coordinates (0x100). The textured
        // layouts add 0x10, and a fan has 5 in place of 6.
        EXPECT_EQ(Chain(GS_PRIM).front(), 0x146u) << m;
    }
}

TEST_F(TexFilter, SingleRectangleAndNothingWithoutAlphaOrDrawBit) {
    Draw(Data(0));
    ASSERT_EQ(sentChains.size(), 1u);
    EXPECT_EQ(Chain(GS_PRIM).front(), 0x156u);
    EXPECT_EQ(Chain(GS_TEX0_1).front(), TexRegTEX0(FAKE_TEX));
    const auto& v = Vertices();
    ASSERT_EQ(v.size(), 2u);
    // The half size is the picture's size factor times the key's scale times 80, cut to an int as
    // GS units. The scale is 2 across and 3 down.
    const int hx = static_cast<int>(FAKE_SX * 2.0f * 80.0f), hy = static_cast<int>(FAKE_SY * 3.0f * 80.0f);
    EXPECT_EQ(X(v[0].xyz), cx() - hx);
    EXPECT_EQ(Y(v[1].xyz), cy() + hy);
    EXPECT_EQ(Chain(GS_UV), (std::vector<uint64_t>{gDrawRegUV(Au, Av), gDrawRegUV(Bu, Bv)}));
    EfctTexFilterInitData* d = Data(0);
    d->flg &= ~EFCT_TEX_FILTER_DRAW;
    Draw(d);
    EXPECT_TRUE(sentChains.empty());
    d = Data(0);
    d->colorKey.get()->a = 0;
    Draw(d);
    EXPECT_TRUE(sentChains.empty());
    // A textured layout without its animation draws nothing.
    d = Data(0);
    d->texDataName.set(nullptr);
    Draw(d);
    EXPECT_TRUE(sentChains.empty());
}

TEST_F(TexFilter, QuadrantsMeetAtTheCentreWithTheirInnerCorner) {
    Draw(Data(EFCT_TEX_FILTER_MIRROR));
    const auto& v = Vertices();
    ASSERT_EQ(v.size(), 8u);
    const auto uv = Chain(GS_UV);
    // 160 in place of the single rectangle's 80: each quadrant holds a whole picture, so the
    // layout reaches twice as far from the centre.
    const int hx = static_cast<int>(FAKE_SX * 2.0f * 160.0f);
    EXPECT_EQ(X(v[0].xyz), cx() - hx);
    for (int q = 0; q < 4; q++) {
        // The vertex at the centre carries B.
        const int at = q == 0 ? 1 : q == 3 ? 6 : -1;
        if (at >= 0) {
            EXPECT_EQ(X(v[at].xyz), cx());
            EXPECT_EQ(Y(v[at].xyz), cy());
            EXPECT_EQ(uv[at], gDrawRegUV(Bu, Bv));
        }
    }
    EXPECT_EQ(uv[7], gDrawRegUV(Au, Av)) << "the lower right's outer corner";
}

TEST_F(TexFilter, QuarterTurnKeepsTheFanOfTen) {
    Draw(Data(EFCT_TEX_FILTER_NO_TEX | EFCT_TEX_FILTER_ROTATE, 90.0f));
    ASSERT_EQ(sentChains.size(), 1u);
    EXPECT_EQ(Chain(GS_PRIM).front(), 0x145u);
    const auto& v = Vertices();
    // The centre, eight rim vertices and the first rim vertex once more.
    ASSERT_EQ(v.size(), 10u);
    // Plain colour: the size is the scale alone (80 × 2 by 80 × 3).
    const int hy = 240;
    EXPECT_EQ(X(v[0].xyz), cx());
    // The top middle (0, -hy) turns to (hy, 0).
    EXPECT_NEAR(X(v[1].xyz), cx() + hy, 1);
    EXPECT_NEAR(Y(v[1].xyz), cy(), 1);
    EXPECT_EQ(v[1].xyz, v[9].xyz) << "the fan closes on its first rim vertex";
}

TEST_F(TexFilter, KeyedSizesFarOffTheScreenAreCutInsideAnInt) {
    // A scale of 1e30: every layout draws, its half sizes held to 2^24 - 1
    // GS units, so the coordinates they make stay ints.
    const u16 layouts[] = {0, EFCT_TEX_FILTER_MIRROR, EFCT_TEX_FILTER_ROTATE,
                           EFCT_TEX_FILTER_MIRROR | EFCT_TEX_FILTER_ROTATE};
    for (u16 layout : layouts) {
        EfctTexFilterInitData* d = Data(EFCT_TEX_FILTER_NO_TEX | layout);
        d->scaleKey.get()->width = d->scaleKey.get()->height = 1e30f;
        Draw(d);
        ASSERT_EQ(sentChains.size(), 1u) << layout;
        const auto& v = Vertices();
        ASSERT_FALSE(v.empty()) << layout;
        if (layout == 0) {
            // The register keeps 16 bits of X, so the expected value is masked as well. As 2^24 is
            // a multiple of 2^16, cx - (2^24 - 1) leaves the low bits of cx + 1.
            EXPECT_EQ(X(v[0].xyz), (cx() - EFCT_COORD_MAX) & 0xFFFF);
        }
    }
}

TEST_F(TexFilter, MirroredFanWhenBothLayoutBitsAreSet) {
    Draw(Data(EFCT_TEX_FILTER_MIRROR | EFCT_TEX_FILTER_ROTATE));
    EXPECT_EQ(Chain(GS_PRIM).front(), 0x155u);
    const auto uv = Chain(GS_UV);
    ASSERT_EQ(uv.size(), 10u);
    const uint64_t B = gDrawRegUV(Bu, Bv), A = gDrawRegUV(Au, Av), top = gDrawRegUV(Bu, Av), side = gDrawRegUV(Au, Bv);
    // The centre has B. Around the rim the edge middles alternate between top and side with a
    // corner A between them, which mirrors the picture across both axes, and the tenth entry
    // repeats the second to close the fan.
    const std::vector<uint64_t> want = {B, top, A, side, A, top, A, side, A, top};
    EXPECT_EQ(uv, want);
}

}  // namespace
