// The line particle renderer (render type 1): every particle drawn as a
// camera-facing streak, a wedge whose tip sits at the particle, kept within
// a band of camera distances and written straight into a scratchpad packet.
#pragma once
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_p_r_line_epu.h"
#include "platform/pkt/libpkt.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctParticle;
struct EfctParticleRenderWork;

struct EfctPLineWork {
    EfctPLineInitData* initData;   // not owned
    EfctCtrl2DObj efctCtrl2D;      // the animation named by texDataName
};

void* EfctPLineRenderWorkCreate(EfctParticleRenderWork* renderWork);
void* EfctPLineRenderWorkDestroy(EfctParticleRenderWork* renderWork);
char* EfctPLineUnserialize(u32 offset, char* top, int allocFlg);
int EfctPLineRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
int EfctPLineRenderMain(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
// The particle's position pulled into the shell of camera distances
// minDist..maxDist, in the particle's own space (invLMat takes world points
// back to it; none for world particles).
zuFVec EfctPLineClampDistance(const zuFVec& pos, const zuMat* lMat, const zuMat* invLMat, float minDist,
                              float maxDist);
// One streak at the view-space origin `o` (w its depth): a near triangle and
// a far strip, each dropped when its vertices leave the clip volume. pos holds
// the two half points, out_pos the far corners and the far middle, as view
// offsets from the origin.
void DrawPLine(sceVif1Packet* pk, const zuFVec* diff, const zuFVec* st, u32 rgba, float center_width,
               float out_width, float length, float scale, const zuFVec* pos, const zuFVec* out_pos,
               const zuFVec* o);
