// The plate renderer against a recording plate builder: batches, the
// per-particle random values drawn at start and the keys handed over.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_p_r_plate.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_spad.h"
#include "src/sys/s_main.h"
#include "tests/src/game/draw/draw_fixture.h"
#include "zu/sys/zu_memory.h"

namespace {

// One plate as the builder received it. The values are copies, normal included, so they can be
// read after the batch's work area is gone.
struct Plate {
    zuFVec normal;
    float width, radius, amp, dir, sheeta;
    u32 rgba;
};
// One inner list per builder call, so its length is the size of that batch.
std::vector<std::vector<Plate>> plateCalls;

}  // namespace

extern "C" EfctGifPacket* __wrap__Z29EfctParticlePlatePacketSetNewP15PlatePacketWorki(PlatePacketWork* w, int n) {
    std::vector<Plate> c;
    // normal is an array of pointers and is dereferenced here, while the other arrays hold the
    // values themselves.
    for (int i = 0; i < n; i++)
        c.push_back(Plate{*w->normal[i], w->width[i], w->radius[i], w->amp[i], w->dir[i], w->sheeta[i], w->rgba[i]});
    plateCalls.push_back(c);
    return &w->gifPacket;
}

namespace {

struct PlateRecord {
    EfctParticlePlateInitData d;
    EfctPlateFloatKey width[1], height[1], radius[1], amp[1];
    EfctRGBAKey color[1];
};

class PlateTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // The count is taken after DrawTest::SetUp and checked before DrawTest::TearDown, so
        // blocks held by the base fixture do not disturb it.
        heap_ = zuMemBlockCount();
        EfctSpadStackInit();
        EfctFrameWorkCreate();
        InitRand(3);
        plateCalls.clear();
        rec_ = static_cast<PlateRecord*>(zuMalloc(sizeof(PlateRecord)));
        std::memset(rec_, 0, sizeof *rec_);
        EfctParticlePlateInitData& d = rec_->d;
        d.flg = 0x4000;   // untextured
        rec_->width[0] = {0, 0, 0.0f, 4.0f};
        rec_->height[0] = {0, 0, 0.0f, 2.0f};
        rec_->radius[0] = {0, 0, 0.0f, 1.0f};
        rec_->amp[0] = {0, 0, 0.0f, 10.0f};
        rec_->color[0] = {ANIM_KEY_INTERFLAT, 0.0f, 255, 255, 255, 128};
        d.width.set(rec_->width);
        d.height.set(rec_->height);
        d.radius.set(rec_->radius);
        d.amp.set(rec_->amp);
        d.widthKeyNums = d.heightKeyNums = d.radiusKeyNums = d.ampKeyNums = 1;
        d.colorKey.set(rec_->color);
        d.colorKeyNums = 1;
        // The mesh has two segments each way. The wrapped builder does not use them, so they do
        // not affect what is recorded.
        d.w_seg = d.h_seg = 2;
        init_.type = EFCT_P_PLATE;
        frame_ = EfctFrameCreate();
    }
    void TearDown() override {
        // The tear-down runs against the order of SetUp: the renderer before the record and frame
        // it was given, and the frame before the frame work. A test may already have destroyed the
        // render work, so a second destroy has to do nothing.
        EfctParticleRenderWorkDestroy(&rw_);
        zuFree(rec_);
        EfctFrameDestroy(frame_);
        EfctFrameWorkDestroy();
        EXPECT_EQ(EfctSpadStackDepth(), 0);
        EXPECT_EQ(zuMemBlockCount(), heap_) << "engine heap blocks left";
        DrawTest::TearDown();
    }
    void Create() {
        init_.renderInitData.set(&rec_->d);
        EfctParticleRenderWorkInit(&rw_, &init_, frame_, 128);
    }
    // n particles started through the render work; fade 0 for the first `clear`.
    void Start(int n, int clear = 0) {
        // The vector gets its full size before any links are made. Growing it later could move the
        // particles and leave the next pointers dangling.
        particles_.assign(static_cast<size_t>(n), EfctParticle{});
        for (int i = 0; i < n; i++) {
            EfctParticle& p = particles_[static_cast<size_t>(i)];
            p.fadeAlpha = i < clear ? 0 : 255;
            p.baseScale = 512;
            // The length of 2 is deliberate input for the normal test: a normal taken from the
            // velocity shows z = 2 if it is passed on without being normalised.
            p.vel = zuFVec{0.0f, 0.0f, 2.0f, 0.0f};
            p.next = i + 1 < n ? &particles_[static_cast<size_t>(i + 1)] : nullptr;
            EfctParticleRenderInitParticle(&rw_, &p);
        }
    }
    void Render() {
        EfctParticleRenderWorkRender(&rw_, nullptr, particles_.empty() ? nullptr : particles_.data(),
                                     static_cast<int>(particles_.size()));
    }
    PlateRecord* rec_ = nullptr;
    EfctFrame* frame_ = nullptr;
    EfctParticleRenderInitData init_{};
    EfctParticleRenderWork rw_{};
    std::vector<EfctParticle> particles_;
    int heap_ = 0;
};

TEST_F(PlateTest, BatchesOf80CountingTransparentPlates) {
    Create();
    ASSERT_NE(rw_.renderFunc, nullptr);
    const struct {
        int n, clear;
        // The third case has nothing visible and still expects 80 and 1, so a transparent plate
        // uses up a place in its batch.
        std::vector<size_t> sizes;
    } cases[] = {{80, 0, {80}}, {81, 0, {80, 1}}, {81, 81, {80, 1}}};
    for (const auto& c : cases) {
        plateCalls.clear();
        Start(c.n, c.clear);
        Render();
        std::vector<size_t> got;
        for (const auto& k : plateCalls) got.push_back(k.size());
        EXPECT_EQ(got, c.sizes) << c.n << " plates, " << c.clear << " transparent";
    }
}

TEST_F(PlateTest, RandomDistanceAndBowInHundredths) {
    rec_->d.radiusRand = 0.5f;
    rec_->d.ampRand = 0.0f;
    Create();
    Start(400);
    // The start values lie outside the possible range, so the first particle replaces both.
    s16 lo = 1000, hi = -1000;
    for (const EfctParticle& p : particles_) {
        lo = std::min(lo, p.paramRand[2]);
        hi = std::max(hi, p.paramRand[2]);
        EXPECT_EQ(p.paramRand[0], 0);
    }
    EXPECT_EQ(lo, 0);
    // A spread of 0.5 is 50 hundredths with the upper end left out, so the values run from 0 to
    // 49. Finding both ends depends on 400 draws and the fixed seed.
    EXPECT_EQ(hi, 49);
    Render();
    // 400 plates in batches of 80 make five calls.
    ASSERT_EQ(plateCalls.size(), 5u);
    const EfctParticle& p = particles_[0];
    EXPECT_FLOAT_EQ(plateCalls[0][0].radius, 1.0f + static_cast<float>(p.paramRand[2]) * 0.01f);
    EXPECT_FLOAT_EQ(plateCalls[0][0].amp, 1.0f);   // key 10 x 0.1
    EXPECT_FLOAT_EQ(plateCalls[0][0].width, 4.0f);
}

TEST_F(PlateTest, DirectionIsClampedWithTheRecordLeftAsItIs) {
    const struct {
        float base, rand;
        // Directions are stored in hundredths of a radian. 90 degrees is 157.08 and is cut to 157.
        // A base of 400 ends at 628, which is 360 degrees, and -3 ends at 0.
        s16 dir;
    } cases[] = {{400.0f, -5.0f, 628}, {90.0f, 0.0f, 157}, {-3.0f, 0.0f, 0}};
    for (const auto& c : cases) {
        rec_->d.dir_base = c.base;
        rec_->d.dir_rand = c.rand;
        Create();
        Start(1);
        EXPECT_EQ(rec_->d.dir_base, c.base) << "the shared record is not written";
        EXPECT_EQ(rec_->d.dir_rand, c.rand);
        EXPECT_EQ(particles_[0].paramRand[1], c.dir) << "base " << c.base;
        // The next pass creates into the same rw_, so the old work has to be released first or its
        // blocks would be left on the heap.
        EfctParticleRenderWorkDestroy(&rw_);
    }
    // A spread of 30 degrees keeps the direction within 90 +- 30.
    rec_->d.dir_base = 90.0f;
    rec_->d.dir_rand = 30.0f;
    Create();
    Start(200);
    for (const EfctParticle& p : particles_) {
        // 60 degrees is 104.7 hundredths of a radian, cut to 104, and 120 degrees is 209.4, which
        // stays below 210.
        EXPECT_GE(p.paramRand[1], 104);
        EXPECT_LE(p.paramRand[1], 210);
    }
}

TEST_F(PlateTest, NormalByNormType) {
    const struct {
        u8 normType;
        // Type 0 gives the up vector (0, 1, 0), while type 1 hands over the particle's velocity
        // (0, 0, 2) with its length kept.
        float y, z;
    } cases[] = {{0, 1.0f, 0.0f}, {1, 0.0f, 2.0f}};
    for (const auto& c : cases) {
        rec_->d.normType = c.normType;
        Create();
        plateCalls.clear();
        Start(1);
        Render();
        ASSERT_EQ(plateCalls.size(), 1u);
        EXPECT_FLOAT_EQ(plateCalls[0][0].normal.y, c.y);
        EXPECT_FLOAT_EQ(plateCalls[0][0].normal.z, c.z);
        EfctParticleRenderWorkDestroy(&rw_);
    }
}

TEST_F(PlateTest, MissingKeysOrFrameDrawNothing) {
    rec_->d.ampKeyNums = 0;
    Create();
    EXPECT_EQ(rw_.renderFunc, nullptr);
    EfctParticleRenderWorkDestroy(&rw_);
    rec_->d.ampKeyNums = 1;
    init_.renderInitData.set(&rec_->d);
    // Create passes frame_, so the work is set up directly here to give it a null frame with a
    // complete set of keys.
    EfctParticleRenderWorkInit(&rw_, &init_, nullptr, 8);
    EXPECT_EQ(rw_.renderFunc, nullptr) << "no frame to take the up vector from";
}

}  // namespace
