// The alpha character (type 44) fades one character of its magic control by
// a key; the added shadow (type 46) gives that character an extra shadow or
// bends its shadow light while the effect runs.
#pragma once
#include "src/game/efct/efct_basic.h"

struct EfctAlphaCharaInitData;
struct EfctAddShadowInitData;

struct EfctAddShadowDirKey {
    s32 interType;   // 0 step, 1 linear
    float time;
    float x, y, z;
};
static_assert(sizeof(EfctAddShadowDirKey) == 20);

enum : u16 {
    EFCT_ADD_SHADOW_UMBRA = 0x1,    // bend the character's main shadow light
    EFCT_ADD_SHADOW_HEIGHT = 0x2,   // set the added shadow's drop height
};

struct EfctAlphaCharaWork {
    EfctHeader header;
    EfctAlphaCharaInitData* initData;
};

struct EfctAddShadowWork {
    EfctHeader header;
    s8 kind;              // shadow kind applied, -1 none
    EfctAddShadowInitData* initData;
    zuFVec umbraBaseDir;  // the scene's shadow light when the shadow was added
    int no;               // shadow id added to the character, -1 none
};

void EfctAlphaCharaAttachECW();
EfctHeader* EfctAlphaCharaCreate(void* initData);
int EfctAlphaCharaUpdate(EfctHeader* header, float realTime);
int EfctAlphaCharaDestroy(EfctHeader* header);
int EfctAlphaCharaStart(EfctHeader* header);
int EfctAlphaCharaStop(EfctHeader* header);
void* EfctAlphaCharaUnserialize(void* initData, int allocFlg);

void EfctAddShadowAttachECW();
EfctHeader* EfctAddShadowCreate(void* initData);
int EfctAddShadowUpdate(EfctHeader* header, float realTime);
int EfctAddShadowRender(EfctHeader* header);
int EfctAddShadowDestroy(EfctHeader* header);
int EfctAddShadowStart(EfctHeader* header);
int EfctAddShadowStop(EfctHeader* header);
int EfctAddShadowRestart(EfctHeader* header);
void* EfctAddShadowUnserialize(void* initData, int allocFlg);
// The light direction of the direction keys at time t (w = 0).
zuFVec EfctAddShadowGetDir(const EfctAddShadowDirKey* keys, int nums, float t);
