#include <algorithm>
#include <cstring>

#include "src/maplibs/bsp/bsp.h"
#include "src/maplibs/collision/collision.h"

namespace collision {

namespace {

constexpr float kTolerance = 1.52587890625e-05f;

CResultGroup s_SharedGroup;

struct Face {
    Vector3 n;   // unit normal
    float d;     // n . p for points p of the face
};

Face face_of(const CoreQuad& q) {
    const Vector3 n = Normalize(Cross(q.m_vecVertex[1] - q.m_vecVertex[0], q.m_vecVertex[3] - q.m_vecVertex[0]));
    return {n, Dot(n, q.m_vecVertex[0])};
}

// Whether p, on the face's plane, lies inside the convex quad.
bool inside(const CoreQuad& q, const Vector3& n, const Vector3& p) {
    int pos = 0, neg = 0;
    for (int i = 0; i < 4; i++) {
        const Vector3& a = q.m_vecVertex[i];
        const Vector3& b = q.m_vecVertex[(i + 1) & 3];
        const float s = Dot(Cross(b - a, p - a), n);
        pos += s > kTolerance;
        neg += s < -kTolerance;
    }
    return pos == 0 || neg == 0;
}

void fill(CResult& r, const CoreQuad& q, const Vector3& point, const Vector3& normal, float dist, float ratio,
          const Vector3& move) {
    r.m_vecPoint = point;
    r.m_vecNormal = normal;
    r.m_vecMove = move;
    r.m_fDist = dist;
    r.m_fRatio = ratio;
    r.m_typePrimitive = cpQuadPolygon;
    r.m_pIdentity = &q.m_ID;
}

}  // namespace

int64_t CClipResult::m_countTime = 0;
int64_t CBspNode::m_countTime = 0;

void* CResultGroup::operator new(std::size_t) {
    s_SharedGroup.Clear();
    return &s_SharedGroup;
}
void CResultGroup::operator delete(void*) {}

void CResultGroup::Clear() {
    m_numResult = 0;
    m_idxMostNear = m_idxMostFar = 0;
    m_fMinDistance = 3.402823466e+38f;
    m_fMaxDistance = -3.402823466e+38f;
}

void CResultGroup::Push(CResult& result) {
    if (m_numResult >= kCapacity) return;
    const int i = m_numResult++;
    m_Results[i] = result;
    m_ptblResults[i] = &m_Results[i];
    if (result.m_fDist < m_fMinDistance) m_fMinDistance = result.m_fDist, m_idxMostNear = i;
    if (result.m_fDist > m_fMaxDistance) m_fMaxDistance = result.m_fDist, m_idxMostFar = i;
}

void CResultGroup::Sort() {
    std::stable_sort(m_ptblResults, m_ptblResults + m_numResult,
                     [](const CResult* a, const CResult* b) { return a->m_fDist < b->m_fDist; });
}

int CResultGroup::EraseResultWithSameID() {
    int kept = 0, erased = 0;
    CResult* keep[kCapacity];
    for (int i = 0; i < m_numResult; i++) {
        CResult* r = m_ptblResults[i];
        bool seen = false;
        for (int k = 0; k < kept && !seen; k++) seen = keep[k]->m_pIdentity->GetID() == r->m_pIdentity->GetID();
        if (seen) erased++;
        else keep[kept++] = r;
    }
    // Results keep their places in the table of results; the pointer table
    // lists the survivors.
    std::copy(keep, keep + kept, m_ptblResults);
    m_numResult = kept;
    return erased;
}

CQuad::CQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) : CPrimitive(cpQuadPolygon) {
    m_Core.m_vecVertex[0] = p0;
    m_Core.m_vecVertex[1] = p1;
    m_Core.m_vecVertex[2] = p2;
    m_Core.m_vecVertex[3] = p3;
}

bool CQuad::Detect(CResult& result, const CPoint& point, const Vector3& velocity) const {
    const Face f = face_of(m_Core);
    const float d0 = Dot(f.n, point.m_vecPosition) - f.d;
    const float d1 = d0 + Dot(f.n, velocity);
    if ((d0 > 0 && d1 > 0) || (d0 < 0 && d1 < 0) || d0 == d1) return false;
    const float t = d0 / (d0 - d1);
    const Vector3 c = point.m_vecPosition + velocity * t;
    if (!inside(m_Core, f.n, c)) return false;
    const float side = d0 > 0 || (d0 == 0 && d1 < 0) ? 1.0f : -1.0f;
    fill(result, m_Core, c, f.n * side, Length(velocity) * t, t, velocity * (1.0f - t));
    return true;
}

bool CQuad::Detect(CResult& result, const CSphere& sphere) const {
    const Face f = face_of(m_Core);
    const float r = sphere.m_vecCenter[3];
    const float d = Dot(f.n, sphere.m_vecCenter) - f.d;
    if (std::fabs(d) > r) return false;
    const Vector3 p = sphere.m_vecCenter - f.n * d;
    if (!inside(m_Core, f.n, p)) return false;
    fill(result, m_Core, p, f.n * (d >= 0 ? 1.0f : -1.0f), r - std::fabs(d), 0.0f, Vector3());
    return true;
}

bool CQuad::Detect(CResult& result, const CSphere& sphere, const Vector3& velocity) const {
    const Face f = face_of(m_Core);
    const float r = sphere.m_vecCenter[3];
    const float d0 = Dot(f.n, sphere.m_vecCenter) - f.d;
    const float s = d0 >= 0 ? 1.0f : -1.0f;
    const float a0 = s * d0, a1 = s * (d0 + Dot(f.n, velocity));
    float t;
    if (a0 <= r) t = 0.0f;
    else if (a1 < r) t = (a0 - r) / (a0 - a1);
    else return false;
    const Vector3 c = sphere.m_vecCenter + velocity * t;
    const Vector3 on_face = c - f.n * (Dot(f.n, c) - f.d);
    if (!inside(m_Core, f.n, on_face)) return false;
    fill(result, m_Core, c, f.n * s, Length(velocity) * t, t, velocity * (1.0f - t));
    return true;
}

bool CQuad::Detect(CResult& result, const CPrimitive& prim) const {
    return prim.GetType() == cpSphere && Detect(result, static_cast<const CSphere&>(prim));
}

bool CQuad::Detect(CResult& result, const CPrimitive& prim, const Vector3& velocity) const {
    if (prim.GetType() == cpSphere) return Detect(result, static_cast<const CSphere&>(prim), velocity);
    if (prim.GetType() == cpPoint) return Detect(result, static_cast<const CPoint&>(prim), velocity);
    return false;
}

bool CClipResult::PushBspNode(CBspNode* node) {
    if (m_numBspNode >= kCapacity) return false;
    m_ptblBspNode[m_numBspNode++] = node;
    return true;
}

namespace {

template <class Test>
bool detect_all(const CClipResult& clip, CResultGroup& gresult, PreDetectionCallback pre_func, Test test) {
    bool any = false;
    for (int i = 0; i < clip.m_numBspNode; i++) {
        const CBspNode* node = clip.m_ptblBspNode[i];
        const CoreQuad* quads = node->Quads();
        for (int k = 0; k < node->m_bExistPrimitive; k++) {
            if (pre_func && !pre_func(quads[k].m_ID)) continue;
            CClipResult::m_countTime++;
            CQuad q(quads[k]);
            CResult r;
            if (!test(q, r)) continue;
            r.m_pIdentity = &quads[k].m_ID;   // the stored record, not the copy
            gresult.Push(r);
            any = true;
        }
    }
    return any;
}

}  // namespace

bool CClipResult::Detect(CResultGroup& gresult, const CPrimitive& prim, PreDetectionCallback pre_func) const {
    return detect_all(*this, gresult, pre_func, [&](const CQuad& q, CResult& r) { return q.Detect(r, prim); });
}

bool CClipResult::Detect(CResultGroup& gresult, const CPrimitive& prim, const Vector3& velocity,
                         PreDetectionCallback pre_func) const {
    return detect_all(*this, gresult, pre_func,
                      [&](const CQuad& q, CResult& r) { return q.Detect(r, prim, velocity); });
}

CBspNode* CBspNode::MakeBspTreeFromBinary(unsigned char* address, CBspNode* parent) {
    CBspNode* root = reinterpret_cast<CBspNode*>(address + 16);
    root->m_pParent.set(parent);
    return root;
}

bool CBspNode::CheckBinary(const unsigned char* address, int size) {
    if (!address || EeAddr(address) % 16 || size < 16 + static_cast<int>(sizeof(CBspNode))) return false;
    CBspNode node;
    std::memcpy(static_cast<void*>(&node), address + 16, sizeof node);
    if (node.m_bExistPrimitive < 0) return false;
    if (node.m_bExistPrimitive == 0) return true;
    const int64_t start = 16 + int64_t{node.m_offsetPrimitive};
    return node.m_offsetPrimitive >= static_cast<int32_t>(sizeof(CBspNode)) && node.m_offsetPrimitive % 16 == 0 &&
           start + int64_t{node.m_bExistPrimitive} * static_cast<int64_t>(sizeof(CoreQuad)) <= size;
}

bool CBspNode::BrushByPoint(CClipResult& clip, const CPoint&, const Vector3&) {
    m_countTime++;
    return m_bExistPrimitive > 0 && clip.PushBspNode(this);
}

bool CBspNode::BrushBySphere(CClipResult& clip, const CSphere&, const Vector3&) {
    m_countTime++;
    return m_bExistPrimitive > 0 && clip.PushBspNode(this);
}

void CBspNode::Draw(const void*, PreDetectionCallback) const {}

}  // namespace collision
