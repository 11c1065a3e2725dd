// The pairwise tests, one table per family with the answers at ends and
// edges, the table of pairs itself, and zero velocities.
#include <cmath>
#include <memory>

#include "col_fixture.h"

using namespace collision;
using coltest::Near3;

namespace {

// For a point or normal only component 0 is compared with this, so a real expected x must never
// equal it.
constexpr float kAny = -12345.0f;  // field not checked

// One Detect call and its expected answer: stored is the object asked, query is the argument, and
// velocity is read only when swept is set. When hit is false, the fields after it are filler.
struct PairCase {
    const char* what;
    std::shared_ptr<CPrimitive> stored;
    std::shared_ptr<CPrimitive> query;
    bool swept;
    Vector3 velocity;
    bool hit;
    Vector3 point;
    Vector3 normal;
    float dist;
    float ratio;
};

// The shared_ptr is built from a T*, so it destroys the object as a T although it is handed round
// as a CPrimitive.
template <class T, class... A>
std::shared_ptr<CPrimitive> P(A... a) {
    return std::shared_ptr<CPrimitive>(new T(a...));
}

// A wrong hit answer ends the table at that row, since ASSERT_EQ returns from this function, and
// the calling test then goes on with what follows. A wrong point, normal or distance is only noted
// and the later rows still run.
void RunCases(const std::vector<PairCase>& cases) {
    for (const PairCase& c : cases) {
        CResult r;
        // The overload without a velocity is a static overlap test, not a sweep by zero:
        // ZeroVelocityGivesNoHitAndNoNaN expects false from the sweep even where the shapes
        // overlap.
        bool hit = c.swept ? c.stored->Detect(r, *c.query, c.velocity) : c.stored->Detect(r, *c.query);
        ASSERT_EQ(hit, c.hit) << c.what;
        if (!hit) continue;
        EXPECT_EQ(r.m_typePrimitive, c.stored->GetType()) << c.what;
        EXPECT_EQ(r.m_pIdentity, static_cast<const void*>(c.stored->GetDataPointer())) << c.what;
        if (c.point[0] != kAny) {
            EXPECT_TRUE(Near3(r.m_vecPoint, c.point)) << c.what;
        }
        if (c.normal[0] != kAny) {
            EXPECT_TRUE(Near3(r.m_vecNormal, c.normal)) << c.what;
        }
        if (c.dist != kAny) {
            EXPECT_NEAR(r.m_fDist, c.dist, 1e-4f) << c.what;
        }
        if (c.ratio != kAny) {
            EXPECT_NEAR(r.m_fRatio, c.ratio, 1e-5f) << c.what;
        }
    }
}

const Vector3 kNone(kAny, 0, 0);
const Vector3 O(0, 0, 0);

// A right triangle in z = 0 with its front towards +z. Edge 0 lies on y = 0, edge 1 is the slope x
// + y = 4 and edge 2 lies on x = 0, which is how the row names count them.
std::shared_ptr<CPrimitive> Tri() { return P<CTriangle>(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0)); }
std::shared_ptr<CPrimitive> UnitQuad() {
    return P<CQuad>(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0));
}

}  // namespace

// For a sweep, dist is the length travelled and ratio the part of the velocity used: from z = 2
// with velocity -4 the plane is met after 2, ratio 2 / 4 = 0.5. For a static sphere, dist is the
// depth along the normal: radius 1 gives 0.5 with the centre at z = 0.5, and 1.5 at z = -0.5. The
// point for a sphere is where its centre would rest, one radius off the surface, not the contact
// itself.
TEST(CollisionPairs, Polygons) {
    auto pt = [](float x, float y, float z) { return P<CPoint>(Vector3(x, y, z)); };
    auto sp = [](float x, float y, float z, float r) { return P<CSphere>(Vector3(x, y, z), r); };
    // The two sides are not treated alike: a point stopping exactly on the plane misses from the
    // front and hits with ratio 1 from behind, while a full crossing counts only from the front.
    // Edge and corner rows measure from the nearest point of the outline: centre (1.3, 1.4) is
    // (0.3, 0.4) away from corner 2, a distance of 0.5, so radius 0.6 leaves a depth of 0.1.
    RunCases({
        {"point through the face", Tri(), pt(1, 1, 2), true, Vector3(0, 0, -4), true, Vector3(1, 1, 0),
         Vector3(0, 0, 1), 2, 0.5f},
        {"point from the back", Tri(), pt(1, 1, -2), true, Vector3(0, 0, 4), false, kNone, kNone, 0, 0},
        {"point ending on the plane from the front", Tri(), pt(1, 1, 1), true, Vector3(0, 0, -1), false, kNone,
         kNone, 0, 0},
        {"point ending on the plane from the back", Tri(), pt(1, 1, -1), true, Vector3(0, 0, 1), true,
         Vector3(1, 1, 0), kNone, 1, 1},
        {"point crossing exactly on edge 0", Tri(), pt(2, 0, 1), true, Vector3(0, 0, -2), true, Vector3(2, 0, 0),
         kNone, 1, 0.5f},
        {"point crossing beside the face", Tri(), pt(3, 3, 1), true, Vector3(0, 0, -2), false, kNone, kNone, 0, 0},
        {"static sphere on the face", Tri(), sp(1, 1, 0.5f, 1), false, O, true, Vector3(1, 1, 1), Vector3(0, 0, 1),
         0.5f, kAny},
        {"static sphere with its centre behind", Tri(), sp(1, 1, -0.5f, 1), false, O, true, Vector3(1, 1, 1),
         Vector3(0, 0, 1), 1.5f, kAny},
        {"static sphere touching", Tri(), sp(1, 1, 1, 1), false, O, false, kNone, kNone, 0, 0},
        {"static sphere wholly behind", Tri(), sp(1, 1, -1, 1), false, O, false, kNone, kNone, 0, 0},
        {"static sphere on edge 2", Tri(), sp(-0.5f, 1, 0, 1), false, O, true, Vector3(-1, 1, 0),
         Vector3(-1, 0, 0), 0.5f, kAny},
        {"static sphere at a vertex", Tri(), sp(-0.6f, -0.8f, 0, 2), false, O, true, Vector3(-1.2f, -1.6f, 0),
         Vector3(-0.6f, -0.8f, 0), 1, kAny},
        {"moving sphere onto the face", Tri(), sp(1, 1, 3, 1), true, Vector3(0, 0, -4), true, Vector3(1, 1, 1),
         Vector3(0, 0, 1), 2, 0.5f},
        {"moving sphere grazing an edge", Tri(), sp(-0.5f, 1, 3, 1), true, Vector3(0, 0, -4), false, kNone, kNone,
         0, 0},
        {"moving sphere stopping short", Tri(), sp(1, 1, 3, 1), true, Vector3(0, 0, -1), false, kNone, kNone, 0, 0},
        {"quad: point on the diagonal", UnitQuad(), pt(0.5f, 0.5f, 1), true, Vector3(0, 0, -2), true,
         Vector3(0.5f, 0.5f, 0), Vector3(0, 0, 1), 1, 0.5f},
        {"quad: point just outside an edge", UnitQuad(), pt(1.001f, 0.5f, 1), true, Vector3(0, 0, -2), false, kNone,
         kNone, 0, 0},
        {"quad: static sphere", UnitQuad(), sp(0.5f, 0.5f, 0.25f, 0.5f), false, O, true, Vector3(0.5f, 0.5f, 0.5f),
         Vector3(0, 0, 1), 0.25f, kAny},
        // The quad's edges, the closing one (vertex 3 to 0) included, and a corner.
        {"quad: static sphere on the closing edge", UnitQuad(), sp(-0.3f, 0.5f, 0, 0.5f), false, O, true,
         Vector3(-0.5f, 0.5f, 0), Vector3(-1, 0, 0), 0.2f, kAny},
        {"quad: static sphere over edge 1, above the plane", UnitQuad(), sp(1.2f, 0.5f, 0.2f, 0.5f), false, O, true,
         Vector3(1.353553f, 0.5f, 0.353553f), Vector3(0.707107f, 0, 0.707107f), 0.5f - 0.282843f, kAny},
        {"quad: static sphere at corner 2", UnitQuad(), sp(1.3f, 1.4f, 0, 0.6f), false, O, true,
         Vector3(1.36f, 1.48f, 0), Vector3(0.6f, 0.8f, 0), 0.1f, kAny},
        {"quad: static sphere short of edge 1", UnitQuad(), sp(1.6f, 0.5f, 0, 0.5f), false, O, false, kNone, kNone, 0,
         0},
        {"quad: moving sphere", UnitQuad(), sp(0.5f, 0.5f, 2, 0.5f), true, Vector3(0, 0, -3), true,
         Vector3(0.5f, 0.5f, 0.5f), Vector3(0, 0, 1), 1.5f, 0.5f},
    });
}

// The record tests nothing in the table reaches.
TEST(CollisionPairs, PolygonSegments) {
    CoreTriangle t(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0));
    CResult r;
    // Without a velocity the segment itself is the path, from its first end to its second: z = 1
    // to z = -1 crosses the plane half way, hence ratio 0.5 and dist 1.
    ASSERT_TRUE(t.DetectByLine(r, CoreLine(Vector3(1, 1, 1), Vector3(1, 1, -1))));
    EXPECT_TRUE(Near3(r.m_vecPoint, Vector3(1, 1, 0)));
    EXPECT_FLOAT_EQ(r.m_fRatio, 0.5f);
    EXPECT_FLOAT_EQ(r.m_fDist, 1);
    EXPECT_FALSE(t.DetectByLine(r, CoreLine(Vector3(1, 1, -1), Vector3(1, 1, 1))));
    ASSERT_TRUE(t.DetectByLine(r, CoreLine(Vector3(1, 1, -1), Vector3(1, 1, 0))));
    EXPECT_FLOAT_EQ(r.m_fRatio, 1);
    // Moving segment: ends as moving points, the nearer end wins.
    ASSERT_TRUE(t.DetectByLine(r, CoreLine(Vector3(1, 1, 3), Vector3(2, 1, 2)), Vector3(0, 0, -4)));
    // The ends start at z = 3 and z = 2 and move by 4, so they land at ratios 0.75 and 0.5. The
    // second end is first, and its own x of 2 shows in the point.
    EXPECT_TRUE(Near3(r.m_vecPoint, Vector3(2, 1, 0)));
    EXPECT_FLOAT_EQ(r.m_fDist, 2);
    // Ends beside the polygon while the middle sweeps through: not caught.
    EXPECT_FALSE(t.DetectByLine(r, CoreLine(Vector3(-1, 1, 1), Vector3(5, 1, 1)), Vector3(0, 0, -2)));
    // Moving cylinder standing on its axis.
    ASSERT_TRUE(t.DetectByCylinder(r, CoreCylinder(Vector3(1, 1, 3), Vector3(0, 0, 1), 2, 0.5f), Vector3(0, 0, -4)));
    EXPECT_TRUE(Near3(r.m_vecPoint, Vector3(1, 1, 0)));
}

// The point is again the sphere's centre at contact: from y = 3 with radius 1 it stops at y = 1
// after travelling 2. Past an end, the distance to the end point counts: at x = 10.5 the centre is
// 0.5 beyond it and stops at height sqrt(1 - 0.25).
TEST(CollisionPairs, Segments) {
    auto seg = [] { return P<CLine>(Vector3(0, 0, 0), Vector3(10, 0, 0)); };
    auto sp = [](float x, float y, float z, float r) { return P<CSphere>(Vector3(x, y, z), r); };
    RunCases({
        {"moving sphere onto the middle", seg(), sp(5, 3, 0, 1), true, Vector3(0, -4, 0), true, Vector3(5, 1, 0),
         Vector3(0, 1, 0), 2, kAny},
        {"stopping short", seg(), sp(5, 3, 0, 1), true, Vector3(0, -1, 0), false, kNone, kNone, 0, 0},
        {"moving away", seg(), sp(5, 3, 0, 1), true, Vector3(0, 4, 0), false, kNone, kNone, 0, 0},
        {"beyond the end: the end cap is missed", seg(), sp(12, 3, 0, 1), true, Vector3(0, -6, 0), false, kNone,
         kNone, 0, 0},
        {"beyond the end: the end cap is met", seg(), sp(10.5f, 3, 0, 1), true, Vector3(0, -6, 0), true,
         Vector3(10.5f, std::sqrt(0.75f), 0), Vector3(0.5f, std::sqrt(0.75f), 0), 3 - std::sqrt(0.75f), kAny},
        {"along the segment: parallel", seg(), sp(-5, 0, 0, 1), true, Vector3(4, 0, 0), false, kNone, kNone, 0, 0},
        {"parallel, starting beside the end", seg(), sp(12, 0.5f, 0, 1), true, Vector3(-4, 0, 0), false, kNone,
         kNone, 0, 0},
        {"static sphere is not a pair of the table", seg(), sp(5, 1, 0, 2), false, O, false, kNone, kNone, 0, 0},
        // Starting within r of the line: from beyond the end only the cap is met
        // (the point test of the cap sphere: it enters at t = 0.29805)...
        {"starting beside the end, slanting in: the end cap", seg(), sp(12, 0.5f, 0, 1), true,
         Vector3(-4, 0.3f, 0), true, Vector3(10.80781f, 0.58942f, 0), Vector3(0.80781f, 0.58942f, 0), 1.19554f, kAny},
        // ... and a sphere already overlapping the segment's middle meets nothing
        // later, though its path runs through the end cap.
        {"starting on the middle, slanting out past the end", seg(), sp(5, 0.5f, 0, 1), true, Vector3(20, 0.5f, 0),
         false, kNone, kNone, 0, 0},
        {"starting on the middle, moving across", seg(), sp(5, 0.5f, 0, 1), true, Vector3(0, -4, 1), false, kNone,
         kNone, 0, 0},
    });
    CoreLine l(Vector3(0, 0, 0), Vector3(10, 0, 0));
    CResult r;
    // The record answers the static overlap that Detect refuses for a stored segment. The depth is
    // the radius less the distance, 2 - 1 = 1; at distance 2 the sphere only touches, which is a
    // miss.
    ASSERT_TRUE(l.DetectBySphere(r, CoreSphere(Vector3(5, 1, 0), 2)));
    EXPECT_TRUE(Near3(r.m_vecPoint, Vector3(5, 2, 0)));
    EXPECT_TRUE(Near3(r.m_vecNormal, Vector3(0, 1, 0)));
    EXPECT_FLOAT_EQ(r.m_fDist, 1);
    EXPECT_FALSE(l.DetectBySphere(r, CoreSphere(Vector3(5, 2, 0), 2)));
    // The centre lies beyond the start, so the nearest point is the end (0, 0, 0), not the foot on
    // the endless line: the distance is sqrt(1 + 0.25) = 1.118034.
    ASSERT_TRUE(l.DetectBySphere(r, CoreSphere(Vector3(-1, 0.5f, 0), 2)));
    EXPECT_TRUE(Near3(r.m_vecNormal, Vector3(-0.894427f, 0.447214f, 0)));
    EXPECT_NEAR(r.m_fDist, 2 - 1.118034f, 1e-5f);
    float s = 0, t = 0;
    // s and t come back as fractions of the segments' lengths, not as distances: 5 of 10 and 1 of
    // 2. The return value stays squared, 3 x 3 = 9.
    EXPECT_FLOAT_EQ(l.GetSquaredDistance(CoreLine(Vector3(5, 3, -1), Vector3(5, 3, 1)), &s, &t), 9);
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    // A segment sweeping across this one.
    ASSERT_TRUE(l.DetectByLine(r, CoreLine(Vector3(4, 2, -1), Vector3(4, 2, 1)), Vector3(0, -4, 0)));
    EXPECT_NEAR(r.m_fRatio, 0.5f, 1e-5f);
    // The point is the moving segment's first end at the time of contact, hence z = -1; the
    // segments themselves cross at (4, 0, 0).
    EXPECT_TRUE(Near3(r.m_vecPoint, Vector3(4, 0, -1)));
    EXPECT_FALSE(l.DetectByLine(r, CoreLine(Vector3(4, 2, -1), Vector3(4, 2, 1)), Vector3(0, -1, 0)));
}

TEST(CollisionPairs, RoundShapes) {
    auto sp = [](float x, float y, float z, float r) { return P<CSphere>(Vector3(x, y, z), r); };
    auto pt = [](float x, float y, float z) { return P<CPoint>(Vector3(x, y, z)); };
    auto unit = [] { return P<CSphere>(Vector3(0, 0, 0), 1.0f); };
    auto cap = [] { return P<CCapsule>(Vector3(0, 0, 0), Vector3(0, 10, 0), 1.0f); };
    // Centre, axis, full length, radius: the body spans y = -2 to 2, so a sphere of radius 0.5
    // resting on the cap has its centre at y = 2.5.
    auto cyl = [] { return P<CCylinder>(Vector3(0, 0, 0), Vector3(0, 1, 0), 4.0f, 1.0f); };
    // Two static spheres report sqrt(R x R - d x d), with R the sum of the radii and d the
    // distance of the centres: 2 x 2 - 1.5 x 1.5 = 1.75. The capsule row with the same gap reports
    // plain depth instead, 2 - 1.5 = 0.5.
    const float r175 = std::sqrt(1.75f);
    // A moving sphere acts as a point against a shape grown by its radius: from z = 5 against
    // radii 1 + 0.5 it travels 3.5. At the rim the offset (0.3, 0.3) has length 0.424264, which
    // leaves 0.5 - 0.424264. With the centre on the axis there is no single way out, so only the
    // depth is checked there.
    RunCases({
        {"sphere: static overlap", unit(), sp(1.5f, 0, 0, 1), false, O, true, Vector3(r175, 0, 0), Vector3(1, 0, 0),
         r175, kAny},
        {"sphere: static touching", unit(), sp(2, 0, 0, 1), false, O, false, kNone, kNone, 0, 0},
        {"sphere: point arriving", unit(), pt(0, 0, 5), true, Vector3(0, 0, -10), true, Vector3(0, 0, 1),
         Vector3(0, 0, 1), 4, kAny},
        {"sphere: point stopping short", unit(), pt(0, 0, 5), true, Vector3(0, 0, -3), false, kNone, kNone, 0, 0},
        {"sphere: point starting inside", unit(), pt(0, 0, 0.5f), true, Vector3(0, 0, -10), false, kNone, kNone, 0,
         0},
        {"sphere: point leaving", unit(), pt(0, 0, 5), true, Vector3(0, 0, 10), false, kNone, kNone, 0, 0},
        {"sphere: moving sphere", unit(), sp(0, 0, 5, 0.5f), true, Vector3(0, 0, -10), true, Vector3(0, 0, 1.5f),
         Vector3(0, 0, 1), 3.5f, kAny},
        {"capsule: static sphere", cap(), sp(1.5f, 5, 0, 1), false, O, true, Vector3(2, 5, 0), Vector3(1, 0, 0), 0.5f,
         kAny},
        {"capsule: moving sphere", cap(), sp(5, 5, 0, 1), true, Vector3(-5, 0, 0), true, Vector3(2, 5, 0),
         Vector3(1, 0, 0), 3, kAny},
        {"capsule: point onto the end cap", cap(), pt(3, 10.5f, 0), true, Vector3(-6, 0, 0), true,
         Vector3(std::sqrt(0.75f), 10.5f, 0), Vector3(std::sqrt(0.75f), 0.5f, 0), 3 - std::sqrt(0.75f), kAny},
        {"capsule: point along the axis is parallel", cap(), pt(0, 13, 0.5f), true, Vector3(0, -6, 0), false, kNone,
         kNone, 0, 0},
        {"cylinder: side", cyl(), sp(1.2f, 0, 0, 0.5f), false, O, true, Vector3(1.5f, 0, 0), Vector3(1, 0, 0), 0.3f,
         kAny},
        {"cylinder: cap", cyl(), sp(0.5f, 2.3f, 0, 0.5f), false, O, true, Vector3(0.5f, 2.5f, 0), Vector3(0, 1, 0),
         0.2f, kAny},
        {"cylinder: rim", cyl(), sp(1.3f, 2.3f, 0, 0.5f), false, O, true, Vector3(1.353553f, 2.353553f, 0),
         Vector3(0.707107f, 0.707107f, 0), 0.5f - 0.424264f, kAny},
        {"cylinder: beyond the bounding sphere", cyl(), sp(3, 3, 0, 0.5f), false, O, false, kNone, kNone, 0, 0},
        {"cylinder: centre on the axis", cyl(), sp(0, 0, 0, 0.5f), false, O, true, kNone, kNone, 1.5f, kAny},
        {"thin cylinder, big sphere", P<CCylinder>(Vector3(0, 0, 0), Vector3(0, 1, 0), 4.0f, 0.1f),
         sp(2.5f, 0, 0, 3), false, O, true, kNone, Vector3(1, 0, 0), 0.6f, kAny},
        {"cylinder: moving sphere on the side", cyl(), sp(5, 0, 0, 0.5f), true, Vector3(-5, 0, 0), true,
         Vector3(1.5f, 0, 0), Vector3(1, 0, 0), 3.5f, kAny},
        {"cylinder: moving down the axis is parallel", cyl(), sp(0, 5, 0, 0.5f), true, Vector3(0, -4, 0), false,
         kNone, kNone, 0, 0},
        {"cylinder: moving point", cyl(), pt(3, 1, 0), true, Vector3(-4, 0, 0), true, Vector3(1, 1, 0),
         Vector3(1, 0, 0), 2, kAny},
    });
    // Tests nothing in the table reaches.
    CResult r;
    CorePlane pl(Plane(0, 1, 0, 0));
    // A point counts as on the plane within a small tolerance, which lies between the 1e-6
    // accepted here and the 2e-5 refused below; dist is the height above the plane, not zero.
    ASSERT_TRUE(pl.DetectByPoint(r, CorePoint(Vector3(3, 1e-6f, 2))));
    EXPECT_FLOAT_EQ(r.m_fDist, 1e-6f);
    EXPECT_FALSE(pl.DetectByPoint(r, CorePoint(Vector3(3, 2e-5f, 2))));
    CorePoint fixed(Vector3(0, 0, 0));
    ASSERT_TRUE(fixed.DetectBySphere(r, CoreSphere(Vector3(0, 0, 5), 1), Vector3(0, 0, -10)));
    EXPECT_TRUE(Near3(r.m_vecPoint, Vector3(0, 0, 1)));
    // Here the point is the stored side, so the result names it and not the sphere. The sphere's
    // centre stops one radius short, at z = 1.
    EXPECT_EQ(r.m_pIdentity, &fixed.m_ID);
    CoreSphere ball(Vector3(0, 0, 0), 1);
    ASSERT_TRUE(ball.DetectByLine(r, CoreLine(Vector3(0, 0, 5), Vector3(0, 0, -5))));
    EXPECT_TRUE(Near3(r.m_vecPoint, Vector3(0, 0, 1)));
}

// Which pairs do any work; every other pair answers false and leaves the
// result untouched.
TEST(CollisionPairs, TableOfPairs) {
    // Rows and columns of the table are positions in stored and queries, which list the shape
    // types in the same order. Adding or moving a shape means changing both arrays, the table, the
    // bounds of 8 and the tests for q == 4 and q == 5 together.
    std::shared_ptr<CPrimitive> stored[] = {
        Tri(),
        UnitQuad(),
        P<CLine>(Vector3(-5, 0.5f, 0.5f), Vector3(5, 0.5f, 0.5f)),
        P<CCylinder>(Vector3(0, 0, 0.5f), Vector3(1, 0, 0), 4.0f, 1.0f),
        P<CSphere>(Vector3(0.5f, 0.5f, 0.5f), 1.0f),
        P<CPoint>(Vector3(0.5f, 0.5f, 0.5f)),
        P<CCapsule>(Vector3(-2, 0.5f, 0.5f), Vector3(2, 0.5f, 0.5f), 1.0f),
        P<CPlane>(Plane(0, 0, 1, 0)),
    };
    // Queries placed to meet every stored shape near (0.5, 0.5, 0) coming
    // down along z.
    std::shared_ptr<CPrimitive> queries[] = {
        P<CTriangle>(Vector3(0, 0, 0.2f), Vector3(1, 0, 0.2f), Vector3(0, 1, 0.2f)),
        P<CQuad>(Vector3(0, 0, 0.2f), Vector3(1, 0, 0.2f), Vector3(1, 1, 0.2f), Vector3(0, 1, 0.2f)),
        P<CLine>(Vector3(0.5f, 0.5f, 3), Vector3(0.5f, 0.6f, 3)),
        P<CCylinder>(Vector3(0.5f, 0.5f, 3), Vector3(1, 0, 0), 1.0f, 0.2f),
        P<CSphere>(Vector3(0.5f, 0.5f, 0.2f), 0.4f),
        P<CPoint>(Vector3(0.5f, 0.5f, 0.2f)),
        P<CCapsule>(Vector3(0.5f, 0.5f, 3), Vector3(0.6f, 0.5f, 3), 0.2f),
        P<CPlane>(Plane(0, 0, 1, -0.2f)),
    };
    const Vector3 velocity(0, 0, -5);
    // Rows: stored; columns: query; S static, M swept.
    const char* table[8][8] = {
        {"", "", "", "", "SM", "M", "", ""}, {"", "", "", "", "SM", "M", "", ""},
        {"", "", "", "", "M", "", "", ""},   {"", "", "", "", "SM", "M", "", ""},
        {"", "", "", "", "SM", "M", "", ""}, {"", "", "", "", "", "", "", ""},
        {"", "", "", "", "SM", "M", "", ""}, {"", "", "", "", "", "", "", ""},
    };
    for (int s = 0; s < 8; s++)
        for (int q = 0; q < 8; q++) {
            std::string want = table[s][q];
            CResult r;
            // A marker that must survive a false answer, proving that the call left the distance
            // alone. It is set again before the sweep because a static hit overwrites it.
            r.m_fDist = 77;
            bool st = stored[s]->Detect(r, *queries[q]);
            EXPECT_EQ(st, want.find('S') != std::string::npos) << "static " << s << " / " << q;
            if (!st) {
                EXPECT_EQ(r.m_fDist, 77) << "static " << s << " / " << q;
            }
            r.m_fDist = 77;
            // Swept spheres and points start above every stored shape.
            CSphere high_sphere(Vector3(0.5f, 0.5f, 3), 0.4f);
            CPoint high_point(Vector3(0.5f, 0.5f, 3));
            // The sphere and point in queries already overlap some stored shapes, and a sweep that
            // starts inside reports no hit, so those two columns use the raised copies. The
            // reference binds to the object itself, so Detect still sees the derived type.
            const CPrimitive& moving = q == 4 ? high_sphere : q == 5 ? static_cast<const CPrimitive&>(high_point)
                                                                      : *queries[q];
            bool sw = stored[s]->Detect(r, moving, velocity);
            EXPECT_EQ(sw, want.find('M') != std::string::npos) << "swept " << s << " / " << q;
            if (!sw) {
                EXPECT_EQ(r.m_fDist, 77) << "swept " << s << " / " << q;
            }
        }
}

// A zero velocity is no movement: no hit, and no NaN anywhere.
TEST(CollisionPairs, ZeroVelocityGivesNoHitAndNoNaN) {
    // The degenerate polygons must stay at indices 6 and 7, where the last loop looks for them.
    std::shared_ptr<CPrimitive> stored[] = {
        Tri(),
        UnitQuad(),
        P<CLine>(Vector3(0, 0, 0), Vector3(10, 0, 0)),
        P<CCylinder>(Vector3(0, 0, 0), Vector3(0, 1, 0), 4.0f, 1.0f),
        P<CSphere>(Vector3(0, 0, 0), 1.0f),
        P<CCapsule>(Vector3(0, 0, 0), Vector3(0, 10, 0), 1.0f),
        // Degenerate polygons carry a zero normal and meet nothing.
        P<CTriangle>(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)),
        P<CQuad>(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)),
    };
    // One sphere and one point near the stored shapes, and one of each far off. The near sphere
    // overlaps several of them, so the sweep must not fall back on the static answer when the
    // velocity is zero.
    std::shared_ptr<CPrimitive> queries[] = {
        P<CSphere>(Vector3(0.5f, 0.5f, 0), 0.8f), P<CSphere>(Vector3(3, 3, 3), 0.5f),
        P<CPoint>(Vector3(0.5f, 0.5f, 0)), P<CPoint>(Vector3(3, 3, 3))};
    for (auto& s : stored)
        for (auto& q : queries) {
            CResult r;
            // Starts as an ordinary number, so a NaN found afterwards was written by Detect, for
            // instance by normalising a zero-length velocity.
            r.m_fDist = 5;
            EXPECT_FALSE(s->Detect(r, *q, Vector3(0, 0, 0))) << s->GetType() << " / " << q->GetType();
            EXPECT_FALSE(std::isnan(r.m_fDist));
        }
    // Degenerate polygons under every query of their table.
    for (int i = 6; i < 8; i++) {
        CResult r;
        EXPECT_FALSE(stored[i]->Detect(r, *queries[0]));
        EXPECT_FALSE(stored[i]->Detect(r, *P<CPoint>(Vector3(0.5f, 0.5f, 1)), Vector3(0, 0, -2)));
        EXPECT_FALSE(stored[i]->Detect(r, *queries[0], Vector3(0, 0, -2)));
    }
}
