/*
 * Tests the scene context, which turns camera, projection, fog and light settings into matrices,
 * clip planes and coefficients. Setters act on the current context, and those that affect a matrix
 * raise is_change; the next matrix getter recomputes the derived values together and clears it. A
 * test therefore has to call a getter before it reads a derived field directly. The fixture gives
 * each test a zeroed, freshly initialised scene_a as current context with an identity camera.
 * Points are row vectors, so a matrix keeps its translation in row 3.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "zu/scene/zu_scene.h"
#include "zu/vu0/zu_vu0.h"

namespace {

zuScene scene_a;
zuScene scene_b;

class SceneContext : public testing::Test {
protected:
    // Zeroing drops light links and mirror settings left by an earlier test. The context must be
    // current before the camera is set, since zuSetWorldViewMatrix takes no context argument.
    void SetUp() override {
        std::memset(&scene_a, 0, sizeof(scene_a));
        std::memset(&scene_b, 0, sizeof(scene_b));
        zuSetSceneContext(nullptr);
        zuInitSceneContext(&scene_a);
        zuSetSceneContext(&scene_a);
        zuSetWorldViewMatrix(&zu_unit_matrix);
    }
    void TearDown() override { zuSetSceneContext(nullptr); }

    // Screen Z of a view-space point on the axis.
    static float ScreenZ(float z) {
        const zuFVec p = {0.0f, 0.0f, z, 1.0f};
        zuFVec out;
        // The perspective divide is by view z, because the matrix has 1 in m[2][3] and 0 in
        // m[3][3].
        zuVu0RotTransPers(&out, zuGetViewScreenMatrix(), &p);
        return out.z;
    }
};

// A rotation about y by a, then a move by t (world to view).
zuMat Camera(float a, float tx, float ty, float tz) {
    zuMat m = zu_unit_matrix;
    m.m[0][0] = std::cos(a);
    m.m[0][2] = -std::sin(a);
    m.m[2][0] = std::sin(a);
    m.m[2][2] = std::cos(a);
    m.v[3] = {tx, ty, tz, 1.0f};
    return m;
}

// With w = 1 in the point and a unit normal this is a signed distance, positive on the visible
// side.
float PlaneDist(const zuFVec& plane, const zuFVec& p) {
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w * p.w;
}

TEST_F(SceneContext, DefaultsGiveTheStandardProjection) {
    EXPECT_EQ(zu_scene_global_work.current, &scene_a);
    const zuMat* vs = zuGetViewScreenMatrix();
    EXPECT_FLOAT_EQ(vs->m[0][0], 640.0f);
    // The vertical scale is 512 * 448 / 480 * 1.25 = 597.333, and the horizontal one is 512 * 1.25
    // = 640.
    EXPECT_NEAR(vs->m[1][1], 597.3333f, 1e-3f);
    EXPECT_EQ(vs->m[0][1], 0.0f);
    EXPECT_FLOAT_EQ(vs->m[2][0], 2048.0f);
    EXPECT_FLOAT_EQ(vs->m[2][1], 2048.0f);
    EXPECT_EQ(vs->m[2][3], 1.0f);
    EXPECT_EQ(vs->m[3][3], 0.0f);
    // Depth runs backwards: the near plane at 128 maps to the largest Z, 65535, and the far plane
    // at 200000 to 1.
    EXPECT_NEAR(ScreenZ(128.0f), 65535.0f, 0.05f);
    EXPECT_NEAR(ScreenZ(200000.0f), 1.0f, 0.05f);

    EXPECT_NEAR(scene_a.fovy, 0.9272952f, 1e-6f);
    EXPECT_EQ(scene_a.fog_pow, 255);
    // Fog is a + b / z. With a = -255 and b = 51000000 it gives 255 at 100000 and 0 at 200000.
    EXPECT_NEAR(scene_a.fog_a + scene_a.fog_b / 100000.0f, 255.0f, 1e-3f);
    EXPECT_NEAR(scene_a.fog_a + scene_a.fog_b / 200000.0f, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(scene_a.ambi.x, 0.3f);
    EXPECT_EQ(scene_a.ambi.w, 1.0f);
    EXPECT_EQ(scene_a.light_n, 0);
    EXPECT_EQ(scene_a.light, nullptr);

    // Initialising another context leaves the current one current.
    zuInitSceneContext(&scene_b);
    EXPECT_EQ(zu_scene_global_work.current, &scene_a);
    EXPECT_EQ(scene_b.width, 640);
    EXPECT_EQ(scene_b.is_change, 1);
}

TEST_F(SceneContext, SettersMarkAndOneGetterRecomputes) {
    // This first call clears the mark left by the fixture's setters, so that a later 1 can only
    // come from the calls below.
    zuGetViewScreenMatrix();
    EXPECT_EQ(scene_a.is_change, 0);
    // Colour, ambient and lights are read from the fields: no recompute.
    zuSetFogColor(1.0f, 0.5f, 0.25f);
    zuSetAtmosphereAmbient(0.1f, 0.2f, 0.3f);
    zuLight l = {};
    zuAddLight(&l);
    EXPECT_EQ(scene_a.is_change, 0);
    // Switching contexts marks neither.
    zuSetSceneContext(&scene_b);
    zuSetSceneContext(&scene_a);
    EXPECT_EQ(scene_a.is_change, 0);

    zuSetProjection(1024.0f);
    zuSetScreenCenter(1000.0f, 3000.0f);
    zuSetCrtSize(640, 224);
    EXPECT_EQ(scene_a.is_change, 1);
    EXPECT_FLOAT_EQ(scene_a.vs.m[0][0], 640.0f);   // still the old matrix
    const zuMat* ws = zuGetWorldScreenMatrix();
    EXPECT_EQ(scene_a.is_change, 0);
    EXPECT_FLOAT_EQ(scene_a.vs.m[0][0], 1280.0f);
    EXPECT_FLOAT_EQ(scene_a.vs.m[2][0], 1000.0f);
    EXPECT_FLOAT_EQ(scene_a.vs.m[1][1], 1024.0f * (224.0f * 640.0f) / (640.0f * 480.0f) * 1.25f);
    EXPECT_FLOAT_EQ(ws->m[2][1], 3000.0f);

    // A clean context is served as it stands.
    scene_a.vd.m[0][0] = 42.0f;
    // The value 42 written into the stored matrix survives, which shows that a getter does not
    // recompute while is_change is 0.
    EXPECT_EQ(zuGetViewDrawMatrix()->m[0][0], 42.0f);
}

TEST_F(SceneContext, ProjectionAndFieldOfViewRoundTrip) {
    zuSetProjection(512.0f);
    float fovy = scene_a.fovy;
    // The angle is twice the arctangent of 256 over the projection distance, and it is updated by
    // the setter itself, without a getter call.
    EXPECT_NEAR(fovy, 2.0f * std::atan2(256.0f, 512.0f), 1e-7f);
    zuSetFieldOfViewInY(fovy);
    EXPECT_NEAR(scene_a.projection, 512.0f, 1e-3f);
}

TEST_F(SceneContext, NearClipDropsFractions) {
    // Copies are needed here, since the getters return pointers to matrices that the next
    // recompute overwrites.
    zuMat vs = *zuGetViewScreenMatrix();
    zuMat vc = *zuGetViewClipMatrix();
    // 128.9 is cut to 128, the default near distance, so the recomputed matrices must match bit
    // for bit.
    zuSetNearClip(128.9f);
    EXPECT_EQ(std::memcmp(zuGetViewScreenMatrix(), &vs, sizeof(vs)), 0);
    EXPECT_EQ(std::memcmp(zuGetViewClipMatrix(), &vc, sizeof(vc)), 0);
}

TEST_F(SceneContext, FogCoefficients) {
    zuSetFogPower(0x180);   // low 8 bits: 128
    EXPECT_EQ(scene_a.fog_pow, 128);
    zuSetFogNearFar(1000.0f, 3000.0f);
    // Power 128 lets fog fall from 255 at the near distance to 255 - 128 = 127 at the far one.
    // That gives b = 192000 and a = 63: 63 + 192 = 255 and 63 + 64 = 127.
    EXPECT_NEAR(scene_a.fog_a + scene_a.fog_b / 1000.0f, 255.0f, 1e-3f);
    EXPECT_NEAR(scene_a.fog_a + scene_a.fog_b / 3000.0f, 127.0f, 1e-3f);
    // Equal distances leave no range to divide by, yet the coefficients must stay finite.
    zuSetFogNearFar(500.0f, 500.0f);
    EXPECT_TRUE(std::isfinite(scene_a.fog_a));
    EXPECT_TRUE(std::isfinite(scene_a.fog_b));
    const zuMat24* s24 = zuGetViewScreenMatrix24();
    EXPECT_EQ(s24->d[0][3], scene_a.fog_b);
    EXPECT_EQ(s24->d[1][3], scene_a.fog_a);
}

TEST_F(SceneContext, DerivedMatricesFitTogether) {
    const zuMat cam = Camera(0.6f, 10.0f, -20.0f, 300.0f);
    zuSetWorldViewMatrix(&cam);
    const zuMat* wv = zuGetWorldViewMatrix();
    zuMat prod;
    // View to world must undo world to view, so their product is the identity within rounding.
    zuVu0MulMatrix(&prod, zuGetViewWorldMatrix(), wv);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) EXPECT_NEAR(prod.m[i][j], zu_unit_matrix.m[i][j], 1e-4f);

    const zuFVec p = {30.0f, 40.0f, 500.0f, 1.0f};
    zuFVec v, s1, s2;
    zuVu0ApplyMatrixXYZ1(&v, wv, &p);
    zuVu0RotTransPers(&s1, zuGetViewScreenMatrix(), &v);
    zuVu0RotTransPers(&s2, zuGetWorldScreenMatrix(), &p);
    EXPECT_NEAR(s1.x, s2.x, 1e-2f);
    EXPECT_NEAR(s1.y, s2.y, 1e-2f);
    EXPECT_NEAR(s1.z, s2.z, 1.0f);
    // ws0 is the world to screen matrix without the screen centre, so its x is smaller by 2048.
    zuVu0RotTransPers(&s2, &scene_a.ws0, &p);
    EXPECT_NEAR(s1.x - 2048.0f, s2.x, 1e-2f);

    // View to draw, then clip to screen, lands where view to screen does.
    zuFVec c;
    zuVu0RotTransPers(&c, zuGetViewDrawMatrix(), &v);
    // The same vector is input and output, so the function has to read its source before
    // overwriting it.
    zuVu0ApplyMatrixXYZ1(&c, zuGetClipScreenMatrix(), &c);
    EXPECT_NEAR(c.x, s1.x, 1e-2f);
    EXPECT_NEAR(c.y, s1.y, 1e-2f);
    EXPECT_NEAR(c.z, s1.z, 1.0f);

    const zuMat24* d24 = zuGetViewDrawMatrix24();
    const zuMat* vd = zuGetViewDrawMatrix();
    EXPECT_EQ(d24->d[0][0], vd->m[0][0]);
    EXPECT_EQ(d24->d[1][2], vd->m[3][2]);
    EXPECT_FLOAT_EQ(zuGetViewGsMatrix()->m[0][0], 640.0f / 2040.0f);
    EXPECT_EQ(zuGetViewGsMatrix24()->d[0][3], 1.0f);
}

TEST_F(SceneContext, ScissorPlanesBoundTheView) {
    // Camera at world (100, 0, 0), looking down +z.
    const zuMat cam = Camera(0.0f, -100.0f, 0.0f, 0.0f);
    zuSetWorldViewMatrix(&cam);
    // Called only for its effect: the world-space planes are refreshed by the recompute that a
    // getter starts.
    zuGetViewScreenMatrix();
    const zuFVec* w = scene_a.sissor_plane_in_world;
    const zuFVec ahead = {100.0f, 0.0f, 1000.0f, 1.0f};
    for (int i = 0; i < 6; i++) EXPECT_GT(PlaneDist(w[i], ahead), 0.0f) << i;
    const zuFVec too_near = {100.0f, 0.0f, 127.0f, 1.0f};
    EXPECT_LT(PlaneDist(w[0], too_near), 0.0f);
    EXPECT_NEAR(PlaneDist(w[0], {100.0f, 0.0f, 128.0f, 1.0f}), 0.0f, 1e-3f);
    // The far plane comes out of (F + N) / (F - N) - 1 and is good to some
    // tens of units at 200000.
    const zuFVec too_far = {100.0f, 0.0f, 201000.0f, 1.0f};
    EXPECT_LT(PlaneDist(w[5], too_far), 0.0f);
    // A sideways offset of 2000 at depth 1000 projects to 640 * 2 = 1280 pixels from the centre,
    // far beyond half of the 640 wide screen.
    const zuFVec right = {100.0f + 2000.0f, 0.0f, 1000.0f, 1.0f};
    EXPECT_LT(PlaneDist(w[2], right), 0.0f);
    const zuFVec left = {100.0f - 2000.0f, 0.0f, 1000.0f, 1.0f};
    EXPECT_LT(PlaneDist(w[1], left), 0.0f);
    for (int i = 0; i < 6; i++) EXPECT_NEAR(w[i].x * w[i].x + w[i].y * w[i].y + w[i].z * w[i].z, 1.0f, 1e-5f);
}

TEST_F(SceneContext, MirroredView) {
    const zuMat cam = Camera(0.3f, 5.0f, 6.0f, 7.0f);
    zuSetWorldViewMatrix(&cam);
    zuGetWorldViewMatrix();
    zuFVec planes[6];
    std::memcpy(planes, scene_a.sissor_plane_in_world, sizeof(planes));

    scene_a.rev = {-1.0f, 1.0f, 1.0f, 1.0f};
    scene_a.is_rev = 1;
    // The mirror fields were written directly, which marks nothing, so the camera is set again to
    // force a recompute.
    zuSetWorldViewMatrix(&cam);
    const zuMat* r = zuGetWorldViewMatrix();
    for (int j = 0; j < 4; j++) {
        EXPECT_EQ(r->m[0][j], -cam.m[0][j]);
        EXPECT_EQ(r->m[1][j], cam.m[1][j]);
    }
    // Mirroring shows only in the matrix the getter returns; the stored camera and the clip planes
    // keep their unmirrored values.
    EXPECT_EQ(std::memcmp(&scene_a.wv, &cam, sizeof(cam)), 0);
    EXPECT_EQ(std::memcmp(planes, scene_a.sissor_plane_in_world, sizeof(planes)), 0);
}

TEST_F(SceneContext, LightList) {
    // The list links these caller-owned records through their own link field and puts a new light
    // at the head. Every real change sets is_link_change, but is_para_change is set only when a
    // parallel light comes or goes.
    zuLight para = {}, point = {}, stray = {};
    para.type = ZU_LIGHT_PARALLEL;
    point.type = ZU_LIGHT_POINT;
    stray.type = ZU_LIGHT_PARALLEL;

    zuAddLight(&point);
    EXPECT_EQ(scene_a.light_n, 1);
    EXPECT_EQ(scene_a.is_link_change, 1);
    EXPECT_EQ(scene_a.is_para_change, 0);
    zuAddLight(&para);
    EXPECT_EQ(scene_a.is_para_change, 1);
    EXPECT_EQ(scene_a.light, &para);
    EXPECT_EQ(para.link, &point);

    // Adding a light already linked changes nothing (the list stays a list).
    zuAddLight(&para);
    // Linking point a second time at the head would make it lead to para and back to itself, an
    // endless list.
    zuAddLight(&point);
    EXPECT_EQ(scene_a.light_n, 2);
    EXPECT_EQ(point.link, nullptr);

    // The flags are lowered by hand so that the checks below see only what the removals raise.
    scene_a.is_link_change = scene_a.is_para_change = 0;
    zuDelLight(&stray);
    EXPECT_EQ(scene_a.light_n, 2);
    EXPECT_EQ(scene_a.is_link_change, 0);
    zuDelLight(&point);
    EXPECT_EQ(scene_a.light_n, 1);
    EXPECT_EQ(para.link, nullptr);
    EXPECT_EQ(scene_a.is_link_change, 1);
    EXPECT_EQ(scene_a.is_para_change, 0);
    zuDelLight(&para);
    EXPECT_EQ(scene_a.light, nullptr);
    EXPECT_EQ(scene_a.is_para_change, 1);

    zuAddLight(&para);
    zuClearLight();
    EXPECT_EQ(scene_a.light_n, 0);
    EXPECT_EQ(scene_a.light, nullptr);
}

TEST_F(SceneContext, LightRecords) {
    zuLight l = {};
    const zuFVec col = {0.5f, 0.25f, 1.0f, 9.0f}, pos = {1.0f, 2.0f, 3.0f, 0.0f};
    zuDefinePointLight(&l, &col, &pos, 100.0f, 300.0f);
    EXPECT_EQ(l.type, ZU_LIGHT_POINT);
    EXPECT_EQ(l.g, 0.25f);
    EXPECT_EQ(l.pos.w, 1.0f);
    EXPECT_EQ(scene_a.light_n, 0);   // defining does not link
    // Falloff has the form a + b / distance. Here b = 150 and a = -0.5, so it is 1 at 100 and 0 at
    // 300.
    EXPECT_NEAR(l.f_a + l.f_b / 100.0f, 1.0f, 1e-6f);
    EXPECT_NEAR(l.f_a + l.f_b / 300.0f, 0.0f, 1e-6f);
    zuSetLightFalloff(&l, 50.0f, 50.0f);
    EXPECT_TRUE(std::isfinite(l.f_a) && std::isfinite(l.f_b));

    zuSetLightSpread(&l, 0.2f, 0.5f);
    // The spread is linear in the cosine of the angle, not in the angle itself: full inside 0.2
    // radians and zero at 0.5.
    EXPECT_NEAR(l.s_a + l.s_b * std::cos(0.2f), 1.0f, 1e-5f);
    EXPECT_NEAR(l.s_a + l.s_b * std::cos(0.5f), 0.0f, 1e-5f);
    zuSetLightSpread(&l, 0.3f, 0.3f);
    EXPECT_TRUE(std::isfinite(l.s_a) && std::isfinite(l.s_b));

    // The w of 7 must not count towards the length: 3 and 4 give 5, hence 0.6 and 0.8, and the
    // stored w is 0.
    const zuFVec dir = {0.0f, 3.0f, 4.0f, 7.0f};
    zuSetLightDirection(&l, &dir);
    EXPECT_FLOAT_EQ(l.vec.y, 0.6f);
    EXPECT_FLOAT_EQ(l.vec.z, 0.8f);
    EXPECT_EQ(l.vec.w, 0.0f);
}

}  // namespace
