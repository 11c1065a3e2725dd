// Collision debug drawing: what each record emits through the GL layer, the
// step limits of the round shapes, the ring reference axis, and shapes
// recorded into display lists.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "src/maplibs/collision/col_draw.h"
#include "src/maplibs/collision/primitive.h"
#include "zu/sys/zu_memory.h"

namespace {

using collision::Vector3;

// The GL calls of a draw, as a log of primitives with their vertices.
struct Prim {
    unsigned mode;
    std::vector<Vector3> pos, normal;
};
// State persists here as it does in GL: the normal and colour set last stay current. The object is
// also shared by all tests, which is why they assign a fresh Log between draws that must be told
// apart.
struct Log {
    std::vector<Prim> prims;
    std::vector<std::string> calls;   // state and list calls in order
    Vector3 normal;
    float color[3] = {0, 0, 0};
    unsigned next_list = 7;
};
Log gl;

}  // namespace

extern "C" {
// These are the mangled C++ names behind the linker's --wrap prefix, so calls to the GL layer land
// here instead of in GL. They sit in extern "C" because the compiler would otherwise mangle them a
// second time and the linker would find no match.
void __wrap__Z7glBeginj(unsigned mode) { gl.prims.push_back({mode, {}, {}}); }
void __wrap__Z5glEndv() {}
void __wrap__Z11glNormal3fvPKf(const float* n) { gl.normal = Vector3(n[0], n[1], n[2]); }
void __wrap__Z11glVertex3fvPKf(const float* v) {
    // A vertex sent before the first glBegin fails the test here, since back() on an empty vector
    // is undefined. The current normal is stored with each vertex because GL applies whichever
    // normal was set last.
    ASSERT_FALSE(gl.prims.empty());
    gl.prims.back().pos.push_back(Vector3(v[0], v[1], v[2]));
    gl.prims.back().normal.push_back(gl.normal);
}
void __wrap__Z9glColor3ffff(float r, float g, float b) { gl.color[0] = r, gl.color[1] = g, gl.color[2] = b; }
void __wrap__Z8glEnablej(unsigned cap) { gl.calls.push_back("enable " + std::to_string(cap)); }
void __wrap__Z9glDisablej(unsigned cap) { gl.calls.push_back("disable " + std::to_string(cap)); }
// GL answers zero when no list can be had, so a test sets next_list to 0 to play that failure.
unsigned __wrap__Z10glGenListsi(int) { return gl.next_list; }
void __wrap__Z9glNewListjj(unsigned id, unsigned mode) {
    gl.calls.push_back("new " + std::to_string(id) + " " + std::to_string(mode));
}
void __wrap__Z9glEndListv() { gl.calls.push_back("end"); }
void __wrap__Z10glCallListj(unsigned id) { gl.calls.push_back("call " + std::to_string(id)); }
void __wrap__Z13glDeleteListsji(unsigned id, int n) {
    gl.calls.push_back("delete " + std::to_string(id) + " " + std::to_string(n));
}
}

namespace {

using namespace collision;

class ColDraw : public testing::Test {
protected:
    void SetUp() override {
        // The heap has to be set up before the count is taken, because that count is the level
        // TearDown compares against.
        zuInitHeap();
        blocks = zuMemBlockCount();
        gl = Log();
    }
    void TearDown() override { EXPECT_EQ(zuMemBlockCount(), blocks) << "the ring buffer goes back"; }
    static size_t Vertices() {
        size_t n = 0;
        for (const Prim& p : gl.prims) n += p.pos.size();
        return n;
    }
    int blocks = 0;
};

TEST_F(ColDraw, FlatRecordsEmitTheirVerticesInOrder) {
    const Vector3 p[4] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 1), Vector3(0, 0, 1)};
    CoreTriangle tri(p[0], p[1], p[2], Plane(0, -1, 0, 0));
    tri.Draw();
    ASSERT_EQ(gl.prims.size(), 1u);
    EXPECT_EQ(gl.prims[0].mode, 4u);
    EXPECT_EQ(gl.prims[0].pos[2][0], 1.0f);
    EXPECT_EQ(gl.prims[0].normal[1][1], -1.0f);
    EXPECT_EQ(gl.color[0], 1.0f);

    CoreQuad quad(p[0], p[1], p[2], p[3], Plane(0, -1, 0, 0));
    gl = Log();
    quad.Draw();
    ASSERT_EQ(gl.prims[0].pos.size(), 4u);
    EXPECT_EQ(gl.prims[0].mode, 5u);
    // As a strip, the order 0, 1, 3, 2 gives the triangles 0-1-3 and 1-3-2, which together cover
    // the quad. Position 2 must be p[3] = (0, 0, 1); z alone would also fit p[2] = (1, 0, 1), so x
    // is checked too.
    EXPECT_EQ(gl.prims[0].pos[2][2], 1.0f) << "vertices 0, 1, 3, 2";
    EXPECT_EQ(gl.prims[0].pos[2][0], 0.0f);
    gl = Log();
    // SetGeometryLH sends vertices without opening a primitive, so one is put in by hand for them
    // to land in. Its mode 99 is not checked.
    gl.prims.push_back({99, {}, {}});
    quad.SetGeometryLH();
    EXPECT_EQ(gl.prims[0].pos[0][0], 1.0f) << "left-handed: 2, 3, 1, 0";
    EXPECT_EQ(gl.prims[0].pos[3][0], 0.0f);
    EXPECT_EQ(gl.prims[0].pos[3][2], 0.0f);

    gl = Log();
    CoreLine line(Vector3(1, 2, 3), Vector3(1, 2, 13));
    line.Draw();
    EXPECT_EQ(gl.prims[0].mode, 1u);
    EXPECT_EQ(gl.prims[0].pos[1][2], 13.0f);
    EXPECT_FLOAT_EQ(gl.color[0], 0.1f);
    EXPECT_EQ(gl.calls, (std::vector<std::string>{"disable 2896", "enable 2896"})) << "unlit";

    gl = Log();
    CorePoint(Vector3(4, 5, 6)).Draw();
    EXPECT_EQ(gl.prims[0].mode, 0u);
    EXPECT_EQ(gl.prims[0].pos[0][1], 5.0f);
    gl = Log();
    CorePlane(Plane(0, 1, 0, 0)).Draw();
    EXPECT_TRUE(gl.prims.empty());
}

TEST_F(ColDraw, BallStepsAndShape) {
    // Steps are raised to at least 3 around and 2 from pole to pole, so (1, 1) becomes (3, 2),
    // while (8, 3) passes unchanged.
    struct Case {
        int u, v, want_u, want_v;
    } cases[] = {{1, 1, 3, 2}, {6, 6, 6, 6}, {8, 3, 8, 3}};
    for (const Case& c : cases) {
        gl = Log();
        utlBall ball(2.0f, c.u, c.v);
        ball.setPosition(Vector3(10, 0, 0));
        ball.draw();
        ASSERT_EQ(gl.prims.size(), static_cast<size_t>(c.want_u)) << "one strip per segment around";
        for (const Prim& p : gl.prims) {
            EXPECT_EQ(p.mode, 5u);
            // A strip has one vertex at each pole and two on each of the v - 1 rings between them:
            // v = 6 gives 2 + 2 * 5 = 12.
            ASSERT_EQ(p.pos.size(), static_cast<size_t>(2 + 2 * (c.want_v - 1)));
            EXPECT_EQ(p.pos.front()[1], 2.0f) << "from the pole";
            EXPECT_EQ(p.pos.back()[1], -2.0f) << "to the other pole";
            for (size_t i = 0; i < p.pos.size(); i++)
                EXPECT_NEAR(Length(p.pos[i] - Vector3(10, 0, 0)), 2.0f, 1e-5f) << "on the sphere";
        }
    }
    gl = Log();
    CoreSphere(Vector3(0, 0, 0), 1.0f).Draw();
    EXPECT_EQ(gl.prims.size(), 6u) << "6 x 6 steps";
}

TEST_F(ColDraw, CylinderAndCapsuleSteps) {
    // Step counts are held between 3 and 32: 40 comes back as 32, 1 as 3, and 12 stays.
    struct Case {
        int step, want;
    } cases[] = {{40, 32}, {1, 3}, {12, 12}};
    for (const Case& c : cases) {
        utlCylinder cyl(Vector3(0, 1, 0), 4.0f, 1.0f, c.step);
        EXPECT_EQ(cyl.m_numStep, c.want);
        utlCapsule cap(Vector3(0, 0, 0), Vector3(0, 0, 5), 1.0f, c.step);
        EXPECT_EQ(cap.m_numStep, c.want);
    }
    utlCylinder plain;
    EXPECT_EQ(plain.m_typeDraw, 5) << "a drawable type from the start";
    EXPECT_EQ(plain.m_numStep, 16);

    utlCylinder cyl(Vector3(0, 1, 0), 4.0f, 1.0f, 12);
    cyl.setPosition(Vector3(0, 10, 0));
    cyl.draw();
    ASSERT_EQ(gl.prims.size(), 3u) << "two caps, then the side";
    EXPECT_EQ(gl.prims[0].mode, 4u);
    // Twelve steps give 12 separate triangles per cap, 36 vertices. The side repeats its first
    // pair to close, (12 + 1) * 2 = 26, and the first cap lies at y = 10 - 4 / 2 = 8.
    EXPECT_EQ(gl.prims[0].pos.size(), 36u);
    EXPECT_EQ(gl.prims[0].pos[0][1], 8.0f) << "the first cap at centre - height / 2";
    EXPECT_EQ(gl.prims[1].normal[0][1], 1.0f);
    EXPECT_EQ(gl.prims[2].pos.size(), 26u) << "the ring closed";
}

TEST_F(ColDraw, RingReferenceAxis) {
    // Straight down: the z axis is the reference, the ring lies in x-z.
    const Vector3 down(0, -1, 0);
    // A reference parallel to the axis has a zero cross product with it and gives no direction, so
    // a vertical axis cannot use y. The ring starts along x here, and fabs leaves the sign open.
    const Vector3 r0 = utlRingDirection(down, 0, 8, 1.0f);
    EXPECT_NEAR(Length(r0), 1.0f, 1e-6f);
    EXPECT_NEAR(r0[1], 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(r0[0]), 1.0f, 1e-6f);
    for (int k = 0; k < 8; k++) {
        const Vector3 r = utlRingDirection(down, k, 8, 1.0f);
        EXPECT_NEAR(Dot(r, down), 0.0f, 1e-6f);
        EXPECT_NEAR(Length(r), 1.0f, 1e-5f);
    }
    // Step 2 of 8 is 90 degrees, so its direction must be square to that of step 0.
    EXPECT_NEAR(Dot(utlRingDirection(down, 2, 8, 1.0f), r0), 0.0f, 1e-6f) << "a quarter turn";
    // Any other axis takes y as reference.
    const Vector3 x(1, 0, 0);
    EXPECT_NEAR(utlRingDirection(x, 0, 8, 1.0f)[1], 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(utlRingDirection(x, 0, 8, 1.0f)[2]), 1.0f, 1e-6f);
}

TEST_F(ColDraw, CapsuleSideAndEnds) {
    CoreCapsule cap(CoreLine(Vector3(0, 0, 0), Vector3(0, 0, 6)), 1.0f);
    cap.Draw();
    ASSERT_EQ(gl.prims.size(), 1u + 2 * 16) << "the side and two balls of 16 segments";
    // The side is a strip of 16 + 1 pairs, each running from one end to the other, hence z = 6 at
    // index 1.
    EXPECT_EQ(gl.prims[0].pos.size(), 34u);
    EXPECT_EQ(gl.prims[0].pos[1][2], 6.0f);
    EXPECT_EQ(gl.prims[1].pos.size(), 2u + 2 * 7) << "balls of 8 rings from pole to pole";

    gl = Log();
    // Equal end points leave no axis to normalise, and dividing by the zero length would spread
    // NaN into the vertices. The side is left out, and two balls of 8 segments remain.
    utlCapsule dot(Vector3(1, 1, 1), Vector3(1, 1, 1), 2.0f, 8);
    dot.draw();
    ASSERT_EQ(gl.prims.size(), 2u * 8) << "no length: the balls only";
    for (const Prim& p : gl.prims)
        for (const Vector3& v : p.pos) EXPECT_FALSE(std::isnan(v[0]));
}

TEST_F(ColDraw, RecordedShapeCallsItsList) {
    {
        // The inner block ends the ball's life before the calls are compared, because its
        // destructor issues the delete entry.
        utlBall ball(1.0f, 4, 2);
        ball.createDisplayList();
        EXPECT_EQ(ball.m_bCreatedDisplayList, 1);
        EXPECT_EQ(gl.prims.size(), 4u) << "recorded once";
        // Only the primitives are cleared; the call log keeps its recording entries for the
        // comparison below.
        gl.prims.clear();
        ball.draw();
        ball.draw();
        EXPECT_TRUE(gl.prims.empty()) << "replayed, not emitted again";
    }
    EXPECT_EQ(gl.calls, (std::vector<std::string>{"new 7 4864", "end", "call 7", "call 7", "delete 7 1"}));
    gl = Log();
    gl.next_list = 0;
    {
        // Without a list the shape still draws directly, and its destructor has nothing to delete,
        // so the call log stays empty.
        utlBall ball(1.0f, 4, 2);
        ball.createDisplayList();
        EXPECT_EQ(ball.m_bCreatedDisplayList, 0) << "no list to be had";
        ball.draw();
        EXPECT_EQ(gl.prims.size(), 4u);
    }
    EXPECT_TRUE(gl.calls.empty());
}

}  // namespace
