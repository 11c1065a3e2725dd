// Screen filters, both fades, depth of field and the post-filter pass.
#include <bit>
#include <cmath>

#include "platform/ee/ee_addr.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_graph_cfilter.h"
#include "src/sys/s_graph_evmask.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_graph_filter.h"
#include "src/sys/s_graph_focus.h"
#include "src/sys/s_mpg_control.h"
#include "tests/zu/graph/display/display_fixture.h"

namespace {

// Runs each filter test in mode 1, whose draw area is 640 x 448 around 2048 and whose largest Z is
// 0x9FFFFF; the expected corners and depths rest on that. The base SetUp has to come first, since
// it starts the system the display needs.
class Filter : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        Start(1);
        // Set after Start, which measures the real frame time, so that fades advance by exactly a
        // quarter of a second per step.
        gSetDT(0.25f);
    }
};

TEST_F(Filter, ColourFilterDrawsOneBlendOrOnePassPerChannel) {
    struct Case {
        float alpha[4];
        std::vector<uint64_t> fbmsk;   // one per rectangle
        std::vector<int> a;
    };
    // A non-zero fourth alpha gives one rectangle over all channels; otherwise each channel with
    // an alpha gets its own. Bits set in FBMSK are protected, so 0xFFFFFF00 lets only red through
    // and 0xFF00FFFF only blue. Alphas scale by 128: 0.5 becomes 64 and 0.25 becomes 32.
    const Case cases[] = {
        {{0, 0, 0, 0.5f}, {0}, {64}},
        {{0.5f, 0, 0, 0}, {0xFFFFFF00u}, {64}},
        {{0.5f, 0, 0.25f, 0}, {0xFFFFFF00u, 0xFF00FFFFu}, {64, 32}},
        {{0.5f, 0, 0, 1.0f}, {0}, {128}},   // the overall alpha wins
        {{0, 0, 0, 0}, {}, {}},
    };
    const float color[4] = {1.0f, 0.5f, 2.0f, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.size());
        zuGraphicSetColorFilter(color, c.alpha);
        std::vector<GsPrim> prims = Draw(zuGraphicColorFilterMakePacket);
        ASSERT_EQ(prims.size(), c.fbmsk.size());
        for (size_t i = 0; i < prims.size(); i++) {
            EXPECT_EQ(Reg(prims[i], GS_FRAME_1) >> 32, c.fbmsk[i]);
            EXPECT_EQ(prims[i].v[1].a, c.a[i]);
            EXPECT_EQ(Reg(prims[i], GS_ALPHA_1), 0x44u);
            EXPECT_EQ(prims[i].v[0].x, (2048 - 320) * 16);
            EXPECT_EQ(prims[i].v[1].y, (2048 + 224) * 16);
        }
        if (c.fbmsk.size() == 2) {
            EXPECT_EQ(prims[0].v[1].r, 255);
            EXPECT_EQ(prims[0].v[1].b, 0) << "the red pass carries red only";
            EXPECT_EQ(prims[1].v[1].b, 255) << "colour clamped to 1";
        }
    }
    int got[4];
    zuGraphicGetColorFilterColor(got);
    // Colours scale by 255 and are cut, not rounded: 0.5 x 255 = 127.5 gives 127.
    EXPECT_EQ(got[1], 127);
    // Keys that are no number, or past any range, are held like the others.
    const float odd[4] = {std::nanf(""), -std::nanf(""), INFINITY, -INFINITY};
    // A NaN fails every ordered comparison, and turning it into an int is undefined in C++, so it
    // has to be caught before the conversion. Here both NaNs end at 0, and the infinities end at
    // the limits: 255 for colour, 128 for alpha, 0 below.
    zuGraphicSetColorFilter(odd, odd);
    zuGraphicGetColorFilterColor(got);
    EXPECT_EQ(std::vector<int>(got, got + 4), (std::vector<int>{0, 0, 255, 0}));
    zuGraphicGetColorFilterAlpha(got);
    EXPECT_EQ(std::vector<int>(got, got + 4), (std::vector<int>{0, 0, 128, 0}));
    const float half[4] = {0, 0, 0, 0.5f};
    // A colour and alpha that do draw are put back first, so that the empty result can only come
    // from the inactive flag.
    zuGraphicSetColorFilter(color, half);
    zuGraphicColorFilterSetActiveFlag(0);
    EXPECT_TRUE(Draw(zuGraphicColorFilterMakePacket).empty()) << "inactive";
}

TEST_F(Filter, ColourAdditionAddsThePositiveAndSubtractsTheNegativeParts) {
    const float c[4] = {0.5f, -0.5f, 0, 0};
    zuGraphicColorAdditionSet(c);
    std::vector<GsPrim> prims = Draw(zuGraphicColorAdditionMakePacket);
    ASSERT_EQ(prims.size(), 2u);
    // Both values use the fixed factor 0x80, which is 1.0. 0x68 makes the result old + new and
    // 0x62 makes it old - new, so the second pass carries the size of the negative parts: -0.5
    // becomes 127.
    EXPECT_EQ(Reg(prims[0], GS_ALPHA_1), 0x8000000068u);
    EXPECT_EQ(prims[0].v[1].r, 127);
    EXPECT_EQ(prims[0].v[1].g, 0);
    EXPECT_EQ(Reg(prims[1], GS_ALPHA_1), 0x8000000062u);
    EXPECT_EQ(prims[1].v[1].g, 127);
    EXPECT_EQ(prims[1].v[1].r, 0);
    zuGraphicColorAdditionReset();
    EXPECT_TRUE(Draw(zuGraphicColorAdditionMakePacket).empty());
}

TEST_F(Filter, EventMaskGrowsAPixelPerBlankUpToSixteen) {
    // With two blanks per frame each packet built makes the bars two pixels taller: 2 after the
    // first, 16 after the eighth, and the ninth stays there.
    zuGraphicSetIPF(2);
    zuGraphicSetEventMask(1);
    std::vector<int> heights;
    for (int i = 0; i < 9; i++) {
        std::vector<GsPrim> bars = Draw(zuGraphicEventMaskMakePacket);
        ASSERT_EQ(bars.size(), 2u);
        heights.push_back((bars[0].v[1].y - bars[0].v[0].y) / 16);
        EXPECT_EQ(bars[0].v[0].z, 0x9FFFFFu) << "in front of everything";
        EXPECT_EQ(bars[1].v[1].y, (2048 + 224) * 16);
    }
    EXPECT_EQ(heights, (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16, 16}));
    zuGraphicSetEventMask(2);
    EXPECT_EQ(zuGraphicEventMaskValue(), 0) << "bit 1: at once";
    EXPECT_TRUE(Draw(zuGraphicEventMaskMakePacket).empty());
    // Bit 0 asks for the bars and bit 1 skips the growth, so 3 gives the full 16 pixels at once,
    // just as 2 removed them at once.
    zuGraphicSetEventMask(3);
    EXPECT_EQ(zuGraphicEventMaskValue(), 16);
    EXPECT_EQ(zuGraphicEventMaskStatus(), 0);
}

TEST_F(Filter, ResidentMicroprogramIsLoadedOnce) {
    EXPECT_EQ(LoadMpg1Code(MPG_CODE_COLOR0), 1);
    EXPECT_EQ(LoadMpg1Code(MPG_CODE_COLOR0), 0);
    EXPECT_EQ(LoadMpg1Code(MPG_CODE_FEATHER), 1);
    EXPECT_EQ(GetCurrentMpg1Code(), MPG_CODE_FEATHER);
    // The same program was just loaded for VU1, so a 1 here shows that VU0 has its own record of
    // what is resident.
    EXPECT_EQ(LoadMpg0Code(MPG_CODE_FEATHER), 1) << "VU0 is kept apart";
}

// Engine fade: dt is 0.25 s per step.
TEST_F(Filter, EngineFadesRunOverTheirDurations) {
    struct Case {
        const char* name;
        void (*start)();
        std::vector<int> steps;   // state after each step
        float end_rate;
    };
    // The states are 3 while covering, 0 when covered, 1 while clearing and 2 when clear. A
    // one-second flash spends 0.5 s on each half, so its second step already turns to 1. The
    // 60-frame flash has halves of 30 x 0.0166667 = 0.500001 s, which two steps of 0.25 s just
    // miss, so each half takes three.
    const Case cases[] = {
        {"fade-out", [] { zuGraphicFadeoutTime(1.0f, 0, 255, 255, 255); }, {3, 3, 3, 0}, 0.0f},
        {"flash", [] { zuGraphicFlashTime(1.0f, 0, 255, 0, 0); }, {3, 1, 1, 2}, 128.0f},
        // A frame counts 0.0166667 s: 30 frames last a little over 0.5 s.
        {"flash by count", [] { zuGraphicFlash(60, 0, 0, 0, 0); }, {3, 3, 1, 1, 1, 2}, 128.0f},
        {"fade-in by count", [] { zuGraphicFadein(30); }, {1, 1, 2}, 128.0f},
        {"zero fade-out", [] { zuGraphicFadeoutTime(0.0f, 0, 0, 0, 0); }, {0}, 0.0f},
        {"zero fade-in", [] { zuGraphicFadein(0); }, {2}, 128.0f},
        {"zero cross fade", [] { zuGraphicCrossFadeTime(0.0f); }, {2}, 128.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rate here is 0 for a covered picture and 128 for a clear one. Each case starts at
        // the end opposite to its expected final rate, so a fade that never moved the rate would
        // fail.
        zuGraphicSetFadeRate(c.steps.back() == 2 ? 0.0f : 128.0f);
        c.start();
        std::vector<int> steps;
        for (size_t i = 0; i < c.steps.size(); i++) {
            zuGraphicExecFading();
            steps.push_back(zuGraphicFadeStep());
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(zuGraphicGetFadeRate(), c.end_rate);
        EXPECT_EQ(zuGraphicFakeBlurRate(), 0.0f);
    }
    zuGraphicFadeoutTime(1.0f, 0, 255, 255, 255);
    for (int i = 0; i < 4; i++) zuGraphicExecFading();
    EXPECT_TRUE(zuGraphicIsFadeoutEnd());
    std::vector<GsPrim> cover = Draw(zuGraphicFadingMakePacket);
    ASSERT_EQ(cover.size(), 10u) << "64-pixel strips over 640";
    EXPECT_EQ(cover[0].v[1].r, 255);
    // The cover's alpha is the complement of the rate: 128 - 0 hides the picture fully.
    EXPECT_EQ(cover[0].v[1].a, 128);
    EXPECT_EQ(cover[9].v[1].x, (2048 + 320) * 16 - 8);

    zuGraphicFixFadeTime(1.0f);
    EXPECT_FALSE(zuGraphicIsFixFade()) << "a covered picture has nothing to dissolve";
}

TEST_F(Filter, NearlyClearRatesDrawNoCover) {
    // What counts is the cover left after rounding: 128 - 127.6 = 0.4 rounds to 0 and draws
    // nothing, while 0.6 rounds to 1. The game fade below runs the other way, its rate being the
    // cover itself, so 0.4 and 0.6 are given directly.
    zuGraphicSetFadeRate(127.6f);
    EXPECT_TRUE(Draw(zuGraphicFadingMakePacket).empty());
    zuGraphicSetFadeRate(127.4f);
    EXPECT_EQ(Draw(zuGraphicFadingMakePacket).size(), 10u);
    gGraphicSetFadeRate(0.4f);
    EXPECT_TRUE(Draw(gGraphicFadingMakePacket).empty());
    gGraphicSetFadeRate(0.6f);
    std::vector<GsPrim> cover = Draw(gGraphicFadingMakePacket);
    ASSERT_EQ(cover.size(), 10u);
    EXPECT_EQ(cover[0].v[1].a, 1);
}

TEST_F(Filter, CrossAndFixFadesDriveTheBlurRate) {
    zuGraphicSetFadeRate(64.0f);
    zuGraphicCrossFadeTime(1.0f);
    // Each copy mixes into a picture that is already mixed, so the rate is the share left now
    // divided by the share left before. The products 0.75, 0.75 x 0.667 = 0.5, 0.5 x 0.5 = 0.25
    // and 0 make the old picture fade in a straight line.
    const float keep[] = {0.75f, 0.5f / 0.75f, 0.25f / 0.5f, 0.0f};
    for (float k : keep) {
        zuGraphicExecFading();
        EXPECT_EQ(zuGraphicGetFadeRate(), 128.0f) << "the picture is clear at once";
        EXPECT_FLOAT_EQ(zuGraphicFakeBlurRate(), k);
    }
    EXPECT_TRUE(zuGraphicIsFadeinEnd());

    // Two steps of 0.25 s. Unlike the cross fade, it puts the rate at 0 from the first step and
    // ends as a finished fade-out.
    zuGraphicFixFadeTime(0.5f);
    EXPECT_TRUE(zuGraphicIsFixFade());
    zuGraphicExecFading();
    EXPECT_EQ(zuGraphicGetFadeRate(), 0.0f);
    EXPECT_FLOAT_EQ(zuGraphicFakeBlurRate(), 0.5f);
    zuGraphicExecFading();
    EXPECT_TRUE(zuGraphicIsFadeoutEnd());
    EXPECT_EQ(zuGraphicFakeBlurRate(), 0.0f);

    // The copy of the next swap keeps that share of the old picture.
    zuGraphicSetFakeBlur(0.5f);
    Swap();
    for (const GsPrim& p : PrimsNow())
        if (p.prim & 0x10) {
            EXPECT_EQ(p.v[1].a, 64);
        }
}

TEST_F(Filter, GameFadeCoversAndClearsOverItsDuration) {
    gGraphicFadeInit();
    gGraphicFadeoutTime(0.0f, 0, 1, 2, 3);
    EXPECT_TRUE(gGraphicIsFadeoutEnd()) << "no duration: covered at once";
    EXPECT_EQ(gGraphicGetFadeRate(), 128.0f);
    gGraphicFadeinTime(0.5f);
    // The game fade queues its own transfer, so the record is cleared by hand and read with
    // PrimsNow instead of going through Draw.
    GsRecordClear();
    gGraphicFadingFilterExec();
    std::vector<GsPrim> cover = PrimsNow();
    ASSERT_EQ(cover.size(), 10u);
    EXPECT_EQ(cover[0].v[1].a, 128) << "drawn with the rate before the step";
    EXPECT_EQ(cover[0].v[1].b, 3);
    // 128 x (1 - 0.25 / 0.5) = 64. The step comes after the drawing, so this rate is first seen in
    // the next frame's cover.
    EXPECT_EQ(gGraphicGetFadeRate(), 64.0f);
    gGraphicFadingFilterExec();
    EXPECT_TRUE(gGraphicIsFadeinEnd());
    gGraphicFadeout(30, 0, 0, 0, 0);
    gGraphicFadingFilterExec();
    // Only near 64, because 30 counted frames last 0.500001 s and the step covers slightly less
    // than half of that.
    EXPECT_NEAR(gGraphicGetFadeRate(), 64.0f, 0.001f);
    EXPECT_EQ(gGraphicFadeStep(), G_FADE_STEP_FADEOUT);
}

TEST_F(Filter, FocusLevelsKeepTheirOrder) {
    zuGraphicFocusInit();
    EXPECT_EQ(zuGraphicFocusZ(-2), 1);
    EXPECT_EQ(zuGraphicFocusZ(2), 0x9FFFFF);
    zuGraphicFocusSetByZ(0, 100);
    // Z may not fall from level -2 up to level 2, and the level set last wins: 500 at -1 lifts
    // level 0 from 100, and 50 at level 0 then pulls -1 down. Level -2 stays at 1, since that
    // breaks no order.
    zuGraphicFocusSetByZ(-1, 500);
    EXPECT_EQ(zuGraphicFocusZ(-2), 1);
    EXPECT_EQ(zuGraphicFocusZ(0), 500) << "pushed up to keep the order";
    zuGraphicFocusSetByZ(0, 50);
    EXPECT_EQ(zuGraphicFocusZ(-1), 50);
    EXPECT_EQ(zuGraphicFocusZ(-2), 1);
    zuGraphicFocusSetByZ(-3, 7);
    zuGraphicFocusSetByZ(3, 7);
    zuGraphicFocusSetByView(5, 7.0f);
    zuGraphicFocusSetMoveByView(-9, 1.0f, 2.0f, 3);
    EXPECT_EQ(zuGraphicFocusZ(3), 0) << "levels outside -2..2 are ignored";
    EXPECT_EQ(zuGraphicFocusZ(-2), 1);

    // The step is (40 - 100) / 3 = -20 a frame. Each view is read before its step, and the fourth
    // step must leave 40 alone.
    zuGraphicFocusSetMoveByView(0, 100.0f, 40.0f, 3);
    std::vector<float> views;
    for (int i = 0; i < 4; i++) {
        views.push_back(zuGraphicFocusView(0));
        zuGraphicFocusAddByView();
    }
    EXPECT_EQ(views, (std::vector<float>{100.0f, 80.0f, 60.0f, 40.0f}));
    EXPECT_EQ(zuGraphicFocusView(0), 40.0f) << "stops after its frames";
    zuGraphicFocusSetMoveByView(1, 10.0f, 30.0f, 0);
    EXPECT_EQ(zuGraphicFocusView(1), 30.0f) << "no frames: set at once";
    EXPECT_EQ(zuGraphicFocusView(2), 16.0f);
}

TEST_F(Filter, DepthOfFieldDrawsBandsAndBlursForActiveLevels) {
    zuGraphicFocusParam p;
    zuGraphicFocusMakeParam(&p);
    struct Case {
        int mode;
        int z[5];
        size_t prims;
    };
    // The sums are depth bands, the base copy and the blurs. Levels -1 to 1 give 3 bands, 1 copy
    // and 2 blurs for each level but 0, so 8; all five levels give 5 + 1 + 8 = 14.
    const Case cases[] = {
        {zuGraphicFocusMode_NONE, {1, 1, 65535, 65535, 65535}, 1},
        {zuGraphicFocusMode_ZBUF, {1, 1, 65535, 65535, 65535}, 1},   // lo = hi = 0: the base copy
        {zuGraphicFocusMode_ZBUF, {1, 100, 200, 65535, 65535}, 3 + 1 + 2 + 2},   // levels -1..1
        {zuGraphicFocusMode_ZBUF, {50, 100, 200, 300, 400}, 5 + 1 + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prims);
        zuGraphicFocusInit();
        zuGraphicFocusSetMode(c.mode);
        // Set from the lowest level up with values that never fall, so keeping the order can only
        // move levels that are still to be set, and the table's values all hold.
        for (int l = -2; l <= 2; l++) zuGraphicFocusSetByZ(l, c.z[l + 2]);
        std::vector<GsPrim> prims = Draw([&](sceVif1Packet* pk) { zuGraphicFocusMakePacket(pk, &p); });
        EXPECT_EQ(prims.size(), c.prims);
        if (c.prims == 14) {
            EXPECT_EQ(prims[0].v[1].a, 160);
            EXPECT_EQ(prims[0].v[0].z, 0x9FFFFFu) << "the nearest band reaches the maximum";
            EXPECT_EQ(prims[4].v[1].a, 96);
            EXPECT_EQ(prims[4].v[0].z, 50u);
            // 85 is a fixed factor out of 128, so this blur adds about two thirds of itself to one
            // third of what is there. Index 5 is the base copy, against which the shift is
            // measured.
            EXPECT_EQ(Reg(prims[6], GS_ALPHA_1), 0x64u | 85ull << 32);
            EXPECT_EQ(prims[6].v[0].x, prims[5].v[0].x - 20) << "far blur 1.25 pixels left";
            // This test passes alphas of 0xA0 = 160 and more, the value the nearest band was drawn
            // with, which ties the last blur to that band.
            EXPECT_EQ(Reg(prims[13], GS_TEST_1), 0x30A0Bu);
        }
    }
}

TEST_F(Filter, AFixFadeLeavesOnlyTheCoverTheMonochromeAndTheBars) {
    const float red[4] = {1, 0, 0, 0}, half[4] = {0, 0, 0, 0.5f};
    zuGraphicSetColorFilter(red, half);
    const float add[4] = {0.25f, 0, 0, 0};
    zuGraphicColorAdditionSet(add);
    zuGraphicSetEventMask(3);
    // 128 is clear for this fade, so no cover joins the first count. It also lets the fix fade
    // below start, which a covered picture would refuse.
    zuGraphicSetFadeRate(128.0f);

    GsRecordClear();
    zuGraphicPostFilterExecByTask();
    std::vector<GsPrim> all = PrimsNow();
    ASSERT_EQ(all.size(), 1u + 1u + 2u) << "filter, addition, bars; no cover";
    EXPECT_EQ(all[0].v[1].a, 64);
    EXPECT_EQ(GsPrimReg(GsRecordCurrent(), all[1], GS_ALPHA_1), 0x8000000068u);
    EXPECT_EQ(all[2].prim & 0x40, 0) << "the bars are not blended";
    // Both the alpha test and the Z test are on and set to pass always, so whatever is drawn next
    // does not inherit a test that rejects pixels.
    EXPECT_EQ(GsRegRead(GS_TEST_1), 0x30003u) << "left in the common state";

    zuGraphicFixFadeTime(1.0f);
    GsRecordClear();
    zuGraphicPostFilterExecByTask();
    std::vector<GsPrim> fix = PrimsNow();
    // The colour filter and the addition are still set, so their absence here comes from the fix
    // fade alone. The bars come last and stay on top of the cover.
    ASSERT_EQ(fix.size(), 10u + 2u) << "the fade cover, then the bars";
    for (int i = 0; i < 10; i++) EXPECT_EQ(fix[i].v[1].a, 128);
    EXPECT_EQ(fix[10].prim & 7, GS_PRIM_SPRITE);
    EXPECT_EQ(fix[10].v[0].z, 0x9FFFFFu);
}

}  // namespace
