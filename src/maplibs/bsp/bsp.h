// Space partition trees over primitive groups. At run time a map's tree is
// one loaded block bound in place; a query brushes the tree with its shape
// and movement, collecting the leaves it may touch, then runs the full tests
// against those leaves only. Building a tree belongs to data preparation.
//
// BSP file (little-endian, 16-byte aligned): a 16-byte header binding does
// not read, then the 80-byte node records in pre-order (a node, the subtree
// of child 0, the subtree of child 1), then the nodes' linear primitive
// arrays, each at the byte offset its node gives from the node's own record.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/ee/ee_addr.h"
#include "src/maplibs/collision/primitive_group.h"

namespace collision {

enum PrimitiveDataType : int32_t {
    typeResource = 0,
    typeDataAddress = 1,
    typeObject = 2,
};

class CBspNode;

// The leaves found by one brush. The first kCapacity are held in the object;
// a brush that meets more (long sweeps over a large map) keeps them in an
// engine heap block, grown as needed and freed with the object, so no leaf
// is ever lost.
class CClipResult {
public:
    static constexpr int kCapacity = 64;

    int m_numBspNode = 0;
    CBspNode* m_ptblBspNode[kCapacity];
    CBspNode** m_ptblMore = nullptr;  // leaves kCapacity and on
    int m_numMoreMax = 0;

    static int64_t m_countTime;

    CClipResult() = default;
    CClipResult(const CClipResult& other);
    CClipResult& operator=(const CClipResult& other);
    ~CClipResult();

    bool PushBspNode(CBspNode* node);
    int GetCheckNodeNum() const { return m_numBspNode; }
    CBspNode* GetCheckNode(int i) const { return i < kCapacity ? m_ptblBspNode[i] : m_ptblMore[i - kCapacity]; }
    // Keeps the heap block for the next brush.
    void Clear() { m_numBspNode = 0; }
    void Copy_CheckNode(CClipResult& dst) const;
    void Draw() const;

    bool Detect(CResultGroup& gresult, const CPrimitive& prim, PreDetectionCallback pre_func) const;
    bool Detect(CResultGroup& gresult, const CPrimitive& prim, const Vector3& velocity,
                PreDetectionCallback pre_func) const;

    static int64_t GetTime_Detection() { return m_countTime; }
    static void ClearTime_Detection() { m_countTime = 0; }
};

// A tree node; also the stored node record, links kept in 32 bits.
class alignas(16) CBspNode {
public:
    EePtr32<CBspNode> m_pParent;
    EePtr32<CBspNode> m_pChild[2];  // 0: front of the plane, 1: back
    union {
        int32_t m_idResource;
        int32_t m_offsetPrimitive;  // bound tree: from this record to its array, 0 = none
    };
    uint32_t m_pPrimitiveGroup;  // a group object or an array address, by m_typePrimitive
    int32_t m_bExistPrimitive;
    PrimitiveDataType m_typePrimitive;
    int32_t pad;
    Plane m_Plane;
    Vector3 m_minBound;
    Vector3 m_maxBound;

    static int64_t m_countTime;
    static int gs_optparamDepthMax;
    static int gs_optparamPolyMax;
    static float gs_optparamBoundWidthMin;

    // Deepest tree a bound file may hold; brushing recurses once per level.
    static constexpr int kBinaryDepthMax = 64;

    explicit CBspNode(CPrimitiveGroup* gprim);
    ~CBspNode();
    CBspNode(const CBspNode&) = delete;
    CBspNode& operator=(const CBspNode&) = delete;
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    static CBspNode* MakeBspTreeFromBinary(unsigned char* address, CBspNode* parent);
    static int BindBinary(unsigned char* address, CBspNode* parent);
    // Whether `size` bytes at `address` hold a tree that can be bound: every
    // node record, child and primitive array inside the block, arrays after
    // the node records and well formed, at most kBinaryDepthMax levels.
    static bool CheckBinary(const unsigned char* address, int size);

    bool Brush(CClipResult& clip, const CPrimitive& prim, const Vector3& velocity);
    bool BrushByPoint(CClipResult& clip, const CPoint& prim, const Vector3& velocity);
    bool BrushBySphere(CClipResult& clip, const CSphere& prim, const Vector3& velocity);
    bool BrushByLine(CClipResult& clip, const CLine& prim, const Vector3& velocity);

    bool Detect(CResultGroup& gresult, const CPrimitive& prim, PreDetectionCallback pre_func) const;
    bool Detect(CResultGroup& gresult, const CPrimitive& prim, const Vector3& velocity,
                PreDetectionCallback pre_func) const;

    typedef std::vector<Plane, NR::ZuMallocAllocator<Plane>> PlaneList;
    void MakeBspTree();
    void MakeBsp(int depth);
    int Evaluate(const Plane& div_plane, int& inside, int& cross, int& outside) const;
    static void AddPlaneToChecklist(PlaneList& checklist, const Plane& plane);
    void CalculateBoudningBox();
    static void SetOptimizeDepthMax(int depth);
    static void SetOptimiazeParameter(int poly_max, float bound_min_width);
    static void SetOptimiazeParameter() {}

    int GetTreeDepth() const;
    int GetPrimitiveNum() const;
    int GetAllPrimitiveNum() const;
    int CheckSize() const;

    void Draw(const Matrix4* clip, PreDetectionCallback func) const;
    void Draw_NodeOnly(PreDetectionCallback func) const;
    void CreateWallFromPolygonEdge(const Vector3& direction, CopyIdentityCallback func, float tolerance);

    const Vector3& GetBoundingBoxMin() const { return m_minBound; }
    const Vector3& GetBoundingBoxMax() const { return m_maxBound; }
    const Plane& GetPlane() const { return m_Plane; }
    void SetParent(CBspNode* parent) { m_pParent.set(parent); }
    CBspNode* GetPanret() const { return m_pParent.get(); }
    CBspNode* GetChild(int i) const { return m_pChild[i].get(); }
    void SetPrimitiveGroup(CPrimitiveGroup* group, PrimitiveDataType type);
    CPrimitiveGroup* GetPrimitiveGroup() const;
    // The linear array of a bound node, or null.
    void* GetPrimitiveArray() const;

    static int64_t GetTime_Brushing() { return m_countTime; }
    static void ClearTime_Brushing() { m_countTime = 0; }

private:
    template <class Test>
    bool BrushWith(CClipResult& clip, Test beyond);
};
static_assert(sizeof(CBspNode) == 80);

}  // namespace collision
