// The afterimage modes: the option blurs' growing trails, the shining's
// copies, the warps' ends and the protect glide.
#include <algorithm>
#include <cmath>

#include "src/game/efct/efct_chara_effect_blur.h"
#include "src/game/g_bezier.h"
#include "tests/src/game/efct/chara/chara_fixture.h"

namespace {

using EfctAfterimage = CharaEfctTest;

// Runs character effects in steps of a sixtieth of a second and checks what they draw and what
// state they leave behind. A start call takes a slot for the character, and the tests find it by
// index or by searching for the character. EfctCharaEffectUpdate then moves the slot on, and
// DrawHooks makes it emit its copies, which AllStamps returns as stamps. The slot's timer decides
// when EfctCharaEffectCheckFree reports it free, so tests of an effect's end keep updating until
// then and look at the character's alpha or display flag afterwards.
constexpr float DT = 1.0f / 60.0f;

TEST_F(EfctAfterimage, OptionBlurTrailsGrowOneCopyPerDraw) {
    struct Case {
        void (*start)(SubCharacter*, int, float);
        int max;
    } cases[] = {{EfctCharaEffectStartBlur1, 5}, {EfctCharaEffectStartBlur2, 4}};
    for (const Case& c : cases) {
        SubCharacter* sc = Chara(0, 0, 500);
        c.start(sc, 1, 1.0f);
        EfctCharaEffect* slot = EfctCharaEffectWorkSearchCharaEffectByScp(Work(), sc);
        ASSERT_NE(slot, nullptr);
        // Seven draws go past both limits. A limit of 5 wants 1, 2, 3, 4, 5, 5, 5 copies, and a
        // limit of 4 wants 1, 2, 3, 4, 4, 4, 4.
        for (int draw = 1; draw <= 7; draw++) {
            EfctCharaEffectUpdate(slot, DT);
            // Drops the chains of earlier draws. Otherwise their stamps would be counted again and
            // the totals would run 1, 3, 6 instead of 1, 2, 3.
            sentChains.clear();
            DrawHooks(sc);
            const size_t want = static_cast<size_t>(std::min(draw, c.max));
            EXPECT_EQ(slot->blurNums, want) << c.max << " draw " << draw;
            EXPECT_EQ(AllStamps().size(), want) << c.max << " draw " << draw;
        }
        EXPECT_EQ(SCAlpha(sc), 1.0f);
        EfctCharaEffectCharaAttachCharaEnd(sc);
    }
}

TEST_F(EfctAfterimage, OptionBlurEndWithoutATrailStartsAFadingOne) {
    SubCharacter* sc = Chara(0, 0, 500);
    EfctCharaEffectEndBlur1(sc, 1.0f);
    EfctCharaEffect* slot = EfctCharaEffectWorkSearchCharaEffectByScp(Work(), sc);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->flg & EFCT_CHARA_EFFECT_ENDING);
    // The given time of 1.0 is held as 0.9, the same scaled length the warp tests meet.
    EXPECT_FLOAT_EQ(slot->lastTime, 0.9f);
    EXPECT_EQ(slot->blurNums, 0);
}

TEST_F(EfctAfterimage, ShiningCopiesShrinkToTheNaturalSize) {
    SubCharacter* sc = Chara(0, 0, 500);
    EfctCharaEffectStartShining(sc, 0, 1.0f);
    EfctCharaEffect* slot = Slot(0);
    EfctCharaEffectUpdate(slot, 0.5f);
    EfctCharaEffectUpdate(slot, DT);
    DrawHooks(sc);
    const std::vector<Stamp> s = AllStamps();
    ASSERT_EQ(s.size(), 6u);
    const float first = static_cast<float>(s.front().x1 - s.front().x0);
    const float last = static_cast<float>(s.back().x1 - s.back().x0);
    // Six copies step down from the enlarged size. The first stands five sixths of the way to 10 %
    // extra, so the ratio is 1 + 0.1 * 5 / 6, about 1.083, and the last has the natural size.
    EXPECT_NEAR(first / last, 1.0f + 0.1f * 5.0f / 6.0f, 0.01f) << "the largest first";
    // Equal neighbours are allowed, because the corners are whole numbers and small steps may
    // round to the same width.
    for (size_t i = 1; i < s.size(); i++) EXPECT_LE(s[i].x1 - s[i].x0, s[i - 1].x1 - s[i - 1].x0);
    // The copies share the colour at a sixth of its alpha each.
    EXPECT_EQ(s[0].rgba >> 24 & 0xFF, static_cast<uint64_t>(slot->color.w / 6));
    // Ending: only a shining slot ends; then it is cleared after time.
    EfctCharaEffectStartShining(Chara(50, 0, 500), 0, 1.0f);
    EfctCharaEffectStartBlur1(Chara(60, 0, 500), 0, 1.0f);
    // Slots fill in order of starting: 0 and 1 are shining and 2 is the blur. The reset refuses
    // the blur with 0.
    EXPECT_EQ(EfctCharaEffectShiningReset(Work(), Slot(2)->scp, 1.0f), 0);
    EXPECT_EQ(EfctCharaEffectShiningReset(Work(), sc, 0.5f), 1);
    // Sixty steps make one second, well past the 0.5 s given to the reset.
    for (int f = 0; f < 60; f++) EfctCharaEffectUpdate(slot, DT);
    EXPECT_TRUE(EfctCharaEffectCheckFree(slot));
}

TEST_F(EfctAfterimage, WarpEndsShowOrHideTheCharacter) {
    const zuFVec at{0, 0, 500, 1};
    struct Case {
        void (*start)(SubCharacter*, const zuFVec*, float);
        bool shown;
        float alpha;
    } cases[] = {
        {EfctCharaEffectStartWarp2, true, 1.0f},    // type 0
        {EfctCharaEffectStartWarp3, false, 0.0f},   // type 4 plays type 0 and hides
    };
    for (const Case& c : cases) {
        SubCharacter* sc = Chara(0, 0, 500);
        c.start(sc, &at, 1.0f);
        EfctCharaEffect* slot = EfctCharaEffectWorkSearchCharaEffectByScp(Work(), sc);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(SCAlpha(sc), 0.0f) << "only the copies show";
        EXPECT_TRUE(slot->flg & EFCT_CHARA_EFFECT_WARP_ADD) << "type 0 is additive";
        DrawHooks(sc);
        // Busy until 3/90 s past lastTime (0.9 s).
        slot->timer = 0.9f + 3.0f / 90.0f - 0.001f;
        EfctCharaEffectUpdate(slot, DT);
        EXPECT_FALSE(EfctCharaEffectCheckFree(slot));
        EfctCharaEffectUpdate(slot, DT);
        EXPECT_TRUE(EfctCharaEffectCheckFree(slot));
        // The flag and the alpha are checked separately, because the hiding warp must leave the
        // display switched off as well as the alpha at 0.
        EXPECT_EQ((sc->status & SCB_DISPLAY) != 0, c.shown);
        EXPECT_EQ(SCAlpha(sc), c.alpha);
    }
    EXPECT_EQ(EfctCharaEffectWarpInit(Work(), Chara(0, 0, 500), 5, &at, 1.0f), 0) << "types are 0 to 4";
    // A null position is accepted, unlike a type out of range.
    EXPECT_EQ(EfctCharaEffectWarpInit(Work(), Chara(0, 0, 500), 0, nullptr, 1.0f), 1);
}

TEST_F(EfctAfterimage, WarpReturnShowsTheCharacterAndRisesFromAbove) {
    const zuFVec at{0, 0, 500, 1};
    SubCharacter* sc = Chara(0, 0, 500);
    // Hidden first, so that the display flag below can only come from the return warp.
    SCDisplaySwitch(sc, 0);
    EfctCharaEffectReturnWarp1(sc, &at, 1.0f);
    EfctCharaEffect* slot = Slot(0);
    EXPECT_TRUE(sc->status & SCB_DISPLAY);
    zuFVec p{};
    EfctCharaEffectGetPosKey(slot, &p, 0.0f);
    EXPECT_FLOAT_EQ(p.y, -150.0f) << "up is -y";
    EfctCharaEffectGetPosKey(slot, &p, 0.9f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    // The bound of 90 steps, or 1.5 s, keeps a slot that is never freed from hanging the test.
    for (int f = 0; f < 90 && !EfctCharaEffectCheckFree(slot); f++) EfctCharaEffectUpdate(slot, DT);
    EXPECT_EQ(SCAlpha(sc), 1.0f);
}

TEST_F(EfctAfterimage, WarpBlurAlphaRunsOnTheUnscaledTime) {
    const zuFVec from{0, 0, 500, 1}, to{100, 0, 500, 1};
    SubCharacter* sc = Chara(0, 0, 500);
    EfctCharaEffectStartProtect(sc, &from, &to, 1.0f);
    EfctCharaEffect* slot = Slot(0);
    // The alpha's last checked key keeps the full 1.0 s, while colour and position finish at the
    // scaled 0.9 s.
    EXPECT_FLOAT_EQ(gKeyControlGetKeyTime(slot->charaAlphaKeyControl, 1), 1.0f);
    EXPECT_FLOAT_EQ(gKeyControlGetKeyTime(slot->colorKeyControl, 2), 0.9f);
    EXPECT_FLOAT_EQ(gKeyControlGetKeyTime(slot->posKeyControl, 2), 0.9f);
    EfctCharaEffectUpdate(slot, DT);
    DrawHooks(sc);
    // All five copies are there after a single update and draw; this trail does not grow draw by
    // draw like the option blurs.
    EXPECT_EQ(AllStamps().size(), 5u);
    for (int f = 0; f < 90 && !EfctCharaEffectCheckFree(slot); f++) EfctCharaEffectUpdate(slot, DT);
    EXPECT_TRUE(EfctCharaEffectCheckFree(slot));
    EXPECT_EQ(SCAlpha(sc), 1.0f);
}

}  // namespace
