// The fog particle renderer (render type 16): every particle a soft,
// camera-facing puff, a textured fan opaque at its centre and clear at its
// corners, whose picture may drift across it and whose alpha may pulse over
// the particle's age; written straight into a scratchpad packet.
#pragma once
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_p_r_fog_epu.h"
#include "platform/pkt/libpkt.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctParticle;
struct EfctParticleRenderWork;

// animInitFlg bits.
enum : u16 {
    EFCT_P_FOG_RANDOM_START = 0x0001,   // random start key, fixed for life
    EFCT_P_FOG_Z_WRITE = 0x0002,
    EFCT_P_FOG_2D_COLOR = 0x0200,       // colour from the 2D object's colour track
    EFCT_P_FOG_RANDOM_MIRROR = 0x2000,
};
// The one named fog type.
enum { EFCT_P_R_FOG_NORMAL = 0 };
// renderFlag bit of a mirrored puff.
constexpr u8 EFCT_P_FOG_MIRROR = 0x40;

struct EfctPFogRenderWork {
    EfctPFogRenderInitData* initData;  // not owned
    EfctCtrl2DObj efctCtrl2D;          // the animation named by texDataName
    u8 fadeAlpha;                      // multiplies every particle's fade alpha
};

void* EfctPFogRenderWorkCreate(EfctParticleRenderWork* renderWork);
void* EfctPFogRenderWorkDestroy(EfctParticleRenderWork* renderWork);
void EfctPFogRenderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle);
char* EfctPFogUnserialize(u32 offset, char* top, int allocFlg);
int EfctPFogRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
int EfctPFogRenderMain(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
// The texture window of a puff at age timer: (s0, t0, s1, t1) narrowed to
// texRate of the picture and drifted by the record's periods.
zuFVec EfctPFogTexWindow(const EfctPFogRenderInitData* d, const zuFVec& st, float timer);
// The alpha byte A after the record's pulse at age timer.
u32 EfctPFogPulseAlpha(const EfctPFogRenderInitData* d, u32 a, float timer);
// One puff around the view-space origin `o` (w its depth): diff the quad
// (x, y, w, h) as view offsets, st the window. Dropped whole when a corner
// leaves the clip volume.
void DrawFog(sceVif1Packet* pk, const zuFVec* diff, const zuFVec* st, u32 rgba, const zuFVec* o);
