// Stored records of the magic control: its init data and the child-copy records.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

struct EfctMagicControl;

// Kinds of a child-copy record's efctType; stored, never read.
enum EMCChildCopyEffectType : u8 {
    EMC_CHILD_COPY_EFFECT_TYPE_NORMAL = 0,
    EMC_CHILD_COPY_EFFECT_TYPE_DAMAGE = 1,
    EMC_CHILD_COPY_EFFECT_TYPE_RECOVER = 2,
};

struct EMCChildCopyInit {
    u8 flg;
    s8 nums;
    s8 targetNums;
    s8 sourceNums;
    u8 efctType;   // EMCChildCopyEffectType
    u8 childNo;
    u8 ccPad[2];
    s32 secondFlg;
    s32 pad;
};
static_assert(sizeof(EMCChildCopyInit) == 16);

struct EfctMagicControlInitData {
    s16 sourceNums;
    s16 targetNums;
    s32 flg;
    s8 extraNums;
    s8 gridNums;
    s8 cpad;
    s8 childCopyTableNums;
    EePtr32<EePtr32<EMCChildCopyInit>> childCopyTable;  // zero-terminated; the magic control fixes it
};
static_assert(sizeof(EfctMagicControlInitData) == 16);

extern const EfctUnserializeRecord EMCChildCopyInitUnserializeRecord;
EMCChildCopyInit* EMCChildCopyInitUnserializeMain(void* thisData, int allocFlg);
extern const EfctUnserializeRecord EfctMagicControlInitDataUnserializeRecord;
EfctMagicControlInitData* EfctMagicControlInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
EfctMagicControl* EfctMagicControlUnserializeMain(void* thisData, int allocFlg);
