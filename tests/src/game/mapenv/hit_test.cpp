// Map hits over a floor, a step and walls: the walk check (steps, wall
// slides, edges of the map), filters with the special bit, result order,
// event and shadow checks, and hit elements that do not fit refused.
#include "env_fixture.h"
#include "src/game/g_map_hit.h"

using namespace mk;

namespace {

constexpr u32 GROUND = MAP_HIT_ATTRIBUTE_HIT | MAP_HIT_ATTRIBUTE_GROUND;
constexpr u32 WALL = MAP_HIT_ATTRIBUTE_HIT | MAP_HIT_ATTRIBUTE_WALL;

class MapHit : public testing::Test {
protected:
    void SetUp() override {
        zuInitHeap();
        DarInit();
        gMapHitInit();
    }
    void TearDown() override {
        gMapHitRelease();
        archive.reset();
        DarQuit();
    }
    void Bind(const std::vector<HitQuad>& quads) { Bind(BuildHits(quads)); }
    void Bind(const Bytes& b) {
        // Release comes before the reset, so that the module lets go of the old tree before its
        // memory is freed.
        gMapHitRelease();
        archive.reset();
        archive = envtest::Entry(800, b, &data);
        gMapHitBindBinary(data);
    }
    // A floor at y 0 from x -100 to 100 (material 3), a step 15 high from x
    // 100 to 200 with its riser, and a wall at x = -50.
    void Steps(u32 wall_attr = WALL) {
        // Up is negative y, so the step's -15 is a height of 15. The last floor argument is the
        // material; the walk check returns it plus 1, which leaves 0 to mean that there is no
        // ground.
        Bind({HitFloor(-100, -100, 100, 100, 0, GROUND, 3), HitFloor(100, -100, 200, 100, -15, GROUND, 4),
              HitWallX(100, -100, 100, 0, -15, WALL), HitWallX(-50, -100, 100, 0, -100, wall_attr)});
    }
    std::unique_ptr<envtest::Archive> archive;
    void* data = nullptr;
};

// The riser at x 100 carries the wall attribute and lies right across the path, yet a step of 15
// does not stop the walk.
TEST_F(MapHit, WalkClimbsAStep) {
    Steps();
    zuFVec pre = {90, 0, 0, 1}, want = {110, 0, 0, 1}, out = {};
    EXPECT_EQ(gMapHitWalkCheck(&out, &want, &pre, 5.0f), 5) << "the step's material + 1";
    EXPECT_FLOAT_EQ(out.x, 110.0f);
    EXPECT_FLOAT_EQ(out.y, -15.0f) << "standing on the step";
    EXPECT_FLOAT_EQ(out.z, 0.0f);
}

// The wall at x -50 stops the move from -20 to -80. With radius 5 and a gap of 0.1 the result may
// not go below x -44.9. The return value is the floor's material 3 plus 1.
TEST_F(MapHit, WalkIntoAWallSlidesAlongIt) {
    Steps();
    zuFVec pre = {-20, 0, 0, 1}, want = {-80, 0, 30, 1}, out = {};
    EXPECT_EQ(gMapHitWalkCheck(&out, &want, &pre, 5.0f), 4);
    EXPECT_GE(out.x, -50.0f + 5.0f + 0.1f) << "kept off the wall";
    EXPECT_LT(out.x, -44.0f);
    // The wanted z was only 30, so the slide is more than dropping the x part: movement stopped by
    // the wall is carried on along it.
    EXPECT_GT(out.z, 40.0f) << "the movement along the wall goes on";
    EXPECT_FLOAT_EQ(out.y, 0.0f);
}

// The step ends at x 200, so nothing lies under x 260. The 7s in out show that a failed walk
// writes no position.
TEST_F(MapHit, WalkOffTheMapLeavesThePosition) {
    Steps();
    zuFVec pre = {190, -15, 0, 1}, want = {260, -15, 0, 1}, out = {7, 7, 7, 7};
    EXPECT_EQ(gMapHitWalkCheck(&out, &want, &pre, 5.0f), 0);
    EXPECT_EQ(out.x, 7.0f);
    EXPECT_EQ(out.y, 7.0f);
}

TEST_F(MapHit, SpecialHitsAndTheIgnoreFlag) {
    // The wall is special; the floor is special ground.
    Bind({HitFloor(-100, -100, 100, 100, 0, GROUND | MAP_HIT_ATTRIBUTE_SPECISL_HIT, 1),
          HitWallX(-50, -100, 100, 0, -100, WALL | MAP_HIT_ATTRIBUTE_SPECISL_HIT)});
    zuFVec pre = {-20, 0, 0, 1}, want = {-80, 0, 0, 1}, out = {};
    EXPECT_EQ(gMapHitWalkCheck(&out, &want, &pre, 5.0f), 2);
    EXPECT_GT(out.x, -50.0f) << "the wall blocks while special hits count";
    // Any non-zero value switches special hits off for walls; 7 also shows that the setter does
    // not reduce it to 0 or 1.
    gMapHitSetIgnoreSpecialHitFlag(7);
    EXPECT_EQ(gMapHitGetIgnoreSpecialHitFlag(), 7u) << "kept as given";
    EXPECT_EQ(gMapHitWalkCheck(&out, &want, &pre, 5.0f), 2) << "special ground is still ground";
    EXPECT_FLOAT_EQ(out.x, -80.0f) << "the special wall is ignored";
    // The path runs from x -40 to -60 halfway up the wall at -50. The point query obeys the same
    // flag as the walk: no hit while it is set, one hit after it is cleared.
    zuFVec from = {-40, -50, 0, 1}, across = {-20, 0, 0, 0};
    EXPECT_EQ(gMapHitDetectByPoint(&from, &across, gMapHitGetCallbackFunc(MAP_HIT_CALLBACK_WALL)), 0);
    gMapHitSetIgnoreSpecialHitFlag(0);
    EXPECT_EQ(gMapHitDetectByPoint(&from, &across, gMapHitGetCallbackFunc(MAP_HIT_CALLBACK_WALL)), 1);
}

TEST_F(MapHit, NearestResultAndSortedOrder) {
    // The point passes the lower floor (20 away) first in table order, the
    // shelf (10 away) second.
    Bind({HitFloor(-100, -100, 100, 100, 0, GROUND, 0), HitFloor(-10, -10, 10, 10, -10, GROUND, 0)});
    // The point falls from y -20 to 10, so it crosses the shelf at -10 and the floor at 0 in a
    // single query, and both are kept as results.
    zuFVec pos = {0, -20, 0, 1}, velo = {0, 30, 0, 0};
    ASSERT_EQ(gMapHitDetectByPoint(&pos, &velo, gMapHitGetCallbackFunc(MAP_HIT_CALLBACK_GROUND)), 1);
    ASSERT_EQ(gMapHitGetResultNum(), 2);
    HitResult r = {};
    gMapHitGetResultFromIndex(&r, 0);
    EXPECT_FLOAT_EQ(r.vecPoint.y, 0.0f) << "table order before sorting";
    // Rank 0 is found without sorting; the next rank is asked for only after gMapHitSortResult.
    gMapHitGetResultNear(&r, 0);
    EXPECT_FLOAT_EQ(r.vecPoint.y, -10.0f) << "the nearest even unsorted";
    EXPECT_FLOAT_EQ(r.fDist, 10.0f);
    gMapHitSortResult();
    gMapHitGetResultNear(&r, 1);
    EXPECT_FLOAT_EQ(r.vecPoint.y, 0.0f) << "second nearest after sorting";

    // A query without a velocity answers 0 and leaves the results.
    EXPECT_EQ(gMapHitDetectByPoint(&pos, nullptr, gMapHitGetCallbackFunc(MAP_HIT_CALLBACK_GROUND)), 0);
    EXPECT_EQ(gMapHitDetectBySphere(&pos, 3.0f, nullptr, gMapHitGetCallbackFunc(MAP_HIT_CALLBACK_GROUND)), 0);
    EXPECT_EQ(gMapHitGetResultNum(), 2);
    // Indexes outside the results copy nothing.
    HitResult keep = {};
    keep.fDist = 123.0f;
    // Two results are held, so 2 is the first index past them; the marker in fDist has to survive
    // both calls.
    gMapHitGetResultNear(&keep, 2);
    gMapHitGetResultFromIndex(&keep, -1);
    EXPECT_EQ(keep.fDist, 123.0f);
    gMapHitResultClear();
    EXPECT_EQ(gMapHitGetResultNum(), 0);
}

// Areas a and b meet at x 0 and share event 4, so a sphere of radius 5 at the origin touches both,
// but the event is reported once. Area c lies under the same spot with event 9 and stays a result
// of its own.
TEST_F(MapHit, EventAreasOncePerEventAndShadowReceivers) {
    HitQuad a = HitFloor(-10, -10, 0, 10, -1, MAP_HIT_ATTRIBUTE_EVENT);
    HitQuad b = HitFloor(0, -10, 10, 10, -1, MAP_HIT_ATTRIBUTE_EVENT);
    HitQuad c = HitFloor(-10, -10, 10, 10, -2, MAP_HIT_ATTRIBUTE_EVENT);
    a.event_id = b.event_id = 4;
    c.event_id = 9;
    HitQuad shade = HitFloor(50, -10, 70, 10, 0, MAP_HIT_ATTRIBUTE_SHADOW);
    Bind({a, b, c, shade});
    zuFVec pos = {0, 0, 0, 1};
    ASSERT_EQ(gMapHitCheckEvent(&pos, 5.0f), 1);
    ASSERT_EQ(gMapHitGetResultNum(), 2) << "area 4 once, area 9 once";
    HitResult r;
    gMapHitGetResultFromIndex(&r, 0);
    EXPECT_EQ(r.m_pId->vell.event_id, 4u);
    gMapHitGetResultFromIndex(&r, 1);
    EXPECT_EQ(r.m_pId->vell.event_id, 9u);
    zuFVec far = {300, 0, 0, 1};
    EXPECT_EQ(gMapHitCheckEvent(&far, 5.0f), 0);

    // The receiver spans x 50 to 70 at y 0. From y -2 it is 2 below and found, from y -3 it is out
    // of reach, and x 0 lies beside it.
    zuFVec near = {60, -2, 0, 1}, beside = {0, 0, 0, 1}, high = {60, -3, 0, 1};
    EXPECT_EQ(gMapHitCheckShadow(&near), 1) << "a receiver 2 below";
    EXPECT_EQ(gMapHitCheckShadow(&high), 0) << "the test reaches 2.5 below";
    EXPECT_EQ(gMapHitCheckShadow(&beside), 0);
}

// The results fit v - 2 * ratio * (v . n) * n. Here v . n is -4, so ratio 1 turns y from 4 to 4 -
// 8 = -4, and ratio 0.5 gives 4 - 4 = 0, which leaves only the movement along the surface.
TEST_F(MapHit, ReflectionAndUnboundQueries) {
    HitResult r = {};
    r.vecNormal = {0, -1, 0, 0};
    float v[3] = {3, 4, 0}, out[3];
    gMapHitResultGetReflection(&r, out, v, 1.0f);
    EXPECT_FLOAT_EQ(out[1], -4.0f);
    gMapHitResultGetReflection(&r, out, v, 0.5f);
    EXPECT_FLOAT_EQ(out[0], 3.0f);
    EXPECT_FLOAT_EQ(out[1], 0.0f) << "ratio 0.5 slides";

    zuFVec pos = {0, -5, 0, 1}, velo = {0, 10, 0, 0}, out2 = {1, 2, 3, 4};
    // Nothing is bound from here on, so each query has to answer zero or null without a tree to
    // walk.
    EXPECT_EQ(gMapHitDetectByPoint(&pos, &velo, gMapHitGetCallbackFunc(0)), 0);
    EXPECT_EQ(gMapHitWalkCheck(&out2, &pos, &pos, 5.0f), 0);
    EXPECT_EQ(gMapHitCheckEvent(&pos, 5.0f), 0);
    EXPECT_EQ(gMapHitCheckShadow(&pos), 0);
    // Callback numbers out of range on either side give null.
    EXPECT_EQ(gMapHitGetCallbackFunc(6), nullptr);
    EXPECT_EQ(gMapHitGetCallbackFunc(-1), nullptr);
    EXPECT_EQ(gMapHitAttachCylinder(&pos, 10.0f, 2.0f), nullptr);
}

TEST_F(MapHit, ElementsThatDoNotHoldTheirTreeAreRefused) {
    Bytes good = BuildHits({HitFloor(-10, -10, 10, 10, 0, GROUND, 0)});
    Bytes lie = good;
    const s32 far = 1 << 20;
    // The offset becomes 1048576, far beyond this small element. The node starts after a 16-byte
    // head, and the field sits 12 bytes into it.
    std::memcpy(&lie[16 + 12], &far, 4);   // the node's primitives past the file
    Bytes cut(good.begin(), good.begin() + 64);
    for (const Bytes& b : {lie, cut}) {
        Bind(b);
        zuFVec pos = {0, -5, 0, 1}, velo = {0, 10, 0, 0};
        EXPECT_EQ(gMapHitDetectByPoint(&pos, &velo, gMapHitGetCallbackFunc(MAP_HIT_CALLBACK_GROUND)), 0);
        // A refused element leaves no root, so later queries cannot follow its offsets.
        EXPECT_EQ(HitManager::m_pBspRoot, nullptr);
    }
    // The undamaged element binds, so the refusals above are due to the damage and do not last.
    Bind(good);
    EXPECT_NE(HitManager::m_pBspRoot, nullptr);
}

}  // namespace
