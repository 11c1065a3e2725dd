/*
 * Checks the collision records and the primitives wrapped round them one at a time, without
 * pairwise detection. The first tests cover what a record derives when it is built: planes from
 * vertex order, and direction and length from two ends. The next use primitives through the common
 * CPrimitive interface for the side of a plane, sameness, edges gathered into a group, and boxes.
 * The last shows the two forms of ownership, an object writing through to a record held elsewhere
 * and a duplicate holding its own.
 */
#include <cstring>

#include "col_fixture.h"

using namespace collision;
using coltest::Near3;

TEST(CollisionRecords, PolygonPlanesFollowTheVertexOrder) {
    CoreTriangle ccw(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    CoreTriangle cw(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0));
    EXPECT_TRUE(Near3(ccw.GetPlane().GetNormal(), Vector3(0, 0, 1)));
    EXPECT_EQ(ccw.GetPlane().GetD(), 0);
    EXPECT_TRUE(Near3(cw.GetPlane().GetNormal(), Vector3(0, 0, -1)));
    // First three vertices collinear: the plane comes from vertices 1, 2, 3,
    // d still from vertex 0.
    CoreQuad q(Vector3(0, 0, 5), Vector3(1, 0, 5), Vector3(2, 0, 5), Vector3(2, 1, 5));
    // The edges from vertex 1 to 2 and 2 to 3 run along +x and +y, so their cross product is +z.
    // The plane is n . p + d = 0, which at height 5 gives d = -5.
    EXPECT_TRUE(Near3(q.GetPlane().GetNormal(), Vector3(0, 0, 1)));
    EXPECT_FLOAT_EQ(q.GetPlane().GetD(), -5);
    // Degenerate at both corners: a zero normal, no NaN.
    CoreQuad flat(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0));
    EXPECT_TRUE(Near3(flat.GetPlane().GetNormal(), Vector3(0, 0, 0), 0));
    EXPECT_EQ(flat.GetPlane().GetD(), 0);
}

TEST(CollisionRecords, SegmentAndCapsuleStoreDirectionAndLength) {
    CoreLine l(Vector3(1, 2, 3), Vector3(1, 2, 7));
    EXPECT_TRUE(Near3(l.GetDirection(), Vector3(0, 0, 1)));
    EXPECT_EQ(l.GetLength(), 4);
    // The end is rebuilt as start plus direction times length, 3 + 1 x 4 = 7. For a segment of no
    // length it must come back as the start itself.
    EXPECT_TRUE(Near3(l.GetEnd(), Vector3(1, 2, 7)));
    CoreLine zero(Vector3(1, 1, 1), Vector3(1, 1, 1));
    EXPECT_TRUE(Near3(zero.GetEnd(), Vector3(1, 1, 1), 0)) << "zero length gives no NaN";
    l.m_ID = coltest::Id(4, 5, 6, 7);
    CoreCapsule c(l, 0.5f);
    EXPECT_EQ(c.m_ID.GetID(3), 7) << "the line record is copied whole";
    EXPECT_EQ(c.GetRadius(), 0.5f);
    EXPECT_TRUE(Near3(c.GetEnd(), Vector3(1, 2, 7)));
}

TEST(CollisionRecords, IsOnPlane) {
    const Plane floor(0, 0, 1, 0);  // z = 0, front +z
    struct Case {
        const char* what;
        // Owned by the row and deleted in the loop below. The check there is an EXPECT, because an
        // ASSERT would return early and leak the remaining rows.
        CPrimitive* prim;
        // typeOutside is the front of the plane, typeInside the back, typeSurface lying on it and
        // typeCross on both sides.
        RelationWithPlane want;
    } cases[] = {
        {"segment in the plane", new CLine(Vector3(0, 0, 0), Vector3(5, 0, 0)), typeSurface},
        {"segment 1e-6 above and 1 below", new CLine(Vector3(0, 0, 1e-6f), Vector3(0, 0, -1)), typeInside},
        {"segment crossing", new CLine(Vector3(0, 0, 1), Vector3(0, 0, -1)), typeCross},
        {"triangle one vertex on, rest in front",
         new CTriangle(Vector3(0, 0, 0), Vector3(1, 0, 1), Vector3(0, 1, 1)), typeOutside},
        {"quad behind", new CQuad(Vector3(0, 0, -1), Vector3(1, 0, -1), Vector3(1, 1, -1), Vector3(0, 1, -1)),
         typeInside},
        {"sphere touching from the front", new CSphere(Vector3(0, 0, 2), 2), typeCross},
        {"sphere in front", new CSphere(Vector3(0, 0, 3), 2), typeOutside},
        {"sphere behind", new CSphere(Vector3(0, 0, -3), 2), typeInside},
        {"point on", new CPoint(Vector3(3, 3, 1e-6f)), typeSurface},
        {"point behind", new CPoint(Vector3(3, 3, -1)), typeInside},
        {"capsule resting on", new CCapsule(Vector3(0, 0, 1), Vector3(5, 0, 1), 1), typeOutside},
        {"capsule dipping", new CCapsule(Vector3(0, 0, 0.5f), Vector3(5, 0, 3), 1), typeCross},
        {"capsule behind", new CCapsule(Vector3(0, 0, -2), Vector3(5, 0, -3), 1), typeInside},
        {"upright cylinder in front", new CCylinder(Vector3(0, 0, 3), Vector3(0, 0, 1), 4, 1), typeOutside},
        {"upright cylinder crossing", new CCylinder(Vector3(0, 0, 1), Vector3(0, 0, 1), 4, 1), typeCross},
        {"lying cylinder resting on", new CCylinder(Vector3(0, 0, 1), Vector3(1, 0, 0), 4, 1), typeOutside},
        {"lying cylinder dipping", new CCylinder(Vector3(0, 0, 0.5f), Vector3(1, 0, 0), 4, 1), typeCross},
        {"plane", new CPlane(Plane(1, 0, 0, 3)), typeSurface},
    };
    // Vertices on the plane within tolerance do not count against the rest: one on and two in
    // front is typeOutside. Exact contact depends on the shape: a sphere at height 2 with radius 2
    // is typeCross, while a capsule or lying cylinder at height 1 with radius 1 is typeOutside. An
    // upright cylinder reaches half its length, so at z = 1 with length 4 it spans -1 to 3.
    for (const Case& c : cases) {
        EXPECT_EQ(c.prim->IsOnPlane(floor), c.want) << c.what;
        delete c.prim;
    }
}

TEST(CollisionRecords, IsSame) {
    CTriangle a(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    CTriangle rotated(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 0));
    CTriangle mirrored(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0));
    CTriangle other(Vector3(5, 0, 0), Vector3(6, 0, 0), Vector3(5, 1, 0));
    CQuad quad(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0));
    CLine l(Vector3(0, 0, 0), Vector3(3, 0, 0)), reversed(Vector3(3, 0, 0), Vector3(0, 0, 0));
    CSphere s(Vector3(0, 0, 0), 1), s2(Vector3(0, 0, 0), 1);
    // With the same four id words everywhere, a comparison by id can fail only where the shape
    // types forbid it, or for other, whose word 0 is changed next.
    for (CPrimitive* p : std::initializer_list<CPrimitive*>{&a, &rotated, &mirrored, &other, &quad, &l, &s, &s2})
        for (int k = 0; k < 4; k++) p->SetID(7, k);
    other.SetID(1, 0);
    struct Case {
        const char* what;
        const CPrimitive& x;
        const CPrimitive& y;
        // 1 compares geometry, 2 compares ids, and 3 accepts either: the mirrored triangle fails
        // on geometry yet matches through its ids. Geometry allows another starting vertex but not
        // the opposite winding.
        unsigned type;
        bool want;
    } cases[] = {
        {"rotated by one, geometry", a, rotated, 1, true},
        {"mirrored, geometry", a, mirrored, 1, false},
        {"same ids, different vertices, geometry or id", a, mirrored, 3, true},
        {"different vertices, geometry", a, other, 1, false},
        {"different id word 0", a, other, 2, false},
        {"same ids", a, mirrored, 2, true},
        {"primitive-only never matches", a, rotated, 0, false},
        {"unknown check type", a, rotated, 4, false},
        {"triangle with quad", a, quad, 3, false},
        {"segment reversed", l, reversed, 1, true},
        {"spheres never compare", s, s2, 3, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.x.IsSame(c.y, c.type, kTolerance), c.want) << c.what;
}

TEST(CollisionRecords, GenerateEdgeKeepsSharedEdgesOnce) {
    // Declared first, so it is destroyed last, after the group and both triangles have given up
    // their memory.
    coltest::HeapCheck heap;
    CPrimitiveGroup g;
    CTriangle t1(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    CTriangle t2(Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0));
    t1.Rec().m_ID = coltest::Id(11, 1, 2, 3);
    t2.Rec().m_ID = coltest::Id(22);
    EXPECT_EQ(t1.GenerateEdge(&g), 3);
    // The return value counts the edges added, not those examined. The triangles run along the
    // edge between (1, 0, 0) and (0, 1, 0) in opposite directions and carry different ids, so it
    // is recognised by its ends in either order.
    EXPECT_EQ(t2.GenerateEdge(&g), 2);
    ASSERT_EQ(g.GetPrimitiveNum(), 5);
    EXPECT_EQ(g.GetPrimitivePtr(2)->GetID(0), 11) << "the shared edge keeps the first polygon's identity";
    EXPECT_EQ(g.GetPrimitivePtr(2)->GetID(3), 3);
}

TEST(CollisionRecords, BoundingBoxGrowsAndSkipsCapsules) {
    CoreBoundingBox box;
    CCapsule(Vector3(0, 0, 0), Vector3(9, 9, 9), 1).GetBoundingBox(box);
    CCylinder(Vector3(0, 0, 0), Vector3(0, 1, 0), 9, 9).GetBoundingBox(box);
    // An empty box starts with its minimum at the largest float, so the first shape added always
    // replaces it. Finding it still there shows that neither call touched the box.
    EXPECT_EQ(box.m_vecBoundMin.X(), 3.402823466e+38f) << "capsules and cylinders add nothing";
    CSphere(Vector3(1, 2, 3), 1).GetBoundingBox(box);
    CLine(Vector3(-5, 2, 3), Vector3(0, 10, 3)).GetBoundingBox(box);
    // The sphere covers (0, 1, 2) to (2, 3, 4) and the segment (-5, 2, 3) to (0, 10, 3); the box
    // takes the smaller and larger value on each axis.
    EXPECT_TRUE(Near3(box.m_vecBoundMin, Vector3(-5, 1, 2)));
    EXPECT_TRUE(Near3(box.m_vecBoundMax, Vector3(2, 10, 4)));
}

// A duplicate of an object over an external record is free-standing.
TEST(CollisionRecords, DuplicateOfAnArrayBackedObjectOwnsItsRecord) {
    coltest::HeapCheck heap;
    // The test owns this memory. The CSphere built over it below only refers to it, so it is freed
    // here by hand and not by the object.
    CoreSphere* rec = static_cast<CoreSphere*>(zuMalloc(sizeof(CoreSphere)));
    *rec = CoreSphere(Vector3(1, 2, 3), 4);
    rec->m_ID = coltest::Id(9, 8);
    CSphere over(rec);
    CPrimitive* dup = over.Duplicate();
    EXPECT_NE(dup->GetDataPointer(), static_cast<void*>(rec));
    EXPECT_EQ(std::memcmp(dup->GetDataPointer(), rec, sizeof(CoreSphere)), 0);
    // Changes made through the duplicate must not reach rec, which still reads 9 and 4 afterwards.
    dup->SetID(77, 0);
    static_cast<CSphere*>(dup)->Rec().SetRadius(1);
    EXPECT_EQ(rec->m_ID.GetID(0), 9);
    EXPECT_EQ(rec->GetRadius(), 4);
    over.SetID(5, 1);
    EXPECT_EQ(rec->m_ID.GetID(1), 5) << "an object over a record writes that record";
    delete dup;
    // over still points at this record until the end of the scope, so it must not be used after
    // this line.
    zuFree(rec);
}
