// Ribbon parts (type 51): an effect-tree node that drives one two-edge ribbon
// from a character's nulls or bones, or from its own position, with a keyed
// ribbon height.
#pragma once
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_ostrale2.h"

struct EfctOstralePartsInitData;
struct EfctOstralePartsHKey;

// Sources of the ribbon's points (ostraleType).
enum : u8 {
    EFCT_OSTRALE_PARTS_TWO_NULLS = 0,
    EFCT_OSTRALE_PARTS_NULL_HEIGHT = 1,
    EFCT_OSTRALE_PARTS_TWO_BONES = 2,
    EFCT_OSTRALE_PARTS_BONE_HEIGHT = 3,
    EFCT_OSTRALE_PARTS_SELF_HEIGHT = 4,   // and above
};

struct EfctOstralePartsWork {
    EfctHeader header;
    EfctOstralePartsInitData* initData;
    EfctOstrale2Work ostrale;
};

void EfctOstralePartsAttachECW();
int EfctOstralePartsEEditParamAttachECW();
EfctHeader* EfctOstralePartsCreate(void* initData);
int EfctOstralePartsUpdate(EfctHeader* header, float realTime);
int EfctOstralePartsRender(EfctHeader* header);
int EfctOstralePartsDestroy(EfctHeader* header);
int EfctOstralePartsStart(EfctHeader* header);
int EfctOstralePartsStop(EfctHeader* header);
int EfctOstralePartsRestart(EfctHeader* header);
void* EfctOstralePartsUnserialize(void* initData, int allocFlg);
// Instruction 0x8000: the ribbon fades out over the operand's seconds.
int ostralePartsInstFadeOut(EfctHeader* header);
// The ribbon height at script time t; 0 without keys.
float EfctOstralePartsGetHeight(const EfctOstralePartsHKey* keys, int keyNums, float t);
