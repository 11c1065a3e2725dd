// The lightning particle renderer (render type 14).
#pragma once
#include "src/game/efct/efct_frame.h"
#include "zu/zu_types.h"

struct EfctParticle;
struct EfctParticleRenderWork;

struct EfctPThunderWork {
    EfctFrame target;   // the lightning's target frame
};

void* EfctPThunderCreate(EfctParticleRenderWork* renderWork);
void* EfctPThunderDestroy(EfctParticleRenderWork* renderWork);
void EfctPThunderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle);
char* EfctPThunderUnserialize(u32 offset, char* top, int allocFlg);
