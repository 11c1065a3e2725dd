// The blade spark renderer (render type 15): every particle a band stretched
// along its velocity, with key-framed widths, extents and fade starts at both
// ends, key-framed colour and an optional texture animation.
#pragma once
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_p_r_spark2_epu.h"
#include "src/game/g_bezier.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctParticle;
struct EfctParticleRenderWork;

// Bits of EfctSpark2InitData::flg.
enum : u32 {
    EFCT_SPARK2_ZWRITE = 0x1,       // depth written
    EFCT_SPARK2_NO_TEX = 0x2,
    EFCT_SPARK2_NO_SIDE_FADE = 0x4,
    EFCT_SPARK2_FACE_CAMERA = 0x8,  // the blade turns about its velocity toward the camera
};

// Blades per builder call.
constexpr int EFCT_SPARK2_BATCH = 27;

struct EfctSpark2Work {
    int type;                    // bit 0 of the init data's flg once built
    u_char objNo;
    u_char blendMode;
    u_char objNoNums;            // parts of the texture animation, 0 without
    u_char pad;
    EfctSpark2InitData* initData;   // not owned
    EfctCtrl2DObj* efctCtrl2D;   // owned
    gKeyControl* topHControl;    // (h, fStartH) of the builder's lower end
    gKeyControl* bottomHControl; // of its upper end
    gKeyControl* topWideControl;
    gKeyControl* bottomWideControl;
    float fadeRate;
    u_int* rgba;                 // owned
    void* tex;
    void* anim;
    u_long* texTransTag;         // one TEX0 per part, refreshed every render; owned
    zuMat* mat;                  // the frame's local to world, not owned
};

void* EfctSpark2Create(EfctParticleRenderWork* renderWork);
void* EfctSpark2Destroy(EfctParticleRenderWork* renderWork);
void EfctSpark2Update(EfctSpark2Work* work, float realTime);
int EfctSpark2Render(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
int EfctSpark2RenderNew(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
// The older form: the frame from the velocity alone (no camera facing, no
// side-fade choice), the drawing state as A+D writes before every batch, a
// batch handed over when full and once after the list only when not empty.
int EfctSpark2RenderOrg(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
char* EfctSpark2Unserialize(u32 offset, char* top, int allocFlg);
