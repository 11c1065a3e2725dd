// The attribute-cycling monster's texture module: the cross-fade per draw,
// the texture sets by mode, the face textures and the scroll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/game/efct/efct_lsba.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/g_lbsa.h"
#include "src/game/sys/g_graphics.h"
#include "src/map3d/m3_sc.h"
#include "tests/support/wrap_real.h"

namespace {

// What the wrapped graphics calls were asked for, and what they answer. The log keeps them in call
// order, so the tests also check that a blend comes before its use and its release after.
struct Record {
    std::vector<std::string> log;
    // The blend wrappers return this as the blended texture's number. A log line "fake 8287 900"
    // therefore means the blend is shown, and "fake 8287 8287" the texture itself.
    u_int blendResult = 900;  // 0: the blend fails
    zuMat texmat{};
    SubCharacter chara{};
    // Setting stores the number and resetting hands it back once, which is how a post-render
    // function learns what to release.
    u32 partTex = 0;  // texture 0 of the particle part being drawn
};
Record lrec;

class LbsaTest : public testing::Test {
protected:
    // The module keeps its attribute, mode and fade in globals, so it is initialised anew for each
    // test and starts from attribute 0 with no fade.
    void SetUp() override {
        lrec = Record{};
        gEnemyLbsaInit();
    }
    void TearDown() override { gEnemyLbsaQuit(); }
    // One draw of the character: its pre- and post-draw functions.
    void Draw() {
        // The pair must run in this order: blends made by the first function are released by the
        // second, once the character would have been drawn.
        LbsaPreDrawFunction(&lrec.chara);
        LbsaPostDrawFunction(&lrec.chara);
    }
    SubCharacter* sc() { return &lrec.chara; }
};

using Log = std::vector<std::string>;

}  // namespace

TEST_WRAP_REAL(gGraphicTextureBlendPre);
TEST_WRAP_REAL(gGraphicTextureBlendPost);
TEST_WRAP_REAL(SCSetTexFake);
TEST_WRAP_REAL(SCTexmat);
TEST_WRAP_REAL(SCUpdate);
TEST_WRAP_REAL(EfctParticleRenderWorkSetFakeTex);
TEST_WRAP_REAL(EfctParticleRenderWorkResetFakeTex);
TEST_WRAP_REAL(gGraphicTextureBlend2Pre);

extern "C" {
void __real__Z8SCUpdateP12SubCharacter(SubCharacter*);
// The blend amount is not logged; the tests read the progress from the module instead.
u_int __wrap__Z23gGraphicTextureBlendPrejjf(u_int a, u_int b, float) {
    lrec.log.push_back("blend " + std::to_string(a) + " " + std::to_string(b));
    return lrec.blendResult;
}
u_int __wrap__Z24gGraphicTextureBlend2Prejjf(u_int a, u_int b, float) {
    lrec.log.push_back("blend2 " + std::to_string(a) + " " + std::to_string(b));
    return lrec.blendResult;
}
int __wrap__Z32EfctParticleRenderWorkSetFakeTexP22EfctParticleRenderWorkij(EfctParticleRenderWork*, int, u32 tex) {
    lrec.partTex = tex;
    lrec.log.push_back("part " + std::to_string(tex));
    return 1;
}
u32 __wrap__Z34EfctParticleRenderWorkResetFakeTexP22EfctParticleRenderWorki(EfctParticleRenderWork*, int) {
    const u32 t = lrec.partTex;
    lrec.partTex = 0;
    return t;
}
void __wrap__Z24gGraphicTextureBlendPostj(u_int t) { lrec.log.push_back("release " + std::to_string(t)); }
void __wrap__Z12SCSetTexFakeP12SubCharacterjj(SubCharacter*, u32 no, u32 fake) {
    lrec.log.push_back("fake " + std::to_string(no) + " " + std::to_string(fake));
}
zuMat* __wrap__Z8SCTexmatP12SubCharacterj(SubCharacter* scp, u32) {
    // The one matrix in the record serves each texture number, so repeated scrolls add up in it.
    return scp == &lrec.chara ? &lrec.texmat : nullptr;
}
void __wrap__Z8SCUpdateP12SubCharacter(SubCharacter* scp) {
    // The log is for this test's character alone; others in the test program still get the real
    // update.
    if (scp != &lrec.chara) return __real__Z8SCUpdateP12SubCharacter(scp);
    lrec.log.push_back("update");
}
}

TEST_F(LbsaTest, AttributeFadesByItsSpeedPerDrawAndSwitchesWhenItPassesOne) {
    // From attribute 0 to 2: both textures move on by two, 8287 to 8289 and 8281 to 8283.
    gEnemyLbsaSetNextAttribute(2);
    Draw();
    EXPECT_FLOAT_EQ(gEnemyLbsaGetBlend(), 0.05f);
    EXPECT_EQ(lrec.log, (Log{"blend 8287 8289", "fake 8287 900", "blend 8281 8283", "fake 8281 900", "release 900",
                             "release 900"}));
    for (int i = 0; i < 5; i++) Draw();
    const float progress = gEnemyLbsaGetBlend();
    gEnemyLbsaSetNextAttribute(4);  // a new target keeps the progress
    EXPECT_EQ(gEnemyLbsaGetBlend(), progress);
    // Counts the six draws already made. At 0.05 a draw the fade needs about 20, and float
    // rounding decides whether the 20th or the 21st passes 1, hence the range below. The limit of
    // 40 ends the loop if no switch comes.
    int draws = 6;
    while (gEnemyLbsaGetCurrentAtr() == 0 && draws < 40) {
        // Cleared before each draw, so that after the loop the log holds the switching draw only.
        lrec.log.clear();
        Draw();
        draws++;
    }
    EXPECT_EQ(gEnemyLbsaGetCurrentAtr(), 4);
    EXPECT_GE(draws, 20);
    EXPECT_LE(draws, 21);
    EXPECT_EQ(gEnemyLbsaGetBlend(), 0.0f);
    // The switching draw shows the new texture alone.
    EXPECT_EQ(lrec.log, (Log{"fake 8287 8291", "fake 8281 8285"}));
}

TEST_F(LbsaTest, FailedBlendShowsTheCurrentTextureAndReleasesNothing) {
    gEnemyLbsaSetNextAttribute(1);
    lrec.blendResult = 0;
    Draw();
    // Each texture is replaced by itself, and the 0 from the blend is neither shown nor released.
    EXPECT_EQ(lrec.log, (Log{"blend 8287 8288", "fake 8287 8287", "blend 8281 8282", "fake 8281 8281"}));
}

TEST_F(LbsaTest, EventModeOneUsesTheSecondSetWithoutUpdatingTheModel) {
    gEnemyLbsaEventMode(sc(), 0.0f, 0.0f, 1);
    EXPECT_EQ(lrec.log, Log{});
    Draw();
    // The second set has its own numbers, 11799 and 11792 in place of 8287 and 8281.
    EXPECT_EQ(lrec.log[0], "fake 11799 11799");
    EXPECT_EQ(lrec.log[1], "fake 11792 11792");
    lrec.log.clear();
    // Going back to mode 0 does update the model, even before a draw.
    gEnemyLbsaEventMode(sc(), 0.0f, 0.0f, 0);
    EXPECT_EQ(lrec.log, Log{"update"});
}

TEST_F(LbsaTest, FaceTexturesByMode) {
    // The same blend of 0.5 stands for both modes below: mode 3 ignores it and mode 2 uses it.
    gEnemyLbsaSetFaceTexBlend(0.5f);
    gEnemyLbsaSetMode(3);  // replaced outright, never blended
    Draw();
    EXPECT_EQ(lrec.log, (Log{"fake 8287 8287", "fake 8281 8281", "fake 7898 11787", "fake 8280 11791"}));
    lrec.log.clear();
    gEnemyLbsaSetMode(2);
    Draw();
    // The body textures are not fading and need no blend. The two face blends are both kept until
    // the post-draw, where they are released together.
    EXPECT_EQ(lrec.log, (Log{"fake 8287 8287", "fake 8281 8281", "blend 7898 11787", "fake 7898 900",
                             "blend 8280 11791", "fake 8280 900", "release 900", "release 900"}));
}

TEST_F(LbsaTest, ScrollWrapsIntoZeroToOne) {
    TexScroll(sc(), 8287, 0.0f, -0.001f);
    // Row 3 of the texture matrix holds the offsets. 0 - 0.001 falls below 0 and wraps to 0.999.
    EXPECT_FLOAT_EQ(lrec.texmat.m[3][1], 0.999f);
    TexScroll(sc(), 8287, 0.5f, 0.002f);
    TexScroll(sc(), 8287, 0.6f, 0.0f);
    // Across, 0.5 + 0.6 = 1.1 wraps to 0.1; down, 0.999 + 0.002 = 1.001 wraps to 0.001. The
    // tolerance covers what float loses when 1 is taken away.
    EXPECT_NEAR(lrec.texmat.m[3][0], 0.1f, 1e-6f);
    EXPECT_NEAR(lrec.texmat.m[3][1], 0.001f, 1e-6f);
}

TEST_F(LbsaTest, AttributesOutsideTheTablesAreRefused) {
    gEnemyLbsaSetNextAttribute(7);
    gEnemyLbsaSetNextAttribute(-1);
    EXPECT_EQ(gEnemyLbsaGetNextAtr(), 0);
    // The next attribute is still the current one, so this draw starts no fade and the blend stays
    // at 0.
    Draw();
    EXPECT_EQ(gEnemyLbsaGetBlend(), 0.0f);
}

TEST_F(LbsaTest, OrbsAndLeavesFollowTheBodysAttributeAndItsFade) {
    EfctParticleRenderWork part{};
    // Runs both functions on the same part, in draw order, so each blend made by pre has its
    // release from post in the log.
    auto draw_part = [&](void (*pre)(EfctParticleRenderWork*), void (*post)(EfctParticleRenderWork*)) {
        pre(&part);
        post(&part);
    };
    draw_part(EfctLSBABallPreRender, EfctLSBABallPostRender);
    draw_part(EfctLSBALeafPreRender, EfctLSBALeafPostRender);
    // With no fade running each part gets a single texture, and the post functions find nothing to
    // release.
    EXPECT_EQ(lrec.log, (Log{"part 9020", "part 13410"}));
    lrec.log.clear();
    gEnemyLbsaSetNextAttribute(3);
    Draw();  // the body's fade starts
    lrec.log.clear();
    draw_part(EfctLSBABallPreRender, EfctLSBABallPostRender);
    draw_part(EfctLSBALeafPreRender, EfctLSBALeafPostRender);
    // The numbers are not the first one plus the attribute: the orb's 3 is 9024, not 9023, and the
    // leaf goes down from 13410 to 13407.
    EXPECT_EQ(lrec.log, (Log{"blend2 9020 9024", "part 900", "release 900", "blend2 13410 13407", "part 900",
                             "release 900"}));
    lrec.log.clear();
    lrec.blendResult = 0;  // a failed blend shows the current attribute and releases nothing
    draw_part(EfctLSBABallPreRender, EfctLSBABallPostRender);
    EXPECT_EQ(lrec.log, (Log{"blend2 9020 9024", "part 9020"}));
}

TEST_F(LbsaTest, BallOfTheSecondVariantShowsItsWorksAttribute) {
    BitaWork b{0, 0.0f, 0, 0, 0.0f, -0.001f, 0.05f};
    EfctParticleRenderWork part{};
    // Both render functions get the same work through their data pointers, so the post function
    // sees what the pre function worked from.
    part.preRenderFuncData = part.postRenderFuncData = &b;
    EfctBITABallPreRender(&part);
    EfctBITABallPostRender(&part);
    // While now and next were both 0, one texture was enough. With them apart and the fade half
    // way, the orb blends 9022 for attribute 2 with 9026 for 5.
    b.now = 2;
    b.next = 5;
    b.blend = 0.5f;
    EfctBITABallPreRender(&part);
    EfctBITABallPostRender(&part);
    EXPECT_EQ(lrec.log, (Log{"part 9020", "blend2 9022 9026", "part 900", "release 900"}));
}
