/*
 * Checks angle, stepping, matrix and vector helpers against values worked out by hand, then the
 * start and shutdown of the scene library. Matrices follow the row-vector convention, so a frame's
 * axes are its rows and a transpose turns a rotation into its inverse. The geometry tests share no
 * state and can run in any order. The library test needs the graphics and a current scene in place
 * before it starts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/vu0/libvu0.h"
#include "src/map3d/m3_func.h"
#include "src/map3d/m3_map3d.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_main.h"
#include "zu/graph/zu_graphic.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

// Leaves w out, so points with w = 1 and directions with w = 0 give the same result.
float Dot(const zuFVec& a, const zuFVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void ExpectOrthonormal(const zuMat& m) {
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(Dot(m.v[i], m.v[i]), 1.0f, 1e-5f) << i;
        EXPECT_EQ(m.v[i].w, 0.0f);
        for (int j = i + 1; j < 3; j++) EXPECT_NEAR(Dot(m.v[i], m.v[j]), 0.0f, 1e-5f) << i << j;
    }
    // Right-handed: row 0 x row 1 = row 2.
    zuFVec c{m.v[0].y * m.v[1].z - m.v[0].z * m.v[1].y, m.v[0].z * m.v[1].x - m.v[0].x * m.v[1].z,
             m.v[0].x * m.v[1].y - m.v[0].y * m.v[1].x, 0};
    // For unit, perpendicular rows the cross product is row 2 or its negative, so the dot product
    // is 1 for a rotation and -1 for a mirrored frame.
    EXPECT_NEAR(Dot(c, m.v[2]), 1.0f, 1e-5f);
    EXPECT_EQ(m.v[3].x, 0.0f);
    EXPECT_EQ(m.v[3].w, 1.0f);
}

// Angles wrap into -pi to pi: 4 - 6.2832 = -2.2832. The step functions move a value towards a
// target and stop on it: 9 + 3 would be 12, so the result is 10.
TEST(SceneGeometry, AnglesAndSteps) {
    zuFVec r{4.0f, -4.0f, 0.0f, 7.0f};
    RotateNormal(&r);
    EXPECT_NEAR(r.x, 4.0f - 2 * M3_PI, 1e-5f);
    EXPECT_NEAR(r.y, 2 * M3_PI - 4.0f, 1e-5f);
    EXPECT_EQ(r.z, 0.0f);
    EXPECT_EQ(r.w, 7.0f);

    EXPECT_EQ(ShiftInteger(0, 10, 3), 3);
    EXPECT_EQ(ShiftInteger(9, 10, 3), 10);
    EXPECT_EQ(ShiftInteger(10, 0, 4), 6);
    EXPECT_EQ(ShiftInteger(2, 0, 4), 0);
    EXPECT_EQ(ShiftFloat(5.0f, 5.0f, 1.0f), 5.0f);
    EXPECT_EQ(ShiftFloat(0.0f, 1.0f, 0.25f), 0.25f);
    EXPECT_EQ(ShiftFloat(0.9f, 1.0f, 0.25f), 1.0f);
    // The step of 5 exceeds the whole distance of 2, so the target is returned.
    EXPECT_EQ(ShiftFloat(1.0f, -1.0f, 5.0f), -1.0f);

    // The short way from 3.0 to -3.0 runs up through pi.
    EXPECT_FLOAT_EQ(ShiftAngle(3.0f, -3.0f, 0.1f), 3.1f);
    // -3.0 is the same angle as 3.2832, only 0.2832 away. A step of 0.5 covers that, and the
    // result is the target as passed, not 3.2832.
    EXPECT_FLOAT_EQ(ShiftAngle(3.0f, -3.0f, 0.5f), -3.0f);
    EXPECT_FLOAT_EQ(ShiftAngle(0.0f, -1.0f, 0.25f), -0.25f);
}

// For every order, angles are recovered from the matrix they make, and at the
// middle angle's +-pi/2 the first angle is 0 and the matrix is reproduced.
TEST(SceneGeometry, EulerFromMatrixEachOrder) {
    typedef int (*Cast)(const zuMat*, zuFVec*);
    struct Order {
        const char* name;
        Cast cast;
        int axes[3];
    } orders[] = {
        {"xyz", mt_cast_mr_xyz, {0, 1, 2}}, {"xzy", mt_cast_mr_xzy, {0, 2, 1}}, {"yzx", mt_cast_mr_yzx, {1, 2, 0}},
        {"yxz", mt_cast_mr_yxz, {1, 0, 2}}, {"zxy", mt_cast_mr_zxy, {2, 0, 1}}, {"zyx", mt_cast_mr_zyx, {2, 1, 0}},
    };
    // The array a is indexed by axis (x, y, z) while the turns are applied in the order's
    // sequence. The final transpose gives the form the cast functions read.
    auto build = [](const Order& o, const float* a) {
        zuMat m;
        sceVu0UnitMatrix(m.m);
        for (int k = 0; k < 3; k++) {
            int axis = o.axes[k];
            if (axis == 0) sceVu0RotMatrixX(m.m, m.m, a[0]);
            if (axis == 1) sceVu0RotMatrixY(m.m, m.m, a[1]);
            if (axis == 2) sceVu0RotMatrixZ(m.m, m.m, a[2]);
        }
        zuMat t;
        sceVu0TransposeMatrix(t.m, m.m);
        return t;
    };
    // First, middle and third angle; the middle one within (-pi/2, pi/2).
    const float cases[][3] = {{0.1f, 0.2f, 0.3f}, {-1.2f, 0.7f, 2.5f}, {3.0f, -1.4f, -0.4f}};
    for (const Order& o : orders) {
        for (const auto& c : cases) {
            float a[3];
            // Moves angles from turn order to axis order. For yzx, (0.1, 0.2, 0.3) becomes y =
            // 0.1, z = 0.2, x = 0.3.
            for (int k = 0; k < 3; k++) a[o.axes[k]] = c[k];
            zuMat m = build(o, a);
            // 9 lies outside any valid angle, so a component left unwritten fails the comparison.
            zuFVec r{9, 9, 9, 9};
            // A result of 0 means the middle angle is off its bound and all three angles are
            // unique.
            EXPECT_EQ(o.cast(&m, &r), 0) << o.name;
            EXPECT_NEAR(r.x, a[0], 1e-4f) << o.name;
            EXPECT_NEAR(r.y, a[1], 1e-4f) << o.name;
            EXPECT_NEAR(r.z, a[2], 1e-4f) << o.name;
        }
        for (float sign : {1.0f, -1.0f}) {
            float a[3] = {0.4f, 0.0f, 0.9f};
            // At this bound the first and third turns act about the same line, so only their
            // combination can be recovered. For xzy this line replaces the 0.9, leaving 0.4 and 0
            // as the outer angles.
            a[o.axes[1]] = sign * M3_HALF_PI;
            zuMat m = build(o, a);
            // Snap rounding away so that the middle element sits on the bound.
            for (auto& row : m.m)
                for (float& e : row) {
                    // The cosine of a float pi/2 is about -4e-8 and not 0, so without snapping the
                    // element could fall just short of 1 and miss the locked case.
                    if (std::fabs(e) > 0.99999f) e = e > 0 ? 1.0f : -1.0f;
                    if (std::fabs(e) < 1e-6f) e = 0.0f;
                }
            zuFVec r;
            int result = o.cast(&m, &r);
            float got[3] = {r.x, r.y, r.z};
            // Only non-zero is required here, since the sign is checked for xyz alone in the next
            // test.
            EXPECT_NE(result, 0) << o.name;
            EXPECT_EQ(got[o.axes[0]], 0.0f) << o.name;
            EXPECT_FLOAT_EQ(got[o.axes[1]], sign * M3_HALF_PI) << o.name;
            // The angles differ from the ones put in, as the first is forced to 0, so the matrices
            // are compared instead.
            zuMat back = build(o, got);
            for (int i = 0; i < 3; i++)
                for (int j = 0; j < 3; j++) EXPECT_NEAR(back.m[i][j], m.m[i][j], 1e-4f) << o.name << i << j;
        }
    }
}

TEST(SceneGeometry, EulerLockedBranchResult) {
    // m = transpose of a rotation about y by pi/2 only: m[2][0] = 1 exactly.
    zuMat m{};
    m.m[0][2] = -1.0f;
    m.m[1][1] = 1.0f;
    m.m[2][0] = 1.0f;
    m.m[3][3] = 1.0f;
    zuFVec r;
    // The result has the sign of m[2][0], opposite to the sign of the y angle.
    EXPECT_EQ(mt_cast_mr_xyz(&m, &r), 1);
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_FLOAT_EQ(r.y, -M3_HALF_PI);
    EXPECT_FLOAT_EQ(r.z, 0.0f);
    // Both elements change sign together, which keeps the matrix a proper rotation.
    m.m[0][2] = 1.0f;
    m.m[2][0] = -1.0f;
    EXPECT_EQ(mt_cast_mr_xyz(&m, &r), -1);
    EXPECT_FLOAT_EQ(r.y, M3_HALF_PI);
}

TEST(SceneGeometry, FramesFromDirections) {
    // All have unit length. Those along y and z are the ones where a cross product with a fixed
    // axis can vanish, hence the NaN check.
    const zuFVec normals[] = {{0, 1, 0, 0}, {0.6f, 0.8f, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}, {0.48f, 0.6f, 0.64f, 0}};
    for (const zuFVec& n : normals) {
        zuMat m;
        MakeMatrixWithNorm(&n, &m);
        SCOPED_TRACE(testing::Message() << n.x << "," << n.y << "," << n.z);
        EXPECT_FALSE(std::isnan(m.m[0][0]) || std::isnan(m.m[2][2]));
        // The normal becomes row 1 of the frame.
        EXPECT_NEAR(Dot(m.v[1], n), 1.0f, 1e-5f);
        ExpectOrthonormal(m);
    }

    const zuFVec dirs[] = {{0, 0, 5, 0}, {100, 0, 0, 0}, {1, 2, -3, 0}};
    for (const zuFVec& v : dirs) {
        zuMat m;
        MakeLookMatrixX(&m, &v);
        ExpectOrthonormal(m);
        float l = std::sqrt(Dot(v, v));
        // Row 2 has unit length, so its dot product with v reaches |v| only when it points the
        // same way. The directions are not normalized: their lengths are 5, 100 and about 3.74.
        EXPECT_NEAR(Dot(m.v[2], v), l, 1e-4f);
        EXPECT_NEAR(m.v[0].y, 0.0f, 1e-6f);  // row 0 stays level
    }
    zuFVec src{1, 1, 1, 1}, dst{1, 1, 4, 1};
    zuMat m;
    MakeLookMatrix(&m, &src, &dst);
    // Takes two points; their difference (0, 0, 3) makes row 2 point along +z.
    EXPECT_NEAR(m.m[2][2], 1.0f, 1e-6f);

    // A look rotation turns +z onto the direction.
    zuFVec rot;
    zuFVec v{3, 4, -5, 0};
    MakeLookRotation(&rot, &v);
    zuMat u, r;
    sceVu0UnitMatrix(u.m);
    float ra[4] = {rot.x, rot.y, rot.z, 0};
    sceVu0RotMatrix(r.m, u.m, ra);
    // Row-vector rotation maps v onto +z: v * r = (0, 0, |v|).
    float len = std::sqrt(Dot(v, v));
    float x = v.x * r.m[0][0] + v.y * r.m[1][0] + v.z * r.m[2][0];
    float y = v.x * r.m[0][1] + v.y * r.m[1][1] + v.z * r.m[2][1];
    float z = v.x * r.m[0][2] + v.y * r.m[1][2] + v.z * r.m[2][2];
    EXPECT_NEAR(x, 0.0f, 1e-4f);
    EXPECT_NEAR(y, 0.0f, 1e-4f);
    // x and y vanish and the whole length, the root of 50 or about 7.07, ends up in z.
    EXPECT_NEAR(z, len, 1e-4f);
}

TEST(SceneGeometry, VectorHelpers) {
    zuFVec a{0, 0, 0, 1}, b{1, 0, 0, 1}, c{1, 0, 1, 1}, n;
    // (-1, 0, 0) x (0, 0, -1) = (0, -1, 0), so swapping two corners flips the normal.
    MakeNorm(&a, &b, &c, &n);
    EXPECT_FLOAT_EQ(n.x, 0.0f);
    EXPECT_FLOAT_EQ(n.y, -1.0f);  // (a - b) x (b - c)
    EXPECT_FLOAT_EQ(n.z, 0.0f);
    EXPECT_EQ(n.w, 0.0f);
    MakeNorm(&a, &a, &a, &n);  // degenerate triangle: no NaNs
    EXPECT_EQ(n.x, 0.0f);

    zuFVec norm{0.6f, 0.8f, 0, 0}, fall;
    // 10 x 0.8 = 8, then x = 0.6 x 8 = 4.8 and y = 10 - 0.8 x 8 = 3.6.
    MakeFallVector(&norm, &fall, 10);
    EXPECT_FLOAT_EQ(fall.x, 4.8f);
    EXPECT_FLOAT_EQ(fall.y, 10.0f - 6.4f);
    EXPECT_FLOAT_EQ(fall.z, 0.0f);

    zuFVec dire{2, 0, 0, 0}, src{3, 4, 5, 0}, dest{0, 0, 0, 9};
    // Keeps the part of src along dire. The length of dire must cancel out: (3 x 2) / 4 x 2 = 3,
    // where skipping the division would give 12. The w of dest is left alone.
    MakeSlideVector(&dire, &src, &dest);
    EXPECT_FLOAT_EQ(dest.x, 3.0f);
    EXPECT_FLOAT_EQ(dest.y, 0.0f);
    EXPECT_EQ(dest.w, 9.0f);
}

TEST(SceneLibrary, SetUpAndQuit) {
    zuGraphicInit();
    zuScene scene{};
    zuInitSceneContext(&scene);
    zuSetSceneContext(&scene);
    InitRand(1);
    // InitMap3D must restart the generator with the same sequence as seed 1, so its next draw
    // equals this one and not the third number.
    int first = Rand(1000000);
    Rand(1000000);
    InitMap3D();
    EXPECT_EQ(Rand(1000000), first);  // reseeded
    EXPECT_EQ(scene.projection, 1024.0f);
    EXPECT_EQ(scene.near_clip, 16.0f);
    EXPECT_EQ(scene.far_clip, 20000.0f);
    EXPECT_EQ(scene.z_max, static_cast<int>(zuGraphicBufferZmax()));
    // Counted after InitMap3D and before the character exists, so QuitMap3D has to release the
    // character's memory to get back to this number.
    int blocks = zuMemBlockCount();
    ASSERT_NE(SCCreateNoModelCharacter(SC_PRI_CHARA), nullptr);
    QuitMap3D();
    EXPECT_EQ(SCGetNoModelCharaTotal(), 0);
    EXPECT_EQ(zuMemBlockCount(), blocks);
    // The scene is a local variable, so the context must let go of it before the test returns.
    zuSetSceneContext(nullptr);
}

}  // namespace
