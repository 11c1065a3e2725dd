// The flare engine (the sky's and the lens-flare type's) from its work and
// the packets of its elements.
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_flare.h"
#include "src/game/efct/efct_flare_epu.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_main.h"
#include "src/sys/s_tex.h"
#include "tests/src/game/efct/render/screen_types_fixture.h"

namespace {

using screentypes::ScreenTypeTest;

class Flare : public ScreenTypeTest {
protected:
    void SetUp() override {
        ScreenTypeTest::SetUp();
        InitRand(7);
        EfctBgFlareInit(&f_);
        W2 = gGraphicBufferW() / 2;
        H2 = gGraphicBufferH() / 2;
    }
    // A started lens flare of fall-off 300 whose source the world-view matrix
    // puts at `source` in view space.
    EfctFlareWork* LensFlare(const zuFVec& source) {
        zuMat wv = zu_unit_matrix;
        wv.v[3] = source;
        zuSetWorldViewMatrix(&wv);
        auto* d = blocks_.New<EfctFlareInitData>();
        auto* fall = blocks_.New<EfctFloatKey>();
        *fall = {0, 0.0f, 300.0f};
        d->fallOffKey.set(fall);
        d->fallOffKeyNums = 1;
        auto* w = reinterpret_cast<EfctFlareWork*>(EfctFlareCreate(d));
        if (w) w->header.core.flg |= EFCT_FLG_START;
        return w;
    }
    EFCT_FLARE_W f_;
    int W2 = 0, H2 = 0;
};

TEST_F(Flare, SourceAtTheCentreStacksEveryElementOnIt) {
    EfctBgFlareSetTotalScale(&f_, 2.0f);
    EfctBgFlareUpdate(&f_, W2, H2);
    for (int i = 0; i < EFCT_FLARE_NUMS; i++) {
        const EFCT_FLARE_ELEMENT& e = f_.Flare[i];
        const float L = i < 9 ? 256.0f : 128.0f;
        EXPECT_FLOAT_EQ(e.size, (0.2f * L + 128.0f) * 2.0f * e.size_scale) << i;
        EXPECT_EQ(e.pos.x, 16 * (W2 - 32)) << i;
        EXPECT_EQ(e.pos.y, 16 * (H2 - 32)) << i;
        EXPECT_EQ(e.alpha, 128) << i;
    }
}

TEST_F(Flare, DistanceStopsAtTheLimitAndHalvesTheAlphaThere) {
    // 500 pixels left of the centre behaves as 256: the same sizes, alphas
    // and offsets from the source.
    EFCT_FLARE_W near = f_;
    EfctBgFlareUpdate(&f_, W2 - 500, H2);
    EfctBgFlareUpdate(&near, W2 - 256, H2);
    for (int i = 0; i < EFCT_FLARE_NUMS; i++) {
        EXPECT_FLOAT_EQ(f_.Flare[i].size, near.Flare[i].size) << i;
        EXPECT_EQ(f_.Flare[i].alpha, near.Flare[i].alpha) << i;
        // Offsets from the source, within the cut of the two sums.
        EXPECT_NEAR(f_.Flare[i].pos.x - 16 * (W2 - 500 - 32), near.Flare[i].pos.x - 16 * (W2 - 256 - 32), 1) << i;
        // d = L for both rows (the strays at their own limit): 128 - 64.
        EXPECT_EQ(f_.Flare[i].alpha, 64) << i;
        EXPECT_FLOAT_EQ(f_.Flare[i].size, 128.0f * f_.Flare[i].size_scale) << i;
    }
    // Limits of 0 or less are ignored.
    EfctBgFlareSetDiffLimit(&f_, 0.0f);
    EfctBgFlareSetDiffLimitStray(&f_, -3.0f);
    EXPECT_EQ(f_.diff_limit, 256.0f);
    EXPECT_EQ(f_.diff_limit_stray, 128.0f);
}

TEST_F(Flare, ElementsGoAsAdditiveTexturedSquares) {
    EfctBgFlareUpdate(&f_, W2 + 40, H2 - 30);
    EfctBgFlareRender(&f_, 1, 1.0f);
    ASSERT_EQ(sentChains.size(), 12u);
    const EFCT_FLARE_ELEMENT& e = f_.Flare[3];
    const auto& ch = sentChains[3].chain;
    EXPECT_TRUE(ch.error.empty()) << ch.error;
    EXPECT_EQ(ch.Values(GS_TEX0_1).front(), TexRegTEX0(EFCT_FLARE_TEX_ID));
    EXPECT_EQ(ch.Values(GS_ALPHA_1).front(), 0x48u);
    EXPECT_EQ(ch.Values(GS_TEST_1).front(), 0x3000Du);
    EXPECT_EQ(ch.Values(GS_TEX1_1).front(), 0x61u);
    ASSERT_EQ(ch.vertices.size(), 4u);
    const int h = static_cast<int>(16.0f * e.size) / 2;
    const int x0 = 16 * (gGraphicDrawX0() + 32) + e.pos.x - h - 8;
    const int y1 = 16 * (gGraphicDrawY0() + 32) + e.pos.y + h - 8;
    EXPECT_EQ(X(ch.vertices[0].xyz), x0 & 0xffff);
    EXPECT_EQ(Y(ch.vertices[3].xyz), y1 & 0xffff);
    EXPECT_EQ(ch.vertices[3].xyz >> 32, gGraphicBufferZmax() - 32);
    // Cell 3 lies at (192, 0): its far corner at (256, 64).
    EXPECT_EQ(ch.Values(GS_UV).back(), gDrawRegUV(256 * 16, 64 * 16));
    EXPECT_EQ(ch.vertices[0].alpha(), static_cast<uint32_t>(e.alpha));
    EXPECT_EQ(ch.Values(GS_ZBUF_1).back(), gGraphicGetZBufferMask(1));
}

TEST_F(Flare, RenderRateScalesTheStoredAlphas) {
    const struct {
        float rate;
        size_t sent;
        int alpha;
    } cases[] = {{0.5f, 12, 64}, {0.0f, 12, 0}, {-1.0f, 0, -128}};
    for (const auto& c : cases) {
        sentChains.clear();
        EfctBgFlareUpdate(&f_, W2, H2);
        EfctBgFlareRender(&f_, 0, c.rate);
        EXPECT_EQ(sentChains.size(), c.sent) << c.rate;
        EXPECT_EQ(f_.Flare[0].alpha, c.alpha) << c.rate;
        if (c.sent) {
            EXPECT_EQ(Vertices(0)[0].alpha(), static_cast<uint32_t>(c.alpha)) << c.rate;
        }
    }
    // Without its texture the flare draws nothing.
    sentChains.clear();
    TexDel(TexAddress(EFCT_FLARE_TEX_ID));
    EfctBgFlareUpdate(&f_, W2, H2);
    EfctBgFlareRender(&f_, 0, 1.0f);
    EXPECT_TRUE(sentChains.empty());
    // An inactive flare neither moves nor draws.
    sentChains.clear();
    EfctBgFlareDestroy(&f_);
    EXPECT_EQ(EfctBgFlareCheckFlag(&f_, EFCT_FLARE_FLAG_ACTIVE), 0u);
    EfctBgFlareRender(&f_, 0, 1.0f);
    EXPECT_TRUE(sentChains.empty());
}

TEST_F(Flare, LensFlareFallsOffWithItsDistance) {
    gTaskInit();
    EfctFlareWork* w = LensFlare({0.0f, 0.0f, 500.0f, 1.0f});
    ASSERT_NE(w, nullptr);
    EfctFlareRender(&w->header);
    EXPECT_EQ(w->fallOff, 300.0f);
    EXPECT_EQ(gTaskCheck(TID_3D, TLV_3D_EFCT_FILTER_0, _efctFlareAddFunc, w), GTASK_CHK_FOUND);
    // 150 pixels from the centre: half of each element's alpha.
    w->dist = 150.0f;
    int before[EFCT_FLARE_NUMS];
    for (int i = 0; i < EFCT_FLARE_NUMS; i++) before[i] = w->flare_work->Flare[i].alpha;
    _efctFlareAddFunc(w);
    ASSERT_EQ(sentChains.size(), 12u);
    for (int i = 0; i < EFCT_FLARE_NUMS; i++) EXPECT_EQ(w->flare_work->Flare[i].alpha, before[i] / 2) << i;
    EXPECT_EQ(Chain(GS_ZBUF_1).back(), gGraphicGetZBufferMask(1)) << "z mode 1";
    // No fall-off: nothing.
    sentChains.clear();
    w->fallOff = 0.0f;
    _efctFlareAddFunc(w);
    EXPECT_TRUE(sentChains.empty());
    // Destroying takes the queued draw with it.
    screentypes::Drop(&w->header, EfctFlareDestroy);
    EXPECT_NE(gTaskCheck(TID_3D, TLV_3D_EFCT_FILTER_0, _efctFlareAddFunc, w), GTASK_CHK_FOUND);
    gTaskQuit();
}

// A source far off the screen's left: its screen position is held where the
// elements' offsets and the drawing offset still add inside an int, and the
// elements are drawn there.
TEST_F(Flare, ASourceFarOffTheScreenStaysInsideAnInt) {
    gTaskInit();
    EfctFlareWork* w = LensFlare({-1e20f, 0.0f, 500.0f, 1.0f});
    ASSERT_NE(w, nullptr);
    EfctFlareRender(&w->header);
    for (int i = 0; i < EFCT_FLARE_NUMS; i++) EXPECT_EQ(w->flare_work->Flare[i].pos.x, EFCT_COORD_MIN) << i;
    w->dist = 0.0f;
    _efctFlareAddFunc(w);
    ASSERT_EQ(sentChains.size(), 12u);
    const EFCT_FLARE_ELEMENT& e = w->flare_work->Flare[0];
    const int h = static_cast<int>(16.0f * e.size) / 2;
    EXPECT_EQ(X(sentChains[0].chain.vertices[0].xyz), (16 * (gGraphicDrawX0() + 32) + EFCT_COORD_MIN - h - 8) & 0xffff);
    screentypes::Drop(&w->header, EfctFlareDestroy);
    gTaskQuit();
}

}  // namespace
