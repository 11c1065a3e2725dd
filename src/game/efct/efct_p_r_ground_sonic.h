// The ground ring particle renderer (render type 8): every particle drawn as
// a banded arc spreading over the ground, its front and back edges each with
// radius, tilt, span and colour over the particle's age, in batches handed
// to the ground ring builders.
#pragma once
#include <cstddef>

#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_p_r_ground_sonic_epu.h"
#include "src/game/g_bezier.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctParticle;
struct EfctParticleRenderWork;

// Rings per batch when they fit, and the packet bound a batch is cut to.
constexpr int EFCT_GROUND_SONIC_BATCH = 96;
constexpr size_t EFCT_GROUND_SONIC_PACKET_BOUND = 0x20000;

// One batch of builder arguments.
struct EfctGroundSonicBatch {
    zuFVec* pos;
    zuFVec* st;
    zuFVec* right;
    EfctColorVector* front;
    EfctColorVector* back;
    zuSVec* crop;
    float *frontH, *backH, *frontSheeta, *backSheeta, *frontOmega, *backOmega, *vSheeta, *wide, *vWide;
    u64* tag;
    zuFVec** normal;
    zuFVec** at;
};

struct EfctGroundSonicWork {
    u8 objNoNums;                        // objects of the 2D data; 0 when untextured
    EfctGroundSonicInitData* initData;   // not owned
    EfctCtrl2DObj* efctCtrl2D;           // none when untextured
    gKeyControl* frontHControl;
    gKeyControl* backHControl;
    gKeyControl* wideControl;
    gKeyControl* frontSheetaControl;
    gKeyControl* backSheetaControl;
    gKeyControl* frontOmegaControl;
    gKeyControl* backOmegaControl;
    gKeyControl* vSheetaControl;
    gKeyControl* vWideControl;
    u64* texTransTag;                    // one per object
    zuMat* mat;                          // the render frame's local-to-world matrix
    int renderNums;                      // rings per batch
    size_t packetSize;                   // bytes of a full batch's packet
    EfctGroundSonicBatch batch;          // in one block of its own, made at create
    void* batchBlock;
};

// Rings per batch and the packet bytes of a full batch for a band grid of
// w_seg x h_seg; 0 rings when one ring's band passes the packet pool's
// largest block.
int EfctGroundSonicBatchSize(int w_seg, int h_seg, size_t* packetSize);

void* EfctGroundSonicCreate(EfctParticleRenderWork* renderWork);
void* EfctGroundSonicDestroy(EfctParticleRenderWork* renderWork);
char* EfctGroundSonicUnserialize(u32 offset, char* top, int allocFlg);
// The particle's back colour starts again from the first key.
void EfctGroundSonicInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle);
int EfctGroundSonicRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
