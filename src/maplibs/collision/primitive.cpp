/*
 * Builds geometry records from points and gives the wrapper classes their plane, box, sameness and
 * pair tests. A constructor derives a record once, for example a polygon's plane from its
 * vertices, and later calls read it through Rec(), so an embedded record and one lying in a loaded
 * array take the same path. The Detect overrides pass straight on to the records' DetectBy
 * functions. Edge generation runs the other way, from a record out to new CLine objects handed to
 * a group, and relies on the group's comparison to drop repeats.
 */
#include "src/maplibs/collision/primitive.h"

#include "src/maplibs/collision/primitive_group.h"

namespace collision {

namespace {

// Below this the first corner of a quad counts as degenerate: 2^-18.
constexpr float kQuadCornerMin = 3.814697265625e-06f;

// Vertex classification against a plane, shared by polygons, segments and
// the cylinder's four test points.
RelationWithPlane ClassifyPoints(const Plane& p, const Vector3* pts, int n) {
    // A vertex within kTolerance of the plane counts as on it and does not decide the side.
    // Distances 0, 0 and 5 give typeOutside; -1, 0 and 2 give typeCross; -3, 0 and 0 give
    // typeInside.
    int behind = 0, front = 0, on = 0;
    for (int i = 0; i < n; i++) {
        float d = p.GetDistance(pts[i]);
        if (d < -kTolerance)
            behind++;
        else if (d > kTolerance)
            front++;
        else
            on++;
    }
    if (on == n) return typeSurface;
    if (behind == 0) return typeOutside;
    if (front > 0) return typeCross;
    return typeInside;
}

// The tolerance is held against the squared distance, so 0.0001 accepts points up to 0.01 apart.
// The tolerance of the IsSame functions ends up here.
bool Near(const Vector3& a, const Vector3& b, float tolerance) { return SquaredLength(a - b) <= tolerance; }

// Same vertices up to a rotation of the list (a mirrored order differs).
template <int N>
bool SameRotated(const Vector3 (&mine)[N], const Vector3 (&theirs)[N], float tolerance) {
    // Each s is a possible starting vertex: with mine = A, B, C and theirs = B, C, A the match
    // comes at s = 1. The inner loop stops at the first vertex that differs.
    for (int s = 0; s < N; s++) {
        bool all = true;
        for (int i = 0; i < N && all; i++) all = Near(theirs[i], mine[(s + i) % N], tolerance);
        if (all) return true;
    }
    return false;
}

bool SameIdentity(const CPrimitive& a, const CPrimitive& b) {
    for (int k = 0; k < 4; k++)
        if (a.GetID(k) != b.GetID(k)) return false;
    return true;
}

// The caller works out the geometry answer beforehand, so this just combines it with the identity
// test; 3 accepts either one, and an unlisted type never matches.
bool SameByType(unsigned int type, bool geometry, const CPrimitive& a, const CPrimitive& b) {
    switch (type) {
    case typeSameGeometory: return geometry;
    case typeSameID: return SameIdentity(a, b);
    case 3: return geometry || SameIdentity(a, b);
    default: return false;
    }
}

template <int N>
int GenerateEdges(const CIdentity& id, const Vector3 (&v)[N], CPrimitiveGroup* group) {
    // The modulo closes the outline: a triangle yields 0-1, 1-2 and 2-0. The edges carry the
    // polygon's four identity values, and an edge the group already holds is freed here, so the
    // result counts new lines, not sides.
    int added = 0;
    for (int i = 0; i < N; i++) {
        CLine* edge = new CLine(v[i], v[(i + 1) % N]);
        for (int k = 0; k < 4; k++) edge->SetID(static_cast<unsigned int>(id.GetID(k)), k);
        if (group->ExistSamePrimitive(*edge, typeSameGeometory, kTolerance)) {
            delete edge;
        } else {
            group->AddPrimitive(edge);
            added++;
        }
    }
    return added;
}

}  // namespace

CoreTriangle::CoreTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2) : m_vecVertices{p0, p1, p2} {
    // Going round counter-clockwise makes the normal point to the viewer: (0,0,0), (1,0,0),
    // (0,1,0) gives +z. Normalizing the edges first keeps the size of the triangle out of the
    // cross product.
    Vector3 n = Normalize(Cross(Normalize(p1 - p0), Normalize(p2 - p1)));
    m_Plane.SetPlane(n, p0);
}

CoreQuad::CoreQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3)
    : m_vecVertices{p0, p1, p2, p3} {
    // With unit edges the length of k is the sine of the turn at p1. If p0, p1 and p2 lie on a
    // line it falls to about zero and has no usable direction, so the corner at p2 decides:
    // (0,0,0), (1,0,0), (2,0,0), (2,1,0) gets +z from there. Otherwise p3 has no influence on the
    // plane.
    Vector3 k = Cross(Normalize(p1 - p0), Normalize(p2 - p1));
    if (Length(k) < kQuadCornerMin) k = Cross(Normalize(p2 - p1), Normalize(p3 - p2));
    m_Plane.SetPlane(Normalize(k), p0);
}

// A zero-length segment keeps a zero direction and length 0.
void CoreLine::SetLine(const Vector3& start, const Vector3& end) {
    m_vecStart = start;
    Vector3 d = end - start;
    float len = Length(d);
    // The test prevents a division by zero. A segment from (1,2,3) to (1,2,7) is stored as
    // direction (0,0,1) with length 4.
    Vector3 u = len > 0.0f ? d * (1.0f / len) : Vector3();
    m_vecDirection = Vector4(u[0], u[1], u[2], len);
}

// From (0,0,0) to (0,3,0) with radius 0.5 the lanes become (0,0,0,0.5) and (0,1,0,3). The identity
// is left as it was.
void CoreCapsule::SetCapsule(const Vector3& start, const Vector3& end, float radius) {
    m_vecStart = Vector4(start[0], start[1], start[2], radius);
    Vector3 d = end - start;
    Vector3 u = Normalize(d);
    m_vecDirection = Vector4(u[0], u[1], u[2], Length(d));
}

int CoreTriangle::GenerateEdge(CPrimitiveGroup* group) const { return GenerateEdges<3>(m_ID, m_vecVertices, group); }
int CoreQuad::GenerateEdge(CPrimitiveGroup* group) const { return GenerateEdges<4>(m_ID, m_vecVertices, group); }

// Typed tests of the table of pairs: the stored record is this, the query's
// record the argument.
bool CTriangle::Detect(CResult& r, const CSphere& s) const { return Rec().DetectBySphere(r, s.Rec()); }
bool CTriangle::Detect(CResult& r, const CSphere& s, const Vector3& v) const {
    return Rec().DetectBySphere(r, s.Rec(), v);
}
bool CTriangle::Detect(CResult& r, const CPoint& p, const Vector3& v) const {
    return Rec().DetectByPoint(r, p.Rec(), v);
}
bool CQuad::Detect(CResult& r, const CSphere& s) const { return Rec().DetectBySphere(r, s.Rec()); }
bool CQuad::Detect(CResult& r, const CSphere& s, const Vector3& v) const { return Rec().DetectBySphere(r, s.Rec(), v); }
bool CQuad::Detect(CResult& r, const CPoint& p, const Vector3& v) const { return Rec().DetectByPoint(r, p.Rec(), v); }
// A stored line overrides just the swept sphere test; the record's static DetectBySphere is not
// reached from this class.
bool CLine::Detect(CResult& r, const CSphere& s, const Vector3& v) const { return Rec().DetectBySphere(r, s.Rec(), v); }
bool CCylinder::Detect(CResult& r, const CSphere& s) const { return Rec().DetectBySphere(r, s.Rec()); }
bool CCylinder::Detect(CResult& r, const CSphere& s, const Vector3& v) const {
    return Rec().DetectBySphere(r, s.Rec(), v);
}
bool CCylinder::Detect(CResult& r, const CPoint& p, const Vector3& v) const {
    return Rec().DetectByPoint(r, p.Rec(), v);
}
// CoreCylinder::DetectByLine is an inline function returning false, so this pair reports no hit
// and leaves the result untouched.
bool CCylinder::Detect(CResult& r, const CLine& l, const Vector3& v) const { return Rec().DetectByLine(r, l.Rec(), v); }
bool CSphere::Detect(CResult& r, const CSphere& s) const { return Rec().DetectBySphere(r, s.Rec()); }
bool CSphere::Detect(CResult& r, const CSphere& s, const Vector3& v) const {
    return Rec().DetectBySphere(r, s.Rec(), v);
}
bool CSphere::Detect(CResult& r, const CPoint& p, const Vector3& v) const { return Rec().DetectByPoint(r, p.Rec(), v); }
bool CCapsule::Detect(CResult& r, const CSphere& s) const { return Rec().DetectBySphere(r, s.Rec()); }
bool CCapsule::Detect(CResult& r, const CSphere& s, const Vector3& v) const {
    return Rec().DetectBySphere(r, s.Rec(), v);
}
bool CCapsule::Detect(CResult& r, const CPoint& p, const Vector3& v) const {
    return Rec().DetectByPoint(r, p.Rec(), v);
}

RelationWithPlane CTriangle::IsOnPlane(const Plane& p) const { return ClassifyPoints(p, Rec().m_vecVertices, 3); }
RelationWithPlane CQuad::IsOnPlane(const Plane& p) const { return ClassifyPoints(p, Rec().m_vecVertices, 4); }

RelationWithPlane CLine::IsOnPlane(const Plane& p) const {
    // The end point is not stored; GetEnd computes it from start, direction and length.
    Vector3 pts[2] = {Rec().GetStart(), Rec().GetEnd()};
    return ClassifyPoints(p, pts, 2);
}

// The cylinder is judged by four points: both cap centres when its axis is
// nearly along the normal, otherwise the rim points nearest to and farthest
// from the plane on both caps.
RelationWithPlane CCylinder::IsOnPlane(const Plane& p) const {
    const CoreCylinder& c = Rec();
    Vector3 axis = c.GetDirection();
    Vector3 n = p.GetNormal();
    // The centre lies midway along the axis, hence half the height each way. The cast drops the
    // fourth lane, which holds the radius.
    Vector3 top = static_cast<const Vector3&>(c.GetCenter()) + axis * (c.GetHeight() * 0.5f);
    Vector3 bottom = static_cast<const Vector3&>(c.GetCenter()) - axis * (c.GetHeight() * 0.5f);
    Vector3 pts[4];
    // Here the cross product of axis and normal would be close to zero and could not be normalized
    // reliably, while the radius hardly changes the distances. Doubling the two points keeps the
    // count at four without changing the outcome.
    if (std::fabs(Dot(n, axis)) > 1.0f - kTolerance) {
        pts[0] = pts[1] = top;
        pts[2] = pts[3] = bottom;
    } else {
        // k is perpendicular to axis and normal, so m lies in the cap along the line of steepest
        // distance change. With axis y, normal x, radius 2 and the centre at x = 5, the points lie
        // at x = 3 and x = 7, in front of the plane x = 0.
        Vector3 k = Normalize(Cross(axis, n));
        Vector3 m = Cross(axis, k) * c.GetRadius();
        pts[0] = top + m, pts[1] = top - m, pts[2] = bottom + m, pts[3] = bottom - m;
    }
    return ClassifyPoints(p, pts, 4);
}

RelationWithPlane CSphere::IsOnPlane(const Plane& p) const {
    float d = p.GetDistance(Rec().GetCenter());
    float r = Rec().GetRadius();
    // A sphere touching the plane counts as crossing, and typeSurface is not returned. With radius
    // 2, a distance of 1.5 crosses, 5 is outside and -5 is inside.
    if (d < -kTolerance - r) return typeInside;
    if (d > r + kTolerance) return typeOutside;
    return typeCross;
}

RelationWithPlane CPoint::IsOnPlane(const Plane& p) const {
    float d = p.GetDistance(Rec().GetPosition());
    if (d < -kTolerance) return typeInside;
    if (d > kTolerance) return typeOutside;
    return typeSurface;
}

RelationWithPlane CCapsule::IsOnPlane(const Plane& p) const {
    float ds = p.GetDistance(Rec().GetStart()), de = p.GetDistance(Rec().GetEnd()), r = Rec().GetRadius();
    // Distance changes linearly along the axis, so both ends settle it. No tolerance is used: with
    // radius 1, end distances 1 and 4 are outside, but -1 and -4 still cross, because -1 + 1 is
    // not below zero.
    if (ds - r >= 0.0f && de - r >= 0.0f) return typeOutside;
    if (ds + r < 0.0f && de + r < 0.0f) return typeInside;
    return typeCross;
}

void CTriangle::GetBoundingBox(CoreBoundingBox& box) const {
    // The box is extended, not reset, which lets a group run all its members over one box.
    for (const Vector3& v : Rec().m_vecVertices) box.AccumulateMin(v), box.AccumulateMax(v);
}
void CQuad::GetBoundingBox(CoreBoundingBox& box) const {
    for (const Vector3& v : Rec().m_vecVertices) box.AccumulateMin(v), box.AccumulateMax(v);
}
void CLine::GetBoundingBox(CoreBoundingBox& box) const {
    for (const Vector3& v : {Rec().GetStart(), Rec().GetEnd()}) box.AccumulateMin(v), box.AccumulateMax(v);
}
void CPoint::GetBoundingBox(CoreBoundingBox& box) const {
    box.AccumulateMin(Rec().GetPosition());
    box.AccumulateMax(Rec().GetPosition());
}
void CSphere::GetBoundingBox(CoreBoundingBox& box) const {
    float r = Rec().GetRadius();
    box.AccumulateMin(Rec().GetCenter() - Vector3(r, r, r));
    box.AccumulateMax(Rec().GetCenter() + Vector3(r, r, r));
}

bool CTriangle::IsSame(const CPrimitive& prim, unsigned int type, float tolerance) const {
    // The type check has to come before the cast, because GetDataPointer carries no type
    // information.
    if (prim.GetType() != GetType() || type == typeSamePrimitiveOnly) return false;
    const auto& other = *static_cast<const CoreTriangle*>(prim.GetDataPointer());
    return SameByType(type, SameRotated<3>(Rec().m_vecVertices, other.m_vecVertices, tolerance), *this, prim);
}

bool CQuad::IsSame(const CPrimitive& prim, unsigned int type, float tolerance) const {
    if (prim.GetType() != GetType() || type == typeSamePrimitiveOnly) return false;
    const auto& other = *static_cast<const CoreQuad*>(prim.GetDataPointer());
    return SameByType(type, SameRotated<4>(Rec().m_vecVertices, other.m_vecVertices, tolerance), *this, prim);
}

bool CLine::IsSame(const CPrimitive& prim, unsigned int type, float tolerance) const {
    if (prim.GetType() != GetType() || type == typeSamePrimitiveOnly) return false;
    const auto& other = *static_cast<const CoreLine*>(prim.GetDataPointer());
    // Unlike polygons, a segment also equals its reverse. Neighbouring polygons with the same
    // winding run along their common edge in opposite directions, so edge matching depends on
    // this.
    Vector3 s = Rec().GetStart(), e = Rec().GetEnd(), os = other.GetStart(), oe = other.GetEnd();
    bool geometry = (Near(s, os, tolerance) && Near(e, oe, tolerance)) ||
                    (Near(s, oe, tolerance) && Near(e, os, tolerance));
    return SameByType(type, geometry, *this, prim);
}

}  // namespace collision
