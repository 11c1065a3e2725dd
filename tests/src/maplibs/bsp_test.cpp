/*
 * Tests the BSP tree that narrows collision queries down to the leaves a moving shape can reach.
 * Trees come either from node records laid out by hand or from mk::BuildBspTree, written out by
 * mk::BspFile; both kinds of file are checked with CheckBinary and then bound in place. A query
 * has two steps: Brush collects leaves into a CClipResult, and Detect on that result tests the
 * primitives in them. Larger scenes are compared with a flat group that tests each primitive,
 * which serves as the reference. The remaining tests cover the build limits, more leaves than the
 * fixed table holds, and files that must be refused.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "col_fixture.h"
#include "src/maplibs/bsp/bsp.h"
#include "tools/lib/bsp_builder.h"

using namespace collision;
using coltest::Near3;

namespace {

// A stored node record.
struct NodeRec {
    bool child0 = false, child1 = false;
    // Counted from the node's own record, so -80 points at the record before it and 16 into the
    // record itself. 0 means no array.
    int32_t offset = 0;
    int32_t exist = 0;
    float plane[4] = {1, 0, 0, 0};
};

std::vector<uint8_t> File(const std::vector<NodeRec>& nodes) {
    // A 16-byte header and 80 bytes per record: child flags at +4 and +8, array offset at +12, the
    // flag for primitives at +20, the plane at +32. The header stays zero, and CheckBinary accepts
    // that. Children have no stored position; a set flag means that a record for that child
    // follows, child 0 first.
    std::vector<uint8_t> out(16 + 80 * nodes.size(), 0);
    for (size_t i = 0; i < nodes.size(); i++) {
        uint8_t* r = &out[16 + 80 * i];
        const int32_t words[] = {0, nodes[i].child0, nodes[i].child1, nodes[i].offset, 0, nodes[i].exist};
        std::memcpy(r, words, sizeof(words));
        std::memcpy(r + 32, nodes[i].plane, 16);
    }
    return out;
}

// A bound copy in the engine heap, freed with the object.
struct Bound {
    unsigned char* mem;
    CBspNode* root;
    explicit Bound(const std::vector<uint8_t>& bytes) : mem(mk::HeapCopy(bytes)) {
        // Comes before binding, because binding writes to the buffer and follows the offsets in
        // it.
        EXPECT_TRUE(CBspNode::CheckBinary(mem, static_cast<int>(bytes.size())));
        root = CBspNode::MakeBspTreeFromBinary(mem, nullptr);
    }
    ~Bound() { zuFree(mem); }
};

// A plane x = 0 with two leaves holding primitives (arrays not needed).
std::vector<uint8_t> SplitX() {
    NodeRec root, front, back;
    root.child0 = root.child1 = true;
    // Brush goes by this flag when it collects a leaf, so leaves without an array are enough to
    // see which ones it reaches.
    front.exist = back.exist = 1;
    return File({root, front, back});
}

// Returns how many leaves the query collects and, on request, hands back the collection itself.
int Collected(CBspNode* root, const CPrimitive& q, const Vector3& v, CClipResult* out = nullptr) {
    CClipResult clip;
    root->Brush(clip, q, v);
    if (out) *out = clip;
    return clip.GetCheckNodeNum();
}

}  // namespace

TEST(BspTree, BindingASingleLeaf) {
    coltest::HeapCheck heap;
    for (int exist : {0, 1}) {
        NodeRec leaf;
        leaf.exist = exist;
        Bound b(File({leaf}));
        // The root is the first record behind the header, not a copy of it.
        EXPECT_EQ(static_cast<void*>(b.root), static_cast<void*>(b.mem + 16));
        EXPECT_EQ(b.root->GetPanret(), nullptr);
        EXPECT_EQ(b.root->GetPrimitiveArray(), nullptr);
        EXPECT_EQ(b.root->m_typePrimitive, typeDataAddress);
        CClipResult clip;
        // Brush succeeds for an empty leaf too, but collects only a leaf marked as holding
        // primitives.
        EXPECT_TRUE(b.root->Brush(clip, CPoint(Vector3(0, 0, 0)), Vector3(1, 0, 0)));
        EXPECT_EQ(clip.GetCheckNodeNum(), exist);
        CResultGroup g;
        EXPECT_FALSE(clip.Detect(g, CPoint(Vector3(0, 0, 0)), Vector3(1, 0, 0), nullptr));
    }
}

TEST(BspTree, BrushVisitsOnlyReachableChildren) {
    coltest::HeapCheck heap;
    Bound b(SplitX());
    CBspNode* front = b.root->GetChild(0);
    CBspNode* back = b.root->GetChild(1);
    ASSERT_EQ(front->GetPanret(), b.root);
    // The third record: two records of 80 bytes lie before it.
    ASSERT_EQ(static_cast<void*>(back), static_cast<void*>(b.mem + 16 + 160));
    const Vector3 still(0, 0, 0);
    struct Case {
        const char* what;
        std::shared_ptr<CPrimitive> q;
        Vector3 v;
        // The number of leaves expected; first is the one that has to be at index 0. Where both
        // sides are reached, child 0 comes first, even for the sphere that starts behind the plane
        // at x -5.
        int n;
        CBspNode* first;
    } cases[] = {
        {"point in front", std::make_shared<CPoint>(Vector3(1, 0, 0)), still, 1, front},
        {"point behind", std::make_shared<CPoint>(Vector3(-1, 0, 0)), still, 1, back},
        {"point within a hair of the plane", std::make_shared<CPoint>(Vector3(1e-5f, 0, 0)), still, 2, front},
        {"point just beyond the hair", std::make_shared<CPoint>(Vector3(2e-5f, 0, 0)), still, 1, front},
        {"point moving across", std::make_shared<CPoint>(Vector3(1, 0, 0)), Vector3(-2, 0, 0), 2, front},
        {"sphere whose movement crosses", std::make_shared<CSphere>(Vector3(-5, 0, 0), 1.0f), Vector3(10, 0, 0), 2,
         front},
        {"sphere touching the plane", std::make_shared<CSphere>(Vector3(1, 0, 0), 1.0f), still, 2, front},
        {"sphere clear in front", std::make_shared<CSphere>(Vector3(2, 0, 0), 1.0f), still, 1, front},
        {"line lying across", std::make_shared<CLine>(Vector3(-1, 5, 0), Vector3(1, 5, 0)), still, 2, front},
        {"line moving behind", std::make_shared<CLine>(Vector3(-1, 5, 0), Vector3(-2, 5, 0)), Vector3(0, 1, 0), 1,
         back},
    };
    for (const Case& c : cases) {
        CClipResult clip;
        EXPECT_EQ(Collected(b.root, *c.q, c.v, &clip), c.n) << c.what;
        // A query that collected nothing has no leaf 0 to read.
        if (clip.GetCheckNodeNum()) {
            EXPECT_EQ(clip.GetCheckNode(0), c.first) << c.what;
        }
    }
    // Neither line, sphere nor point: nothing brushed.
    CClipResult clip;
    // The return value tells an unsupported shape from a supported one that merely met no
    // primitives.
    EXPECT_FALSE(b.root->Brush(clip, CCapsule(Vector3(0, 0, 0), Vector3(1, 0, 0), 1), still));
    EXPECT_EQ(clip.GetCheckNodeNum(), 0);
}

// The bound file answers queries as the scene's flat group does.
TEST(BspTree, BuiltTreeWrittenAndBoundMatchesTheFlatScene) {
    coltest::HeapCheck heap;
    CBspNode* built = mk::BuildBspTree(mk::Corridor());
    // Size and count are noted now because the built tree is deleted before its file is bound.
    const int size = built->CheckSize();
    const int all = built->GetAllPrimitiveNum();
    std::vector<uint8_t> file = mk::BspFile(built);
    EXPECT_EQ(static_cast<int>(file.size()), size);
    EXPECT_GT(built->GetTreeDepth(), 0);
    mk::DeleteBspTree(built);

    Bound b(file);
    EXPECT_EQ(b.root->GetAllPrimitiveNum(), all);
    EXPECT_EQ(b.root->CheckSize(), size);
    // The same scene as one unsplit group. It belongs to no tree, so it is deleted separately at
    // the end.
    CPrimitiveGroup* flat = mk::Corridor();
    struct Sweep {
        Vector3 from, v;
    } sweeps[] = {
        {Vector3(0, -50, 0), Vector3(300, 0, 0)},      // into the right wall
        {Vector3(0, -50, 500), Vector3(-300, 0, 50)},  // into the left wall
        {Vector3(10, -100, -900), Vector3(0, 200, 0)}, // onto the floor
        {Vector3(0, -50, 0), Vector3(0, 0, 1500)},     // along the corridor: nothing
    };
    for (const Sweep& s : sweeps) {
        CSphere probe(s.from, 17.5f);
        CResultGroup want, got;
        bool want_hit = flat->Detect(want, probe, s.v, nullptr);
        CClipResult clip;
        bool got_hit = b.root->Brush(clip, probe, s.v) && clip.Detect(got, probe, s.v, nullptr);
        ASSERT_EQ(got_hit, want_hit);
        // Without a hit there is no nearest result to compare.
        if (want_hit) {
            EXPECT_FLOAT_EQ(got.GetNear().m_fDist, want.GetNear().m_fDist);
            EXPECT_TRUE(Near3(got.GetNear().m_vecPoint, want.GetNear().m_vecPoint));
        }
    }
    EXPECT_GT(CBspNode::GetTime_Brushing(), -1);
    delete flat;
}

TEST(BspTree, BuildSplitsAndLimits) {
    coltest::HeapCheck heap;
    // 20 primitives stay a leaf; the 21st makes a split.
    auto strip = [](int n, float gap) {
        // Triangles 10 wide, their starts gap apart: 20 at a gap of 100 span 1,910 units, while 40
        // at a gap of 2 span only 88 and stay under the 100-unit limit.
        CPrimitiveGroup* g = new CPrimitiveGroup();
        for (int i = 0; i < n; i++) {
            float x = gap * i;
            g->AddPrimitive(new CTriangle(Vector3(x, 0, 0), Vector3(x, 0, 10), Vector3(x + 10, 0, 0)));
        }
        return g;
    };
    // The group passed in goes with the tree: only the tree is deleted here.
    CBspNode* leaf = mk::BuildBspTree(strip(20, 100));
    EXPECT_EQ(leaf->GetTreeDepth(), 0);
    EXPECT_NE(leaf->m_bExistPrimitive, 0);
    mk::DeleteBspTree(leaf);
    CBspNode* split = mk::BuildBspTree(strip(21, 100));
    EXPECT_GT(split->GetTreeDepth(), 0);
    EXPECT_EQ(split->GetPrimitiveGroup(), nullptr) << "inner nodes keep no group";
    EXPECT_EQ(split->m_bExistPrimitive, 0);
    EXPECT_GE(split->GetAllPrimitiveNum(), 21) << "crossing members are counted on both sides";
    mk::DeleteBspTree(split);
    // Many primitives inside a box under 100 units: still a leaf.
    CBspNode* small = mk::BuildBspTree(strip(40, 2));
    EXPECT_EQ(small->GetTreeDepth(), 0);
    mk::DeleteBspTree(small);
    // Depth 0: no split.
    CBspNode* flat = mk::BuildBspTree(strip(40, 100), 20, 100, 0);
    // The arguments are the number of primitives a leaf may hold, the box size and the depth. Both
    // 40 and the span would call for a split, so only the depth stops it.
    EXPECT_EQ(flat->GetTreeDepth(), 0);
    mk::DeleteBspTree(flat);

    // One primitive lying in the winning plane goes to child 0; a crossing
    // one is in both children (itself in 0, a copy in 1).
    CPrimitiveGroup* g = new CPrimitiveGroup();
    g->AddPrimitive(new CTriangle(Vector3(0, 0, 0), Vector3(0, 0, 10), Vector3(0, 10, 0)));  // in x = 0
    CPrimitive* crossing = new CLine(Vector3(-5, 50, 0), Vector3(5, 50, 0));
    // Set before the build, so that the copy made by the split carries the same id and can be
    // recognised.
    crossing->SetID(99, 0);
    g->AddPrimitive(crossing);
    // Three points on either side balance the plane x = 0, which the triangle offers as a
    // candidate.
    for (int i = 0; i < 3; i++) g->AddPrimitive(new CPoint(Vector3(-300.0f - i, 0, 0)));
    for (int i = 0; i < 3; i++) g->AddPrimitive(new CPoint(Vector3(300.0f + i, 0, 0)));
    // Eight primitives exceed the limit of 2, and a depth of 1 allows exactly one split, so both
    // children are leaves.
    CBspNode* n = mk::BuildBspTree(g, 2, 100, 1);
    EXPECT_TRUE(Near3(n->GetPlane().GetNormal(), Vector3(1, 0, 0)));
    EXPECT_NEAR(n->GetPlane().GetD(), 0, 1e-5f);
    CPrimitiveGroup* front = n->GetChild(0)->GetPrimitiveGroup();
    CPrimitiveGroup* back = n->GetChild(1)->GetPrimitiveGroup();
    EXPECT_EQ(front->GetPrimitiveNum(cpTrianglePolygon), 1);
    EXPECT_EQ(back->GetPrimitiveNum(cpTrianglePolygon), 0);
    // Index 0 is the triangle, the only other member on this side.
    EXPECT_EQ(front->GetPrimitivePtr(1), crossing);
    ASSERT_EQ(back->GetPrimitiveNum(cpLine), 1);
    // Each side needs an object of its own, or deleting the tree would free the line twice.
    EXPECT_NE(back->GetPrimitivePtr(0), crossing);
    EXPECT_EQ(back->GetPrimitivePtr(0)->GetID(0), 99);
    mk::DeleteBspTree(n);
}

TEST(BspTree, CandidatePlanesAreListedOnce) {
    CBspNode::PlaneList list;
    CBspNode::AddPlaneToChecklist(list, Plane(0, 1, 0, 5));
    CBspNode::AddPlaneToChecklist(list, Plane(0, 1, 0, 5.000001f));
    CBspNode::AddPlaneToChecklist(list, Plane(0, -1, 0, -5));
    CBspNode::AddPlaneToChecklist(list, Plane(0, 1, 0, 6));
    // 5 and 5.000001 are merged. The plane with everything negated holds the same points but faces
    // the other way, so it stays as an entry of its own, next to the one at 6.
    EXPECT_EQ(list.size(), 3u);
}

// A brush that meets more leaves than the table in the object holds keeps
// every one of them (in the engine heap, freed with the result).
TEST(BspTree, ClipResultKeepsEveryLeafPast64) {
    coltest::HeapCheck heap;
    // A chain of 100 levels would be refused as a file; build it in memory:
    // 200 leaves along x, all reached by a sphere sweeping through them.
    CPrimitiveGroup* g = new CPrimitiveGroup();
    // The spheres are 200 apart and reach x 39,800; the sweep below runs from -100 to 40,100 and
    // passes them all.
    for (int i = 0; i < 200; i++) g->AddPrimitive(new CSphere(Vector3(200.0f * i, 0, 0), 10));
    CBspNode* root = mk::BuildBspTree(g, 1, 1, 16);
    {
        // The block ends the results before the tree is deleted, since they point at its nodes.
        CClipResult clip;
        CSphere probe(Vector3(-100, 0, 0), 5);
        const Vector3 v(40200, 0, 0);
        EXPECT_TRUE(root->Brush(clip, probe, v));
        // Every leaf holding primitives (spheres split by a plane are in both).
        auto leaves = [](auto& self, const CBspNode* n) -> int {
            return n ? (n->m_bExistPrimitive != 0) + self(self, n->GetChild(0)) + self(self, n->GetChild(1)) : 0;
        };
        const int all = leaves(leaves, root);
        ASSERT_GT(all, 3 * CClipResult::kCapacity);
        EXPECT_EQ(clip.GetCheckNodeNum(), all);
        CResultGroup hits;
        EXPECT_TRUE(clip.Detect(hits, probe, v, nullptr));
        EXPECT_EQ(hits.GetResultNum(), CResultGroup::kCapacity) << "the nearest kept";
        // The point is the probe's centre at contact: the radii 10 and 5 put it at -15.
        EXPECT_FLOAT_EQ(hits.GetNear().m_vecPoint.X(), -15.0f) << "touching the first sphere";
        CClipResult dst;
        // Leaf 150 is in dst beforehand, so copying has to skip it; otherwise the count would be
        // one too high.
        dst.PushBspNode(clip.GetCheckNode(150));
        clip.Copy_CheckNode(dst);
        EXPECT_EQ(dst.GetCheckNodeNum(), all) << "no repeats, nothing dropped";
        CClipResult copy;
        copy = clip;
        clip.Clear();
        // The copy needs a table of its own: clearing the source must not empty it.
        EXPECT_EQ(copy.GetCheckNodeNum(), all);
        // Putting leaf 150 first in dst shifts only the leaves before it, so the last index still
        // matches.
        EXPECT_EQ(copy.GetCheckNode(all - 1), dst.GetCheckNode(all - 1));
    }
    mk::DeleteBspTree(root);
}

// Camera-length sweeps (3,000 to 6,000 units) across a large map meet far
// more leaves than 64; the tree answers as a scan of every primitive does.
TEST(BspTree, LongSweepsOverALargeTerrainMatchABruteForceScan) {
    coltest::HeapCheck heap;
    // 4,000 triangles over 5,000 units, built with the default limits.
    CBspNode* built = mk::BuildBspTree(mk::Terrain(50, 40, 5000));
    std::vector<uint8_t> file = mk::BspFile(built);
    mk::DeleteBspTree(built);
    Bound b(file);
    CPrimitiveGroup* flat = mk::Terrain(50, 40, 5000);
    // A fixed seed makes every run use the same 40 sweeps; the multiplication is meant to wrap at
    // 32 bits.
    uint32_t seed = 12345;
    auto rnd = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly, and dividing by 2 to the 24th gives a fraction
        // from 0 to just below 1.
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    int hits = 0, most_leaves = 0;
    for (int k = 0; k < 40; k++) {
        // From the map's edge across it; half of them come down through the
        // ground between 40 % and 90 % of the way, half stay above it.
        const float a = rnd(0, 6.2831853f), aim = a + 3.1415927f + rnd(-0.5f, 0.5f), len = rnd(3000, 6000);
        const Vector3 from(2300 * std::cos(a), -150, 2300 * std::sin(a));
        // y points down, so a positive drop descends. Dividing by the fraction puts y = 0 there:
        // 0.5 gives a drop of 300, and the 150 of height are used up halfway. Odd sweeps stay
        // level.
        const float drop = k & 1 ? 0.0f : 150.0f / rnd(0.4f, 0.9f);
        const Vector3 v(len * std::cos(aim), drop, len * std::sin(aim));
        CSphere probe(from, 17.5f);
        CResultGroup want, got;
        const bool want_hit = flat->Detect(want, probe, v, nullptr);
        CClipResult clip;
        const bool got_hit = b.root->Brush(clip, probe, v) && clip.Detect(got, probe, v, nullptr);
        most_leaves = std::max(most_leaves, clip.GetCheckNodeNum());
        ASSERT_EQ(got_hit, want_hit) << k << ": " << clip.GetCheckNodeNum() << " leaves";
        if (!want_hit) continue;
        hits++;
        EXPECT_FLOAT_EQ(got.GetNear().m_fDist, want.GetNear().m_fDist) << k;
    }
    // Half of the 40 sweeps descend. Without this bound the test could pass on misses alone, and
    // without the next one it might never outgrow the fixed table.
    EXPECT_GE(hits, 15);
    EXPECT_GT(most_leaves, CClipResult::kCapacity);
    delete flat;
}

TEST(BspTree, RefusedFiles) {
    coltest::HeapCheck heap;
    CBspNode* built = mk::BuildBspTree(mk::FloorWithWall());
    std::vector<uint8_t> good = mk::BspFile(built);
    mk::DeleteBspTree(built);
    ASSERT_GT(good.size(), 16u + 3 * 80);
    // Returns a copy of the good file with one 32-bit word replaced, so each case has a single
    // defect.
    auto with = [&](size_t at, int32_t v) {
        std::vector<uint8_t> b = good;
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    // First leaf with an array: its offset field.
    size_t leaf = 0;
    for (size_t at = 16; at < good.size(); at += 80) {
        int32_t off;
        // +12 is the array offset, and the first record where it is not 0 is a leaf with
        // primitives.
        std::memcpy(&off, &good[at + 12], 4);
        if (off) {
            leaf = at;
            break;
        }
    }
    // Records start at 16, so 0 can only mean that none was found.
    ASSERT_NE(leaf, 0u);
    uint32_t nodes;
    std::memcpy(&nodes, &good[4], 4);  // the writer's header holds the node count
    // Nothing follows the last record in the node table, so a child flag set there asks for a
    // record that does not exist.
    const size_t last = 16 + 80 * (nodes - 1);
    // All but the last have child 0, which puts the last one 69 levels below the root. The file is
    // complete otherwise, so only its depth can get it refused.
    std::vector<NodeRec> chain(70);
    for (size_t i = 0; i + 1 < chain.size(); i++) chain[i].child0 = true;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Passed separately from the bytes, so a file can be declared shorter than its buffer, as
        // in the first two cases.
        int size;
    } cases[] = {
        {"truncated by one byte", good, static_cast<int>(good.size()) - 1},
        {"only the header", good, 16},
        {"array offset into the node records", with(leaf + 12, -80), static_cast<int>(good.size())},
        {"array offset onto its own record", with(leaf + 12, 16), static_cast<int>(good.size())},
        {"array offset past the end", with(leaf + 12, 1 << 20), static_cast<int>(good.size())},
        {"array offset not 16-aligned", with(leaf + 12, 8), static_cast<int>(good.size())},
        {"children past the end", with(last + 4, 1), static_cast<int>(good.size())},
        {"deeper than 64 levels", File(chain), static_cast<int>(16 + 80 * chain.size())},
    };
    for (const Case& c : cases) {
        unsigned char* mem = mk::HeapCopy(c.bytes);
        EXPECT_FALSE(CBspNode::CheckBinary(mem, c.size)) << c.what;
        zuFree(mem);
    }
}
