// The collision framework: shape types, the identity every primitive carries,
// the abstract primitive with its double-dispatch detection, hit records and
// the hit collection of one query.
//
// A search always calls Detect on the stored (map) primitive with the query
// shape as argument; the pair's test lives in the stored primitive's class and
// a pair without a test answers false. Queries are not reentrant: the shared
// result group and the prototype table serve every query.
#pragma once
#include <cstdint>
#include <vector>

#include "src/maplibs/collision/col_math.h"
#include "src/nr/nr_allocator.h"

namespace collision {

// The library's tolerance where a caller gives none: 2^-16.
constexpr float kTolerance = 1.52587890625e-05f;

enum CollisionType : int32_t {
    cpTrianglePolygon = 0,
    cpQuadPolygon = 1,
    cpLine = 2,
    cpCylinder = 3,
    cpSphere = 4,
    cpPoint = 5,
    cpEllipsoid = 6,
    cpCapsule = 7,
    cpPlane = 8,
    cpBoundingBox = 9,
    cpTypeNum = 10,
    cpPolygon = 11,
    cpDummy = 2147483647,
};

enum RelationWithPlane {
    typeSurface = 0,  // every point within the tolerance of the plane
    typeInside = 1,   // wholly behind
    typeCross = 2,    // points on both sides
    typeOutside = 3,  // nothing behind, something in front
};

enum CheckType {
    typeSamePrimitiveOnly = 0,
    typeSameGeometory = 1,
    typeSameID = 2,
};

// Four words chosen by the user of the library; word 0 is the ID. Every
// record begins with one, so a record pointer is also an identity pointer.
class CIdentity {
public:
    int32_t m_IdentityData[4];

    CIdentity() : m_IdentityData{0, 0, 0, 0} {}
    void SetIdentity(const CIdentity& id) {
        for (int i = 0; i < 4; i++) m_IdentityData[i] = id.m_IdentityData[i];
    }
    void SetID(int32_t id) { m_IdentityData[0] = id; }
    void SetID(int32_t id, int index) { m_IdentityData[index] = id; }
    int32_t GetID() const { return m_IdentityData[0]; }
    int32_t GetID(int index) const { return m_IdentityData[index]; }
};
static_assert(sizeof(CIdentity) == 16);

typedef bool (*PreDetectionCallback)(const CIdentity& id);
typedef void (*CopyIdentityCallback)(CIdentity& id);

// The bounds of a set of primitives; also the bounding-box record (type 9).
class alignas(16) CoreBoundingBox {
public:
    CIdentity m_ID;
    Vector3 m_vecBoundMin;
    Vector3 m_vecBoundMax;

    CoreBoundingBox() { Init(); }
    // Ready for accumulation: minimum the largest float, maximum the most
    // negative one.
    void Init() {
        m_vecBoundMin.Set(3.402823466e+38f, 3.402823466e+38f, 3.402823466e+38f);
        m_vecBoundMax.Set(-3.402823466e+38f, -3.402823466e+38f, -3.402823466e+38f);
    }
    void AccumulateMin(const Vector3& v) {
        for (int i = 0; i < 3; i++)
            if (v[i] < m_vecBoundMin[i]) m_vecBoundMin[i] = v[i];
    }
    void AccumulateMax(const Vector3& v) {
        for (int i = 0; i < 3; i++)
            if (v[i] > m_vecBoundMax[i]) m_vecBoundMax[i] = v[i];
    }
    void Draw() const;
};
static_assert(sizeof(CoreBoundingBox) == 48);

// One hit.
class CResult {
public:
    Vector3 m_vecPoint;
    Vector3 m_vecNormal;
    Vector3 m_vecMove;
    float m_fDist = 0;
    float m_fRatio = 0;
    CollisionType m_typePrimitive = cpDummy;
    const CIdentity* m_pIdentity = nullptr;

    const Vector3& GetPoint() const { return m_vecPoint; }
    const Vector3& GetNormal() const { return m_vecNormal; }
    const Vector3& GetMove() const { return m_vecMove; }
    float GetRatio() const { return m_fRatio; }
    float GetDistance() const { return m_fDist; }
    int32_t GetID(int i) const { return m_pIdentity ? m_pIdentity->GetID(i) : 0; }
    CollisionType GetPrimitiveType() const { return m_typePrimitive; }
    void SetPoint(const Vector3& v) { m_vecPoint = v; }
    void SetNormal(const Vector3& v) { m_vecNormal = v; }
    void SetMove(const Vector3& v) { m_vecMove = v; }
    void SetDistance(float d) { m_fDist = d; }
    void SetRatio(float r) { m_fRatio = r; }
    void SetIDPtr(const CIdentity* id) { m_pIdentity = id; }
    void SetPrimitiveType(CollisionType t) { m_typePrimitive = t; }

    // ref = vec reflected at the hit normal by `ratio` (1 mirrors, 0.5 slides).
    void CalculateReflection(Vector3& ref, const Vector3& vec, float ratio) const;
    // pos = the contact point.
    void ModifyPosition(Vector3& pos) const;
    // pos advanced by the part of `velocity` done before the contact.
    void ModifyPosition_Ratio(Vector3& pos, const Vector3& velocity) const;
};

// The hits of one query.
class CResultGroup {
public:
    static constexpr int kCapacity = 128;

    CResult* m_ptblResults[kCapacity];
    CResult m_Results[kCapacity];
    int m_numResult;
    int m_idxMostNear;
    int m_idxMostFar;
    float m_fMinDistance;
    float m_fMaxDistance;

    CResultGroup() { Clear(); }
    // Every group made with new is the one shared instance, reset.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    void Push(CResult& result);
    void Sort();
    int EraseResultWithSameID();
    void CalcIntersectionResult(CResult& out) const;
    void Clear();
    int GetResultNum() const { return m_numResult; }
    CResult& GetNear() { return m_Results[m_idxMostNear]; }
    CResult& GetFar() { return m_Results[m_idxMostFar]; }
    // The i-th nearest after Sort.
    CResult& GetNear(int i) { return *m_ptblResults[i]; }
    // The i-th farthest after Sort.
    CResult& GetFar(int i) { return *m_ptblResults[m_numResult - 1 - i]; }
    CResult& GetTop() { return *m_ptblResults[0]; }
    CResult& GetBack() { return *m_ptblResults[m_numResult - 1]; }

    // The shared instance's reset at start-up (the engine's init order).
    static void InitShared();
};

class CTriangle;
class CQuad;
class CLine;
class CCylinder;
class CSphere;
class CPoint;
class CEllipsoid;
class CCapsule;
class CPlane;
class CBoundingBox;
class CPrimitiveGroup;

// The abstract primitive. m_pData designates the geometry record every
// operation works on: the object's own embedded record, or an external one
// (an element of a linear array) for objects built from an address.
class CPrimitive {
public:
    CollisionType m_typePrimitive;
    void* m_pData;
    uint32_t pad = 0;

    CPrimitive(CollisionType type, void* data) : m_typePrimitive(type), m_pData(data) {}
    CPrimitive(const CPrimitive&) = delete;
    CPrimitive& operator=(const CPrimitive&) = delete;
    virtual ~CPrimitive() = default;

    // Objects made with new live on the engine heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);
    static void* operator new(std::size_t, void* where) { return where; }

    CollisionType GetType() const { return m_typePrimitive; }
    void* GetDataPointer() const { return m_pData; }
    void SetDataPointer(void* data) { m_pData = data; }
    const CIdentity& Identity() const { return *static_cast<const CIdentity*>(m_pData); }

    virtual void SetID(unsigned int id, int index) {
        static_cast<CIdentity*>(m_pData)->SetID(static_cast<int32_t>(id), index);
    }
    virtual int GetID(int index) const { return Identity().GetID(index); }
    virtual CPrimitive* Duplicate() const = 0;

    virtual bool Detect(CResult& result, const CPrimitive& other) const;
    virtual bool Detect(CResult&, const CTriangle&) const { return false; }
    virtual bool Detect(CResult&, const CQuad&) const { return false; }
    virtual bool Detect(CResult&, const CLine&) const { return false; }
    virtual bool Detect(CResult&, const CCylinder&) const { return false; }
    virtual bool Detect(CResult&, const CSphere&) const { return false; }
    virtual bool Detect(CResult&, const CPoint&) const { return false; }
    virtual bool Detect(CResult&, const CEllipsoid&) const { return false; }
    virtual bool Detect(CResult&, const CCapsule&) const { return false; }
    virtual bool Detect(CResult&, const CPlane&) const { return false; }
    virtual bool Detect(CResult&, const CBoundingBox&) const { return false; }
    virtual bool Detect(CResult& result, const CPrimitive& other, const Vector3& velocity) const;
    virtual bool Detect(CResult&, const CTriangle&, const Vector3&) const { return false; }
    virtual bool Detect(CResult&, const CQuad&, const Vector3&) const { return false; }
    virtual bool Detect(CResult&, const CLine&, const Vector3&) const { return false; }
    virtual bool Detect(CResult&, const CCylinder&, const Vector3&) const { return false; }
    virtual bool Detect(CResult&, const CSphere&, const Vector3&) const { return false; }
    virtual bool Detect(CResult&, const CPoint&, const Vector3&) const { return false; }
    virtual bool Detect(CResult&, const CEllipsoid&, const Vector3&) const { return false; }
    virtual bool Detect(CResult&, const CCapsule&, const Vector3&) const { return false; }
    virtual bool Detect(CResult&, const CPlane&, const Vector3&) const { return false; }
    virtual bool Detect(CResult&, const CBoundingBox&, const Vector3&) const { return false; }
    virtual void Draw() const = 0;
    virtual bool IsSame(const CPrimitive&, unsigned int, float) const { return false; }
    virtual RelationWithPlane IsOnPlane(const Plane& plane) const = 0;
    virtual void GetBoundingBox(CoreBoundingBox&) const {}
    virtual bool reverseDetect(CResult& result, const CPrimitive& caller) const = 0;
    virtual bool reverseDetect(CResult& result, const CPrimitive& caller, const Vector3& move) const = 0;
};

// Nearest point to p on the segment s-e: -1 at the start, 1 at the end, 0
// between.
int CalcNearestPointOnLine(Vector3& nearest, const Vector3& point, const Vector3& start, const Vector3& end);

// A planar polygon to be checked and cut into triangles.
class DivPolygon {
public:
    CIdentity m_ID;
    std::vector<Vector3, NR::ZuMallocAllocator<Vector3>> m_vectorVertex;

    DivPolygon(const CIdentity& id, const Vector3* vertices, int num);
    bool IsConvex() const;
    bool IsPlanar() const;
    bool IsValid() const;
    // Ear clipping into `store`; returns the triangles made.
    int DivideTriangle(CPrimitiveGroup* store) const;
};

}  // namespace collision
