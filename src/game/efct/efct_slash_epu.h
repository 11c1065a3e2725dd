// The stored init data of the screen slash type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

struct EfctSlashInitData {
    u16 flg;
    u16 spad;
    float slashTime;
    float s2dLagTime;
    float divideTime;
    float burstTime;
    u8 r;
    u8 g;
    u8 b;
    u8 a;
    EePtr32<char> texName;
    float slashAlphaTime;
    float divideDist;
    float divideX;
    float vScale;
    float flexV;
    s32 capBuf;
    float fadeInStartTime;
    float fadeTime;
    s32 burstType;
    float gravity;
    float flexGravity;
    float wind;
    float flexWind;
    float speed;
};
// 4 bytes for flg and spad, 16 for the four times, 4 for the colour, 4 for texName and 56 for the
// last fourteen fields make 84. Stored data is read through this layout, so a field that is added,
// moved or resized would shift the ones after it.
static_assert(sizeof(EfctSlashInitData) == 84);

extern const EfctUnserializeRecord EfctSlashInitDataUnserializeRecord;
EfctSlashInitData* EfctSlashInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctSlashWork;
EfctSlashWork* EfctSlashWorkUnserializeMain(void* thisData, int allocFlg);
