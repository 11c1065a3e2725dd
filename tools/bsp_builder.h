// Collision data builder, shared by tools/mkbsp.cpp, the tests, the fuzz
// corpus and the benchmark: simple scenes as primitive groups, BSP trees
// built from them, and the two stored forms (the linear primitive array
// "PrmGrp " and the BSP file, layouts in docs/collision.md).
//
// World convention: y points down, so a floor at height 0 faces -y (up).
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/game/g_map_hit.h"
#include "src/maplibs/bsp/bsp.h"
#include "zu/sys/zu_memory.h"

namespace mkbsp {

using collision::CBspNode;
using collision::CPrimitive;
using collision::CPrimitiveGroup;
using collision::Vector3;

// Attribute words the scenes use (second identity word).
constexpr int kGround = MAP_HIT_ATTRIBUTE_HIT | MAP_HIT_ATTRIBUTE_GROUND | MAP_HIT_ATTRIBUTE_CAMERA;
constexpr int kWall = MAP_HIT_ATTRIBUTE_HIT | MAP_HIT_ATTRIBUTE_WALL | MAP_HIT_ATTRIBUTE_CAMERA;

inline CPrimitive* Tag(CPrimitive* p, int id, int attr) {
    p->SetID(static_cast<unsigned int>(id), 0);
    p->SetID(static_cast<unsigned int>(attr), 1);
    p->SetID(0, 2);
    p->SetID(0, 3);
    return p;
}

// A horizontal rectangle at height y from (x0, z0) to (x1, z1), split into
// n x n cells of two triangles each, facing up (-y).
inline void AddFloor(CPrimitiveGroup* g, float x0, float z0, float x1, float z1, float y, int n, int& id) {
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            float ax = x0 + (x1 - x0) * i / n, bx = x0 + (x1 - x0) * (i + 1) / n;
            float az = z0 + (z1 - z0) * j / n, bz = z0 + (z1 - z0) * (j + 1) / n;
            Vector3 p00(ax, y, az), p10(bx, y, az), p01(ax, y, bz), p11(bx, y, bz);
            // Counter-clockwise seen from -y.
            g->AddPrimitive(Tag(new collision::CTriangle(p00, p11, p01), id++, kGround));
            g->AddPrimitive(Tag(new collision::CTriangle(p00, p10, p11), id++, kGround));
        }
}

// A vertical quad wall on the line x = x0 from z0 to z1, from the floor
// (y = 0) up to y = -height, facing -x when `face_minus_x`, else +x.
inline void AddWallX(CPrimitiveGroup* g, float x0, float z0, float z1, float height, bool face_minus_x, int& id) {
    Vector3 a(x0, 0, z0), b(x0, 0, z1), c(x0, -height, z1), d(x0, -height, z0);
    CPrimitive* q = face_minus_x ? new collision::CQuad(d, c, b, a) : new collision::CQuad(a, b, c, d);
    g->AddPrimitive(Tag(q, id++, kWall));
}

// A floor 1,000 units square (x and z from -500 to 500, 8 x 8 cells) with
// a wall at x = 200 facing -x, 300 high.
inline CPrimitiveGroup* FloorWithWall() {
    CPrimitiveGroup* g = new CPrimitiveGroup();
    int id = 1;
    AddFloor(g, -500, -500, 500, 500, 0, 8, id);
    AddWallX(g, 200, -500, 500, 300, true, id);
    return g;
}

// A corridor along z, 200 wide (x from -100 to 100) and 2,000 long, with
// walls on both sides facing inwards.
inline CPrimitiveGroup* Corridor() {
    CPrimitiveGroup* g = new CPrimitiveGroup();
    int id = 1;
    AddFloor(g, -100, -1000, 100, 1000, 0, 10, id);
    for (int k = 0; k < 10; k++) {
        float z0 = -1000 + 200.0f * k, z1 = z0 + 200;
        AddWallX(g, 100, z0, z1, 250, true, id);
        AddWallX(g, -100, z0, z1, 250, false, id);
    }
    return g;
}

// Round shapes standing on a small floor: spheres, capsules, cylinders, a
// border line and a point.
inline CPrimitiveGroup* RoundShapes() {
    CPrimitiveGroup* g = new CPrimitiveGroup();
    int id = 1;
    AddFloor(g, -400, -400, 400, 400, 0, 2, id);
    for (int k = 0; k < 3; k++) {
        float x = -250.0f + 250.0f * k;
        g->AddPrimitive(Tag(new collision::CSphere(Vector3(x, -50, -200), 50), id++, kWall));
        g->AddPrimitive(Tag(new collision::CCapsule(Vector3(x, 0, 0), Vector3(x, -200, 0), 30), id++, kWall));
        g->AddPrimitive(
            Tag(new collision::CCylinder(Vector3(x, -100, 200), Vector3(0, 1, 0), 200, 40), id++, kWall));
    }
    g->AddPrimitive(Tag(new collision::CLine(Vector3(-400, -20, 350), Vector3(400, -20, 350)), id++, kWall));
    g->AddPrimitive(Tag(new collision::CPoint(Vector3(0, -10, 0)), id++, kWall));
    return g;
}

// A rolling terrain of nx x nz cells of two triangles each over a square
// `size` units wide (100 x 50 cells: the 10,000-triangle map of the
// benchmark).
inline CPrimitiveGroup* Terrain(int nx, int nz, float size) {
    CPrimitiveGroup* g = new CPrimitiveGroup();
    int id = 1;
    auto h = [](int i, int j) { return -20.0f * std::sin(i * 0.4f) * std::cos(j * 0.3f); };
    float sx = size / nx, sz = size / nz, x0 = -size / 2;
    for (int i = 0; i < nx; i++)
        for (int j = 0; j < nz; j++) {
            Vector3 p00(x0 + i * sx, h(i, j), x0 + j * sz), p10(x0 + (i + 1) * sx, h(i + 1, j), x0 + j * sz);
            Vector3 p01(x0 + i * sx, h(i, j + 1), x0 + (j + 1) * sz);
            Vector3 p11(x0 + (i + 1) * sx, h(i + 1, j + 1), x0 + (j + 1) * sz);
            g->AddPrimitive(Tag(new collision::CTriangle(p00, p11, p01), id++, kGround));
            g->AddPrimitive(Tag(new collision::CTriangle(p00, p10, p11), id++, kGround));
        }
    return g;
}

// Builds a tree over the group (which the tree then owns) with the given
// limits; the defaults are the library's.
inline CBspNode* BuildTree(CPrimitiveGroup* g, int poly_max = 20, float width_min = 100.0f, int depth = 16) {
    CBspNode::SetOptimiazeParameter(poly_max, width_min);
    CBspNode::SetOptimizeDepthMax(depth);
    CBspNode* root = new CBspNode(g);
    root->MakeBspTree();
    CBspNode::SetOptimiazeParameter(20, 100.0f);
    CBspNode::SetOptimizeDepthMax(16);
    return root;
}

// Deletes a tree built in memory: nodes do not delete their children.
inline void DeleteTree(CBspNode* n) {
    if (!n) return;
    DeleteTree(n->GetChild(0));
    DeleteTree(n->GetChild(1));
    delete n;
}

// The linear array of a group (converted in place).
inline std::vector<uint8_t> LinearArray(CPrimitiveGroup* g) {
    g->ConvertToLinearArray();
    const uint8_t* a = static_cast<const uint8_t*>(g->m_pPrimitiveArray);
    int32_t size;
    std::memcpy(&size, a + 4, 4);
    return std::vector<uint8_t>(a, a + size);
}

namespace detail {
inline void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); }
inline void PutVec(std::vector<uint8_t>& out, size_t at, const float* v, float w) {
    std::memcpy(&out[at], v, 12);
    std::memcpy(&out[at + 12], &w, 4);
}
inline void CollectPreOrder(CBspNode* n, std::vector<CBspNode*>& nodes) {
    nodes.push_back(n);
    for (int c = 0; c < 2; c++)
        if (CBspNode* ch = n->GetChild(c)) CollectPreOrder(ch, nodes);
}
}  // namespace detail

// The BSP file of a tree built in memory: header "BSP " with the node count,
// the node records in pre-order, then each node's non-empty group as a
// linear array (groups are converted in place). Nodes holding primitives are
// marked so; inner nodes hold none.
inline std::vector<uint8_t> BspFile(CBspNode* root) {
    std::vector<CBspNode*> nodes;
    detail::CollectPreOrder(root, nodes);
    std::vector<uint8_t> out(16 + 80 * nodes.size(), 0);
    std::memcpy(&out[0], "BSP ", 4);
    detail::Put32(out, 4, static_cast<uint32_t>(nodes.size()));
    for (size_t i = 0; i < nodes.size(); i++) {
        CBspNode* n = nodes[i];
        size_t at = 16 + 80 * i;
        detail::Put32(out, at + 4, n->GetChild(0) ? 1 : 0);
        detail::Put32(out, at + 8, n->GetChild(1) ? 1 : 0);
        CPrimitiveGroup* g = n->GetPrimitiveGroup();
        if (g && (g->GetPrimitiveNum() > 0 || !g->m_bSTL)) {
            std::vector<uint8_t> a = LinearArray(g);
            size_t pos = out.size();
            detail::Put32(out, at + 12, static_cast<uint32_t>(pos - at));
            detail::Put32(out, at + 20, 1);
            out.insert(out.end(), a.begin(), a.end());
        }
        detail::PutVec(out, at + 32, n->GetPlane().m_Parameter.m_Vector, n->GetPlane().GetD());
        detail::PutVec(out, at + 48, n->GetBoundingBoxMin().m_Vector, 0);
        detail::PutVec(out, at + 64, n->GetBoundingBoxMax().m_Vector, 0);
    }
    return out;
}

// A copy of `bytes` in the engine heap, where a loaded file would lie.
inline unsigned char* HeapCopy(const std::vector<uint8_t>& bytes) {
    unsigned char* p = static_cast<unsigned char*>(zuMalloc(static_cast<int>(bytes.size())));
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

}  // namespace mkbsp
