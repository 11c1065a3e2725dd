// The spark renderer against a recording packet builder: what reaches the
// builder per batch, the render state and the texture picks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_p_r_spark.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "tests/src/game/efct/renderers/record_fixture.h"

namespace {

// One builder call with its arrays copied, so that a test can read them after the renderer has
// reused or dropped its own.
struct Call {
    std::vector<zuFVec> normal, pos;
    std::vector<float> upperSheeta, lowerSheeta, upperH, upperFStartH, lowerH, lowerFStartH, sSheeta;
    std::vector<u32> rgba;
    std::vector<u64> tag;
    int texFlg;
};
// Filled by the wrapped functions below and read by the tests; SetUp empties them, as they live on
// from test to test.
std::vector<Call> calls;
std::vector<unsigned> zbufMasks;
int uploads;
EfctCtrl2DObj fakeObj;

}  // namespace

extern "C" {
// Logs the first n entries of each named array and returns the packet as it came, so nothing is
// added to it. The unnamed vector array is not kept.
EfctGifPacket* __wrap__Z21EfctSparkPacketSetNewP13EfctGifPacketPK6zuFVecS3_PKfS5_S5_S5_S5_S5_S5_S3_PKjjPKmi(
    EfctGifPacket* pk, const zuFVec* normal, const zuFVec* pos, const float* upperSheeta, const float* lowerSheeta,
    const float* upperH, const float* upperFStartH, const float* lowerH, const float* lowerFStartH,
    const float* sSheeta, const zuFVec*, const u32* rgba, u32 n, const u64* tag, int texFlg) {
    Call c;
    c.normal.assign(normal, normal + n);
    c.pos.assign(pos, pos + n);
    c.upperSheeta.assign(upperSheeta, upperSheeta + n);
    c.lowerSheeta.assign(lowerSheeta, lowerSheeta + n);
    c.upperH.assign(upperH, upperH + n);
    c.upperFStartH.assign(upperFStartH, upperFStartH + n);
    c.lowerH.assign(lowerH, lowerH + n);
    c.lowerFStartH.assign(lowerFStartH, lowerFStartH + n);
    c.sSheeta.assign(sSheeta, sSheeta + n);
    c.rgba.assign(rgba, rgba + n);
    c.tag.assign(tag, tag + n);
    c.texFlg = texFlg;
    calls.push_back(c);
    return pk;
}
// The tag carries the texture id, so a test can tell from it which object was picked: object 2 has
// texture 10 + 2 = 12 and so the tag 0x100C.
u64 __wrap__Z21EfctTexTransferGetTagP13EfctGifPacketj(EfctGifPacket*, u32 texid) {
    uploads++;
    return 0x1000u + texid;
}
u64 __wrap__Z22gGraphicGetZBufferMaskj(unsigned mask) {
    zbufMasks.push_back(mask);
    return mask;
}
// Every work shares the one static object and destroying it frees nothing, so the 2D data leaves
// the fixture's heap count alone.
EfctCtrl2DObj* __wrap__Z19EfctCtrl2DObjCreatePKc(const char*) { return &fakeObj; }
EfctCtrl2DObj* __wrap__Z20EfctCtrl2DObjDestroyP13EfctCtrl2DObj(EfctCtrl2DObj* o) { return o; }
void __wrap__Z22EfctCtrl2DCheckRefreshP13EfctCtrl2DObj(EfctCtrl2DObj*) {}
u32 __wrap__Z24EfctCtrl2DGetObjectTexIDP13EfctCtrl2DObji(EfctCtrl2DObj*, int o) { return 10u + static_cast<u32>(o); }
int __wrap__Z24EfctCtrl2DGetSTAnimData4P13EfctCtrl2DObjififfP6zuFVec(EfctCtrl2DObj*, int, float, int, float, float,
                                                                     zuFVec* st) {
    *st = zuFVec{0.0f, 0.0f, 1.0f, 1.0f};
    return 1;
}
}

namespace {

// The spark record and its key arrays.
struct Record {
    EfctSparkInitData d;
    EfctSparkHKeyData topH[1], bottomH[1];
    EfctSparkSheetaKeyData topS[1], bottomS[1];
    EfctRGBAKey color[1];
    EfctAnimKey anim[3];
    char name[8];
};

class SparkTest : public RecordRenderTest<Record> {
protected:
    void SetUp() override {
        // The base makes and zeroes rec_, so it has to run before the record is filled.
        RecordRenderTest::SetUp();
        calls.clear();
        zbufMasks.clear();
        uploads = 0;
        std::memset(&fakeObj, 0, sizeof fakeObj);
        fakeObj.obj_num = 3;
        EfctSparkInitData& d = rec_->d;
        d.flg = 2;   // untextured
        // Top and bottom values differ in both heights and angles, so a mix-up of the two shows in
        // what the builder gets.
        rec_->topH[0] = {0, 0, 0.0f, 4.0f, 3.0f};
        rec_->bottomH[0] = {0, 0, 0.0f, 8.0f, 6.0f};
        rec_->topS[0] = {0, 0, 0.0f, 90.0f};
        rec_->bottomS[0] = {0, 0, 0.0f, 180.0f};
        rec_->color[0] = {ANIM_KEY_INTERFLAT, 0.0f, 255, 128, 64, 128};
        rec_->anim[0] = {ANIM_KEY_INTERFLAT, 0.0f, 0, 0, 0.0f, 0.0f};
        rec_->anim[1] = {ANIM_KEY_INTERFLAT, 1.0f, 1, 0, 0.0f, 0.0f};
        rec_->anim[2] = {ANIM_KEY_INTERFLAT, 2.0f, 2, 0, 0.0f, 0.0f};
        std::strcpy(rec_->name, "spk");
        d.topH.set(rec_->topH);
        d.bottomH.set(rec_->bottomH);
        d.topSheeta.set(rec_->topS);
        d.bottomSheeta.set(rec_->bottomS);
        d.colorKey.set(rec_->color);
        d.topHKeyNums = d.bottomHKeyNums = d.topSheetaKeyNums = d.bottomSheetaKeyNums = 1;
        d.colorKeyNums = 1;
        d.animNoKey.set(rec_->anim);
        d.animNoKeyNums = 3;
        d.texDataName.set(rec_->name);
        init_.type = EFCT_P_SPARK;
    }
    void Create() { RecordRenderTest::Create(128); }
    // n particles in one render list, all drawn unless `fade` says otherwise.
    void Render(int n, zuMat* lMat = nullptr, std::vector<u8> fade = {}) {
        RenderList(n, lMat, [&](EfctParticle& p, int i) {
            // A particle past the end of fade gets 255, so an empty vector makes the whole list
            // opaque.
            p.fadeAlpha = i < static_cast<int>(fade.size()) ? fade[static_cast<size_t>(i)] : 255;
            p.vel = zuFVec{1.0f, 0.0f, 0.0f, 0.0f};
            p.cRot = 128;
        });
    }
};

// A spark of fade 0 is skipped before it is counted into a batch: 90 with 2 transparent fill one
// batch of 88, where counting them would open a second. An empty list makes no call.
TEST_F(SparkTest, BatchesOf88AndZeroAlphaTakesNoSlot) {
    Create();
    ASSERT_NE(rw_.renderFunc, nullptr);
    const struct {
        int n;
        int zeros;   // leading particles of fade 0
        std::vector<size_t> sizes;
    } cases[] = {{88, 0, {88}}, {89, 0, {88, 1}}, {90, 2, {88}}, {89, 1, {88}}, {0, 0, {}}};
    for (const auto& c : cases) {
        calls.clear();
        std::vector<u8> fade(static_cast<size_t>(c.n), 255);
        // For n 90 and zeros 2 this clears entries 89 and 88.
        for (int i = 0; i < c.zeros; i++) fade[static_cast<size_t>(c.n - 1 - i)] = 0;   // the list ends on them
        Render(c.n, nullptr, fade);
        std::vector<size_t> got;
        for (const Call& k : calls) got.push_back(k.rgba.size());
        EXPECT_EQ(got, c.sizes) << c.n << " sparks, " << c.zeros << " transparent";
    }
}

// The set-up's top heights 4 and 3 come out as the lower 8 and 6, its bottom heights 8 and 6 as
// the upper 16 and 12. The angles cross over in the same way: 90 degrees from the top goes to the
// lower ring, 180 from the bottom to the upper.
TEST_F(SparkTest, TopKeysFeedTheLowerRingAndScaleFollowsTheParticle) {
    Create();
    Render(1);
    ASSERT_EQ(calls.size(), 1u);
    const Call& c = calls[0];
    // baseScale 1024 doubles the radii; angles reach the builder in radians.
    EXPECT_FLOAT_EQ(c.lowerH[0], 8.0f);
    EXPECT_FLOAT_EQ(c.lowerFStartH[0], 6.0f);
    EXPECT_FLOAT_EQ(c.upperH[0], 16.0f);
    EXPECT_FLOAT_EQ(c.upperFStartH[0], 12.0f);
    EXPECT_NEAR(c.lowerSheeta[0], 1.5707963f, 1e-5f);
    EXPECT_NEAR(c.upperSheeta[0], 3.1415927f, 1e-5f);
    EXPECT_FLOAT_EQ(c.sSheeta[0], 0.5f);
    // Red sits in the lowest byte and alpha in the highest, 0x804080FF in all; fade 255 leaves the
    // key's alpha of 128 as it is.
    EXPECT_EQ(c.rgba[0], 0x80u << 24 | 64u << 16 | 128u << 8 | 255u);
}

// Bit 0 of flg lets depth be written, giving mask 0, and bit 1 turns texturing off. A textured
// render uploads all 3 objects of fakeObj once, though both particles here are at age 0 and use
// the same one.
TEST_F(SparkTest, DepthWritesAndTexturingFollowTheFlags) {
    const struct {
        u32 flg;
        unsigned mask;
        int texFlg, uploads;
    } cases[] = {{2, 1, 0, 0}, {3, 0, 0, 0}, {0, 1, 1, 3}, {1, 0, 1, 3}};
    for (const auto& c : cases) {
        rec_->d.flg = c.flg;
        // The record is changed before the work is made from it, and the logs are cleared after
        // that, so only the render's calls count.
        Create();
        zbufMasks.clear();
        calls.clear();
        uploads = 0;
        Render(2);
        EXPECT_EQ(zbufMasks, std::vector<unsigned>{c.mask}) << "flg " << c.flg;
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].texFlg, c.texFlg) << "flg " << c.flg;
        EXPECT_EQ(uploads, c.uploads) << "one upload per object, none untextured";
        EfctParticleRenderWorkDestroy(&rw_);
    }
}

// Vectors are rows times the matrix. The velocity (1, 0, 0) becomes (0, 1, 0), and the position
// (1, 2, 3) becomes (-2 + 10, 1 + 20, 3 + 30) = (8, 21, 33). Were the shift added to the direction
// too, its x would be 10 rather than 0.
TEST_F(SparkTest, LocalMatrixTurnsTheDirectionButMovesOnlyThePosition) {
    Create();
    // A quarter turn about z (x to y) and a shift of (10, 20, 30).
    zuMat m = {};
    m.m[0][1] = 1.0f;
    m.m[1][0] = -1.0f;
    m.m[2][2] = 1.0f;
    m.m[3][0] = 10.0f;
    m.m[3][1] = 20.0f;
    m.m[3][2] = 30.0f;
    m.m[3][3] = 1.0f;
    Render(1, &m);
    ASSERT_EQ(calls.size(), 1u);
    const zuFVec n = calls[0].normal[0], p = calls[0].pos[0];
    EXPECT_FLOAT_EQ(n.x, 0.0f);
    EXPECT_FLOAT_EQ(n.y, 1.0f);
    EXPECT_FLOAT_EQ(n.z, 0.0f);
    EXPECT_FLOAT_EQ(p.x, 8.0f);
    EXPECT_FLOAT_EQ(p.y, 21.0f);
    EXPECT_FLOAT_EQ(p.z, 33.0f);
}

// dispNo holds the particle's current key and noIndex its object. The render takes both as its
// starting point and writes them back, so each case sets them before the call and checks them
// after it.
TEST_F(SparkTest, AnimationKeysPickTheObjectByAge) {
    rec_->d.flg = 0;
    Create();
    // Keys at 0, 1, 2 s with objects 0, 1, 2: an age on a key's time stays on
    // the earlier key but the last key's time takes it; past the last key the
    // particle keeps its key and object; the key never goes back.
    const struct {
        float age;
        u8 startKey, startObj;
        int key, obj;
    } cases[] = {{0.5f, 0, 0, 0, 0}, {1.0f, 0, 0, 0, 0}, {1.5f, 0, 0, 1, 1}, {2.0f, 0, 0, 2, 2},
                 {0.5f, 1, 1, 1, 1}, {3.0f, 1, 1, 1, 1}, {3.0f, 0, 2, 0, 2}};
    for (const auto& c : cases) {
        calls.clear();
        // A fresh particle each round, so that no key or object carries over; it is built here
        // because Render would not set the age.
        particles_.assign(1, EfctParticle{});
        EfctParticle& p = particles_[0];
        p.fadeAlpha = 255;
        p.baseScale = 512;
        p.timer = c.age;
        p.dispNo = c.startKey;
        p.noIndex = c.startObj;
        EfctParticleRenderWorkRender(&rw_, nullptr, particles_.data(), 1);
        EXPECT_EQ(p.dispNo, c.key) << "age " << c.age;
        EXPECT_EQ(p.noIndex, c.obj) << "age " << c.age;
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].tag[0], 0x1000u + 10u + static_cast<u64>(c.obj));
    }
}

// The record is judged when the work is made: renderFunc stays null, and rendering such a work
// makes no builder call. The textured cases also set flg to 0, because the set-up's value 2 draws
// untextured.
TEST_F(SparkTest, MissingKeysOrObjectsDrawNothing) {
    const struct {
        const char* what;
        void (*spoil)(EfctSparkInitData&);
    } cases[] = {
        {"no top height keys", [](EfctSparkInitData& d) { d.topHKeyNums = 0; }},
        {"no bottom angle keys", [](EfctSparkInitData& d) { d.bottomSheetaKeyNums = 0; }},
        {"no colour keys", [](EfctSparkInitData& d) { d.colorKeyNums = 0; }},
        {"textured without animation keys", [](EfctSparkInitData& d) { d.flg = 0, d.animNoKeyNums = 0; }},
        {"textured without 2D data", [](EfctSparkInitData& d) { d.flg = 0, d.texDataName.addr = 0; }},
    };
    for (const auto& c : cases) {
        // Kept whole and put back after the round, so that each case spoils an otherwise complete
        // record.
        const EfctSparkInitData saved = rec_->d;
        c.spoil(rec_->d);
        Create();
        EXPECT_EQ(rw_.renderFunc, nullptr) << c.what;
        calls.clear();
        Render(3);
        EXPECT_TRUE(calls.empty()) << c.what;
        EfctParticleRenderWorkDestroy(&rw_);
        rec_->d = saved;
    }
}

}  // namespace
