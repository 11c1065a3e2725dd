// The distortion renderer (render type 6): every particle a small lens disc
// over the picture already on screen, sampled from a capture of the frame
// buffer over a circle widened or narrowed by the particle's refraction
// factor. Colour keys tint the disc, scale keys size it; up to 96 discs go to
// one distortion packet builder at a time.
#pragma once
#include "src/game/efct/efct_p_r_dist_epu.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctFrame;
struct EfctParticle;
struct EfctParticleRenderWork;

struct EfctRefractionKey {
    s32 interType;           // 0 hold, 1 linear to the next key
    float time;              // particle age, seconds
    float refraction;        // sampling-radius factor
    float refractionChange;  // half-width of its random spread
};
static_assert(sizeof(EfctRefractionKey) == 16);

// animInitFlg bits.
enum : u16 {
    EFCT_P_DIST_Z_WRITE = 0x1,
    EFCT_P_DIST_ORIENTED = 0x2,
    EFCT_P_DIST_OWN_CAPTURE = 0x4,
    EFCT_P_DIST_NO_TEX = 0x8,
};

// Discs of one batch.
constexpr int EFCT_P_DIST_BATCH = 96;

struct EfctPDistRenderWork {
    u32 type;
    EfctPDistRenderInitData* initData;
    EfctFrame* eFrame;
    u64 texTransTag;  // TEX0 of the capture sampled this frame
    u_char* objNoBuff;
    u_short* texIDBuff;
    u8 objNoNums;
    float animNoKeyMaxTime;
};

inline u32 EfctPDistRenderInitDataCheckInitFlg(const EfctPDistRenderInitData* initData, u32 bit) {
    return initData->animInitFlg & bit;
}

void* EfctPDistRenderWorkCreate(EfctParticleRenderWork* renderWork);
void* EfctPDistRenderWorkDestroy(EfctParticleRenderWork* renderWork);
void EfctPDistRenderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle);
char* EfctPDistUnserialize(u32 offset, char* top, int allocFlg);
float EfctPDistortionGetRefraction(const EfctPDistRenderInitData* initData, float time);
int EfctPDistRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
