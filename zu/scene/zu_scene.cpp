/*
 * Holds the camera, screen, fog and light settings of the current scene context and turns them
 * into projection matrices and clip planes. Setters that feed a matrix raise is_change, and the
 * matrix getters go through Fresh, which calls zuUpdateMatrices while that flag is up, so a run of
 * setters costs one recompute. A context has to be made current first, since these functions reach
 * it through the global pointer. Lights are records of the caller chained through link; the
 * functions that shape a light write only to its record.
 */
#include "zu/scene/zu_scene.h"

#include <cmath>
#include <cstring>

#include "platform/vu0/libvu0.h"
#include "zu/vu0/zu_vu0.h"

zuSceneGlobalWork zu_scene_global_work;
const zuMat zu_unit_matrix = {{{1.0f, 0.0f, 0.0f, 0.0f},
                               {0.0f, 1.0f, 0.0f, 0.0f},
                               {0.0f, 0.0f, 1.0f, 0.0f},
                               {0.0f, 0.0f, 0.0f, 1.0f}}};
zuMat zu_gte;

namespace {

// The clip-space planes the scissor planes come from; a point is inside a
// plane p when p . (x, y, z, w) >= 0.
const float planes_in_clip_coord[6][4] = {
    {0.0f, 0.0f, 1.0f, 1.0f},  {1.0f, 0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 1.0f, 0.0f, 1.0f},  {0.0f, -1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f, 1.0f},
};

zuScene* Cur() { return zu_scene_global_work.current; }

// The pointer leads into the context itself: after a later setter it still shows the old values,
// until some getter recomputes them in place.
zuMat* Fresh(zuMat* m) {
    if (Cur()->is_change) zuUpdateMatrices();
    return m;
}

zuMat24* Fresh(zuMat24* m) {
    if (Cur()->is_change) zuUpdateMatrices();
    return m;
}

// m . c as a column: component k = sum over j of m[k][j] c[j].
zuFVec MulColumn(const zuMat* m, const float c[4]) {
    // Multiplying by the matrix from this side carries a plane back through it without an inverse:
    // p . (v m) equals (m p) . v for a row vector v.
    float r[4];
    for (int k = 0; k < 4; k++) r[k] = m->m[k][0] * c[0] + m->m[k][1] * c[1] + m->m[k][2] * c[2] + m->m[k][3] * c[3];
    return zuFVec{r[0], r[1], r[2], r[3]};
}

}  // namespace

void zuInitSceneContext(zuScene* cont) {
    zuScene* prev = Cur();
    // The setters below act on the current context, so `cont` stands in for it until the end,
    // where the previous one, possibly null, is put back.
    zuSetSceneContext(cont);
    cont->is_change = 1;
    // The power is stored directly: its coefficients come from the fog
    // distances set below, not from whatever the record held before.
    cont->fog_pow = 255;
    zuSetFogColor(0.0f, 0.0f, 0.0f);
    zuSetFogNearFar(100000.0f, 200000.0f);
    zuSetProjection(512.0f);
    zuSetCrtSize(640, 448);
    zuSetFoceClipSize(640, 448);
    zuSetScreenCenter(2048.0f, 2048.0f);
    zuSetNearClip(128.0f);
    zuSetFarClip(200000.0f);
    zuClearLight();
    zuSetZBuffMinMax(1, 65535);
    zuSetAtmosphereAmbient(0.3f, 0.3f, 0.3f);
    zuSetSceneContext(prev);
}

void zuSetSceneContext(zuScene* cont) { zu_scene_global_work.current = cont; }

void zuSetFogColor(float r, float g, float b) {
    zuScene* s = Cur();
    s->fog_col.x = r;
    s->fog_col.y = g;
    s->fog_col.z = b;
}

// Solves fog_a + fog_b / z for 255 at fog_near and 255 - fog_pow at fog_far. With 100, 200 and
// power 255, k is 0.01, fog_b 51000 and fog_a -255, which gives 255 at z 100 and 0 at z 200.
void zuSetFogNearFar(float fog_near, float fog_far) {
    zuScene* s = Cur();
    s->fog_near = fog_near;
    s->fog_far = fog_far;
    float p = static_cast<float>(s->fog_pow);
    float k = fog_far != fog_near ? 1.0f / (fog_far - fog_near) : 1.0f;
    s->fog_b = p * fog_far * fog_near * k;
    s->fog_a = 0.5f * (p - p * (fog_far + fog_near) * k) + (255.0f - p);
    // No matrix proper depends on fog, but vs24 carries copies of fog_a and fog_b.
    s->is_change = 1;
}

void zuSetFogPower(int pow) {
    zuScene* s = Cur();
    // Only the low 8 bits are kept, so the power has to lie in 0..255. The coefficients depend on
    // it and are rebuilt from the stored distances.
    s->fog_pow = static_cast<u8>(pow);
    zuSetFogNearFar(s->fog_near, s->fog_far);
}

void zuSetProjection(float z) {
    zuScene* s = Cur();
    s->projection = z;
    // Projection and fovy are kept in step around a half height of 256: a distance of 512 gives 2
    // atan(0.5), about 0.927 radians, and zuSetFieldOfViewInY turns that back into 512.
    s->fovy = 2.0f * std::atan2(256.0f, z);
    s->is_change = 1;
}

void zuSetFieldOfViewInY(float fovy) {
    zuScene* s = Cur();
    s->fovy = fovy;
    s->projection = 256.0f / std::tan(fovy * 0.5f);
    s->is_change = 1;
}

void zuSetCrtSize(int width, int height) {
    zuScene* s = Cur();
    s->width = width;
    s->height = height;
    s->is_change = 1;
}

void zuSetFoceClipSize(int width, int height) {
    zuScene* s = Cur();
    s->clip_width = width;
    s->clip_height = height;
    s->is_change = 1;
}

void zuSetScreenCenter(float x, float y) {
    zuScene* s = Cur();
    s->screen_x = x;
    s->screen_y = y;
    s->is_change = 1;
}

void zuSetNearClip(float clip_near) {
    Cur()->near_clip = clip_near;
    Cur()->is_change = 1;
}

void zuSetFarClip(float clip_far) {
    Cur()->far_clip = clip_far;
    Cur()->is_change = 1;
}

void zuSetZBuffMinMax(int min, int max) {
    zuScene* s = Cur();
    s->z_min = min;
    s->z_max = max;
    s->is_change = 1;
}

// The ambient colour enters no matrix, so is_change stays as it is.
void zuSetAtmosphereAmbient(float r, float g, float b) { Cur()->ambi = zuFVec{r, g, b, 1.0f}; }

void zuSetWorldViewMatrix(const zuMat* mat) {
    // memmove allows `mat` to point into the context itself, even at wv.
    std::memmove(&Cur()->wv, mat, sizeof(zuMat));
    Cur()->is_change = 1;
}

zuMat* zuGetViewScreenMatrix() { return Fresh(&Cur()->vs); }
zuMat* zuGetWorldViewMatrix() { return Fresh(&Cur()->r_wv); }
zuMat* zuGetViewWorldMatrix() { return Fresh(&Cur()->vw); }
zuMat* zuGetWorldScreenMatrix() { return Fresh(&Cur()->ws); }
zuMat* zuGetViewClipMatrix() { return Fresh(&Cur()->vc); }
zuMat* zuGetClipScreenMatrix() { return Fresh(&Cur()->cs); }
zuMat* zuGetViewDrawMatrix() { return Fresh(&Cur()->vd); }
zuMat* zuGetViewGsMatrix() { return Fresh(&Cur()->vg); }
zuMat24* zuGetViewDrawMatrix24() { return Fresh(&Cur()->vd24); }
zuMat24* zuGetViewGsMatrix24() { return Fresh(&Cur()->vg24); }
zuMat24* zuGetViewScreenMatrix24() { return Fresh(&Cur()->vs24); }

void zuUpdateMatrices() {
    zuScene* s = Cur();
    s->is_change = 0;

    float p = s->projection;
    float W = static_cast<float>(s->width);
    float H = static_cast<float>(s->height);
    float CW = static_cast<float>(s->clip_width);
    float CH = static_cast<float>(s->clip_height);
    float cx = s->screen_x;
    float cy = s->screen_y;
    float zmin = static_cast<float>(s->z_min);
    float zmax = static_cast<float>(s->z_max);
    // The clip distances are whole units: fractions are dropped. Sums and
    // differences are formed in 64 bits so that no setting can overflow them.
    s64 n = Vu0Ftoi(s->near_clip);
    // Near and far must still differ once truncated, because the depth terms divide by f - n.
    s64 f = Vu0Ftoi(s->far_clip);
    float N = static_cast<float>(n);
    float F = static_cast<float>(f);
    float f_plus_n = static_cast<float>(f + n);
    float f_minus_n = static_cast<float>(f - n);

    float ax = W * 0.001953125f;
    // The width cancels out, leaving ay dependent on the height alone: 640 x 448 gives ax 1.25 and
    // ay about 1.167.
    float ay = ((H * 640.0f) / (W * 480.0f)) * (W * 0.001953125f);

    sceVu0ViewScreenMatrix(s->vs.m, p, ax, ay, cx, cy, zmin, zmax, N, F);
    sceVu0ViewScreenMatrix(s->vs0.m, p, ax, ay, 0.0f, 0.0f, zmin, zmax, N, F);

    if (s->is_rev) {
        const float rev[4] = {s->rev.x, s->rev.y, s->rev.z, s->rev.w};
        // Scaling row i scales the i-th world coordinate before the view transform: a rev.x of -1
        // mirrors the world in x.
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++) s->r_wv.m[i][j] = s->wv.m[i][j] * rev[i];
    } else {
        s->r_wv = s->wv;
    }
    sceVu0InversMatrix(s->vw.m, s->r_wv.m);
    // The products need vs, vs0 and r_wv, so they come after all three.
    zuVu0MulMatrix(&s->ws, &s->vs, &s->r_wv);
    zuVu0MulMatrix(&s->ws0, &s->vs0, &s->r_wv);

    std::memset(&s->vc, 0, sizeof(zuMat));
    s->vc.m[0][0] = 2.0f * p / CW;
    s->vc.m[1][1] = 2.0f * p / (CH * (W * 480.0f) / (H * 640.0f));
    // With m[2][3] = 1 the clip w is the view z, and these two depth terms send z = N to -1 and z
    // = F to +1 after the divide.
    s->vc.m[2][2] = f_plus_n / f_minus_n;
    s->vc.m[3][2] = -2.0f * F * N / f_minus_n;
    s->vc.m[2][3] = 1.0f;

    s64 zmin_i = s->z_min;
    s64 zmax_i = s->z_max;
    std::memset(&s->cs, 0, sizeof(zuMat));
    s->cs.m[0][0] = CW / 2.0f;
    s->cs.m[1][1] = CH / 2.0f;
    // The scale is negative so that near gets the larger Z value: with 1 and 65535 it is -32767
    // around 32768, putting clip z -1 at 65535 and +1 at 1.
    s->cs.m[2][2] = static_cast<float>(zmin_i - zmax_i) / 2.0f;
    s->cs.m[3][2] = static_cast<float>(zmin_i + zmax_i) / 2.0f;
    s->cs.m[3][0] = s->screen_x;
    s->cs.m[3][1] = s->screen_y;
    s->cs.m[3][3] = 1.0f;

    std::memset(&s->vd, 0, sizeof(zuMat));
    // Dividing the screen scale by half the clip size makes x and y reach +-1 at the edges of the
    // clip area; the depth terms are those of vc.
    s->vd.m[0][0] = s->vs.m[0][0] / (CW / 2.0f);
    s->vd.m[1][1] = s->vs.m[1][1] / (CH / 2.0f);
    s->vd.m[2][2] = s->vc.m[2][2];
    s->vd.m[3][2] = s->vc.m[3][2];
    s->vd.m[2][3] = 1.0f;

    std::memset(&s->vg, 0, sizeof(zuMat));
    // Same form as vd, but x and y reach +-1 at 2040 pixels from the screen centre.
    s->vg.m[0][0] = s->vs.m[0][0] / 2040.0f;
    s->vg.m[1][1] = s->vs.m[1][1] / 2040.0f;
    s->vg.m[2][2] = s->vc.m[2][2];
    s->vg.m[3][2] = s->vc.m[3][2];
    s->vg.m[2][3] = 1.0f;

    // The 24 forms pack the nonzero terms of the matrix: the diagonal, with 1 in w, then the depth
    // offset.
    s->vd24.v[0] = zuFVec{s->vd.m[0][0], s->vd.m[1][1], s->vd.m[2][2], 1.0f};
    s->vd24.v[1] = zuFVec{0.0f, 0.0f, s->vd.m[3][2], 0.0f};
    s->vg24.v[0] = zuFVec{s->vg.m[0][0], s->vg.m[1][1], s->vg.m[2][2], 1.0f};
    s->vg24.v[1] = zuFVec{0.0f, 0.0f, s->vg.m[3][2], 0.0f};
    // v[0] gathers the terms that are divided by view z and v[1] those added afterwards, so fog,
    // fog_b / z + fog_a, comes out of the same operation as x, y and depth.
    s->vs24.v[0] = zuFVec{s->vs.m[0][0], s->vs.m[1][1], s->vs.m[3][2], s->fog_b};
    s->vs24.v[1] = zuFVec{s->vs.m[2][0], s->vs.m[2][1], s->vs.m[2][2], s->fog_a};

    // The world planes come from the owner's unmirrored matrix.
    for (int i = 0; i < 6; i++) {
        // Needs vd finished above. Plane 0 becomes z * 2F / (F - N) - 2FN / (F - N) >= 0, which is
        // z >= N; plane 5 likewise becomes z <= F.
        zuFVec vp = MulColumn(&s->vd, planes_in_clip_coord[i]);
        s->sissor_plane_in_view[i] = vp;
        const float c[4] = {vp.x, vp.y, vp.z, vp.w};
        zuFVec wp = MulColumn(&s->wv, c);
        // Scaling by the normal's length makes the plane's product with a world point a signed
        // distance. The view planes are left unscaled.
        float k = 1.0f / std::sqrt(wp.x * wp.x + wp.y * wp.y + wp.z * wp.z);
        s->sissor_plane_in_world[i] = zuFVec{wp.x * k, wp.y * k, wp.z * k, wp.w * k};
    }
}

// Puts the light at the head of the list, so the latest added comes first. A record has one link
// field and can therefore be in only one context's list at a time. Its type must be set
// beforehand, as it decides whether is_para_change is raised.
void zuAddLight(zuLight* light) {
    zuScene* s = Cur();
    // A light already in the list stays where it is: linking it twice would
    // close the list into a loop.
    for (zuLight* l = s->light; l != nullptr; l = l->link)
        if (l == light) return;
    light->link = s->light;
    s->light = light;
    s->light_n++;
    s->is_link_change = 1;
    if (light->type == ZU_LIGHT_PARALLEL) s->is_para_change = 1;
}

void zuDelLight(zuLight* light) {
    zuScene* s = Cur();
    // Walking the address of each link lets the head be unlinked like any other light. A light
    // that is not in the list changes nothing.
    for (zuLight** pp = &s->light; *pp != nullptr; pp = &(*pp)->link) {
        if (*pp != light) continue;
        *pp = light->link;
        s->light_n--;
        s->is_link_change = 1;
        if (light->type == ZU_LIGHT_PARALLEL) s->is_para_change = 1;
        return;
    }
}

// Only the head and count are reset; the light records keep their old link values, which
// zuAddLight overwrites.
void zuClearLight() {
    zuScene* s = Cur();
    s->light_n = 0;
    s->light = nullptr;
}

void zuSetLightColor(zuLight* light, const zuFVec* col) {
    light->r = col->x;
    light->g = col->y;
    light->b = col->z;
}

void zuSetLightDirection(zuLight* light, const zuFVec* vec) {
    zuFVec v = *vec;
    // The vector must not have zero length. (3, 0, 4) gives k = 0.2 and a direction of (0.6, 0,
    // 0.8).
    float k = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    light->vec = zuFVec{v.x * k, v.y * k, v.z * k, 0.0f};
}

void zuSetLightPosition(zuLight* light, const zuFVec* pos) {
    light->pos = zuFVec{pos->x, pos->y, pos->z, 1.0f};
}

void zuSetLightFalloff(zuLight* light, float f_start, float f_end) {
    light->f_start = f_start;
    light->f_end = f_end;
    // Start 100 and end 300 give f_a -0.5 and f_b 150: 1 at distance 100, 0.25 at 200 and 0 at
    // 300. Nothing is clamped here, so nearer than the start the formula exceeds 1 and past the
    // end it is negative. Equal distances take k = 1 to avoid dividing by zero.
    float k = f_end != f_start ? 1.0f / (f_end - f_start) : 1.0f;
    light->f_a = -f_start * k;
    light->f_b = f_start * f_end * k;
}

void zuSetLightSpread(zuLight* light, float cone, float spread) {
    light->cone = cone;
    light->spread = spread;
    float cc = std::cos(cone);
    float cs = std::cos(spread);
    // Works on cosines, not angles: a cone of 0 and a spread of 60 degrees give cosines 1 and 0.5,
    // so s_a is -1 and s_b is 2, and a cosine of 0.75 yields 0.5.
    float k = cc != cs ? 1.0f / (cc - cs) : 1.0f;
    light->s_a = -cs * k;
    light->s_b = k;
}

// Leaves link, direction and the spot fields untouched and does not add the light to a scene;
// zuAddLight does that.
void zuDefinePointLight(zuLight* lp, const zuFVec* col, const zuFVec* pos, float f_start, float f_end) {
    lp->type = ZU_LIGHT_POINT;
    zuSetLightColor(lp, col);
    zuSetLightPosition(lp, pos);
    zuSetLightFalloff(lp, f_start, f_end);
}
