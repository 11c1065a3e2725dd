// The 2D-animation sprite renderer (render type 2): each particle a textured
// sprite whose picture is one object of a 2D animation, chosen over the
// particle's age by animation keys, coloured by colour keys (or the
// animation's colour track) and sized by scale keys; drawn as camera-facing
// or stretched points, or as quads facing the camera or turned by one of the
// orientation makers, with optional trailing copies.
#pragma once
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_p_r_anim_epu.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctFrame;
struct EfctParticle;
struct EfctParticleRenderWork;

// animInitFlg bits.
enum : u16 {
    EFCT_P_R_ANIM_RANDOM_START = 0x0001,
    EFCT_P_R_ANIM_Z_WRITE = 0x0002,
    EFCT_P_R_ANIM_QUATER = 0x0008,
    EFCT_P_R_ANIM_ORIENTED = 0x0010,
    EFCT_P_R_ANIM_2D_COLOR = 0x0200,
    EFCT_P_R_ANIM_POINT = 0x0800,
    EFCT_P_R_ANIM_BLUR = 0x1000,
    EFCT_P_R_ANIM_STRETCH = 0x4000,
};

enum EfctPRAnimRenderType {
    EFCT_P_R_ANIM_RENDER_TYPE_NORMAL = 0,
    EFCT_P_R_ANIM_RENDER_TYPE_QUATER = 1,
    EFCT_P_R_ANIM_RENDER_TYPE_DISTORTION = 2,
};

// Rotation modes of the oriented quads (normType), in maker-table order.
enum {
    EFCT_P_R_ANIM_ROT_AXIS_NORMAL = 0,
    EFCT_P_R_ANIM_ROT_AXIS_VEC_NORMAL_0 = 1,
    EFCT_P_R_ANIM_ROT_AXIS_VEC_NORMAL_1 = 2,
    EFCT_P_R_ANIM_ROT_AXIS_VEC_RIGHT_0 = 3,
    EFCT_P_R_ANIM_ROT_AXIS_VEC_NORMAL_2 = 4,
    EFCT_P_R_ANIM_ROT_AXIS_EMITTER_NORM = 5,
    EFCT_P_R_ANIM_NO_ROT = 6,
    EFCT_P_R_ANIM_ROT_AXIS_NUMS = 7,
};

struct EfctP2DAnimRenderWork {
    u32 type;
    EfctP2DAnimRenderInitData* initData;
    EfctCtrl2DObj efctCtrl2D;
    EfctFrame* eFrame;
    u_long* texTransTag;        // per object: its texture id this frame
    u_char* objNoBuff;
    u_short* texIDBuff;
    u8 objNoNums;
    float animNoKeyMaxTime;
};

// Orientation makers: up and right of the quad of a particle of velocity
// vec and angle sheeta (radians).
typedef void (*getUpAndRightVecFunc)(zuFVec* up, zuFVec* right, zuFVec* vec, float sheeta);
extern const getUpAndRightVecFunc getUpAndRightVecFuncTable[EFCT_P_R_ANIM_ROT_AXIS_NUMS];
// The emitter matrix the makers of local particles and of mode 5 read; set
// by the renderer before its makers run.
extern zuMat* efctP2DFasterRotEMat;
void efctP2DFasterRotNormal(zuFVec* up, zuFVec* right, zuFVec* vec, float sheeta);
void efctP2DFasterRotNormalLocal(zuFVec* up, zuFVec* right, zuFVec* vec, float sheeta);
void efctP2DFasterRotVelXAxisZ(zuFVec* up, zuFVec* right, zuFVec* vec, float sheeta);
void efctP2DFasterRotVelZAxisZ(zuFVec* up, zuFVec* right, zuFVec* vec, float sheeta);
void efctP2DFasterRotVelXAxisX(zuFVec* up, zuFVec* right, zuFVec* vec, float sheeta);
void efctP2DFasterRotVelYAxisZ(zuFVec* up, zuFVec* right, zuFVec* vec, float sheeta);
void efctP2DFasterRotEmiterYZAxisZ(zuFVec* up, zuFVec* right, zuFVec* vec, float sheeta);
void efctP2DFasterNoRot(zuFVec* up, zuFVec* right, zuFVec* vec, float sheeta);

void* EfctP2DAnimRenderWorkCreate(EfctParticleRenderWork* renderWork);
void* EfctP2DAnimRenderWorkDestroy(EfctParticleRenderWork* renderWork);
void EfctP2DAnimRenderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle);
int EfctP2DAnimSetFakeTex(EfctParticleRenderWork* renderWork, int objNo, u32 fakeTex);
u32 EfctP2DAnimResetFakeTex(EfctParticleRenderWork* renderWork, int objNo);
char* EfctP2DAnimUnserialize(u32 offset, char* top, int allocFlg);
// Both return the number of particles walked, drawn or not.
int EfctP2DAnimRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
int EfctPFaster2DAnimRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
