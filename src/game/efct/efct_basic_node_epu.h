// The stored init data of the plain node type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

struct EfctNodeInitData {
    u32 flg;
    u32 reserve[3];
};
static_assert(sizeof(EfctNodeInitData) == 16);

extern const EfctUnserializeRecord EfctNodeInitDataUnserializeRecord;
EfctNodeInitData* EfctNodeInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctNodeWork;
EfctNodeWork* EfctNodeWorkUnserializeMain(void* thisData, int allocFlg);
