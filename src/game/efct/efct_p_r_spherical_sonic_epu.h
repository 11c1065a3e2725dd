// The stored record of the spherical shell renderer.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_sphere_r_key.h"
#include "src/game/efct/efct_sphere_sheeta_key.h"
#include "zu/zu_types.h"

// Describes a spherical shell by key lists, segment counts and texture settings, as laid out in
// the binary. The EePtr32 fields are 32-bit, so the layout does not depend on the host's pointer
// size, and key lists carry their lengths in separate KeyNums fields. The two unserialize records
// cover the full layout and the shorter version 0 layout.
struct EfctSphericalSonicInitData {
    u16 flg;
    u8 normType;
    u8 texMapType;
    EePtr32<EfctSphereRKeyData> radius;
    EePtr32<EfctSphereSheetaKeyData> upperSheeta;
    EePtr32<EfctSphereSheetaKeyData> lowerSheeta;
    u16 radiusKeyNums;
    u8 upperSheetaKeyNums;
    u8 lowerSheetaKeyNums;
    u8 w_seg;
    u8 h_seg;
    u8 yType;
    u8 testMode;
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
    EePtr32<char> texDataName;
    u8 alpha;
    u8 blendMode;
    u8 u_lap_nums;
    u8 v_lap_nums;
    EePtr32<EfctSphereSheetaKeyData> divideSheetaKey;
    u8 divideSheetaKeyNums;
    u8 version;  // 0: no scale keys
    s16 divideRandamSheeta;
    EePtr32<EfctPosKeyData> scaleKey;
    u8 scaleKeyNums;
    u8 ucPad[3];
    u32 u_i_pad[2];
};
// Adding, removing or widening a field shifts the stored data under its readers, so the size is
// pinned here.
static_assert(sizeof(EfctSphericalSonicInitData) == 72);

// Version 0 stores the record up to its scale keys only.
constexpr u32 EFCT_SPHERICAL_SONIC_V0_SIZE = offsetof(EfctSphericalSonicInitData, scaleKey);
// Seven 4-byte pointers and seven 4-byte groups of small fields precede scaleKey, giving 28 + 28 =
// 56; the remaining 16 bytes make up the 72.
static_assert(EFCT_SPHERICAL_SONIC_V0_SIZE == 56);

extern const EfctUnserializeRecord EfctSphericalSonicInitDataUnserializeRecord;
extern const EfctUnserializeRecord EfctSphericalSonicInitDataV0UnserializeRecord;
EfctSphericalSonicInitData* EfctSphericalSonicInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctSphericalSonicWork;
EfctSphericalSonicWork* EfctSphericalSonicWorkUnserializeMain(void* thisData, int allocFlg);
