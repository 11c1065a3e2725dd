/*
 * Builds, loads and searches a binary space partition tree of collision primitives. MakeBspTree
 * splits a group recursively, while MakeBspTreeFromBinary turns a stored block into nodes in
 * place; CheckBinary has to accept such a block first, because binding follows its fields without
 * tests. A search has two steps: Brush walks the tree and collects candidate nodes in a
 * CClipResult, whose Detect then tests their primitives. Nodes hold either an owned group or the
 * address of a linear array inside the block, and m_typePrimitive decides which path a method
 * takes.
 */
#include "src/maplibs/bsp/bsp.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/ee/libpc.h"
#include "zu/sys/zu_memory.h"

namespace collision {

// BindBinary casts file bytes straight to CBspNode, so the member offsets have to match the stored
// record.
static_assert(offsetof(CBspNode, m_Plane) == 32 && offsetof(CBspNode, m_maxBound) == 64);

// Detection time is summed here and brushing time in CBspNode's counter of the same name.
int64_t CClipResult::m_countTime = 0;
int64_t CBspNode::m_countTime = 0;
// Any one of these three limits makes a node a leaf: no depth left, at most this many primitives,
// or a box narrower than the minimum on all three axes.
int CBspNode::gs_optparamDepthMax = 16;
int CBspNode::gs_optparamPolyMax = 20;
float CBspNode::gs_optparamBoundWidthMin = 100.0f;

namespace {

constexpr int kNodeSize = 80;
constexpr int kFileHeader = 16;
// Counter 0 counting processor cycles in user mode.
constexpr int kPcControl = static_cast<int>(0x80000030u);

// Adds the cycles of one brush or detection to a profiling sum.
struct PcScope {
    int64_t& sum;
    // Scopes must not be nested: they share one hardware counter, which an inner scope would
    // restart from 0 and then stop.
    explicit PcScope(int64_t& s) : sum(s) { scePcStart(kPcControl, 0, 0); }
    ~PcScope() {
        // The cast through an unsigned type keeps a count with its top bit set from being added as
        // a negative number.
        sum += static_cast<uint32_t>(scePcGetCounter0());
        scePcStop();
    }
};

int32_t ReadI32(const unsigned char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Side of the plane a query and its whole movement lie on: +1 front only,
// -1 back only, 0 both (or within the tolerance).
int SideOf(const float* d, int n, float margin) {
    // Testing the end points is enough, since a half-space is convex and holds everything between
    // them. With margin 2, distances 5 and 3 give +1; distances 5 and 1 give 0, because 1 - 2 is
    // not in front.
    bool front = true, back = true;
    for (int i = 0; i < n; i++) {
        front = front && d[i] - margin > kTolerance;
        back = back && d[i] + margin < -kTolerance;
    }
    return front ? 1 : back ? -1 : 0;
}

// Structure of a stored subtree: node records in pre-order inside the
// block, no deeper than the limit. Collects the record offsets.
bool CheckNodes(const unsigned char* base, int size, int off, int depth, int& consumed,
                std::vector<int, NR::ZuMallocAllocator<int>>& nodes) {
    // The depth limit bounds the recursion on damaged data, and subtracting from size tests that a
    // whole record fits before any of it is read.
    if (depth > CBspNode::kBinaryDepthMax || off > size - kNodeSize) return false;
    nodes.push_back(off);
    int used = 0;
    for (int c = 0; c < 2; c++) {
        // The stored child word only tells whether a child exists; its place follows from the
        // order of records. A root at 16 with two leaf children has them at 96 and 176, and
        // consumed becomes 240.
        if (ReadI32(base + off + 4 + 4 * c) == 0) continue;
        int child = 0;
        if (!CheckNodes(base, size, off + kNodeSize + used, depth + 1, child, nodes)) return false;
        used += child;
    }
    consumed = used + kNodeSize;
    return true;
}

}  // namespace

CClipResult::CClipResult(const CClipResult& other) { *this = other; }

// Copies the node pointers, not the nodes. Pushing them one by one gives this result its own
// overflow table, as a shared one would be freed by both destructors.
CClipResult& CClipResult::operator=(const CClipResult& other) {
    if (this == &other) return *this;
    Clear();
    for (int i = 0; i < other.m_numBspNode; i++) PushBspNode(other.GetCheckNode(i));
    return *this;
}

CClipResult::~CClipResult() {
    if (m_ptblMore) zuFree(m_ptblMore);
}

// The first kCapacity entries live inside the object and later ones in a heap table, so a small
// result needs no allocation. Returns true on every path.
bool CClipResult::PushBspNode(CBspNode* node) {
    if (m_numBspNode < kCapacity) {
        m_ptblBspNode[m_numBspNode++] = node;
        return true;
    }
    // Index into the overflow table: the entry numbered kCapacity goes to m_ptblMore[0]. Table
    // sizes run kCapacity, twice that, four times that.
    const int more = m_numBspNode - kCapacity;
    if (more == m_numMoreMax) {
        // Doubling keeps a brush over n leaves at O(n) copies.
        const int grown = m_numMoreMax ? 2 * m_numMoreMax : kCapacity;
        CBspNode** table = static_cast<CBspNode**>(zuMalloc(grown * static_cast<int>(sizeof(CBspNode*))));
        if (m_ptblMore) {
            std::memcpy(table, m_ptblMore, static_cast<size_t>(more) * sizeof(CBspNode*));
            zuFree(m_ptblMore);
        }
        m_ptblMore = table;
        m_numMoreMax = grown;
    }
    m_ptblMore[more] = node;
    m_numBspNode++;
    return true;
}

void CClipResult::Copy_CheckNode(CClipResult& dst) const {
    for (int i = 0; i < m_numBspNode; i++) {
        CBspNode* node = GetCheckNode(i);
        bool held = false;
        // The scan also covers nodes added earlier in this call, so duplicates within the source
        // are merged too. The cost grows with the product of both counts.
        for (int j = 0; j < dst.m_numBspNode && !held; j++) held = dst.GetCheckNode(j) == node;
        if (!held) dst.PushBspNode(node);
    }
}

void CClipResult::Draw() const {
    for (int i = 0; i < m_numBspNode; i++) GetCheckNode(i)->Draw_NodeOnly(nullptr);
}

bool CClipResult::Detect(CResultGroup& gresult, const CPrimitive& prim, PreDetectionCallback pre_func) const {
    PcScope pc(m_countTime);
    bool any = false;
    // The call stands left of the ||, so nodes after the first hit are still tested and add their
    // results.
    for (int i = 0; i < m_numBspNode; i++) any = GetCheckNode(i)->Detect(gresult, prim, pre_func) || any;
    return any;
}

bool CClipResult::Detect(CResultGroup& gresult, const CPrimitive& prim, const Vector3& velocity,
                         PreDetectionCallback pre_func) const {
    PcScope pc(m_countTime);
    bool any = false;
    for (int i = 0; i < m_numBspNode; i++) any = GetCheckNode(i)->Detect(gresult, prim, velocity, pre_func) || any;
    return any;
}

CBspNode::CBspNode(CPrimitiveGroup* gprim)
    : m_pParent{0}, m_pChild{{0}, {0}}, m_idResource(0), m_pPrimitiveGroup(0), m_bExistPrimitive(0),
      m_typePrimitive(typeObject), pad(0), m_Plane(1, 0, 0, 0) {
    // The node takes ownership of the group, and its destructor deletes it. The bounds set here
    // are those of a fresh box; CalculateBoudningBox fills in the real ones.
    m_pPrimitiveGroup = gprim ? EeAddr(gprim) : 0;
    CoreBoundingBox box;
    m_minBound = box.m_vecBoundMin;
    m_maxBound = box.m_vecBoundMax;
}

// For a node bound to a loaded block GetPrimitiveGroup gives null, so nothing inside the block is
// deleted.
CBspNode::~CBspNode() { delete GetPrimitiveGroup(); }

void* CBspNode::operator new(std::size_t size) { return zuMalloc(static_cast<int>(size)); }
void CBspNode::operator delete(void* p) { zuFree(p); }

void CBspNode::SetPrimitiveGroup(CPrimitiveGroup* group, PrimitiveDataType type) {
    m_pPrimitiveGroup = group ? EeAddr(group) : 0;
    m_typePrimitive = type;
}

CPrimitiveGroup* CBspNode::GetPrimitiveGroup() const {
    // One word holds either a group object or a linear array. The type guards both getters, so at
    // most one of them returns a pointer for a given node.
    return m_typePrimitive == typeObject ? static_cast<CPrimitiveGroup*>(EePtr(m_pPrimitiveGroup)) : nullptr;
}

void* CBspNode::GetPrimitiveArray() const {
    return m_typePrimitive == typeDataAddress ? EePtr(m_pPrimitiveGroup) : nullptr;
}

// The nodes are the block itself, rewritten in place, so it must be writable and must stay at its
// address for as long as the tree is used. The second parameter is ignored.
CBspNode* CBspNode::MakeBspTreeFromBinary(unsigned char* address, CBspNode*) {
    BindBinary(address + kFileHeader, nullptr);
    return reinterpret_cast<CBspNode*>(address + kFileHeader);
}

int CBspNode::BindBinary(unsigned char* address, CBspNode* parent) {
    CBspNode* node = reinterpret_cast<CBspNode*>(address);
    node->m_pParent.set(parent);
    node->m_typePrimitive = typeDataAddress;
    // The stored offset counts from this node's own address, not from the start of the block; 0
    // means no primitives.
    node->m_pPrimitiveGroup = node->m_offsetPrimitive ? EeAddr(address + node->m_offsetPrimitive) : 0;
    int consumed = 0;
    for (int c = 0; c < 2; c++) {
        if (node->m_pChild[c].addr == 0) continue;
        unsigned char* child = address + kNodeSize + consumed;
        node->m_pChild[c].set(reinterpret_cast<CBspNode*>(child));
        // The returned size of the first child's subtree tells where the second child's record
        // begins.
        consumed += BindBinary(child, node);
    }
    return consumed + kNodeSize;
}

bool CBspNode::CheckBinary(const unsigned char* address, int size) {
    // The smallest accepted block is 96 bytes, a header and one node.
    if (!address || reinterpret_cast<uintptr_t>(address) % 16 != 0 || size < kFileHeader + kNodeSize) return false;
    std::vector<int, NR::ZuMallocAllocator<int>> nodes;
    int consumed = 0;
    if (!CheckNodes(address, size, kFileHeader, 0, consumed, nodes)) return false;
    const int nodes_end = kFileHeader + consumed;
    for (int off : nodes) {
        int32_t rel = ReadI32(address + off + 12);
        if (rel == 0) continue;
        // The 64-bit sum cannot overflow, whatever offset the data holds.
        int64_t pos = static_cast<int64_t>(off) + rel;
        // Arrays lie after the node records, which binding rewrites.
        if (pos < nodes_end || pos % 16 != 0 || pos > size - kFileHeader) return false;
        // The array check gets the bytes left up to the end of the block, so it can reject an
        // array that runs past it.
        if (!CPrimitiveGroup::CheckLinearArray(address + pos, static_cast<int>(size - pos))) return false;
    }
    return true;
}

// Walks down the tree, recording nodes flagged as holding primitives. A query wholly on one side
// follows one child; a straddling one follows both. The result is true even when nothing was
// pushed, so look at clip to learn whether there are candidates.
template <class Side>
bool CBspNode::BrushWith(CClipResult& clip, Side side) {
    if (m_bExistPrimitive) clip.PushBspNode(this);
    CBspNode* c0 = GetChild(0);
    CBspNode* c1 = GetChild(1);
    if (!c0 && !c1) return true;
    int s = side(m_Plane);
    // Child 0 is the front side, as MakeBsp builds it. If the wanted child is missing, control
    // falls through and the other one is visited.
    if (s > 0 && c0) return c0->BrushWith(clip, side);
    if (s < 0 && c1) return c1->BrushWith(clip, side);
    bool any = false;
    if (c0) any = c0->BrushWith(clip, side) || any;
    if (c1) any = c1->BrushWith(clip, side) || any;
    return any;
}

bool CBspNode::BrushByPoint(CClipResult& clip, const CPoint& prim, const Vector3& velocity) {
    Vector3 p = prim.Rec().GetPosition(), q = p + velocity;
    return BrushWith(clip, [&](const Plane& pl) {
        float d[2] = {pl.GetDistance(p), pl.GetDistance(q)};
        return SideOf(d, 2, 0.0f);
    });
}

bool CBspNode::BrushBySphere(CClipResult& clip, const CSphere& prim, const Vector3& velocity) {
    Vector3 p = prim.Rec().GetCenter(), q = p + velocity;
    float r = prim.Rec().GetRadius();
    return BrushWith(clip, [&](const Plane& pl) {
        // The radius is the margin, so the sphere counts as on one side only when its surface
        // clears the plane at both ends of the movement.
        float d[2] = {pl.GetDistance(p), pl.GetDistance(q)};
        return SideOf(d, 2, r);
    });
}

bool CBspNode::BrushByLine(CClipResult& clip, const CLine& prim, const Vector3& velocity) {
    Vector3 s = prim.Rec().GetStart(), e = prim.Rec().GetEnd();
    // The corners of the area the line sweeps; if all four lie on one side, so does the whole
    // sweep.
    Vector3 pts[4] = {s, s + velocity, e, e + velocity};
    return BrushWith(clip, [&](const Plane& pl) {
        float d[4];
        for (int i = 0; i < 4; i++) d[i] = pl.GetDistance(pts[i]);
        return SideOf(d, 4, 0.0f);
    });
}

bool CBspNode::Brush(CClipResult& clip, const CPrimitive& prim, const Vector3& velocity) {
    PcScope pc(m_countTime);
    switch (prim.GetType()) {
    case cpLine: return BrushByLine(clip, static_cast<const CLine&>(prim), velocity);
    case cpSphere: return BrushBySphere(clip, static_cast<const CSphere&>(prim), velocity);
    case cpPoint: return BrushByPoint(clip, static_cast<const CPoint&>(prim), velocity);
    // Other primitive types cannot be used as a query; clip is left as it was.
    default: return false;
    }
}

bool CBspNode::Detect(CResultGroup& gresult, const CPrimitive& prim, PreDetectionCallback pre_func) const {
    if (m_typePrimitive == typeDataAddress) {
        void* array = GetPrimitiveArray();
        if (!array) return false;
        // A temporary group over the stored array lets bound nodes use the same detection code as
        // built ones.
        CPrimitiveGroup linear(array);
        return linear.Detect(gresult, prim, pre_func);
    }
    CPrimitiveGroup* g = GetPrimitiveGroup();
    return g && g->Detect(gresult, prim, pre_func);
}

bool CBspNode::Detect(CResultGroup& gresult, const CPrimitive& prim, const Vector3& velocity,
                      PreDetectionCallback pre_func) const {
    if (m_typePrimitive == typeDataAddress) {
        void* array = GetPrimitiveArray();
        if (!array) return false;
        CPrimitiveGroup linear(array);
        return linear.Detect(gresult, prim, velocity, pre_func);
    }
    CPrimitiveGroup* g = GetPrimitiveGroup();
    return g && g->Detect(gresult, prim, velocity, pre_func);
}

void CBspNode::MakeBspTree() { MakeBsp(gs_optparamDepthMax); }

// Splits the node's primitives by the candidate plane that balances the
// sides best and cuts fewest; leaves keep their groups and are marked as
// holding primitives, inner nodes keep none.
void CBspNode::MakeBsp(int depth) {
    CPrimitiveGroup* group = GetPrimitiveGroup();
    if (!group) return;
    // Has to come before the loops below: besides measuring, it converts the group to the list
    // form they walk.
    CalculateBoudningBox();
    Vector3 w = m_maxBound - m_minBound;
    int count = group->GetPrimitiveNum();
    bool small = w[0] < gs_optparamBoundWidthMin && w[1] < gs_optparamBoundWidthMin && w[2] < gs_optparamBoundWidthMin;
    if (small || count <= gs_optparamPolyMax || depth <= 0) {
        m_bExistPrimitive = count > 0;
        return;
    }
    Vector3 centre = (m_minBound + m_maxBound) * 0.5f;
    // The three axis planes through the box centre go in first, so the list is not empty and best
    // ends as a valid index.
    PlaneList candidates;
    candidates.push_back(Plane(Vector3(1, 0, 0), centre));
    candidates.push_back(Plane(Vector3(0, 1, 0), centre));
    candidates.push_back(Plane(Vector3(0, 0, 1), centre));
    for (const CPrimitive* p : group->m_listPrimitive) {
        if (p->GetType() == cpTrianglePolygon)
            AddPlaneToChecklist(candidates, static_cast<const CTriangle*>(p)->Rec().GetPlane());
        else if (p->GetType() == cpQuadPolygon)
            AddPlaneToChecklist(candidates, static_cast<const CQuad*>(p)->Rec().GetPlane());
    }
    int best = -1, best_score = 0;
    for (size_t i = 0; i < candidates.size(); i++) {
        int in, cr, out;
        int score = Evaluate(candidates[i], in, cr, out);
        // Only a strictly lower score replaces the best, so on a tie the earlier candidate wins
        // and centre planes come before polygon planes.
        if (best < 0 || score < best_score) best = static_cast<int>(i), best_score = score;
    }
    m_Plane = candidates[static_cast<size_t>(best)];

    CPrimitiveGroup* front = new CPrimitiveGroup();
    CPrimitiveGroup* back = new CPrimitiveGroup();
    for (CPrimitive* p : group->m_listPrimitive) {
        switch (p->IsOnPlane(m_Plane)) {
        case typeInside: back->AddPrimitive(p); break;
        case typeCross:
            front->AddPrimitive(p);
            // Each side gets its own object for a cut primitive, since the two groups belong to
            // different nodes.
            back->AddPrimitive(p->Duplicate());
            break;
        // Whatever is neither inside nor crossing goes to the front, matching what Evaluate counts
        // as outside.
        default: front->AddPrimitive(p); break;
        }
    }
    // The primitives now belong to front and back, so the old group must let go of them before it
    // is deleted.
    group->m_listPrimitive.clear();
    delete group;
    m_pPrimitiveGroup = 0;

    CBspNode* c0 = new CBspNode(front);
    CBspNode* c1 = new CBspNode(back);
    c0->SetParent(this);
    c1->SetParent(this);
    m_pChild[0].set(c0);
    m_pChild[1].set(c1);
    // A split can leave all primitives on one side; the falling depth still ends the recursion
    // then.
    c0->MakeBsp(depth - 1);
    c1->MakeBsp(depth - 1);
}

int CBspNode::Evaluate(const Plane& div_plane, int& inside, int& cross, int& outside) const {
    inside = cross = outside = 0;
    if (CPrimitiveGroup* g = GetPrimitiveGroup()) {
        for (const CPrimitive* p : g->m_listPrimitive) {
            switch (p->IsOnPlane(div_plane)) {
            case typeInside: inside++; break;
            case typeCross: cross++; break;
            default: outside++; break;
            }
        }
    }
    int diff = inside - outside;
    // Lower is better. Six inside, two outside and one cut give 4 + 2 = 6, while an even split
    // without cuts gives 0.
    return (diff < 0 ? -diff : diff) + 2 * cross;
}

// A plane already listed (normals within 2^-16 of parallel, d within 2^-16)
// is not listed again.
void CBspNode::AddPlaneToChecklist(PlaneList& checklist, const Plane& plane) {
    // A plane with the opposite normal does not match, as its dot product is near -1, and so gets
    // its own entry.
    for (const Plane& p : checklist)
        if (Dot(p.GetNormal(), plane.GetNormal()) >= 1.0f - kTolerance &&
            std::fabs(p.GetD() - plane.GetD()) < kTolerance)
            return;
    checklist.push_back(plane);
}

void CBspNode::CalculateBoudningBox() {
    CPrimitiveGroup* g = GetPrimitiveGroup();
    CoreBoundingBox box;
    if (g) {
        g->ConvertToList();
        g->GetBoundingBox(box);
    }
    m_minBound = box.m_vecBoundMin;
    m_maxBound = box.m_vecBoundMax;
}

// A negative depth restores 16, and 0 leaves the root as a single leaf. The setting is shared by
// all trees built afterwards.
void CBspNode::SetOptimizeDepthMax(int depth) { gs_optparamDepthMax = depth < 0 ? 16 : depth; }

void CBspNode::SetOptimiazeParameter(int poly_max, float bound_min_width) {
    gs_optparamPolyMax = poly_max;
    gs_optparamBoundWidthMin = bound_min_width;
}

int CBspNode::GetTreeDepth() const {
    int deepest = 0;
    for (int c = 0; c < 2; c++)
        if (CBspNode* ch = GetChild(c)) deepest = std::max(deepest, ch->GetTreeDepth() + 1);
    return deepest;
}

int CBspNode::GetPrimitiveNum() const {
    if (m_typePrimitive == typeDataAddress) return CPrimitiveGroup::CountLinearRecords(GetPrimitiveArray());
    CPrimitiveGroup* g = GetPrimitiveGroup();
    return g ? g->GetPrimitiveNum() : 0;
}

// In a built tree a primitive cut by a dividing plane is counted once for each copy, so the sum
// can exceed the number put in.
int CBspNode::GetAllPrimitiveNum() const {
    int n = GetPrimitiveNum();
    for (int c = 0; c < 2; c++)
        if (CBspNode* ch = GetChild(c)) n += ch->GetAllPrimitiveNum();
    return n;
}

namespace {
// Bytes of a subtree in a file: each node record and each non-empty group's
// linear array.
int SubtreeSize(const CBspNode* n) {
    int size = kNodeSize;
    if (CPrimitiveGroup* g = n->GetPrimitiveGroup()) {
        if (g->GetPrimitiveNum() > 0) size += g->CheckLinearSize();
    } else if (void* a = n->GetPrimitiveArray()) {
        // The word at byte 4 of a linear array is taken as its size in bytes.
        size += ReadI32(static_cast<const unsigned char*>(a) + 4);
    }
    for (int c = 0; c < 2; c++)
        if (CBspNode* ch = n->GetChild(c)) size += SubtreeSize(ch);
    return size;
}
}  // namespace

// A root with two empty leaves takes 16 + 3 * 80 = 256 bytes.
int CBspNode::CheckSize() const { return kFileHeader + SubtreeSize(this); }

void CBspNode::Draw(const Matrix4* clip, PreDetectionCallback func) const {
    if (clip) {
        // Skip the subtree when its box lies wholly beyond one side of the
        // clip volume |x|, |y|, |z| <= w.
        int outside[6] = {0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 8; i++) {
            // The bits of i choose the corner: 5 is binary 101 and takes the maximum x, minimum y
            // and maximum z.
            Vector3 c((i & 1) ? m_maxBound[0] : m_minBound[0], (i & 2) ? m_maxBound[1] : m_minBound[1],
                      (i & 4) ? m_maxBound[2] : m_minBound[2]);
            Vector4 p = clip->TransformPoint(c);
            for (int k = 0; k < 3; k++) {
                outside[2 * k] += p[k] > p[3];
                outside[2 * k + 1] += p[k] < -p[3];
            }
        }
        // All eight corners must lie beyond the same side. A box whose corners are outside
        // different sides is kept, as it may still cross the volume.
        for (int n : outside)
            if (n == 8) return;
    }
    Draw_NodeOnly(func);
    for (int c = 0; c < 2; c++)
        if (CBspNode* ch = GetChild(c)) ch->Draw(clip, func);
}

void CBspNode::Draw_NodeOnly(PreDetectionCallback func) const {
    if (m_typePrimitive == typeDataAddress) {
        // The wrapper exists for this one draw; a node without the flag or without an array draws
        // nothing.
        if (m_bExistPrimitive && GetPrimitiveArray()) CPrimitiveGroup(GetPrimitiveArray()).Draw(func);
    } else if (CPrimitiveGroup* g = GetPrimitiveGroup()) {
        g->Draw(func);
    }
}

// Nodes without a group (the inner nodes of a built tree) hold no polygons
// and make no walls.
void CBspNode::CreateWallFromPolygonEdge(const Vector3& direction, CopyIdentityCallback func, float tolerance) {
    if (CPrimitiveGroup* g = GetPrimitiveGroup()) {
        if (CPrimitiveGroup* walls = g->CreateWallFromPolygonEdge(direction, tolerance)) {
            // The walls join the node's own group, after which their emptied container is deleted.
            walls->MoveAllPrimitives(g, func);
            delete walls;
            // BrushWith records flagged nodes only, so the flag has to follow the new count or
            // added walls could be missed.
            m_bExistPrimitive = g->GetPrimitiveNum() > 0;
        }
    }
    for (int c = 0; c < 2; c++)
        if (CBspNode* ch = GetChild(c)) ch->CreateWallFromPolygonEdge(direction, func, tolerance);
}

}  // namespace collision
