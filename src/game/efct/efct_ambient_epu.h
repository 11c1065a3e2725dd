// The stored init data of the ambient light type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_inter.h"
#include "zu/zu_types.h"

struct EfctAmbientColorKey {
    u16 inTanType;   // G_TAN_*, low byte read
    u16 outTanType;
    float time;
    float r, g, b, a;
};
static_assert(sizeof(EfctAmbientColorKey) == 24);

struct EfctAmbientInitData {
    u16 flg;
    u16 kind;
    // References take 4 bytes here, which keeps the record at its stored 44 bytes whatever the
    // size of a native pointer.
    EePtr32<EfctAmbientColorKey> colorKey;
    u8 colorKeyNums;
    u8 mapLightKeyNums;
    u8 cpad[2];
    // Rate ramp in percent for the map's parallel lights; it scales them only when flg has
    // EFCT_AMBIENT_MAP_LIGHT.
    EePtr32<EfctFloatKey> mapLightKey;
    // The like ramp for the map's own ambient light, under EFCT_AMBIENT_MAP_AMBIENT.
    EePtr32<EfctFloatKey> mapAmbientKey;
    u8 mapAmbientKeyNums;
    u8 cpad2[3];
    u32 ipad[5];
};
static_assert(sizeof(EfctAmbientInitData) == 44);

extern const EfctUnserializeRecord EfctAmbientInitDataUnserializeRecord;
EfctAmbientInitData* EfctAmbientInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctAmbientWork;
EfctAmbientWork* EfctAmbientWorkUnserializeMain(void* thisData, int allocFlg);
