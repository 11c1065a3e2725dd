// Axis rotations, exact and table-driven, and offsets in a character's space.
#include <cmath>

#include "src/game/efct/efct_axis.h"
#include "src/game/efct/efct_chara_sub.h"
#include "tests/src/game/efct/battle/battle_fixture.h"
#include "zu/scene/zu_scene.h"

namespace efctbattle {
namespace {

using Axis = BattleTest;

// Compares with a tolerance, because sines and cosines of a float quarter turn are not exactly 0
// and 1.
void expect_vec(const zuFVec& v, float x, float y, float z, float w, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
    EXPECT_NEAR(v.w, w, 1e-5f) << what;
}

// Vectors are rows multiplied from the left, so row 0 is where the x axis ends up. A positive
// quarter turn about z takes x to -y and y to x.
TEST_F(Axis, QuarterTurnAboutZ) {
    const zuFVec z = {0.0f, 0.0f, 1.0f, 0.0f};
    zuMat m;
    EfctSetRotateMatrix(&m, &z, 1.5707964f);
    expect_vec(m.v[0], 0.0f, -1.0f, 0.0f, 0.0f, "row 0");
    expect_vec(m.v[1], 1.0f, 0.0f, 0.0f, 0.0f, "row 1");
    expect_vec(m.v[3], 0.0f, 0.0f, 0.0f, 1.0f, "row 3");
    EfctSetRotateMatrixFast(&m, &z, 1.5707964f);
    expect_vec(m.v[0], 0.0f, -1.0f, 0.0f, 0.0f, "fast row 0");

    // Vectors in place, and none for a count of 0.
    auto* v = static_cast<zuFVec*>(Alloc(2 * sizeof(zuFVec)));
    v[0] = {1.0f, 0.0f, 0.0f, 1.0f};
    v[1] = {0.0f, 2.0f, 0.0f, 1.0f};
    // The source and destination are the same array, so each vector must be read whole before it
    // is written.
    EfctRotateVectors(v, v, &z, 1.5707964f, 0);
    expect_vec(v[0], 1.0f, 0.0f, 0.0f, 1.0f, "untouched");
    EfctRotateVectors(v, v, &z, 1.5707964f, 2);
    expect_vec(v[0], 0.0f, -1.0f, 0.0f, 0.0f, "x turned");
    // (0, 2, 0) becomes twice row 1, (2, 0, 0): length is kept. The input w of 1 comes out as 0.
    expect_vec(v[1], 2.0f, 0.0f, 0.0f, 0.0f, "y turned");

    zuFVec up, right;
    EfctSetRotateUpAndRight(&up, &right, &z, 1.5707964f);
    // Right and up are rows 0 and 1 of the same matrix.
    expect_vec(right, 0.0f, -1.0f, 0.0f, 0.0f, "right");
    expect_vec(up, 1.0f, 0.0f, 0.0f, 0.0f, "up");
}

TEST_F(Axis, FastFormCutsBelowOneUnitToZero) {
    const zuFVec y = {0.0f, 1.0f, 0.0f, 0.0f};
    // Both signs are tried because the angle must be cut towards zero. Rounding down would turn
    // the negative one into a whole unit of -1 and a matrix that is not exactly the unit one.
    for (float rad : {0.0014f, -0.0014f}) {
        zuMat m;
        EfctSetRotateMatrixFast(&m, &y, rad);
        for (int r = 0; r < 4; r++)
            for (int e = 0; e < 4; e++) EXPECT_EQ(m.m[r][e], zu_unit_matrix.m[r][e]) << rad;
    }
}

TEST_F(Axis, TopNodeCorrectionAndItsInverse) {
    auto* sc = static_cast<SubCharacter*>(Alloc(sizeof(SubCharacter)));
    sc->mat = zu_unit_matrix;
    sc->mat.v[3] = {10.0f, 0.0f, 0.0f, 1.0f};
    // This id carries a correction of 750 along z, added to the character's translation of 10
    // along x; id 5 below has none.
    sc->id = 377;
    const zuFVec zero = {0.0f, 0.0f, 0.0f, 0.0f};
    zuFVec p;
    EXPECT_EQ(EfctSCCulcTopSkeltonDiff(&p, sc, &zero), 1);
    expect_vec(p, 10.0f, 0.0f, 750.0f, 1.0f, "corrected");
    // The input doubles as the output, and the inverse has to lead back to the zero offset. Taking
    // 750 off again costs precision, hence the wider tolerance.
    EXPECT_EQ(EfctSCCulcInverseTopSkeltonDiff(&p, sc, &p), 1);
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);

    sc->id = 5;
    EfctSCCulcTopSkeltonDiff(&p, sc, &zero);
    expect_vec(p, 10.0f, 0.0f, 0.0f, 1.0f, "no correction");

    // A node the character does not have.
    const zuFVec diff = {1.0f, 2.0f, 3.0f, 0.0f};
    // A failed look-up returns 0 and still writes the origin with w = 1, so the caller never keeps
    // a stale position.
    EXPECT_EQ(EfctSCCulcSkeltonDiff(&p, sc, 40, &diff), 0);
    expect_vec(p, 0.0f, 0.0f, 0.0f, 1.0f, "missing node");
    // Puts a value other than the origin into p, so that the write can be seen.
    p = diff;
    EXPECT_EQ(EfctSCCulcNullDiff(&p, sc, 3, &diff), 0);
    expect_vec(p, 0.0f, 0.0f, 0.0f, 1.0f, "missing null");
}

}  // namespace
}  // namespace efctbattle
