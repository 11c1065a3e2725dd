// GL context: matrix stacks, projections and the GS register packet.
#include <cmath>

#include "tests/src/gl/gl_fixture.h"

namespace {

using GlState = GlTest;

struct M16 {
    float f[16];
};

M16 Get(GLenum pname) {
    M16 m{};
    glGetFloatv(pname, m.f);
    return m;
}

M16 Of(const zuMat& z) {
    M16 m;
    std::memcpy(m.f, z.m, sizeof m.f);
    return m;
}

void ExpectMatrix(const M16& got, const M16& want) {
    for (int i = 0; i < 16; i++) EXPECT_NEAR(got.f[i], want.f[i], 1e-5f) << "element " << i;
}

const M16 kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// p (w = 1) through the current model-view matrix.
void Transform(const float p[3], float out[4]) {
    M16 m = Get(GL_MODELVIEW_MATRIX);
    for (int c = 0; c < 4; c++) out[c] = p[0] * m.f[c] + p[1] * m.f[4 + c] + p[2] * m.f[8 + c] + m.f[12 + c];
}

zuMat SceneView() {
    zuMat v = {};
    v.v[0] = {0, 0, -1, 0};
    v.v[1] = {0, 1, 0, 0};
    v.v[2] = {1, 0, 0, 0};
    v.v[3] = {5, 6, 7, 1};
    return v;
}

TEST_F(GlState, EmptyStacksBorrowTheSceneAndPushesAndPopsStayInBounds) {
    zuMat view = SceneView();
    zuSetWorldViewMatrix(&view);
    ExpectMatrix(Get(GL_MODELVIEW_MATRIX), Of(view));
    ExpectMatrix(Get(GL_PROJECTION_MATRIX), Of(*zuGetViewDrawMatrix()));
    ExpectMatrix(Get(GL_TEXTURE_MATRIX), kIdentity);

    // Loads and products on an empty stack would overwrite the scene's
    // matrix: they are ignored.
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    ExpectMatrix(Of(*zuGetWorldViewMatrix()), Of(view));

    glPushMatrix();   // copies the borrowed matrix
    ExpectMatrix(Get(GL_MODELVIEW_MATRIX), Of(view));
    glLoadIdentity();
    ExpectMatrix(Get(GL_MODELVIEW_MATRIX), kIdentity);
    for (int i = 0; i < 5; i++) {   // three fit, two more are ignored
        glPushMatrix();
        glTranslatef(1, 0, 0);
    }
    EXPECT_EQ(gctx.Matrix[0].current_depth, 3);
    EXPECT_FLOAT_EQ(Get(GL_MODELVIEW_MATRIX).f[12], 5.0f) << "the ignored pushes translated the top";
    for (int i = 0; i < 3; i++) glPopMatrix();
    ExpectMatrix(Get(GL_MODELVIEW_MATRIX), kIdentity);
    glPopMatrix();
    ExpectMatrix(Get(GL_MODELVIEW_MATRIX), Of(view));
    glPopMatrix();   // past the bottom: ignored
    EXPECT_EQ(gctx.Matrix[0].current_depth, -1);
    ExpectMatrix(Get(GL_MODELVIEW_MATRIX), Of(view));

    // The texture stack keeps its last entry.
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    EXPECT_EQ(gctx.Matrix[2].current_depth, 0);
    glScalef(2, 2, 2);
    EXPECT_FLOAT_EQ(Get(GL_TEXTURE_MATRIX).f[0], 2.0f);

    glMatrixMode(0x1703);   // not a stack: the mode stays
    EXPECT_EQ(gctx.active_matrix, 2);
    EXPECT_EQ(_gl4zuGetMatrixPtr(0x1703), nullptr);
}

TEST_F(GlState, ProductsActOnPointsBeforeTheMatrixAlreadyThere) {
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(10, 0, 0);
    glRotatef(90, 0, 0, 2);   // the axis is normalised
    glScalef(2, 2, 2);
    const float p[3] = {1, 0, 0};
    float q[4];
    Transform(p, q);   // scaled, then turned to +y, then moved
    EXPECT_NEAR(q[0], 10.0f, 1e-5f);
    EXPECT_NEAR(q[1], 2.0f, 1e-5f);
    EXPECT_NEAR(q[2], 0.0f, 1e-5f);

    const float m[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    glLoadMatrixf(m);
    glRotatef(30, 0, 0, 0);   // a zero axis makes the top the identity
    ExpectMatrix(Get(GL_MODELVIEW_MATRIX), kIdentity);
}

TEST_F(GlState, ProjectionsPutYDown) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 640, 448, 0, -1, 1);
    M16 o = Get(GL_PROJECTION_MATRIX);
    EXPECT_FLOAT_EQ(0 * o.f[5] + o.f[13], -1.0f);
    EXPECT_FLOAT_EQ(448 * o.f[5] + o.f[13], 1.0f);
    EXPECT_FLOAT_EQ(640 * o.f[0] + o.f[12], 1.0f);

    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 100);
    M16 f = Get(GL_PROJECTION_MATRIX);
    // The top right corner of the near plane, (1, 1, -1): x at +1, y at -1,
    // z at -1 of the clip cube.
    float x = f.f[0] - f.f[8], y = f.f[5] - f.f[9], z = -f.f[10] + f.f[14], w = -f.f[11];
    EXPECT_FLOAT_EQ(x / w, 1.0f);
    EXPECT_FLOAT_EQ(y / w, -1.0f);
    EXPECT_FLOAT_EQ(z / w, -1.0f);
    EXPECT_FLOAT_EQ((-100 * f.f[10] + f.f[14]) / 100, 1.0f) << "the far plane at +1";

    // The world-to-clip matrix of a primitive is model-view x projection.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0, 0, -10);
    _setup_matrix();
    EXPECT_FLOAT_EQ(gctx.ShaderTmp.world_clip_matrix[3][3], 10.0f);
    EXPECT_FLOAT_EQ(gctx.ShaderTmp.world_clip_matrix[3][2], -10 * f.f[10] + f.f[14]);
}

TEST_F(GlState, EyePlanesAreTransformedByTheInverseModelView) {
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0, 0, 5);
    alignas(16) const float plane[4] = {0, 0, 1, -5};
    glTexGenfv(GL_T, GL_EYE_PLANE, plane);
    // params x transpose(inverse(MV)): the inverse moves by -5 along z.
    const float* t = gctx.tex_params.plane_strq[1];
    EXPECT_FLOAT_EQ(t[0], 0.0f);
    EXPECT_FLOAT_EQ(t[2], 1.0f);
    EXPECT_FLOAT_EQ(t[3], -10.0f);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, plane);
    EXPECT_FLOAT_EQ(gctx.tex_params.plane_strq[0][3], -5.0f);
    glTexGenfv(GL_Q + 1, GL_OBJECT_PLANE, kIdentity.f);   // not a coordinate
    glTexGenfv(GL_R, GL_TEXTURE_GEN_MODE, kIdentity.f);
    EXPECT_FLOAT_EQ(gctx.tex_params.plane_strq[2][0], 0.0f);
}

// ---- register packet --------------------------------------------------------

// One small triangle inside the screen.
void Triangle() {
    glBegin(GL_TRIANGLES);
    glVertex3f(0, 0, 0);
    glVertex3f(0.1f, 0, 0);
    glVertex3f(0, 0.1f, 0);
    glEnd();
}

uint64_t Field(uint64_t v, int shift, int bits) { return (v >> shift) & ((uint64_t{1} << bits) - 1); }

TEST_F(GlState, TextureParametersLastUntilTheNextBind) {
    ClipSpace();
    glEnable(GL_TEXTURE_2D);
    const GLuint none = static_cast<GLuint>(-1);   // texturing without a texture
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glBindTexture(GL_TEXTURE_2D, none);
    Triangle();
    glBindTexture(GL_TEXTURE_2D, none);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    Triangle();
    Triangle();   // no bind in between: no second TEX0
    EXPECT_EQ(Writes(GS_CLAMP_1), (std::vector<uint64_t>{0, 1}));
    EXPECT_EQ(Writes(GS_TEX1_1), (std::vector<uint64_t>{0x20}));
    EXPECT_EQ(Writes(GS_TEX0_1).size(), 2u);
    EXPECT_EQ(Prims().size(), 3u);

    // Texture numbers go to the texture manager: render targets (above
    // 0xFFFFFF) as they lie, others made resident in the same packet.
    for (GLuint no : {0x1000003u, 7u}) {
        GsRecordClear();
        glBindTexture(GL_TEXTURE_2D, no);
        Triangle();
        EXPECT_EQ(Writes(GS_TEX0_1).size(), 1u) << no;
        EXPECT_EQ(Prims().size(), 1u);
    }
}

TEST_F(GlState, ColourMaskAndDepthStateReachTheirRegisters) {
    ClipSpace();
    Triangle();
    glColorMask(1, 1, 1, 0);
    Triangle();
    Triangle();
    std::vector<uint64_t> frame = Writes(GS_FRAME_1);
    ASSERT_EQ(frame.size(), 2u) << "at start-up and after the mask changed";
    EXPECT_EQ(frame[0] >> 32, 0u);
    EXPECT_EQ(frame[1] >> 32, 0xFF000000u);

    GsRecordClear();
    glDepthFunc(GL_LESS);   // no GS counterpart: ZTST stays GEQUAL
    glDepthMask(0);
    Triangle();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(1);
    glDepthFunc(GL_ALWAYS);
    Triangle();
    std::vector<uint64_t> test = Writes(GS_TEST_1), zbuf = Writes(GS_ZBUF_1);
    ASSERT_EQ(test.size(), 2u);
    EXPECT_EQ(test[0], 0x5800Du);
    EXPECT_EQ(Field(test[1], 17, 2), 1u);
    EXPECT_EQ(Field(test[1], 16, 1), 1u) << "Z test stays on; only writes stop";
    EXPECT_EQ(Field(zbuf[0], 32, 1), 1u) << "depth mask off";
    EXPECT_EQ(Field(zbuf[1], 32, 1), 1u) << "depth test off";
}

TEST_F(GlState, AlphaAndBlendFunctionsSetTheirFields) {
    struct Case {
        GLenum func;
        int atst;
    };
    const Case cases[] = {{GL_NEVER, 0}, {GL_LESS, 2}, {GL_EQUAL, 4}, {GL_LEQUAL, 3},   {GL_GREATER, 6},
                          {GL_NOTEQUAL, 7}, {GL_GEQUAL, 5}, {GL_ALWAYS, 1}, {0x1234, 1}};
    for (const Case& c : cases) {
        glAlphaFunc(c.func, 0.5f);
        EXPECT_EQ(Field(gctx.GsRegTest, 1, 3), static_cast<uint64_t>(c.atst)) << c.func;
        EXPECT_EQ(Field(gctx.GsRegTest, 4, 8), 64u);
    }
    glAlphaFunc(GL_ALWAYS, 2.5f);   // 320 wraps to 8 bits
    EXPECT_EQ(Field(gctx.GsRegTest, 4, 8), 64u);
    glAlphaFailFunc(GL_ALPHA_FAIL_RGB_ONLY_PS2);
    glDstAlphaFunc(GL_DST_ALPHA_ZERO_PS2);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_DST_ALPHA_TEST_PS2);
    EXPECT_EQ(Field(gctx.GsRegTest, 12, 4), 3u | 1u << 2) << "AFAIL 3, DATE 1, DATM 0";

    glBlendFunc_PS2(2, 0, 2, 1, 0x80);
    EXPECT_EQ(gctx.GsRegAlpha, 0x62u | uint64_t{0x80} << 32);
    glShadeModel(GL_FLAT);
    glEnable(GL_FOG);
    glEnable(GL_LINE_SMOOTH);
    EXPECT_EQ(gctx.GsRegPrim & 0x7f8, 0xE0u) << "FGE, ABE and AA1; IIP off";

    zuSetFogColor(10.9f, 20.0f, 300.0f);
    ClipSpace();
    Triangle();
    EXPECT_EQ(Writes(GS_FOGCOL), (std::vector<uint64_t>{10 | 20 << 8 | (300 & 255) << 16}));
    EXPECT_EQ(Writes(GS_ALPHA_1), (std::vector<uint64_t>{0x62u | uint64_t{0x80} << 32}));
}

}  // namespace
