/*
 * Checks the base that collision queries rest on, from choosing the test for a pair of primitives
 * to collecting the results and the geometry beneath. Detect fills a CResult, and a CResultGroup
 * gathers such results, tracks the nearest and farthest while they are pushed, and orders them
 * only when Sort is called. Most group tests skip detection and push hand-made results, so that
 * the distances and identities are known exactly. The remaining tests cover the nearest point on a
 * segment, the splitting of polygons into triangles, and matrix and plane transforms.
 */
#include <cmath>

#include "col_fixture.h"

using namespace collision;
using coltest::Near3;

namespace {

// Builds a result from a distance and an identity alone. The identity is kept as a pointer, so the
// caller's object must outlive the result and the group that is asked for its ID.
CResult WithDist(float d, int id_word, const CIdentity* id) {
    CResult r;
    r.m_fDist = d;
    r.m_pIdentity = id;
    (void)id_word;
    return r;
}

}  // namespace

// The stored primitive is `this`: a triangle asked with a sphere runs the
// triangle's sphere test; the sphere asked with the triangle has no test.
TEST(CollisionFramework, DispatchRunsTheStoredPrimitivesTest) {
    CTriangle tri(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0));
    CSphere sphere(Vector3(1, 1, 0.5f), 1);
    CResult r;
    // The cast selects the overload taking a CPrimitive, which has to find the matching test at
    // run time. The sphere's centre is 0.5 above the triangle's plane z = 0, hence the distance.
    ASSERT_TRUE(tri.Detect(r, static_cast<const CPrimitive&>(sphere)));
    EXPECT_EQ(r.m_typePrimitive, cpTrianglePolygon);
    // The result's identity pointer equals the address of the triangle's data record, so the
    // identity sits at the start of that record.
    EXPECT_EQ(r.m_pIdentity, static_cast<const void*>(tri.GetDataPointer()));
    EXPECT_FLOAT_EQ(r.m_fDist, 0.5f);
    CResult none;
    none.m_fDist = 42;
    EXPECT_FALSE(sphere.Detect(none, static_cast<const CPrimitive&>(tri)));
    EXPECT_EQ(none.m_fDist, 42) << "a pair without a test leaves the result alone";
    // The swept form hands the move on unchanged.
    CPoint p(Vector3(1, 1, 2));
    // The point starts at z = 2 and moves by -4, so it meets the plane z = 0 after 2 / 4 = 0.5 of
    // the move.
    ASSERT_TRUE(tri.Detect(r, static_cast<const CPrimitive&>(p), Vector3(0, 0, -4)));
    EXPECT_FLOAT_EQ(r.m_fRatio, 0.5f);
}

TEST(CollisionFramework, ResultGroupNearFarAndOrder) {
    CIdentity a = coltest::Id(5), b = coltest::Id(7);
    CResultGroup g;
    CResult r0 = WithDist(3, 5, &a);
    g.Push(r0);
    EXPECT_EQ(g.m_idxMostNear, 0);
    EXPECT_EQ(g.m_idxMostFar, 0);
    const float more[] = {3, 1, 9, 1};  // equal distances keep the first index
    const CIdentity* ids[] = {&a, &b, &a, &b};
    // The group now holds 3, 3, 1, 9, 1. The nearest is the first 1, at index 2, and the farthest
    // is the 9, at index 3; both are known before Sort runs.
    for (int i = 0; i < 4; i++) {
        CResult r = WithDist(more[i], 0, ids[i]);
        g.Push(r);
    }
    EXPECT_EQ(g.GetResultNum(), 5);
    EXPECT_EQ(g.m_idxMostNear, 2);
    EXPECT_EQ(g.m_idxMostFar, 3);
    g.Sort();
    // Stable: the two results at 1 keep their push order.
    EXPECT_EQ(&g.GetNear(0), &g.m_Results[2]);
    EXPECT_EQ(&g.GetNear(1), &g.m_Results[4]);
    // GetFar counts from the other end of the order table, which is 2, 4, 0, 1, 3 after sorting.
    EXPECT_EQ(&g.GetFar(0), &g.m_Results[3]);
    EXPECT_EQ(g.m_Results[0].m_fDist, 3) << "sorting moves only the order table";
}

TEST(CollisionFramework, EraseResultWithSameIdKeepsTheFirstOfEach) {
    CIdentity i5 = coltest::Id(5), i7 = coltest::Id(7);
    CResultGroup g;
    const CIdentity* ids[] = {&i5, &i7, &i5, &i5, &i7};
    for (int i = 0; i < 5; i++) {
        CResult r = WithDist(static_cast<float>(i), 0, ids[i]);
        g.Push(r);
    }
    // The return value is the number removed, and the survivors close up to the front. Distance 1
    // on the second shows that push 1 was kept and push 4 dropped.
    EXPECT_EQ(g.EraseResultWithSameID(), 3);
    ASSERT_EQ(g.GetResultNum(), 2);
    EXPECT_EQ(g.m_Results[0].GetID(0), 5);
    EXPECT_EQ(g.m_Results[1].GetID(0), 7);
    EXPECT_EQ(g.m_Results[1].m_fDist, 1);
}

// A full group never writes past its table and keeps the nearest results.
TEST(CollisionFramework, ResultGroupCapacityKeepsTheNearest) {
    CResultGroup g;
    // Distances fall from 1000 to 801, so once the group is full each push is nearer than all
    // those held and must displace the farthest. The 128 kept are 801 to 928.
    for (int i = 0; i < 200; i++) {
        CResult r = WithDist(static_cast<float>(1000 - i), 0, nullptr);
        g.Push(r);
    }
    ASSERT_EQ(g.GetResultNum(), CResultGroup::kCapacity);
    EXPECT_EQ(g.GetNear().m_fDist, 801);
    EXPECT_EQ(g.GetFar().m_fDist, 928) << "the farthest kept";
    CResult far = WithDist(5000, 0, nullptr);
    g.Push(far);
    EXPECT_EQ(g.GetFar().m_fDist, 928) << "a farther result is dropped";
    g.Sort();
    EXPECT_EQ(g.GetNear(0).m_fDist, 801);
    EXPECT_EQ(g.GetNear(127).m_fDist, 928);
}

TEST(CollisionFramework, SharedGroupFromNewIsResetEachTime) {
    CResultGroup* g = new CResultGroup;
    CResult r = WithDist(1, 0, nullptr);
    g->Push(r);
    // Both new expressions yield the same object, and constructing it again empties it, so g and h
    // cannot hold separate results. A single delete serves both pointers.
    CResultGroup* h = new CResultGroup;
    EXPECT_EQ(g, h);
    EXPECT_EQ(h->GetResultNum(), 0);
    // The minimum restarts at the largest finite float, so a first ordinary distance can replace
    // it.
    EXPECT_EQ(h->m_fMinDistance, 3.402823466e+38f);
    delete g;
}

TEST(CollisionFramework, IntersectionResultAveragesAndLeavesOutAloneWhenEmpty) {
    CResultGroup g;
    CResult out;
    out.m_fDist = -1;
    g.CalcIntersectionResult(out);
    EXPECT_EQ(out.m_fDist, -1);
    CResult a, b;
    a.m_vecPoint = Vector3(0, 0, 0), a.m_vecNormal = Vector3(1, 0, 0), a.m_fDist = 2;
    b.m_vecPoint = Vector3(2, 0, 0), b.m_vecNormal = Vector3(-1, 0, 0), b.m_fDist = 2;
    g.Push(a);
    g.Push(b);
    g.CalcIntersectionResult(out);
    EXPECT_EQ(out.m_fDist, -1) << "opposite normals cancel: no direction, nothing written";
    CResult c;
    c.m_vecPoint = Vector3(4, 0, 0), c.m_vecNormal = Vector3(0, 1, 0), c.m_fDist = 3;
    g.Push(c);
    // The points average to x = 2, and the x normals cancel, leaving (0, 1, 0). Along that normal
    // a and b contribute nothing and c contributes 3, which over three results gives 1; the plain
    // mean of the distances would be 7 / 3.
    g.CalcIntersectionResult(out);
    EXPECT_TRUE(Near3(out.m_vecPoint, Vector3(2, 0, 0)));
    EXPECT_FLOAT_EQ(out.m_fDist, 1);
    EXPECT_TRUE(Near3(out.m_vecNormal, Vector3(0, 1, 0)));
}

TEST(CollisionFramework, NearestPointOnLine) {
    const Vector3 s(0, 0, 0), e(10, 0, 0);
    // The return value tells where the point falls: -1 at or before the start, 1 at or past the
    // end, 0 strictly between. The nearest point is clamped to the segment, so x = 12 yields the
    // end at 10.
    struct Case {
        Vector3 p;
        int ret;
        Vector3 nearest;
    } cases[] = {
        {Vector3(0, 0, 0), -1, s}, {Vector3(10, 0, 0), 1, e},   {Vector3(-3, 2, 0), -1, s},
        {Vector3(12, 1, 0), 1, e}, {Vector3(4, 5, 0), 0, Vector3(4, 0, 0)},
    };
    for (const Case& c : cases) {
        Vector3 n;
        EXPECT_EQ(CalcNearestPointOnLine(n, c.p, s, e), c.ret);
        EXPECT_TRUE(Near3(n, c.nearest));
    }
}

TEST(CollisionFramework, DivPolygonChecksAndEarClipping) {
    // Declared first so that it is destroyed last, after the store has released its triangles.
    coltest::HeapCheck heap;
    const Vector3 tri[] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
    const Vector3 quad[] = {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 2, 0), Vector3(0, 2, 0)};
    const Vector3 bent[] = {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 2, 1), Vector3(0, 2, 0)};
    // The corner (1, 1, 0) lies inside the line from (4, 0, 0) to (0, 4, 0), which makes the
    // outline concave.
    const Vector3 dart[] = {Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(1, 1, 0), Vector3(0, 4, 0)};
    const Vector3 line[] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)};
    const Vector3 penta[] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0),
                             Vector3(4, 0, 0)};
    EXPECT_TRUE(DivPolygon(coltest::Id(1), tri, 3).IsConvex());
    EXPECT_TRUE(DivPolygon(coltest::Id(1), quad, 4).IsConvex());
    EXPECT_FALSE(DivPolygon(coltest::Id(1), dart, 4).IsConvex());
    EXPECT_TRUE(DivPolygon(coltest::Id(1), quad, 4).IsPlanar());
    EXPECT_FALSE(DivPolygon(coltest::Id(1), bent, 4).IsPlanar());
    EXPECT_FALSE(DivPolygon(coltest::Id(1), line, 3).IsValid());
    // Five collinear vertices pass as valid although three do not, so the division itself has to
    // cope with them.
    EXPECT_TRUE(DivPolygon(coltest::Id(1), penta, 5).IsValid());

    CPrimitiveGroup store;
    // An outline of n vertices gives n - 2 triangles. Each call returns only what it added, while
    // the store accumulates: 2 + 1 + 2 = 5.
    EXPECT_EQ(DivPolygon(coltest::Id(9, 2), quad, 4).DivideTriangle(&store), 2);
    EXPECT_EQ(DivPolygon(coltest::Id(9, 2), tri, 3).DivideTriangle(&store), 1);
    EXPECT_EQ(DivPolygon(coltest::Id(9, 2), dart, 4).DivideTriangle(&store), 2);
    ASSERT_EQ(store.GetPrimitiveNum(), 5);
    EXPECT_EQ(store.GetPrimitivePtr(4)->GetID(1), 2) << "triangles carry the polygon's identity";
    // Collinear vertices leave no ear: the division stops instead of
    // walking past the list.
    EXPECT_EQ(DivPolygon(coltest::Id(1), penta, 5).DivideTriangle(&store), 0);
}

// Row-vector transforms: a plane moved by a matrix keeps every moved point's
// distance; both inverses undo their matrix.
TEST(CollisionFramework, MatrixAndPlaneTransforms) {
    Matrix4 m;
    m.SetRotateXYZ(0.3f, -1.1f, 0.7f);
    m.Trans() = Vector4(5, -2, 9, 1);
    const Vector3 p(1, 2, 3);
    Plane pl(Normalize(Vector3(1, 2, -1)), Vector3(0, 1, 0));
    Plane moved = pl;
    moved.ApplyMatrix(m);
    EXPECT_NEAR(moved.GetDistance(m.TransformPoint(p)), pl.GetDistance(p), 1e-4f);
    EXPECT_NEAR(Length(moved.GetNormal()), 1, 1e-5f);
    Matrix4 inv = m;
    // Inverse is applied to a matrix of rotation and translation only; the scaled matrix below
    // goes through InverseTrue.
    inv.Inverse();
    EXPECT_TRUE(Near3(inv.TransformPoint(m.TransformPoint(p)), p));
    Matrix4 scaled = m;
    scaled *= 2.0f;
    // Scaling the matrix also scales its corner element, which must be 1 again for points to keep
    // w = 1.
    scaled[3][3] = 1;
    Matrix4 full = scaled;
    full.InverseTrue();
    EXPECT_TRUE(Near3(full.TransformPoint(scaled.TransformPoint(p)), p));
    Matrix3 r;
    r.SetRotate(1.5707963f, Vector3(0, 0, 1));
    // With row vectors, row 0 is where the x axis goes, and a quarter turn about z takes it to y.
    EXPECT_TRUE(Near3(r[0], Vector3(0, 1, 0)));
}
