/*
 * Runs the sprite and disc packet kernels on small particle batches and checks the GS register
 * writes they record. A Batch owns the input arrays, two tables wrap the kernels behind one call
 * signature, and RunMember feeds a Batch to a table entry and returns the recorded writes, which
 * the tests compare directly or decode into vertices. Tests pick sprite kernels by their position
 * in the table, so the order of its entries matters. Several tests also look at shared state
 * around a call, such as the work axes, the scratch stack, the print log and zu_gte, and so they
 * set or read it at a fixed point relative to the run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/ee/ee_printf.h"
#include "platform/gs/gs_values.h"
#include "tests/src/game/efct/packets/packets_fixture.h"

namespace {

constexpr float HALF_PI = 1.57079637f;

// The arrays of a batch, every particle alike unless a test changes one.
struct Batch {
    // The velocity entries are one unit in x and half a unit in y and z, so no velocity-aligned
    // kernel starts from a zero or view-axis direction by default.
    explicit Batch(u32 n) : point(n, {0.0f, 0.0f, Z, 1.0f}), sheeta(n, 0.0f), velv(n, {1.0f, 0.5f, 0.5f, 0.0f}),
                            vel(n), diff(n, {-20.0f, -20.0f, 40.0f, 40.0f}), crop(n, {0, 0, 63, 63}),
                            st(n, {0.0f, 0.0f, 1.0f, 1.0f}), rgba(n, 0x80402010u), tex(n, 0x1234u), scale(n, 1.0f),
                            overlap(n, 1), size(n, 30.0f), refraction(n, 1.0f) {
        // vel points into velv of this same object. Copying a Batch would leave the copy pointing
        // at the source's velocities, and growing velv would leave the pointers dangling; tests
        // therefore change velv elements in place.
        for (u32 i = 0; i < n; i++) vel[i] = &velv[i];
    }
    std::vector<zuFVec> point;
    std::vector<float> sheeta;
    std::vector<zuFVec> velv;
    std::vector<zuFVec*> vel;
    // In the four-corner form x and y are the offset of one corner from the particle and z and w
    // the width and height, so {-20, -20, 40, 40} is a square from -20 to 20 around it. With x and
    // y zero, the quartered fan reaches z and w to each side of the centre.
    std::vector<zuFVec> diff;
    std::vector<zuSVec> crop;
    // Texture coordinates of two opposite corners: x, y for the first and z, w for the other.
    // Unlike diff, z and w are not extents.
    std::vector<zuFVec> st;
    std::vector<u32> rgba;
    std::vector<u64> tex;
    std::vector<float> scale;
    std::vector<char> overlap;
    std::vector<float> size, refraction;
};

using Kernel = std::function<void(EfctGifPacket*, Batch&, u32, int)>;
struct Member {
    const char* name;
    Kernel run;
    // True for kernels that write an RGBAQ for each vertex; the false ones write a single RGBAQ
    // per sprite. The expected write counts depend on it.
    bool rotating;
};

// Fits only kernels with exactly this argument order. The two 1s are the S and T wrap modes, fixed
// here, so a test of other modes has to call its kernel directly.
#define VEL_SPRITE(f)                                                                                   \
    [](EfctGifPacket* p, Batch& b, u32 n, int q) {                                                     \
        f(p, b.point.data(), b.sheeta.data(), b.vel.data(), b.diff.data(), b.crop.data(), b.st.data(), \
          b.rgba.data(), n, q, 1, 1, b.tex.data());                                                    \
    }
// Differs from VEL_SPRITE by scale ahead of diff and overlap after rgba. The kernel gets pointers
// into the Batch itself, so what it writes to diff stays visible to the test.
#define VEL_OVERLAP(f)                                                                                  \
    [](EfctGifPacket* p, Batch& b, u32 n, int q) {                                                     \
        f(p, b.point.data(), b.sheeta.data(), b.vel.data(), b.scale.data(), b.diff.data(), b.crop.data(), \
          b.st.data(), b.rgba.data(), b.overlap.data(), n, q, 1, 1, b.tex.data());                      \
    }

// Tests index this table by number: 0 is the plain sprite, 1 the view-axis turn, 2 to 5 the
// velocity kernels, 6 to 10 the overlap kernels. Inserting an entry anywhere but at the end shifts
// those numbers and silently points tests at other kernels.
const std::vector<Member>& SpriteMembers() {
    static const std::vector<Member> m = {
        {"EfctSpritePacketSet",
         [](EfctGifPacket* p, Batch& b, u32 n, int q) {
             // This kernel takes its form as an enum, not an int, and it is the one entry that is
             // also run with the value 2.
             EfctSpritePacketSet(p, b.point.data(), b.diff.data(), b.crop.data(), b.st.data(), b.rgba.data(), n,
                                 static_cast<EfctPRAnimRenderType>(q), 1, 1, b.tex.data());
         },
         false},
        {"EfctViewZRotSpritePacketSet",
         [](EfctGifPacket* p, Batch& b, u32 n, int q) {
             EfctViewZRotSpritePacketSet(p, b.point.data(), b.sheeta.data(), b.diff.data(), b.crop.data(),
                                         b.st.data(), b.rgba.data(), n, q, 1, 1, b.tex.data());
         },
         true},
        {"EfctVelXAxisXRotSpritePacketSet", VEL_SPRITE(EfctVelXAxisXRotSpritePacketSet), true},
        {"EfctVelXAxisZRotSpritePacketSet", VEL_SPRITE(EfctVelXAxisZRotSpritePacketSet), true},
        {"EfctVelZAxisZRotSpritePacketSet", VEL_SPRITE(EfctVelZAxisZRotSpritePacketSet), true},
        {"EfctVelYAxisZRotSpritePacketSet", VEL_SPRITE(EfctVelYAxisZRotSpritePacketSet), true},
        {"EfctOverlapSpritePacketSet",
         [](EfctGifPacket* p, Batch& b, u32 n, int q) {
             // Scale, colour and overlap come before diff here, unlike in the turning overlap
             // kernels, so VEL_OVERLAP cannot serve this entry.
             EfctOverlapSpritePacketSet(p, b.point.data(), b.scale.data(), b.rgba.data(), b.overlap.data(),
                                        b.diff.data(), b.crop.data(), b.st.data(), n, q, 1, 1, b.tex.data());
         },
         false},
        {"EfctViewZRotOverlapSpritePacketSet",
         [](EfctGifPacket* p, Batch& b, u32 n, int q) {
             EfctViewZRotOverlapSpritePacketSet(p, b.point.data(), b.sheeta.data(), b.scale.data(), b.diff.data(),
                                                b.crop.data(), b.st.data(), b.rgba.data(), b.overlap.data(), n, q,
                                                1, 1, b.tex.data());
         },
         true},
        {"EfctVelXAxisXRotOverlapSpritePacketSet", VEL_OVERLAP(EfctVelXAxisXRotOverlapSpritePacketSet), true},
        {"EfctVelXAxisZRotOverlapSpritePacketSet", VEL_OVERLAP(EfctVelXAxisZRotOverlapSpritePacketSet), true},
        {"EfctVelZAxisZRotOverlapSpritePacketSet", VEL_OVERLAP(EfctVelZAxisZRotOverlapSpritePacketSet), true},
    };
    return m;
}

// Discs are described by size and refraction instead of diff, crop and st. Their wrappers ignore
// the int argument, so the form a test passes has no effect on them.
const std::vector<Member>& DiscMembers() {
    static const std::vector<Member> m = {
        {"EfctDistortionPacketSet",
         [](EfctGifPacket* p, Batch& b, u32 n, int) {
             EfctDistortionPacketSet(p, b.point.data(), b.size.data(), b.refraction.data(), b.rgba.data(), n,
                                     b.tex.data(), 1);
         },
         false},
        {"EfctViewZRotDistortionPacketSet",
         [](EfctGifPacket* p, Batch& b, u32 n, int) {
             EfctViewZRotDistortionPacketSet(p, b.point.data(), b.sheeta.data(), b.size.data(), b.refraction.data(),
                                             b.rgba.data(), n, b.tex.data(), 1);
         },
         true},
#define VEL_DISC(f)                                                                                              \
    [](EfctGifPacket* p, Batch& b, u32 n, int) {                                                                \
        f(p, b.point.data(), b.sheeta.data(), b.vel.data(), b.size.data(), b.refraction.data(), b.rgba.data(), n, \
          b.tex.data(), 1);                                                                                     \
    }
        {"EfctVelXAxisXRotDistortionPacketSet", VEL_DISC(EfctVelXAxisXRotDistortionPacketSet), true},
        {"EfctVelXAxisZRotDistortionPacketSet", VEL_DISC(EfctVelXAxisZRotDistortionPacketSet), true},
        {"EfctVelZAxisZRotDistortionPacketSet", VEL_DISC(EfctVelZAxisZRotDistortionPacketSet), true},
    };
    return m;
}

using EfctSprites = EfctPacketTest;

// n is passed apart from the size of the Batch, so a test can ask for 0 particles with valid
// arrays behind the pointers. The Batch is not const because the overlap kernels scale diff in
// place.
EfctPacketResult RunMember(const Member& m, Batch& b, u32 n, int quater) {
    return EfctPacketRun(EfctPacketKind::Scratchpad, [&](EfctGifPacket* p) { m.run(p, b, n, quater); });
}

// These three writes come ahead of the first particle, which is why the tests find a sprite's own
// CLAMP_1 at index 3 and count from 3 writes upward.
const std::vector<int> SETUP_REGS = {GS_CLAMP_1, GS_TEX1_1, GS_PABE};

TEST_F(EfctSprites, NoParticlesWriteOnlyTheSetUpTag) {
    std::vector<Member> all = SpriteMembers();
    all.insert(all.end(), DiscMembers().begin(), DiscMembers().end());
    // 11 sprite kernels and 5 disc kernels. A new table entry has to be counted here too.
    ASSERT_EQ(all.size(), 16u);
    for (const Member& m : all) {
        Batch b(1);
        const EfctPacketResult r = RunMember(m, b, 0, 1);
        ASSERT_EQ(r.Regs(), SETUP_REGS) << m.name;
        // Both wrap fields set to 1: 1 | 1 << 2 = 5.
        EXPECT_EQ(r.writes[0].value, 5u) << m.name;
        EXPECT_EQ(r.writes[1].value, 0x61u) << m.name;
        EXPECT_EQ(r.writes[2].value, 0u) << m.name;
        EXPECT_EQ(r.depthAfter, r.depthBefore) << m.name;
        EXPECT_EQ(EfctSpadStackDepth(), 0) << m.name;
    }
}

// Set-up, the CLAMP_1 tag, then TEX0_1, PRIM and the vertices of the form;
// a sprite beyond the guard band keeps only its CLAMP_1 tag.
TEST_F(EfctSprites, WritesPerSpriteByFormAndTheGuardBand) {
    for (const Member& m : SpriteMembers()) {
        for (int quater : {0, 1, 2}) {
            if (quater == 2 && std::string(m.name) != "EfctSpritePacketSet") continue;
            Batch b(1);
            // TEX0_1 and PRIM make 2 writes. A turned vertex takes RGBAQ, ST and XYZ, so 4 corners
            // give 2 + 4 * 3 = 14 and 10 fan points give 2 + 10 * 3 = 32. Unturned sprites write
            // RGBAQ once: 2 + 1 + 4 * 2 = 11 and 2 + 1 + 10 * 2 = 23.
            const int vertexWrites = m.rotating ? (quater ? 32 : 14) : (quater ? 23 : 11);
            const EfctPacketResult r = RunMember(m, b, 1, quater);
            // The 4 are the three set-up writes and the sprite's CLAMP_1. This has to be an
            // ASSERT, since the fixed indices below would run past the end of a shorter list.
            ASSERT_EQ(r.writes.size(), 4u + vertexWrites) << m.name << " quater " << quater;
            EXPECT_EQ(r.writes[3].reg, GS_CLAMP_1);
            EXPECT_EQ(r.writes[4].reg, GS_TEX0_1);
            EXPECT_EQ(r.writes[4].value, 0x1234u);
            EXPECT_EQ(r.writes[5].reg, GS_PRIM);
            // The low three bits, 5, select a triangle fan, in which each vertex after the second
            // completes a triangle: 4 vertices give 2, 10 give 8.
            EXPECT_EQ(r.writes[5].value, 0x55u);
            EXPECT_EQ(r.prims, quater ? 8u : 2u) << m.name << " quater " << quater;
            EXPECT_EQ(r.depthAfter, r.depthBefore);

            Batch far(1);
            // Three times the guard limit puts the whole sprite outside, not only its centre, as
            // its size is small beside that distance.
            far.point[0].x = 3.0f * GuardX(Z);
            const EfctPacketResult c = RunMember(m, far, 1, quater);
            ASSERT_EQ(c.writes.size(), 4u) << m.name << " quater " << quater;
            EXPECT_EQ(c.writes[3].reg, GS_CLAMP_1);
            EXPECT_EQ(c.prims, 0u);
        }
    }
}

// Partly off the screen but inside the guard band: drawn whole.
TEST_F(EfctSprites, ASpriteAcrossTheScreenEdgeIsDrawnWhole) {
    Batch b(1);
    // The centre sits on the edge itself, so half of the sprite is off the screen. The count stays
    // at the full 4 + 11 = 15 writes.
    b.point[0].x = EdgeX(Z);
    const EfctPacketResult r = RunMember(SpriteMembers()[0], b, 1, 0);
    EXPECT_EQ(r.writes.size(), 15u);
    EXPECT_EQ(r.prims, 2u);
}

// Corners in fan order P0, P3, P1, P2 with their texture corners; the
// unrotated quad lands where the rotating one does at angle 0.
TEST_F(EfctSprites, PlainQuadLayout) {
    Batch b(1);
    // Off-centre and not square, so that swapped axes or a wrong sign would show. The corners are
    // (-10, -6) and (-10 + 40, -6 + 24) = (30, 18).
    b.diff[0] = {-10.0f, -6.0f, 40.0f, 24.0f};
    b.st[0] = {0.125f, 0.25f, 0.5f, 0.75f};
    const EfctPacketResult flat = RunMember(SpriteMembers()[0], b, 1, 0);
    const EfctPacketResult turned = RunMember(SpriteMembers()[1], b, 1, 0);
    const std::vector<PacketVertex> f = VerticesOf(flat), t = VerticesOf(turned);
    ASSERT_EQ(f.size(), 4u);
    ASSERT_EQ(t.size(), 4u);
    // Two opposite corners are enough: the sides run along the axes and all corners share the
    // depth Z, so the other two mix these x and y values and a.q holds for all four.
    const EfctKernelVertex a = Proj({-10.0f, -6.0f, Z, 1.0f}), c = Proj({30.0f, 18.0f, Z, 1.0f});
    const int xs[4] = {a.x, c.x, c.x, a.x}, ys[4] = {a.y, a.y, c.y, c.y};
    const float ss[4] = {0.125f, 0.5f, 0.5f, 0.125f}, ts[4] = {0.25f, 0.25f, 0.75f, 0.75f};
    EXPECT_EQ(flat.Values(GS_RGBAQ).size(), 1u) << "one RGBAQ, the first corner's Q";
    EXPECT_EQ(turned.Values(GS_RGBAQ).size(), 4u);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(XOf(f[k].xyz), xs[k]) << k;
        EXPECT_EQ(YOf(f[k].xyz), ys[k]) << k;
        EXPECT_EQ(f[k].xyz, t[k].xyz) << k;
        EXPECT_FLOAT_EQ(SOf(f[k].st), ss[k] * a.q) << k;
        EXPECT_FLOAT_EQ(TOf(t[k].st), ts[k] * a.q) << k;
        // The low word of RGBAQ is the packed colour and the high word is Q, so the cast drops Q.
        EXPECT_EQ(static_cast<u32>(t[k].rgbaq), 0x80402010u);
    }
}

// The unrotated fan: one Q and one depth, the rim built on the screen from
// the centre and one offset point; S and T mirror one quadrant.
TEST_F(EfctSprites, UnrotatedQuarteredFanIsBuiltOnTheScreen) {
    for (int mode : {1, 2}) {
        Batch b(1);
        b.diff[0] = {0.0f, 0.0f, 30.0f, 20.0f};
        b.st[0] = {0.0f, 0.0f, 0.5f, 0.5f};
        const EfctPacketResult r = RunMember(SpriteMembers()[0], b, 1, mode);
        const std::vector<PacketVertex> v = VerticesOf(r);
        ASSERT_EQ(v.size(), 10u);
        const EfctKernelVertex c = Proj({0.0f, 0.0f, Z, 1.0f}), e = Proj({30.0f, 20.0f, Z, 1.0f});
        // Differences of already projected integer coordinates. The expected rim is the centre
        // plus or minus these, so both sides are exactly symmetric; projecting each rim point
        // separately could round differently.
        const int dx = e.x - c.x, dy = e.y - c.y;
        // Multiples of dx and dy for each vertex: the centre first, then eight rim points around
        // it, then the first rim point again to close the fan.
        const int R[10] = {0, 1, 1, 0, -1, -1, -1, 0, 1, 1}, U[10] = {0, 0, 1, 1, 1, 0, -1, -1, -1, 0};
        for (int k = 0; k < 10; k++) {
            EXPECT_EQ(v[k].xyz, GsXyzValue(c.x + R[k] * dx, c.y + U[k] * dy, c.z)) << k;
            EXPECT_EQ(v[k].reg, GS_XYZ2);
            // The centre lines take the z, w texture corner (0.5) and the outer edges the x, y
            // corner (0), on both sides alike. A quarter of the image is thus mirrored into the
            // other three.
            EXPECT_FLOAT_EQ(SOf(v[k].st), (R[k] ? 0.0f : 0.5f) * c.q) << k;
            EXPECT_FLOAT_EQ(TOf(v[k].st), (U[k] ? 0.0f : 0.5f) * c.q) << k;
        }
    }
}

// The rotating fan kicks a triangle only when both its rim points pass the
// guard band; the closing vertex repeats the first rim vertex.
TEST_F(EfctSprites, RotatingQuarteredFanLosesOnlyTheTrianglesOutside) {
    const Member& m = SpriteMembers()[1];
    {
        Batch b(1);
        // The rim points lie at twice the guard limit while the centre stays inside, so the sprite
        // is not dropped as a whole. All 4 + 32 = 36 writes appear, but with XYZ3, which stores a
        // vertex without drawing.
        b.diff[0] = {0.0f, 0.0f, 2.0f * GuardX(Z), 2.0f * GuardY(Z)};
        const EfctPacketResult r = RunMember(m, b, 1, 1);
        ASSERT_EQ(r.writes.size(), 36u);
        EXPECT_EQ(r.Values(GS_XYZ2).size(), 0u);
        EXPECT_EQ(r.Values(GS_XYZ3).size(), 10u);
        EXPECT_EQ(r.prims, 0u);
    }
    Batch b(1);
    b.point[0].x = GuardX(Z) - 10.0f;   // the +right side leaves the band
    // With the centre 10 inside the limit and a reach of 20, the right side ends up 10 outside
    // while the middle and left points stay inside.
    b.diff[0] = {0.0f, 0.0f, 20.0f, 5.0f};
    const EfctPacketResult r = RunMember(m, b, 1, 1);
    const std::vector<PacketVertex> v = VerticesOf(r);
    ASSERT_EQ(v.size(), 10u);
    // Vertices 1, 2, 8 and 9 are on the right side, outside. Vertex 3 is inside, but its triangle
    // also uses vertex 2, so it does not draw. Vertices 4 to 7 each have an inside neighbour
    // before them and draw, which gives the 4 triangles.
    const int want[10] = {GS_XYZ3, GS_XYZ3, GS_XYZ3, GS_XYZ3, GS_XYZ2,
                          GS_XYZ2, GS_XYZ2, GS_XYZ2, GS_XYZ3, GS_XYZ3};
    for (int k = 0; k < 10; k++) EXPECT_EQ(v[k].reg, want[k]) << k;
    EXPECT_EQ(r.prims, 4u);
    EXPECT_EQ(v[9].xyz, v[1].xyz);
    EXPECT_EQ(v[9].st, v[1].st);
    EXPECT_EQ(v[9].rgbaq, v[1].rgbaq);
}

TEST_F(EfctSprites, VelocityAxesTable) {
    const struct {
        int member;   // index in SpriteMembers
        zuFVec vel;
        float theta;
        // Expected axes after the turn by theta. For velocity (5, 0, 0) on entry 3, angle 0 gives
        // right (1, 0, 0) and up (0, -1, 0); a quarter turn makes right the old up, (0, -1, 0),
        // and up the negated old right, (-1, 0, 0). The length 5 drops out, so direction alone
        // counts.
        zuFVec right, up;
    } cases[] = {
        {2, {1, 0, 0, 0}, 0, {1, 0, 0, 0}, {0, -1, 0, 0}},
        {3, {1, 0, 0, 0}, 0, {1, 0, 0, 0}, {0, -1, 0, 0}},
        {5, {0, 1, 0, 0}, 0, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {4, {0, 0, 1, 0}, 0, {0, 1, 0, 0}, {1, 0, 0, 0}},
        {4, {0, 0, -1, 0}, 0, {0, 1, 0, 0}, {-1, 0, 0, 0}},
        {3, {5, 0, 0, 0}, HALF_PI, {0, -1, 0, 0}, {-1, 0, 0, 0}},
        {5, {0, 2, 0, 0}, HALF_PI, {0, 1, 0, 0}, {-1, 0, 0, 0}},
        // Zero velocity: the sprite collapses onto the particle, or onto a
        // line along (cos, 0, 0) for the normal-aligned mode.
        {2, {0, 0, 0, 0}, 0.5f, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {3, {0, 0, 0, 0}, 0.5f, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {5, {0, 0, 0, 0}, 0.5f, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {4, {0, 0, 0, 0}, 0.5f, {std::cos(0.5f), 0, 0, 0}, {0, 0, 0, 0}},
        // Along the view axis: a line along right, along up.
        {2, {0, 0, 3, 0}, 0, {0, 0, 1, 0}, {0, 0, 0, 0}},
        {5, {0, 0, 3, 0}, 0, {0, 0, 0, 0}, {0, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        Batch b(1);
        b.velv[0] = c.vel;
        b.sheeta[0] = c.theta;
        // Run for its side effect: the kernel leaves the axes of the particle in the shared work
        // area. They are read straight afterwards, as another run can replace them.
        RunMember(SpriteMembers()[c.member], b, 1, 0);
        const EfctBasicAnimRenderWork& w = *EfctBasicAnimRenderGetWork();
        const std::string what = std::string(SpriteMembers()[c.member].name) + " vel (" + std::to_string(c.vel.x) +
                                 ", " + std::to_string(c.vel.y) + ", " + std::to_string(c.vel.z) + ") theta " +
                                 std::to_string(c.theta);
        // A tolerance is needed because the cosine of the float HALF_PI is not exactly zero.
        EXPECT_NEAR(w.right.x, c.right.x, 1e-6f) << what;
        EXPECT_NEAR(w.right.y, c.right.y, 1e-6f) << what;
        EXPECT_NEAR(w.right.z, c.right.z, 1e-6f) << what;
        EXPECT_NEAR(w.up.x, c.up.x, 1e-6f) << what;
        EXPECT_NEAR(w.up.y, c.up.y, 1e-6f) << what;
        EXPECT_NEAR(w.up.z, c.up.z, 1e-6f) << what;
    }
    // The plain view-axis turn reads the table: a quarter turn is exact.
    zuFVec right, up, normal;
    // A quarter turn is entry 1024 of the 4096 in the table, where sine and cosine are exactly 1
    // and 0, so the checks below use exact equality.
    EfctSpriteAxes(EFCT_SPRITE_VIEW_Z_ROT, HALF_PI, zuFVec{}, &right, &up, &normal);
    EXPECT_EQ(right.x, 0.0f);
    EXPECT_EQ(right.y, -1.0f);
    EXPECT_EQ(up.x, 1.0f);
    EXPECT_EQ(up.y, 0.0f);
}

// Angles inside one 4096th of a turn give the plain kernel one set of axes;
// the overlap kernel turns by the exact angle.
TEST_F(EfctSprites, ViewZRotStepsByTheTableAndTheOverlapMemberDoesNot) {
    // Both angles fall inside step 100. Equal results need the index to be cut down, as rounding
    // to the nearest step would send them to 100 and 101.
    const float a = 100.2f / EFCT_RAD_TO_TABLE, b = 100.7f / EFCT_RAD_TO_TABLE;
    const auto xyz = [&](int member, float theta) {
        Batch batch(1);
        batch.sheeta[0] = theta;
        // The large size makes the tiny difference in angle, about 0.0008 radians, big enough to
        // reach the packed coordinates.
        batch.diff[0] = {0.0f, 0.0f, 200.0f, 200.0f};
        return RunMember(SpriteMembers()[member], batch, 1, 1).Values(GS_XYZ2);
    };
    EXPECT_EQ(xyz(1, a), xyz(1, b));
    EXPECT_NE(xyz(7, a), xyz(7, b));
}

// Fields out of range stay in their own bits.
TEST_F(EfctSprites, ClampRegionAndModesKeptToTheirFields) {
    Batch b(1);
    b.crop[0] = {-1, 5, 1023, -2};
    // Calls the kernel without the table, whose wrappers always pass 1 for both wrap modes.
    const EfctPacketResult r = EfctPacketRun(EfctPacketKind::Scratchpad, [&](EfctGifPacket* p) {
        EfctSpritePacketSet(p, b.point.data(), b.diff.data(), b.crop.data(), b.st.data(), b.rgba.data(), 1,
                            EFCT_P_R_ANIM_RENDER_TYPE_NORMAL, 5, -1, b.tex.data());
    });
    // Modes keep 2 bits: 5 becomes 1 and -1 becomes 3. Crop values keep 10 bits: -1 becomes 0x3FF
    // and -2 becomes 0x3FE. The register order is x, z, y, w of crop, so 1023 lands at bit 14 and
    // 5 at bit 24.
    const uint64_t want = 1 | 3u << 2 | uint64_t{0x3FF} << 4 | uint64_t{0x3FF} << 14 | uint64_t{5} << 24 |
                          uint64_t{0x3FE} << 34;
    ASSERT_EQ(r.Values(GS_CLAMP_1).size(), 2u);
    // Index 0 is the CLAMP_1 of the set-up; the sprite's own follows it.
    EXPECT_EQ(r.Values(GS_CLAMP_1)[1], want);
}

// Without room for the world-view copy a kernel draws nothing; the first
// refusal is reported.
TEST_F(EfctSprites, AFullScratchStackDrawsNothingAndReportsOnce) {
    // Takes the whole stack, so each kernel's own request in the loop must fail. The pop at the
    // end balances this push.
    ASSERT_NE(EfctPushSPad(EFCT_SPAD_STACK_BYTES), nullptr);
    EePrintfClear();
    for (const Member& m : SpriteMembers()) {
        Batch b(1);
        const EfctPacketResult r = RunMember(m, b, 1, 1);
        // Not even the set-up writes appear, in contrast to a call with 0 particles.
        EXPECT_TRUE(r.writes.empty()) << m.name;
        EXPECT_EQ(r.depthAfter, r.depthBefore) << m.name;
    }
    int reports = 0;
    for (const std::string& line : EePrintfLog())
        if (line.find("nothing drawn") != std::string::npos) reports++;
    // One line for eleven refused calls, so the report is held back across different kernels, not
    // only for repeats of the same one.
    EXPECT_EQ(reports, 1);
    EfctPopSPad();
}

// The velocity, overlap and disc kernels leave the view-screen matrix in
// zu_gte at every call; the plain and ViewZRot sprites only when they draw.
TEST_F(EfctSprites, ViewScreenMatrixLeftInTheEngineMatrix) {
    std::vector<Member> all = SpriteMembers();
    all.insert(all.end(), DiscMembers().begin(), DiscMembers().end());
    for (const Member& m : all) {
        // Reset before each kernel; otherwise the matrix loaded by the previous one would still
        // match and hide a kernel that loads nothing.
        zu_gte = zu_unit_matrix;
        Batch b(1);
        RunMember(m, b, 0, 0);
        const bool loads = std::string(m.name) != "EfctSpritePacketSet" &&
                           std::string(m.name) != "EfctViewZRotSpritePacketSet";
        // Compares the match with the expectation, so a kernel that should leave zu_gte alone
        // fails here if it loads the matrix.
        EXPECT_EQ(std::memcmp(&zu_gte, zuGetViewScreenMatrix(), sizeof(zuMat)) == 0, loads) << m.name;
    }
}

TEST_F(EfctSprites, OverlapCopiesTakeTheirEntriesInOneRun) {
    Batch b(4);
    // Copies per particle. 0 and -1 draw nothing and use up no entries, so particle 0 takes
    // entries 0 and 1 and particle 3 takes 2, 3 and 4: five copies in all.
    b.overlap = {2, 0, -1, 3};
    b.scale = {2.0f, 5.0f, 7.0f, 3.0f};
    // One entry more than the five copies use, to show that the scaling stops after the last copy.
    b.diff.assign(6, {-1.0f, -2.0f, 3.0f, 4.0f});
    b.crop.assign(5, {0, 0, 63, 63});
    b.st.assign(5, {0.0f, 0.0f, 1.0f, 1.0f});
    b.tex = {10, 11, 12, 13, 14};
    b.rgba = {0x80000001u, 0x80000002u, 0x80000003u, 0x80000004u};
    // Numbers the entries through crop.z, which lands in bits 14 to 23 of CLAMP_1, so each copy's
    // tag shows which entry it took.
    for (int k = 0; k < 5; k++) b.crop[k].z = static_cast<short>(k + 1);
    const EfctPacketResult r = RunMember(SpriteMembers()[8], b, 4, 0);
    EXPECT_EQ(r.Values(GS_TEX0_1), (std::vector<uint64_t>{10, 11, 12, 13, 14}));
    const std::vector<uint64_t> clamp = r.Values(GS_CLAMP_1);
    ASSERT_EQ(clamp.size(), 6u);
    for (int k = 0; k < 5; k++) EXPECT_EQ((clamp[k + 1] >> 14) & 0x3FF, k + 1u) << k;
    // Each copy's tag follows its CLAMP_1 tag; copies carry their particle's colour.
    std::vector<u32> colours;
    // Four vertices per copy: 2 * 4 = 8 of the first particle's colour, then 3 * 4 = 12 of the
    // last one's. Colours go by particle, while tex, crop and diff go by copy.
    for (uint64_t v : r.Values(GS_RGBAQ)) colours.push_back(static_cast<u32>(v));
    EXPECT_EQ(colours, (std::vector<u32>{0x80000001u, 0x80000001u, 0x80000001u, 0x80000001u, 0x80000001u,
                                         0x80000001u, 0x80000001u, 0x80000001u, 0x80000004u, 0x80000004u,
                                         0x80000004u, 0x80000004u, 0x80000004u, 0x80000004u, 0x80000004u,
                                         0x80000004u, 0x80000004u, 0x80000004u, 0x80000004u, 0x80000004u}));
    // Scale applied to each diff entry: 2 for particle 0's copies, 3 for particle 3's, and 1 for
    // the unused sixth. The w values become 8, 8, 12, 12, 12, 4.
    const float want[6] = {2, 2, 3, 3, 3, 1};
    for (int k = 0; k < 6; k++) EXPECT_EQ(b.diff[k].w, 4.0f * want[k]) << k;
    // The kernel writes the scaled sizes back into the caller's diff, so a second run on the same
    // arrays scales them again: 4 * 2 * 2 = 16 and 4 * 3 * 3 = 36. Callers must refill diff to get
    // the same size twice.
    RunMember(SpriteMembers()[8], b, 4, 0);
    for (int k = 0; k < 6; k++) EXPECT_EQ(b.diff[k].w, 4.0f * want[k] * want[k]) << "scaled twice " << k;
}

TEST_F(EfctSprites, OverlapLayouts) {
    // Scale 0: every point at the particle.
    Batch z(1);
    // A zero scale does not drop the sprite: all ten vertices are still written, at one position.
    z.scale[0] = 0.0f;
    const std::vector<PacketVertex> v = VerticesOf(RunMember(SpriteMembers()[9], z, 1, 1));
    ASSERT_EQ(v.size(), 10u);
    for (const PacketVertex& p : v) EXPECT_EQ(p.xyz, v[0].xyz);
    // The turned member at angle 0 lays its copy where the unrotated one does.
    Batch a(1), c(1);
    const EfctPacketResult flat = RunMember(SpriteMembers()[6], a, 1, 0);
    const EfctPacketResult turned = RunMember(SpriteMembers()[7], c, 1, 0);
    EXPECT_EQ(flat.Values(GS_XYZ2), turned.Values(GS_XYZ2));
    EXPECT_EQ(flat.Values(GS_RGBAQ).size(), 1u);
    EXPECT_EQ(turned.Values(GS_RGBAQ).size(), 4u);
}

// Every tag closes right after its particle: 200 rotating fans pass through
// the scratchpad halves without one running past its end.
TEST_F(EfctSprites, TwoHundredFansInOneCall) {
    Batch b(200);
    for (u32 i = 0; i < 200; i++) {
        // A grid of 20 by 10 particles, 20 apart, from (-200, -100) to (180, 80).
        b.point[i].x = static_cast<float>(i % 20) * 20.0f - 200.0f;
        b.point[i].y = static_cast<float>(i / 20) * 20.0f - 100.0f;
        b.sheeta[i] = 0.01f * static_cast<float>(i);
    }
    // The accessor returns a reference to a running maximum, so clearing it first makes the checks
    // below measure this call alone.
    EfctPacketHalfMax() = 0;
    const EfctPacketResult r = RunMember(SpriteMembers()[2], b, 200, 1);
    EXPECT_EQ(r.prims, 200u * 8);
    // Each fan costs 33 writes, its CLAMP_1 and the 32 of a turned fan, after the 3 of the set-up.
    // The full 8 triangles per fan also show that none was cut by the guard band.
    EXPECT_EQ(r.writes.size(), 3u + 200 * 33);
    // The lower bound shows that the halves really fill up; without it the upper limit could pass
    // on a nearly empty buffer.
    EXPECT_GE(EfctPacketHalfMax(), 128);
    EXPECT_LE(EfctPacketHalfMax(), 256);
}

}  // namespace
