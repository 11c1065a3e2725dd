/*
 * Supports one collision query from dispatch to hit handling, and prepares polygons as triangles.
 * Detect on a stored primitive passes control to the query shape's reverseDetect, which leads back
 * to a typed test that fills a CResult. Such results are gathered by CResultGroup::Push, then read
 * as nearest or farthest, ordered by Sort, or merged by CalcIntersectionResult. Groups made with
 * new share one static object, so a query must finish with its hits before another group is
 * created. DivPolygon is separate: its checks only inspect the vertices, while DivideTriangle
 * fills a primitive group.
 */
#include "src/maplibs/collision/collision.h"

#include <algorithm>
#include <cstring>

#include "src/maplibs/collision/primitive.h"
#include "src/maplibs/collision/primitive_group.h"
#include "zu/sys/zu_memory.h"

namespace collision {

namespace {
// The result group every `new CResultGroup` hands out.
CResultGroup s_SharedResultGroup;
}  // namespace

// Pairs with zuFree below. An object built through the placement form must not be deleted with a
// delete expression, since its address did not come from zuMalloc.
void* CPrimitive::operator new(std::size_t size) { return zuMalloc(static_cast<int>(size)); }
void CPrimitive::operator delete(void* p) { zuFree(p); }

// First stage of the double dispatch: the argument calls back the typed test
// of this class for its own class.
bool CPrimitive::Detect(CResult& result, const CPrimitive& other) const {
    return other.reverseDetect(result, *this);
}

bool CPrimitive::Detect(CResult& result, const CPrimitive& other, const Vector3& velocity) const {
    return other.reverseDetect(result, *this, velocity);
}

// Needs a unit normal. With vec (3,-2,0) and normal (0,1,0), d is -2: ratio 1 gives (3,2,0), ratio
// 0.5 gives (3,0,0).
void CResult::CalculateReflection(Vector3& ref, const Vector3& vec, float ratio) const {
    float d = Dot(vec, m_vecNormal);
    ref = vec - m_vecNormal * (d * 2.0f * ratio);
}

void CResult::ModifyPosition(Vector3& pos) const { pos.Set(m_vecPoint.X(), m_vecPoint.Y(), m_vecPoint.Z()); }

// Depends on the test having set m_fRatio. The polygon path tests do; CoreSphere::DetectByPoint
// leaves it alone, so a fresh result keeps its 0 and pos stays put.
void CResult::ModifyPosition_Ratio(Vector3& pos, const Vector3& velocity) const { pos += velocity * m_fRatio; }

// A second new returns the same address and wipes the hits of the first.
void* CResultGroup::operator new(std::size_t) {
    s_SharedResultGroup.Clear();
    return &s_SharedResultGroup;
}

void CResultGroup::operator delete(void*) {}

void CResultGroup::InitShared() { s_SharedResultGroup.Clear(); }

void CResultGroup::Clear() {
    m_numResult = 0;
    m_idxMostNear = 0;
    m_idxMostFar = 0;
    // Opposite extremes let the first pushed hit become both nearest and farthest, even at a
    // negative distance.
    m_fMinDistance = 3.402823466e+38f;
    m_fMaxDistance = -3.402823466e+38f;
    for (int i = 0; i < kCapacity; i++) m_ptblResults[i] = &m_Results[i];
}

// A full group keeps its nearest results: a new result replaces the farthest
// one kept when it is nearer, and is dropped otherwise.
void CResultGroup::Push(CResult& result) {
    int idx = m_numResult;
    if (idx >= kCapacity) {
        if (!(result.m_fDist < m_Results[m_idxMostFar].m_fDist)) return;
        idx = m_idxMostFar;
        m_Results[idx] = result;
        // The old farthest hit is gone, so the maximum must be searched again over all slots.
        m_idxMostFar = 0;
        m_fMaxDistance = m_Results[0].m_fDist;
        for (int i = 1; i < m_numResult; i++)
            if (m_Results[i].m_fDist > m_fMaxDistance) m_fMaxDistance = m_Results[i].m_fDist, m_idxMostFar = i;
    } else {
        m_Results[idx] = result;
        m_ptblResults[idx] = &m_Results[idx];
        m_numResult++;
        if (result.m_fDist > m_fMaxDistance) {
            m_fMaxDistance = result.m_fDist;
            m_idxMostFar = idx;
        }
    }
    if (result.m_fDist < m_fMinDistance) {
        m_fMinDistance = result.m_fDist;
        m_idxMostNear = idx;
    }
}

// Stable, so that equal distances keep their push order on every run.
void CResultGroup::Sort() {
    // Only the pointer table is reordered; the hits stay in their slots, which keeps m_idxMostNear
    // and m_idxMostFar valid.
    std::stable_sort(m_ptblResults, m_ptblResults + m_numResult,
                     [](const CResult* a, const CResult* b) { return a->m_fDist < b->m_fDist; });
}

// Keeps the earliest slot for each ID word 0; hits without an identity all count as ID 0. Call it
// before Sort, because closing the gaps moves hits between slots that the pointer table refers to.
int CResultGroup::EraseResultWithSameID() {
    int erased = 0;
    for (int i = 0; i < m_numResult; i++) {
        int id = m_Results[i].GetID(0);
        for (int j = i + 1; j < m_numResult;) {
            if (m_Results[j].GetID(0) == id) {
                for (int k = j; k + 1 < m_numResult; k++) m_Results[k] = m_Results[k + 1];
                m_numResult--;
                erased++;
            } else {
                j++;
            }
        }
    }
    return erased;
}

// Nothing is written without results or when the weighted normals cancel.
void CResultGroup::CalcIntersectionResult(CResult& out) const {
    if (m_numResult <= 0) return;
    Vector3 point, v;
    for (int i = 0; i < m_numResult; i++) {
        point += m_Results[i].m_vecPoint;
        // Weighting by distance lets deeper hits dominate the direction: normals (1,0,0) and
        // (0,1,0), both at distance 2, average to (1,1,0), giving distance 1.414.
        v += m_Results[i].m_vecNormal * m_Results[i].m_fDist;
    }
    float inv = 1.0f / static_cast<float>(m_numResult);
    point *= inv;
    v *= inv;
    float len = Length(v);
    if (!(len > 0.0f)) return;
    out.m_vecPoint = point;
    out.m_fDist = len;
    out.m_vecNormal = v * (1.0f / len);
}

int CalcNearestPointOnLine(Vector3& nearest, const Vector3& point, const Vector3& start, const Vector3& end) {
    Vector3 d = end - start;
    // Left unscaled by the squared length, so a zero-length segment exits at the start with -1
    // before any division. For a segment from (0,0,0) to (4,0,0) and point (1,3,0), t is 4, dd is
    // 16 and the result is (1,0,0).
    float t = Dot(point - start, d);
    if (t <= 0.0f) {
        nearest = start;
        return -1;
    }
    float dd = Dot(d, d);
    if (t >= dd) {
        nearest = end;
        return 1;
    }
    nearest = start + d * (t / dd);
    return 0;
}

DivPolygon::DivPolygon(const CIdentity& id, const Vector3* vertices, int num) : m_ID(id) {
    for (int i = 0; i < num; i++) m_vectorVertex.push_back(vertices[i]);
}

bool DivPolygon::IsConvex() const {
    const auto& p = m_vectorVertex;
    int n = static_cast<int>(p.size());
    if (n < 4) return true;
    Vector3 k = Cross(p[1] - p[0], p[2] - p[1]);
    for (int i = 1; i < n; i++) {
        Vector3 ki = Cross(p[(i + 1) % n] - p[i], p[(i + 2) % n] - p[(i + 1) % n]);
        // A corner turning against the first one gives a negative product; a straight corner gives
        // zero and passes.
        if (Dot(k, ki) < 0.0f) return false;
    }
    return true;
}

bool DivPolygon::IsPlanar() const {
    const auto& p = m_vectorVertex;
    int n = static_cast<int>(p.size());
    if (n < 4) return true;
    Vector3 nrm = Normalize(Cross(Normalize(p[1] - p[0]), Normalize(p[2] - p[1])));
    float d = -Dot(nrm, p[0]);
    for (int i = 3; i < n; i++)
        if (std::fabs(Dot(nrm, p[i]) + d) > kTolerance) return false;
    return true;
}

bool DivPolygon::IsValid() const {
    const auto& p = m_vectorVertex;
    int n = static_cast<int>(p.size());
    if (n >= 5) return true;
    for (int i = 0; i < n - 2; i += 2)
        if (Length(Cross(Normalize(p[i + 1] - p[i]), Normalize(p[i + 2] - p[i + 1]))) < kTolerance) return false;
    return true;
}

// Ear clipping. A pass that finds no ear ends the division with the
// triangles made so far.
int DivPolygon::DivideTriangle(CPrimitiveGroup* store) const {
    // Clipping consumes this copy, leaving the polygon itself unchanged. A full division of n
    // vertices makes n - 2 triangles; a smaller count for n of 3 or more means it stopped early.
    std::vector<Vector3, NR::ZuMallocAllocator<Vector3>> w(m_vectorVertex);
    int count = 0;
    auto emit = [&](const Vector3& a, const Vector3& b, const Vector3& c) {
        CTriangle* t = new CTriangle(a, b, c);
        // All four identity words are copied, so a hit on a piece reports the polygon's ID.
        t->Rec().m_ID.SetIdentity(m_ID);
        store->AddPrimitive(t);
        count++;
    };
    size_t i = 0;
    while (w.size() >= 4) {
        size_t size = w.size();
        if (i + 2 >= size) return count;
        const Vector3 a = w[i], b = w[i + 1], c = w[i + 2];
        // A cosine this close to 1 or -1 means a, b and c are nearly collinear and would give a
        // sliver.
        if (std::fabs(Dot(Normalize(b - a), Normalize(c - a))) >= 1.0f - kTolerance) {
            i++;
            continue;
        }
        bool inside = false;
        // Visits the size - 3 vertices outside the candidate, wrapping past the end: with size 5
        // and i = 1 these are 4 and 0. One lying on an edge also blocks the cut.
        for (size_t k = 0; k + 4 <= size; k++) {
            const Vector3& p = w[(i + k + 3) % size];
            Vector3 ka = Cross(b - a, p - a), kb = Cross(c - b, p - b), kc = Cross(a - c, p - c);
            if (Dot(ka, kb) > -kTolerance && Dot(ka, kc) > -kTolerance && Dot(kb, kc) > -kTolerance) {
                inside = true;
                break;
            }
        }
        if (inside) {
            i++;
            continue;
        }
        emit(a, b, c);
        w.erase(w.begin() + static_cast<std::ptrdiff_t>((i + 1) % size));
        // Removing b changes its neighbours' corners, so candidates rejected earlier may now
        // qualify.
        i = 0;
    }
    if (w.size() == 3) emit(w[0], w[1], w[2]);
    return count;
}

}  // namespace collision
