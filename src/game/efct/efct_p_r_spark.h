// The spark particle renderer (render type 4): every live particle drawn as a
// flat fan opening around its direction of travel, in batches handed to the
// spark packet builder.
#pragma once
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_p_r_spark_epu.h"
#include "src/game/g_bezier.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctParticle;
struct EfctParticleRenderWork;
struct EfctGifPacket;

// Sparks per builder call: the batch arrays and the builder's own scratch fit
// in the 8 KB scratch stack.
constexpr int EFCT_SPARK_BATCH = 88;

struct EfctSparkWork {
    u8 objNoNums;                      // objects of the 2D data; 0 when untextured
    EfctSparkInitData* initData;       // not owned
    EfctCtrl2DObj* efctCtrl2D;         // none when untextured
    gKeyControl* topHControl;          // h, fStartH
    gKeyControl* bottomHControl;
    gKeyControl* topSheetaControl;     // sheeta
    gKeyControl* bottomSheetaControl;
    u64* texTransTag;                  // one per object, rewritten every frame
};

void* EfctSparkCreate(EfctParticleRenderWork* renderWork);
void* EfctSparkDestroy(EfctParticleRenderWork* renderWork);
char* EfctSparkUnserialize(u32 offset, char* top, int allocFlg);
// Controllers over the stored keys; none for fewer than one key.
gKeyControl* EfctSparkSheetaKeyCreate(const EfctSparkSheetaKeyData* keys, int nums);
gKeyControl* EfctSparkHKeyCreate(const EfctSparkHKeyData* keys, int nums);
void EfctSparkSheetaKeyDestroy(gKeyControl* ctrl);
void EfctSparkHKeyDestroy(gKeyControl* ctrl);
// Moves the particle's animation key (dispNo) forward to the one for its
// age and takes its object (noIndex): an age equal to a key's time stays on
// the earlier key, but the last key is taken once the age reaches it; past
// the last key the particle keeps what it had.
void EfctSparkSelectAnimKey(EfctParticle* p, const EfctAnimKey* keys, int keyNums);
// The 2D object named `name` with one texture tag per object; objNoNums 0
// and no tags when it has no objects.
EfctCtrl2DObj* EfctSparkTexObjCreate(const char* name, u8* objNoNums, u64** texTransTag);
// Frees what EfctSparkTexObjCreate made; either may be null.
void EfctSparkTexObjDestroy(EfctCtrl2DObj* obj, u64* texTransTag);
// Refreshes the 2D object and takes each of its objects' texture tags for
// this frame, the uploads going into pk.
void EfctSparkTexObjTags(EfctGifPacket* pk, EfctCtrl2DObj* obj, int objNoNums, u64* texTransTag);
// A particle's position in world space: through lMat when the particle is
// local (w 1), else as it is.
zuFVec EfctSparkWorldPos(const zuMat* lMat, const zuFVec& pos);
int EfctSparkRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums);
