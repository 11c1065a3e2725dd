// The spherical shell renderer (render type 7): every particle the zone of a
// sphere between two keyed polar angles, keyed in radius, optionally only an
// arc of the turn, textured from a 2D animation or plain, and in its scaled
// form stretched along its own axes by position keys. Shells are batched
// (40, or 32 scaled) and handed to the shell packet builders.
#pragma once
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_p_r_spherical_sonic_epu.h"
#include "src/game/efct/efct_pos_key.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctCtrl2DObj;
struct EfctParticle;
struct EfctParticleRenderWork;
struct gKeyControl;

// flg bits.
enum : u16 {
    EFCT_P_R_SHELL_SCALED = 0x0200,
    EFCT_P_R_SHELL_ARC = 0x0400,
    EFCT_P_R_SHELL_LAP = 0x0800,
    EFCT_P_R_SHELL_FADE_LOWER = 0x1000,
    EFCT_P_R_SHELL_FADE_UPPER = 0x2000,
    EFCT_P_R_SHELL_NO_TEX = 0x4000,
    EFCT_P_R_SHELL_Z_WRITE = 0x8000,
};

// Orientation modes (normType).
enum {
    EFCT_P_R_SONIC_EMIT_UP_NORMAL = 0,
    EFCT_P_R_SONIC_VEC_NORMAL = 1,
    EFCT_P_R_SONIC_VEC_RIGHT = 2,
    EFCT_P_R_SONIC_CAMERA_AT = 3,
    EFCT_P_R_SONIC_CAMERA_LOOK = 4,
    EFCT_P_R_SONIC_EMIT_MAT = 5,
};

// Shells of one batch, plain and scaled form.
constexpr int EFCT_P_R_SHELL_BATCH = 40;
constexpr int EFCT_P_R_SHELL_SCALED_BATCH = 32;

struct EfctSphericalSonicWork {
    s32 type;
    u8 objNo;
    u8 alpha;
    u8 blendMode;
    u8 objNoNums;  // objects of the 2D animation
    EfctSphericalSonicInitData* initData;
    EfctCtrl2DObj* efctCtrl2D;
    gKeyControl* radiusControl;
    gKeyControl* upperSheetaControl;
    gKeyControl* lowerSheetaControl;
    gKeyControl* divideSheetaControl;
    float fadeRate;
    u_int* rgba;
    void* tex;
    void* anim;
    u_long* texTransTag;  // per object of the 2D animation
    zuMat* mat;           // the frame's local-to-world matrix
    float divideSheeta;
    gKeyControl* scaleControl;
};

void* EfctSphericalSonicCreate(EfctParticleRenderWork* renderWork);
void* EfctSphericalSonicDestroy(EfctParticleRenderWork* renderWork);
void EfctSphericalSonicBoomRenderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle);
char* EfctSphericalSonicUnserialize(u32 offset, char* top, int allocFlg);
int EfctSphericalSonicRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
int EfctSphericalSonicRenderNew(EfctSphericalSonicWork* work, EfctSphericalSonicInitData* initData, zuMat* lMat,
                                EfctParticle* particleTable, int particleNums);
int EfctScaledSphericalSonicRenderNew(EfctSphericalSonicWork* work, EfctSphericalSonicInitData* initData, zuMat* lMat,
                                      EfctParticle* particleTable, int particleNums);
void efctSphericalSonicMakeMats(zuMat* mats, EfctSphericalSonicWork* work, const EfctSphericalSonicInitData* initData,
                                const zuMat* lMat, const EfctParticle* particle);
void efctScaleSphericalSonicGetScale(zuFVec* scale, EfctSphericalSonicWork* work, float time);
