#include "src/game/efct/efct_p_render.h"

// Filled in with the particle render dispatch.
void EfctParticleRenderWorkInit(EfctParticleRenderWork*, EfctParticleRenderInitData*, EfctFrame*, int) {}
void EfctParticleRenderWorkDestroy(EfctParticleRenderWork*) {}
int EfctParticleRenderWorkRender(EfctParticleRenderWork*, zuMat*, EfctParticle*, int) { return 0; }
void EfctParticleRenderInitParticle(EfctParticleRenderWork*, EfctParticle*) {}
void EfctParticleRenderUpdateParticle(EfctParticleRenderWork*, EfctParticle*, float) {}
void EfctParticleRenderKillParticle(EfctParticleRenderWork*, EfctParticle*) {}
int EfctParticleRenderWorkSetFakeTex(EfctParticleRenderWork*, int, u32) { return 0; }
u32 EfctParticleRenderWorkResetFakeTex(EfctParticleRenderWork*, int) { return 0; }
void EfctParticleRenderWorkSetFakeCtrl2DObj(EfctParticleRenderWork*, void*) {}
EfctFrame* EfctParticleRenderWorkGetTargetFrame(EfctParticleRenderWork*) { return nullptr; }
void EfctParticleRenderWorkSetTargetParent(EfctParticleRenderWork*, EfctFrame*) {}
char* EfctParticleRenderInitDataUnserialize(u32, char*, int) { return nullptr; }
