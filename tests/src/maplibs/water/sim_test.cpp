// Water surface simulation: flat water stays flat, drops and their damping,
// drops at the edge with and without wrap, the interpolated rate, pinned
// points, normals and the sizes a surface accepts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "src/maplibs/water/zu_water.h"
#include "zu/sys/zu_memory.h"

namespace {

using collision::Vector3;

class WaterSim : public testing::Test {
protected:
    void SetUp() override {
        zuInitHeap();
        blocks = zuMemBlockCount();
        w = new zuWaterVU1;
    }
    void TearDown() override {
        delete w;
        EXPECT_EQ(zuMemBlockCount(), blocks);
    }
    // Every display point's velocity against a table of expected values
    // (absent points 0).
    void ExpectVelocities(const std::map<std::pair<int, int>, float>& want) {
        for (int v = 0; v < w->GetStepV(); v++) {
            for (int u = 0; u < w->GetStepU(); u++) {
                auto it = want.find({u, v});
                EXPECT_FLOAT_EQ(w->GetVelocity(u, v), it == want.end() ? 0.0f : it->second) << u << ", " << v;
            }
        }
    }
    zuWaterVU1* w = nullptr;
    int blocks = 0;
};

TEST_F(WaterSim, FlatWaterStaysFlatWithAverageZero) {
    for (bool interp : {false, true}) {
        ASSERT_TRUE(w->Create(8, 6, 10.0f, interp));
        w->SetTransmissionSpeed(0.7f);
        for (int i = 0; i < 20; i++) w->Simulate(1.0f / 30.0f);
        for (int v = 0; v < 6; v++)
            for (int u = 0; u < 8; u++) EXPECT_EQ(w->GetHeight(u, v), 0.0f);
        EXPECT_EQ(w->m_fAvgHeight, 0.0f);
        Vector3 n;
        w->GetNormal(3, 3, n);
        EXPECT_FLOAT_EQ(n[1], -1.0f) << "world y points down";
    }
}

TEST_F(WaterSim, DropKicksVelocitiesAndTheStepDampsThem) {
    ASSERT_TRUE(w->Create(8, 6, 10.0f, false));
    w->Drop(3, 2, 2.0f, false);
    ExpectVelocities({{{3, 2}, 2.0f}, {{2, 2}, 2.0f}, {{4, 2}, 2.0f}, {{3, 1}, 2.0f}, {{3, 3}, 2.0f},
                      {{2, 1}, 1.0f}, {{4, 1}, 1.0f}, {{2, 3}, 1.0f}, {{4, 3}, 1.0f}});
    EXPECT_EQ(w->GetHeight(3, 2), 0.0f) << "heights move only with a step";
    w->Simulate(0.0f);
    EXPECT_FLOAT_EQ(w->GetHeight(3, 2), 2.0f * 0.98f);
    EXPECT_FLOAT_EQ(w->GetHeight(4, 3), 1.0f * 0.98f);
    // The sum of height + velocity over the interior, over all W x H points.
    const float sum = 5 * 2.0f * 0.98f + 4 * 1.0f * 0.98f;
    EXPECT_NEAR(w->m_fAvgHeight, sum / (12 * 8), 1e-6f);
    // The ripple spreads: a point two away moves at the next step.
    EXPECT_EQ(w->GetHeight(5, 2), 0.0f);
    w->Simulate(0.0f);
    EXPECT_GT(w->GetHeight(5, 2), 0.0f);
}

TEST_F(WaterSim, DropAtTheCornerWrapsOrPilesOnTheEdge) {
    ASSERT_TRUE(w->Create(8, 6, 10.0f, false));
    const float f = 2.0f;
    w->Drop(0, 0, f, true);
    ExpectVelocities({{{0, 0}, f}, {{1, 0}, f}, {{0, 1}, f}, {{7, 0}, f}, {{0, 5}, f},
                      {{1, 1}, f / 2}, {{7, 5}, f / 2}, {{1, 5}, f / 2}, {{7, 1}, f / 2}});
    ASSERT_TRUE(w->Create(8, 6, 10.0f, false));
    w->Drop(0, 0, f, false);
    ExpectVelocities({{{0, 0}, 3.5f * f}, {{1, 0}, 1.5f * f}, {{0, 1}, 1.5f * f}, {{1, 1}, 0.5f * f}});
}

TEST_F(WaterSim, InterpolationStepsAtTheTransmissionSpeed) {
    ASSERT_TRUE(w->Create(8, 6, 10.0f, true));
    w->SetTransmissionSpeed(0.5f);
    w->Drop(3, 2, 1.0f, false);
    // A step every second call; the shown heights move halfway each call.
    const float want[] = {0.0f, 0.0f, 0.49f, 0.98f};
    for (float h : want) {
        w->Simulate(5.0f);   // the frame time plays no part
        EXPECT_FLOAT_EQ(w->GetHeight(3, 2), h);
    }
}

TEST_F(WaterSim, ADamagedSpeedTakesAtMostALimitedNumberOfStepsAFrame) {
    ASSERT_TRUE(w->Create(8, 6, 10.0f, true));
    // Huge, infinite and NaN speeds: each frame returns, the heights stay finite.
    for (float speed : {1.0e30f, INFINITY, NAN, 40.25f}) {
        w->SetTransmissionSpeed(speed);
        w->Drop(3, 2, 1.0f, false);
        for (int i = 0; i < 3; i++) w->Simulate(0.0f);
        EXPECT_TRUE(std::isfinite(w->GetHeight(3, 2))) << speed;
    }
}

TEST_F(WaterSim, PinnedPointStaysAtZero) {
    ASSERT_TRUE(w->Create(8, 6, 10.0f, false));
    w->SetMask(3, 2, true);
    EXPECT_NE(w->Mask(3, 2), 0u);
    EXPECT_EQ(w->Mask(4, 2), 0u);
    w->SetHeight(3, 2, 5.0f);
    for (int i = 0; i < 3; i++) {
        w->Drop(3, 2, 4.0f, false);
        w->Simulate(0.0f);
        EXPECT_EQ(w->GetHeight(3, 2), 0.0f);
        EXPECT_EQ(w->GetVelocity(3, 2), 0.0f);
    }
    EXPECT_NE(w->GetHeight(4, 2), 0.0f) << "its neighbours ripple";
    w->SetMask(3, 2, false);
    EXPECT_EQ(w->Mask(3, 2), 0u);
}

// A pinned point's height before the step reaches all four neighbours alike,
// and only then is cleared.
TEST_F(WaterSim, NeighboursOfAPinnedPointSeeItsHeightBeforeTheStep) {
    ASSERT_TRUE(w->Create(8, 6, 10.0f, false));
    w->SetMask(3, 2, true);
    w->SetHeight(3, 2, 8.0f);
    w->Simulate(0.0f);
    EXPECT_EQ(w->GetHeight(3, 2), 0.0f);
    const float want = 8.0f * 0.25f * 0.25f;
    for (auto [u, v] : {std::pair{2, 2}, std::pair{4, 2}, std::pair{3, 1}, std::pair{3, 3}})
        EXPECT_FLOAT_EQ(w->GetHeight(u, v), want) << u << ", " << v;
    EXPECT_NEAR(w->m_fAvgHeight, 4 * want / (12 * 8), 1e-6f) << "the pinned point adds nothing";
}

TEST_F(WaterSim, NormalFollowsTheSlope) {
    ASSERT_TRUE(w->Create(8, 6, 2.0f, false));
    // Heights rising by 1 per column (world z): the normal leans back along z.
    std::vector<float> table(8 * 6);
    for (int v = 0; v < 6; v++)
        for (int u = 0; u < 8; u++) table[static_cast<size_t>(v * 8 + u)] = static_cast<float>(u);
    w->SetHeightTable(table.data(), 0.5f);
    EXPECT_EQ(w->GetHeight(4, 1), 2.0f);
    Vector3 n;
    w->GetNormal(3, 2, n);
    const float l = std::sqrt(2.0f * 2.0f + 3.0f * 3.0f);   // (0, -2, 6 * 0.5)
    EXPECT_NEAR(n[0], 0.0f, 1e-6f);
    EXPECT_NEAR(n[1], -2.0f / l, 1e-6f);
    EXPECT_NEAR(n[2], 3.0f / l, 1e-6f);
}

TEST_F(WaterSim, SizesAndTables) {
    EXPECT_EQ(w->GetStepU(), 64);
    ASSERT_TRUE(w->Create(0, -1, 3.0f, false)) << "non-positive sizes keep 64 x 64";
    EXPECT_EQ(w->m_stepMeshU, 68);
    EXPECT_EQ(w->m_stepMeshV, 66);
    EXPECT_EQ(w->m_numVertex, 68 * 66);
    EXPECT_FALSE(w->Create(6, 4, 1.0f, false)) << "rows must be whole quadwords";
    ASSERT_TRUE(w->Create(4, 4, 1.0f, false));
    EXPECT_EQ(w->GetHeightSafety(-1, 0), 0.0f);
    EXPECT_EQ(w->GetHeightSafety(0, 4), 0.0f);
    w->SetHeight(3, 3, 7.0f);
    EXPECT_EQ(w->GetHeightSafety(3, 3), 7.0f);
    // A mask copy larger than the table stops at its end.
    std::vector<unsigned char> big(4096, 0xFF);
    unsigned char* src = static_cast<unsigned char*>(zuMalloc(4096));
    std::memcpy(src, big.data(), big.size());
    w->CopyMaskTable(src, 4096);
    zuFree(src);
    EXPECT_NE(w->Mask(3, 3), 0u);
}

}  // namespace
