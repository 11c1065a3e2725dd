// Debug shapes, read back from the GS record.
#include <array>
#include <cmath>
#include <set>
#include <utility>

#include "src/debug/dd.h"
#include "tests/src/gl/gl_fixture.h"

namespace {


struct P3 {
    float x, y, z;
};

// Draws shapes through GL and reads them back from the recorded primitives. Lines() and World()
// undo the scale that Flat() stored, so scale_ must match the matrix in force when the shape is
// drawn. GsRecordClear() between shapes keeps Lines() from returning the earlier ones as well.
class Dd : public GlTest {
protected:
    // A flat view: world x, y, z scaled into the clip cube.
    void Flat(float scale = 0.05f) {
        ClipSpace();
        glScalef(scale, scale, scale);
        scale_ = scale;
    }
    P3 World(const GsVertex& v) const { return {ClipX(v) / scale_, ClipY(v) / scale_, ClipZ(v) / scale_}; }
    // Line primitives as pairs of world points.
    std::vector<std::pair<P3, P3>> Lines() const {
        std::vector<std::pair<P3, P3>> l;
        for (const GsPrim& p : Prims()) {
            // The low three bits of prim hold the primitive type. A triangle would lose its third
            // vertex unnoticed below, so types other than lines fail the test.
            EXPECT_TRUE((p.prim & 7) == GS_PRIM_LINE || (p.prim & 7) == GS_PRIM_LINESTRIP);
            l.push_back({World(p.v[0]), World(p.v[1])});
        }
        return l;
    }
    float scale_ = 1;
};

constexpr float kTol = 2e-2f;   // 1/16 pixel back in world units, with room

TEST_F(Dd, GridLinesSpanTheSquareAtEveryStep) {
    Flat();
    const zuFVector pos{1, 2, 0, 1};
    ddGrid(&pos, nullptr, 10, 2, DD_GRID_XY);
    // Size 10 with 2 divisions gives 3 positions in each direction, at -5, 0 and 5 from pos, hence
    // 6 lines.
    auto l = Lines();
    ASSERT_EQ(l.size(), 6u);
    const float offsets[3] = {-5, 0, 5};
    for (int i = 0; i < 3; i++) {
        // A line of constant x from y + 5 to y - 5, then one of constant y.
        EXPECT_NEAR(l[2 * i].first.x, 1 + offsets[i], kTol);
        EXPECT_NEAR(l[2 * i].second.x, 1 + offsets[i], kTol);
        EXPECT_NEAR(l[2 * i].first.y, 7, kTol);
        EXPECT_NEAR(l[2 * i].second.y, -3, kTol);
        EXPECT_NEAR(l[2 * i + 1].first.y, 2 + offsets[i], kTol);
        EXPECT_NEAR(l[2 * i + 1].first.x, 6, kTol);
        EXPECT_NEAR(l[2 * i + 1].second.x, -4, kTol);
    }
    GsRecordClear();
    // A negative division count and a plane value of 3 must both draw nothing.
    ddGrid(&pos, nullptr, 10, -1, DD_GRID_XY);
    ddGrid(&pos, nullptr, 10, 2, 3);
    EXPECT_TRUE(Prims().empty());
}

TEST_F(Dd, CirclesAreRingsAroundTheirPosition) {
    struct Case {
        int slices, div;
        float radius;
        size_t segments;            // per ring
        std::vector<float> radii;   // of the rings, outermost first
    };
    // Slice counts are bounded: 3 comes out as 6 segments and 100 as 64. With div 2 the inner ring
    // has half the radius.
    const Case cases[] = {
        {3, 1, 4, 6, {4}},
        {100, 1, 4, 64, {4}},
        {12, 2, 4, 12, {4, 2}},
    };
    Flat();
    const zuFVector pos{3, -2, 1, 1};
    const zuFVector red{1, 0, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slices);
        GsRecordClear();
        ddCircle(&pos, &red, c.radius, c.slices, c.div, DD_GRID_XY);
        auto l = Lines();
        ASSERT_EQ(l.size(), c.segments * c.radii.size());
        for (size_t i = 0; i < l.size(); i++) {
            const P3& p = l[i].first;
            float r = std::hypot(p.x - pos.x, p.y - pos.y);
            EXPECT_NEAR(r, c.radii[i / c.segments], kTol) << "centred on +pos";
            EXPECT_NEAR(p.z, pos.z, kTol);
        }
        EXPECT_NEAR(l.back().second.x, l[l.size() - c.segments].first.x, kTol) << "the ring is closed";
    }
    EXPECT_EQ(gctx.Matrix[0].current_depth, 0) << "pushes and pops balance";
    EXPECT_EQ(Prims()[0].v[0].r, 255);
}

TEST_F(Dd, ArcsRunEndToEndAndTheOuterOneClosesASector) {
    Flat();
    const zuFVector pos{0, 0, 0, 1};
    const float half_pi = 1.5707964f;
    ddArc(&pos, nullptr, 4, 6, 2, 0, half_pi, DD_GRID_ZX);
    auto l = Lines();
    // The outer arc has 5 lines plus the 2 that run through the centre; the inner has 5 and no
    // closing lines. ASSERT stops here because the indices below reach 11.
    ASSERT_EQ(l.size(), 7u + 5u);
    // In the z-x plane a point at angle a is (sin a, 0, cos a).
    EXPECT_NEAR(l[0].first.z, 4, kTol);
    EXPECT_NEAR(l[0].first.x, 0, kTol);
    EXPECT_NEAR(l[4].second.x, 4, kTol) << "the last point exactly at pi/2";
    EXPECT_NEAR(l[4].second.z, 0, kTol);
    EXPECT_NEAR(l[5].second.x, 0, kTol) << "to the centre";
    EXPECT_NEAR(l[5].second.z, 0, kTol);
    EXPECT_NEAR(l[6].second.z, 4, kTol) << "and back to the start";
    EXPECT_NEAR(l[11].second.x, 2, kTol) << "the inner arc ends on its own radius";
}

TEST_F(Dd, ConesAndArrowsStandOnTheirAxis) {
    Flat();
    const zuFVector pos{0, 0, 0, 1}, dir{0, 1, 0, 0};
    ddCone(&pos, &dir, 2, 4, 0, 40, nullptr, DD_DRAW_WIRE);
    auto l = Lines();
    // The 40 slices asked for are cut to 32.
    ASSERT_EQ(l.size(), 3u * 32 - 1) << "32 base points";
    // Base points are met repeatedly. Rounding to hundredths merges the repeats, while neighbours,
    // about 0.39 apart, stay distinct.
    std::set<std::pair<long, long>> base;
    for (const auto& s : l)
        for (const P3& p : {s.first, s.second})
            if (p.y < 0) {
                EXPECT_NEAR(p.y, -2, kTol);
                EXPECT_NEAR(std::hypot(p.x, p.z), 2, kTol);
                base.insert({std::lround(p.x * 100), std::lround(p.z * 100)});
            } else {
                EXPECT_NEAR(p.y, 2, kTol) << "the apex";
            }
    EXPECT_EQ(base.size(), 32u);

    GsRecordClear();
    ddCone(&pos, &dir, 2, 4, 0, 8, nullptr, DD_DRAW_SOLID);
    ddCylinder(&pos, &dir, 2, 4, 0, 8, nullptr, DD_DRAW_SOLID);
    EXPECT_TRUE(Prims().empty()) << "solid forms draw nothing";
    // Length 4 centred on an axis offset of 1 puts the rings at y = 3 and y = -1.
    ddCylinder(&pos, &dir, 2, 4, 1, 8, nullptr, DD_DRAW_WIRE);
    l = Lines();
    ASSERT_EQ(l.size(), 5u * 8);
    EXPECT_NEAR(l[0].first.y, 3, kTol) << "top ring, moved by the offset";
    EXPECT_NEAR(l[0].second.y, -1, kTol);

    GsRecordClear();
    const zuFVector from{0, 0, 0, 1}, to{0, 0, 10, 1};
    ddArrow(&from, &to, nullptr);
    l = Lines();
    // One shaft line and a head of 23, the 3 * n - 1 of a wire cone with n = 8.
    ASSERT_EQ(l.size(), 1u + 23);
    EXPECT_NEAR(l[0].second.z, 10, kTol);
    for (size_t i = 1; i < l.size(); i++)
        for (const P3& p : {l[i].first, l[i].second}) {
            if (p.z > 9) {
                EXPECT_NEAR(p.z, 10, kTol) << "apex at the end";
                EXPECT_NEAR(std::hypot(p.x, p.y), 0, kTol);
            } else {
                EXPECT_NEAR(p.z, 8, kTol) << "base 0.2 L back";
                EXPECT_NEAR(std::hypot(p.x, p.y), 1, kTol) << "radius 0.1 L";
            }
        }
}

TEST_F(Dd, BoxEdgesAreTwelveLinesWithThreePenUpMoves) {
    // The centre axes reach 50 units: 50 * 0.01 = 0.5 stays inside the clip cube, while the
    // default 0.05 would give 2.5.
    Flat(0.01f);
    const zuFVector lo{-4, -3, -2, 1}, hi{4, 3, 2, 1};
    // The axes at the centre are tested against the scene's view, which
    // looks down +z from the origin: move the scene camera back.
    zuMat view = zu_unit_matrix;
    view.v[3] = {0, 0, 1000, 1};
    zuSetWorldViewMatrix(&view);
    ddBoundingBox(&lo, &hi, nullptr, DD_DRAW_WIRE);
    auto l = Lines();
    ASSERT_EQ(l.size(), 12u + 3 * 24);
    for (int i = 0; i < 12; i++) {
        const P3 &a = l[i].first, &b = l[i].second;
        // Each comparison adds 1 when that coordinate is equal, so an edge along one axis scores
        // exactly 2 and a diagonal less.
        int same = (std::fabs(a.x - b.x) < kTol) + (std::fabs(a.y - b.y) < kTol) + (std::fabs(a.z - b.z) < kTol);
        EXPECT_EQ(same, 2) << "edge " << i << " runs along one axis";
        for (const P3& p : {a, b}) {
            EXPECT_NEAR(std::fabs(p.x), 4, kTol);
            EXPECT_NEAR(std::fabs(p.y), 3, kTol);
            EXPECT_NEAR(std::fabs(p.z), 2, kTol);
        }
    }
    EXPECT_NEAR(l[12].second.x, 50, 0.1f) << "x axis of scale 50 from the centre";
}

TEST_F(Dd, AxesOutsideTheViewDrawNothing) {
    zuMat view = zu_unit_matrix;
    zuSetWorldViewMatrix(&view);
    // With a unit view the camera sits at the origin facing +z, so -5000 is behind it and 2000 in
    // front.
    const zuFVector behind{0, 0, -5000, 1}, ahead{0, 0, 2000, 1};
    ddAxis(nullptr, &behind, 10);
    ddAxis2(nullptr, &behind, 10);
    ddSphere(&behind, 10, nullptr, DD_DRAW_WIRE);
    EXPECT_TRUE(Writes(GS_PRIM).empty()) << "not even a register packet";

    ddAxis2(nullptr, &ahead, 10);
    std::vector<GsPrim> p = Prims();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ((std::array<int, 3>{p[0].v[1].r, p[1].v[1].g, p[2].v[1].b}), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(p[0].v[1].g, 0);

    GsRecordClear();
    ddAxis(nullptr, &ahead, 10);
    EXPECT_EQ(Prims().size(), 3u * 24);
}

TEST_F(Dd, SpheresAreSixteenBandsFromPoleToPole) {
    zuMat view = zu_unit_matrix;
    zuSetWorldViewMatrix(&view);
    const zuFVector c{0, 0, 2000, 1};
    // Taken before both spheres so that a buffer kept by either form shows up in the comparison
    // below.
    const int blocks = zuMemBlockCount();
    ddSphere(&c, 100, nullptr, DD_DRAW_WIRE);
    // A strip of 22 vertices makes 21 lines or 20 triangles, which is why the two forms differ by
    // 16.
    EXPECT_EQ(Prims().size(), 16u * 21) << "16 line strips of 22 vertices";
    GsRecordClear();
    ddSphere(&c, 100, nullptr, DD_DRAW_SOLID);
    EXPECT_EQ(Prims().size(), 16u * 20);
    EXPECT_EQ(zuMemBlockCount(), blocks) << "the point buffer is freed";

    // Stretched along y, then turned a quarter about z: y becomes -x.
    GsRecordClear();
    Flat();
    alignas(16) zuFMatrix rot;
    make_rotate_matrix(rot, 1.5707964f, 0, 0, 1);
    const zuFVector o{0, 0, 0, 1};
    // Radius 2 times 3 gives 6 along y, which the turn moves to x; y is left with the plain 2.
    ddSphereScaleY(&o, rot, 2, 3, nullptr, DD_DRAW_WIRE);
    float max_x = 0, max_y = 0;
    for (const auto& s : Lines()) {
        max_x = std::max(max_x, std::fabs(s.first.x));
        max_y = std::max(max_y, std::fabs(s.first.y));
    }
    EXPECT_NEAR(max_x, 6, kTol);
    EXPECT_NEAR(max_y, 2, 0.1f);
}

TEST_F(Dd, RotationMatricesFollowTheRightHandRule) {
    alignas(16) zuFMatrix m;
    // An axis of length 5 gives the same quarter turn as a unit one, so callers need not
    // normalise.
    make_rotate_matrix(m, 1.5707964f, 0, 0, 5);
    EXPECT_NEAR(m[0][1], 1, 1e-6f) << "x turns to y";
    EXPECT_NEAR(m[1][0], -1, 1e-6f);
    // An axis too short to have a usable direction gives the exact unit matrix, even though the
    // angle is 1 radian.
    make_rotate_matrix(m, 1, 0, 0, 1e-5f);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) EXPECT_EQ(m[i][j], i == j ? 1.0f : 0.0f);
}

}  // namespace
