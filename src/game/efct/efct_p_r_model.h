// The model particle renderer (render type 10): every particle shown as a
// scene character of one effect model, placed, turned, scaled, faded and
// animated from the particle each frame. The model system draws the
// characters with the scene; this renderer only drives them.
#pragma once
#include "src/game/efct/efct_model.h"
#include "src/game/efct/efct_p_r_model_epu.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctHeader;
struct EfctParticle;
struct EfctParticleRenderWork;
struct SubCharacter;

// flg bits of the stored record.
enum : u32 {
    EFCT_P_MODEL_ANIM = 0x1,         // play the model's motions
    EFCT_P_MODEL_SEMITRANS = 0x2,    // semi-transparent character
    EFCT_P_MODEL_RANDOM_FRAME = 0x4, // with EFCT_P_MODEL_ANIM: start at a random frame
    EFCT_P_MODEL_NO_ATEST = 0x8,     // alpha test off while drawn
};

// One slot per particle-table record, indexed by the particle's id.
struct EfctPModel {
    zuMat mat;               // base orientation (rows 0-2)
    s16 loop;                // motion restarts still allowed; negative: without end
    SubCharacter* scp;       // owned; none until first needed
    void* preRenderList;
    void* postRenderList;
};

struct EfctPModelRenderWork {
    u32 nums;
    EfctPModel* pModelTable;               // owned, nums slots
    EfctPModelRenderInitData* initData;    // not owned
    EfctModelData modelData;
};

void* EfctPModelRenderWorkCreate(EfctParticleRenderWork* renderWork);
void* EfctPModelRenderWorkDestroy(EfctParticleRenderWork* renderWork);
void EfctPModelRenderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle);
int EfctPModelRenderWorkKillParticle(void* work, EfctParticle* particle);
int EfctPModelRenderWorkRender(void* work, zuMat* lMat, EfctParticle* particleTable, int particleNums);
int EfctPModelPreRender(EfctHeader* work);
int EfctPModelPostRender(EfctHeader* work);
char* EfctPModelUnserialize(u32 offset, char* top, int allocFlg);
