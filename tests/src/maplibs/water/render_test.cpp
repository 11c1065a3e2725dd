// Water renderers: the VU1 path on the DMA log, VU memory and GS record
// (bands, row pairs, columns, colours, blending, the environment pass,
// texture uploads) against the GL path as the oracle for positions and
// normals; clipping, the sea's matching edges and mesh division.
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dma/libdma.h"
#include "platform/vif/vu_program.h"
#include "src/map3d/m3_view.h"
#include "src/maplibs/water/vcl_draw_water.h"
#include "src/maplibs/water/zu_water.h"
#include "src/sys/s_mpg_control.h"
#include "tests/src/game/draw/draw_fixture.h"

namespace {

// What the GL path emits, in order.
struct GlVertex {
    // The normal and texture coordinates that were current when the position arrived.
    float pos[3], normal[3], st[2];
};
std::vector<GlVertex> gl_vertices;
float gl_normal[3], gl_st[2];
int gl_begins = 0;

}  // namespace

extern "C" {
// These are linker wrap symbols: the linker sends calls to glBegin(unsigned) here. The part after
// __wrap_ is the mangled C++ name, so a change to a parameter type needs a new name or the call is
// no longer caught.
void __wrap__Z7glBeginj(unsigned) { gl_begins++; }
void __wrap__Z5glEndv() {}
void __wrap__Z12glShadeModelj(unsigned) {}
void __wrap__Z12glMaterialfvjjPKf(unsigned, unsigned, const float*) {}
// GL keeps the last normal and texture coordinate until they are replaced, so they are held here
// and copied into each vertex by glVertex3f.
void __wrap__Z11glNormal3fvPKf(const float* n) { std::memcpy(gl_normal, n, sizeof gl_normal); }
void __wrap__Z12glTexCoord2fff(float s, float t) { gl_st[0] = s, gl_st[1] = t; }
void __wrap__Z10glVertex3ffff(float x, float y, float z) {
    gl_vertices.push_back({{x, y, z}, {gl_normal[0], gl_normal[1], gl_normal[2]}, {gl_st[0], gl_st[1]}});
}
}

namespace {

using collision::Matrix4;
using collision::Vector3;
using collision::Vector4;

class WaterDraw : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        SetCurrentMpg1Code(-1);
        // The camera sits at the origin and looks along +z, so a surface placed at z = 60 is in
        // view. The recorded GL calls are globals and would otherwise carry over from the previous
        // test.
        CameraLookSwitch(1);
        SetCameraCenterXYZ(0, 0, 0);
        zuFVec look{0, 0, 100, 1};
        SetCameraLookCenter(&look);
        CallViewManagerVSync();
        gl_vertices.clear();
        gl_begins = 0;
        w = new zuWaterVU1;
    }
    void TearDown() override {
        delete w;
        zuWaterVU1::ReleaseCopiedHeightTable();
        PrimsNow();
        DrawTest::TearDown();
    }
    // A u x v surface in front of the camera with a gentle swell.
    void MakeSurface(int u, int v, float d) {
        ASSERT_TRUE(w->Create(u, v, d, false));
        // v runs along x and u along z, so this centres the v - 1 steps on x = 0 and starts the
        // surface at z = 60.
        w->SetDrawOffset(Vector3(-0.5f * d * static_cast<float>(v - 1), 10.0f, 60.0f));
        w->SetBaseTexture(0x1000000);
        w->SetEnvMapTexture(0x1000001);
        for (int j = 0; j < v; j++)
            for (int i = 0; i < u; i++) w->SetHeight(i, j, std::sin(0.7f * static_cast<float>(i)) + 0.3f * static_cast<float>(j));
    }
    std::vector<GsPrim> DrawVu1() {
        GsRecordClear();
        // Taken before drawing, so a test gets the number of VU1 runs of this draw as a
        // difference.
        runs = VuUnitOf(1)->runs;
        w->Draw();
        zuWaterVU1::RestoreContext();
        return PrimsNow();
    }
    // Where the VU1 path must put a world point: through the scene's
    // world-to-view, view-to-draw and clip-to-screen matrices.
    static void Project(const float p[3], float out[3]) {
        auto mul = [](const float in[4], const zuMat* m, float o[4]) {
            // Vectors are rows multiplied from the left, so the translation sits in row 3 of the
            // matrix.
            for (int j = 0; j < 4; j++) o[j] = in[0] * m->m[0][j] + in[1] * m->m[1][j] + in[2] * m->m[2][j] + in[3] * m->m[3][j];
        };
        float a[4] = {p[0], p[1], p[2], 1}, b[4], c[4], s[4];
        mul(a, zuGetWorldViewMatrix(), b);
        b[3] = 1;
        mul(b, zuGetViewDrawMatrix(), c);
        // The perspective divide has to come between the last two matrices, because the screen
        // matrix expects w = 1.
        const float q = 1.0f / c[3];
        const float n[4] = {c[0] * q, c[1] * q, c[2] * q, 1};
        mul(n, zuGetClipScreenMatrix(), s);
        for (int i = 0; i < 3; i++) out[i] = s[i];
    }
    static int Count(const std::vector<GsPrim>& prims, u_long alpha) {
        int n = 0;
        for (const GsPrim& p : prims) n += Reg(p, GS_ALPHA_1) == alpha;
        return n;
    }
    zuWaterVU1* w = nullptr;
    uint32_t runs = 0;
};

TEST_F(WaterDraw, SixtyFourSquareIsThreeBandsOfRowPairs) {
    MakeSurface(64, 64, 1.0f);
    EeDmaLogEnable(true);
    const std::vector<GsPrim> prims = DrawVu1();
    EXPECT_EQ(VuUnitOf(1)->runs - runs, 1u + 3 * 64) << "the set-up, then one run per row of each band";
    // 63 row pairs per band of 24, 25 and 17 columns; base pass only.
    EXPECT_EQ(prims.size(), 63u * (46 + 48 + 32));
    int refs7 = 0, refs5 = 0;
    for (const EeDmaLogEntry& e : EeDmaLog()) {
        if (e.channel != 1 || e.kind != DMA_LOG_TAG || e.id != 3) continue;
        refs7 += e.qwc == 7;
        refs5 += e.qwc == 5;
    }
    EeDmaLogEnable(false);
    // 66 is the 64 rows of the surface and one border row on either side.
    EXPECT_EQ(refs7, 2 * 66) << "every simulation row of the two full bands";
    EXPECT_EQ(refs5, 66) << "the last band's 16 columns and their border";
    EXPECT_TRUE(GsRecordCurrent().images.size() == 0) << "texture numbers above 2^24 - 1 upload nothing";
    for (const GsPrim& p : prims) {
        EXPECT_EQ(p.prim & 7, 4) << "triangle strips";
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(p.v[k].r, 102);
            EXPECT_EQ(p.v[k].a, 48);
        }
    }
    EXPECT_EQ(Writes(GS_ALPHA_1).back(), 0x44u) << "normal blending back at the end";
    EXPECT_EQ(Writes(GS_TEST_1).back(), 0x5101Du);
}

TEST_F(WaterDraw, PositionsNormalsAndTextureMatchTheGlPath) {
    MakeSurface(8, 4, 10.0f);
    w->SetMaterialColor(Vector4(0.1f, 0.9f, 0.4f, 0.375f));
    w->SetFlagDrawVU1(false);
    w->Draw();
    ASSERT_EQ(gl_begins, 3);
    ASSERT_EQ(gl_vertices.size(), 3u * 16);
    // The surface lies at the draw offset's height (10), where it is culled
    // and hit; the VU1 path is held to the same positions below.
    EXPECT_FLOAT_EQ(gl_vertices[0].pos[1], 10.0f + w->GetHeight(0, 1));
    EXPECT_FLOAT_EQ(gl_vertices[3].pos[1], 10.0f + w->GetHeight(1, 0));
    w->SetFlagDrawVU1(true);
    const std::vector<GsPrim> prims = DrawVu1();
    ASSERT_EQ(prims.size(), 3u * 14) << "one band of 8 columns, three row pairs";
    for (size_t j = 0; j < 3; j++) {
        for (size_t k = 0; k < 14; k++) {
            // Triangle k of a strip uses vertices k, k + 1 and k + 2, so the 16 GL vertices of a
            // row pair stand against 14 recorded triangles.
            const GsPrim& p = prims[j * 14 + k];
            for (size_t c = 0; c < 3; c++) {
                const GlVertex& g = gl_vertices[j * 16 + k + c];
                float s[3];
                Project(g.pos, s);
                // Recorded positions are in sixteenths of a pixel, so the tolerance is about a
                // tenth of a pixel.
                EXPECT_NEAR(p.v[c].x, s[0] * 16, 1.5f);
                EXPECT_NEAR(p.v[c].y, s[1] * 16, 1.5f);
                // Base texture coordinates: v along s, u along t.
                const size_t col = (k + c) / 2, row = j + 1 - (k + c) % 2;
                // Texture coordinates are stored multiplied by q for perspective, and dividing by
                // q gives back the plain value.
                EXPECT_NEAR(p.v[c].s / p.v[c].q, static_cast<float>(row) / 3, 1e-4f);
                EXPECT_NEAR(p.v[c].t / p.v[c].q, static_cast<float>(col) / 7, 1e-4f);
                // Colour: ambient x 128 and the material's alpha, whatever its rgb.
                EXPECT_EQ(p.v[c].r, 102);
                EXPECT_EQ(p.v[c].g, 102);
                EXPECT_EQ(p.v[c].a, 48);
            }
        }
    }
    // The last row's view-space normals stay in VU memory.
    VuUnit& vu = *VuUnitOf(1);
    const zuMat* wv = zuGetWorldViewMatrix();
    for (int c = 0; c < 8; c++) {
        const GlVertex& g = gl_vertices[2 * 16 + 2 * static_cast<size_t>(c)];   // row 3
        const float* n = VuQwF(vu, vu.top + 1 + 14 * static_cast<uint32_t>(c));
        for (int a = 0; a < 3; a++) {
            // A normal is a direction, so only the upper 3 x 3 part of the matrix applies and the
            // translation is left out.
            const float want = g.normal[0] * wv->m[0][a] + g.normal[1] * wv->m[1][a] + g.normal[2] * wv->m[2][a];
            EXPECT_NEAR(n[a], want, 1e-5f) << c;
        }
    }
}

TEST_F(WaterDraw, EnvironmentPassAndBlending) {
    struct Case {
        float env_alpha;
        bool dest;
        zuWater::BlendType env_blend;
        u_long env_alpha_reg;   // 0: no environment pass
    } cases[] = {
        {0.0f, false, zuWater::tAdd, 0},
        {0.005f, false, zuWater::tAdd, 0},   // below 1/128
        {0.5f, false, zuWater::tAdd, 0x48},
        {0.5f, true, zuWater::tAdd, 0x58},
        {0.5f, true, zuWater::tSub, 0x52},
        {0.5f, false, zuWater::tBlend, 0x44},
    };
    for (const Case& c : cases) {
        MakeSurface(8, 4, 10.0f);
        w->SetMaterialColorEnvMap(Vector4(1, 1, 1, c.env_alpha));
        w->SetUseDestinationAlphaFlag(c.dest);
        w->SetBlendTypeEnvMap(c.env_blend);
        w->SetBlendType(zuWater::tSub);
        const std::vector<GsPrim> prims = DrawVu1();
        const size_t base = 3 * 14;
        // The environment pass draws the same 42 triangles again, so the count doubles. It is
        // skipped when its alpha comes to nothing: 0.005 x 128 = 0.64 is below one step.
        ASSERT_EQ(prims.size(), c.env_alpha_reg ? 2 * base : base) << c.env_alpha;
        EXPECT_EQ(Reg(prims[0], GS_ALPHA_1), 0x42u) << "base pass";
        EXPECT_EQ(Reg(prims[0], GS_CLAMP_1), 0u);
        if (c.env_alpha_reg) {
            // The passes alternate by row pair, so the environment's first triangle follows the 14
            // of the first base strip.
            EXPECT_EQ(Reg(prims[14], GS_ALPHA_1), c.env_alpha_reg);
            EXPECT_EQ(Reg(prims[14], GS_CLAMP_1), 5u);
            EXPECT_EQ(prims[14].v[0].r, 128) << "the environment colour x 128";
            EXPECT_EQ(prims[14].v[0].a, static_cast<int>(c.env_alpha * 128));
        }
    }
}

TEST_F(WaterDraw, RegisteredTextureIsUploaded) {
    Make({0x600, 16, 16, 0});
    MakeSurface(8, 4, 10.0f);
    // Has to come after MakeSurface, which sets a texture number that uploads nothing.
    w->SetBaseTexture(0x600);
    DrawVu1();
    EXPECT_GT(GsRecordCurrent().images.size(), 0u);
}

TEST_F(WaterDraw, VerticesBeyondTheViewVolumeAreNotDrawn) {
    MakeSurface(8, 4, 10.0f);
    w->SetDrawOffset(Vector3(-15.0f, 10.0f, -5.0f));   // the first columns lie behind the near plane
    // Columns whose clip z passes w (the heights do not change that here).
    int rejected = 0;
    for (int c = 0; c < 8; c++) {
        const float p[4] = {0.0f, 10.0f, -5.0f + 10.0f * static_cast<float>(c), 1.0f};
        float v[4], clip[4];
        const zuMat* wv = zuGetWorldViewMatrix();
        const zuMat* vd = zuGetViewDrawMatrix();
        for (int j = 0; j < 4; j++) v[j] = p[0] * wv->m[0][j] + p[1] * wv->m[1][j] + p[2] * wv->m[2][j] + wv->m[3][j];
        for (int j = 0; j < 4; j++) clip[j] = v[0] * vd->m[0][j] + v[1] * vd->m[1][j] + v[2] * vd->m[2][j] + vd->m[3][j];
        // Keeps the last rejected column plus one, which is a count only because the rejected
        // columns form an unbroken run from column 0.
        if (std::fabs(clip[2]) > std::fabs(clip[3])) rejected = c + 1;
    }
    ASSERT_GT(rejected, 0);
    // At 7 rejected columns no triangle would be left and the comparison below would prove
    // nothing.
    ASSERT_LT(rejected, 7);
    const std::vector<GsPrim> prims = DrawVu1();
    // Triangle k starts in column k / 2, so r rejected leading columns take the first 2r of the 14
    // triangles in each of the three strips.
    EXPECT_EQ(prims.size(), 3u * (14 - 2 * static_cast<size_t>(rejected)))
        << "each strip loses the triangles with a corner on those columns";
}

TEST_F(WaterDraw, ClippingAgainstTheViewVolume) {
    ASSERT_TRUE(w->Create(4, 4, 1.0f, false));
    Matrix4 clip;   // view volume |x|, |y|, |z| <= 10
    clip[3] = Vector4(0, 0, 0, 10);
    struct Case {
        Vector3 at;
        // 0 is wholly inside, -1 is culled, and other values are the bits of the sides crossed.
        int want;
    } cases[] = {
        {Vector3(-2, 0, -2), 0},
        {Vector3(-2, 0, -12), 0x20},    // crosses the near side
        {Vector3(-2, 0, -40), -1},      // wholly behind
        {Vector3(30, 0, -2), -1},       // wholly to one side
    };
    zuWater::ClearProfileInfo();
    for (const Case& c : cases) {
        w->SetDrawOffset(c.at);
        EXPECT_EQ(w->IsClipped(clip), c.want) << c.at[0] << ", " << c.at[2];
    }
    // Only the two culled positions count as clipped; the one that crosses a side counts as drawn.
    EXPECT_EQ(zuWater::GetClippedTime(), 2);
    EXPECT_EQ(zuWater::GetDrawnTime(), 2);
    // The box spans the border too: (H - 1) x d along x, (W - 1) x d along z.
    w->SetMaxAmplitude(3.0f);
    w->SetDrawOffset(Vector3(1, 2, 3));
    Vector3 lo, hi;
    w->GetBoundMinMax(lo, hi);
    // The amplitude widens the box in height alone: 2 - 3 = -1.
    EXPECT_EQ(lo[1], -1.0f);
    EXPECT_EQ(hi[0], 1.0f + 5.0f);
    EXPECT_EQ(hi[2], 3.0f + 7.0f);
}

TEST_F(WaterDraw, DivideMeshKeepsTheExtent) {
    ASSERT_TRUE(w->Create(8, 4, 7.0f, false));
    w->SetMaterialColor(Vector4(0.2f, 0.3f, 0.4f, 0.5f));
    w->SetBlendType(zuWater::tAdd);
    zuWaterVU1 fine;
    ASSERT_TRUE(fine.DivideMesh(w, 2));
    EXPECT_EQ(fine.GetStepU(), 16);
    EXPECT_EQ(fine.GetStepV(), 8);
    // 8 points have 7 steps of 7 and 16 points have 15, so the new step is 49 / 15, not half the
    // old one.
    EXPECT_FLOAT_EQ(fine.GetStepDistance() * 15, 7.0f * 7);
    EXPECT_EQ(fine.m_vecColor[2], 0.4f);
    EXPECT_EQ(fine.GetBlendType(), zuWater::tAdd);
    EXPECT_FALSE(fine.DivideMesh(w, 0));
    EXPECT_FALSE(fine.DivideMesh(nullptr, 2));
}

TEST_F(WaterDraw, SeaEdgesMatch) {
    zuSea sea;
    ASSERT_TRUE(sea.Create(16, 12, 5.0f));
    for (float t : {0.0f, 1.3f, -2.9f}) {
        for (int v = 0; v < 12; v += 3) EXPECT_NEAR(sea.CalcHeight(0, v, t), sea.CalcHeight(15, v, t), 1e-3f);
        for (int u = 0; u < 16; u += 3) EXPECT_NEAR(sea.CalcHeight(u, 0, t), sea.CalcHeight(u, 11, t), 1e-3f);
    }
    sea.Simulate(3.0f);
    sea.Simulate(0.5f);   // past pi: the phase goes round
    // The first step stays below pi at 3.0; the second reaches 3.5 and loses a full turn, leaving
    // about -2.78.
    EXPECT_NEAR(sea.m_fTime, 3.5f - 6.283185f, 1e-5f);
    EXPECT_GT(sea.GetMaxAmplitude(), 0.0f);
    EXPECT_EQ(sea.GetHeight(4, 5), sea.CalcHeight(4, 5, sea.m_fTime));
    sea.CopyLoopEdge();
    EXPECT_EQ(sea.GetHeightSafety(0, 0), sea.GetHeight(0, 0));
    // The last column repeats the first, so the neighbour before column 0 is column 14, not 15. In
    // the same way row 12 takes row 1, because row 11 already equals row 0.
    EXPECT_EQ(sea.m_pArrayHeight[sea.Index(-1, 3)], sea.GetHeight(14, 3));
    EXPECT_EQ(sea.m_pArrayHeight[sea.Index(3, 12)], sea.GetHeight(3, 1));
}

}  // namespace
