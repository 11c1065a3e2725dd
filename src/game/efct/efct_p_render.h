// The renderer part of a particle work: the render type's dispatch and the
// render pass of one particle work with its hooks.
#pragma once
#include "src/game/efct/efct_p_render_epu.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctFrame;
struct EfctParticle;
struct EfctParticleRenderWork;

typedef int (*EfctPRenderFunc)(EfctParticleRenderWork*, zuMat* mat, EfctParticle* particle, int particleNums);
typedef void (*EfctPPreRenderFunc)(EfctParticleRenderWork*);
typedef void (*EfctPPostRenderFunc)(EfctParticleRenderWork*);

struct EfctParticleRenderWork {
    u16 flg;                            // debug drawing bits
    u16 nums;                           // the particle work's pNumMax
    EfctParticleRenderInitData* initData;   // null: no renderer
    void* renderWork;                   // the renderer's own work
    EfctFrame* frame;                   // the emitter frame
    EfctPRenderFunc renderFunc;
    EfctPPreRenderFunc preRenderFunc;
    EfctPPostRenderFunc postRenderFunc;
    void* preRenderFuncData;
    void* postRenderFuncData;
};

void EfctParticleRenderWorkInit(EfctParticleRenderWork* renderWork, EfctParticleRenderInitData* initData,
                                EfctFrame* frame, int nums);
void EfctParticleRenderWorkDestroy(EfctParticleRenderWork* renderWork);
int EfctParticleRenderWorkRender(EfctParticleRenderWork* renderWork, zuMat* mat, EfctParticle* particle,
                                 int particleNums);
void EfctParticleRenderInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle);
void EfctParticleRenderUpdateParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle, float time);
void EfctParticleRenderKillParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle);
int EfctParticleRenderWorkSetFakeTex(EfctParticleRenderWork* renderWork, int objNo, u32 fakeTexNo);
u32 EfctParticleRenderWorkResetFakeTex(EfctParticleRenderWork* renderWork, int objNo);
void EfctParticleRenderWorkSetFakeCtrl2DObj(EfctParticleRenderWork* renderWork, void* ctrl2dObj);
EfctFrame* EfctParticleRenderWorkGetTargetFrame(EfctParticleRenderWork* renderWork);
void EfctParticleRenderWorkSetTargetParent(EfctParticleRenderWork* renderWork, EfctFrame* parent);
// The usable renderer record of the stored one at top + offset; null for 0.
char* EfctParticleRenderInitDataUnserialize(u32 offset, char* top, int allocFlg);
