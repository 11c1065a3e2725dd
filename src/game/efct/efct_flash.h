// The flash (type 5): an additive disc that grows and shrinks by a size key,
// changes colour by a colour key and can light the scene with a point light
// of its colour.
#pragma once
#include "src/game/efct/efct_basic.h"
#include "zu/scene/zu_scene.h"

struct EfctFlashInitData;

enum : u32 {
    EFCT_FLASH_NO_LIGHT = 0x1,      // init data flg
    EFCT_FLASH_LIGHT_ADDED = 0x1,   // header flg: the light is in the scene
};

struct EfctFlashWork {
    EfctHeader header;
    gKeyControl* sizeKey;        // radius over time
    EfctFlashInitData* initData;
    zuFVec color;                // r, g, b, a from 0 to 1
    float r;                     // current radius
    zuLight light;
    // The light's membership of the scene, kept here as well: a restart
    // clears the header's type bits while the light stays in the scene.
    u8 lightAdded;
};

void EfctFlashAttachECW();
EfctHeader* EfctFlashCreate(void* initData);
int EfctFlashUpdate(EfctHeader* header, float realTime);
int EfctFlashRender(EfctHeader* header);
int EfctFlashDestroy(EfctHeader* header);
void* EfctFlashUnserialize(void* initData, int allocFlg);
