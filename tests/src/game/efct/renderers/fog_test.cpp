// The fog renderer: start keys and mirroring drawn at particle start, the
// drifting texture window and alpha pulse, and the puffs it sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "src/game/efct/efct_p_r_fog.h"
#include "src/sys/s_main.h"
#include "tests/src/game/efct/renderers/spad_fixture.h"
#include "zu/sys/zu_memory.h"

namespace {

// The init data with its key tables and name in one block, so one allocation and one free cover
// them all.
struct FogRecord {
    EfctPFogRenderInitData d;
    EfctRGBAKey color[1];
    EfctAnimKey anim[3];
    EfctIntKey scale[1];
    char name[8];
};

// Holds a complete fog record. A test changes fields of rec_->d, calls Create, and then either
// starts single particles or draws a list.
class FogRender : public SpadRenderTest {
protected:
    void SetUp() override {
        SpadRenderTest::SetUp();
        // Zeroed memory: fields not set below, such as the drift and pulse times, are 0 and so
        // switched off.
        rec_ = static_cast<FogRecord*>(zuCalloc(1, sizeof(FogRecord)));
        EfctPFogRenderInitData& d = rec_->d;
        rec_->color[0] = {ANIM_KEY_INTERFLAT, 0.0f, 90, 100, 110, 128};
        // Three keys at 0.5, 1 and 2 seconds show objects 0, 1 and 2.
        rec_->anim[0] = {ANIM_KEY_INTERFLAT, 0.5f, 0, 0, 0.0f, 0.0f};
        rec_->anim[1] = {ANIM_KEY_INTERFLAT, 1.0f, 1, 0, 0.0f, 0.0f};
        rec_->anim[2] = {ANIM_KEY_INTERFLAT, 2.0f, 2, 0, 0.0f, 0.0f};
        rec_->scale[0] = {0, 0.0f, 1024};
        std::strcpy(rec_->name, "fog");
        d.keys.colorKey.set(rec_->color);
        d.keys.colorKeyNums = 1;
        d.keys.animNoKey.set(rec_->anim);
        d.keys.animNoKeyNums = 3;
        d.keys.scaleKey.set(rec_->scale);
        d.keys.scaleKeyNums = 1;
        d.texDataName.set(rec_->name);
        d.texRate = 1.0f;
        init_.type = EFCT_P_FOG;
        init_.renderInitData.set(&d);
    }
    void TearDown() override {
        // The render work goes first, since it still reads the record that is freed next.
        EfctParticleRenderWorkDestroy(&rw_);
        zuFree(rec_);
        SpadRenderTest::TearDown();
    }
    void Create() { EfctParticleRenderWorkInit(&rw_, &init_, nullptr, 16); }

    FogRecord* rec_ = nullptr;
    EfctParticleRenderInitData init_{};
    EfctParticleRenderWork rw_{};
};

TEST_F(FogRender, ARandomStartKeyIsFixedForLife) {
    rec_->d.animInitFlg = EFCT_P_FOG_RANDOM_START;
    Create();
    bool seen[3] = {};
    for (int seed = 1; seed <= 200; seed++) {
        InitRand(seed);
        // Draws the number the particle start is about to draw. Seeding again with the same value
        // repeats it, and the range of 2 is the time of the last key.
        const float r = RandF(2.0f);
        InitRand(seed);
        EfctParticle p{};
        p.renderFlag = EFCT_P_FOG_MIRROR;
        EfctParticleRenderInitParticle(&rw_, &p);
        // 0.3 starts on key 0, 0.7 on key 1, 1.5 on the last key.
        const int expect = r <= 0.5f ? 0 : (r <= 1.0f ? 1 : 2);
        ASSERT_EQ(p.dispNo, expect) << "draw " << r;
        EXPECT_EQ((p.renderFlag & EFCT_P_FOG_MIRROR) != 0, expect != 2) << "the last key clears the mirror";
        seen[expect] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    // The key never moves with age.
    MakeList(1, 50.0f);
    parts_[0].dispNo = 0;
    // By age this would be key 1, whose time of 1.0 has passed. The drawn key 0 and its upload,
    // 10, have to stay.
    parts_[0].timer = 1.5f;
    Draw(&rw_, parts_.data());
    EXPECT_EQ(parts_[0].dispNo, 0);
    EXPECT_EQ(spad::Fake().uploads, std::vector<u32>{10});
}

TEST_F(FogRender, TheLastKeyTimeIsTheChanceOfAMirroredPuff) {
    rec_->d.animInitFlg = EFCT_P_FOG_RANDOM_MIRROR;
    // With the mirror bit the last key's time serves as a probability: 0.25 should mirror about
    // 250 of 1000 puffs.
    rec_->anim[2].time = 0.25f;
    Create();
    // A fixed seed makes the count repeatable. The limits of 200 and 300 are wide against a spread
    // of about 14.
    InitRand(9);
    int mirrored = 0;
    for (int i = 0; i < 1000; i++) {
        EfctParticle p{};
        EfctParticleRenderInitParticle(&rw_, &p);
        mirrored += (p.renderFlag & EFCT_P_FOG_MIRROR) ? 1 : 0;
    }
    EXPECT_GT(mirrored, 200);
    EXPECT_LT(mirrored, 300);
    // Without either bit a puff is never mirrored.
    rec_->d.animInitFlg = 0;
    EfctParticle p{};
    // Set beforehand, to show that the start clears the bit and does not merely leave it alone.
    p.renderFlag = EFCT_P_FOG_MIRROR;
    EfctParticleRenderInitParticle(&rw_, &p);
    EXPECT_EQ(p.renderFlag & EFCT_P_FOG_MIRROR, 0);
}

TEST_F(FogRender, TheWindowDriftsInsideThePictureAndTheAlphaPulses) {
    EfctPFogRenderInitData& d = rec_->d;
    const zuFVec st = {0.25f, 0.0f, 0.75f, 1.0f};
    // The window takes half of the picture's width: 0.5 * 0.5 = 0.25, so without drift it runs
    // from 0.25 to 0.5.
    d.texRate = 0.5f;
    EXPECT_FLOAT_EQ(EfctPFogTexWindow(&d, st, 3.0f).x, 0.25f) << "no drift period: the window stays";
    EXPECT_FLOAT_EQ(EfctPFogTexWindow(&d, st, 3.0f).z, 0.5f);
    d.sTime = 1.0f;
    d.sOffset = 0.3f;
    float lo = 1.0f, hi = 0.0f;
    // Four periods in steps of a hundredth. The width must stay 0.25 throughout, and the extremes
    // must not leave the picture's 0.25 to 0.75.
    for (int i = 0; i <= 400; i++) {
        const zuFVec w = EfctPFogTexWindow(&d, st, i * 0.01f);
        EXPECT_NEAR(w.z - w.x, 0.25f, 1e-6f);
        lo = std::min(lo, w.x);
        hi = std::max(hi, w.z);
    }
    EXPECT_GE(lo, 0.25f);
    EXPECT_LE(hi, 0.75f);
    EXPECT_GT(hi - lo, 0.45f) << "it drifts across most of the picture";

    d.alphaTime = 1.0f;
    // A rate of 0 returns the alpha unchanged even though a period is set.
    d.alphaRate = 0.0f;
    EXPECT_EQ(EfctPFogPulseAlpha(&d, 200, 0.3f), 200u);
    d.alphaRate = 1.0f;
    u32 amin = 255, amax = 0;
    for (int i = 0; i <= 2000; i++) {
        const u32 a = EfctPFogPulseAlpha(&d, 200, i * 0.001f);
        amin = std::min(amin, a);
        amax = std::max(amax, a);
    }
    // At full rate the pulse stops short of both ends: 200 swings between about 12 and 188.
    EXPECT_NEAR(amin, 200 * 0.06, 2.0) << "about 6 %";
    EXPECT_NEAR(amax, 200 * 0.94, 2.0) << "about 94 %";
}

TEST_F(FogRender, PuffsShareAnUploadAndDropWhenACornerLeaves) {
    Create();
    ASSERT_NE(rw_.renderFunc, nullptr);
    MakeList(3, 50.0f);
    parts_[1].fadeAlpha = 0;   // not drawn
    // The two puffs left show the same object, so one upload and one texture register write serve
    // both.
    Draw(&rw_, parts_.data());
    EXPECT_EQ(Prims(), 8) << "two fans of four triangles";
    EXPECT_EQ(spad::Fake().uploads, std::vector<u32>{10});
    EXPECT_EQ(Writes(GS_TEX0_1), std::vector<uint64_t>{0x5000u + 10});
    // 0x7F is the GS address that does nothing. Writing there keeps the second puff's register
    // block the same length without setting the texture again.
    EXPECT_EQ(GsRecordCurrent().noop_writes, 1u) << "the second puff writes 0x7F";
    const GsPrim& fan = GsRecordCurrent().prims[0];
    EXPECT_EQ(fan.v[0].a, 128) << "opaque centre";
    EXPECT_EQ(fan.v[1].a, 0) << "clear corners";
    EXPECT_EQ(fan.v[1].r, 90);
    EXPECT_EQ(Writes(GS_ZBUF_1), std::vector<uint64_t>{1}) << "depth not written";
    // A corner past the clip volume drops the whole puff.
    spad::Fake().diff = zuFVec{-1e5f, -2.0f, 2e5f, 4.0f};
    Draw(&rw_, parts_.data());
    EXPECT_EQ(Prims(), 0);
    EXPECT_EQ(Writes(GS_CLAMP_1).size(), 2u) << "the register blocks still go";
}

TEST_F(FogRender, WrapModesAndTheMirrorReachTheRegisters) {
    // The wrap modes sit at bits 5 and 7 of the flags and end up in the low four bits of CLAMP: 2
    // | 3 << 2 = 14.
    rec_->d.animInitFlg = 2 << 5 | 3 << 7 | EFCT_P_FOG_Z_WRITE;
    Create();
    MakeList(1, 50.0f);
    parts_[0].renderFlag = EFCT_P_FOG_MIRROR;
    Draw(&rw_, parts_.data());
    ASSERT_EQ(Writes(GS_CLAMP_1).size(), 1u);
    EXPECT_EQ(Writes(GS_CLAMP_1)[0] & 0xF, 2u | 3u << 2);
    EXPECT_EQ(Writes(GS_ZBUF_1), std::vector<uint64_t>{0});
    ASSERT_EQ(Prims(), 4);
    // Mirrored: the first corner takes the right edge of the picture.
    const GsVertex& corner = GsRecordCurrent().prims[0].v[1];
    // The vertex carries s multiplied by q for perspective, so dividing by q gives the picture
    // coordinate back.
    EXPECT_FLOAT_EQ(corner.s / corner.q, 1.0f);
}

// Mended: with the colour track each puff took the colour of the object the
// previous puff of the list had shown.
TEST_F(FogRender, TheColourTrackIsTheOneOfThePuffsOwnObject) {
    rec_->d.animInitFlg = EFCT_P_FOG_2D_COLOR;
    rec_->d.keys.colorKeyNums = 0;   // not needed with the track
    Create();
    ASSERT_NE(rw_.renderFunc, nullptr);
    // Neighbours in the list are on different keys, so a colour taken from the puff before would
    // show up in the order of objects.
    MakeList(3, 50.0f);
    parts_[0].timer = 1.5f;   // key 1
    parts_[1].timer = 0.2f;   // key 0
    parts_[2].timer = 1.2f;   // key 1
    Draw(&rw_, parts_.data());
    EXPECT_EQ(spad::Fake().colorObjs, (std::vector<int>{1, 0, 1}));
    // The red comes from the track, as the colour key with its 90 has been taken away.
    EXPECT_EQ(GsRecordCurrent().prims[0].v[0].r, 0x10);
}

TEST_F(FogRender, MissingKeysOrDataDrawNothing) {
    rec_->d.keys.scaleKeyNums = 0;
    Create();
    EXPECT_EQ(rw_.renderFunc, nullptr);
    // The same work is set up again below, so the refused one is released first. Destroying it has
    // to be fine without a renderer.
    EfctParticleRenderWorkDestroy(&rw_);
    rec_->d.keys.scaleKeyNums = 1;
    rec_->d.texDataName.set(nullptr);
    Create();
    EXPECT_EQ(rw_.renderFunc, nullptr);
}

}  // namespace
