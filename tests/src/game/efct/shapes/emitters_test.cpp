// Ring, shell, bone, weapon, null, camera-space and grid emitters.
#include <algorithm>
#include <cmath>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_e_bone.h"
#include "src/game/efct/efct_e_camera.h"
#include "src/game/efct/efct_e_fog.h"
#include "src/game/efct/efct_e_donuts.h"
#include "src/game/efct/efct_e_grid.h"
#include "src/game/efct/efct_e_null.h"
#include "src/map3d/m3_view.h"
#include "zu/misc/zu_imath.h"
#include "zu/scene/zu_scene.h"
#include "tests/src/game/efct/shapes/shapes_fixture.h"

namespace shapes {
namespace {

constexpr float EPS = 1e-3f;

float Len(const zuFVec& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A ring from a single key at time 0, so radii and heights do not change with time. points is
// given only for type 26, which goes round in order; the other types leave it 0.
mk::EmitterDesc Ring(s16 type, float r1, float r2, float h1, float h2, s16 points = 0) {
    return Shape(type, std::vector<EfctDonutsEmitterKey>{{0, 0.0f, r1, r2, h1, h2, 65535}}, 0, points);
}

TEST_F(ShapeTest, RingDirectionsFollowTheBand) {
    struct Case {
        const char* what;
        mk::EmitterDesc e;
        zuFVec dir;     // expected direction of a unit speed; x, z checked only when the point's angle is known
        bool radial;    // the direction lies along (c, 0, s) of the birth angle (sign in dir.x)
    };
    // The order of the two heights sets the direction: for the cylinder 0 to 3 points along +y and
    // 3 to 0 along -y, for DONUTS3 the same pairs mean inward and outward. With equal heights,
    // radii 0.0005 apart still count as a circle, whose particles go along -y.
    const Case cases[] = {
        {"circle", Ring(3, 2.0f, 2.0005f, 1.0f, 1.0f), {0.0f, -1.0f, 0.0f, 0.0f}, false},
        {"cylinder up", Ring(3, 2.0f, 2.0f, 0.0f, 3.0f), {0.0f, 1.0f, 0.0f, 0.0f}, false},
        {"cylinder down", Ring(3, 2.0f, 2.0f, 3.0f, 0.0f), {0.0f, -1.0f, 0.0f, 0.0f}, false},
        {"DONUTS7 circle", Ring(26, 1.0f, 1.0f, 0.0f, 0.0f, 4), {0.0f, -1.0f, 0.0f, 0.0f}, false},
        {"DONUTS3 inward", Ring(5, 2.0f, 2.0f, 0.0f, 3.0f), {-1.0f, 0.0f, 0.0f, 0.0f}, true},
        {"DONUTS3 outward", Ring(5, 2.0f, 2.0f, 3.0f, 0.0f), {1.0f, 0.0f, 0.0f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        EfctEmitterWork* ew = Emitter(c.e);
        ASSERT_NE(ew, nullptr) << c.what;
        for (int i = 0; i < 20; i++) {
            zuFVec pos, vel;
            ASSERT_EQ(Emit(ew, &pos, &vel), 1) << c.what;
            if (c.radial) {
                // The birth angle is read back from the position: at x 1.2 and z 1.6, r is 2 and
                // the inward direction is (-0.6, -0.8). The radial cases have a radius of 2, so r
                // is never 0.
                const float r = std::sqrt(pos.x * pos.x + pos.z * pos.z);
                EXPECT_NEAR(vel.x, c.dir.x * pos.x / r, EPS) << c.what;
                EXPECT_NEAR(vel.z, c.dir.x * pos.z / r, EPS) << c.what;
                EXPECT_NEAR(vel.y, 0.0f, EPS) << c.what;
            } else {
                EXPECT_NEAR(vel.x, c.dir.x, EPS) << c.what;
                EXPECT_NEAR(vel.y, c.dir.y, EPS) << c.what;
                EXPECT_NEAR(vel.z, c.dir.z, EPS) << c.what;
            }
        }
    }
}

TEST_F(ShapeTest, RingPointsAndZeroVectors) {
    // DONUTS2 on the axis: no direction, only the emitter's own velocity.
    EfctEmitterWork* axis = Emitter(Ring(4, 0.0f, 0.0f, 0.0f, 2.0f));
    // Added on top of the shape's own direction. The axis offers none, so the speed of 3 passed
    // below must leave no trace and z stays 5.
    axis->vel = {0.0f, 0.0f, 5.0f, 0.0f};
    zuFVec pos, vel;
    ASSERT_EQ(Emit(axis, &pos, &vel, 3.0f), 1);
    EXPECT_FLOAT_EQ(vel.x, 0.0f);
    EXPECT_FLOAT_EQ(vel.y, 0.0f);
    EXPECT_FLOAT_EQ(vel.z, 5.0f);
    // DONUTS5 with both speed factors 0.
    EfctEmitterWork* still = Emitter(Shape(8, std::vector<EfctDonuts5EmitterKey>{{0, 0.0f, 1.0f, 3.0f, 0.0f, 1.0f, 0.0f, 0.0f, 65535}}));
    still->vel = {1.0f, 2.0f, 3.0f, 0.0f};
    ASSERT_EQ(Emit(still, &pos, &vel, 4.0f), 1);
    EXPECT_FLOAT_EQ(vel.x, 1.0f);
    EXPECT_FLOAT_EQ(vel.y, 2.0f);
    EXPECT_FLOAT_EQ(vel.z, 3.0f);
    // DONUTS7 goes round in order: angles 0, 1024, 2048, 3072, then 0 again.
    EfctEmitterWork* seq = Emitter(Ring(26, 2.0f, 2.0f, 0.0f, 0.0f, 4));
    const float want[5][2] = {{2, 0}, {0, 2}, {-2, 0}, {0, -2}, {2, 0}};
    for (const auto& w : want) {
        ASSERT_EQ(Emit(seq, &pos, &vel), 1);
        EXPECT_NEAR(pos.x, w[0], EPS);
        EXPECT_NEAR(pos.z, w[1], EPS);
    }
    // Without points there is no order to follow: no birth.
    mk::EmitterDesc none = Ring(26, 2.0f, 2.0f, 0.0f, 0.0f, 0);
    EXPECT_EQ(Emit(Emitter(none), &pos, &vel), 0);
}

TEST_F(ShapeTest, RingInOrderCountsTheStoredSixteenBits) {
    // 260 points: the second birth 1/260 of a turn on (table angle 15), not
    // a quarter as the count's low byte (4) would place it; 256 points emit.
    zuFVec pos, vel;
    // A turn is 4096 table steps, and 4096 / 260 = 15.75 is cut to 15. zuCos and zuSin give 16384
    // for 1, hence the division in the checks.
    EfctEmitterWork* many = Emitter(Ring(26, 2.0f, 2.0f, 0.0f, 0.0f, 260));
    ASSERT_EQ(Emit(many, &pos, &vel), 1);
    ASSERT_EQ(Emit(many, &pos, &vel), 1);
    EXPECT_NEAR(pos.x, 2.0f * static_cast<float>(zuCos(15)) / 16384.0f, EPS);
    EXPECT_NEAR(pos.z, 2.0f * static_cast<float>(zuSin(15)) / 16384.0f, EPS);
    // Two births are already done, so this brings the total to 260 and the next one is back at the
    // first point.
    for (int i = 2; i < 260; i++) ASSERT_EQ(Emit(many, &pos, &vel), 1);
    ASSERT_EQ(Emit(many, &pos, &vel), 1);   // round again at angle 0
    EXPECT_NEAR(pos.x, 2.0f, EPS);
    EXPECT_NEAR(pos.z, 0.0f, EPS);
    // 256 is 0x100: its low byte alone is 0, and that would read as no points and no birth.
    EXPECT_EQ(Emit(Emitter(Ring(26, 2.0f, 2.0f, 0.0f, 0.0f, 256)), &pos, &vel), 1);
}

TEST_F(ShapeTest, LocalRingParticlesStayInTheEmitterFrame) {
    mk::EmitterDesc e = Ring(3, 2.0f, 2.0f, 0.0f, 3.0f);
    EfctEmitterWork* ew = Emitter(e);
    ew->emitterFrame->matrix.v[3] = {100.0f, 0.0f, 0.0f, 1.0f};
    EfctFrameUpdateObjects(ew->emitterFrame);
    ew->vel = {0.0f, 0.0f, 7.0f, 0.0f};
    zuFVec pos, vel;
    // Born local, the ring is centred on 0 in the emitter's frame; born with the flag 0 further
    // down, it is centred on x = 100 in the world.
    ASSERT_EQ(Emit(ew, &pos, &vel, 1.0f, 1), 1);
    EXPECT_NEAR(std::sqrt(pos.x * pos.x + pos.z * pos.z), 2.0f, EPS);
    EXPECT_FLOAT_EQ(vel.z, 7.0f);
    ASSERT_EQ(Emit(ew, &pos, &vel, 1.0f, 0), 1);
    EXPECT_NEAR(std::sqrt((pos.x - 100.0f) * (pos.x - 100.0f) + pos.z * pos.z), 2.0f, EPS);
}

TEST_F(ShapeTest, ShellShrinkingMovesInward) {
    EfctSpecialSphereEmitterKey k{};
    k.r1 = 3.0f;
    k.r2 = 1.0f;
    k.yRate = 1.0f;
    k.rand = 65535;
    EfctEmitterWork* ew = Emitter(Shape(13, std::vector<EfctSpecialSphereEmitterKey>{k}));
    for (int i = 0; i < 20; i++) {
        zuFVec pos, vel;
        ASSERT_EQ(Emit(ew, &pos, &vel, 2.0f), 1);
        const float r = Len(pos);
        EXPECT_TRUE(r >= 1.0f - EPS && r <= 3.0f + EPS) << r;
        EXPECT_NEAR(vel.x, -2.0f * pos.x / r, EPS);
    }
}

TEST_F(ShapeTest, ShellKeysInterpolateEveryValue) {
    // Two interpolated keys of nine values each: halfway, radii 2 and y
    // squashed to half.
    EfctSpecialSphereEmitterKey a{}, b{};
    a.interType = b.interType = 1;
    b.time = 2.0f;
    a.r1 = a.r2 = 1.0f;
    b.r1 = b.r2 = 3.0f;
    a.yRate = 1.0f;
    b.yRate = 0.0f;
    a.rand = b.rand = 65535;
    EfctEmitterWork* ew = Emitter(Shape(13, std::vector<EfctSpecialSphereEmitterKey>{a, b}));
    for (int i = 0; i < 20; i++) {
        zuFVec pos, vel;
        ASSERT_EQ(Emit(ew, &pos, &vel, 1.0f, 1, 1.0f), 1);
        // At time 1 of 2 the radii are halfway from 1 to 3 and yRate halfway from 1 to 0. Doubling
        // y undoes the squash, so a point at the top, with y = 1, measures 2 again.
        EXPECT_NEAR(std::sqrt(pos.x * pos.x + (2.0f * pos.y) * (2.0f * pos.y) + pos.z * pos.z), 2.0f, EPS);
    }
}

// ---- bones ----

class BoneTest : public ShapeTest {
protected:
    // A bone emitter bound to a character through a record of the entries.
    EfctEmitterWork* Bound(const std::vector<EfctBoneInfo>& entries, char version, float rate, u8 birthType = 0) {
        mk::BoneInfoDesc d;
        d.version = version;
        d.entries = entries;
        info_ = static_cast<EfctBoneInfoHeader*>(Place(mk::BuildBoneInfoRecord(d)));
        // The record is marked as unserialized and its table address set by hand; the entries lie
        // straight behind the header. Both have to be in place before SetSCP binds the emitter to
        // the record.
        info_->unserialized = 1;
        info_->boneInfoTable.set(entries.empty() ? nullptr : reinterpret_cast<EfctBoneInfo*>(info_ + 1));
        EfctEmitterWork* ew = Emitter(Shape(1, std::vector<EfctBoneEmitterKey>{{0, 0.0f, rate, 0}}, birthType));
        EfctBoneEmitterSetSCP(ew, info_, Chara());
        return ew;
    }
    EfctBoneInfoHeader* info_ = nullptr;
};

TEST_F(BoneTest, AnglesOfVersionZeroAndOne) {
    world.nodes = {{0, {0, 0, 0, 1}}, {1, {0, 0, 0, 1}}, {2, {0, 10, 0, 1}}};
    // Version 0, an empty range: every particle on one line at sheeta_s.
    EfctEmitterWork* line = Bound({{2, 1, 1.0f, 0.0f, 0.0f}}, 0, 2.0f);
    // The first birth sets the reference. The angle itself stays open; the checks ask only that
    // all births share it and that the circle has the radius 1 times 2 = 2.
    float xs = 0.0f;
    for (int i = 0; i < 20; i++) {
        zuFVec pos, vel;
        ASSERT_EQ(Emit(line, &pos, &vel, 1.0f, 0), 1);
        if (i == 0) xs = pos.x;
        EXPECT_NEAR(pos.x, xs, EPS);
        EXPECT_NEAR(std::sqrt(pos.x * pos.x + pos.z * pos.z), 2.0f, EPS);
        EXPECT_TRUE(pos.y >= 0.0f && pos.y <= 10.0f);
    }
    // A reversed range in version 0: every particle at sheeta_e, as the
    // equal range at that angle does.
    EfctEmitterWork* at_e = Bound({{2, 1, 1.0f, 1.0f, 0.0f}}, 0, 2.0f);
    zuFVec pos, vel;
    ASSERT_EQ(Emit(at_e, &pos, &vel, 1.0f, 0), 1);
    EXPECT_NEAR(pos.x, xs, EPS);
    // Version 1, the same empty range: the whole turn.
    EfctEmitterWork* turn = Bound({{2, 1, 1.0f, 0.0f, 0.0f}}, 1, 2.0f);
    float lo = 9.0f, hi = -9.0f;
    for (int i = 0; i < 60; i++) {
        ASSERT_EQ(Emit(turn, &pos, &vel, 1.0f, 0), 1);
        lo = std::fmin(lo, pos.x);
        hi = std::fmax(hi, pos.x);
    }
    // A third of the turn lies below x = -1 and a third above 1, so 60 even draws all but surely
    // reach both.
    EXPECT_LT(lo, -1.0f);
    EXPECT_GT(hi, 1.0f);
}

TEST_F(BoneTest, CoincidentNodesBirthTypesAndEntries) {
    world.nodes = {{0, {0, 0, 0, 1}}, {3, {5, 5, 5, 1}}, {4, {0, 0, 0, 1}}, {5, {0, 4, 0, 1}}};
    // Coincident nodes: P0 + (r rate cos θ, 0, 0).
    EfctEmitterWork* ew = Bound({{3, 3, 2.0f, 0.0f, 0.0f}}, 0, 1.5f);
    zuFVec pos, vel;
    ASSERT_EQ(Emit(ew, &pos, &vel, 1.0f, 0), 1);
    // Two nodes on one spot give no axis to build a circle around, so the offset goes along x: 5 +
    // 2 times 1.5 times cos 0 = 8.
    EXPECT_NEAR(pos.x, 8.0f, EPS);
    EXPECT_NEAR(pos.y, 5.0f, EPS);
    EXPECT_NEAR(pos.z, 5.0f, EPS);
    // Birth types 2 to 4 have no placement on a bone.
    for (u8 birth : {2, 3, 4}) EXPECT_EQ(Emit(Bound({{3, 3, 2.0f, 0, 0}}, 0, 1.0f, birth), &pos, &vel), 0) << +birth;
    // The particle keeps the index of its entry.
    EfctEmitterWork* two = Bound({{3, 3, 1.0f, 0, 0}, {5, 4, 1.0f, 0, 0}}, 0, 1.0f);
    bool seen[2] = {false, false};
    for (int i = 0; i < 40; i++) {
        // Emit returns the entry's index plus one, which leaves 0 free for no birth.
        const int r = Emit(two, &pos, &vel, 1.0f, 0);
        ASSERT_TRUE(r == 1 || r == 2);
        seen[r - 1] = true;
        if (r == 2) {
            // Entry 1 runs between nodes 4 and 5, from y 0 to 4; entry 0 sits at y = 5, so a
            // particle with a wrong index would stand out.
            EXPECT_TRUE(pos.y >= 0.0f && pos.y <= 4.0f);
        }
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    // Binding through the character's model id finds no record: unbound.
    EfctBoneEmitterSetChara(two, 0, Chara());
    EXPECT_EQ(Emit(two, &pos, &vel), 0);
}

TEST_F(BoneTest, RecordsBeyondSixtyFourAreCut) {
    world.nodes = {{0, {0, 0, 0, 1}}};
    std::vector<EfctBoneInfo> many(65, EfctBoneInfo{0, 0, 1.0f, 0, 0});
    // The entry past the limit names node 99, which the world does not have. If it were kept, Emit
    // could return 65, and 200 births give that ample chance.
    many[64] = {99, 99, 1.0f, 0, 0};
    EfctEmitterWork* ew = Bound(many, 0, 1.0f);
    auto* w = static_cast<EfctBoneEmitterWork*>(ew->work);
    EXPECT_EQ(w->childBoneNums, 64);
    for (int i = 0; i < 200; i++) {
        zuFVec pos, vel;
        const int r = Emit(ew, &pos, &vel, 1.0f, 0);
        ASSERT_TRUE(r >= 1 && r <= 64) << r;
    }
}

// ---- nulls ----

class NullTest : public ShapeTest {
protected:
    EfctEmitterWork* Bound(std::vector<s16> nulls, float r = 0.0f) {
        std::vector<EfctBoneInfo> entries;
        for (s16 n : nulls) entries.push_back({n, 0, 0.0f, 0.0f, 0.0f});
        mk::BoneInfoDesc d;
        d.entries = entries;
        auto* info = static_cast<EfctBoneInfoHeader*>(Place(mk::BuildBoneInfoRecord(d)));
        info->unserialized = 1;
        info->boneInfoTable.set(reinterpret_cast<EfctBoneInfo*>(info + 1));
        EfctEmitterWork* ew = Emitter(Shape(22, std::vector<EfctNullEmitterKey>{{0, 0.0f, r, r, 65535, 0}}));
        EfctNullEmitterSetSCP(ew, info, Chara());
        return ew;
    }
    EfctNullEmitterWork* W(EfctEmitterWork* ew) { return static_cast<EfctNullEmitterWork*>(ew->work); }
};

TEST_F(NullTest, SkippedNullsLoseTheirTurn) {
    world.nulls = {{10, {1, 0, 0, 1}}, {11, {2, 0, 0, 1}}, {12, {3, 0, 0, 1}}};
    EfctEmitterWork* ew = Bound({10, 11, 12});
    // The mark and the count are set together: skipNo flags a null by its index, and skipNums is
    // the number of nulls flagged.
    W(ew)->skipNo[1] = 1;
    W(ew)->skipNums = 1;
    // Nulls are taken in turn, and the skipped one still uses up its turn: the births go 1, none,
    // 3, instead of passing straight on to 3.
    const int want[] = {1, 0, 3, 1, 0, 3};
    for (int w : want) {
        zuFVec pos, vel;
        const int r = Emit(ew, &pos, &vel, 1.0f, 0);
        EXPECT_EQ(r, w);
        if (r) {
            // r1 = r2 = 0: on the null, with no direction.
            EXPECT_FLOAT_EQ(pos.x, static_cast<float>(r));
            EXPECT_FLOAT_EQ(vel.x, 0.0f);
        }
    }
    W(ew)->skipNo[0] = W(ew)->skipNo[2] = 1;
    W(ew)->skipNums = 3;
    zuFVec pos, vel;
    // With every null marked the emitter must give up instead of searching for a free one without
    // end.
    for (int i = 0; i < 4; i++) EXPECT_EQ(Emit(ew, &pos, &vel, 1.0f, 0), 0);
}

TEST_F(NullTest, GluedParticlesFollowTheirNull) {
    world.nulls = {{10, {1, 0, 0, 1}}, {11, {2, 0, 0, 1}}};
    EfctEmitterWork* ew = Bound({10, 11}, 0.5f);
    EfctParticle p[2] = {};
    for (int i = 0; i < 2; i++) {
        zuFVec vel;
        const int r = Emit(ew, &p[i].pos, &vel, 1.0f, 0);
        ASSERT_EQ(r, i + 1);
        // Emit counts from 1 and emitterNo from 0; AttachNull uses it to find the null again.
        p[i].emitterNo = static_cast<u8>(r - 1);
    }
    world.nulls[11] = {20, 5, 0, 1};
    EfctNullEmitterParticleAttachNull(ew, p, 2);
    EXPECT_FLOAT_EQ(p[0].pos.x, 1.0f);
    // The births have a radius of 0.5, yet attaching puts the particle on the null itself, with no
    // offset kept.
    EXPECT_FLOAT_EQ(p[1].pos.x, 20.0f);
    EXPECT_FLOAT_EQ(p[1].pos.y, 5.0f);
    // Local particles are glued to the same character-local places they
    // were born at (skeleton node 0 at (0, 3, 0)), not to the world ones.
    world.nodes = {{0, {0, 3, 0, 1}}};
    Chara()->mat.v[3] = {100, 0, 0, 1};
    zuFVec vel;
    // Two births have gone through both nulls, so this third one is back at null 10, which matches
    // the emitterNo 0 that p[0] still has.
    ASSERT_EQ(Emit(ew, &p[0].pos, &vel, 1.0f, 1), 1);
    EfctNullEmitterParticleAttachNull(ew, p, 1);
    EXPECT_FLOAT_EQ(p[0].pos.x, 1.0f);
    // The null's y of 0 less node 0's y of 3 gives -3; the character's shift of 100 must not
    // appear in x.
    EXPECT_FLOAT_EQ(p[0].pos.y, -3.0f);
}

TEST_F(NullTest, RebindingToFewerNullsKeepsTheCounterInTheList) {
    world.nulls = {{10, {1, 0, 0, 1}}, {11, {2, 0, 0, 1}}, {12, {3, 0, 0, 1}}};
    EfctEmitterWork* ew = Bound({10, 11, 12});
    zuFVec pos, vel;
    Emit(ew, &pos, &vel, 1.0f, 0);
    Emit(ew, &pos, &vel, 1.0f, 0);
    // The counter already stands at 2 when the list shrinks to one null, so taken over unchanged
    // it would point past the end.
    ASSERT_EQ(W(ew)->count, 2);
    mk::BoneInfoDesc d;
    d.entries = {{11, 0, 0, 0, 0}};
    auto* info = static_cast<EfctBoneInfoHeader*>(Place(mk::BuildBoneInfoRecord(d)));
    info->unserialized = 1;
    info->boneInfoTable.set(reinterpret_cast<EfctBoneInfo*>(info + 1));
    EfctNullEmitterSetSCP(ew, info, Chara());
    EXPECT_EQ(Emit(ew, &pos, &vel, 1.0f, 0), 1);
    EXPECT_FLOAT_EQ(pos.x, 2.0f);
}

// ---- camera space ----

TEST_F(ShapeTest, CameraAreaDepthAndProjection) {
    sceVu0UnitMatrix(CameraMatrixR()->m);
    zuScene* scene = zu_scene_global_work.current;
    ASSERT_NE(scene, nullptr);
    auto key = [](float w, float h, float dmin, float dmax, float ox) {
        EfctCameraEmitterKey k{};
        k.width = w;
        k.height = h;
        k.dist_min = dmin;
        k.dist_max = dmax;
        k.offset_x = ox;
        return k;
    };
    // A fixed depth, no widening; width 0 puts x at offset_x f.
    scene->projection = 1024.0f;
    EfctEmitterWork* fixed = Emitter(Shape(18, std::vector<EfctCameraEmitterKey>{key(0.0f, 4.0f, 50.0f, 50.0f, 3.0f)}));
    float spread1024 = 0.0f;
    for (int i = 0; i < 50; i++) {
        zuFVec pos, vel;
        ASSERT_EQ(Emit(fixed, &pos, &vel, 1.0f, 0), 1);
        EXPECT_FLOAT_EQ(pos.z, 50.0f);
        EXPECT_FLOAT_EQ(pos.x, 3.0f);
        spread1024 = std::fmax(spread1024, std::fabs(pos.y));
    }
    EXPECT_LE(spread1024, 2.0f);
    // Projection 512 doubles the area (and the offsets).
    scene->projection = 512.0f;
    // The emitter is the one from before, so the projection is read at each birth and not when the
    // emitter is made. The factor is 1024 / 512 = 2: the offset 3 becomes 6 and the bound on y
    // goes from 2 to 4.
    float spread512 = 0.0f;
    for (int i = 0; i < 50; i++) {
        zuFVec pos, vel;
        ASSERT_EQ(Emit(fixed, &pos, &vel, 1.0f, 0), 1);
        EXPECT_FLOAT_EQ(pos.x, 6.0f);
        spread512 = std::fmax(spread512, std::fabs(pos.y));
    }
    EXPECT_GT(spread512, 2.0f);
    EXPECT_LE(spread512, 4.0f);
}

TEST_F(ShapeTest, CameraKeysFollowKeyZeroInterpolation) {
    sceVu0UnitMatrix(CameraMatrixR()->m);
    zuScene* scene = zu_scene_global_work.current;
    scene->projection = 1024.0f;
    auto keys = [](s32 inter0) {
        std::vector<EfctCameraEmitterKey> k(3);
        // Key 1 says the opposite of key 0; key 0 decides.
        k[0].interType = inter0;
        // At time 1.5 the key in force is key 1, so its own flag would swap the two results.
        // Depths are 10, 20 and 30: interpolating gives 25, holding key 1 gives 20.
        k[1].interType = 1 - inter0;
        for (int i = 0; i < 3; i++) {
            k[i].time = static_cast<float>(i);
            k[i].dist_min = k[i].dist_max = 10.0f * static_cast<float>(i + 1);
        }
        return k;
    };
    zuFVec pos, vel;
    EXPECT_EQ(Emit(Emitter(Shape(18, keys(1))), &pos, &vel, 1.0f, 0, 1.5f), 1);
    EXPECT_FLOAT_EQ(pos.z, 25.0f);
    EXPECT_EQ(Emit(Emitter(Shape(18, keys(0))), &pos, &vel, 1.0f, 0, 1.5f), 1);
    EXPECT_FLOAT_EQ(pos.z, 20.0f);
}

TEST_F(ShapeTest, CameraVelocityAndTheGround) {
    // A camera turned to look along world +X: the view's z is world x.
    zuMat* cm = CameraMatrixR();
    sceVu0UnitMatrix(cm->m);
    cm->v[0] = {0, 0, -1, 0};
    cm->v[2] = {1, 0, 0, 0};
    EfctCameraEmitterKey k{};
    k.dist_min = k.dist_max = 20.0f;
    k.vel_z = 1.0f;
    zuFVec pos, vel;
    // Birth type 1 turns the velocity with the camera: vel_z 1 at speed 2 becomes 2 along world x.
    // Type 0, below, leaves it along z.
    ASSERT_EQ(Emit(Emitter(Shape(18, std::vector<EfctCameraEmitterKey>{k}, 1)), &pos, &vel, 2.0f, 0), 1);
    EXPECT_FLOAT_EQ(vel.x, 2.0f);
    EXPECT_FLOAT_EQ(vel.z, 0.0f);
    EXPECT_FLOAT_EQ(pos.x, 20.0f);
    ASSERT_EQ(Emit(Emitter(Shape(18, std::vector<EfctCameraEmitterKey>{k}, 0)), &pos, &vel, 2.0f, 0), 1);
    EXPECT_FLOAT_EQ(vel.z, 2.0f);
    // The ground shape drops the point onto the ground, or gives no birth.
    EfctEmitterWork* ground = Emitter(Shape(17, std::vector<EfctCameraEmitterKey>{k}));
    // world.ground is still false, so the probe hits nothing and no particle is born, yet the
    // clear is counted all the same.
    EXPECT_EQ(Emit(ground, &pos, &vel, 1.0f, 0), 0);
    EXPECT_EQ(world.clears, 1);
    world.ground = true;
    world.groundY = -4000.0f;
    ASSERT_EQ(Emit(ground, &pos, &vel, 1.0f, 0), 1);
    EXPECT_FLOAT_EQ(pos.y, -4000.0f);
    // From -5000 with a reach of 10000 the probe covers y up to 5000, so the ground at -4000 lies
    // within it.
    EXPECT_FLOAT_EQ(world.probeFrom.y, -5000.0f);
    EXPECT_FLOAT_EQ(world.probeReach.y, 10000.0f);
    EXPECT_EQ(world.clears, 2);
}

// The box ignores its cross offsets; its depth offset is the middle of a
// depth drawn at random (none for a depth of 0).
TEST_F(ShapeTest, FogBoxIgnoresItsCrossOffsetsAndDrawsItsDepth) {
    sceVu0UnitMatrix(CameraMatrixR()->m);
    for (float depth : {0.0f, 4.0f}) {
        EfctEmitterWork* ew = Emitter(
            Shape(21, std::vector<EfctFogEmitterKey>{{0, 0.0f, 2.0f, 2.0f, depth, 50.0f, 50.0f, 8.0f, 0, 0, 0}}));
        // With depth 4 around 8, z runs from 6 to 10; with depth 0 it stays at 8, and the spread
        // check reduces to 0 >= 0.
        float zMin = 1e9f, zMax = -1e9f;
        for (int i = 0; i < 20; i++) {
            zuFVec pos, vel;
            ASSERT_EQ(Emit(ew, &pos, &vel, 1.0f, 0), 1);
            EXPECT_TRUE(std::fabs(pos.x) <= 1.0f && std::fabs(pos.y) <= 1.0f);
            zMin = std::min(zMin, pos.z);
            zMax = std::max(zMax, pos.z);
        }
        EXPECT_GE(zMin, 8.0f - depth / 2) << depth;
        EXPECT_LE(zMax, 8.0f + depth / 2) << depth;
        EXPECT_GE(zMax - zMin, depth / 2) << "spread over the depth, " << depth;
        // The cross offset is still held in the emitter; only the placement leaves it out.
        EXPECT_FLOAT_EQ(ew->vec2.x, 50.0f);
    }
}

// ---- grid ----

TEST_F(ShapeTest, GridCellsCapsAndKeys) {
    world.cells = {{0, 0}, {1, 0}, {2, 0}};
    EfctGridEmitterKey k{};
    k.y = 2.0f;
    k.maxNums = 1;
    EfctEmitterWork* ew = Emitter(Shape(25, std::vector<EfctGridEmitterKey>{k}));
    zuFVec pos, vel;
    // No listed cell, no birth.
    EXPECT_EQ(Emit(ew, &pos, &vel, 1.0f, 0), 0);
    for (int c = 0; c < 3; c++) ASSERT_NE(EfctGridEmitterAddGrid(ew, static_cast<short>(c), 0), nullptr);
    // maxNums 1 on three cells: six births, the seventh try none.
    for (int i = 0; i < 6; i++) {
        // With maxNums 1 on three cells, six births amount to two per cell, and y is compared by
        // size because it may be 2 or -2.
        ASSERT_EQ(Emit(ew, &pos, &vel, 3.0f, 0), 1) << i;
        EXPECT_NEAR(std::fabs(pos.y), 2.0f, EPS);
        EXPECT_NEAR(std::fabs(vel.y), 3.0f, EPS);
        EXPECT_TRUE(pos.z >= 0.0f && pos.z <= 30.0f);
    }
    EXPECT_EQ(Emit(ew, &pos, &vel, 1.0f, 0), 0);
    // The update starts the count of births over, so the cap holds between two updates and not for
    // the emitter's life.
    EfctEmitterWorkUpdate(ew, 0.0f);
    EXPECT_EQ(Emit(ew, &pos, &vel, 1.0f, 0), 1);
    // A cell the grid does not have gives no birth.
    world.cells.clear();
    // Only one birth was made since the update, so the cap is not what stops this one.
    EXPECT_EQ(Emit(ew, &pos, &vel, 1.0f, 0), 0);
    // Other birth types emit nothing.
    world.cells = {{0, 0}};
    EfctEmitterWork* edge = Emitter(Shape(25, std::vector<EfctGridEmitterKey>{k}, 1));
    // The cell exists and is listed, so the birth type alone is left as the reason for no birth.
    EfctGridEmitterAddGrid(edge, 0, 0);
    EXPECT_EQ(Emit(edge, &pos, &vel, 1.0f, 0), 0);
}

TEST_F(ShapeTest, GridKeyTimesAreStrict) {
    std::vector<EfctGridEmitterKey> keys(2);
    keys[0] = {0, 0.0f, 1.0f, 5, 0, {}};
    keys[1] = {0, 1.0f, 9.0f, 7, 0, {}};
    float y;
    short maxNums;
    // At exactly 1.0 key 0 still holds; key 1 takes over only once the time is past its own, here
    // at 1.01. The value returned is the key's maxNums.
    EXPECT_EQ(efctGridEmitterGetParam(keys.data(), 2, &y, &maxNums, 1.0f), 5);
    EXPECT_FLOAT_EQ(y, 1.0f);
    EXPECT_EQ(efctGridEmitterGetParam(keys.data(), 2, &y, &maxNums, 1.01f), 7);
    EXPECT_FLOAT_EQ(y, 9.0f);
}

}  // namespace
}  // namespace shapes
