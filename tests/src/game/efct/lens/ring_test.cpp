// The shock-wave ring renderers (types 3 and 9): batch sizes, the crosswise
// radii, the fade bits, wave phases and arcs, seen through the recording
// ring builders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_p_r_sonic_b.h"
#include "tests/src/game/efct/lens/lens_fixture.h"
#include "zu/scene/zu_scene.h"

namespace lens {
namespace {

// Small ring records with a single key in each filled array are rendered from particle lists, and
// the arguments that reach the recording builders are checked. Head fills the fields that both
// record types share, and Drawn marks the particles, which type 3 needs and type 9 does not.
// Render goes on using the work it made first, so Reset has to come before another record is
// drawn. The batch-size and wave-phase functions are also called directly, without a work.
constexpr float PI = 3.14159265358979f;

class RingTest : public LensTest {
protected:
    // The shared head of both records: white, upper radius 2, lower 1.
    template <class Data>
    Data* Head(u16 flg) {
        auto* d = Block<Data>();
        // With the no-texture flag set on each record, no texture data has to be built.
        d->flg = flg | EFCT_P_R_SONIC_NO_TEX;
        d->w_seg = 16;
        d->h_seg = 1;
        auto* col = Block<EfctRGBAKey>();
        *col = EfctRGBAKey{0, 0.0f, 255, 255, 255, 255};
        d->colorKey.set(col);
        d->colorKeyNums = 1;
        auto* uw = Block<EfctSonicBoomWKeyData>();
        *uw = EfctSonicBoomWKeyData{0, 0, 0.0f, 2.0f};
        auto* lw = Block<EfctSonicBoomWKeyData>();
        *lw = EfctSonicBoomWKeyData{0, 0, 0.0f, 1.0f};
        d->upperW.set(uw);
        d->upperWKeyNums = 1;
        d->lowerW.set(lw);
        d->lowerWKeyNums = 1;
        return d;
    }
    void Render(int type, void* d, EfctParticle* list) {
        if (!made_) Work(type, d);
        EfctParticleRenderWorkRender(&renderWork_, nullptr, list, static_cast<int>(particles_.size()));
    }
    void Reset() {
        if (made_) EfctParticleRenderWorkDestroy(&renderWork_);
        made_ = false;
        Rec() = Record{};
    }
    EfctParticle* Drawn(int n, float t = 0.0f) {
        EfctParticle* list = Particles(n, t);
        for (EfctParticle& p : particles_) p.flag |= PARTICLE_RENDER;
        return list;
    }
    std::vector<u32> Batches() const {
        std::vector<u32> n;
        for (const RingCall& c : Rec().rings) n.push_back(c.nums);
        return n;
    }
};

TEST_F(RingTest, TypeThreeBatchesFromTheBandSize) {
    // The batch sizes below follow from this figure: 40 bands and 64 bytes more take 130,624
    // bytes, and a 41st band would make it 133,888.
    EXPECT_EQ(EfctSonicBoomBandBytes(16, 1), 3264u);
    struct Case {
        int w, h, bands;
    };
    // 45 bands of 16 x 1 would need 146,944 bytes; bands past 1 MiB are refused.
    for (const Case& c : {Case{16, 1, 40}, Case{4, 1, 45}, Case{400, 20, 1}, Case{65535, 65535, 0}}) {
        SCOPED_TRACE(c.w);
        EXPECT_EQ(EfctSonicBoomBatchBands(c.w, c.h), c.bands);
    }
    auto* d = Head<EfctSonicBoomInitData>(0);
    Render(EFCT_P_SONIC_B, d, Drawn(85));
    EXPECT_EQ(Batches(), (std::vector<u32>{40, 40, 5}));
    // The last batch holds 5 bands, yet its packet is opened at the full size for 40.
    EXPECT_EQ(Rec().mainPacketBytes, (std::vector<int>{40 * 3264 + 64, 40 * 3264 + 64, 40 * 3264 + 64}));

    Reset();
    d = Head<EfctSonicBoomInitData>(0);
    // Bands of this size give a batch of 0, and then nothing may be drawn.
    d->w_seg = 65535;
    d->h_seg = 65535;
    Render(EFCT_P_SONIC_B, d, Drawn(3));
    EXPECT_TRUE(Rec().rings.empty());
}

TEST_F(RingTest, TypeThreeDrawsMarkedBandsAndClearsOnlyTheList) {
    auto* d = Head<EfctSonicBoomInitData>(0);
    EfctParticle* list = Drawn(5);
    // Particle 2 is unmarked and particle 4 is cut off from the list below, so 0, 1 and 3 are
    // drawn. Render still passes a count of 5, so the renderer has to stop at the null link.
    particles_[2].flag = 0;
    for (EfctParticle& p : particles_) p.renderFlag = 0x40;
    // A record past the list's end keeps its flag.
    particles_[3].next = nullptr;
    Render(EFCT_P_SONIC_B, d, list);
    EXPECT_EQ(Batches(), std::vector<u32>{3});
    // Particle 2 was not drawn but is on the list, so its renderFlag is cleared too.
    for (int i = 0; i < 4; i++) EXPECT_EQ(particles_[static_cast<size_t>(i)].renderFlag, 0);
    EXPECT_EQ(particles_[4].renderFlag, 0x40);
}

TEST_F(RingTest, TypeNineFillsBatchesWithVisibleBands) {
    auto* d = Head<EfctSonicBoomInitData2>(0);
    EfctParticle* list = Particles(60);
    // Every fifth particle is invisible, 12 in all, and takes no place in a batch: the other 48
    // fill exactly one, where counting all 60 would need two.
    for (int i = 0; i < 12; i++) particles_[static_cast<size_t>(i * 5)].fadeAlpha = 0;
    Render(EFCT_P_NEW_SONIC_B, d, list);
    EXPECT_EQ(Batches(), std::vector<u32>{48});
}

TEST_F(RingTest, TypeNineLoadsTheViewForEveryBatch) {
    zuMat wv = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3, -2, 40, 1}}};
    zuSetWorldViewMatrix(&wv);
    auto* d = Head<EfctSonicBoomInitData2>(0);
    Render(EFCT_P_NEW_SONIC_B, d, Particles(50));
    ASSERT_EQ(Batches(), (std::vector<u32>{48, 2}));
    for (const RingCall& r : Rec().rings) {
        EXPECT_TRUE(r.viewLoaded);
        EXPECT_EQ(std::memcmp(&r.wv, zuGetWorldViewMatrix(), sizeof(zuMat)), 0);
    }
    // The 40 comes from the matrix set above, which shows that the batch used this view and not a
    // leftover one.
    EXPECT_EQ(Rec().rings[0].wv.m[3][2], 40.0f);
    // The next render pass loads its own: the builders refuse a stale one.
    EfctControlWorkGetWork()->count++;
    // Only the recording is cleared and the work is kept, so the same renderer has to load its
    // transforms again for the new pass.
    Rec() = Record{};
    Render(EFCT_P_NEW_SONIC_B, d, Particles(1));
    ASSERT_EQ(Rec().rings.size(), 1u);
    EXPECT_TRUE(Rec().rings[0].viewLoaded);
}

TEST_F(RingTest, UpperKeysCarryTheFirstRowAndFadesAreOpposite) {
    struct Case {
        int type;
        u16 flg;
        const char* builder;
        bool top, bottom;
    };
    // The same flag fades opposite circles in the two types: FADE_A sets bottom for type 3 and top
    // for type 9, and FADE_B the reverse.
    const Case cases[] = {
        {EFCT_P_SONIC_B, EFCT_P_R_SONIC_FADE_A, "type3", false, true},
        {EFCT_P_SONIC_B, EFCT_P_R_SONIC_FADE_B, "type3", true, false},
        {EFCT_P_NEW_SONIC_B, EFCT_P_R_SONIC_FADE_A, "type9", true, false},
        {EFCT_P_NEW_SONIC_B, EFCT_P_R_SONIC_FADE_B, "type9", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.flg);
        Reset();
        // The two records are unrelated types, so both sides of the conditional are cast to void*
        // to give it one type.
        void* d = c.type == EFCT_P_SONIC_B ? static_cast<void*>(Head<EfctSonicBoomInitData>(c.flg))
                                           : static_cast<void*>(Head<EfctSonicBoomInitData2>(c.flg));
        Render(c.type, d, Drawn(1));
        ASSERT_EQ(Rec().rings.size(), 1u);
        const RingCall& r = Rec().rings[0];
        EXPECT_STREQ(r.builder, c.builder);
        // The builder's lower circle (texture row t0) has the upper keys.
        EXPECT_FLOAT_EQ(r.lowerR[0], 2.0f);
        EXPECT_FLOAT_EQ(r.upperR[0], 1.0f);
        EXPECT_EQ(r.top != 0, c.top);
        EXPECT_EQ(r.bottom != 0, c.bottom);
    }
}

TEST_F(RingTest, WavePhases) {
    auto* d = Block<EfctSonicBoomInitData>();
    // Speeds are in degrees a second, phases in radians within one turn: after 1 s, -90 reads as
    // 270 degrees, 3 pi / 2, and after 4 s both have gone full circle to 0.
    d->waveAngleSpeed1 = 90.0f;
    d->waveAngleSpeed2 = -90.0f;
    struct Case {
        float t, phase1, phase2;
    };
    for (const Case& c : {Case{1.0f, PI / 2, 3 * PI / 2}, Case{4.0f, 0.0f, 0.0f}, Case{0.0f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.t);
        // Both start at -1, outside the range of results, so an output left unwritten fails.
        float a = -1.0f, b = -1.0f;
        EfctSonicBoomGetWaveParam(&a, &b, d, c.t);
        EXPECT_NEAR(a, c.phase1, 1e-5f);
        EXPECT_NEAR(b, c.phase2, 1e-5f);
    }
    // A huge phase still comes back within one turn.
    for (float speed : {1.0e30f, 3.0e38f}) {
        d->waveAngleSpeed1 = speed;
        float a = -1.0f, b = -1.0f;
        // Times 1000 s, the first speed gives 1e33, still a finite float, while the second gives
        // 3e41, past the largest one. A NaN would fail both checks below.
        EfctSonicBoomGetWaveParam(&a, &b, d, 1.0e3f);
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 2 * PI);
    }

    Reset();
    auto* d2 = Head<EfctSonicBoomInitData2>(EFCT_P_R_SONIC_WAVE);
    d2->waveAngleSpeed1 = 90.0f;
    Render(EFCT_P_NEW_SONIC_B, d2, Particles(1, 1.0f));
    ASSERT_EQ(Rec().rings.size(), 1u);
    EXPECT_STREQ(Rec().rings[0].builder, "wave9");
    EXPECT_NEAR(Rec().rings[0].dSheeta1[0], PI / 2, 1e-5f);
}

TEST_F(RingTest, ArcsClampedAndRandomStartRange) {
    auto* d = Head<EfctSonicBoomInitData2>(EFCT_P_R_SONIC_ARC | EFCT_P_R_SONIC_SIDE_FADE);
    auto* arc = Block<EfctSphereSheetaKeyData>();
    *arc = EfctSphereSheetaKeyData{0, 0, 0.0f, 300.0f};
    d->divideSheetaKey.set(arc);
    d->divideSheetaKeyNums = 1;
    EfctParticle* list = Particles(2);
    // The random 100 is added to the key's 300 degrees, and the sum of 400 is held at a full turn,
    // 360; the second particle adds 0 and keeps 300.
    particles_[0].paramRand[0] = 100;
    Render(EFCT_P_NEW_SONIC_B, d, list);
    ASSERT_EQ(Rec().rings.size(), 1u);
    EXPECT_EQ(Rec().rings[0].divideSheeta, (std::vector<float>{360.0f, 300.0f}));
    EXPECT_NE(Rec().rings[0].side, 0);

    struct Case {
        s16 range;
        int hi;
    };
    // Starts are drawn below the range, so 90 gives at most 89; 1000 is held to 359, and zero or a
    // negative range gives 0.
    for (const Case& c : {Case{0, 0}, Case{-1, 0}, Case{90, 89}, Case{1000, 359}}) {
        SCOPED_TRACE(c.range);
        // The work reads the range from the record each time, so changing d is enough without a
        // Reset.
        d->divideRandamSheeta = c.range;
        int top = 0;
        for (EfctParticle& p : particles_) p.paramRand[0] = 0;
        for (int i = 0; i < 300; i++) {
            EfctParticle p{};
            EfctParticleRenderInitParticle(&renderWork_, &p);
            EXPECT_GE(p.paramRand[0], 0);
            top = std::max<int>(top, p.paramRand[0]);
        }
        EXPECT_LE(top, c.hi);
        // The upper bound alone would also pass if every draw gave 0, so the wide range has to get
        // past 300 at least once in 300 draws.
        if (c.hi > 200) {
            EXPECT_GT(top, 300);
        }
    }
}

}  // namespace
}  // namespace lens
