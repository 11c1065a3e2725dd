// The collision tree of a map, bound in place from its file: the small form
// the map hits need until the tree library proper is built here. The tree is
// one leaf whose quads every brush collects.
//
// File (little-endian): a 16-byte header (not read), one 80-byte node record,
// then the node's quads (collision::CoreQuad, 80 bytes each) at the byte
// offset the node gives from its own record, as many as it counts.
#pragma once
#include <cstdint>

#include "platform/ee/ee_addr.h"
#include "src/maplibs/collision/collision.h"

namespace collision {

class CBspNode;

// The leaves found by one brush.
class CClipResult {
public:
    static constexpr int kCapacity = 64;

    int m_numBspNode = 0;
    CBspNode* m_ptblBspNode[kCapacity];
    static int64_t m_countTime;

    bool PushBspNode(CBspNode* node);
    int GetCheckNodeNum() const { return m_numBspNode; }
    void Clear() { m_numBspNode = 0; }

    bool Detect(CResultGroup& gresult, const CPrimitive& prim, PreDetectionCallback pre_func) const;
    bool Detect(CResultGroup& gresult, const CPrimitive& prim, const Vector3& velocity,
                PreDetectionCallback pre_func) const;
};

// A tree node; also the stored node record.
class alignas(16) CBspNode {
public:
    EePtr32<CBspNode> m_pParent;
    EePtr32<CBspNode> m_pChild[2];
    int32_t m_offsetPrimitive;   // from this record to its quads
    uint32_t m_pPrimitiveGroup;
    int32_t m_bExistPrimitive;   // number of quads
    int32_t m_typePrimitive;
    int32_t pad;
    Vector3 m_Plane;
    Vector3 m_minBound;
    Vector3 m_maxBound;

    static int64_t m_countTime;

    static CBspNode* MakeBspTreeFromBinary(unsigned char* address, CBspNode* parent);
    // Whether `size` bytes at `address` hold a tree that can be bound.
    static bool CheckBinary(const unsigned char* address, int size);

    bool BrushByPoint(CClipResult& clip, const CPoint& prim, const Vector3& velocity);
    bool BrushBySphere(CClipResult& clip, const CSphere& prim, const Vector3& velocity);

    const CoreQuad* Quads() const {
        return reinterpret_cast<const CoreQuad*>(reinterpret_cast<const unsigned char*>(this) + m_offsetPrimitive);
    }
    void Draw(const void* clip, PreDetectionCallback func) const;
};
static_assert(sizeof(CBspNode) == 80);

}  // namespace collision
