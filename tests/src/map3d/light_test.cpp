/*
 * Tests a set of light slots that are filled one by one and then ranked for drawing. Each test
 * writes slots through setters, runs a scene update that ranks parallel, reflection and shadow
 * lights, and where needed a position update that picks point and spot lights for one object. The
 * chosen counts, pointers and matrices are read after those updates, while per-slot values such as
 * intensity and direction can be read straight after a setter. The slots and the current scene are
 * global, so the fixture resets both before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "src/map3d/light.h"
#include "zu/scene/zu_scene.h"

namespace {

// At file scope because the scene context is set to its address for the length of a test; SetUp
// clears it, so no fog or matrix value carries over.
zuScene scene;

zuFVector Grey(float l) { return zuFVector{l, l, l, 0.0f}; }   // luminance l

// Divides by the length, so a zero vector is not allowed; the caller here keeps z at 2 before
// scaling.
zuFVector Unit3(float x, float y, float z) {
    float k = 1.0f / std::sqrt(x * x + y * y + z * z);
    return zuFVector{x * k, y * k, z * k, 0.0f};
}

// Compares exactly: -0.0 counts as zero, while a NaN differs from zero and makes the result false.
bool MatrixIsZero(const zuFMatrix m) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            if (m[i][j] != 0.0f) return false;
    return true;
}

class LightManager : public testing::Test {
protected:
    // The cleared scene is made current before the view matrix is set. An identity view makes view
    // directions equal world directions, so tests that need them to differ set their own view.
    void SetUp() override {
        std::memset(&scene, 0, sizeof(scene));
        zuInitSceneContext(&scene);
        zuSetSceneContext(&scene);
        zuSetWorldViewMatrix(&zu_unit_matrix);
        LightInit();
    }
    void TearDown() override { zuSetSceneContext(nullptr); }

    static void SetView(const zuMat& m) { zuSetWorldViewMatrix(&m); }
};

// Eight lights compete for seven places, because one column of the first matrix is kept free. The
// luminances are shuffled over the slots so that slot order cannot pass for brightness order.
TEST_F(LightManager, EightParallelsFillTwoMatricesAndDropTheDimmest) {
    // A quarter turn about y as the view, so that view directions differ.
    zuMat view = {};
    // With row vectors, x' takes z from row 2 and z' takes -x from row 0, so (1, 0, 2) becomes (2,
    // 0, -1).
    view.v[0] = {0.0f, 0.0f, -1.0f, 0.0f};
    view.v[1] = {0.0f, 1.0f, 0.0f, 0.0f};
    view.v[2] = {1.0f, 0.0f, 0.0f, 0.0f};
    view.v[3] = {0.0f, 0.0f, 0.0f, 1.0f};
    SetView(view);

    // Slot s gets luminance rank[s] / 10 and a direction of its own.
    const int rank[8] = {3, 8, 1, 6, 5, 2, 7, 4};
    for (int s = 0; s < 8; s++) {
        zuFVector dir = Unit3(1.0f, static_cast<float>(s), 2.0f);
        zuFVector col = Grey(rank[s] / 10.0f);
        LightSetParallel(s + 4, &dir, &col);
    }
    LightUpdateInfoByScene();
    // The first count covers every parallel slot in use; the second covers just those packed into
    // the matrices.
    EXPECT_EQ(LightNParallels(), 8);
    EXPECT_EQ(LightNValidParallels(), 7);
    EXPECT_EQ(LightNValidParallelMatrices(), 2);

    // Brightest first: three in matrix 0, four in matrix 1, rank 1 dropped.
    const int order[7] = {1, 6, 3, 4, 7, 0, 5};   // slots - 4 by falling rank
    // Rank 8 sits at index 1, rank 7 at index 6, rank 6 at index 3, and so on; index 2 holds rank
    // 1 and is absent from the list.
    zuFMatrix nlm[2], vnlm[2], lcm[2];
    for (int n = 0; n < 2; n++) {
        LightGetNthNLM(nlm[n], n);
        LightGetNthViewNLM(vnlm[n], n);
        LightGetNthLCM(lcm[n], n);
    }
    for (int i = 0; i < 7; i++) {
        // Position 2 is matrix 0, column 2; position 3 starts matrix 1 at column 0, and position 6
        // ends it at column 3.
        int n = i < 3 ? 0 : 1, k = i < 3 ? i : i - 3;
        const zuFVector* dir = LightDir(order[i] + 4);
        SCOPED_TRACE(i);
        // Directions lie in columns but colours in rows, hence [axis][k] here and [k][channel] for
        // lcm. World directions must match exactly; view directions went through a matrix and may
        // differ by rounding.
        EXPECT_EQ(nlm[n][0][k], dir->x);
        EXPECT_EQ(nlm[n][1][k], dir->y);
        EXPECT_EQ(nlm[n][2][k], dir->z);
        // view direction of (x, y, z) under this view: (z, y, -x)
        EXPECT_FLOAT_EQ(vnlm[n][0][k], dir->z);
        EXPECT_FLOAT_EQ(vnlm[n][2][k], -dir->x);
        EXPECT_FLOAT_EQ(lcm[n][k][0], rank[order[i]] / 10.0f);
    }
    EXPECT_EQ(nlm[0][0][3], 0.0f);   // column 3 of matrix 0 waits for a reflection
    EXPECT_EQ(lcm[0][3][0], 0.0f);
    const zuFVector* eye = getEyeLensLight();
    // Slot 5 holds rank 8, the brightest. Its world z turns up as x, so the result is in view
    // space.
    EXPECT_FLOAT_EQ(eye->x, LightDir(5)->z);
}

// With no parallel light the matrix count is still 1, so a loop over the sets runs once and gets
// zeros.
TEST_F(LightManager, NoParallelReportsOneZeroSet) {
    const zuFVector pos = {0, 0, 0, 1}, col = Grey(0.5f);
    LightSetPoint(0, &pos, &col, 10.0f, 20.0f);
    LightUpdateInfoByScene();
    EXPECT_EQ(LightNValidParallels(), 0);
    EXPECT_EQ(LightNValidParallelMatrices(), 1);
    zuFMatrix m;
    LightGetNthNLM(m, 0);
    EXPECT_TRUE(MatrixIsZero(m));
    LightGetNthLCM(m, 0);
    EXPECT_TRUE(MatrixIsZero(m));
    // All bits set makes every element a NaN, so the check passes only if the call overwrites the
    // whole matrix even for an index out of range.
    std::memset(m, 0xFF, sizeof(m));
    LightGetNthNLM(m, 2);   // no third set
    EXPECT_TRUE(MatrixIsZero(m));
}

// Slot 9 lies 900000 units away with a range of 20, yet must come first. Slots 0 and 1, with
// luminance 0.1 and 0.2, are the two left out of the eight places.
TEST_F(LightManager, TenPointLightsRankByLuminanceNotDistance) {
    for (int s = 0; s < 10; s++) {
        // The brightest lights sit furthest away.
        zuFVector pos = {100000.0f * s, 0.0f, 0.0f, 1.0f};
        zuFVector col = Grey((s + 1) / 10.0f);
        // Odd slots become point lights and even ones spots, which shows that both kinds share one
        // count and one ranking.
        if (s % 2) {
            LightSetPoint(s, &pos, &col, 10.0f, 20.0f);
        } else {
            const zuFVector dir = {0, -1, 0, 0};
            LightSetSpot(s, &pos, &dir, &col, 10.0f, 20.0f, 0.9f, 0.8f);
        }
    }
    const zuFVector center = {0, 0, 0, 1};
    LightUpdate(&center, 100.0f);
    EXPECT_EQ(LightNExtras(), 10);
    // Stops the test here on a wrong count, before the entries are compared.
    ASSERT_EQ(LightNValidExtras(), 8);
    for (int i = 0; i < 8; i++) EXPECT_EQ(LightNthValidExtra(i), LightPointer(9 - i)) << i;
    EXPECT_EQ(LightNthValidExtra(8), nullptr);
    EXPECT_EQ(LightNthValidExtra(-1), nullptr);

    // A black light is not chosen; a negative one ranks by its magnitude.
    const zuFVector pos = {0, 0, 0, 1}, neg = Grey(-2.0f), black = Grey(0.0f), dim = Grey(0.5f);
    // Empties the ten slots first, or the bright ones would still outrank the lights set next.
    LightInit();
    LightSetPoint(3, &pos, &neg, 10.0f, 20.0f);
    LightSetPoint(4, &pos, &black, 10.0f, 20.0f);
    LightSetPoint(5, &pos, &dim, 10.0f, 20.0f);
    LightUpdate(&center, 100.0f);
    ASSERT_EQ(LightNValidExtras(), 2);
    // The magnitude 2.0 of the negative light beats 0.5, so slot 3 leads slot 5, and slot 4
    // between them is skipped.
    EXPECT_EQ(LightNthValidExtra(0), LightPointer(3));
    EXPECT_EQ(LightNthValidExtra(1), LightPointer(5));
    EXPECT_FLOAT_EQ(LightIntensity(3), 2.0f);
}

// The colour (1, 0.5, 0) must give 0.6, where a plain mean of the channels would give 0.5, so the
// channels are weighted.
TEST_F(LightManager, ColourSetsIntensityAndShadowDensityByKind) {
    const zuFVector dir = {0, 0, 1, 0}, pos = {0, 0, 0, 1}, col = {1.0f, 0.5f, 0.0f, 0.0f};
    LightSetParallel(0, &dir, &col);
    LightSetPoint(1, &pos, &col, 1, 2);
    LightSetSpot(2, &pos, &dir, &col, 1, 2, 0.9f, 0.8f);
    LightSetReflection(3, &dir, &col);
    LightSetShadowParallel(4, &dir);
    LightSetShadowPoint(5, &pos);
    // By slot: parallel and point lights take their intensity as density, spots and reflections
    // get 0, and the two shadow kinds keep 0.5.
    const float want[6] = {0.6f, 0.6f, 0.0f, 0.0f, 0.5f, 0.5f};
    for (int n = 0; n < 6; n++) {
        // Sets the colour again on every slot, so the shadow lights also gain an intensity of 0.6;
        // their density must not follow it.
        LightSetColor(n, &col);
        EXPECT_FLOAT_EQ(LightIntensity(n), 0.6f) << n;
        EXPECT_FLOAT_EQ(LightShadowDensityF(n), want[n]) << n;
    }
    // The integer form is scaled by 128: 0.5 x 128 = 64.
    EXPECT_EQ(LightShadowDensityI(4), 64);
    EXPECT_EQ(LightShadowLength(5), 1536.0f);

    // A black parallel light is not packed and casts no shadow.
    const zuFVector black = Grey(0.0f);
    LightInit();
    LightSetParallel(0, &dir, &black);
    EXPECT_EQ(LightShadowDensityF(0), 0.0f);
    LightUpdateInfoByScene();
    // The black light still occupies a slot and is counted here, but the valid count leaves it
    // out.
    EXPECT_EQ(LightNParallels(), 1);
    EXPECT_EQ(LightNValidParallels(), 0);
}

// A direction without length falls back to +z, others are normalized, and the incoming w of 5 is
// replaced by 0. For (0, 3, 4) the length is 5, so y becomes 0.6.
TEST_F(LightManager, DirectionFalloffAndSpread) {
    const zuFVector zero = {0, 0, 0, 5}, slanted = {0, 3, 4, 5}, pos = {0, 0, 0, 1}, col = Grey(1.0f);
    LightSetParallel(0, &zero, &col);
    EXPECT_EQ(LightDir(0)->z, 1.0f);
    EXPECT_EQ(LightDir(0)->w, 0.0f);
    LightSetDir(0, &slanted);
    EXPECT_FLOAT_EQ(LightDir(0)->y, 0.6f);
    EXPECT_EQ(LightDir(0)->w, 0.0f);

    LightSetPoint(1, &pos, &col, 100.0f, 200.0f);
    // The pointer refers to the slot itself, so the results of the later falloff and spread calls
    // are read through it.
    const Light* l = LightPointer(1);
    // Two forms of the falloff give 1 at the near bound and 0 at the far one. Linear in distance:
    // -0.01 x 100 + 2 = 1 and -0.01 x 200 + 2 = 0. Linear in 1 / distance: 200 / 100 - 1 = 1 and
    // 200 / 200 - 1 = 0.
    EXPECT_FLOAT_EQ(l->f_a, -0.01f);
    EXPECT_FLOAT_EQ(l->f_b, 2.0f);
    EXPECT_NEAR(l->f_ra / 100.0f + l->f_rb, 1.0f, 1e-6f);
    EXPECT_NEAR(l->f_ra / 200.0f + l->f_rb, 0.0f, 1e-6f);
    // A point light is given no direction, yet its slot holds one with z at 1.
    EXPECT_EQ(LightPointer(1)->dir.z, 1.0f);

    // Equal bounds: finite coefficients, full strength up to the bound, none at it.
    LightSetFalloff(1, 150.0f, 150.0f);
    // The usual slope, 1 / (near - far), would divide by zero here, and an infinite coefficient
    // times a distance could end in a NaN.
    EXPECT_TRUE(std::isfinite(l->f_a) && std::isfinite(l->f_b) && std::isfinite(l->f_ra) && std::isfinite(l->f_rb));
    EXPECT_GE(l->f_a * 149.0f + l->f_b, 1.0f);
    EXPECT_EQ(l->f_a * 150.0f + l->f_b, 0.0f);
    EXPECT_EQ(l->f_ra / 150.0f + l->f_rb, 0.0f);

    LightSetSpread(1, 0.9f, 0.7f);
    // The same line through two points: s_a = 5 and s_b = -3.5 give 1 at 0.9 and 0 at 0.7.
    EXPECT_NEAR(l->s_a * 0.9f + l->s_b, 1.0f, 1e-5f);
    EXPECT_NEAR(l->s_a * 0.7f + l->s_b, 0.0f, 1e-5f);
    LightSetSpread(1, 0.8f, 0.8f);
    EXPECT_TRUE(std::isfinite(l->s_a) && std::isfinite(l->s_b));
    EXPECT_EQ(l->s_a * 0.8f + l->s_b, 0.0f);
}

TEST_F(LightManager, SlotsOutsideTheRangeAreIgnored) {
    const zuFVector v = {1, 2, 3, 1}, col = Grey(1.0f);
    // Takes the values next to both ends of the range and one far beyond it.
    for (int n : {-1, 16, 1000}) {
        LightSetParallel(n, &v, &col);
        LightSetReflection(n, &v, &col);
        LightSetPoint(n, &v, &col, 1, 2);
        LightSetSpot(n, &v, &v, &col, 1, 2, 0.9f, 0.8f);
        LightSetShadowParallel(n, &v);
        LightSetShadowPoint(n, &v);
        LightSetPos(n, &v);
        LightSetDir(n, &v);
        LightSetColor(n, &col);
        LightSetFalloff(n, 1, 2);
        LightSetSpread(n, 1, 2);
        LightSetShadowLength(n, 5);
        LightSetShadowDensityF(n, 1);
        LightSetShadowDensityI(n, 128);
        LightSetFake(n, 1);
        LightDelete(n);
        EXPECT_EQ(LightPointer(n), nullptr);
        // Getters answer with neutral values, LIGHT_NONE, null or 0, so a caller need not check
        // the index but must check the pointers.
        EXPECT_EQ(LightKind(n), LIGHT_NONE);
        EXPECT_EQ(LightPos(n), nullptr);
        EXPECT_EQ(LightDir(n), nullptr);
        EXPECT_EQ(LightColor(n), nullptr);
        EXPECT_EQ(LightIntensity(n), 0.0f);
        EXPECT_EQ(LightShadowLength(n), 0.0f);
        EXPECT_EQ(LightShadowDensityI(n), 0);
    }
    // Shows that no setter clamped or wrapped a bad index into a real slot.
    for (int n = 0; n < LIGHT_MAX; n++) EXPECT_EQ(LightKind(n), LIGHT_NONE) << n;
    LightUpdateInfoByScene();
    EXPECT_EQ(LightNParallels(), 0);
    EXPECT_EQ(LightNValidShadows(), 0);
}

TEST_F(LightManager, ShadowsRankByDensityAndFade) {
    const zuFVector dir = {0, -1, 0, 0};
    for (int s = 0; s < 10; s++) {
        zuFVector pos = {0, 0, 0, 1};
        if (s % 2) LightSetShadowParallel(s, &dir);
        else LightSetShadowPoint(s, &pos);
        // Must follow the light's creation, which sets the density to 0.5. Slot 9 ends with 100
        // and leads; slots 0 and 1, with 10 and 20, miss the eight places.
        LightSetShadowDensityI(s, (s + 1) * 10);
    }
    LightSetShadowParallel(12, &dir);
    LightSetShadowDensityF(12, 0.0f);   // no density: not a shadow
    LightUpdateInfoByScene();
    ASSERT_EQ(LightNValidShadows(), 8);
    for (int i = 0; i < 8; i++) EXPECT_EQ(LightNthValidShadow(i), LightPointer(9 - i)) << i;
    EXPECT_EQ(LightNthValidShadow(8), nullptr);

    // A shadow point light fades out between 1000 and 2000.
    const zuFVector pos = {0, 0, 0, 1};
    // Creating the light again brings slot 0 back from 10 / 128 to a density of 0.5.
    LightSetShadowPoint(0, &pos);
    const Light* l = LightPointer(0);
    const zuFVector at500 = {500, 0, 0, 1}, at1500 = {0, 1500, 0, 1}, at2500 = {0, 0, 2500, 1};
    // At 500 the fade has not begun; at 1500 it is halfway, so 0.5 x 0.5 = 0.25; at 2500 it is
    // complete.
    EXPECT_FLOAT_EQ(LightShadowDensityAtPointF(l, &at500), 0.5f);
    // The value at a point is scaled by 80, not by the 128 of the slot's own integer density.
    EXPECT_EQ(LightShadowDensityAtPointI(l, &at500), 40);   // x 80
    EXPECT_FLOAT_EQ(LightShadowDensityAtPointF(l, &at1500), 0.25f);
    EXPECT_EQ(LightShadowDensityAtPointF(l, &at2500), 0.0f);
    EXPECT_EQ(LightShadowDensityAtPointF(nullptr, &at500), 0.0f);
    EXPECT_FLOAT_EQ(LightShadowDensityAtPointF(LightPointer(1), &at2500), 20.0f / 128.0f);   // parallel: no fade

    // Fog: full at fog near, gone at fog far.
    zuSetFogNearFar(1000.0f, 3000.0f);
    // The last argument gives the fog depth, not the point: the same point keeps 0.5 at depth 1000
    // and loses it all at 3000.
    EXPECT_NEAR(LightShadowDensityAtPointWithFogF(l, &at500, 1000.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(LightShadowDensityAtPointWithFogF(l, &at500, 3000.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(LightShadowDensityAtPointWithFogI(l, &at500, 1000.0f), 40, 1);
    // With no fog power the fog term is 0 / 0 at view z 0: the integer form is 0.
    zuSetFogPower(0);
    // A NaN has no defined conversion to int in C++, so it has to be caught before the cast.
    EXPECT_EQ(LightShadowDensityAtPointWithFogI(l, &at500, 0.0f), 0);
}

// Two reflections are set and only the brighter one, in the higher slot, supplies brightness,
// colour and half-vector.
TEST_F(LightManager, ReflectionHalfVector) {
    const zuFVector x = {1, 0, 0, 0}, dim = Grey(0.2f), bright = Grey(0.7f), par = {0, 0, 1, 0};
    LightSetReflection(5, &par, &dim);
    LightSetReflection(6, &x, &bright);
    LightSetParallel(0, &par, &bright);
    LightUpdateInfoByScene();
    EXPECT_FLOAT_EQ(LightReflectionBrightness(), 0.7f);
    zuFVector col;
    LightGetReflectionColor(&col);
    EXPECT_FLOAT_EQ(col.y, 0.7f);
    EXPECT_EQ(LightReflectionColor()->x, col.x);

    // (1, 0, 0) + (0, 0, 1) = (1, 0, 1), whose length is the root of 2, so x and z both become
    // about 0.7071.
    const float h = std::sqrt(0.5f);   // normalize(x + camera z)
    zuFMatrix nlm, vnlm, nhm, vnhm;
    LightGetNthNLM(nlm, 0);
    LightGetNthViewNLM(vnlm, 0);
    // The half-vector goes into column 3 of the first matrix, the one that parallel lights leave
    // free.
    EXPECT_FLOAT_EQ(nlm[0][3], h);
    EXPECT_EQ(nlm[1][3], 0.0f);
    EXPECT_FLOAT_EQ(nlm[2][3], h);
    EXPECT_FLOAT_EQ(vnlm[2][3], h);
    EXPECT_EQ(nlm[2][0], 1.0f);   // the parallel light keeps column 0

    LightGetNthNHM(nhm, 0);
    // Under the identity view the view matrix must equal the world one, so both go through the
    // same checks.
    LightGetNthViewNHM(vnhm, 1);
    for (const auto* m : {&nhm, &vnhm}) {
        const zuFMatrix& n = *m;
        // Columns: (up x h, h x that, h), orthonormal; row 3 fixed.
        EXPECT_FLOAT_EQ(n[0][2], h);
        EXPECT_FLOAT_EQ(n[2][2], h);
        // (0, 1, 0) x (h, 0, h) = (h, 0, -h), already of unit length; crossing the half-vector
        // with it gives (0, 1, 0) for column 1.
        EXPECT_NEAR(n[0][0], h, 1e-6f);
        EXPECT_NEAR(n[2][0], -h, 1e-6f);
        EXPECT_NEAR(n[1][1], 1.0f, 1e-6f);
        for (int a = 0; a < 3; a++)
            for (int b = 0; b < 3; b++) {
                float dot = n[0][a] * n[0][b] + n[1][a] * n[1][b] + n[2][a] * n[2][b];
                EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-6f);
            }
        // For row vectors this row is the translation, adding 0.5 to x and y.
        EXPECT_EQ(n[3][0], 0.5f);
        EXPECT_EQ(n[3][1], 0.5f);
        EXPECT_EQ(n[3][2], 0.0f);
        EXPECT_EQ(n[3][3], 1.0f);
    }

    // A reflection pointing back at the camera has no half-vector.
    const zuFVector back = {0, 0, -1, 0};
    // (0, 0, -1) + (0, 0, 1) is zero and cannot be normalized. The matrix must stay finite, with x
    // as its third column's leading value.
    LightSetReflection(6, &back, &bright);
    LightUpdateInfoByScene();
    LightGetNthNHM(nhm, 0);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) EXPECT_TRUE(std::isfinite(nhm[i][j]));
    EXPECT_EQ(nhm[0][2], 1.0f);
}

// Each light reaches 100 units. Slots 0 and 3 are 40 units from the box and stay; slot 1 is 490
// away and slot 2 is 140 away, so both go.
TEST_F(LightManager, BoxTestKeepsLightsThatReachTheObject) {
    const zuFVector box[2] = {{-10, -10, -10, 0}, {10, 10, 10, 0}};
    const zuFVector center = {0, 0, 0, 1}, col = Grey(0.5f);
    const zuFVector near_pos = {50, 0, 0, 1}, far_pos = {500, 0, 0, 1}, high = {0, 150, 0, 1}, front = {0, 0, 50, 1};
    LightSetPoint(0, &near_pos, &col, 50.0f, 100.0f);
    LightSetPoint(1, &far_pos, &col, 50.0f, 100.0f);
    LightSetPoint(2, &high, &col, 50.0f, 100.0f);
    LightSetPoint(3, &front, &col, 50.0f, 100.0f);
    LightUpdateInfoByScene();
    LightUpdateInfoByPos2(box, &center, 20.0f);
    ASSERT_EQ(LightNValidExtras(), 2);
    LightUpdateInfoByPos(&center, 20.0f);
    // The update without a box does no reach test and keeps all four.
    EXPECT_EQ(LightNValidExtras(), 4);

    // With the camera 1000 units further along +z every light lies behind it,
    // beyond its reach.
    zuMat view = zu_unit_matrix;
    // Moves world z = 50 to view z = -950. The lights still reach the box, so it is the view test
    // that removes them. The scene update runs again for the new view before lights are picked.
    view.v[3] = {0.0f, 0.0f, -1000.0f, 1.0f};
    SetView(view);
    LightUpdateInfoByScene();
    LightUpdateInfoByPos2(box, &center, 20.0f);
    EXPECT_EQ(LightNValidExtras(), 0);
}

TEST_F(LightManager, MostSignificantAndPointQueries) {
    const zuFVector dir = {0, -1, 0, 0}, pos = {0, 10, 0, 1}, half = Grey(0.5f), more = Grey(0.6f);
    EXPECT_EQ(LightMostSignificantParallel(), nullptr);
    EXPECT_EQ(LightMostSignificant(&pos), nullptr);
    LightSetParallel(4, &dir, &half);
    // Set after slot 4 with the same intensity, so the winner is decided by slot number and not by
    // order of creation.
    LightSetParallel(2, &dir, &half);
    EXPECT_EQ(LightMostSignificantParallel(), LightPointer(2));   // ties: lowest slot
    LightSetPoint(9, &pos, &more, 1, 2);
    EXPECT_EQ(LightMostSignificantParallel(), LightPointer(2));
    // The point light's 0.6 beats 0.5 here, while the parallel query above passes over it.
    EXPECT_EQ(LightMostSignificant(&pos), LightPointer(9));
    LightSetShadowParallel(11, &dir);
    // The shadow light wins from a higher slot, so this is no tie settled by slot number.
    EXPECT_EQ(LightMostSignificantParallel(), LightPointer(11));

    const zuFVector at = {3, 10, 4, 1};
    zuFVector v;
    LightGetDirAtPoint(LightPointer(2), &v, &at);
    EXPECT_EQ(v.y, -1.0f);
    // From the light to the point: (3, 0, 4) / 5 = (0.6, 0, 0.8). A parallel light gives its own
    // direction at any point.
    LightGetDirAtPoint(LightPointer(9), &v, &at);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    LightGetDirAtPoint(LightPointer(11), &v, &at);
    EXPECT_EQ(v.x + v.y + v.z, 0.0f);
    LightGetDirAtPoint(nullptr, &v, &at);
    EXPECT_EQ(v.y, 0.0f);

    LightGetColorAtPoint(LightPointer(9), &v, &at);
    // 0.6 x 0.6 = 0.36. The point is 5 units away, past the far bound of 2, so the falloff plays
    // no part in this query.
    EXPECT_FLOAT_EQ(v.x, 0.36f);   // colour x influence
    EXPECT_FLOAT_EQ(LightIntensityAtPoint(LightPointer(9), &at), 0.36f);
    EXPECT_EQ(LightIntensityAtPoint(nullptr, &at), 0.0f);

    LightDeleteAll();
    EXPECT_EQ(LightMostSignificantParallel(), nullptr);
}

// Checks a ready-made set of two parallels and a reflection; the second parallel mirrors the first
// in x at a fifth of its intensity, 0.8 x 0.2 = 0.16.
TEST_F(LightManager, TestSetUp) {
    LightSetTmp();
    EXPECT_EQ(LightKind(0), LIGHT_PARALLEL);
    EXPECT_EQ(LightKind(1), LIGHT_PARALLEL);
    EXPECT_EQ(LightKind(3), LIGHT_REFLECTION);
    EXPECT_FLOAT_EQ(LightIntensity(0), 0.8f);
    EXPECT_FLOAT_EQ(LightIntensity(1), 0.16f);
    EXPECT_FLOAT_EQ(LightDir(1)->x, -LightDir(0)->x);
    EXPECT_GT(LightDir(0)->x, 0.0f);
    EXPECT_NEAR(LightDir(0)->x * LightDir(0)->x + LightDir(0)->y * LightDir(0)->y + LightDir(0)->z * LightDir(0)->z,
                1.0f, 1e-6f);
}

}  // namespace
