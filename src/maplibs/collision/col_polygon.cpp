// Tests whose stored primitive is a triangle or a quad. Polygons are
// one-sided: a path is caught only when it passes from the front to the back.
#include "src/maplibs/collision/primitive.h"

namespace collision {

namespace {

// Whether P, lying in the polygon's plane, is inside. The edge cross products
// are compared with one another, so either vertex order is accepted; edges
// and vertices count as inside.
template <int N>
bool Contains(const Vector3 (&v)[N], const Vector3& p) {
    Vector3 c[N];
    for (int i = 0; i < N; i++) c[i] = Cross(v[(i + 1) % N] - v[i], p - v[i]);
    if (N == 3) return Dot(c[0], c[1]) > -kTolerance && Dot(c[0], c[2]) > -kTolerance && Dot(c[1], c[2]) > -kTolerance;
    return Dot(c[0], c[1]) > -kTolerance && Dot(c[0], c[2]) > -kTolerance && Dot(c[0], c[N - 1]) > -kTolerance &&
           Dot(c[1], c[2]) > -kTolerance;
}

// The crossing of a path from the front (or a touch from the back onto the
// plane); t is the fraction of the path at the plane.
bool CrossPlane(float da, float db, float& t) {
    if (da >= 0.0f && db >= 0.0f) return false;
    if (da < 0.0f && db < 0.0f) return false;
    if (da < 0.0f && db > 0.0f) return false;
    t = da / (da - db);
    return true;
}

// A degenerate polygon carries a zero normal and meets nothing.
bool Degenerate(const Plane& p) { return SquaredLength(p.GetNormal()) == 0.0f; }

template <int N>
bool PathTest(CResult& r, const Plane& pl, const Vector3 (&v)[N], const CIdentity* id, CollisionType type,
              const Vector3& a, const Vector3& b) {
    if (Degenerate(pl)) return false;
    float t;
    if (!CrossPlane(pl.GetDistance(a), pl.GetDistance(b), t)) return false;
    Vector3 ab = b - a;
    Vector3 x = a + ab * t;
    if (!Contains<N>(v, x)) return false;
    r.m_vecPoint = x;
    r.m_fRatio = t;
    r.m_fDist = Length(ab * t);
    r.m_vecNormal = pl.m_Parameter;
    r.m_typePrimitive = type;
    r.m_pIdentity = id;
    return true;
}

template <int N>
bool StaticSphere(CResult& r, const Plane& pl, const Vector3 (&v)[N], const CIdentity* id, CollisionType type,
                  const CoreSphere& s) {
    if (Degenerate(pl)) return false;
    Vector3 n = pl.GetNormal();
    Vector3 c = s.GetCenter();
    float rad = s.GetRadius();
    float dist = pl.GetDistance(c);
    if (rad <= dist || dist + rad <= 0.0f) return false;
    Vector3 q = c - n * dist;
    if (Contains<N>(v, q)) {
        r.m_vecPoint = q + n * rad;
        r.m_fDist = rad - dist;
        r.m_vecNormal = pl.m_Parameter;
        r.m_typePrimitive = type;
        r.m_pIdentity = id;
        return true;
    }
    // Nearest edge (vertices included); the earlier edge wins ties.
    float best = rad;
    bool hit = false;
    for (int i = 0; i < N; i++) {
        Vector3 x;
        CalcNearestPointOnLine(x, q, v[i], v[(i + 1) % N]);
        float e = Length(c - x);
        if (e < best && e > 0.0f) {
            best = e;
            Vector3 nrm = (c - x) * (1.0f / e);
            r.m_vecNormal = nrm;
            r.m_vecPoint = x + nrm * rad;
            r.m_fDist = rad - e;
            r.m_typePrimitive = type;
            r.m_pIdentity = id;
            hit = true;
        }
    }
    return hit;
}

// Only the face catches a moving sphere, never an edge or a vertex.
template <int N>
bool MovingSphere(CResult& r, const Plane& pl, const Vector3 (&v)[N], const CIdentity* id, CollisionType type,
                  const CoreSphere& s, const Vector3& velocity) {
    if (Degenerate(pl)) return false;
    Vector3 n = pl.GetNormal();
    Vector3 c = s.GetCenter();
    float rad = s.GetRadius();
    float t;
    if (!CrossPlane(pl.GetDistance(c) - rad, pl.GetDistance(c + velocity) - rad, t)) return false;
    Vector3 cc = c + velocity * t;
    if (!Contains<N>(v, cc - n * rad)) return false;
    r.m_vecPoint = cc;
    r.m_fRatio = t;
    r.m_fDist = Length(velocity) * t;
    r.m_vecNormal = pl.m_Parameter;
    r.m_typePrimitive = type;
    r.m_pIdentity = id;
    return true;
}

// Both ends as moving points; the interior of the segment is not tested.
template <class R>
bool MovingSegment(const R& poly, CResult& r, const CoreLine& seg, const Vector3& velocity) {
    CResult ra;
    bool ha = poly.DetectByPoint(ra, CorePoint(seg.GetStart()), velocity);
    bool hb = poly.DetectByPoint(r, CorePoint(seg.GetEnd()), velocity);
    if (ha && (!hb || ra.m_fDist < r.m_fDist)) r = ra;
    return ha || hb;
}

}  // namespace

bool CoreTriangle::DetectByLine(CResult& r, const CoreLine& seg) const {
    return PathTest<3>(r, m_Plane, m_vecVertices, &m_ID, cpTrianglePolygon, seg.GetStart(), seg.GetEnd());
}
bool CoreQuad::DetectByLine(CResult& r, const CoreLine& seg) const {
    return PathTest<4>(r, m_Plane, m_vecVertices, &m_ID, cpQuadPolygon, seg.GetStart(), seg.GetEnd());
}

bool CoreTriangle::DetectByPoint(CResult& r, const CorePoint& p, const Vector3& velocity) const {
    return PathTest<3>(r, m_Plane, m_vecVertices, &m_ID, cpTrianglePolygon, p.GetPosition(),
                       p.GetPosition() + velocity);
}
bool CoreQuad::DetectByPoint(CResult& r, const CorePoint& p, const Vector3& velocity) const {
    return PathTest<4>(r, m_Plane, m_vecVertices, &m_ID, cpQuadPolygon, p.GetPosition(), p.GetPosition() + velocity);
}

bool CoreTriangle::DetectBySphere(CResult& r, const CoreSphere& s) const {
    return StaticSphere<3>(r, m_Plane, m_vecVertices, &m_ID, cpTrianglePolygon, s);
}
bool CoreQuad::DetectBySphere(CResult& r, const CoreSphere& s) const {
    return StaticSphere<4>(r, m_Plane, m_vecVertices, &m_ID, cpQuadPolygon, s);
}

bool CoreTriangle::DetectBySphere(CResult& r, const CoreSphere& s, const Vector3& velocity) const {
    return MovingSphere<3>(r, m_Plane, m_vecVertices, &m_ID, cpTrianglePolygon, s, velocity);
}
bool CoreQuad::DetectBySphere(CResult& r, const CoreSphere& s, const Vector3& velocity) const {
    return MovingSphere<4>(r, m_Plane, m_vecVertices, &m_ID, cpQuadPolygon, s, velocity);
}

bool CoreTriangle::DetectByLine(CResult& r, const CoreLine& seg, const Vector3& velocity) const {
    return MovingSegment(*this, r, seg, velocity);
}
bool CoreQuad::DetectByLine(CResult& r, const CoreLine& seg, const Vector3& velocity) const {
    return MovingSegment(*this, r, seg, velocity);
}

// A moving cylinder as one of its lines: the axis when it runs along the
// normal, otherwise the side line lowest with respect to the plane.
bool CoreTriangle::DetectByCylinder(CResult& r, const CoreCylinder& cyl, const Vector3& velocity) const {
    Vector3 n = m_Plane.GetNormal();
    Vector3 a = cyl.GetDirection();
    Vector3 half = a * (cyl.GetHeight() * 0.5f);
    Vector3 k;
    if (Dot(n, a) < 1.0f) {
        k = Normalize(-(n - a * Dot(n, a))) * cyl.GetRadius();
        if (Dot(k, n) > 0.0f) k = -k;
    }
    Vector3 p = static_cast<const Vector3&>(cyl.GetCenter()) + k;
    return DetectByLine(r, CoreLine(p + half, p - half), velocity);
}

// The quad containment test, for the swept parallelogram of a moving segment.
bool QuadContains(const Vector3 (&v)[4], const Vector3& p) { return Contains<4>(v, p); }

}  // namespace collision
