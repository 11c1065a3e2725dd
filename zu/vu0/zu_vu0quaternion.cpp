/*
 * Builds, combines and interpolates rotations held as quaternions, and pairs them with a
 * translation to form rigid transforms. Products compose from right to left: the right factor acts
 * first. The rotation code takes its quaternions to be of unit length, and the conjugate stands
 * for the inverse on that basis. The spherical interpolations share one scheme: a dot product
 * gives the angle, weight functions turn it into two factors, and Blend mixes the ends. The spline
 * builds on these, and the camera transform on the composition and inverse functions.
 */
#include "zu/vu0/zu_vu0quaternion.h"

#include <bit>
#include <cmath>

#include "zu/misc/zu_fmath.h"

namespace {

// Thresholds by bit pattern, as the vector unit code loads them.
const float kEps = std::bit_cast<float>(0x3727C5ACu);      // 0.00001
const float kNearOne = std::bit_cast<float>(0x3F7FFF58u);  // 0.99999
const float kTrace = std::bit_cast<float>(0x3DCCCCCCu);    // 0.1, matrix trace threshold
const float kPi = std::bit_cast<float>(0x40490FDAu);       // 3.1415925

zuQuat Mul(const zuQuat& a, const zuQuat& b) {
    zuQuat r;
    r.x = a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y);
    r.y = a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z);
    r.z = a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x);
    r.w = a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z);
    return r;
}

zuQuat Conj(const zuQuat& q) { return zuQuat{-q.x, -q.y, -q.z, q.w}; }

float Dot4(const zuQuat& a, const zuQuat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

zuQuat Blend(const zuQuat& a, float ka, const zuQuat& b, float kb) {
    return zuQuat{a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb, a.w * ka + b.w * kb};
}

zuQuat Normalize4(const zuQuat& q) {
    float s = Dot4(q, q);
    // A zero quaternion has no direction and is returned as it came, which avoids a division by
    // zero.
    if (s <= 0.0f) return q;
    float k = 1.0f / std::sqrt(s);
    return zuQuat{q.x * k, q.y * k, q.z * k, q.w * k};
}

// x, y, z over their length; w = 0.
zuFVec Normalize3(float x, float y, float z) {
    // The length is not tested here, so callers must pass a vector that is not zero.
    float k = 1.0f / std::sqrt(x * x + y * y + z * z);
    return zuFVec{x * k, y * k, z * k, 0.0f};
}

// Expanded form of q v conj(q), valid for a unit q. A quarter turn about z, (0, 0, 0.7071,
// 0.7071), takes (1, 0, 0) to (0, 1, 0). The w lane passes through, so points and directions keep
// their kind.
zuFVec Rotate(const zuQuat& q, const zuFVec& v) {
    float ww = 2.0f * q.w * q.w - 1.0f;
    float uv2 = 2.0f * (q.x * v.x + q.y * v.y + q.z * v.z);
    float w2 = 2.0f * q.w;
    zuFVec r;
    r.x = v.x * ww + q.x * uv2 + w2 * (q.y * v.z - q.z * v.y);
    r.y = v.y * ww + q.y * uv2 + w2 * (q.z * v.x - q.x * v.z);
    r.z = v.z * ww + q.z * uv2 + w2 * (q.x * v.y - q.y * v.x);
    r.w = v.w;
    return r;
}

// The axis should have unit length. The final normalisation fixes the quaternion's length but not
// its angle: an axis of length 2 with a quarter turn would give about 127 degrees.
zuQuat AxisRot(float ax, float ay, float az, float r) {
    float s = std::sin(r * 0.5f);
    return Normalize4(zuQuat{ax * s, ay * s, az * s, std::cos(r * 0.5f)});
}

// Sines and cosines of the half angles, multiplied out once: the three Euler
// orders differ only in the signs with which these eight products combine.
struct EulerTerms {
    // The letters stand for sine or cosine of the x, y and z half angles in that order, so scs is
    // sin x, cos y, sin z.
    float scc, csc, ccs, css, scs, ssc, ccc, sss;
};

EulerTerms Euler(const zuFVec* rot) {
    float sx = std::sin(rot->x * 0.5f), cx = std::cos(rot->x * 0.5f);
    float sy = std::sin(rot->y * 0.5f), cy = std::cos(rot->y * 0.5f);
    float sz = std::sin(rot->z * 0.5f), cz = std::cos(rot->z * 0.5f);
    EulerTerms e;
    e.scc = sx * cy * cz;
    e.csc = cx * sy * cz;
    e.ccs = cx * cy * sz;
    e.css = cx * sy * sz;
    e.scs = sx * cy * sz;
    e.ssc = sx * sy * cz;
    e.ccc = cx * cy * cz;
    e.sss = sx * sy * sz;
    return e;
}

// Weights of a spherical interpolation over angle theta = acos(c).
void SlerpWeights(float c, float t, float* k0, float* k1) {
    // Near c = 1 the divisor sin(theta) goes to zero, so the weights become linear. A dot product
    // rounded slightly above 1 also takes that branch and does not reach acos.
    if (1.0f - c > kEps) {
        float theta = std::acos(c);
        float s = std::sin(theta);
        *k0 = std::sin((1.0f - t) * theta) / s;
        *k1 = std::sin(t * theta) / s;
    } else {
        *k0 = 1.0f - t;
        *k1 = t;
    }
}

// Four floats laid out as one 128-bit quadword, so bit_cast can pass them to the sine routine and
// back.
struct Lanes {
    float f[4];
};

// The same with the fast arctangent and the polynomial sine for all three
// sines at once.
void SlerpWeightsFast(float c, float t, float* k0, float* k1) {
    if (1.0f - c > kEps) {
        float theta = zuAtan2fFast(std::sqrt(1.0f - c * c), c);
        // The third lane is the shared divisor sin(theta); the fourth only fills the quadword.
        Lanes in = {{(1.0f - t) * theta, t * theta, theta, 0.0f}};
        Lanes s = std::bit_cast<Lanes>(zuSinfQ(std::bit_cast<u_long128>(in)));
        float inv = 1.0f / s.f[2];
        *k0 = s.f[0] * inv;
        *k1 = s.f[1] * inv;
    } else {
        *k0 = 1.0f - t;
        *k1 = t;
    }
}

}  // namespace

// Mul returns a finished value before the store, so q0 may be either input. Later functions rely
// on this for in-place work.
void zuVu0MulQuat(zuQuat* q0, const zuQuat* q1, const zuQuat* q2) { *q0 = Mul(*q1, *q2); }

void zuVu0QuatConjugate(zuQuat* q0, const zuQuat* q1) { *q0 = Conj(*q1); }

float zuVu0QuatInnerProduct(const zuQuat* q0, const zuQuat* q1) { return Dot4(*q0, *q1); }

void zuVu0QuatNormalize(zuQuat* q0, const zuQuat* q1) { *q0 = Normalize4(*q1); }

void zuVu0ApplyQuat(zuFVec* out, const zuQuat* q0, const zuFVec* v) { *out = Rotate(*q0, *v); }

// Turns the three axis rows only and copies the translation row unturned, unlike
// zuVu0CompQuatVectorMatrix, which moves that row as well.
void zuVu0ApplyQuatToMatrix(zuMat* m0, const zuQuat* q0, const zuMat* m1) {
    zuMat r;
    for (int i = 0; i < 3; i++) r.v[i] = Rotate(*q0, m1->v[i]);
    r.v[3] = m1->v[3];
    *m0 = r;
}

// Each of the first three rows is the image of one axis under the rotation, in the row-vector
// layout that Transform4 uses.
void zuVu0QuatToMat(zuMat* m, const zuQuat* q0) {
    float x = q0->x, y = q0->y, z = q0->z, w = q0->w;
    m->v[0] = zuFVec{1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * z * w,
                     2.0f * x * z - 2.0f * y * w, 0.0f};
    m->v[1] = zuFVec{2.0f * x * y - 2.0f * z * w, 1.0f - 2.0f * x * x - 2.0f * z * z,
                     2.0f * y * z + 2.0f * x * w, 0.0f};
    m->v[2] = zuFVec{2.0f * x * z + 2.0f * y * w, 2.0f * y * z - 2.0f * x * w,
                     1.0f - 2.0f * x * x - 2.0f * y * y, 0.0f};
    m->v[3] = zuFVec{0.0f, 0.0f, 0.0f, 1.0f};
}

void zuVu0MatToQuat(zuQuat* q0, const zuMat* mat) {
    const zuFMatrix& m = mat->m;
    zuQuat q;
    // For a rotation matrix this sum equals 4 w squared, so the identity gives 4, s = 2 and w = 1.
    float tr = m[0][0] + m[1][1] + m[2][2] + 1.0f;
    // A small w would make the division by s inaccurate, so such matrices are solved from their
    // largest diagonal element instead.
    if (tr > kTrace) {
        float s = std::sqrt(tr);
        float k = 0.5f / s;
        q.w = s * 0.5f;
        q.x = (m[1][2] - m[2][1]) * k;
        q.y = (m[2][0] - m[0][2]) * k;
        q.z = (m[0][1] - m[1][0]) * k;
        *q0 = q;
        return;
    }
    int i = 0;
    // Leaves i at the largest diagonal element; on a tie the lower index stays.
    if (m[0][0] < m[1][1]) i = 1;
    if (m[i][i] < m[2][2]) i = 2;
    float s;
    switch (i) {
    // s is twice the size of the chosen component. A half turn about x has the diagonal (1, -1,
    // -1), so s = 2, q.x = 1 and the others are 0.
    case 0: s = std::sqrt(m[0][0] - m[1][1] - m[2][2] + 1.0f); break;
    case 1: s = std::sqrt(m[1][1] - m[2][2] - m[0][0] + 1.0f); break;
    default: s = std::sqrt(m[2][2] - m[0][0] - m[1][1] + 1.0f); break;
    }
    float k = s != 0.0f ? 0.5f / s : 0.0f;
    switch (i) {
    case 0:
        q.x = s * 0.5f;
        q.y = (m[0][1] + m[1][0]) * k;
        q.z = (m[0][2] + m[2][0]) * k;
        q.w = (m[1][2] - m[2][1]) * k;
        break;
    case 1:
        q.y = s * 0.5f;
        q.x = (m[0][1] + m[1][0]) * k;
        q.z = (m[2][1] + m[1][2]) * k;
        q.w = (m[2][0] - m[0][2]) * k;
        break;
    default:
        q.z = s * 0.5f;
        q.x = (m[2][0] + m[0][2]) * k;
        q.y = (m[2][1] + m[1][2]) * k;
        q.w = (m[0][1] - m[1][0]) * k;
        break;
    }
    *q0 = q;
}

void zuVu0QuatFromAxisRot(zuQuat* q0, const zuFVec* axis, float r) { *q0 = AxisRot(axis->x, axis->y, axis->z, r); }

void zuVu0QuatToAxisRot(zuFVec* axis, float* r, const zuQuat* q0) {
    zuQuat q = *q0;
    *r = 2.0f * std::acos(q.w);
    // This is the squared sine of the half angle. At or below 0.00001, a turn of roughly 0.006
    // radians or less, the direction is too weak to use and the z axis is given, while the angle
    // is still reported.
    float s = q.x * q.x + q.y * q.y + q.z * q.z;
    if (s > kEps) *axis = Normalize3(q.x, q.y, q.z);
    else *axis = zuFVec{0.0f, 0.0f, 1.0f, 0.0f};
}

void zuVu0QuatLogN(zuQuat* q0, const zuQuat* q1) {
    zuQuat q = *q1;
    float s = q.x * q.x + q.y * q.y + q.z * q.z;
    float a = std::atan2(s, q.w);
    float k = s > kEps ? a / s : s;
    *q0 = zuQuat{q.x * k, q.y * k, q.z * k, 0.0f};
}

void zuVu0QuatExp(zuQuat* q0, const zuQuat* q1) {
    zuQuat q = *q1;
    float s = q.x * q.x + q.y * q.y + q.z * q.z;
    if (s > kEps) {
        zuFVec n = Normalize3(q.x, q.y, q.z);
        float sg = std::sin(s);
        *q0 = zuQuat{n.x * sg, n.y * sg, n.z * sg, std::sqrt(1.0f - sg * sg)};
    } else {
        *q0 = zuQuat{0.0f, 0.0f, 0.0f, 1.0f};
    }
}

void zuVu0QuatPow(zuQuat* q0, const zuQuat* q1, float t) {
    zuQuat q = *q1;
    // Half the rotation angle; scaling it by t scales the rotation. A quarter turn about z with t
    // = 0.5 gives (0, 0, 0.3827, 0.9239), which is 45 degrees.
    float a = std::acos(q.w);
    // A rotation by nothing has no axis; its powers are all the identity.
    zuFVec n = {0.0f, 0.0f, 0.0f, 0.0f};
    if (q.x != 0.0f || q.y != 0.0f || q.z != 0.0f) n = Normalize3(q.x, q.y, q.z);
    // The root below is never negative, so it equals cos(a * t) only while a * t stays within a
    // quarter circle either way. zuVu0QuatSlerpF ensures this for t from 0 to 1 by making the dot
    // product non-negative.
    float sg = std::sin(a * t);
    *q0 = zuQuat{n.x * sg, n.y * sg, n.z * sg, std::sqrt(1.0f - sg * sg)};
}

// Equals qz * qy * qx: the x turn acts first, then y, then z, all about fixed axes.
void zuVu0RotQuatXYZ(zuQuat* q0, const zuFVec* rot) {
    EulerTerms e = Euler(rot);
    *q0 = zuQuat{e.scc - e.css, e.csc + e.scs, e.ccs - e.ssc, e.ccc + e.sss};
}

// Equals qx * qy * qz: z acts first, then y, then x.
void zuVu0RotQuatZYX(zuQuat* q0, const zuFVec* rot) {
    EulerTerms e = Euler(rot);
    *q0 = zuQuat{e.scc + e.css, e.csc - e.scs, e.ccs + e.ssc, e.ccc - e.sss};
}

// Equals qy * qx * qz: z acts first, then x, then y.
void zuVu0RotQuatZXY(zuQuat* q0, const zuFVec* rot) {
    EulerTerms e = Euler(rot);
    *q0 = zuQuat{e.scc + e.css, e.csc - e.scs, e.ccs - e.ssc, e.ccc + e.sss};
}

// Both vectors must be unit length, because c is used directly as the cosine of the angle between
// them.
void zuVu0QuatFromVector(zuQuat* q0, const zuFVec* from, const zuFVec* to) {
    zuFVec f = *from;
    zuFVec t = *to;
    float c = f.x * t.x + f.y * t.y + f.z * t.z;
    if (c > kNearOne) {
        *q0 = zuQuat{0.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    if (c < -kNearOne) {
        // Opposite directions: a half turn about any axis perpendicular to from.
        float ax = 0.0f, ay = f.z, az = -f.y;
        // The first choice of axis vanishes when from lies along x. For from = (1, 0, 0) the
        // second choice gives (0, 0, 1).
        if (ay * ay + az * az < kEps * kEps) {
            ax = -f.z;
            ay = 0.0f;
            az = f.x;
        }
        zuFVec a = Normalize3(ax, ay, az);
        *q0 = zuQuat{a.x, a.y, a.z, 0.0f};
        return;
    }
    zuFVec a = Normalize3(f.y * t.z - f.z * t.y, f.z * t.x - f.x * t.z, f.x * t.y - f.y * t.x);
    // Half-angle identities replace the trigonometric calls: for perpendicular vectors c = 0, and
    // both roots are 0.7071.
    float s = std::sqrt((1.0f - c) * 0.5f);
    *q0 = zuQuat{a.x * s, a.y * s, a.z * s, std::sqrt((1.0f + c) * 0.5f)};
}

void zuVu0InterQuat(zuQuat* q0, const zuQuat* from, const zuQuat* to, float t) {
    // Negating the weight of to when the dot product is negative keeps the blend on the shorter
    // arc. The path is a straight line pushed back to unit length, so its speed is not uniform.
    float kt = Dot4(*from, *to) < 0.0f ? -t : t;
    *q0 = Normalize4(Blend(*to, kt, *from, 1.0f - t));
}

namespace {

// Slerp along the shorter arc: a negative dot product turns the target round.
template <class Weights>
void SlerpShorter(zuQuat* q0, const zuQuat* from, const zuQuat* to, float t, Weights weights) {
    float c = Dot4(*from, *to);
    float sign = 1.0f;
    if (c < 0.0f) {
        c = -c;
        sign = -1.0f;
    }
    float k0, k1;
    // c is no longer negative here, so the angle is at most a quarter circle and its sine is small
    // only near zero, where the weights are linear.
    weights(c, t, &k0, &k1);
    *q0 = Blend(*from, k0, *to, k1 * sign);
}

}  // namespace

void zuVu0QuatSlerp(zuQuat* q0, const zuQuat* from, const zuQuat* to, float t) {
    SlerpShorter(q0, from, to, t, SlerpWeights);
}

void zuVu0QuatSlerpFast(zuQuat* q0, const zuQuat* from, const zuQuat* to, float t) {
    SlerpShorter(q0, from, to, t, SlerpWeightsFast);
}

// Uses the signs as given, without turning the target round, so a negative dot product follows the
// longer arc.
void zuVu0QuatSlerp2(zuQuat* q0, const zuQuat* from, const zuQuat* to, float t) {
    float k0, k1;
    SlerpWeights(Dot4(*from, *to), t, &k0, &k1);
    *q0 = Blend(*from, k0, *to, k1);
}

void zuVu0QuatSlerp2Fast(zuQuat* q0, const zuQuat* from, const zuQuat* to, float t) {
    float k0, k1;
    SlerpWeightsFast(Dot4(*from, *to), t, &k0, &k1);
    *q0 = Blend(*from, k0, *to, k1);
}

void zuVu0QuatSlerpIndirect(zuQuat* q0, const zuQuat* from, const zuQuat* to, float t) {
    float c = Dot4(*from, *to);
    float sign = 1.0f;
    // The reverse of SlerpShorter: the dot product is made non-positive, which selects the longer
    // arc. A dot product of 0.5, 60 degrees, becomes -0.5, 120 degrees, and t = 1 then ends on the
    // negated target, the same rotation.
    if (c >= 0.0f) {
        c = -c;
        sign = -1.0f;
    }
    float k0, k1;
    SlerpWeights(c, t, &k0, &k1);
    *q0 = Blend(*from, k0, *to, k1 * sign);
}

void zuVu0QuatSlerpF(zuQuat* q0, const zuQuat* from, const zuQuat* to, float t) {
    zuQuat f = *from;
    zuQuat d = *to;
    float c = Dot4(f, d);
    if (c < 0.0f) {
        d = zuQuat{-d.x, -d.y, -d.z, -d.w};
        c = -c;
    }
    // The test uses the flipped dot product: q and -q are the same rotation,
    // and the power form has no axis to work with between them.
    if (1.0f - c > kEps) {
        // rel is the rotation that leads from f to d, since f * rel = d. Its power t applied after
        // f on the right gives the point in between.
        zuQuat rel = Mul(Conj(f), d);
        zuVu0QuatPow(&rel, &rel, t);
        *q0 = Mul(f, rel);
    } else {
        *q0 = Blend(f, 1.0f - t, d, t);
    }
}

void zuVu0QuatSlerpSpin(zuQuat* q0, const zuQuat* from, const zuQuat* to, float t, float spin) {
    float c = Dot4(*from, *to);
    float sign = 1.0f;
    if (c < 0.0f) {
        c = -c;
        sign = -1.0f;
    }
    float k0, k1;
    if (1.0f - c > kEps) {
        float theta = std::acos(c);
        float s = std::sin(theta);
        // The spin term grows with t squared and each whole unit adds pi to phi, one full extra
        // turn. Whole values therefore still end on the target rotation, and 0 gives the plain
        // slerp. When the ends nearly coincide, the linear branch ignores spin.
        float phi = t * (theta + spin * kPi * t);
        k0 = std::sin(theta - phi) / s;
        k1 = std::sin(phi) / s;
    } else {
        k0 = 1.0f - t;
        k1 = t;
    }
    *q0 = Blend(*from, k0, *to, k1 * sign);
}

void zuVu0QuatSquad(zuQuat* q0, const zuQuat* p, const zuQuat* a, const zuQuat* b, const zuQuat* q,
                    float t) {
    zuQuat pq, ab;
    zuVu0QuatSlerp2(&pq, p, q, t);
    zuVu0QuatSlerp(&ab, a, b, t);
    // The weight is 0 at both ends and 0.5 in the middle, so the curve passes through p and q and
    // is only pulled towards a and b in between.
    zuVu0QuatSlerp2(q0, &pq, &ab, 2.0f * t * (1.0f - t));
}

// Expresses both neighbours relative to q, averages them in that frame and multiplies by q to come
// back. Neighbours placed symmetrically about q cancel, and the result is q itself.
void zuVu0QuatGetBoehmTangent(zuQuat* q_ret, const zuQuat* qp, const zuQuat* q, const zuQuat* qn) {
    zuQuat c = *q;
    zuQuat inv = Conj(c);
    zuQuat ln = Mul(inv, *qn);
    zuQuat lp = Mul(inv, *qp);
    zuVu0QuatLogN(&ln, &ln);
    zuVu0QuatLogN(&lp, &lp);
    zuQuat e = Blend(ln, -0.25f, lp, -0.25f);
    zuVu0QuatExp(&e, &e);
    *q_ret = Mul(c, e);
}

void zuVu0QuatSpline(zuQuat* q0, const zuQuat* q, int n, float t) {
    // At the ends only q[n] and q[n + 1] are read. Inside the segment q[n + 2] is needed too, so
    // the array must reach one key past it.
    if (t < kEps || t > kNearOne) {
        zuVu0InterQuat(q0, &q[n], &q[n + 1], t);
        return;
    }
    // The first segment has no key before it, so q[1] takes that place.
    const zuQuat* prev = n <= 0 ? &q[1] : &q[n - 1];
    zuQuat a, b;
    zuVu0QuatGetBoehmTangent(&a, prev, &q[n], &q[n + 1]);
    zuVu0QuatGetBoehmTangent(&b, &q[n], &q[n + 1], &q[n + 2]);
    zuVu0QuatSquad(q0, &q[n], &a, &b, &q[n + 1], t);
}

void zuVu0MatToQuatVector(zuQuatVector* qt0, const zuMat* m) {
    zuFVec t = m->v[3];
    zuVu0MatToQuat(&qt0->q, m);
    qt0->t = t;
}

void zuVu0QuatVectorToMat(zuMat* m, const zuQuatVector* qt0) {
    zuFVec t = qt0->t;
    zuVu0QuatToMat(m, &qt0->q);
    // Must follow zuVu0QuatToMat, which resets this row. The stored w is ignored and 1 is written.
    m->v[3] = zuFVec{t.x, t.y, t.z, 1.0f};
}

void zuVu0TransQuatVector(zuQuatVector* qt0, const zuQuatVector* qt1, const zuFVec* tv) {
    zuQuatVector r = *qt1;
    r.t.x += tv->x;
    r.t.y += tv->y;
    r.t.z += tv->z;
    *qt0 = r;
}

void zuVu0CompQuatVector(zuQuatVector* qt0, const zuQuatVector* qt1, const zuQuatVector* qt2) {
    zuQuatVector a = *qt1;
    zuQuatVector b = *qt2;
    zuQuatVector r;
    // qt2 acts first, so its offset is turned by qt1 before qt1's own is added. With qt1 a quarter
    // turn about z plus (5, 0, 0), an offset of (1, 0, 0) becomes (5, 1, 0).
    r.t = Rotate(a.q, b.t);
    r.t.x += a.t.x;
    r.t.y += a.t.y;
    r.t.z += a.t.z;
    r.q = Mul(a.q, b.q);
    *qt0 = r;
}

void zuVu0CompQuatVectorMatrix(zuMat* m0, const zuQuatVector* qt0, const zuMat* m1) {
    zuQuatVector a = *qt0;
    zuMat r;
    for (int i = 0; i < 4; i++) r.v[i] = Rotate(a.q, m1->v[i]);
    // The offset is added unscaled, which presumes a translation row whose w is 1.
    r.v[3].x += a.t.x;
    r.v[3].y += a.t.y;
    r.v[3].z += a.t.z;
    *m0 = r;
}

void zuVu0QuatVectorRotTrans(zuFVec* out, const zuQuatVector* qt0, const zuFVec* v) {
    zuFVec p = *v;
    zuFVec r = Rotate(qt0->q, p);
    // Scaling by w moves a point with w = 1 and leaves a direction with w = 0 only rotated.
    r.x += qt0->t.x * p.w;
    r.y += qt0->t.y * p.w;
    r.z += qt0->t.z * p.w;
    *out = r;
}

void zuVu0InverseQuatVector(zuQuatVector* qt0, const zuQuatVector* qt1) {
    zuQuatVector r;
    r.q = Conj(qt1->q);
    // Undoing a turn followed by a shift means shifting back first, so the negated offset is
    // itself turned by the inverse rotation.
    zuFVec nt = {-qt1->t.x, -qt1->t.y, -qt1->t.z, qt1->t.w};
    r.t = Rotate(r.q, nt);
    *qt0 = r;
}

// Builds the camera's placement in the world, with +z turned towards zd, and returns its inverse,
// which takes world points to camera space. zd needs a non-zero x or z, because its horizontal
// part is normalised on its own.
void zuVu0CameraQuatVector(zuQuatVector* qt0, const zuFVec* p, const zuFVec* zd, float r) {
    zuFVec pos = *p;
    zuFVec dir = *zd;
    float yaw = static_cast<float>(std::atan2(static_cast<double>(dir.x), static_cast<double>(dir.z)));
    zuQuat q_yaw = AxisRot(0.0f, 1.0f, 0.0f, yaw);
    zuFVec h = Normalize3(dir.x, 0.0f, dir.z);
    zuFVec d = Normalize3(dir.x, dir.y, dir.z);
    zuQuat q_pitch;
    zuVu0QuatFromVector(&q_pitch, &h, &d);
    // Yaw acts first and brings +z to the horizontal heading h; pitch then tilts h up or down to
    // d.
    zuQuat q = Mul(q_pitch, q_yaw);
    // The roll by r turns about the view direction itself, so it has to come last and does not
    // move that direction.
    q = Mul(AxisRot(d.x, d.y, d.z, r), q);
    zuQuatVector cam = {q, pos};
    zuVu0InverseQuatVector(qt0, &cam);
}
