// The ground ring renderer against recording ring builders: batch sizes and
// packet bytes by grid, colours and orientation handed over.
#include <gtest/gtest.h>

#include <vector>

#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_p_r_ground_sonic.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "tests/src/game/efct/renderers/record_fixture.h"

namespace {

// What a ring builder was given for one ring, copied by value.
struct Ring {
    zuFVec normal, at, pos;
    float frontH, backH, frontSheeta, wide;
    EfctColorVector front, back;
};
struct RingCall {
    std::vector<Ring> rings;
    // 0 for EfctGroundSonicPacketSet and 1 for EfctGroundSonicPacketSet2.
    int second;
    int w_segs, h_segs;
};
// Globals, because the replaced functions below have no fixture to write to. SetUp empties both
// for each test.
std::vector<RingCall> ringCalls;
std::vector<int> packetSizes;

// Stands in for both builders. It follows the normal and at pointers and copies every array
// element, so the record does not depend on the caller's buffers after the call. The packet is
// returned as it came, with nothing added.
EfctGifPacket* record(int second, zuFVec* const* normal, zuFVec* const* at, const zuFVec* pos, const float* frontH,
                      const float* backH, const float* frontSheeta, const float* wide, const EfctColorVector* rgba1,
                      const EfctColorVector* rgba2, u32 n, int w_segs, int h_segs, EfctGifPacket* pk) {
    RingCall c{{}, second, w_segs, h_segs};
    for (u32 i = 0; i < n; i++)
        c.rings.push_back(
            Ring{*normal[i], *at[i], pos[i], frontH[i], backH[i], frontSheeta[i], wide[i], rgba1[i], rgba2[i]});
    ringCalls.push_back(c);
    return pk;
}

}  // namespace

extern "C" {
// The linker's wrap option sends calls of the named symbol to __wrap_ and keeps the real function
// reachable as __real_. The names are mangled, so a changed parameter list needs new names here
// and in the linker options.
EfctGifPacket* __real__Z17EfctGifPacketInitP13EfctGifPacketi(EfctGifPacket*, int);

// Notes the requested size and then opens the packet as usual, since the renderer goes on to use
// it.
EfctGifPacket* __wrap__Z17EfctGifPacketInitP13EfctGifPacketi(EfctGifPacket* pk, int size) {
    packetSizes.push_back(size);
    return __real__Z17EfctGifPacketInitP13EfctGifPacketi(pk, size);
}
// There is no __real_ counterpart for the two builders: they are replaced entirely. The unnamed
// parameters are not recorded.
EfctGifPacket*
__wrap__Z24EfctGroundSonicPacketSetP13EfctGifPacketPKP6zuFVecS4_PKS1_PKfS8_S8_S8_S8_S8_S8_S8_S8_S6_PK6zuSVecPK15EfctColorVectorSE_jiiPKmiiiii(
    EfctGifPacket* pk, zuFVec* const* normal, zuFVec* const* at, const zuFVec* pos, const float* frontH,
    const float* backH, const float* frontSheeta, const float*, const float*, const float*, const float*,
    const float*, const float* wide, const zuFVec*, const zuSVec*, const EfctColorVector* rgba1,
    const EfctColorVector* rgba2, u32 n, int w_segs, int h_segs, const u64*, int, int, int, int, int) {
    return record(0, normal, at, pos, frontH, backH, frontSheeta, wide, rgba1, rgba2, n, w_segs, h_segs, pk);
}
EfctGifPacket*
__wrap__Z25EfctGroundSonicPacketSet2P13EfctGifPacketPKP6zuFVecS4_PKS1_PKfS8_S8_S8_S8_S8_S8_S8_S8_S6_PK6zuSVecPK15EfctColorVectorSE_jiiPKmiiiii(
    EfctGifPacket* pk, zuFVec* const* normal, zuFVec* const* at, const zuFVec* pos, const float* frontH,
    const float* backH, const float* frontSheeta, const float*, const float*, const float*, const float*,
    const float*, const float* wide, const zuFVec*, const zuSVec*, const EfctColorVector* rgba1,
    const EfctColorVector* rgba2, u32 n, int w_segs, int h_segs, const u64*, int, int, int, int, int) {
    return record(1, normal, at, pos, frontH, backH, frontSheeta, wide, rgba1, rgba2, n, w_segs, h_segs, pk);
}
}

namespace {

struct GroundRecord {
    EfctGroundSonicInitData d;
    EfctSonicBoomHKeyData frontH[1], backH[1];
    EfctSonicBoomWKeyData wide[1], vWide[1];
    EfctSphereSheetaKeyData sheeta[1];
    EfctRGBAKey front[2], back[2];
};

// One key per track except for the colours, so sizes and angles are constant over a particle's
// life and only the colour depends on age.
class GroundSonicTest : public RecordRenderTest<GroundRecord> {
protected:
    void SetUp() override {
        RecordRenderTest::SetUp();
        ringCalls.clear();
        packetSizes.clear();
        EfctGroundSonicInitData& d = rec_->d;
        d.flg = 0x4000;   // untextured
        rec_->frontH[0] = {0, 0, 0.0f, 10.0f};
        rec_->backH[0] = {0, 0, 0.0f, 20.0f};
        rec_->wide[0] = {0, 0, 0.0f, 3.0f};
        rec_->vWide[0] = {0, 0, 0.0f, 1.0f};
        rec_->sheeta[0] = {0, 0, 0.0f, 180.0f};
        // Colours move from key 0 to key 1 at 1 s; alpha 0 throughout.
        rec_->front[0] = {ANIM_KEY_INTERFLAT, 0.0f, 10, 20, 30, 0};
        rec_->front[1] = {ANIM_KEY_INTERFLAT, 1.0f, 11, 21, 31, 0};
        rec_->back[0] = {ANIM_KEY_INTERFLAT, 0.0f, 40, 50, 60, 0};
        rec_->back[1] = {ANIM_KEY_INTERFLAT, 1.0f, 41, 51, 61, 0};
        d.frontHKey.set(rec_->frontH);
        d.backHKey.set(rec_->backH);
        d.wideKey.set(rec_->wide);
        d.vWideKey.set(rec_->vWide);
        d.frontSheetaKey.set(rec_->sheeta);
        // One key of 180 degrees serves all five angle tracks.
        d.backSheetaKey.set(rec_->sheeta);
        d.vSheetaKey.set(rec_->sheeta);
        d.frontOmegaKey.set(rec_->sheeta);
        d.backOmegaKey.set(rec_->sheeta);
        d.frontHKeyNums = d.backHKeyNums = d.wideKeyNums = d.vWideKeyNums = 1;
        d.frontSheetaKeyNums = d.backSheetaKeyNums = d.vSheetaKeyNums = 1;
        d.frontOmegaKeyNums = d.backOmegaKeyNums = 1;
        d.frontColorKey.set(rec_->front);
        d.backColorKey.set(rec_->back);
        d.frontColorKeyNums = d.backColorKeyNums = 2;
        d.w_seg = 2;
        init_.type = EFCT_P_GROUND_SONIC;
    }
    // Calls the base fixture's Create with a fixed argument of 512 and hides it for the tests.
    void Create() { RecordRenderTest::Create(512); }
    // Gives all n particles the same age and a velocity of 5 along +z, which the orientation test
    // relies on.
    void Render(int n, float age = 0.0f, zuMat* lMat = nullptr) {
        RenderList(n, lMat, [&](EfctParticle& p, int) {
            p.timer = age;
            p.vel = zuFVec{0.0f, 0.0f, 5.0f, 0.0f};
        });
    }
};

// A ring takes 384 bytes for each of its (w + 1) * (h + 1) grid points, and a packet 64 more. For
// 3 x 0 that is 85 * 1536 + 64 = 130624.
TEST(GroundSonicBatch, RingsPerBatchAndPacketBytesFollowTheGrid) {
    const struct {
        int w, h, rings;
        size_t bytes;
    } cases[] = {
        {2, 0, 96, 110656}, {3, 0, 85, 130624}, {7, 1, 21, 129088},
        {63, 63, 0, 0},          // 1.5 MiB for one ring: refused
        {40, 40, 0, 0},          // 645,568 bytes for one ring: taken alone
        {65535, 65535, 0, 0},    // would wrap 32 bits
    };
    for (const auto& c : cases) {
        // Starts at 1, so that a 0 in the refused cases shows it was written.
        size_t bytes = 1;
        const int rings = EfctGroundSonicBatchSize(c.w, c.h, &bytes);
        // The one grid too large for a shared batch but small enough to go alone. Its row in the
        // table is only a placeholder, and the values are checked here.
        if (c.w == 40) {
            EXPECT_EQ(rings, 1);
            EXPECT_EQ(bytes, size_t{384} * 41 * 41 + 64);
            continue;
        }
        EXPECT_EQ(rings, c.rings) << c.w << " x " << c.h;
        EXPECT_EQ(bytes, c.bytes) << c.w << " x " << c.h;
    }
}

TEST_F(GroundSonicTest, BatchesDrawEveryRingWhateverItsAlpha) {
    const struct {
        int w, h, n;
        // One ring more than a batch holds makes a second batch of a single ring: 97 is 96 + 1.
        // The 21 rings of the last case just fill one.
        std::vector<size_t> sizes;
        int packet;
    } cases[] = {{2, 0, 97, {96, 1}, 110656}, {3, 0, 86, {85, 1}, 130624}, {7, 1, 21, {21}, 129088}};
    for (const auto& c : cases) {
        rec_->d.w_seg = static_cast<u16>(c.w);
        rec_->d.h_seg = static_cast<u16>(c.h);
        Create();
        // Emptied after Create, so that only the calls made by rendering are counted.
        ringCalls.clear();
        packetSizes.clear();
        Render(c.n);
        std::vector<size_t> got;
        for (const RingCall& k : ringCalls) got.push_back(k.rings.size());
        EXPECT_EQ(got, c.sizes) << c.w << " x " << c.h;
        ASSERT_FALSE(packetSizes.empty());
        // The packet has the size of a full batch.
        EXPECT_EQ(packetSizes[0], c.packet);
        EfctParticleRenderWorkDestroy(&rw_);
    }
}

TEST_F(GroundSonicTest, TooFineAGridDrawsNothing) {
    rec_->d.w_seg = 63;
    rec_->d.h_seg = 63;
    Create();
    EXPECT_EQ(rw_.renderFunc, nullptr);
    // Rendering a refused work must do nothing, not even open a packet.
    Render(2);
    EXPECT_TRUE(ringCalls.empty());
    EXPECT_TRUE(packetSizes.empty());
}

TEST_F(GroundSonicTest, KeysScaleAndTheSecondBuilder) {
    // This bit selects the second builder.
    rec_->d.flg |= 0x0200;
    Create();
    Render(1);
    ASSERT_EQ(ringCalls.size(), 1u);
    const RingCall& c = ringCalls[0];
    EXPECT_EQ(c.second, 1);
    EXPECT_EQ(c.w_segs, 2);
    const Ring& r = c.rings[0];
    // The lengths arrive at twice their keys, 10, 20 and 3, through the particle's scale. The
    // angle below is not scaled, only turned from 180 degrees into radians.
    EXPECT_FLOAT_EQ(r.frontH, 20.0f);
    EXPECT_FLOAT_EQ(r.backH, 40.0f);
    EXPECT_FLOAT_EQ(r.wide, 6.0f);
    EXPECT_NEAR(r.frontSheeta, 3.1415927f, 1e-5f);
    EXPECT_EQ(r.front.r, 10);
    EXPECT_EQ(r.back.b, 60);
}

TEST_F(GroundSonicTest, BackColourKeyStartsAgainWithTheParticle) {
    Create();
    Render(1, 1.5f);
    ASSERT_EQ(ringCalls.size(), 1u);
    EXPECT_EQ(ringCalls[0].rings[0].back.r, 41);
    // The back colour's key index is kept in renderFlag, apart from the front's in colNo. At 1.5 s
    // the key at 1 s has been reached, so it is 1.
    EXPECT_EQ(particles_[0].renderFlag, 1);
    // The slot is reused by a new particle: start clears the back key as it
    // clears colNo, so the young ring shows the first back colour.
    EfctParticle& p = particles_[0];
    p.colNo = 0;
    // Without the reset in here the index would stay at 1 and the new ring would start with the
    // red of 41.
    EfctParticleRenderInitParticle(&rw_, &p);
    p.timer = 0.0f;
    ringCalls.clear();
    // Called directly and not through Render, so that the particle goes in exactly as the start
    // left it.
    EfctParticleRenderWorkRender(&rw_, nullptr, &p, 1);
    ASSERT_EQ(ringCalls.size(), 1u);
    EXPECT_EQ(ringCalls[0].rings[0].back.r, 40);
}

TEST_F(GroundSonicTest, OrientationByNormType) {
    // A frame-less work takes the unit frame: up +y, forward +z.
    zuMat m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    // A translation by 100 in x, held in the fourth row. The rotation part is the identity.
    m.m[3][0] = 100.0f;
    const struct {
        // 0 uses the unit frame for both axes, 1 takes the velocity as the normal and 2 takes it
        // as the forward axis. An empty vector marks the axis that is derived, which is checked
        // further down.
        u8 normType;
        zuFVec normal, at;
    } cases[] = {
        {0, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}},
        {1, {0.0f, 0.0f, 5.0f, 0.0f}, {}},
        {2, {}, {0.0f, 0.0f, 5.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        rec_->d.normType = c.normType;
        Create();
        ringCalls.clear();
        Render(1, 0.0f, &m);
        ASSERT_EQ(ringCalls.size(), 1u);
        const Ring& r = ringCalls[0].rings[0];
        EXPECT_FLOAT_EQ(r.pos.x, 101.0f) << "the position follows the local matrix";
        if (c.normType != 2) {
            EXPECT_FLOAT_EQ(r.normal.y, c.normal.y);
            EXPECT_FLOAT_EQ(r.normal.z, c.normal.z);
        }
        if (c.normType != 1) {
            EXPECT_FLOAT_EQ(r.at.y, c.at.y);
            EXPECT_FLOAT_EQ(r.at.z, c.at.z);
        }
        if (c.normType != 0) {
            // The other axis is perpendicular to the untransformed velocity.
            const zuFVec& o = c.normType == 1 ? r.at : r.normal;
            // The velocity is (0, 0, 5), so its dot product with the derived axis is just z * 5,
            // and 0 means a right angle.
            EXPECT_NEAR(o.z * 5.0f, 0.0f, 1e-5f);
        }
        // The work is set up anew for each case, so the old one is released first.
        EfctParticleRenderWorkDestroy(&rw_);
    }
}

}  // namespace
