/*
 * Checks groups of collision primitives in their two forms, a list of owned objects and one linear
 * block of sections sorted by type. Groups are filled by hand or by the mk helpers, converted back
 * and forth, and queried in both forms, which must give the same hits. Ownership runs through all
 * of it: a group frees the primitives added to it, but not a block handed to its constructor, and
 * groups returned by the line and wall builders are deleted by the caller. Identities in results
 * point into the group's storage, so they must be read before a conversion replaces it.
 */
#include <cstdint>
#include <cstring>

#include "col_fixture.h"
#include "tools/lib/bsp_builder.h"

using namespace collision;
using coltest::Near3;

namespace {

// Reads a 32-bit word at a byte offset. Copying the bytes avoids reading through a pointer of the
// wrong type or alignment.
int32_t Word(const void* base, int off) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(base) + off, 4);
    return v;
}

// Filters get the identity of a primitive and return true to let it take part; this one goes by
// the lowest bit of the first word.
bool AcceptOdd(const CIdentity& id) { return id.GetID(0) & 1; }
bool RejectAll(const CIdentity&) { return false; }
// Adds instead of assigning, so an identity marked twice would show as 2000 more.
void Mark(CIdentity& id) { id.SetID(id.GetID(0) + 1000); }

}  // namespace

TEST(PrimitiveGroup, LinearArrayLayout) {
    coltest::HeapCheck heap;
    {
        // Even an empty group converts to a block: a 16-byte header holding a section count of 0,
        // the total size, and an 8-byte tag.
        CPrimitiveGroup empty;
        ASSERT_TRUE(empty.ConvertToLinearArray());
        EXPECT_EQ(Word(empty.m_pPrimitiveArray, 0), 0);
        EXPECT_EQ(Word(empty.m_pPrimitiveArray, 4), 16);
        EXPECT_EQ(std::memcmp(static_cast<char*>(empty.m_pPrimitiveArray) + 8, "PrmGrp ", 8), 0);
    }
    CPrimitiveGroup g;
    g.AddPrimitive(new CSphere(Vector3(1, 2, 3), 4));
    g.AddPrimitive(new CTriangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)));
    g.AddPrimitive(new CTriangle(Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(0, 1, 1)));
    int counts[cpTypeNum];
    // The header takes 16 bytes, the triangle section 16 + 2 * 80 = 176 and the sphere section 16
    // + 32 = 48, together 240.
    EXPECT_EQ(g.CheckLinearSize(counts), 240);
    EXPECT_EQ(counts[cpTrianglePolygon], 2);
    EXPECT_EQ(counts[cpSphere], 1);
    ASSERT_TRUE(g.ConvertToLinearArray());
    const void* a = g.m_pPrimitiveArray;
    EXPECT_EQ(Word(a, 0), 2);
    EXPECT_EQ(Word(a, 4), 240);
    EXPECT_EQ(Word(a, 16), cpTrianglePolygon);  // ascending type order
    EXPECT_EQ(Word(a, 20), 2);
    // The third word of a section is its size including its own header, so the next section starts
    // at 16 + 176 = 192. The name follows at byte 12 of the section header. The sphere was added
    // first but comes second here.
    EXPECT_EQ(Word(a, 24), 176);
    EXPECT_STREQ(static_cast<const char*>(a) + 28, "Tri");
    EXPECT_EQ(Word(a, 192), cpSphere);
    EXPECT_STREQ(static_cast<const char*>(a) + 204, "Sph");
    EXPECT_EQ(g.GetPrimitiveNum(), 0) << "a linear group counts nothing";
    EXPECT_EQ(g.WritePrimitiveHeader_Binary(nullptr), 0) << "so writes nothing";
    EXPECT_TRUE(CPrimitiveGroup::CheckLinearArray(a, 240));
    EXPECT_EQ(CPrimitiveGroup::CountLinearRecords(a), 3);
}

TEST(PrimitiveGroup, RoundTripAndDetectionAgreeInBothForms) {
    coltest::HeapCheck heap;
    CPrimitiveGroup* g = mk::RoundShapes();
    const int n = g->GetPrimitiveNum();
    CSphere probe(Vector3(0, -100, 0), 60);
    const Vector3 v(300, 0, 0);
    CResultGroup list_hits;
    ASSERT_TRUE(g->Detect(list_hits, probe, v, nullptr));
    // Identities point into the members, which the conversion releases.
    const int list_id = list_hits.GetNear().GetID(0);
    // LinearArray leaves the group in its linear form and returns a copy of the block, so the next
    // Detect runs on the array. From here on only the distances and the count in list_hits may be
    // used.
    std::vector<uint8_t> bytes = mk::LinearArray(g);
    CResultGroup linear_hits;
    ASSERT_TRUE(g->Detect(linear_hits, probe, v, nullptr));
    ASSERT_EQ(linear_hits.GetResultNum(), list_hits.GetResultNum());
    EXPECT_FLOAT_EQ(linear_hits.GetNear().m_fDist, list_hits.GetNear().m_fDist);
    EXPECT_EQ(linear_hits.GetNear().GetID(0), list_id);
    // The range starts at the group's own block, not at the copy in bytes, because hits refer to
    // the memory that was searched.
    const uint8_t* a = static_cast<const uint8_t*>(g->m_pPrimitiveArray);
    const void* id = linear_hits.GetNear().m_pIdentity;
    EXPECT_TRUE(id >= a && id < a + bytes.size()) << "hits point into the array";
    ASSERT_TRUE(g->ConvertToList());
    EXPECT_EQ(g->GetPrimitiveNum(), n);
    EXPECT_EQ(mk::LinearArray(g), bytes) << "list -> array -> list -> array is byte-identical";
    // A filter that rejects everything finds nothing.
    CResultGroup none;
    // The comparison above has left the group linear again, so the filter is tried on the array
    // form.
    EXPECT_FALSE(g->Detect(none, probe, v, RejectAll));
    EXPECT_EQ(none.GetResultNum(), 0);
    delete g;
}

TEST(PrimitiveGroup, LinearGroupOverCallerMemoryOwnsNothing) {
    coltest::HeapCheck heap;
    CPrimitiveGroup* src = mk::FloorWithWall();
    std::vector<uint8_t> bytes = mk::LinearArray(src);
    delete src;
    unsigned char* file = mk::HeapCopy(bytes);
    {
        // The inner block makes the group's destructor run before the bytes are compared, so
        // neither it nor ReleasePrimitives may alter or free the caller's memory.
        CPrimitiveGroup over(file);
        CResultGroup hits;
        CPoint drop(Vector3(10, -50, 10));
        // The point falls from y = -50 by 100 and stops at the floor, y = 0. Up is -y here, so the
        // floor's normal is (0, -1, 0).
        ASSERT_TRUE(over.Detect(hits, drop, Vector3(0, 100, 0), nullptr));
        EXPECT_TRUE(Near3(hits.GetNear().m_vecPoint, Vector3(10, 0, 10)));
        EXPECT_TRUE(Near3(hits.GetNear().m_vecNormal, Vector3(0, -1, 0)));
        over.ReleasePrimitives();
    }
    EXPECT_EQ(std::memcmp(file, bytes.data(), bytes.size()), 0);
    // The test made this copy and frees it itself; otherwise the heap check would report it.
    zuFree(file);
}

TEST(PrimitiveGroup, LoadedArraysAreCheckedBeforeUse) {
    coltest::HeapCheck heap;
    CPrimitiveGroup g;
    g.AddPrimitive(new CTriangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)));
    g.AddPrimitive(new CPoint(Vector3(0, 0, 0)));
    std::vector<uint8_t> good = mk::LinearArray(&g);
    ASSERT_EQ(good.size(), 16u + 96 + 48);
    // Each case starts from a fresh copy of the good array and changes one word. Offset 0 is the
    // section count, 16 and 20 are the first section's type and record count, and 112 = 16 + 96 is
    // the second section's type.
    auto patched = [&](int off, int32_t v) {
        std::vector<uint8_t> b = good;
        std::memcpy(&b[static_cast<size_t>(off)], &v, 4);
        return b;
    };
    // The size is given apart from the bytes, so a block can be declared shorter than it claims to
    // be. The limits need care with large counts: 0x7FFFFFFF records of 80 bytes do not fit a
    // 32-bit product. An ellipsoid section would need 16 + 64 = 80 bytes where only 48 remain.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int size;
        bool ok;
    } cases[] = {
        {"well formed", good, static_cast<int>(good.size()), true},
        {"shorter than its header", good, 12, false},
        {"total size past the data", good, static_cast<int>(good.size()) - 16, false},
        {"negative section count", patched(0, -1), 160, false},
        {"more sections than bytes", patched(0, 3), 160, false},
        {"record count past the size", patched(20, 2), 160, false},
        {"huge record count", patched(20, 0x7FFFFFFF), 160, false},
        {"unknown type", patched(16, 10), 160, false},
        {"negative type", patched(16, -1), 160, false},
        {"section sized by its type: 64-byte ellipsoid in 48 bytes", patched(112, cpEllipsoid), 160, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPrimitiveGroup::CheckLinearArray(c.bytes.data(), c.size), c.ok) << c.what;
    // A section without a prototype is skipped by detection, and the walk
    // goes on to the next section.
    std::vector<uint8_t> ell(16 + 16 + 64 + 16 + 32, 0);
    const int32_t words[] = {2, static_cast<int32_t>(ell.size())};
    std::memcpy(&ell[0], words, 8);
    std::memcpy(&ell[8], "PrmGrp ", 8);
    // The ellipsoid section fills bytes 16 to 95, 16 of header and 64 of record, so the sphere
    // section starts at 96 and its record at 112.
    const int32_t elp[] = {cpEllipsoid, 1, 80}, sph[] = {cpSphere, 1, 48};
    std::memcpy(&ell[16], elp, 12);
    std::memcpy(&ell[96], sph, 12);
    // Centre and radius follow the 16 identity bytes of the sphere's record, hence offset 128. The
    // moving point meets this ball at x = 5 - 1 = 4.
    const float ball[] = {5, 0, 0, 1};
    std::memcpy(&ell[128], ball, 16);
    ASSERT_TRUE(CPrimitiveGroup::CheckLinearArray(ell.data(), static_cast<int>(ell.size())));
    unsigned char* mem = mk::HeapCopy(ell);
    {
        CPrimitiveGroup over(mem);
        CResultGroup hits;
        ASSERT_TRUE(over.Detect(hits, CPoint(Vector3(0, 0, 0)), Vector3(10, 0, 0), nullptr));
        EXPECT_TRUE(Near3(hits.GetNear().m_vecPoint, Vector3(4, 0, 0)));
        // Counting includes the ellipsoid, which detection and the conversion to a list leave out.
        EXPECT_EQ(CPrimitiveGroup::CountLinearRecords(mem), 2);
        over.ConvertToList();
        EXPECT_EQ(over.GetPrimitiveNum(), 1) << "the ellipsoid has no object to become";
    }
    zuFree(mem);
}

TEST(PrimitiveGroup, MoveCopyAndDelete) {
    coltest::HeapCheck heap;
    CPrimitiveGroup g, dst;
    for (int i = 0; i < 4; i++) {
        CPrimitive* p = new CPoint(Vector3(static_cast<float>(i), 0, 0));
        p->SetID(static_cast<unsigned>(i), 0);
        g.AddPrimitive(p);
    }
    // Identities 0 to 3 are in g. Copying the odd ones leaves g whole, while moving them leaves 0
    // and 2 there and brings dst to 4.
    g.CopyPrimitives(&dst, AcceptOdd);
    EXPECT_EQ(dst.GetPrimitiveNum(), 2);
    g.MovePrimitives(&dst, AcceptOdd);
    EXPECT_EQ(g.GetPrimitiveNum(), 2);
    EXPECT_EQ(dst.GetPrimitiveNum(), 4);
    g.CopyAllPrimitives(&dst, Mark);
    EXPECT_EQ(dst.GetPrimitivePtr(4)->GetID(0), 1000);
    EXPECT_EQ(g.GetPrimitivePtr(0)->GetID(0), 0) << "the callback touches the copy only";
    g.MoveAllPrimitives(&dst, Mark);
    EXPECT_EQ(g.GetPrimitiveNum(), 0);
    EXPECT_EQ(dst.GetPrimitiveNum(), 8);
    // The last primitive moved had identity 2. It reads 1002 and not 2002 because the earlier
    // marked copy did not touch the original.
    EXPECT_EQ(dst.GetPrimitivePtr(7)->GetID(0), 1002);
    CPoint stranger(Vector3(0, 0, 0));
    // The stranger lives on the stack, so the group must look for the pointer among its own
    // members before deleting anything.
    dst.DeletePrimitive(&stranger);
    EXPECT_EQ(dst.GetPrimitiveNum(), 8);
    dst.DeletePrimitive(dst.GetPrimitivePtr(0));
    EXPECT_EQ(dst.GetPrimitiveNum(), 7);
    EXPECT_EQ(dst.GetPrimitiveNum(cpPoint), 7);
    EXPECT_EQ(dst.GetPrimitiveNum(cpSphere), 0);
}

TEST(PrimitiveGroup, BorderLinesOfSharedEdges) {
    coltest::HeapCheck heap;
    const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(1, 1, 0), e(0, 0, 1);
    {
        CPrimitiveGroup two;
        // The triangles run along their common edge in opposite directions, b to c and c to b, so
        // edges have to match regardless of direction. Six edges less the two shared copies leave
        // 4.
        two.AddPrimitive(new CTriangle(a, b, c));
        two.AddPrimitive(new CTriangle(b, d, c));
        CPrimitiveGroup* lines = two.CreateLineFromPolygonEdge(kTolerance);
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(lines->GetPrimitiveNum(), 4);
        delete lines;
    }
    {
        // Edge a-b shared by three triangles: none of its copies stays.
        CPrimitiveGroup three;
        three.AddPrimitive(new CTriangle(a, b, c));
        three.AddPrimitive(new CTriangle(b, a, Vector3(0, -1, 0)));
        three.AddPrimitive(new CTriangle(a, b, e));
        CPrimitiveGroup* lines = three.CreateLineFromPolygonEdge(kTolerance);
        ASSERT_NE(lines, nullptr);
        // Nine edges less the three copies of a-b leave 6. Cancelling copies in pairs would let
        // the third one survive and give 7.
        EXPECT_EQ(lines->GetPrimitiveNum(), 6);
        CLine ab(a, b);
        EXPECT_FALSE(lines->ExistSamePrimitive(ab, typeSameGeometory, kTolerance));
        delete lines;
    }
    CPrimitiveGroup empty;
    // With nothing to build from, the result is null and not an empty group, so callers must test
    // it before use.
    EXPECT_EQ(empty.CreateLineFromPolygonEdge(kTolerance), nullptr);
}

TEST(PrimitiveGroup, WallsFromLinesAndPolygonEdges) {
    coltest::HeapCheck heap;
    const Vector3 up(0, -50, 0);
    CPrimitiveGroup lines;
    lines.AddPrimitive(new CLine(Vector3(0, 0, 0), Vector3(10, 0, 0)));
    // A line parallel to the direction would span a wall without area, so it yields none.
    lines.AddPrimitive(new CLine(Vector3(0, 0, 0), Vector3(0, -10, 0)));  // along the direction
    lines.GetPrimitivePtr(0)->SetID(42, 0);
    CPrimitiveGroup* walls = lines.CreateWallFromLine(up);
    ASSERT_NE(walls, nullptr);
    ASSERT_EQ(walls->GetPrimitiveNum(), 1);
    const CoreQuad& q = static_cast<CQuad*>(walls->GetPrimitivePtr(0))->Rec();
    // The quad begins at the line's end point, and vertex 2 is the line's start moved by the
    // direction: (0, 0, 0) + (0, -50, 0).
    EXPECT_TRUE(Near3(q.GetVertex(0), Vector3(10, 0, 0)));
    EXPECT_TRUE(Near3(q.GetVertex(2), Vector3(0, -50, 0))) << "the wall is as high as the direction is long";
    EXPECT_EQ(q.m_ID.GetID(0), 42);
    delete walls;
    CPrimitiveGroup only_parallel;
    only_parallel.AddPrimitive(new CLine(Vector3(0, 0, 0), Vector3(0, -10, 0)));
    EXPECT_EQ(only_parallel.CreateWallFromLine(up), nullptr);

    // A flat floor's outer border gets walls; a steep face's edges do not.
    CPrimitiveGroup* floor = new CPrimitiveGroup();
    int id = 1;
    mk::AddFloor(floor, 0, 0, 100, 100, 0, 1, id);
    CPrimitiveGroup* floor_walls = floor->CreateWallFromPolygonEdge(up, kTolerance);
    ASSERT_NE(floor_walls, nullptr);
    EXPECT_EQ(floor_walls->GetPrimitiveNum(), 4);
    delete floor_walls;
    // The new wall shares one border with the floor, which takes that border out of the 4. The
    // wall's own free edges add nothing because the face is steep.
    mk::AddWallX(floor, 100, 0, 100, 50, true, id);
    floor_walls = floor->CreateWallFromPolygonEdge(up, kTolerance);
    ASSERT_NE(floor_walls, nullptr);
    EXPECT_EQ(floor_walls->GetPrimitiveNum(), 3) << "the border under the steep wall is dropped";
    delete floor_walls;
    delete floor;
}

TEST(PrimitiveGroup, MountainFoldLines) {
    coltest::HeapCheck heap;
    // Two faces meeting at a ridge along z (y up is -y): a roof.
    // The test pushes centres out by one unit, so the faces are large.
    const Vector3 l0(-100, 0, 0), l1(-100, 0, 100), r0(100, 0, 0), r1(100, 0, 100), t0(0, -100, 0), t1(0, -100, 100);
    CPrimitiveGroup roof;
    roof.AddPrimitive(new CQuad(l0, t0, t1, l1));
    roof.AddPrimitive(new CQuad(t0, r0, r1, t1));
    const CoreQuad& left = static_cast<CQuad*>(roof.GetPrimitivePtr(0))->Rec();
    // The fold test depends on which side the faces point to, and B below zero means a normal
    // towards -y, which is up. A wrong winding stops the test here instead of giving a misleading
    // count.
    ASSERT_LT(left.GetPlane().GetB(), 0) << "fixture: the roof faces up";
    CPrimitiveGroup* ridge = roof.CreateLineFromMountainFoldedPolygonEdge(kTolerance);
    ASSERT_NE(ridge, nullptr);
    // Two quads have 8 edges, of which 2 are copies of the ridge. Pushed out by one unit, the face
    // centres at x = -50 and 50 move apart on the roof, from 100 to about 101.4.
    EXPECT_EQ(ridge->GetPrimitiveNum(), 7) << "six border lines and the ridge";
    delete ridge;
    // The same faces as a valley: the fold line is dropped.
    CPrimitiveGroup valley;
    const Vector3 b0(0, 100, 0), b1(0, 100, 100);
    // The winding matches the roof's, so the normals still face up, but the centres now move
    // towards each other, to about 98.6. The shared edge counts as a valley, and only the 6
    // borders remain.
    valley.AddPrimitive(new CQuad(l0, b0, b1, l1));
    valley.AddPrimitive(new CQuad(b0, r0, r1, b1));
    CPrimitiveGroup* lines = valley.CreateLineFromMountainFoldedPolygonEdge(kTolerance);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->GetPrimitiveNum(), 6);
    delete lines;
}
