// The stored records of the lightning generator and the lightning renderer.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

// Holds the stored parameters of a bolt's generator and of the particle renderer that draws it.
// The renderer's record points to a generator record through thunderData, whose stored value is an
// offset from the start of the renderer's record.
struct EfctThunderInitData {
    u8 level;
    u8 branchRate;
    u16 pad;
    float pow;
    float max_hani;
    float hani;
    u16 flg;
    u8 nodeMinNums;
    u8 nodeMaxNums;
    float branchMinRate;
    float branchMaxRate;
    s16 branchMinRad;
    s16 branchMaxRad;
    float branchLengthMinRate;
    float branchLengthMaxRate;
};
static_assert(sizeof(EfctThunderInitData) == 40);

struct EfctPThunderInitData {
    u16 flg;
    u8 thunderType;
    u8 cPad;
    EePtr32<EfctRGBAKey> colorKey;
    u8 colorKeyNums;
    u8 colorLoopStart;
    u8 colorLoopEnd;
    s8 colorLoopNums;
    // Scaled by 50 at a particle's birth; not used when the bolt is aimed at a target and an
    // emitter frame exists.
    float length;
    EePtr32<EfctThunderInitData> thunderData;  // fixed by the renderer
    EePtr32<char> texDataName;
    u8 blendMode;
    u8 testMode;
    u8 normType;
    u8 cpad2;
    float keepTime;
    float keepTexTime;
    s32 reserve[3];
};
// Stored size, which the loader also uses for its bounds check.
static_assert(sizeof(EfctPThunderInitData) == 48);

extern const EfctUnserializeRecord EfctThunderInitDataUnserializeRecord;
EfctThunderInitData* EfctThunderInitDataUnserializeMain(void* thisData, int allocFlg);
extern const EfctUnserializeRecord EfctPThunderInitDataUnserializeRecord;
EfctPThunderInitData* EfctPThunderInitDataUnserializeMain(void* thisData, int allocFlg);
