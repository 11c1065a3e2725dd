// Scene context: camera and screen parameters of a 3D draw, its lights and
// the matrices derived from the world-to-view matrix.
//
// One context is current at a time; every setter and getter works on it. The
// derived matrices are computed lazily: setters only mark the context stale
// and the first getter after a change recomputes all of them at once.
#pragma once
#include "zu/zu_vector.h"

// A light linked into a scene context. The record is the caller's; the scene
// list runs through `link` and leaves `next` to the owner.
struct zuLight {
    zuLight* next;
    zuLight* link;
    float r, g, b;
    u_int type;     // ZU_LIGHT_PARALLEL or ZU_LIGHT_POINT
    zuFVec pos;     // w = 1
    zuFVec vec;     // unit direction, w = 0
    float f_start, f_end;  // distance falloff
    float cone, spread;    // inner and outer spot angles, radians
    float f_a, f_b;        // f_a + f_b / d: 1 at f_start, 0 at f_end
    float s_a, s_b;        // s_a + s_b cos: 1 at the cone angle, 0 at the spread angle
};

enum : u_int {
    ZU_LIGHT_PARALLEL = 0,
    ZU_LIGHT_POINT = 1,
};

struct zuScene {
    zuFVec fog_col;
    float fog_near, fog_far;
    float fog_a, fog_b;      // fog value = fog_a + fog_b / z
    u8 fog_pow;
    zuFVec ambi;
    float projection;        // screen distance in pixels
    float fovy;              // radians
    int width, height;       // CRT size
    int clip_width, clip_height;
    float screen_x, screen_y;  // screen centre in GS coordinates
    float near_clip, far_clip;
    int z_min, z_max;        // Z-buffer values of the far and the near plane
    int light_n;
    zuLight* light;
    zuMat para_mat, para_col;
    zuMat vs;    // view -> screen
    zuMat vs0;   // view -> screen centred on (0, 0)
    zuMat wv;    // world -> view as set by the owner
    zuMat r_wv;  // world -> view as used (wv mirrored by rev when is_rev)
    zuMat vw;    // view -> world
    zuMat ws;    // world -> screen
    zuMat ws0;   // world -> screen centred on (0, 0)
    zuMat vc;    // view -> clip
    zuMat cs;    // clip -> screen
    zuMat vd;    // view -> draw (clip space scaled to the clip area)
    zuMat vg;    // view -> GS guard band (+-2040)
    zuMat24 vd24, vg24, vs24;
    zuFVec rev;  // per-row mirror factors of wv
    zuFVec sissor_plane_in_view[6];
    zuFVec sissor_plane_in_world[6];
    u8 is_link_change;
    u8 is_para_change;
    u8 is_change;
    u8 is_rev;
};

struct zuSceneGlobalWork {
    zuScene* current;
};

extern zuSceneGlobalWork zu_scene_global_work;
extern const zuMat zu_unit_matrix;
extern zuMat zu_gte;   // work matrix of the effect packet code

void zuInitSceneContext(zuScene* cont);
void zuSetSceneContext(zuScene* cont);

void zuSetFogColor(float r, float g, float b);
void zuSetFogNearFar(float fog_near, float fog_far);
void zuSetFogPower(int pow);
void zuSetProjection(float z);
void zuSetFieldOfViewInY(float fovy);
void zuSetCrtSize(int width, int height);
void zuSetFoceClipSize(int width, int height);
void zuSetScreenCenter(float x, float y);
void zuSetNearClip(float clip_near);
void zuSetFarClip(float clip_far);
void zuSetZBuffMinMax(int min, int max);
void zuSetAtmosphereAmbient(float r, float g, float b);
void zuSetWorldViewMatrix(const zuMat* mat);

zuMat* zuGetViewScreenMatrix();
zuMat* zuGetWorldViewMatrix();
zuMat* zuGetViewWorldMatrix();
zuMat* zuGetWorldScreenMatrix();
zuMat* zuGetViewClipMatrix();
zuMat* zuGetClipScreenMatrix();
zuMat* zuGetViewDrawMatrix();
zuMat* zuGetViewGsMatrix();
zuMat24* zuGetViewDrawMatrix24();
zuMat24* zuGetViewGsMatrix24();
zuMat24* zuGetViewScreenMatrix24();

void zuUpdateMatrices();

void zuAddLight(zuLight* light);
void zuDelLight(zuLight* light);
void zuClearLight();
void zuSetLightColor(zuLight* light, const zuFVec* col);
void zuSetLightDirection(zuLight* light, const zuFVec* vec);
void zuSetLightPosition(zuLight* light, const zuFVec* pos);
void zuSetLightFalloff(zuLight* light, float f_start, float f_end);
void zuSetLightSpread(zuLight* light, float cone, float spread);
void zuDefinePointLight(zuLight* lp, const zuFVec* col, const zuFVec* pos, float f_start, float f_end);
