// The software vertex pipeline and the clipping of partly visible primitives,
// read back from the GS record.
#include <array>
#include <cmath>

#include "tests/src/gl/gl_fixture.h"

namespace {

// Draws small primitives through the GL layer and checks what reaches the GS: positions, colours,
// fog, lighting, texture coordinates and the pieces left by clipping. Each test sets GL state,
// calls Draw or its own glBegin/glEnd pair, then uses Prims() or PrimWrites() to run the queued
// work before the record is read. The record accumulates, so loops over cases clear it with
// GsRecordClear first. Both matrices start as the identity, so outside the sprite test a vertex
// position is a clip coordinate and the visible range is -1 to 1 on each axis.
class GlPipe : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // This must follow the base SetUp, which creates the GL context whose matrix stacks are
        // pushed here. It leaves GL_MODELVIEW as the current matrix mode.
        ClipSpace();
    }
    // Fog parameters written over the scene's, once its matrices are fresh.
    void Fog(float a, float b) {
        // The returned matrix is not needed. The call brings the scene's matrices up to date
        // first, so that the two fog values are written last and are the ones in force for the
        // next draw.
        zuGetClipScreenMatrix();
        scene_.fog_a = a;
        scene_.fog_b = b;
    }
};

using V4 = std::array<float, 4>;

// Only x, y and z are passed on, so the fourth element of a V4 is ignored and may be left out of
// an initialiser. Colour, normal and texture coordinate must be set before the call and then hold
// for every vertex.
void Draw(GLenum mode, const std::vector<V4>& v) {
    glBegin(mode);
    for (const V4& p : v) glVertex3f(p[0], p[1], p[2]);
    glEnd();
}

// Counts writes to the PRIM register, not primitives drawn: a packet whose vertices are all held
// back still counts as one while Prims() is empty. The record is not cleared, so earlier draws are
// included.
int PrimWrites() {
    TaskPause();
    TaskStart();
    int n = 0;
    // Privileged registers are numbered separately, so they are left out before the register
    // number is compared.
    for (const GsWrite& w : GsRecordCurrent().writes) n += !w.priv && w.reg == GS_PRIM;
    return n;
}

TEST_F(GlPipe, PositionsAndColoursReachTheScreen) {
    struct Case {
        bool textured;
        V4 color;
        std::array<int, 4> rgba;
    };
    // Untextured red, green and blue scale by 255, textured ones by 128, and alpha by 128 in both
    // cases. Results are truncated and clamped to a byte: 0.5 x 255 = 127.5 gives 127, 1.5 x 128
    // gives 192, an alpha of 3 x 128 = 384 gives 255, and -1 gives 0.
    const Case cases[] = {
        {false, {1, 1, 1, 1}, {255, 255, 255, 128}},
        {true, {1, 1, 1, 1}, {128, 128, 128, 128}},
        {false, {0.5f, 3, -1, 3}, {127, 255, 0, 255}},
        {true, {1.5f, 3, -1, 0.25f}, {192, 255, 0, 32}},
    };
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(-1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rgba[0]);
        GsRecordClear();
        if (c.textured) glEnable(GL_TEXTURE_2D);
        else glDisable(GL_TEXTURE_2D);
        glColor4f(c.color[0], c.color[1], c.color[2], c.color[3]);
        Draw(GL_TRIANGLES, {{0, 0, 0}, {0.5f, 0, 0}, {0, -0.25f, 0.5f}});
        std::vector<GsPrim> p = Prims();
        ASSERT_EQ(p.size(), 1u);
        // The third vertex is the one with non-zero y and z, so it covers those axes; the second
        // vertex covers x.
        const GsVertex& v = p[0].v[2];
        EXPECT_EQ(v.x, ScreenX(0));
        EXPECT_EQ(v.y, ScreenY(-0.25f));
        EXPECT_EQ((std::array<int, 4>{v.r, v.g, v.b, v.a}), c.rgba);
        EXPECT_EQ(p[0].v[1].x, ScreenX(0.5f));
        const zuMat* cs = zuGetClipScreenMatrix();
        EXPECT_EQ(v.z, static_cast<uint32_t>(0.5f * cs->m[2][2] + cs->m[3][2]));
    }
}

TEST_F(GlPipe, FogIsClampedToAByte) {
    struct Case {
        float a, b;
        int f;
    };
    // For this point the two parameters simply add: 10 + 20 = 30. 300 is clamped to 255, -50 to 0,
    // and 254.9 is truncated to 254 rather than rounded.
    const Case cases[] = {{10, 20, 30}, {300, 0, 255}, {-50, 0, 0}, {254.9f, 0, 254}};
    glEnable(GL_FOG);
    for (const Case& c : cases) {
        GsRecordClear();
        Fog(c.a, c.b);
        Draw(GL_POINTS, {{0, 0, 0}});
        std::vector<GsPrim> p = Prims();
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].v[0].f, c.f) << c.a;
    }
}

TEST_F(GlPipe, LambertLightingUsesTheFirstParallelLightAndTheAmbient) {
    const zuFVector dir{0, 0, -1, 0}, col{0.5f, 0.25f, 1, 0};
    LightSetParallel(0, &dir, &col);
    LightUpdateInfoByScene();
    zuSetAtmosphereAmbient(0.5f, 0.5f, 0.5f);
    glEnable(GL_LIGHTING);
    alignas(16) const float diffuse[4] = {0.8f, 0.8f, 0.8f, 0.5f};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glColor4f(0, 0, 0, 0);   // not used when lit

    // The expected colour is built from the light layer's own matrices, so it follows whatever
    // sign and scale they hold.
    alignas(16) zuFMatrix nlm, lcm;
    LightGetNthNLM(nlm, 0);
    LightGetNthLCM(lcm, 0);
    // Toward the light, and away from it (ambient only: 0.5 x 0.2 x 0.8).
    const V4 normals[2] = {{0, 0, 1}, {0, 0, -1}};
    for (const V4& n : normals) {
        GsRecordClear();
        glNormal3f(n[0], n[1], n[2]);
        Draw(GL_POINTS, {{0, 0, 0}});
        std::vector<GsPrim> p = Prims();
        ASSERT_EQ(p.size(), 1u);
        float d[3];
        // A surface facing the light gives a negative product here, so the clamp keeps values
        // below zero and turns those facing away into zero. The minus sign on c below makes the
        // contribution positive again.
        for (int k = 0; k < 3; k++) d[k] = std::min(n[0] * nlm[0][k] + n[1] * nlm[1][k] + n[2] * nlm[2][k], 0.0f);
        int want[3];
        for (int k = 0; k < 3; k++) {
            float c = d[0] * lcm[0][k] + d[1] * lcm[1][k] + d[2] * lcm[2][k];
            float v = (-c + 0.5f * 0.2f) * 0.8f;
            want[k] = static_cast<int>(std::min(v, 1.0f) * 255.0f);
        }
        EXPECT_EQ((std::array<int, 3>{p[0].v[0].r, p[0].v[0].g, p[0].v[0].b}), (std::array<int, 3>{want[0], want[1], want[2]}));
        // Alpha comes from the diffuse material alone: 0.5 x 128 = 64, although the current
        // colour's alpha is 0.
        EXPECT_EQ(p[0].v[0].a, 64);
        // A fixed number that does not depend on the matrices: 0.08 x 255 = 20.4, truncated to 20.
        if (n[2] < 0) EXPECT_EQ(p[0].v[0].r, 20);
        else EXPECT_GT(p[0].v[0].b, p[0].v[0].r) << "the light is bluer than red";
    }
}

TEST_F(GlPipe, DistanceToAlphaFadesWithTime) {
    struct Case {
        float t;
        V4 pos;
        int a;
    };
    // A = (1250 t + 150 - d) x 0.3 x 0.02 t, clamped to 0 .. 0.3.
    const Case cases[] = {{0.1f, {0, 0, 0}, 21}, {0.1f, {0.6f, 0.8f, 0}, 21}, {1, {0, 0, 0}, 38}, {0, {0, 0, 0}, 0}};
    glEnable(GL_DISTANCE_TO_ALPHA_PS2);
    glColor4f(1, 0.5f, 0, 1);
    for (const Case& c : cases) {
        GsRecordClear();
        const float center[3] = {0, 0, 0};
        glDistanceToAlpha_PS2(center, c.t);
        Draw(GL_POINTS, {c.pos});
        std::vector<GsPrim> p = Prims();
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].v[0].a, c.a) << c.t;
        // The fade touches alpha only; green stays 0.5 x 255, truncated.
        EXPECT_EQ(p[0].v[0].g, 127);
    }
}

TEST_F(GlPipe, GeneratedAndTransformedTextureCoordinates) {
    // With the point (0.1, 0.2, 0, 1) these planes give s = 0.1 + 0.5 = 0.6, t = 2 x 0.2 = 0.4 and
    // q = 2. The eye-linear case uses the same planes on the moved point, so only s changes, to
    // 0.7.
    alignas(16) const float s_plane[4] = {1, 0, 0, 0.5f}, t_plane[4] = {0, 2, 0, 0}, q_plane[4] = {0, 0, 0, 2};
    glTexGenfv(GL_S, GL_OBJECT_PLANE, s_plane);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, t_plane);
    glTexGenfv(GL_Q, GL_OBJECT_PLANE, q_plane);
    struct Case {
        const char* name;
        GLenum cap;
        V4 normal;
        float s, t, q;
    };
    // A cap of 0 means no generation, so the current texture coordinate passes through. For the
    // sphere map seen straight ahead, the tilted normal moves s to 0.5 - 0.6 / 2 = 0.2, while t
    // stays 0.5 because the normal has no y.
    const Case cases[] = {
        {"copied", 0, {0, 0, 1}, 0.25f, 0.75f, 1},
        {"object planes", GL_OBJECT_LINEAR, {0, 0, 1}, 0.6f, 0.4f, 2},
        {"eye planes of a moved point", GL_EYE_LINEAR, {0, 0, 1}, 0.7f, 0.4f, 2},
        {"sphere map facing", GL_SPHERE_MAP, {0, 0, 1}, 0.5f, 0.5f, 1},
        {"sphere map tilted", GL_SPHERE_MAP, {0.6f, 0, 0.8f}, 0.2f, 0.5f, 1},
    };
    glTexCoord2f(0.25f, 0.75f);
    glMatrixMode(GL_MODELVIEW);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GsRecordClear();
        // Removes the translation of the eye-linear case before the next one.
        glLoadIdentity();
        if (c.cap == GL_EYE_LINEAR) glTranslatef(0.1f, 0, 0);   // eye x = 0.2
        if (c.cap) glEnable(c.cap);
        glNormal3f(c.normal[0], c.normal[1], c.normal[2]);
        // At w = 1 the divide by w leaves S, T and Q as generated.
        if (c.cap == GL_SPHERE_MAP) Draw(GL_POINTS, {{0, 0, 0.5f}});   // seen straight ahead
        else Draw(GL_POINTS, {{0.1f, 0.2f, 0}});
        if (c.cap) glDisable(c.cap);
        std::vector<GsPrim> p = Prims();
        ASSERT_EQ(p.size(), 1u);
        const GsVertex& v = p[0].v[0];
        EXPECT_NEAR(v.s, c.s, 1e-6f);
        EXPECT_NEAR(v.t, c.t, 1e-6f);
        EXPECT_FLOAT_EQ(v.q, c.q);
    }

    // The texture matrix: (S, T, Q, 1) x M.
    GsRecordClear();
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    // The scale is called last but applies first: 0.25 x 2 + 0.25 = 0.75 for S, while T keeps its
    // 0.75.
    glTranslatef(0.25f, 0, 0);
    glScalef(2, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_MATRIX);
    Draw(GL_POINTS, {{0, 0, 0}});
    std::vector<GsPrim> p = Prims();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_FLOAT_EQ(p[0].v[0].s, 0.75f);
    EXPECT_FLOAT_EQ(p[0].v[0].t, 0.75f);
}

TEST_F(GlPipe, SpritesArePlacedInPixelsWithTexelCoordinates) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(-1));
    glBegin(GL_SPRITE_PS2);
    glTexCoord2i(3, 5);
    glVertex3f(0, 0, 100);
    glTexCoord2i(19, 21);
    glVertex3f(16, 16, 100);
    glEnd();
    std::vector<GsPrim> p = Prims();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].prim & 7, GS_PRIM_SPRITE);
    EXPECT_EQ((p[0].prim >> 8) & 1, 1) << "UV addressing";
    // Sprite positions skip the matrices: x is (2048 - 320 - 0.5) x 16, and 16 pixels further
    // right adds 256. Depth is passed through unchanged, and texels are written in sixteenths.
    EXPECT_EQ(p[0].v[0].x, 27640);
    EXPECT_EQ(p[0].v[1].x, 27896);
    EXPECT_EQ(p[0].v[0].y, 29176) << "(2048 - 224 - 0.5) x 16";
    EXPECT_EQ(p[0].v[0].z, 100u);
    EXPECT_EQ(p[0].v[0].u, 3 * 16);
    EXPECT_EQ(p[0].v[1].v, 21 * 16);
}

TEST_F(GlPipe, WhollyOutsideBatchesAreDroppedAndPartlyOutsideOnesHeldBack) {
    const std::vector<V4> beyond = {{3, 0, 0}, {4, 0.5f, 0}, {5, 0, 0}};
    // With this stage off, no cut pieces are sent, so the record shows only what the main packet
    // draws. The clipping tests further down leave the stage at its initial setting.
    glDisable(GL_SOFT_SCISSOR_PS2);
    Draw(GL_TRIANGLE_STRIP, beyond);
    EXPECT_EQ(PrimWrites(), 0) << "no packet at all";
    Draw(GL_TRIANGLES, beyond);
    // The strip before it added no write, so the total is still one without clearing the record.
    EXPECT_EQ(PrimWrites(), 1) << "a triangle list is still sent";
    EXPECT_TRUE(Prims().empty()) << "with ADC on its third vertex";

    // Inside the strip's guard band: drawn whole by the main packet, the
    // GS clips it.
    Draw(GL_TRIANGLE_STRIP, {{0, 0, 0}, {2, 0, 0}, {0, 0.5f, 0}});
    std::vector<GsPrim> p = Prims();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].v[1].x, ScreenX(2));

    // A partly visible triangle needs the scissor stage.
    GsRecordClear();
    Draw(GL_TRIANGLES, {{0, 0, 0}, {3, 0, 0}, {0, 0.5f, 0}});
    EXPECT_TRUE(Prims().empty());
}

// ---- clipping against a reference ----------------------------------------

const float kPlanes[6][4] = {{0, 0, 1, 1}, {1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, 1}};

// Sutherland-Hodgman on a polygon of clip-space points (w = 1).
std::vector<V4> ReferenceClip(std::vector<V4> poly) {
    // Each pass cuts the polygon by one plane and feeds the next. A point exactly on a plane
    // counts as inside, and a polygon that becomes empty stays empty.
    for (const auto& pl : kPlanes) {
        std::vector<V4> out;
        for (size_t i = 0; i < poly.size(); i++) {
            V4 a = poly[i], b = poly[(i + 1) % poly.size()];
            float da = pl[0] * a[0] + pl[1] * a[1] + pl[2] * a[2] + pl[3];
            float db = pl[0] * b[0] + pl[1] * b[1] + pl[2] * b[2] + pl[3];
            if (da >= 0) out.push_back(a);
            if ((da >= 0) != (db >= 0)) {
                // The ends lie on different sides here, so the divisor cannot be zero. From x = 0
                // to x = 3 against the right face, da = 1 and db = -2, so t = 1/3 and the cut is
                // at x = 1.
                float t = da / (da - db);
                out.push_back({a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, 1});
            }
        }
        poly = out;
    }
    return poly;
}

// Area in clip units of x and y.
double PolygonArea(const std::vector<V4>& p) {
    // The shoelace sum over x and y; the absolute value makes winding irrelevant, and an empty
    // polygon gives 0.
    double s = 0;
    for (size_t i = 0; i < p.size(); i++) {
        const V4 &a = p[i], &b = p[(i + 1) % p.size()];
        s += static_cast<double>(a[0]) * b[1] - static_cast<double>(b[0]) * a[1];
    }
    return std::fabs(s) / 2;
}

double PiecesArea(const std::vector<GsPrim>& prims) {
    double s = 0;
    for (const GsPrim& p : prims) {
        std::vector<V4> t;
        for (int i = 0; i < 3; i++) t.push_back({GlTest::ClipX(p.v[i]), GlTest::ClipY(p.v[i]), 0, 1});
        // Areas are added piece by piece, so opposite windings cannot cancel and overlapping
        // pieces would make the sum too large.
        s += PolygonArea(t);
    }
    return s;
}

TEST_F(GlPipe, PartlyVisibleTrianglesAreCutToTheReferenceShape) {
    struct Case {
        const char* name;
        GLenum mode;
        std::vector<V4> tri;
        size_t pieces;
    };
    // Counts follow from cutting triangle by triangle, not as one polygon. Across two faces, the
    // right face leaves two triangles, which the top face cuts into two pieces and one, so three
    // cover what is a plain square. With a corner on the face, the cut falls on that corner, so
    // one of the two pieces has no area.
    const Case cases[] = {
        {"one vertex beyond the near face", GL_TRIANGLES, {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, -3}}, 2},
        {"the same under a strip", GL_TRIANGLE_STRIP, {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, -3}}, 2},
        {"two vertices beyond the left face", GL_TRIANGLES, {{-3, 0, 0}, {-3, 0.5f, 0}, {0.5f, 0.25f, 0}}, 1},
        {"a strip leaving its guard band", GL_TRIANGLE_STRIP, {{0, 0, 0}, {4, 0, 0}, {0, 0.5f, 0}}, 2},
        {"across two faces", GL_TRIANGLES, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, 3},
        {"a corner on the right face", GL_TRIANGLES, {{1, 0, 0}, {3, 0.5f, 0}, {0, 0.5f, 0}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GsRecordClear();
        Draw(c.mode, c.tri);
        std::vector<GsPrim> p = Prims();
        EXPECT_EQ(p.size(), c.pieces);
        std::vector<V4> ref = ReferenceClip(c.tri);
        // Equal area, together with the bounds checked below, stands in for comparing vertices,
        // whose order and split may differ. The tolerance absorbs GS positions being stored in
        // sixteenths of a pixel.
        EXPECT_NEAR(PiecesArea(p), PolygonArea(ref), 2e-3);
        for (const GsPrim& q : p)
            for (int i = 0; i < 3; i++) {
                EXPECT_LE(std::fabs(ClipX(q.v[i])), 1.0f + 1e-3f);
                EXPECT_LE(std::fabs(ClipY(q.v[i])), 1.0f + 1e-3f);
            }
    }
}

TEST_F(GlPipe, PartlyVisibleLinesAreCutAtTheFace) {
    struct Case {
        const char* name;
        GLenum mode;
        std::vector<V4> line;
        std::vector<std::array<float, 2>> drawn;   // x of each end of each drawn line
    };
    // Each segment is cut on its own: the strip -2, 0, 2 yields -1 to 0 and 0 to 1, with the
    // middle vertex ending one line and starting the next.
    const Case cases[] = {
        {"inside to beyond the right face", GL_LINES, {{0, 0, 0}, {3, 0, 0}}, {{0, 1}}},
        {"beyond the left face to inside", GL_LINE_STRIP, {{-3, 0, 0}, {0.5f, 0, 0}}, {{-1, 0.5f}}},
        {"wholly behind one face", GL_LINES, {{2, 0, 0}, {3, 0, 0}}, {}},
        // A segment starting on the face keeps its start and loses the rest.
        {"from on the face outward", GL_LINES, {{1, 0, 0}, {2, 0, 0}}, {{1, 1}}},
        {"a strip in and out", GL_LINE_STRIP, {{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}}, {{-1, 0}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GsRecordClear();
        Draw(c.mode, c.line);
        std::vector<GsPrim> p = Prims();
        // Has to stop the test on a mismatch, because the loop below indexes c.drawn by the number
        // of lines drawn.
        ASSERT_EQ(p.size(), c.drawn.size());
        for (size_t i = 0; i < p.size(); i++) {
            EXPECT_NEAR(ClipX(p[i].v[0]), c.drawn[i][0], 1e-3f);
            EXPECT_NEAR(ClipX(p[i].v[1]), c.drawn[i][1], 1e-3f);
        }
    }
}

TEST_F(GlPipe, AnOverfullPiecePacketIsDroppedAndTheMainOneStillSent) {
    // Triangles far larger than the view volume, each cut by every face into
    // 14 pieces: ten of them are more than the piece buffer holds.
    std::vector<V4> tris;
    // Every vertex is outside the volume, but no single face has all three beyond it, so the batch
    // is not rejected as wholly outside. Ten triangles would need 10 x 14 = 140 pieces.
    for (int i = 0; i < 10; i++) {
        tris.push_back({-40, -30, -50});
        tris.push_back({45, -35, 0});
        tris.push_back({0, 50, 40});
    }
    Draw(GL_TRIANGLES, tris);
    EXPECT_EQ(PrimWrites(), 1) << "the main packet only";
    // The piece packet is dropped whole rather than shortened, and the main packet holds these
    // triangles back, so nothing is drawn.
    EXPECT_TRUE(Prims().empty());

    GsRecordClear();
    Draw(GL_TRIANGLES, {tris[0], tris[1], tris[2]});
    EXPECT_EQ(Prims().size(), 14u) << "one such triangle fits";
}

}  // namespace
