// Bodies of the builder in tools/lib/bsp_builder.h.
#include "tools/lib/bsp_builder.h"

#include "tools/lib/bytes.h"

namespace mk {

namespace {

// Fills one 16-byte slot: three floats from v, then w. The buffer must already reach at + 16, as
// nothing grows here.
void PutVec(std::vector<uint8_t>& out, size_t at, const float* v, float w) {
    std::memcpy(&out[at], v, 12);
    std::memcpy(&out[at + 12], &w, 4);
}

// Lists a node, then the whole subtree of child 0, then that of child 1. The file stores flags for
// children but no indices, so this order alone tells which record is whose child.
void CollectPreOrder(CBspNode* n, std::vector<CBspNode*>& nodes) {
    nodes.push_back(n);
    for (int c = 0; c < 2; c++)
        if (CBspNode* ch = n->GetChild(c)) CollectPreOrder(ch, nodes);
}

}  // namespace

// Words 2 and 3 are cleared, so a tagged primitive differs from others only by id and attribute.
CPrimitive* BspTag(CPrimitive* p, int id, int attr) {
    p->SetID(static_cast<unsigned int>(id), 0);
    p->SetID(static_cast<unsigned int>(attr), 1);
    p->SetID(0, 2);
    p->SetID(0, 3);
    return p;
}

// id is advanced by 2 * n * n, letting the caller go on numbering: n = 8 starting from 1 uses 1 to
// 128 and leaves 129.
void AddFloor(CPrimitiveGroup* g, float x0, float z0, float x1, float z1, float y, int n, int& id) {
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            // A cell's far edge uses the same formula as its neighbour's near edge, so the two
            // share exact corners and leave no gap.
            float ax = x0 + (x1 - x0) * i / n, bx = x0 + (x1 - x0) * (i + 1) / n;
            float az = z0 + (z1 - z0) * j / n, bz = z0 + (z1 - z0) * (j + 1) / n;
            Vector3 p00(ax, y, az), p10(bx, y, az), p01(ax, y, bz), p11(bx, y, bz);
            // Counter-clockwise seen from -y.
            g->AddPrimitive(BspTag(new collision::CTriangle(p00, p11, p01), id++, BSP_GROUND));
            g->AddPrimitive(BspTag(new collision::CTriangle(p00, p10, p11), id++, BSP_GROUND));
        }
}

void AddWallX(CPrimitiveGroup* g, float x0, float z0, float z1, float height, bool face_minus_x, int& id) {
    Vector3 a(x0, 0, z0), b(x0, 0, z1), c(x0, -height, z1), d(x0, -height, z0);
    // Reversing the corner order turns the quad's face to the other side.
    CPrimitive* q = face_minus_x ? new collision::CQuad(d, c, b, a) : new collision::CQuad(a, b, c, d);
    g->AddPrimitive(BspTag(q, id++, BSP_WALL));
}

CPrimitiveGroup* FloorWithWall() {
    CPrimitiveGroup* g = new CPrimitiveGroup();
    int id = 1;
    AddFloor(g, -500, -500, 500, 500, 0, 8, id);
    AddWallX(g, 200, -500, 500, 300, true, id);
    return g;
}

CPrimitiveGroup* Corridor() {
    CPrimitiveGroup* g = new CPrimitiveGroup();
    int id = 1;
    AddFloor(g, -100, -1000, 100, 1000, 0, 10, id);
    // Ten wall pieces of 200 on each side cover z from -1000 to 1000, matching the floor's ten
    // rows. The floor takes ids 1 to 200, the walls 201 to 220.
    for (int k = 0; k < 10; k++) {
        float z0 = -1000 + 200.0f * k, z1 = z0 + 200;
        AddWallX(g, 100, z0, z1, 250, true, id);
        AddWallX(g, -100, z0, z1, 250, false, id);
    }
    return g;
}

CPrimitiveGroup* RoundShapes() {
    CPrimitiveGroup* g = new CPrimitiveGroup();
    int id = 1;
    AddFloor(g, -400, -400, 400, 400, 0, 2, id);
    // One column of shapes at each of x = -250, 0 and 250. The sphere's centre is 50 above the
    // floor, equal to its radius, so it just touches.
    for (int k = 0; k < 3; k++) {
        float x = -250.0f + 250.0f * k;
        g->AddPrimitive(BspTag(new collision::CSphere(Vector3(x, -50, -200), 50), id++, BSP_WALL));
        g->AddPrimitive(BspTag(new collision::CCapsule(Vector3(x, 0, 0), Vector3(x, -200, 0), 30), id++, BSP_WALL));
        g->AddPrimitive(
            BspTag(new collision::CCylinder(Vector3(x, -100, 200), Vector3(0, 1, 0), 200, 40), id++, BSP_WALL));
    }
    g->AddPrimitive(BspTag(new collision::CLine(Vector3(-400, -20, 350), Vector3(400, -20, 350)), id++, BSP_WALL));
    g->AddPrimitive(BspTag(new collision::CPoint(Vector3(0, -10, 0)), id++, BSP_WALL));
    return g;
}

CPrimitiveGroup* Terrain(int nx, int nz, float size) {
    CPrimitiveGroup* g = new CPrimitiveGroup();
    int id = 1;
    // Height depends only on the grid indices, so neighbouring cells agree at shared corners. It
    // stays within 20 units of zero.
    auto h = [](int i, int j) { return -20.0f * std::sin(i * 0.4f) * std::cos(j * 0.3f); };
    float sx = size / nx, sz = size / nz, x0 = -size / 2;
    for (int i = 0; i < nx; i++)
        for (int j = 0; j < nz; j++) {
            Vector3 p00(x0 + i * sx, h(i, j), x0 + j * sz), p10(x0 + (i + 1) * sx, h(i + 1, j), x0 + j * sz);
            Vector3 p01(x0 + i * sx, h(i, j + 1), x0 + (j + 1) * sz);
            Vector3 p11(x0 + (i + 1) * sx, h(i + 1, j + 1), x0 + (j + 1) * sz);
            g->AddPrimitive(BspTag(new collision::CTriangle(p00, p11, p01), id++, BSP_GROUND));
            g->AddPrimitive(BspTag(new collision::CTriangle(p00, p10, p11), id++, BSP_GROUND));
        }
    return g;
}

CBspNode* BuildBspTree(CPrimitiveGroup* g, int poly_max, float width_min, int depth) {
    // The limits are static and shared by all trees, so they must be set before MakeBspTree.
    // Afterwards fixed defaults go back in, not whatever values were set before the call.
    CBspNode::SetOptimiazeParameter(poly_max, width_min);
    CBspNode::SetOptimizeDepthMax(depth);
    CBspNode* root = new CBspNode(g);
    root->MakeBspTree();
    CBspNode::SetOptimiazeParameter(20, 100.0f);
    CBspNode::SetOptimizeDepthMax(16);
    return root;
}

void DeleteBspTree(CBspNode* n) {
    if (!n) return;
    // Both children are read through n, so n has to be deleted last.
    DeleteBspTree(n->GetChild(0));
    DeleteBspTree(n->GetChild(1));
    delete n;
}

std::vector<uint8_t> LinearArray(CPrimitiveGroup* g) {
    g->ConvertToLinearArray();
    const uint8_t* a = static_cast<const uint8_t*>(g->m_pPrimitiveArray);
    // The array carries its own total size in bytes 4 to 7, counted from the array's start.
    int32_t size;
    std::memcpy(&size, a + 4, 4);
    return std::vector<uint8_t>(a, a + size);
}

std::vector<uint8_t> BspFile(CBspNode* root) {
    std::vector<CBspNode*> nodes;
    CollectPreOrder(root, nodes);
    // Header and node records are laid out first, zeroed, and the groups are appended behind them.
    // With three nodes the first group starts at 16 + 80 * 3 = 256.
    std::vector<uint8_t> out(16 + 80 * nodes.size(), 0);
    std::memcpy(&out[0], "BSP ", 4);
    SetU32(out, 4, static_cast<uint32_t>(nodes.size()));
    for (size_t i = 0; i < nodes.size(); i++) {
        CBspNode* n = nodes[i];
        size_t at = 16 + 80 * i;
        SetU32(out, at + 4, n->GetChild(0) ? 1 : 0);
        SetU32(out, at + 8, n->GetChild(1) ? 1 : 0);
        CPrimitiveGroup* g = n->GetPrimitiveGroup();
        // A group whose m_bSTL is false is written whatever its primitive count says.
        if (g && (g->GetPrimitiveNum() > 0 || !g->m_bSTL)) {
            std::vector<uint8_t> a = LinearArray(g);
            size_t pos = out.size();
            // Counted from the node's own record, not from the file's start: in a one-node file
            // the record is at 16 and the group at 96, so 80 is stored.
            SetU32(out, at + 12, static_cast<uint32_t>(pos - at));
            SetU32(out, at + 20, 1);
            out.insert(out.end(), a.begin(), a.end());
        }
        PutVec(out, at + 32, n->GetPlane().m_Parameter.m_Vector, n->GetPlane().GetD());
        PutVec(out, at + 48, n->GetBoundingBoxMin().m_Vector, 0);
        PutVec(out, at + 64, n->GetBoundingBoxMax().m_Vector, 0);
    }
    return out;
}

// The caller owns the copy, which belongs to the engine heap and must be released there.
unsigned char* HeapCopy(const std::vector<uint8_t>& bytes) {
    unsigned char* p = static_cast<unsigned char*>(zuMalloc(static_cast<int>(bytes.size())));
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}
}  // namespace mk
