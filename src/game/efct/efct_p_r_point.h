// The point particle renderer (render type 0): one point sprite of the
// particle pass per particle, coloured by colour keys over its age and, in
// blur mode, stretched along its velocity.
#pragma once
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_p_r_point_epu.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctParticle;
struct EfctParticleRenderWork;

enum { EFCT_POINT_PARTICLE_NORMAL = 0, EFCT_POINT_PARTICLE_BLUR = 1 };

struct EfctPPointRenderWork {
    u32 type;
    EfctPPointRenderInitData* initData;
    EfctCtrl2DObj efctCtrl2D;   // the animation named by texDataName
    u32 texid;                  // texture of its object 0; 0 when none
};

void* EfctPPointRenderWorkCreate(EfctParticleRenderWork* renderWork);
void* EfctPPointRenderWorkDestroy(EfctParticleRenderWork* renderWork);
char* EfctPointUnserialize(u32 offset, char* top, int allocFlg);
// Returns the number of points drawn.
int EfctPPointRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
