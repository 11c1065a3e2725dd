// The second spark particle renderer (render type 15).
#pragma once
#include "zu/zu_types.h"

struct EfctParticleRenderWork;

void* EfctSpark2Create(EfctParticleRenderWork* renderWork);
void* EfctSpark2Destroy(EfctParticleRenderWork* renderWork);
char* EfctSpark2Unserialize(u32 offset, char* top, int allocFlg);
