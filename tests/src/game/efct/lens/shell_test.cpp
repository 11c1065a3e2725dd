// The spherical shell renderer: batches, angles, arcs, orientation and the
// scaled form, seen through the recording shell builders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "src/game/efct/efct_p_r_spherical_sonic.h"
#include "src/game/efct/efct_p_r_spherical_sonic_epu.h"
#include "zu/sys/zu_memory.h"
#include "tests/src/game/efct/lens/lens_fixture.h"

namespace lens {
namespace {

// Drives the spherical shell renderer and checks what its recording builders received, which the
// tests read back from Rec(). A test takes a record from Data, changes the fields it is about,
// obtains particles and hands both to Render. Render makes the render work only if there is none
// yet, so a test that needs the work earlier calls Work itself. Since the record reaches the
// renderer through Work alone, Reset has to come between two renders that use different records.
// Reset also empties the recording, so that shells[0] belongs to the latest render.
class ShellTest : public LensTest {
protected:
    // An untextured record: white, radius 2, polar angles 0 to 90 degrees.
    EfctSphericalSonicInitData* Data(u16 flg = EFCT_P_R_SHELL_NO_TEX) {
        auto* d = Block<EfctSphericalSonicInitData>();
        d->flg = flg;
        d->w_seg = 8;
        d->h_seg = 2;
        auto* col = Block<EfctRGBAKey>();
        *col = EfctRGBAKey{0, 0.0f, 255, 255, 255, 128};
        d->colorKey.set(col);
        d->colorKeyNums = 1;
        auto* r = Block<EfctSphereRKeyData>();
        *r = EfctSphereRKeyData{0, 0, 0.0f, 2.0f};
        d->radius.set(r);
        d->radiusKeyNums = 1;
        // The polar angles select the part of the sphere: 0 to 90 degrees is the upper half, which
        // the builders receive in radians as 0 to pi/2.
        d->lowerSheeta.set(Angle(0.0f));
        d->lowerSheetaKeyNums = 1;
        d->upperSheeta.set(Angle(90.0f));
        d->upperSheetaKeyNums = 1;
        return d;
    }
    EfctSphereSheetaKeyData* Angle(float deg) {
        auto* k = Block<EfctSphereSheetaKeyData>();
        *k = EfctSphereSheetaKeyData{0, 0, 0.0f, deg};
        return k;
    }
    void Render(EfctSphericalSonicInitData* d, EfctParticle* list, zuMat* lMat = nullptr) {
        // With the work already made, d is not looked at here; a new record given without Reset
        // would have no effect.
        if (!made_) Work(EFCT_P_SPHERICAL_SONIC, d);
        EfctParticleRenderWorkRender(&renderWork_, lMat, list, static_cast<int>(particles_.size()));
    }
    void Reset() {
        // The guard lets a loop call Reset at the top of its first pass, before any work exists.
        if (made_) EfctParticleRenderWorkDestroy(&renderWork_);
        made_ = false;
        Rec() = Record{};
    }
    std::vector<u32> Batches() const {
        std::vector<u32> n;
        // One entry for each builder call, in call order, so the vector shows both the batch sizes
        // and where the list was split.
        for (const ShellCall& c : Rec().shells) n.push_back(c.nums);
        return n;
    }
};

// A plain batch holds 40 shells and a scaled one 32, so 100 particles give 40 + 40 + 20 or 32 + 32
// + 32 + 4.
TEST_F(ShellTest, BatchesOfFortyAndScaledOfThirtyTwo) {
    struct Case {
        u16 flg;
        int particles, hidden;
        std::vector<u32> batches;
    };
    const Case cases[] = {
        {EFCT_P_R_SHELL_NO_TEX, 100, 0, {40, 40, 20}},
        {EFCT_P_R_SHELL_NO_TEX | EFCT_P_R_SHELL_SCALED, 100, 0, {32, 32, 32, 4}},
        // Shells of alpha 0 take no slot.
        {EFCT_P_R_SHELL_NO_TEX, 45, 5, {40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.particles);
        Reset();
        EfctParticle* list = Particles(c.particles);
        // Hides particles 0, 3, 6, 9 and 12. The 40 left of 45 fill exactly one batch; if hidden
        // ones took slots, a second batch would follow.
        for (int i = 0; i < c.hidden; i++) particles_[static_cast<size_t>(i * 3)].fadeAlpha = 0;
        Render(Data(c.flg), list);
        EXPECT_EQ(Batches(), c.batches);
        for (const ShellCall& s : Rec().shells) EXPECT_EQ(s.scaled, (c.flg & EFCT_P_R_SHELL_SCALED) != 0);
        // All batches of one render share a single packet, however many there are.
        EXPECT_EQ(Rec().packetsOpened, 1);
        EXPECT_EQ(Rec().packetsSent, 1);
    }
}

TEST_F(ShellTest, PolarAnglesRadiusAndHangingShell) {
    for (u8 yType : {0, 1}) {
        Reset();
        EfctSphericalSonicInitData* d =
            Data(EFCT_P_R_SHELL_NO_TEX | EFCT_P_R_SHELL_FADE_UPPER | EFCT_P_R_SHELL_Z_WRITE);
        d->yType = yType;
        EfctParticle* list = Particles(1, 0.0f, 1024);
        particles_[0].cRot = 128;
        Render(d, list);
        ASSERT_EQ(Rec().shells.size(), 1u);
        const ShellCall& s = Rec().shells[0];
        // Upper half: from the equator (row t0) to the pole (row t1).
        EXPECT_FLOAT_EQ(s.lowerGamma[0], 0.0f);
        EXPECT_FLOAT_EQ(s.upperGamma[0], 3.14159265f / 2.0f);
        EXPECT_FLOAT_EQ(s.radius[0], 4.0f);  // radius 2 at base scale 2
        EXPECT_FLOAT_EQ(s.sSheeta[0], 0.5f);
        EXPECT_EQ(s.ymode, yType);
        // Only the upper fade flag is set in the record, so the bottom edge must stay unfaded.
        EXPECT_NE(s.topFadeFlg, 0);
        EXPECT_EQ(s.bottomFadeFlg, 0);
        EXPECT_EQ(s.texFlg, 0);
        // Without the arc flag the builder is given no arc angles at all.
        EXPECT_TRUE(s.divideSheeta.empty());
    }
    // The state block: bilinear filtering and depth writes on.
    bool tex1 = false;
    // Reset empties the recording in each pass, so these checks see only the last pass, with yType
    // 1.
    for (auto [addr, data] : Rec().gsAD) tex1 |= data == 0x61;
    EXPECT_TRUE(tex1);
    EXPECT_EQ(Rec().zWrite, std::vector<int>{EFCT_P_R_SHELL_Z_WRITE});
}

// The start angle is a whole number of degrees drawn when a particle is initialised. A range of n
// gives 0 to n - 1, zero or a negative range gives 0, and a range above a full turn, such as 500,
// stays within 0 to 359.
TEST_F(ShellTest, RandomArcStartRange) {
    struct Case {
        s16 range;
        int lo, hi;  // paramRand[0] within [lo, hi]
        bool any;    // some start above 120
    };
    for (const Case& c :
         {Case{0, 0, 0, false}, Case{-5, 0, 0, false}, Case{120, 0, 119, false}, Case{500, 0, 359, true}}) {
        SCOPED_TRACE(c.range);
        Reset();
        EfctSphericalSonicInitData* d = Data(EFCT_P_R_SHELL_NO_TEX | EFCT_P_R_SHELL_ARC);
        d->divideRandamSheeta = c.range;
        // Nothing is rendered here, so the work that the particle initialiser needs is made by
        // hand.
        Work(EFCT_P_SPHERICAL_SONIC, d);
        Particles(400);
        bool above = false;
        for (EfctParticle& p : particles_) {
            EfctParticleRenderInitParticle(&renderWork_, &p);
            EXPECT_GE(p.paramRand[0], c.lo);
            EXPECT_LE(p.paramRand[0], c.hi);
            // This tells the wide range from a narrow one: 120 can give at most 119, while 400
            // draws from 500 should pass 120 at least once.
            above |= p.paramRand[0] > 120;
        }
        EXPECT_EQ(above, c.any);
    }
}

// The builder receives start plus arc length, limited to 360: 120 + 270 = 390 becomes 360, while
// 30 + 270 = 300 is kept.
TEST_F(ShellTest, ArcClampedToAFullTurn) {
    EfctSphericalSonicInitData* d = Data(EFCT_P_R_SHELL_NO_TEX | EFCT_P_R_SHELL_ARC);
    d->divideSheetaKey.set(Angle(270.0f));
    d->divideSheetaKeyNums = 1;
    EfctParticle* list = Particles(2);
    // Set by hand to replace the random start; rendering uses the stored value and does not draw a
    // new one.
    particles_[0].paramRand[0] = 120;
    particles_[1].paramRand[0] = 30;
    Render(d, list);
    ASSERT_EQ(Rec().shells.size(), 1u);
    EXPECT_EQ(Rec().shells[0].divideSheeta, (std::vector<float>{360.0f, 300.0f}));
}

TEST_F(ShellTest, OrientationModes) {
    zuMat frame{};
    frame.m[0][0] = 2.0f;
    frame.m[1][1] = 2.0f;
    frame.m[2][2] = 2.0f;
    frame.m[3][3] = 1.0f;
    // A scale of 2 and an offset of 7 make the comparison fail if the matrix were normalised or
    // lost its translation.
    frame.m[3][0] = 7.0f;
    EfctSphericalSonicInitData* d = Data();
    d->normType = EFCT_P_R_SONIC_EMIT_MAT;
    Work(EFCT_P_SPHERICAL_SONIC, d);
    // The frame pointer lives in the work, not in the record, so the work must exist before
    // Render. The frame must also outlive the render.
    static_cast<EfctSphericalSonicWork*>(renderWork_.renderWork)->mat = &frame;
    Render(d, Particles(1));
    ASSERT_EQ(Rec().shells.size(), 1u);
    // The frame's whole matrix, scale and place included.
    EXPECT_EQ(std::memcmp(&Rec().shells[0].mats[0], &frame, sizeof frame), 0);

    // Along the velocity: the shell's Y row is the normalised velocity.
    Reset();
    d = Data();
    d->normType = EFCT_P_R_SONIC_VEC_NORMAL;
    EfctParticle* list = Particles(1);
    // Length 5, so the normalised direction is (0.6, 0, 0.8).
    particles_[0].vel = zuFVec{3.0f, 0.0f, 4.0f, 0.0f};
    Render(d, list);
    ASSERT_EQ(Rec().shells.size(), 1u);
    const zuMat& m = Rec().shells[0].mats[0];
    EXPECT_NEAR(m.m[1][0], 0.6f, 1e-5f);
    EXPECT_NEAR(m.m[1][2], 0.8f, 1e-5f);
}

TEST_F(ShellTest, ScaledFormWithoutScaleKeysKeepsUnitScale) {
    EfctSphericalSonicInitData* d = Data(EFCT_P_R_SHELL_NO_TEX | EFCT_P_R_SHELL_SCALED);
    // A version 0 record has no scale keys, so even with the scaled flag each shell gets a scale
    // of 1 on all axes.
    d->version = 0;
    Render(d, Particles(3));
    ASSERT_EQ(Rec().shells.size(), 1u);
    for (const zuFVec& s : Rec().shells[0].scale) {
        EXPECT_EQ(s.x, 1.0f);
        EXPECT_EQ(s.y, 1.0f);
        EXPECT_EQ(s.z, 1.0f);
        EXPECT_EQ(s.w, 1.0f);
    }
    Reset();
    d = Data(EFCT_P_R_SHELL_NO_TEX | EFCT_P_R_SHELL_SCALED);
    d->version = 1;
    auto* k = Block<EfctPosKeyData>();
    *k = EfctPosKeyData{0, 0, 0.0f, 2.0f, 3.0f, 0.5f};
    d->scaleKey.set(k);
    d->scaleKeyNums = 1;
    Render(d, Particles(1));
    ASSERT_EQ(Rec().shells.size(), 1u);
    const zuFVec s = Rec().shells[0].scale[0];
    EXPECT_FLOAT_EQ(s.x, 2.0f);
    EXPECT_FLOAT_EQ(s.y, 3.0f);
    EXPECT_FLOAT_EQ(s.z, 0.5f);
    // The keys carry three axes only; w stays 1.
    EXPECT_EQ(s.w, 1.0f);
}

// Clearing the no-texture flag is not enough for a textured shell: with no animation in the record
// it is still drawn, but plain. Without colour keys no shell reaches the builders.
TEST_F(ShellTest, TexturedWithoutAnimationDrawsPlainAndNoColourDrawsNothing) {
    EfctSphericalSonicInitData* d = Data(0);
    Render(d, Particles(2));
    ASSERT_EQ(Rec().shells.size(), 1u);
    EXPECT_EQ(Rec().shells[0].texFlg, 0);
    Reset();
    d = Data();
    d->colorKeyNums = 0;
    Render(d, Particles(2));
    EXPECT_TRUE(Rec().shells.empty());
}

// A first-version record ends before the scale keys: what follows it in the
// loaded data belongs to someone else and is neither claimed nor written.
TEST_F(ShellTest, FirstVersionRecordLeavesWhatFollowsIt) {
    constexpr u32 v0 = EFCT_SPHERICAL_SONIC_V0_SIZE;
    for (int allocFlg : {0, 1}) {
        // Sixteen spare bytes follow the short record, and the 0xAB pattern in them shows any
        // write past its end.
        auto* top = Block<u8>(static_cast<int>(v0 + 16));
        std::memset(top + v0, 0xAB, 16);
        // The base lies four bytes before the record and the offset is 4, so together they name
        // top.
        char* u = EfctSphericalSonicUnserialize(4, reinterpret_cast<char*>(top) - 4, allocFlg);
        ASSERT_NE(u, nullptr) << allocFlg;
        for (u32 i = 0; i < 16; i++) EXPECT_EQ(top[v0 + i], 0xAB) << "byte " << i << " past it, allocFlg " << allocFlg;
        // The heap copy does have the scale key fields, and they must read as empty rather than as
        // the 0xAB bytes. It belongs to the caller, whereas the in-place result is part of the
        // block.
        if (allocFlg) {
            EXPECT_EQ(reinterpret_cast<EfctSphericalSonicInitData*>(u)->scaleKey.get(), nullptr);
            EXPECT_EQ(reinterpret_cast<EfctSphericalSonicInitData*>(u)->scaleKeyNums, 0);
            zuFree(u);
        }
    }
}

}  // namespace
}  // namespace lens
