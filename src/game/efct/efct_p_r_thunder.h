// The lightning particle renderer (render type 14): a bolt generated at every
// particle's birth, placed each frame by a matrix built from the particle and
// drawn in its key-framed colour.
#pragma once
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_p_r_thunder_epu.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctParticle;
struct EfctParticleRenderWork;
struct EfctThunderWork;

// How a bolt is placed (normType).
enum : u8 {
    EFCT_P_THUNDER_VEL_Y = 0,    // along the velocity, spun about world y
    EFCT_P_THUNDER_VEL_X = 1,    // along the velocity, spun about world x
    EFCT_P_THUNDER_TARGET = 2,   // toward the target frame, spun about world y
};

struct EfctPThunderWork {
    int type;                    // 4
    u_char objNo, blendMode;
    u_char objNoNums;            // objects of the texture animation
    u_char pad;
    EfctPThunderInitData* initData;   // not owned
    EfctCtrl2DObj* efctCtrl2D;   // owned
    float fadeRate;
    u_int* rgba;                 // owned, not read
    void* tex;
    void* anim;
    u_long* texTransTag;         // one TEX0 per object, refilled by every render; owned
    u_short nums;                // particle slots
    u_short sPad;
    EfctFrame target;            // the bolts' aim under normType 2
    EfctThunderWork** thunderWorkTable;   // one bolt per slot, null until born; owned
    zuMat* mat;
    zuFVec* st;                  // the texture rectangles of object 0, one per frame; owned
    int stNums;
};

void* EfctPThunderCreate(EfctParticleRenderWork* renderWork);
void* EfctPThunderDestroy(EfctParticleRenderWork* renderWork);
void EfctPThunderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle);
int EfctPThunderRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
char* EfctPThunderUnserialize(u32 offset, char* top, int allocFlg);
