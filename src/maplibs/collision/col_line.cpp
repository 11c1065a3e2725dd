// Tests whose stored primitive is a segment, and the line-to-line distance
// they rest on. The moving-sphere test is also the core of the capsule and
// moving-cylinder tests.
#include "src/maplibs/collision/primitive.h"

namespace collision {

bool QuadContains(const Vector3 (&v)[4], const Vector3& p);

namespace {

// Foot of p on the infinite line through s with unit direction u.
Vector3 Foot(const Vector3& p, const Vector3& s, const Vector3& u) { return s + u * Dot(p - s, u); }

// Any unit vector perpendicular to u (u a unit vector).
Vector3 Perpendicular(const Vector3& u) {
    Vector3 ref = std::fabs(u[1]) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    return Normalize(Cross(u, ref));
}

// The end cap q met by the moving point c: the sphere test reported as this
// segment's hit.
bool CapTest(CResult& r, const CoreLine& line, const Vector3& q, float radius, const Vector3& c,
             const Vector3& velocity) {
    if (!CoreSphere(q, radius).DetectByPoint(r, CorePoint(c), velocity)) return false;
    r.m_typePrimitive = cpLine;
    r.m_pIdentity = &line.m_ID;
    return true;
}

}  // namespace

float CoreLine::GetSquaredDistance(const CoreLine& dst, float* pfLineP0, float* pfLineP1) const {
    Vector3 da = GetEnd() - m_vecStart;
    Vector3 db = dst.GetEnd() - dst.m_vecStart;
    Vector3 w = m_vecStart - dst.m_vecStart;
    float a = Dot(da, da), b = Dot(da, db), c = Dot(db, db);
    float dw = Dot(w, da), ew = Dot(w, db), w2 = Dot(w, w);
    float det = std::fabs(a * c - b * b);
    float s, t, value;
    if (det >= kTolerance) {
        s = (b * ew - c * dw) / det;
        t = (a * ew - b * dw) / det;
        value = a * s * s - 2 * b * s * t + c * t * t + 2 * dw * s - 2 * ew * t + w2;
    } else {
        // Parallel within the tolerance (or this segment has no length).
        s = a > 0.0f ? -dw / a : 0.0f;
        t = 0.0f;
        value = a > 0.0f ? w2 - dw * dw / a : w2;
    }
    if (pfLineP0) *pfLineP0 = s;
    if (pfLineP1) *pfLineP1 = t;
    return std::fabs(value);
}

bool CoreLine::DetectBySphere(CResult& r, const CoreSphere& sphere) const {
    Vector3 c = sphere.GetCenter();
    float rad = sphere.GetRadius();
    Vector3 n;
    CalcNearestPointOnLine(n, c, m_vecStart, GetEnd());
    float e = Length(c - n);
    if (!(e < rad)) return false;
    Vector3 nrm = e > 0.0f ? (c - n) * (1.0f / e) : Perpendicular(m_vecDirection);
    r.m_vecNormal = nrm;
    r.m_vecPoint = n + nrm * rad;
    r.m_fDist = rad - e;
    r.m_typePrimitive = cpLine;
    r.m_pIdentity = &m_ID;
    return true;
}

// A sphere moving by V against the segment: the centre meets the cylinder of
// radius r around the segment's line, or an end cap. Motion parallel to the
// segment and a zero velocity meet nothing.
bool CoreLine::DetectBySphere(CResult& r, const CoreSphere& sphere, const Vector3& velocity) const {
    float vlen = Length(velocity);
    if (!(vlen > 0.0f)) return false;
    Vector3 c = sphere.GetCenter();
    float rad = sphere.GetRadius();
    Vector3 s = m_vecStart, e = GetEnd();
    Vector3 ul = m_vecDirection;
    Vector3 u = velocity * (1.0f / vlen);

    CoreLine path(c, c + velocity);
    float ps, pt;
    float d2 = path.GetSquaredDistance(*this, &ps, &pt);
    if (rad * rad - d2 < 0.0f || pt == 0.0f) return false;
    Vector3 pm = c + velocity * ps;

    // Already overlapping the infinite line: only an end cap can be met, and
    // only from beyond the segment's ends. A sphere already overlapping the
    // segment itself met it before this step; as with a sphere starting
    // inside a sphere or a cap, nothing is reported (a later cap contact
    // along the way would stop a sweep at a false place).
    const Vector3 g = Foot(c, s, ul);
    if (Length(g - c) < rad) {
        if (!(Dot(g - e, g - s) > 0.0f)) return false;
        Vector3 q = SquaredLength(s - c) < SquaredLength(e - c) ? s : e;
        return CapTest(r, *this, q, rad, c, velocity);
    }
    Vector3 k = Normalize(Cross(u, ul));
    Vector3 m = Normalize(Cross(ul, k));
    if (Dot(m, c) - Dot(m, pm) < 0.0f) m = -m;
    float um = Dot(u, m);
    if (um == 0.0f) return false;
    float h = std::sqrt(rad * rad - d2);
    float travel = ((Dot(m, c) - Dot(m, pm)) - h) / -um;
    Vector3 cc = c + u * travel;
    if (Dot(c - cc, c + velocity - cc) > kTolerance) return false;
    Vector3 f = Foot(cc, s, ul);
    if (Dot(f - e, f - s) > 0.0f) {
        Vector3 q = SquaredLength(f - s) < SquaredLength(f - e) ? s : e;
        return CapTest(r, *this, q, rad, c, velocity);
    }
    r.m_vecPoint = cc;
    r.m_vecNormal = Normalize(cc - f);
    r.m_fDist = Length(cc - c);
    r.m_typePrimitive = cpLine;
    r.m_pIdentity = &m_ID;
    return true;
}

// `line` moves by V against this segment: the crossing of this segment with
// the plane of the swept area, inside the swept parallelogram. The contact
// fraction is linear in the distances from the two long sides.
bool CoreLine::DetectByLine(CResult& r, const CoreLine& line, const Vector3& velocity) const {
    Vector3 s1 = m_vecStart, e1 = GetEnd(), s2 = line.m_vecStart, e2 = line.GetEnd();
    Vector3 n = Normalize(Cross(e2 - s2, velocity));
    if (SquaredLength(n) == 0.0f) return false;
    float d1 = Dot(n, s1) - Dot(n, s2), d2 = Dot(n, e1) - Dot(n, s2);
    if ((d1 >= 0.0f && d2 >= 0.0f) || (d1 < 0.0f && d2 < 0.0f)) return false;
    float t = d1 / (d1 - d2);
    Vector3 x = s1 + (e1 - s1) * t;
    const Vector3 quad[4] = {s2, e2, e2 + velocity, s2 + velocity};
    if (!QuadContains(quad, x)) return false;
    Vector3 u2 = line.m_vecDirection;
    float delta0 = Length(x - Foot(x, s2, u2));
    float delta1 = Length(x - Foot(x, s2 + velocity, u2));
    float rho = delta0 + delta1 > 0.0f ? delta0 / (delta0 + delta1) : 0.0f;
    r.m_vecPoint = s2 + velocity * rho;
    r.m_fRatio = rho;
    r.m_fDist = Length(velocity * rho);
    r.m_vecNormal = Dot(Normalize(Cross(e2 - s2, e1 - s1)), velocity) < 0.0f ? n : -n;
    r.m_typePrimitive = cpLine;
    r.m_pIdentity = &m_ID;
    return true;
}

bool CoreLine::DetectByTriangle(CResult& r, const CoreTriangle& prim) const { return prim.DetectByLine(r, *this); }

}  // namespace collision
