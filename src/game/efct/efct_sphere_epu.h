// The stored init data of the sphere type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_sphere_r_key.h"
#include "src/game/efct/efct_sphere_sheeta_key.h"
#include "zu/zu_types.h"

// Member order and widths are the stored layout, so neither can change without changing the data.
// Each key count is a u8, which limits an array to 255 keys.
struct EfctSphereInitData {
    u16 flg;
    u8 texMapMode;
    u8 colorMode;
    u8 sheetaType;
    u8 radiusKeyNums;
    u8 startSheetaKeyNums;
    u8 endSheetaKeyNums;
    u16 sliceNums;
    u16 sliceDivNums;
    float uLoopVel;
    float vLoopVel;
    u8 u_lap_nums;
    u8 v_lap_nums;
    u8 pad[2];
    // The counts of these three arrays stand above, while colorKey and animNoKey have theirs just
    // after the pointer.
    EePtr32<EfctSphereRKeyData> radiusKey;
    EePtr32<EfctSphereSheetaKeyData> startSheetaKey;
    EePtr32<EfctSphereSheetaKeyData> endSheetaKey;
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
};
// 24 bytes up to radiusKey, four pointers, four bytes, a pointer, four bytes and the last pointer:
// 24 + 16 + 4 + 4 + 4 + 4 = 56.
static_assert(sizeof(EfctSphereInitData) == 56);

extern const EfctUnserializeRecord EfctSphereInitDataUnserializeRecord;
EfctSphereInitData* EfctSphereInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctSphereWork;
EfctSphereWork* EfctSphereWorkUnserializeMain(void* thisData, int allocFlg);
