// The ribbon particle renderer (render type 13).
#pragma once
#include "zu/zu_types.h"

struct EfctParticle;
struct EfctParticleRenderWork;

void* EfctPOstraleCreate(EfctParticleRenderWork* renderWork);
void* EfctPOstraleDestroy(EfctParticleRenderWork* renderWork);
int EfctPOstraleUpdate(void* renderWork, EfctParticle* particle, float realTime);
void EfctPOStraleWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle);
char* EfctPOstraleUnserialize(u32 offset, char* top, int allocFlg);
