// The ribbon particle renderer (render type 13): a second-form ribbon per
// particle slot, fed with the particle's position every update.
#pragma once
#include "src/game/efct/efct_ostrale2.h"
#include "src/game/efct/efct_p_r_ostrale_epu.h"
#include "zu/zu_types.h"

struct EfctParticle;
struct EfctParticleRenderWork;

struct EfctPOstraleWork {
    u_int type;                          // 13
    u_short flg;
    u_short nums;                        // particle slots
    EfctOstrale2Work** ostraleWorkTable; // one ribbon per slot, owned
    EfctPOstraleInitData* initData;      // not owned
};

void* EfctPOstraleCreate(EfctParticleRenderWork* renderWork);
void* EfctPOstraleDestroy(EfctParticleRenderWork* renderWork);
int EfctPOstraleUpdate(void* renderWork, EfctParticle* particle, float realTime);
void EfctPOStraleWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle);
int EfctPOstraleRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
// Draws the ribbon of slot no into the batch's packets, or into a packet of
// its own without a batch.
void EfctPOstraleRenderMain(EfctPOstraleWork* work, int no, EfctOstrale2Batch* batch);
char* EfctPOstraleUnserialize(u32 offset, char* top, int allocFlg);
