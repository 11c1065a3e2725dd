// The stored record of the 2D-animation sprite renderer.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

// The colour, animation and scale keys of the sprite-like renderer records,
// each group a key array, its count and three stored (unread) loop bytes.
struct EfctPRAnimKeyGroups {
    EePtr32<EfctRGBAKey> colorKey;
    u8 colorKeyNums;
    u8 colorLoopStart;
    u8 colorLoopEnd;
    s8 colorLoopNums;
    EePtr32<EfctAnimKey> animNoKey;
    u8 animNoKeyNums;
    u8 animNoLoopStart;
    u8 animNoLoopEnd;
    s8 animNoLoopNums;
    EePtr32<EfctIntKey> scaleKey;
    u8 scaleKeyNums;
    u8 scaleLoopStart;
    u8 scaleLoopEnd;
    s8 scaleLoopNums;
};
static_assert(sizeof(EfctPRAnimKeyGroups) == 24);

// The three key slots of a record holding the groups as `keys`.
#define EFCT_UNSERIALIZE_ANIM_KEY_GROUPS(Record)                                 \
    EFCT_UNSERIALIZE_KEYS(Record, keys.colorKey, keys.colorKeyNums, 12),        \
        EFCT_UNSERIALIZE_KEYS(Record, keys.animNoKey, keys.animNoKeyNums, 20),  \
        EFCT_UNSERIALIZE_KEYS(Record, keys.scaleKey, keys.scaleKeyNums, 12)

struct EfctP2DAnimRenderInitData {
    u16 animInitFlg;
    u8 blendMode;
    u8 testMode;
    EfctPRAnimKeyGroups keys;
    u8 normType;
    u8 blurNums;
    u16 blurRate;
    EePtr32<char> texDataName;
};
static_assert(sizeof(EfctP2DAnimRenderInitData) == 36);

extern const EfctUnserializeRecord EfctP2DAnimRenderInitDataUnserializeRecord;
EfctP2DAnimRenderInitData* EfctP2DAnimRenderInitDataUnserializeMain(void* thisData, int allocFlg);
