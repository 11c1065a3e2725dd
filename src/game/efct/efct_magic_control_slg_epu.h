// The stored init data of the battle-map magic type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_magic_control_epu.h"
#include "zu/zu_types.h"

struct EMCSlgInitData {
    EePtr32<EfctMagicControlInitData> emcInitData;  // fixed by the type
    s32 reserve[7];
};
static_assert(sizeof(EMCSlgInitData) == 32);

extern const EfctUnserializeRecord EMCSlgInitDataUnserializeRecord;
EMCSlgInitData* EMCSlgInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctMagicControlSlg;
EfctMagicControlSlg* EfctMagicControlSlgUnserializeMain(void* thisData, int allocFlg);
