// B-spline paths: parameter mapping, end segments, the nearest-point searches
// and the drawers.
#include <cmath>

#include "mapcam_fixture.h"
#include "src/game/g_bspline.h"
#include "src/gl/gl4zu.h"
#include "tools/lib/mapelem_camera_builder.h"

using mapcam::rec;
using mapcam::V;

namespace {

// A path record in engine memory, as a bound camera block holds it.
struct Path {
    explicit Path(const std::vector<zuFVec>& cv) : bytes(mk::CameraPath(cv)) {}
    const BSpline* get() const { return static_cast<const BSpline*>(bytes.data); }
    mapcam::HeapBytes bytes;
};

// Control vertices 6 apart along x: the curve is x = 6 (1 + t (n - 3)).
std::vector<zuFVec> Line(int n) {
    std::vector<zuFVec> cv;
    for (int i = 0; i < n; i++) cv.push_back(V(6.0f * static_cast<float>(i), 0, 0));
    return cv;
}

zuFVec At(const BSpline* p, float t) {
    zuFVec v = V(-999, -999, -999);
    BSplineGetInterpolatePoint(p, &v, t);
    return v;
}

class BSplineTest : public testing::Test {
protected:
    void SetUp() override { rec = mapcam::Record{}; }
};

}  // namespace

TEST_F(BSplineTest, ParameterMapsOntoSegments) {
    Path four(Line(4)), seven(Line(7));
    const struct {
        const Path* path;
        float t, x;
    } cases[] = {
        {&four, 0.0f, 6.0f}, {&four, 0.3f, 7.8f},  {&four, 1.0f, 12.0f},   // one segment: t is f
        {&seven, 0.0f, 6.0f}, {&seven, 0.5f, 18.0f}, {&seven, 1.0f, 30.0f},  // t = 1: last segment at f = 1
        {&seven, 1.25f, 36.0f},                                           // above 1 stays on the last segment
        {&seven, -5.0f, -114.0f},                                         // far below 0 stays on the first
    };
    for (const auto& c : cases) EXPECT_NEAR(At(c.path->get(), c.t).x, c.x, 1e-4f) << c.t;
    // Parameters beyond any int still evaluate a segment of the record (the
    // fuzz replay, whose inputs are poisoned past their end, checks the reads).
    EXPECT_NE(At(seven.get(), 1e12f).x, -999.0f);
    EXPECT_NE(At(seven.get(), -1e12f).x, -999.0f);

    // The blend weights themselves: one raised vertex.
    Path bump({V(0, 0, 0), V(0, 6, 0), V(0, 0, 0), V(0, 0, 0), V(0, 0, 6)});
    EXPECT_NEAR(At(bump.get(), 0.25f).y, 6.0f * 0.4791667f, 1e-5f) << "(3f^3 - 6f^2 + 4) / 6 at f = 0.5";
    EXPECT_NEAR(At(bump.get(), 1.0f).z, 1.0f, 1e-5f) << "the last vertex weighs f^3 / 6 at the end";

    zuFVec tangent = V(9, 9, 9, 9);
    BSplineGetTangentVector(seven.get(), &tangent, 0.7f);
    EXPECT_VEC_NEAR(tangent, V(1, 0, 0), 1e-6f);
    EXPECT_EQ(tangent.w, 0.0f);
}

TEST_F(BSplineTest, FewerThanFourVerticesDoNothing) {
    Path three(Line(3));
    EXPECT_EQ(At(three.get(), 0.5f).x, -999.0f);
    zuFVec near = V(-1, -1, -1), target = V(0, 0, 0);
    EXPECT_EQ(BSplineGetMostNearPointOnPath(three.get(), &near, &target, 0.3f, 0.2f), 0.3f);
    EXPECT_EQ(BSplineGetMostNearPointOnPath_HighDetail(three.get(), &near, &target, 0.5f, 0.5f), 0.5f);
    EXPECT_EQ(near.x, -1.0f);
    const float color[4] = {1, 1, 1, 1};
    BSplineDraw(three.get());
    BSplineDrawDetail(three.get(), color, 4);
    BSplineDrawAnim(three.get(), color, 4, 0.0f);
    BSplineDrawAnimTex(three.get(), color, 4, 0.0f, 1);
    EXPECT_TRUE(rec.gl.empty());
}

TEST_F(BSplineTest, LocalSearch) {
    Path four(Line(4));
    // Equal distances at both ends of the bracket: start_t comes back.
    zuFVec near = {}, target = V(9, 5, 0);
    EXPECT_EQ(BSplineGetMostNearPointOnPath(four.get(), &near, &target, 0.5f, 0.25f), 0.5f);
    EXPECT_VEC_NEAR(near, V(9, 0, 0), 1e-5f);

    target = V(7.8f, 3, 0);
    EXPECT_NEAR(BSplineGetMostNearPointOnPath(four.get(), &near, &target, 0.5f, 0.5f), 0.3f, 1e-4f);
    EXPECT_NEAR(near.x, 7.8f, 1e-3f);

    // Brackets clipped at 0 and 1 never reach outside the path.
    target = V(-100, 0, 0);
    EXPECT_GE(BSplineGetMostNearPointOnPath(four.get(), &near, &target, 0.05f, 0.5f), 0.0f);
    EXPECT_GE(near.x, 6.0f - 1e-4f);
    target = V(100, 0, 0);
    EXPECT_LE(BSplineGetMostNearPointOnPath(four.get(), &near, &target, 0.95f, 0.5f), 1.0f);
    EXPECT_LE(near.x, 12.0f + 1e-4f);
}

TEST_F(BSplineTest, ThoroughSearchFindsTheNearestSegment) {
    // The path starts 50 from the target, swings away, passes close by it and
    // leaves: a single search over the whole path settles at the start.
    Path u({V(50, 0, -50), V(50, 0, 0), V(50, 0, 50), V(300, 0, 300), V(0, 0, 10), V(0, 0, -10),
            V(-300, 0, -400)});
    const zuFVec target = V(0, 0, 0);
    float best = 1e9f;
    for (int k = 0; k <= 4000; k++) best = std::fmin(best, mapcam::Dist(At(u.get(), k / 4000.0f), target));
    zuFVec near = {};
    const float t = BSplineGetMostNearPointOnPath_HighDetail(u.get(), &near, &target, 0.5f, 0.5f);
    EXPECT_NEAR(mapcam::Dist(near, target), best, 0.05f);
    EXPECT_VEC_NEAR(At(u.get(), t), near, 0.05f);
    zuFVec local = {};
    BSplineGetMostNearPointOnPath(u.get(), &local, &target, 0.5f, 0.5f);
    EXPECT_GT(mapcam::Dist(local, target), best + 40.0f) << "the fixture must defeat the local search";
}

TEST_F(BSplineTest, Drawers) {
    Path four(Line(4));
    BSplineDraw(four.get());
    ASSERT_GE(rec.gl.size(), 6u);
    EXPECT_EQ(rec.gl[0], "disable 0xb50");
    EXPECT_EQ(rec.gl[1], "disable 0xde1");
    EXPECT_EQ(rec.gl[2], "color 0.8000 0.8000 0.8000 1.0000");
    EXPECT_EQ(rec.gl[3], "begin 3");
    EXPECT_EQ(rec.gl[4], "vertex 6.000 0.000 0.000");
    EXPECT_EQ(rec.gl[rec.gl.size() - 2], "vertex 12.000 0.000 0.000") << "closed at t = 1";
    EXPECT_EQ(rec.gl.back(), "end");
    EXPECT_NEAR(static_cast<double>(mapcam::Calls(rec.gl, "vertex").size()), 4 * 20 + 1, 1.0);

    // Textured: a coordinate before every vertex but the last.
    rec.gl.clear();
    const float color[4] = {0.5f, 0.25f, 1.0f, 0.75f};
    BSplineDrawAnimTex(four.get(), color, 2, 0.0f, 3);
    EXPECT_EQ(mapcam::Calls(rec.gl, "tex").size() + 1, mapcam::Calls(rec.gl, "vertex").size());
    EXPECT_EQ(mapcam::Calls(rec.gl, "tex")[0], "tex 0.5000 0.2031") << "u0 = offset / 2pi + 0.5, v = 13 / 64";
    EXPECT_EQ(mapcam::Calls(rec.gl, "color")[0], "color 0.5000 0.2500 1.0000 0.7500");

    // Animated: the colour waves along the path; the last vertex keeps the last colour.
    rec.gl.clear();
    BSplineDrawAnim(four.get(), color, 2, 1.5707964f);
    const auto colors = mapcam::Calls(rec.gl, "color");
    EXPECT_EQ(colors.size() + 1, mapcam::Calls(rec.gl, "vertex").size());
    EXPECT_EQ(colors[0], "color 0.2500 0.1250 0.5000 0.7500") << "(1 - 0.5 sin(pi / 2)) x rgb";

    // Nothing to draw with: no state changes either.
    rec.gl.clear();
    BSplineDrawAnimTex(four.get(), nullptr, 2, 0.0f, 0);
    BSplineDrawAnim(four.get(), nullptr, 2, 0.0f);
    BSplineDrawDetail(four.get(), color, 0);
    EXPECT_TRUE(rec.gl.empty());
    BSplineDrawDetail(four.get(), nullptr, 1);
    EXPECT_TRUE(mapcam::Calls(rec.gl, "color").empty()) << "no colour: the current one";
    EXPECT_EQ(mapcam::Calls(rec.gl, "vertex").size(), 5u);
}
