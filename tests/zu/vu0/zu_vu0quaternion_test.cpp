/*
 * Checks the quaternion routines: conversions, interpolation, splines and rigid transforms made of
 * a rotation and a translation. Expected values come from scalar helpers written here, from the
 * matrix library, or from a second route through the routines themselves, such as composing two
 * transforms against applying them in turn. Since q and -q are the same rotation, some checks
 * accept either sign, while the interpolation tests compare signs exactly because the path taken
 * depends on them. A tolerance of zero marks results that must match bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/vu0/libvu0.h"
#include "zu/vu0/zu_vu0quaternion.h"

namespace {

const float kPi = 3.14159265f;

// Builds the reference quaternion with the sine and cosine of half the angle. The axis may have
// any length except zero, which would divide by zero.
zuQuat AxisAngle(float x, float y, float z, float a) {
    float len = std::sqrt(x * x + y * y + z * z);
    float s = std::sin(a * 0.5f) / len;
    return zuQuat{x * s, y * s, z * s, std::cos(a * 0.5f)};
}

zuQuat Neg(const zuQuat& q) { return zuQuat{-q.x, -q.y, -q.z, -q.w}; }

void ExpectQuatNear(const zuQuat& a, const zuQuat& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
    EXPECT_NEAR(a.w, b.w, tol);
}

// Equal as rotations: q or -q.
void ExpectSameRotation(const zuQuat& a, const zuQuat& b, float tol = 1e-5f) {
    // A negative dot product means b is the farther of the two forms, so its negation is compared
    // instead.
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    ExpectQuatNear(a, dot < 0.0f ? Neg(b) : b, tol);
}

void ExpectVecNear(const zuFVec& a, const zuFVec& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
    EXPECT_NEAR(a.w, b.w, tol);
}

void ExpectMatNear(const zuMat& a, const zuMat& b, float tol = 1e-5f) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << "[" << i << "][" << j << "]";
}

// Multiplies a row vector by the matrix in plain scalar code, w included, so it can judge the
// matrix routines without relying on them.
zuFVec Apply(const zuMat& m, const zuFVec& p) {
    zuFVec r;
    r.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + p.w * m.m[3][0];
    r.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + p.w * m.m[3][1];
    r.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + p.w * m.m[3][2];
    r.w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + p.w * m.m[3][3];
    return r;
}

zuMat Unit() {
    zuMat m = {};
    for (int i = 0; i < 4; i++) m.m[i][i] = 1.0f;
    return m;
}

TEST(ZuVu0Quat, AxisRotationsAgreeWithTheMatrixLibrary) {
    // Each Euler order equals its product of single-axis turns, and its
    // matrix equals the library's rotations applied in the same order.
    const zuFVec rot = {0.3f, -0.7f, 1.1f, 0.0f};
    const zuQuat qx = AxisAngle(1, 0, 0, rot.x), qy = AxisAngle(0, 1, 0, rot.y), qz = AxisAngle(0, 0, 1, rot.z);
    zuQuat a, b, q;
    zuMat qm, lm = Unit();

    zuVu0RotQuatXYZ(&q, &rot);   // x first
    // The product applies its right factor first, so x, then y, then z is built as qz * (qy * qx).
    zuVu0MulQuat(&a, &qy, &qx);
    zuVu0MulQuat(&b, &qz, &a);
    ExpectQuatNear(q, b);
    zuVu0QuatToMat(&qm, &q);
    // Each library call adds its turn after those already in lm. The matrix therefore has to start
    // as the unit matrix, and is reset before the next order is tried.
    sceVu0RotMatrixX(lm.m, lm.m, rot.x);
    sceVu0RotMatrixY(lm.m, lm.m, rot.y);
    sceVu0RotMatrixZ(lm.m, lm.m, rot.z);
    ExpectMatNear(qm, lm);

    zuVu0RotQuatZYX(&q, &rot);   // z first: the library's combined rotation
    zuVu0MulQuat(&a, &qy, &qz);
    zuVu0MulQuat(&b, &qx, &a);
    ExpectQuatNear(q, b);
    zuVu0QuatToMat(&qm, &q);
    lm = Unit();
    // The library takes the angles as a plain float array, so the address of x stands for the
    // whole vector.
    sceVu0RotMatrix(lm.m, lm.m, &rot.x);
    ExpectMatNear(qm, lm);

    zuVu0RotQuatZXY(&q, &rot);   // z, then x, then y
    zuVu0MulQuat(&a, &qx, &qz);
    zuVu0MulQuat(&b, &qy, &a);
    ExpectQuatNear(q, b);

    // A quarter turn about x equals the axis-angle form; v * matrix rotates v.
    const zuFVec quarter = {kPi / 2, 0.0f, 0.0f, 0.0f};
    const zuFVec xaxis = {1.0f, 0.0f, 0.0f, 0.0f};
    zuVu0RotQuatXYZ(&a, &quarter);
    zuVu0QuatFromAxisRot(&b, &xaxis, kPi / 2);
    ExpectQuatNear(a, b);
    const zuFVec y = {0.0f, 1.0f, 0.0f, 5.0f};
    zuFVec r;
    zuVu0ApplyQuat(&r, &a, &y);
    // A quarter turn about x takes y to z. The w of 5 passes through unchanged, and the matrix
    // form must keep it too.
    ExpectVecNear(r, {0.0f, 0.0f, 1.0f, 5.0f});
    zuVu0QuatToMat(&qm, &a);
    ExpectVecNear(Apply(qm, y), {0.0f, 0.0f, 1.0f, 5.0f});
}

TEST(ZuVu0Quat, AxisAngleConversions) {
    const zuFVec axis = {2.0f, 4.0f, 4.0f, 7.0f};   // not unit: the result is normalised anyway
    zuQuat q;
    zuVu0QuatFromAxisRot(&q, &axis, 1.2f);
    // An axis of length 6 used as it stands would leave the inner product far from 1.
    EXPECT_NEAR(zuVu0QuatInnerProduct(&q, &q), 1.0f, 1e-6f);
    zuFVec back;
    float r = 0.0f;
    const zuQuat unit_q = AxisAngle(1, 2, 2, 1.2f);
    zuVu0QuatToAxisRot(&back, &r, &unit_q);
    EXPECT_NEAR(r, 1.2f, 1e-5f);
    // The axis (1, 2, 2) has length 3, so it comes back as thirds, with w cleared.
    ExpectVecNear(back, {1.0f / 3, 2.0f / 3, 2.0f / 3, 0.0f}, 1e-5f);
    const zuQuat id = {0.0f, 0.0f, 0.0f, 1.0f};
    // The identity has no axis to recover, since the sine of its half angle is 0. The routine
    // answers angle 0 with the z axis, so the caller still gets a unit vector.
    zuVu0QuatToAxisRot(&back, &r, &id);
    EXPECT_EQ(r, 0.0f);
    ExpectVecNear(back, {0.0f, 0.0f, 1.0f, 0.0f}, 0.0f);

    const zuQuat zero = {0.0f, 0.0f, 0.0f, 0.0f};
    // A zero quaternion has no length to divide by and must come back as zero, not as NaN.
    zuVu0QuatNormalize(&q, &zero);
    ExpectQuatNear(q, zero, 0.0f);
    const zuQuat big = {0.0f, 3.0f, 0.0f, 4.0f};
    zuVu0QuatNormalize(&q, &big);
    ExpectQuatNear(q, {0.0f, 0.6f, 0.0f, 0.8f});
}

TEST(ZuVu0Quat, MatrixRoundTripsInEveryBranch) {
    // Half turns take the branch of their axis (trace + 1 = 0).
    struct HalfTurn {
        float diag[3];
        zuQuat want;
    };
    // A half turn has w = 0, so the axis cannot be found by dividing by w. The diagonal entry that
    // is +1 names the axis.
    const HalfTurn halves[] = {
        {{1, -1, -1}, {1, 0, 0, 0}},
        {{-1, 1, -1}, {0, 1, 0, 0}},
        {{-1, -1, 1}, {0, 0, 1, 0}},
    };
    for (const HalfTurn& h : halves) {
        zuMat m = Unit();
        for (int i = 0; i < 3; i++) m.m[i][i] = h.diag[i];
        zuQuat q;
        zuVu0MatToQuat(&q, &m);
        ExpectQuatNear(q, h.want, 0.0f);
    }

    // For a turn by a, trace + 1 is 4 * w * w, which falls to about 2.5e-6 at 3.14 radians. The
    // turns close to pi about different axes therefore test the cases where w is a poor divisor.
    const zuQuat cases[] = {
        {0, 0, 0, 1},
        AxisAngle(1, 0, 0, 1.5707964f),
        AxisAngle(1, 2, 3, 2.9f),
        AxisAngle(0, 1, 0, 3.1f),
        AxisAngle(-3, 1, 0.5f, 3.14f),
        AxisAngle(0.2f, 0.1f, 1, 3.0f),
        Neg(AxisAngle(1, 1, 1, 0.4f)),
    };
    for (const zuQuat& q : cases) {
        zuMat m;
        zuQuat back;
        zuVu0QuatToMat(&m, &q);
        zuVu0MatToQuat(&back, &m);
        // A matrix does not record the quaternion's sign, so the negated case may come back as its
        // positive twin.
        ExpectSameRotation(back, q, 2e-5f);
    }
}

TEST(ZuVu0Quat, FromVector) {
    const zuFVec x = {1, 0, 0, 0}, y = {0, 1, 0, 0}, mx = {-1, 0, 0, 0}, my = {0, -1, 0, 0};
    zuQuat q;
    zuFVec r;
    zuVu0QuatFromVector(&q, &x, &y);
    zuVu0ApplyQuat(&r, &q, &x);
    ExpectVecNear(r, y, 1e-6f);
    // Equal directions must give the identity exactly, although their cross product is zero and
    // names no axis.
    zuVu0QuatFromVector(&q, &x, &x);
    ExpectQuatNear(q, {0, 0, 0, 1}, 0.0f);
    // Opposite directions: a half turn about a perpendicular axis.
    for (const zuFVec* from : {&x, &y}) {
        // The cross product is zero here too. Both x and y are tried because a perpendicular built
        // with one of them as a fixed helper axis would fail when the input is that same axis.
        const zuFVec* to = from == &x ? &mx : &my;
        zuVu0QuatFromVector(&q, from, to);
        // A half turn has w = cos(90 degrees) = 0, and the next check confirms that its axis is
        // perpendicular to the input.
        EXPECT_EQ(q.w, 0.0f);
        EXPECT_NEAR(q.x * from->x + q.y * from->y + q.z * from->z, 0.0f, 1e-7f);
        zuVu0ApplyQuat(&r, &q, from);
        ExpectVecNear(r, *to, 1e-6f);
    }
}

using InterpFn = void (*)(zuQuat*, const zuQuat*, const zuQuat*, float);

// Fits the five-argument spin routine to the common signature. With no extra spin it must act as
// an ordinary slerp.
void SpinZero(zuQuat* q0, const zuQuat* a, const zuQuat* b, float t) { zuVu0QuatSlerpSpin(q0, a, b, t, 0.0f); }

struct Variant {
    const char* name;
    InterpFn fn;
    float tol;   // against the exact slerp on a short arc
};

// The two fast forms are allowed an error of 1e-2, and the power form slightly more than the
// others. A new routine added here is run by both the short arc and the nearly equal key tests.
const Variant kVariants[] = {
    {"Slerp", zuVu0QuatSlerp, 1e-6f},
    {"SlerpFast", zuVu0QuatSlerpFast, 1e-2f},
    {"Slerp2", zuVu0QuatSlerp2, 1e-6f},
    {"Slerp2Fast", zuVu0QuatSlerp2Fast, 1e-2f},
    {"SlerpF", zuVu0QuatSlerpF, 1e-5f},
    {"SlerpSpin0", SpinZero, 1e-6f},
};

TEST(ZuVu0Quat, InterpolationVariantsAgreeOnAShortArc) {
    // The dot product of these keys is about 0.76. Being positive, it needs no sign change, so the
    // variants that keep the keys' signs agree with those that take the shortest path.
    const zuQuat from = AxisAngle(0, 0, 1, 0.2f);
    const zuQuat to = AxisAngle(1, 1, 0, 1.4f);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
        zuQuat want;
        zuVu0QuatSlerp(&want, &from, &to, t);
        for (const Variant& v : kVariants) {
            zuQuat got;
            v.fn(&got, &from, &to, t);
            SCOPED_TRACE(v.name);
            ExpectQuatNear(got, want, v.tol);
        }
    }
    // A slerp turns by the fraction of the angle.
    const zuQuat id = {0, 0, 0, 1};
    const zuQuat z1 = AxisAngle(0, 0, 1, 1.0f);
    zuQuat q;
    zuVu0QuatSlerp(&q, &id, &z1, 0.3f);
    ExpectQuatNear(q, AxisAngle(0, 0, 1, 0.3f));
    zuVu0InterQuat(&q, &id, &z1, 0.5f);   // normalised linear: exact at the middle
    ExpectQuatNear(q, AxisAngle(0, 0, 1, 0.5f));
}

TEST(ZuVu0Quat, NearlyEqualKeysUseLinearWeights) {
    // dot = 1 would divide 0 by 0 in the spherical weights; 1 - 1e-6 is
    // inside the linear band too.
    const zuQuat a = {0.0f, 0.0f, 0.0f, 1.0f};
    const float c = 0.999999f;
    // With w = 0.999999 the z part is about 0.0014, which keeps the key at unit length while its
    // dot product with a is just under 1.
    const zuQuat b = {0.0f, 0.0f, std::sqrt(1.0f - c * c), c};
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        for (float t : {0.0f, 0.25f, 1.0f}) {
            zuQuat q;
            v.fn(&q, &a, &a, t);
            // The weights 1 - t and t add up to exactly 1 for these values of t, so equal keys
            // must come back with no rounding at all.
            ExpectQuatNear(q, a, 0.0f);
            v.fn(&q, &a, &b, t);
            // The expected value is the plain weighted sum of the two keys; over so short an arc
            // its length differs from 1 by less than the tolerance.
            ExpectQuatNear(q, {0.0f, 0.0f, b.z * t, (1.0f - t) + b.w * t}, 1e-6f);
        }
    }
}

TEST(ZuVu0Quat, ShortestPathAndTheLongWay) {
    const zuQuat q = AxisAngle(1, -2, 0.5f, 0.9f);
    const zuQuat nq = Neg(q);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        zuQuat r;
        zuVu0QuatSlerp(&r, &q, &nq, t);
        // The second key is negated before blending, so the result keeps the first key's sign
        // throughout, even at t = 1, where it is q and not nq.
        ExpectQuatNear(r, q);
        zuVu0QuatSlerpFast(&r, &q, &nq, t);
        ExpectQuatNear(r, q);
        zuVu0QuatSlerpF(&r, &q, &nq, t);   // the same rotation: no power to take
        ExpectQuatNear(r, q);
        zuVu0InterQuat(&r, &q, &nq, t);
        ExpectQuatNear(r, q);
    }

    // Nearly opposite keys: still the linear band for the power form, whose
    // relative rotation would otherwise have w rounded past 1.
    zuQuat k = {0.30004558f, 0.462328076f, -0.613903522f, -0.565108716f};
    zuQuat nk = {-k.x + 1e-6f, -k.y, -k.z, -k.w};
    zuVu0QuatNormalize(&k, &k);
    zuVu0QuatNormalize(&nk, &nk);
    for (float t : {0.25f, 0.5f, 0.75f}) {
        zuQuat r;
        zuVu0QuatSlerpF(&r, &k, &nk, t);
        ExpectQuatNear(r, k);
    }

    const zuQuat id = {0.0f, 0.0f, 0.0f, 1.0f};
    // The dot product with the identity is -0.8, so the signs decide the path. The shortest way
    // negates this key and its midpoint is (0, 0, -0.6, 1.8) scaled to unit length; Slerp2 keeps
    // the sign and scales (0, 0, 0.6, 0.2) instead.
    const zuQuat far = {0.0f, 0.0f, 0.6f, -0.8f};
    zuQuat r;
    zuVu0QuatSlerp(&r, &id, &far, 0.5f);
    ExpectQuatNear(r, {0.0f, 0.0f, -0.3162278f, 0.9486833f});
    zuVu0QuatSlerp2(&r, &id, &far, 0.5f);
    ExpectQuatNear(r, {0.0f, 0.0f, 0.9486833f, 0.3162278f});
    zuVu0QuatSlerp2Fast(&r, &id, &far, 0.5f);
    ExpectQuatNear(r, {0.0f, 0.0f, 0.9486833f, 0.3162278f}, 1e-2f);

    // The long way from nothing to a quarter turn about z: half of -270 degrees.
    const zuQuat quarter = AxisAngle(0, 0, 1, kPi / 2);
    zuVu0QuatSlerpIndirect(&r, &id, &quarter, 0.5f);
    // Half of -270 degrees is -135, and its half angle of -67.5 has sine -0.9239 and cosine
    // 0.3827.
    ExpectQuatNear(r, {0.0f, 0.0f, -0.9238795f, 0.3826834f});
    // One extra spin ends on the negated key: a full extra turn.
    zuVu0QuatSlerpSpin(&r, &id, &quarter, 1.0f, 1.0f);
    // 90 + 360 is 450 degrees. The half angle of 225 has both sine and cosine at -0.707, the
    // quarter turn with its sign reversed.
    ExpectQuatNear(r, Neg(quarter));
}

TEST(ZuVu0Quat, PowerTangentsAndSpline) {
    zuQuat q;
    const zuQuat z8 = AxisAngle(0, 0, 1, 0.8f);
    zuVu0QuatPow(&q, &z8, 0.5f);
    ExpectQuatNear(q, AxisAngle(0, 0, 1, 0.4f));
    const zuQuat id = {0, 0, 0, 1};
    zuVu0QuatPow(&q, &id, 0.5f);   // no axis: stays the identity
    ExpectQuatNear(q, id, 0.0f);

    // Evenly spaced keys on one axis: the tangent at a key is the key.
    const zuQuat keys[4] = {id, AxisAngle(0, 0, 1, 0.4f), AxisAngle(0, 0, 1, 0.8f), AxisAngle(0, 0, 1, 1.2f)};
    zuVu0QuatGetBoehmTangent(&q, &keys[0], &keys[1], &keys[2]);
    ExpectQuatNear(q, keys[1]);
    zuVu0QuatSpline(&q, keys, 1, 0.5f);
    // Halfway between the turns of 0.4 and 0.8 lies 0.6; at t = 0 and t = 1 the curve must pass
    // through the keys themselves.
    ExpectQuatNear(q, AxisAngle(0, 0, 1, 0.6f));
    zuVu0QuatSpline(&q, keys, 1, 0.0f);
    ExpectQuatNear(q, keys[1]);
    zuVu0QuatSpline(&q, keys, 1, 1.0f);
    ExpectQuatNear(q, keys[2]);

    // Key 0 has no predecessor: key 1 stands in for it.
    const zuQuat bent[3] = {AxisAngle(1, 0, 0, 0.3f), AxisAngle(0, 1, 0, 0.5f), AxisAngle(0, 0, 1, 0.9f)};
    zuQuat a, b, want;
    zuVu0QuatGetBoehmTangent(&a, &bent[1], &bent[0], &bent[1]);
    zuVu0QuatGetBoehmTangent(&b, &bent[0], &bent[1], &bent[2]);
    // The same tangents and blend, computed by hand, must match the spline bit for bit. Segment 0
    // reads no further than key 2, so three keys are enough.
    zuVu0QuatSquad(&want, &bent[0], &a, &b, &bent[1], 0.4f);
    zuVu0QuatSpline(&q, bent, 0, 0.4f);
    ExpectQuatNear(q, want, 0.0f);
}

TEST(ZuVu0Quat, RigidTransforms) {
    const zuQuatVector a = {AxisAngle(1, 2, 3, 0.7f), {5.0f, -2.0f, 1.0f, 1.0f}};
    const zuQuatVector b = {AxisAngle(0, 1, 0, -1.3f), {0.5f, 4.0f, -6.0f, 1.0f}};
    const zuFVec p = {1.0f, 2.0f, 3.0f, 1.0f};
    // The same numbers as p but with w = 0, which is what marks a direction; with w = 1 the
    // translation is added in full.
    const zuFVec dir = {1.0f, 2.0f, 3.0f, 0.0f};
    zuFVec r1, r2;

    // A direction ignores the translation; a point takes it.
    zuVu0QuatVectorRotTrans(&r1, &a, &dir);
    zuVu0ApplyQuat(&r2, &a.q, &dir);
    ExpectVecNear(r1, r2, 0.0f);
    zuVu0QuatVectorRotTrans(&r1, &a, &p);
    // r2 still holds the direction after its turn, so adding the translation (5, -2, 1) to it
    // gives the transformed point.
    ExpectVecNear(r1, {r2.x + 5.0f, r2.y - 2.0f, r2.z + 1.0f, 1.0f});

    // Composition applies b first; the inverse undoes.
    zuQuatVector ab, inv, id;
    zuVu0CompQuatVector(&ab, &a, &b);
    zuVu0QuatVectorRotTrans(&r1, &ab, &p);
    zuVu0QuatVectorRotTrans(&r2, &b, &p);
    // The result goes back into its own input, so the routine has to allow the two to be the same
    // vector.
    zuVu0QuatVectorRotTrans(&r2, &a, &r2);
    ExpectVecNear(r1, r2);
    zuVu0InverseQuatVector(&inv, &ab);
    // The inverse composed with its original is tested through a point, which covers rotation and
    // translation together.
    zuVu0CompQuatVector(&id, &inv, &ab);
    zuVu0QuatVectorRotTrans(&r1, &id, &p);
    ExpectVecNear(r1, p);

    // As a matrix, and back.
    zuMat m;
    zuQuatVector back;
    zuVu0QuatVectorToMat(&m, &a);
    zuVu0QuatVectorRotTrans(&r1, &a, &p);
    ExpectVecNear(Apply(m, p), r1);
    zuVu0MatToQuatVector(&back, &m);
    ExpectSameRotation(back.q, a.q);
    // The translation is copied out of the fourth row unchanged, so it must match exactly, while
    // the rotation is only recovered up to rounding and sign.
    ExpectVecNear(back.t, a.t, 0.0f);

    // A matrix carried by the transform: m1 first, then a.
    zuMat m1 = Unit(), m0;
    zuVu0QuatToMat(&m1, &b.q);
    // The row is replaced whole, w included, so b.t must carry w = 1 for the matrix to stay a
    // valid transform.
    m1.v[3] = b.t;
    zuVu0CompQuatVectorMatrix(&m0, &a, &m1);
    const zuFVec through = Apply(m1, p);
    zuVu0QuatVectorRotTrans(&r1, &a, &through);
    ExpectVecNear(Apply(m0, p), r1);
    // Rotating a matrix keeps its translation row.
    zuVu0ApplyQuatToMatrix(&m0, &a.q, &m1);
    ExpectVecNear(m0.v[3], m1.v[3], 0.0f);
    // Each axis row is turned like a vector, so row 0 must equal the quaternion applied to it, bit
    // for bit.
    zuVu0ApplyQuat(&r1, &a.q, &m1.v[0]);
    ExpectVecNear(m0.v[0], r1, 0.0f);

    const zuFVec tv = {1.0f, 1.0f, 1.0f, 9.0f};
    zuVu0TransQuatVector(&back, &a, &tv);
    ExpectQuatNear(back.q, a.q, 0.0f);
    // The offset is added to the translation without being turned: (5, -2, 1) + (1, 1, 1). Its w
    // of 9 is ignored and the translation's w stays 1.
    ExpectVecNear(back.t, {6.0f, -1.0f, 2.0f, 1.0f}, 0.0f);
}

TEST(ZuVu0Quat, CameraLooksAlongItsDirection) {
    const zuFVec pos = {10.0f, 5.0f, -3.0f, 1.0f};
    const zuFVec zd = {1.0f, 0.5f, 2.0f, 0.0f};
    const float len = std::sqrt(1.0f + 0.25f + 4.0f);
    // The view must carry the eye to the origin and the line of sight to +z. Roll turns about that
    // line, so both rolls give the same two results.
    for (float roll : {0.0f, 0.8f}) {
        zuQuatVector view;
        zuVu0CameraQuatVector(&view, &pos, &zd, roll);
        zuFVec r;
        zuVu0QuatVectorRotTrans(&r, &view, &pos);
        ExpectVecNear(r, {0.0f, 0.0f, 0.0f, 1.0f});
        // The direction is not unit length: three times it is 3 * sqrt(5.25), about 6.87 units
        // away, and the view must show that true distance rather than 3.
        const zuFVec ahead = {pos.x + 3 * zd.x, pos.y + 3 * zd.y, pos.z + 3 * zd.z, 1.0f};
        zuVu0QuatVectorRotTrans(&r, &view, &ahead);
        ExpectVecNear(r, {0.0f, 0.0f, 3 * len, 1.0f});
    }
    // Looking down +z with a quarter roll, world +x ends on view -y.
    const zuFVec origin = {0, 0, 0, 1}, fwd = {0, 0, 1, 0}, px = {1, 0, 0, 1};
    zuQuatVector view;
    zuVu0CameraQuatVector(&view, &origin, &fwd, 0.0f);
    // The view already looks along +z with no roll, so no turn is needed and the rotation is the
    // identity.
    ExpectQuatNear(view.q, {0, 0, 0, 1});
    zuVu0CameraQuatVector(&view, &origin, &fwd, kPi / 2);
    zuFVec r;
    zuVu0QuatVectorRotTrans(&r, &view, &px);
    ExpectVecNear(r, {0.0f, -1.0f, 0.0f, 1.0f});
}

}  // namespace
