// The character-state modes: fade, swallow, spit, rotate and attach, driven
// through the holder's update as the frame drives them.
#include <cmath>

#include "src/game/efct/efct_chara_state.h"
#include "tests/src/game/efct/chara/chara_fixture.h"

namespace {

using EfctCharaState = CharaEfctTest;

constexpr float DT = 1.0f / 60.0f;

// Updates the busy slots directly in steps of 1/60 s until the given time is reached, so DT * 2
// makes two steps. The busy flag is read again at each step because a slot can free itself on the
// way.
void Step(EfctCharaEffectWork* w, float seconds) {
    for (float t = 0.0f; t < seconds; t += DT)
        for (EfctCharaEffect& s : w->charaEffect)
            if (s.flg & EFCT_CHARA_EFFECT_BUSY) EfctCharaEffectUpdate(&s, DT);
}

TEST_F(EfctCharaState, FadeOfTimeZeroAppliesInTheSameFrameAndHidesBelowOneStep) {
    SubCharacter* sc = Chara(0, 0, 500);
    EfctCharaEffectCharaFade(sc, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(sc->alpha, 0.5f);
    EXPECT_EQ(Slot(0)->mode, EFCT_CHARA_EFFECT_MODE_FADE);
    // With time 0 the alpha is set by the call itself, but the slot is still taken at that point;
    // it is the updates that free it.
    Step(Work(), DT * 2);
    EXPECT_TRUE(EfctCharaEffectCheckFree(Slot(0)));

    EfctCharaEffectCharaFade(sc, 0.005f, 0.0f);
    EXPECT_EQ(SCGetDisplaySwitch(sc), 0) << "below 1/128 the character is hidden";
    // Starts from the hidden state, so the fade has to switch the display back on as well as raise
    // the alpha. Stepping 0.6 s outlasts its 0.5 s.
    EfctCharaEffectCharaFade(sc, 1.0f, 0.5f);
    Step(Work(), 0.6f);
    EXPECT_FLOAT_EQ(sc->alpha, 1.0f);
    EXPECT_NE(SCGetDisplaySwitch(sc), 0);
    EXPECT_TRUE(EfctCharaEffectCheckFree(Slot(0)));
}

TEST_F(EfctCharaState, SwallowEndsHiddenAtScaleOneWithItsOldRotation) {
    SubCharacter* sc = Chara(0, 0, 500);
    // A rotation other than 0 lets the last check tell a restored rotation from one merely reset.
    const zuFVec rot{0.0f, 1.0f, 0.0f, 0.0f};
    SCSetRot(sc, &rot);
    const zuFVec from{0, 0, 500, 1}, to{0, -100, 600, 1};
    EfctCharaEffectCharaSwallow(sc, 0.0f, &from, &to, 0.5f);
    ASSERT_EQ(Slot(0)->mode, EFCT_CHARA_EFFECT_MODE_SWALLOW);
    EXPECT_NE(Slot(0)->renderList, nullptr);
    // Drawn at the end of the keys the character is shrunk to nothing: its
    // matrix holds no NaN, and drawn again it still holds none.
    Slot(0)->timer = 0.5f;
    EfctCharaEffectCharaSwallowRender(Slot(0));
    EfctCharaEffectCharaSwallowRender(Slot(0));
    for (int r = 0; r < 4; r++)
        for (float f : {sc->mat.v[r].x, sc->mat.v[r].y, sc->mat.v[r].z}) EXPECT_FALSE(std::isnan(f)) << r;
    // The timer was moved to the end by hand for the drawing check. Back at 0, the effect plays
    // its whole 0.5 s and ends through its update.
    Slot(0)->timer = 0.0f;
    Step(Work(), 0.6f);
    EXPECT_TRUE(EfctCharaEffectCheckFree(Slot(0)));
    EXPECT_FLOAT_EQ(sc->scale, 1.0f);
    EXPECT_EQ(SCGetDisplaySwitch(sc), 0);
    EXPECT_FLOAT_EQ(sc->rot.y, 1.0f);
}

TEST_F(EfctCharaState, SpitHidesMidwayAndLandsShownOnTheEndPoint) {
    SubCharacter* sc = Chara(0, 0, 500);
    const zuFVec from{0, -100, 600, 1}, to{200, 0, 500, 1};
    EfctCharaEffectCharaSpit(sc, 1.0f, &from, &to, 1.0f);
    ASSERT_EQ(Slot(0)->mode, EFCT_CHARA_EFFECT_MODE_SPIT);
    EXPECT_NE(SCGetDisplaySwitch(sc), 0);
    // The flight takes 1 s, so seconds equal fractions of it: 0.4 falls inside the hidden stretch,
    // 0.6 after it, and 1.1 beyond the end, where the slot is free.
    Step(Work(), 0.4f);
    EXPECT_EQ(SCGetDisplaySwitch(sc), 0) << "hidden from 0.3 to 0.5 of the time";
    Step(Work(), 0.2f);
    EXPECT_NE(SCGetDisplaySwitch(sc), 0) << "falling onto the end point";
    EXPECT_LT(sc->pos.y, 0.0f);
    Step(Work(), 0.5f);
    EXPECT_TRUE(EfctCharaEffectCheckFree(Slot(0)));
    EXPECT_NE(SCGetDisplaySwitch(sc), 0);
    EXPECT_FLOAT_EQ(sc->scale, 1.0f);
    EXPECT_FLOAT_EQ(sc->pos.x, 200.0f);
    EXPECT_FLOAT_EQ(sc->pos.y, 0.0f);
    EXPECT_FLOAT_EQ(sc->pos.z, 500.0f);
}

// With no time to fly the character lands at once instead of dividing by 0.
TEST_F(EfctCharaState, SpitOfTimeZeroLandsAtOnce) {
    SubCharacter* sc = Chara(0, 0, 500);
    // Hidden beforehand, so the display check below proves that landing itself shows the
    // character.
    SCDisplaySwitch(sc, 0);
    const zuFVec from{0, -100, 600, 1}, to{200, 0, 500, 1};
    EfctCharaEffectCharaSpit(sc, 0.5f, &from, &to, 0.0f);
    EXPECT_TRUE(EfctCharaEffectCheckFree(Slot(0)));
    EXPECT_NE(SCGetDisplaySwitch(sc), 0);
    EXPECT_FLOAT_EQ(sc->pos.x, 200.0f);
    EXPECT_FLOAT_EQ(sc->scale, 1.0f);
    EXPECT_FALSE(std::isnan(sc->speed.y));
}

TEST_F(EfctCharaState, RotateKeepsTheSlotForItsTimeOnly) {
    SubCharacter* sc = Chara(0, 0, 500);
    const zuFVec rot{0.0f, 2.0f, 0.0f, 0.0f};
    EfctCharaEffectCharaRotate(sc, 0, 0, 0, &rot, 0.0f);
    EXPECT_TRUE(EfctCharaEffectCheckFree(Slot(0))) << "no time: no slot";
    EfctCharaEffectCharaRotate(sc, 0, 0, 0, &rot, 0.2f);
    EXPECT_EQ(Slot(0)->mode, EFCT_CHARA_EFFECT_MODE_ROTATE);
    Step(Work(), 0.3f);
    EXPECT_TRUE(EfctCharaEffectCheckFree(Slot(0)));
    // The rotation of 2 handed to the effect does not stay on the character, whose own rotation
    // was 0 before.
    EXPECT_FLOAT_EQ(sc->rot.y, 0.0f);
}

TEST(AttachXZRotate, FollowsTheHeadingUprightAndKeepsThePosition) {
    SubCharacter sc{};
    sc.scale = 2.0f;
    sc.mat.v[3] = zuFVec{1, 2, 3, 1};
    zuMat m{};
    m.v[0] = zuFVec{0, 0.5f, 1, 0};   // tilted heading along z
    // Without its y the heading (0, 0.5, 1) becomes (0, 0, 1), which goes to row 2; up stays y in
    // row 1, and the side axis x fills row 0. The scale of 2 makes each of the three diagonal
    // values 2, while the position in row 3 is left alone.
    attachXZRotate(&sc, &m);
    EXPECT_FLOAT_EQ(sc.mat.v[0].x, 2.0f);
    EXPECT_FLOAT_EQ(sc.mat.v[1].y, 2.0f);
    EXPECT_FLOAT_EQ(sc.mat.v[2].z, 2.0f);
    EXPECT_FLOAT_EQ(sc.mat.v[3].z, 3.0f);
    // A heading straight along y keeps the matrix it has.
    m.v[0] = zuFVec{0, 1, 0, 0};
    // Dropping y from (0, 1, 0) leaves a vector of length zero, which gives no direction to
    // normalize. The 2 expected in row 0 is the one from the first call.
    attachXZRotate(&sc, &m);
    EXPECT_FLOAT_EQ(sc.mat.v[0].x, 2.0f);
    EXPECT_FALSE(std::isnan(sc.mat.v[2].z));
}

}  // namespace
