// The distortion renderer: its batches, refraction factors, captures and
// builder choice, seen through the recording builders.
#include <gtest/gtest.h>

#include "src/game/efct/efct_p_r_dist.h"
#include "tests/src/game/efct/lens/lens_fixture.h"

namespace lens {
namespace {

// Builds distortion records and renders them through one render work, which the first Render
// creates and later ones reuse. A test that loops over records has to destroy that work and clear
// made_ after each case, or the next Render goes on with the old record.
class DistortionTest : public LensTest {
protected:
    // A record with one white colour key and one scale key of 1024.
    EfctPDistRenderInitData* Data(u16 flags = 0, u8 normType = 0) {
        auto* d = Block<EfctPDistRenderInitData>();
        d->animInitFlg = flags;
        d->normType = normType;
        d->blendMode = 1;
        auto* col = Block<EfctRGBAKey>();
        *col = EfctRGBAKey{0, 0.0f, 255, 255, 255, 200};
        d->colorKey.set(col);
        d->colorKeyNums = 1;
        auto* sc = Block<EfctIntKey>();
        *sc = EfctIntKey{0, 0.0f, 1024};
        d->scaleKey.set(sc);
        d->scaleKeyNums = 1;
        return d;
    }
    // Gives the record a single key with the factor r and the spread c around it: 1.0 and 0.2
    // allow factors from 0.8 to 1.2.
    void Refraction(EfctPDistRenderInitData* d, float r, float c) {
        auto* k = Block<EfctRefractionKey>();
        *k = EfctRefractionKey{0, 0.0f, r, c};
        d->refractionKey.set(k);
        d->refractionKeyNums = 1;
    }
    void Render(EfctPDistRenderInitData* d, EfctParticle* list, zuMat* lMat = nullptr) {
        // Once a work exists d is ignored, so a second Render shows the next frame of the same
        // work.
        if (!made_) Work(EFCT_P_DIST, d);
        // The count comes from particles_, so list has to be the result of the latest Particles
        // call.
        EfctParticleRenderWorkRender(&renderWork_, lMat, list, static_cast<int>(particles_.size()));
    }
    // One entry per builder call, in call order.
    std::vector<u32> Batches() const {
        std::vector<u32> n;
        for (const BuilderCall& c : Rec().calls) n.push_back(c.nums);
        return n;
    }
};

TEST_F(DistortionTest, VisibleDiscsBatchByNinetySix) {
    struct Case {
        int particles, hidden;
        std::vector<u32> batches;
    };
    // With 100 particles and 4 hidden, 96 remain and fill exactly one batch, so hidden ones must
    // be dropped before batches are counted.
    for (const Case& c : {Case{96, 0, {96}}, Case{97, 0, {96, 1}}, Case{100, 4, {96}}, Case{0, 0, {}}}) {
        SCOPED_TRACE(c.particles);
        Rec() = Record{};
        EfctParticle* list = Particles(c.particles);
        // Hides particles 0, 7, 14 and 21, which includes the head of the list.
        for (int i = 0; i < c.hidden; i++) particles_[static_cast<size_t>(i * 7)].fadeAlpha = 0;
        Render(Data(), list);
        EXPECT_EQ(Batches(), c.batches);
        // One packet serves the whole render, whether it holds two batches or none.
        EXPECT_EQ(Rec().packetsOpened, 1);
        EXPECT_EQ(Rec().packetsSent, 1);
        EfctParticleRenderWorkDestroy(&renderWork_);
        // TearDown destroys the work only while made_ is set. Clearing it here prevents a second
        // destroy and makes the next Render build a work from its own record.
        made_ = false;
    }
}

TEST_F(DistortionTest, DiscSizeColourAndState) {
    EfctParticle* list = Particles(2);
    zuMat m{};
    for (int i = 0; i < 4; i++) m.m[i][i] = 1.0f;
    // Moves the particles by 5 along y: particle 1 at (1, 0, 0) is expected at (1, 5, 0).
    m.m[3][1] = 5.0f;
    Render(Data(EFCT_P_DIST_Z_WRITE), list, &m);
    ASSERT_EQ(Rec().calls.size(), 1u);
    const BuilderCall& c = Rec().calls[0];
    // Base scale 512 and a key of 1024: the float just below 5.
    EXPECT_EQ(c.size[0], 4.9999995f);
    EXPECT_LT(c.size[0], 5.0f);
    // The key's alpha of 200 is 0xC8, and a fadeAlpha of 255 leaves it whole.
    EXPECT_EQ(c.rgba[0], 0xC8FFFFFFu);
    EXPECT_EQ(c.pos[1].x, 1.0f);
    EXPECT_EQ(c.pos[1].y, 5.0f);
    EXPECT_EQ(c.pos[1].w, 1.0f);
    EXPECT_EQ(Rec().zWrite, std::vector<int>{1});
    EXPECT_EQ(Rec().blend, std::vector<int>{1});
}

TEST_F(DistortionTest, RefractionWithoutKeysIsExactlyOne) {
    EfctParticle* list = Particles(10);
    Render(Data(), list);
    ASSERT_EQ(Rec().calls.size(), 1u);
    // Compared without tolerance, since no key means no spread and no arithmetic that could round.
    for (float r : Rec().calls[0].refraction) EXPECT_EQ(r, 1.0f);
}

TEST_F(DistortionTest, RefractionSpreadIsDrawnAnewEachFrame) {
    EfctPDistRenderInitData* d = Data();
    Refraction(d, 1.0f, 0.2f);
    EfctParticle* list = Particles(50);
    Render(d, list);
    // The same particles at the same time again, so a difference between the two calls can come
    // only from new random draws. SetUp seeds the generator, which keeps the outcome the same from
    // run to run.
    Render(d, list);
    ASSERT_EQ(Rec().calls.size(), 2u);
    for (const BuilderCall& c : Rec().calls)
        for (float r : c.refraction) {
            EXPECT_GT(r, 0.8f - 1e-6f);
            EXPECT_LE(r, 1.2f + 1e-6f);
        }
    EXPECT_NE(Rec().calls[0].refraction, Rec().calls[1].refraction);
}

// Calls the key lookup directly, with no render work. Type 1 blends, so 0.5 gives 1.5 between 1
// and 2; type 0 holds, so 1.5 still gives 2; past the last key its 3 stays.
TEST_F(DistortionTest, RefractionKeysHoldAndBlend) {
    auto* d = Block<EfctPDistRenderInitData>();
    auto* k = Block<EfctRefractionKey>(3);
    k[0] = EfctRefractionKey{1, 0.0f, 1.0f, 0.0f};
    k[1] = EfctRefractionKey{0, 1.0f, 2.0f, 0.0f};
    k[2] = EfctRefractionKey{0, 2.0f, 3.0f, 0.0f};
    d->refractionKey.set(k);
    d->refractionKeyNums = 3;
    EXPECT_FLOAT_EQ(EfctPDistortionGetRefraction(d, 0.5f), 1.5f);
    EXPECT_FLOAT_EQ(EfctPDistortionGetRefraction(d, 1.5f), 2.0f);
    EXPECT_FLOAT_EQ(EfctPDistortionGetRefraction(d, 5.0f), 3.0f);
    k[0].interType = 7;  // neither hold nor linear: the default factor
    EXPECT_FLOAT_EQ(EfctPDistortionGetRefraction(d, 0.5f), 1.0f);
}

TEST_F(DistortionTest, CapturesMadeReadAndReleased) {
    // An own capture can be asked for by the record's flag or by control bit 0x100. Without
    // either, the frame's capture tag is read once instead. The two tags differ, so the tag a
    // builder gets shows which source was used.
    struct Case {
        u16 flags;
        u32 controlFlg;
        int captures, tagReads, releases;
        u64 tag;
        int texOn;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0, FRAME_CAPTURE_TAG, 1},
        {EFCT_P_DIST_OWN_CAPTURE, 0, 1, 0, 1, OWN_CAPTURE_TAG, 1},
        {0, 0x100, 1, 0, 1, OWN_CAPTURE_TAG, 1},
        // Untextured: nothing made or read, a requested capture still released.
        {EFCT_P_DIST_NO_TEX, 0, 0, 0, 0, 0, 0},
        {EFCT_P_DIST_NO_TEX | EFCT_P_DIST_OWN_CAPTURE, 0, 0, 0, 1, 0, 0},
        {EFCT_P_DIST_NO_TEX, 0x100, 0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.controlFlg);
        Rec() = Record{};
        // Has to follow the reset above, which would wipe it.
        Rec().controlFlg = c.controlFlg;
        Render(Data(c.flags), Particles(3));
        EXPECT_EQ(Rec().captures, c.captures);
        if (c.captures) {
            EXPECT_EQ(Rec().captureW, 320);
            EXPECT_EQ(Rec().captureH, 224);
        }
        EXPECT_EQ(Rec().tagReads, c.tagReads);
        EXPECT_EQ(Rec().releases, c.releases);
        ASSERT_EQ(Rec().calls.size(), 1u);
        EXPECT_EQ(Rec().calls[0].tag, c.tag);
        EXPECT_EQ(Rec().calls[0].texOn, c.texOn);
        EfctParticleRenderWorkDestroy(&renderWork_);
        made_ = false;
    }
}

TEST_F(DistortionTest, OrientationChoosesTheBuilder) {
    // normType counts only with the oriented flag: the first row sets 1 and still gets the plain
    // builder. An unlisted type such as 7 falls back to the view builder.
    struct Case {
        u16 flags;
        u8 normType;
        const char* builder;
        bool vel;
    };
    const Case cases[] = {
        {0, 1, "plain", false},
        {EFCT_P_DIST_ORIENTED, 0, "view", false},
        {EFCT_P_DIST_ORIENTED, 1, "velXZ", true},
        {EFCT_P_DIST_ORIENTED, 2, "velZZ", true},
        {EFCT_P_DIST_ORIENTED, 3, "velXX", true},
        {EFCT_P_DIST_ORIENTED, 7, "view", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builder);
        Rec() = Record{};
        EfctParticle* list = Particles(2);
        // A cRot of 256 reaches the builder as the angle 1.0.
        particles_[1].cRot = 256;
        Render(Data(c.flags, c.normType), list);
        ASSERT_EQ(Rec().calls.size(), 1u);
        const BuilderCall& call = Rec().calls[0];
        EXPECT_STREQ(call.builder, c.builder);
        // The plain builder takes no angles, so its record has none to look up.
        if (c.flags) {
            EXPECT_EQ(call.sheeta.at(1), 1.0f);
        }
        EXPECT_EQ(call.vel.size(), c.vel ? 2u : 0u);
        if (c.vel) {
            // Compares addresses: the builder gets the particle's own velocity, not a copy.
            EXPECT_EQ(call.vel[1], &particles_[1].vel);
        }
        EfctParticleRenderWorkDestroy(&renderWork_);
        made_ = false;
    }
}

TEST_F(DistortionTest, MissingColourOrScaleKeysDrawNothing) {
    for (int missing = 0; missing < 2; missing++) {
        SCOPED_TRACE(missing);
        Rec() = Record{};
        EfctPDistRenderInitData* d = Data();
        // One case has keys but a count of zero, the other a count of one but no keys, so both the
        // count and the pointer have to be checked.
        if (missing == 0) {
            d->scaleKeyNums = 0;
        } else {
            d->colorKey.set(nullptr);
        }
        // Made here rather than in Render so that its fields can be looked at first; Render then
        // finds made_ set and uses this work.
        EfctParticleRenderWork* rw = Work(EFCT_P_DIST, d);
        // The work data exists even though no render function is set, so the destroy below is
        // still needed.
        EXPECT_NE(rw->renderWork, nullptr);
        EXPECT_EQ(rw->renderFunc, nullptr);
        Render(d, Particles(5));
        EXPECT_TRUE(Rec().calls.empty());
        EXPECT_EQ(Rec().captures, 0);
        EfctParticleRenderWorkDestroy(&renderWork_);
        made_ = false;
    }
}

}  // namespace
}  // namespace lens
