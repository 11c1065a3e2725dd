// The plate particle renderer (render type 12): every particle drawn as a
// bowed, gridded sheet set at a keyed distance from it, turned about it by a
// direction drawn at its start and spun by its rotation, in batches handed to
// the plate builder.
#pragma once
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_p_r_plate_epu.h"
#include "src/game/efct/efct_basic_sonic_render.h"
#include "src/game/g_bezier.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctParticle;
struct EfctParticleRenderWork;

constexpr int EFCT_PLATE_BATCH = 80;

struct EfctParticlePlateWork {
    u8 objNoNums;                          // objects of the 2D data; 0 when untextured
    gKeyControl* widthControl;
    gKeyControl* heightControl;
    gKeyControl* radiusControl;
    gKeyControl* ampControl;
    EfctParticlePlateInitData* initData;   // not owned
    EfctCtrl2DObj* efctCtrl2D;             // none when untextured
    u64* texTransTag;                      // one per object, rewritten every frame
    zuMat* mat;                            // the render frame's local matrix
    PlatePacketWork packet_w;              // the builder's arguments, arrays in batchBlock
    void* batchBlock;
};

gKeyControl* EfctPlateFloatKeyInit(const EfctPlateFloatKey* keys, int nums);
void EfctPlateFloatKeyDestroy(gKeyControl* ctrl);

void* EfctParticlePlateCreate(EfctParticleRenderWork* renderWork);
void* EfctParticlePlateDestroy(EfctParticleRenderWork* renderWork);
// Draws the particle's random distance, bow and direction.
void EfctParticlePlateRenderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle);
int EfctParticlePlateSetFakeTex(EfctParticleRenderWork* renderWork, int objNo, u32 fakeTex);
u32 EfctParticlePlateResetFakeTex(EfctParticleRenderWork* renderWork, int objNo);
char* EfctParticlePlateUnserialize(u32 offset, char* top, int allocFlg);
int EfctParticlePlateRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
void EfctParticlePlateRenderNew(EfctParticlePlateWork* work, zuMat* lMat, EfctParticle* particleTable);
