/*
 * Checks how the map camera is kept out of level geometry. The fixture builds a small BSP map,
 * passes it through its binary form and installs it as the static root that the camera queries
 * read. The tests then sweep from a target towards a wanted camera place, or ask for a slide
 * around the target when that way is blocked. Queries made before the map is bound must report no
 * collision. A separate group checks the pitch and yaw steps on plain direction vectors.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "src/game/g_map_camera_collision.h"
#include "src/game/g_map_hit.h"
#include "tools/lib/bsp_builder.h"

using collision::Vector3;

namespace {

constexpr float kPi = 3.14159265358979f;

// A floor with a wall at x = 200 facing -x (both camera-blocking) and, when
// asked, a wall at z = 60 facing -z; bound from its BSP file.
class MapCameraCollision : public testing::Test {
protected:
    // Call this at most once per test, since a second call would overwrite file_ and leak the
    // first buffer. The ASSERT leaves only this function, not the calling test.
    void Bind(bool side_wall, int side_attr = mk::BSP_WALL) {
        collision::CPrimitiveGroup* g = mk::FloorWithWall();
        if (side_wall) {
            auto* q = new collision::CQuad(Vector3(-500, 0, 60), Vector3(500, 0, 60), Vector3(500, -300, 60),
                                           Vector3(-500, -300, 60));
            g->AddPrimitive(mk::BspTag(q, 500, side_attr));
        }
        collision::CBspNode* built = mk::BuildBspTree(g);
        std::vector<uint8_t> file = mk::BspFile(built);
        mk::DeleteBspTree(built);
        file_ = mk::HeapCopy(file);
        ASSERT_TRUE(collision::CBspNode::CheckBinary(file_, static_cast<int>(file.size())));
        HitManager::m_pBspRoot = collision::CBspNode::MakeBspTreeFromBinary(file_, nullptr);
    }
    void TearDown() override {
        // The root is static and outlives the fixture, so it is cleared before the buffer its tree
        // was made from is freed.
        HitManager::m_pBspRoot = nullptr;
        zuFree(file_);
    }
    unsigned char* file_ = nullptr;
};

zuFVec V(float x, float y, float z) { return zuFVec{x, y, z, 1}; }

}  // namespace

TEST_F(MapCameraCollision, CorrectPosition) {
    const zuFVec target = V(0, -100, 0);
    zuFVec pos = V(400, -100, 0);
    EXPECT_EQ(gMapCameraCorrectPosition1(nullptr, &target, &target, &pos), 0) << "no map collision";
    EXPECT_EQ(pos.x, 400);
    Bind(false);
    // Up is -y, and a blocked camera stops 17.5 short of the surface: 200 - 17.5 = 182.5 at the
    // wall and y = -17.5 above the floor. A wanted x of 180 lies inside that limit, so it comes
    // back unchanged with 0.
    struct Case {
        const char* what;
        zuFVec wanted;
        int ret;
        zuFVec result;
    } cases[] = {
        {"open space", V(-150, -100, 30), 0, V(-150, -100, 30)},
        {"through the wall", V(400, -100, 0), 1, V(200 - 17.5f, -100, 0)},
        {"down into the floor", V(0, 100, 0), 1, V(0, -17.5f, 0)},
        {"stopping before the wall", V(180, -100, 0), 0, V(180, -100, 0)},
    };
    for (const Case& c : cases) {
        zuFVec p = c.wanted;
        EXPECT_EQ(gMapCameraCorrectPosition1(nullptr, &target, &target, &p), c.ret) << c.what;
        EXPECT_NEAR(p.x, c.result.x, 1e-3f) << c.what;
        EXPECT_NEAR(p.y, c.result.y, 1e-3f) << c.what;
        EXPECT_NEAR(p.z, c.result.z, 1e-3f) << c.what;
    }
}

TEST_F(MapCameraCollision, NonCameraPrimitivesDoNotBlock) {
    Bind(true, MAP_HIT_ATTRIBUTE_HIT);
    const zuFVec target = V(0, -100, 0);
    // The way to z = 200 crosses the side wall at z = 60, so only that wall's attribute lets the
    // camera through.
    zuFVec p = V(0, -100, 200);
    EXPECT_EQ(gMapCameraCorrectPosition1(nullptr, &target, &target, &p), 0);
}

TEST_F(MapCameraCollision, TraceSlidesAroundTheTarget) {
    const zuFVec target = V(0, -100, 0), current = V(150, -100, 0), ideal = V(250, -100, 40);
    zuFVec via = V(9, 9, 9);
    float pitch = 9, yaw = 9;
    EXPECT_EQ(gMapCameraTraceTarget(nullptr, &target, &current, &ideal, &via, &pitch, &yaw), 0);
    EXPECT_EQ(via.x, 9);
    Bind(false);
    const zuFVec open = V(100, -100, 40);
    EXPECT_EQ(gMapCameraTraceTarget(nullptr, &target, &current, &open, &via, &pitch, &yaw), 0);
    EXPECT_EQ(yaw, 9) << "nothing written without a hit";
    // Blocked by the wall: the slide keeps only its sideways part (along z).
    ASSERT_EQ(gMapCameraTraceTarget(nullptr, &target, &current, &ideal, &via, &pitch, &yaw), 1);
    // The wanted move from current is (100, 0, 40). Dropping its part along the target-to-current
    // line, here x, leaves (0, 0, 40), which ends at (150, -100, 40).
    EXPECT_NEAR(via.x, 150, 1e-3f);
    EXPECT_NEAR(via.y, -100, 1e-3f);
    EXPECT_NEAR(via.z, 40, 1e-3f);
    // Headings from the target to ideal and to via, measured from +z. The yaw step is half their
    // difference, about (1.310 - 1.412) / 2 = -0.051.
    const float a = std::atan2(250.0f, 40.0f), b = std::atan2(150.0f, 40.0f);
    EXPECT_NEAR(yaw, 0.5f * (b - a), 1e-5f);
    EXPECT_NEAR(pitch, 0, 1e-6f);
}

TEST_F(MapCameraCollision, TraceStopsWhereTheSlideIsBlocked) {
    Bind(true);
    // The slide would run to z = 80 at x = 150, but the side wall at z = 60 cuts it short. Pitch
    // is passed as null because either angle output may be left out.
    const zuFVec target = V(0, -100, 0), current = V(150, -100, 0), ideal = V(250, -100, 80);
    zuFVec via;
    float yaw = 0;
    ASSERT_EQ(gMapCameraTraceTarget(nullptr, &target, &current, &ideal, &via, nullptr, &yaw), 1);
    EXPECT_NEAR(via.x, 150, 1e-3f);
    EXPECT_NEAR(via.z, 60 - 17.5f, 1e-3f) << "the second sweep's stopping point";
}

// Straight above the target the orbit has no sideways direction.
TEST_F(MapCameraCollision, TraceWithoutSidewaysRoomAnswersZero) {
    Bind(false);
    // The whole move is along the target-to-current line, so removing that part leaves a zero
    // vector; normalising it would give NaN.
    const zuFVec target = V(0, -100, 0), current = V(0, -200, 0), ideal = V(0, 200, 0);
    zuFVec via = V(9, 9, 9);
    float pitch = 9, yaw = 9;
    EXPECT_EQ(gMapCameraTraceTarget(nullptr, &target, &current, &ideal, &via, &pitch, &yaw), 0);
    EXPECT_FALSE(std::isnan(via.x));
    EXPECT_EQ(yaw, 9);
}

// Yaw steps are half the turn (90 degrees gives pi / 4), pitch steps a quarter (45 degrees up
// gives pi / 16).
TEST(MapCameraAngles, PitchAndYawSteps) {
    const zuFVec north = {0, 0, 1, 0}, south = {0, 0, -1, 0}, east = {1, 0, 0, 0};
    const zuFVec up_north = {0, -0.70710678f, 0.70710678f, 0};
    float pitch = 9, yaw = 9;
    calculate_pitch_and_yaw(&north, &south, nullptr, &yaw);
    EXPECT_NEAR(yaw, kPi / 2, 1e-6f) << "opposite: the direct difference's sign";
    EXPECT_EQ(pitch, 9) << "no pitch asked";
    calculate_pitch_and_yaw(&south, &north, nullptr, &yaw);
    EXPECT_NEAR(yaw, -kPi / 2, 1e-6f);
    calculate_pitch_and_yaw(&north, &east, nullptr, &yaw);
    EXPECT_NEAR(yaw, kPi / 4, 1e-6f);
    calculate_pitch_and_yaw(&east, &north, nullptr, &yaw);
    EXPECT_NEAR(yaw, -kPi / 4, 1e-6f);
    yaw = 9;
    calculate_pitch_and_yaw(&north, &up_north, &pitch, nullptr);
    EXPECT_NEAR(pitch, kPi / 16, 1e-6f);
    EXPECT_EQ(yaw, 9) << "no yaw asked";
    // The pitch is taken in the plane of src whatever its heading.
    const zuFVec up_east = {0.70710678f, -0.70710678f, 0, 0};
    calculate_pitch_and_yaw(&east, &up_east, &pitch, nullptr);
    EXPECT_NEAR(pitch, kPi / 16, 1e-6f);
}
