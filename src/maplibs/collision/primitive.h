// Collision shapes twice over: plain geometry records ("Core" records, also
// the elements of the linear primitive array, so loaded map data is used in
// place) carrying the pairwise record tests, and primitive classes wrapping
// one record each for the virtual interface.
//
// Records are little-endian, 16-byte aligned and begin with their identity.
// Polygon vertices run counter-clockwise seen from the front; segments and
// capsules keep a unit direction with the length in its fourth lane.
#pragma once
#include <utility>

#include "src/maplibs/collision/collision.h"

namespace collision {

// CoreTriangle's tests name these records by reference before they are defined.
class CoreLine;
class CoreSphere;
class CorePoint;
class CoreCylinder;

// The layout is fixed: identity at byte 0, plane at 16, vertices from 32 in steps of 16.
// CPrimitiveGroup::Draw reads plane and vertices by these offsets, so moving a member breaks it as
// well as stored arrays.
class alignas(16) CoreTriangle {
public:
    CIdentity m_ID;
    Plane m_Plane;
    Vector3 m_vecVertices[3];

    CoreTriangle() = default;
    CoreTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2);
    // The plane is taken as given and not compared with the vertices; the caller must pass one
    // that fits them.
    CoreTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Plane& plane)
        : m_Plane(plane), m_vecVertices{p0, p1, p2} {}
    // Reads three consecutive vertices and derives the plane from them.
    explicit CoreTriangle(const Vector3* p) : CoreTriangle(p[0], p[1], p[2]) {}
    const Plane& GetPlane() const { return m_Plane; }
    // The index is not checked and must be 0 to 2.
    const Vector3& GetVertex(int i) const { return m_vecVertices[i]; }
    // Adds the three sides to the group as new CLine objects and returns how many were not there
    // before.
    int GenerateEdge(CPrimitiveGroup* group) const;
    void Draw() const;
    void SetGeometryRH() const;
    void SetGeometryLH() const;

    // Tests without a velocity are static, those with one are swept. CTriangle's Detect overrides
    // forward to the sphere and point tests.
    bool DetectByLine(CResult& result, const CoreLine& segment) const;
    bool DetectBySphere(CResult& result, const CoreSphere& sphere) const;
    bool DetectByPoint(CResult& result, const CorePoint& point, const Vector3& velocity) const;
    bool DetectBySphere(CResult& result, const CoreSphere& sphere, const Vector3& velocity) const;
    bool DetectByLine(CResult& result, const CoreLine& segment, const Vector3& velocity) const;
    bool DetectByCylinder(CResult& result, const CoreCylinder& cylinder, const Vector3& velocity) const;
};
// 16 for the identity, 16 for the plane and three vertices of 16 bytes. The group code steps
// through arrays by the same figure in g_sizetblPrimitive, so both have to change together.
static_assert(sizeof(CoreTriangle) == 80);

// Starts exactly like CoreTriangle and adds one vertex, which allows the group's Draw to handle
// both in a single loop with 3 or 4 vertices.
class alignas(16) CoreQuad {
public:
    CIdentity m_ID;
    Plane m_Plane;
    Vector3 m_vecVertices[4];

    CoreQuad() = default;
    CoreQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3);
    // Skips the derivation of the plane, including its fallback for a straight first corner; the
    // given plane is stored unchecked.
    CoreQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, const Plane& plane)
        : m_Plane(plane), m_vecVertices{p0, p1, p2, p3} {}
    explicit CoreQuad(const Vector3* p) : CoreQuad(p[0], p[1], p[2], p[3]) {}
    const Plane& GetPlane() const { return m_Plane; }
    const Vector3& GetVertex(int i) const { return m_vecVertices[i]; }
    int GenerateEdge(CPrimitiveGroup* group) const;
    void Draw() const;
    void SetGeometryRH() const;
    void SetGeometryLH() const;

    bool DetectByLine(CResult& result, const CoreLine& segment) const;
    bool DetectBySphere(CResult& result, const CoreSphere& sphere) const;
    bool DetectByPoint(CResult& result, const CorePoint& point, const Vector3& velocity) const;
    bool DetectBySphere(CResult& result, const CoreSphere& sphere, const Vector3& velocity) const;
    bool DetectByLine(CResult& result, const CoreLine& segment, const Vector3& velocity) const;
};
// 16 + 16 + 4 * 16 bytes, the quad's step in a linear array.
static_assert(sizeof(CoreQuad) == 96);

class alignas(16) CoreLine {
public:
    CIdentity m_ID;
    Vector3 m_vecStart;
    Vector4 m_vecDirection;  // unit direction, length in w

    CoreLine() = default;
    // SetLine fills start and direction but not the identity, which has to be set separately.
    CoreLine(const Vector3& start, const Vector3& end) { SetLine(start, end); }
    void SetLine(const Vector3& start, const Vector3& end);
    const Vector3& GetStart() const { return m_vecStart; }
    const Vector4& GetDirection() const { return m_vecDirection; }
    float GetLength() const { return m_vecDirection.W(); }
    // Start (1,2,3), direction (0,0,1) and length 4 give (1,2,7). Being recomputed, the point can
    // differ by rounding from the one passed to SetLine, so compare it with a tolerance.
    Vector3 GetEnd() const { return m_vecStart + static_cast<const Vector3&>(m_vecDirection) * m_vecDirection.W(); }
    // Has no working definition: 1 for every point.
    float GetDistance(const Vector3&) const { return 1.0f; }
    float GetSquaredDistance(const CoreLine& dst, float* pfLineP0, float* pfLineP1) const;
    void Draw() const;
    void SetGeometryRH() const;
    void SetGeometryLH() const;

    bool DetectBySphere(CResult& result, const CoreSphere& sphere) const;
    bool DetectBySphere(CResult& result, const CoreSphere& sphere, const Vector3& velocity) const;
    bool DetectByLine(CResult& result, const CoreLine& line, const Vector3& velocity) const;
    bool DetectByTriangle(CResult& result, const CoreTriangle& prim) const;
    // This pair is answered with false at once; the result is not written.
    bool DetectByCylinder(CResult&, const CoreCylinder&, const Vector3&) const { return false; }
};
static_assert(sizeof(CoreLine) == 48);

// The centre is the middle of the axis, so the caps lie half a height away on either side. A
// capsule, in contrast, is stored from its start.
class alignas(16) CoreCylinder {
public:
    CIdentity m_ID;
    Vector4 m_vecCenter;     // centre of the axis, radius in w
    Vector4 m_vecDirection;  // unit axis, height in w

    CoreCylinder() = default;
    // The direction is stored without normalizing. It must already have unit length, since
    // CCylinder::IsOnPlane compares its dot product with values near 1 and scales it by half the
    // height.
    CoreCylinder(const Vector3& pos, const Vector3& dir, float height, float radius)
        : m_vecCenter(pos[0], pos[1], pos[2], radius), m_vecDirection(dir[0], dir[1], dir[2], height) {}
    const Vector4& GetCenter() const { return m_vecCenter; }
    const Vector4& GetDirection() const { return m_vecDirection; }
    float GetHeight() const { return m_vecDirection.W(); }
    float GetRadius() const { return m_vecCenter.W(); }
    void SetCenter(const Vector3& c) { m_vecCenter.Set(c[0], c[1], c[2]); }
    void SetDirection(const Vector3& d) { m_vecDirection.Set(d[0], d[1], d[2]); }
    // Height and radius share vectors with the axis and the centre, so these two setters write
    // just the fourth lane and leave the position and the axis alone.
    void SetHeight(float h) { m_vecDirection[3] = h; }
    void SetRadius(float r) { m_vecCenter[3] = r; }
    void Draw() const;
    void SetGeometryRH() const;
    void SetGeometryLH() const;

    bool DetectBySphere(CResult& result, const CoreSphere& sphere) const;
    bool DetectBySphere(CResult& result, const CoreSphere& sphere, const Vector3& velocity) const;
    bool DetectByPoint(CResult& result, const CorePoint& point, const Vector3& velocity) const;
    bool DetectByLine(CResult&, const CoreLine&, const Vector3&) const { return false; }
};
// Cylinder, line and capsule records all take 48 bytes, so a size alone does not tell them apart;
// the section's type does.
static_assert(sizeof(CoreCylinder) == 48);

class alignas(16) CoreSphere {
public:
    CIdentity m_ID;
    Vector4 m_vecCenterRadius;

    CoreSphere() = default;
    CoreSphere(const Vector3& center, float radius) : m_vecCenterRadius(center[0], center[1], center[2], radius) {}
    // Built anew from three lanes, so the radius does not travel along. CoreCylinder::GetCenter
    // instead returns the whole four-lane vector.
    Vector3 GetCenter() const { return Vector3(m_vecCenterRadius[0], m_vecCenterRadius[1], m_vecCenterRadius[2]); }
    float GetRadius() const { return m_vecCenterRadius.W(); }
    void SetCenter(const Vector3& c) { m_vecCenterRadius.Set(c[0], c[1], c[2]); }
    void SetRadius(float r) { m_vecCenterRadius[3] = r; }
    void Draw() const;
    void SetGeometryRH() const;
    void SetGeometryLH() const;

    bool DetectBySphere(CResult& result, const CoreSphere& sphere) const;
    bool DetectBySphere(CResult& result, const CoreSphere& sphere, const Vector3& velocity) const;
    bool DetectByPoint(CResult& result, const CorePoint& point, const Vector3& velocity) const;
    bool DetectByLine(CResult& result, const CoreLine& line) const;
    // A swept line against a sphere is always answered false, whereas the static overload above is
    // a real declaration with its own body.
    bool DetectByLine(CResult&, const CoreLine&, const Vector3&) const { return false; }
    bool DetectByTriangle(CResult& result, const CoreTriangle& prim) const;
};
static_assert(sizeof(CoreSphere) == 32);

// Sixteen bytes of identity and one position. A point is mostly the query: the triangle, quad,
// cylinder, sphere and capsule records each declare a swept test against it.
class alignas(16) CorePoint {
public:
    CIdentity m_ID;
    Vector3 m_vecPosition;

    CorePoint() = default;
    explicit CorePoint(const Vector3& position) : m_vecPosition(position) {}
    const Vector3& GetPosition() const { return m_vecPosition; }
    void SetPosition(const Vector3& p) { m_vecPosition = p; }
    void Draw() const;
    void SetGeometryRH() const;
    void SetGeometryLH() const;

    bool DetectBySphere(CResult& result, const CoreSphere& sphere, const Vector3& velocity) const;
};
static_assert(sizeof(CorePoint) == 32);

// A data layout without functions. Its size still matters, because a walk over a linear array has
// to step across ellipsoid sections even though it builds no primitive from them.
class alignas(16) CoreEllipsoid {
public:
    CIdentity m_ID;
    Vector3 m_vecCenter;
    Vector3 m_vecRadius;
    Vector3 m_vecSquaredRadius;
};
static_assert(sizeof(CoreEllipsoid) == 64);

class alignas(16) CoreCapsule {
public:
    CIdentity m_ID;
    Vector4 m_vecStart;      // start of the axis, radius in w
    Vector4 m_vecDirection;  // unit axis, length in w

    CoreCapsule() = default;
    CoreCapsule(const Vector3& start, const Vector3& end, float radius) { SetCapsule(start, end, radius); }
    // The whole line record (identity included), then the radius.
    CoreCapsule(const CoreLine& line, float radius)
        : m_ID(line.m_ID), m_vecStart(line.m_vecStart), m_vecDirection(line.m_vecDirection) {
        // The line's start brings no radius, so the fourth lane must be filled here. The direction
        // needs nothing more, as its fourth lane already holds the length.
        m_vecStart[3] = radius;
    }
    void SetCapsule(const Vector3& start, const Vector3& end, float radius);
    Vector3 GetStart() const { return Vector3(m_vecStart[0], m_vecStart[1], m_vecStart[2]); }
    const Vector4& GetDirection() const { return m_vecDirection; }
    float GetRadius() const { return m_vecStart.W(); }
    float GetLength() const { return m_vecDirection.W(); }
    void SetRadius(float r) { m_vecStart[3] = r; }
    // This is the end of the axis, not of the shape: with start (0,0,0), direction (0,1,0), length
    // 3 and radius 0.5 it returns (0,3,0), while the surface reaches y = 3.5.
    Vector3 GetEnd() const { return GetStart() + static_cast<const Vector3&>(m_vecDirection) * GetLength(); }
    void Draw() const;
    void SetGeometryRH() const;
    void SetGeometryLH() const;

    bool DetectBySphere(CResult& result, const CoreSphere& sphere) const;
    bool DetectBySphere(CResult& result, const CoreSphere& sphere, const Vector3& velocity) const;
    bool DetectByPoint(CResult& result, const CorePoint& point, const Vector3& velocity) const;
    bool DetectByLine(CResult&, const CoreLine&, const Vector3&) const { return false; }
};
static_assert(sizeof(CoreCapsule) == 48);

class alignas(16) CorePlane {
public:
    CIdentity m_ID;
    Plane m_Plane;

    CorePlane() = default;
    explicit CorePlane(const Plane& p) : m_Plane(p) {}
    // CPrimitiveOf::Draw calls Draw on whatever record it wraps, so the plane needs this empty one
    // to compile.
    void Draw() const {}

    bool DetectByPoint(CResult& result, const CorePoint& point) const;
};
static_assert(sizeof(CorePlane) == 32);

// What every primitive class shares: the embedded record, the record that
// m_pData designates, duplication and the second half of the dispatch.
template <class D, class Core, CollisionType T>
class CPrimitiveOf : public CPrimitive, public Core {
public:
    using CPrimitive::Detect;

    // m_pData is a void pointer, so this cast adjusts nothing: it must hold the address of the
    // Core part. Core is the second base and need not start where the object does, hence the
    // constructors convert to Core* before storing.
    const Core& Rec() const { return *static_cast<const Core*>(m_pData); }
    // For a primitive aimed at an external record, writes through this reference change that
    // record.
    Core& Rec() { return *static_cast<Core*>(m_pData); }
    // The embedded record, whatever m_pData designates.
    Core& Own() { return *this; }

    // The copy has its own record, identity included, even when this object is a prototype aimed
    // into an array, so it stays valid after the array is freed. The caller owns it.
    CPrimitive* Duplicate() const override {
        D* d = new D();
        // Assigning just the Core part leaves the new object's m_pData on its own record.
        d->Own() = Rec();
        return d;
    }
    void Draw() const override { Rec().Draw(); }
    // The static type D is known here, so the call picks the caller's overload for this shape. The
    // caller plays the stored primitive and this object the query: a sphere asked with a triangle
    // as caller ends in CTriangle::Detect taking a CSphere.
    bool reverseDetect(CResult& result, const CPrimitive& caller) const override {
        return caller.Detect(result, static_cast<const D&>(*this));
    }
    bool reverseDetect(CResult& result, const CPrimitive& caller, const Vector3& move) const override {
        return caller.Detect(result, static_cast<const D&>(*this), move);
    }

protected:
    // The pointer is set in the body, once the Core base exists.
    CPrimitiveOf() : CPrimitive(T, nullptr) { m_pData = static_cast<Core*>(this); }
    // Over an external record.
    explicit CPrimitiveOf(void* data) : CPrimitive(T, data) {}
    // Copies the record first and then points at the copy, so the argument may be a temporary, as
    // in the wrapper constructors below.
    explicit CPrimitiveOf(const Core& rec) : CPrimitive(T, nullptr), Core(rec) { m_pData = static_cast<Core*>(this); }
};

class CTriangle : public CPrimitiveOf<CTriangle, CoreTriangle, cpTrianglePolygon> {
public:
    using CPrimitiveOf::Detect;
    CTriangle() = default;
    // A view on a record that lies elsewhere: the data must be a CoreTriangle with 16-byte
    // alignment and outlive this object or its next SetDataPointer. The embedded record stays
    // unused.
    explicit CTriangle(void* data) : CPrimitiveOf(data) {}
    CTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2) : CPrimitiveOf(CoreTriangle(p0, p1, p2)) {}
    CTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Plane& plane)
        : CPrimitiveOf(CoreTriangle(p0, p1, p2, plane)) {}
    // The int is ignored; it gives the constructor a signature distinct from the one taking a raw
    // record.
    CTriangle(const Vector3* p, int) : CPrimitiveOf(CoreTriangle(p)) {}

    // Declaring these would hide the remaining Detect overloads for calls made on a CTriangle,
    // which the using declaration prevents.
    bool Detect(CResult& result, const CSphere& sphere) const override;
    bool Detect(CResult& result, const CSphere& sphere, const Vector3& velocity) const override;
    bool Detect(CResult& result, const CPoint& point, const Vector3& velocity) const override;
    bool IsSame(const CPrimitive& prim, unsigned int type, float tolerance) const override;
    RelationWithPlane IsOnPlane(const Plane& plane) const override;
    void GetBoundingBox(CoreBoundingBox& box) const override;
    // Not virtual, so code holding a CPrimitive has to check the type and cast first, as
    // GenerateEdgeOf does in the group code.
    int GenerateEdge(CPrimitiveGroup* group) const { return Rec().GenerateEdge(group); }
};

// Mirrors CTriangle in its overrides; the differences lie in the record, with four vertices and a
// second corner to take the normal from.
class CQuad : public CPrimitiveOf<CQuad, CoreQuad, cpQuadPolygon> {
public:
    using CPrimitiveOf::Detect;
    CQuad() = default;
    explicit CQuad(void* data) : CPrimitiveOf(data) {}
    CQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3)
        : CPrimitiveOf(CoreQuad(p0, p1, p2, p3)) {}
    CQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, const Plane& plane)
        : CPrimitiveOf(CoreQuad(p0, p1, p2, p3, plane)) {}
    CQuad(const Vector3* p, int) : CPrimitiveOf(CoreQuad(p)) {}

    bool Detect(CResult& result, const CSphere& sphere) const override;
    bool Detect(CResult& result, const CSphere& sphere, const Vector3& velocity) const override;
    bool Detect(CResult& result, const CPoint& point, const Vector3& velocity) const override;
    bool IsSame(const CPrimitive& prim, unsigned int type, float tolerance) const override;
    RelationWithPlane IsOnPlane(const Plane& plane) const override;
    void GetBoundingBox(CoreBoundingBox& box) const override;
    int GenerateEdge(CPrimitiveGroup* group) const { return Rec().GenerateEdge(group); }
};

// The product of edge generation and the input for building walls. Its IsSame ignores direction,
// unlike that of the polygons.
class CLine : public CPrimitiveOf<CLine, CoreLine, cpLine> {
public:
    using CPrimitiveOf::Detect;
    CLine() = default;
    explicit CLine(void* data) : CPrimitiveOf(data) {}
    CLine(const Vector3& start, const Vector3& end) : CPrimitiveOf(CoreLine(start, end)) {}

    bool Detect(CResult& result, const CSphere& sphere, const Vector3& velocity) const override;
    bool IsSame(const CPrimitive& prim, unsigned int type, float tolerance) const override;
    RelationWithPlane IsOnPlane(const Plane& plane) const override;
    void GetBoundingBox(CoreBoundingBox& box) const override;
};

// Declares no IsSame or GetBoundingBox of its own, so those calls go to CPrimitive.
class CCylinder : public CPrimitiveOf<CCylinder, CoreCylinder, cpCylinder> {
public:
    using CPrimitiveOf::Detect;
    CCylinder() = default;
    explicit CCylinder(void* data) : CPrimitiveOf(data) {}
    CCylinder(const Vector3& pos, const Vector3& dir, float height, float radius)
        : CPrimitiveOf(CoreCylinder(pos, dir, height, radius)) {}

    bool Detect(CResult& result, const CSphere& sphere) const override;
    bool Detect(CResult& result, const CSphere& sphere, const Vector3& velocity) const override;
    bool Detect(CResult& result, const CPoint& point, const Vector3& velocity) const override;
    // Takes part in the dispatch but ends in the record's inline false.
    bool Detect(CResult& result, const CLine& line, const Vector3& velocity) const override;
    RelationWithPlane IsOnPlane(const Plane& plane) const override;
};

class CSphere : public CPrimitiveOf<CSphere, CoreSphere, cpSphere> {
public:
    using CPrimitiveOf::Detect;
    CSphere() = default;
    explicit CSphere(void* data) : CPrimitiveOf(data) {}
    CSphere(const Vector3& center, float radius) : CPrimitiveOf(CoreSphere(center, radius)) {}

    bool Detect(CResult& result, const CSphere& sphere) const override;
    bool Detect(CResult& result, const CSphere& sphere, const Vector3& velocity) const override;
    bool Detect(CResult& result, const CPoint& point, const Vector3& velocity) const override;
    RelationWithPlane IsOnPlane(const Plane& plane) const override;
    void GetBoundingBox(CoreBoundingBox& box) const override;
};

// Overrides no Detect, so as a stored primitive it has no test of its own. It takes effect as the
// argument of a swept query against other shapes.
class CPoint : public CPrimitiveOf<CPoint, CorePoint, cpPoint> {
public:
    using CPrimitiveOf::Detect;
    CPoint() = default;
    explicit CPoint(void* data) : CPrimitiveOf(data) {}
    explicit CPoint(const Vector3& position) : CPrimitiveOf(CorePoint(position)) {}

    RelationWithPlane IsOnPlane(const Plane& plane) const override;
    void GetBoundingBox(CoreBoundingBox& box) const override;
};

// Like the cylinder, it leaves IsSame and GetBoundingBox to the base class.
class CCapsule : public CPrimitiveOf<CCapsule, CoreCapsule, cpCapsule> {
public:
    using CPrimitiveOf::Detect;
    CCapsule() = default;
    explicit CCapsule(void* data) : CPrimitiveOf(data) {}
    CCapsule(const Vector3& start, const Vector3& end, float radius)
        : CPrimitiveOf(CoreCapsule(start, end, radius)) {}

    bool Detect(CResult& result, const CSphere& sphere) const override;
    bool Detect(CResult& result, const CSphere& sphere, const Vector3& velocity) const override;
    bool Detect(CResult& result, const CPoint& point, const Vector3& velocity) const override;
    RelationWithPlane IsOnPlane(const Plane& plane) const override;
};

class CPlane : public CPrimitiveOf<CPlane, CorePlane, cpPlane> {
public:
    using CPrimitiveOf::Detect;
    CPlane() = default;
    explicit CPlane(void* data) : CPrimitiveOf(data) {}
    explicit CPlane(const Plane& plane) : CPrimitiveOf(CorePlane(plane)) {}

    // The argument is not looked at: a plane reports typeSurface against any other.
    RelationWithPlane IsOnPlane(const Plane&) const override { return typeSurface; }
};

// Declared shapes without an instantiable class: every test with them
// answers false.
class CEllipsoid : public CPrimitive {
protected:
    // The protected constructor prevents direct creation. ObjectTable therefore has no prototype
    // for this type, and record walks pass over its sections.
    CEllipsoid() : CPrimitive(cpEllipsoid, nullptr) {}
};
class CBoundingBox : public CPrimitive {
protected:
    CBoundingBox() : CPrimitive(cpBoundingBox, nullptr) {}
};

}  // namespace collision
