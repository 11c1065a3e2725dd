// The overlapped 2D-animation sprite renderer (render type 5): every particle
// a stack of quads, one per object (layer) of the 2D animation its keys pick
// from a table of animations, each layer with its own texture and
// rectangle. Up to 96 layers go to one overlapped-sprite builder at a time.
#pragma once
#include "src/game/efct/efct_p_r_overlap_anim_epu.h"
#include "zu/zu_types.h"

struct EfctCtrl2DObj;
struct EfctParticle;
struct EfctParticleRenderWork;

// animInitFlg bits.
enum : u16 {
    EFCT_P_OVERLAP_RANDOM_START = 0x0001,
    EFCT_P_OVERLAP_Z_WRITE = 0x0002,
    EFCT_P_OVERLAP_QUATER = 0x0008,
    EFCT_P_OVERLAP_ROTATED = 0x0010,
    EFCT_P_OVERLAP_2D_COLOR = 0x0200,
    EFCT_P_OVERLAP_RANDOM_MIRROR = 0x2000,
};
// The particle's renderFlag bit of a mirrored picture, and its flag bit of
// an animation run past its end.
constexpr u8 EFCT_P_OVERLAP_MIRROR = 0x40;
constexpr u8 EFCT_P_OVERLAP_ANIM_END = 0x20;

// Layers (and particles) of one batch.
constexpr int EFCT_P_OVERLAP_BATCH = 96;

// GS wrap modes by clamp index: CLAMP, REPEAT, REGION_CLAMP, REGION_REPEAT.
extern const int efctP2DSceClampModeTable[4];

struct EfctPOverlap2DAnimRenderWork {
    u32 type;
    EfctPOverlap2DAnimRenderInitData* initData;
    EfctCtrl2DObj** efctCtrl2D;  // one per table entry, then null
    u_long* texTransTag;
    u_char* objNoBuff;
    u_short* texIDBuff;
    u8 objNoNums;
    u8 pad[3];
    float animNoKeyMaxTime;
};

// The module's shared batch buffers, cleared with the effect control work.
void EfctPOverlap2DAnimRenderInit();
void EfctPOverlap2DAnimRenderQuit();

inline u32 EfctPOverlap2DAnimRenderInitDataCheckInitFlg(const EfctPOverlap2DAnimRenderInitData* initData, u32 mask) {
    return initData->animInitFlg & mask;
}
int EfctPOverlap2DAnimRenderGetUClampParam(const EfctPOverlap2DAnimRenderInitData* initData);
int EfctPOverlap2DAnimRenderGetVClampParam(const EfctPOverlap2DAnimRenderInitData* initData);

void* EfctPOverlap2DAnimRenderWorkCreate(EfctParticleRenderWork* renderWork);
void* EfctPOverlap2DAnimRenderWorkDestroy(EfctParticleRenderWork* renderWork);
void EfctPOverlap2DAnimRenderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle);
char* EfctPOverlap2DAnimUnserialize(u32 offset, char* top, int allocFlg);
EePtr32<EfctPOverlap2DTexData>* EfctPOverlap2DAnimTexDataTableUnserialize(u32 texDataTable, char* top, int allocFlg);
int EfctPOverlap2DAnimRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
