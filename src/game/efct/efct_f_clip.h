// Forces tied to the camera, for weather and other screen-filling effects:
// the view clip ends (or warps back) particles that leave the view or go too
// far; the camera force carries particles along with the camera's movement;
// the fog clip keeps particles in a box fixed to the camera and fades them
// near it and toward the box's far face.
#pragma once
#include "src/game/efct/efct_force.h"

enum { FORCE_CLIPTYPE_NORMAL = 0, FORCE_CLIPTYPE_WARP = 1, FORCE_CLIPTYPE_INTERLOCK = 1 };

// A particle's timer set this high ends it at the next age step.
constexpr float FORCE_END_TIMER = 10000.0f;

// Key records.
struct EfctViewClipField {
    s32 interType;
    float time;
    float radius;   // margin added to the frustum; negative: no frustum test
    float near;     // not read
    float far;      // distance limit; negative: none
};
static_assert(sizeof(EfctViewClipField) == 20);

struct EfctCameraField {
    s32 interType;
    float time;
    float rate;     // share of the camera movement
    float pad0, pad1;
};
static_assert(sizeof(EfctCameraField) == 20);

struct EfctFogClipField {
    s32 interType;
    float time;
    float rate;      // start of the far fade as a share of the far face
    float nearDist;  // alpha 255 from here
    float zeroDist;  // alpha 0 below this
    float reserve;
    float width, height, depth;
    float offset_x, offset_y, offset_z;
};
static_assert(sizeof(EfctFogClipField) == 48);

struct FFCameraWork {
    zuFVec oldCamDir, oldCamPos, nowCamDir, nowCamPos, addPos;
    float total_time;
    s16 initialized;
    s16 culc_nums;
};

struct FogClipParam {
    float rate, nearDist, zeroDist;
    zuFVec clip;     // width, height, depth, 0
    zuFVec offset;   // box centre in view space
};

EfctForceField* ForceViewClipInit(EfctForceFieldInitData* initData);
void ForceViewClipParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float dt);
void ForceViewClipDestroy(EfctForceField* ff);
void EfctFViewClipRender(EfctForceField* ff);
void* EfctViewClipFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg);
int ForceViewClipInvalidCheck(void* keys, int keyNums);

EfctForceField* ForceCameraInit(EfctForceFieldInitData* initData);
void ForceCameraParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float dt);
void ForceCameraDestroy(EfctForceField* ff);
void EfctFCameraRender(EfctForceField* ff);
void* EfctCameraFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg);
int ForceCameraInvalidCheck(void* keys, int keyNums);

EfctForceField* ForceFogClipInit(EfctForceFieldInitData* initData);
void ForceFogClipParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float dt);
void ForceFogClipDestroy(EfctForceField* ff);
void EfctFFogClipRender(EfctForceField* ff);
void* EfctFogClipFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg);
int ForceFogClipInvalidCheck(void* keys, int keyNums);

void _efctFogClipGetParam(FogClipParam* param, EfctFogClipField* key, int keyNums, float time);
void _efctKeyCopyToParam(FogClipParam* param, EfctFogClipField* key);
void _efctKeyCopyToParamByTime(FogClipParam* param, EfctFogClipField* key, float time);
