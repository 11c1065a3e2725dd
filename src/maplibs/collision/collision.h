// Collision primitives, hits and the hit collection of one query: the small
// form the map hits and the map water need until the collision library proper
// is built here. It knows points, spheres and quads; a quad meets a moving
// point, a resting sphere and a moving sphere on its face (edges and corners
// are not tested), from either side, with the normal facing the query.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace collision {

class alignas(16) Vector3 {
public:
    float m_Vector[4];

    Vector3() : m_Vector{0, 0, 0, 0} {}
    Vector3(float x, float y, float z) : m_Vector{x, y, z, 0} {}
    void Set(float x, float y, float z) { m_Vector[0] = x, m_Vector[1] = y, m_Vector[2] = z; }
    float X() const { return m_Vector[0]; }
    float Y() const { return m_Vector[1]; }
    float Z() const { return m_Vector[2]; }
    float& operator[](int i) { return m_Vector[i]; }
    float operator[](int i) const { return m_Vector[i]; }
    Vector3& operator*=(float f) { m_Vector[0] *= f, m_Vector[1] *= f, m_Vector[2] *= f; return *this; }
    Vector3& operator+=(const Vector3& v) { m_Vector[0] += v[0], m_Vector[1] += v[1], m_Vector[2] += v[2]; return *this; }
    Vector3& operator-=(const Vector3& v) { m_Vector[0] -= v[0], m_Vector[1] -= v[1], m_Vector[2] -= v[2]; return *this; }
};
inline Vector3 operator+(Vector3 a, const Vector3& b) { return a += b; }
inline Vector3 operator-(Vector3 a, const Vector3& b) { return a -= b; }
inline Vector3 operator*(Vector3 a, float f) { return a *= f; }
inline Vector3 operator*(float f, Vector3 a) { return a *= f; }
inline float Dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
    return Vector3(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}
inline float Length(const Vector3& v) { return std::sqrt(Dot(v, v)); }
inline Vector3 Normalize(const Vector3& v) {
    const float l = Length(v);
    return l > 0.0f ? Vector3(v[0] / l, v[1] / l, v[2] / l) : Vector3();
}

enum CollisionType : int32_t { cpQuadPolygon = 1, cpSphere = 4, cpPoint = 5, cpDummy = 2147483647 };

// Four words chosen by the user of the library; word 0 is the ID.
class CIdentity {
public:
    int32_t m_IdentityData[4];
    CIdentity() : m_IdentityData{0, 0, 0, 0} {}
    void SetID(int32_t id, int index) { m_IdentityData[index] = id; }
    int32_t GetID() const { return m_IdentityData[0]; }
    int32_t GetID(int index) const { return m_IdentityData[index]; }
};
static_assert(sizeof(CIdentity) == 16);

typedef bool (*PreDetectionCallback)(const CIdentity& id);

class CResult {
public:
    Vector3 m_vecPoint;
    Vector3 m_vecNormal;
    Vector3 m_vecMove;
    float m_fDist = 0;
    float m_fRatio = 0;
    CollisionType m_typePrimitive = cpDummy;
    const CIdentity* m_pIdentity = nullptr;
};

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
    void Clear();
    int GetResultNum() const { return m_numResult; }
    CResult& GetNear() { return m_Results[m_idxMostNear]; }
};

class CPoint;
class CSphere;

// A set of primitives owned together (none are made by the map yet).
class CPrimitiveGroup {
public:
    virtual ~CPrimitiveGroup() = default;
};

class CPrimitive {
public:
    CollisionType m_typePrimitive;
    explicit CPrimitive(CollisionType type) : m_typePrimitive(type) {}
    CollisionType GetType() const { return m_typePrimitive; }
};

class CPoint : public CPrimitive {
public:
    Vector3 m_vecPosition;
    explicit CPoint(const Vector3& position) : CPrimitive(cpPoint), m_vecPosition(position) {}
};

class CSphere : public CPrimitive {
public:
    Vector3 m_vecCenter;   // [3]: radius
    CSphere(const Vector3& center, float radius) : CPrimitive(cpSphere), m_vecCenter(center) { m_vecCenter[3] = radius; }
};

// Stored quad record: identity, four corners in order around the face.
struct CoreQuad {
    CIdentity m_ID;
    Vector3 m_vecVertex[4];
};
static_assert(sizeof(CoreQuad) == 80);

class CQuad : public CPrimitive {
public:
    CoreQuad m_Core;
    CQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3);
    explicit CQuad(const CoreQuad& core) : CPrimitive(cpQuadPolygon), m_Core(core) {}

    bool Detect(CResult& result, const CSphere& sphere) const;
    bool Detect(CResult& result, const CSphere& sphere, const Vector3& velocity) const;
    bool Detect(CResult& result, const CPoint& point, const Vector3& velocity) const;
    bool Detect(CResult& result, const CPrimitive& prim) const;
    bool Detect(CResult& result, const CPrimitive& prim, const Vector3& velocity) const;
};

}  // namespace collision
