// The stored init data of the flare filter type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_filter_epu.h"
#include "src/game/efct/efct_sphere_r_key.h"
#include "zu/zu_types.h"

// Fixed 68-byte layout: 4 for flg, 9 single bytes padded to 12, six 4-byte pointers and 28
// reserved bytes. Create casts the stored data straight to this struct, so a moved field would
// misread existing records.
struct EfctFlareFilterInitData {
    s32 flg;
    u8 rNums;
    // Divisions around the circle; 0 means the flare is not drawn.
    u8 thetaNums;
    u8 blendMode;
    u8 radiusKeyNums;
    u8 rateKeyNums;
    u8 colorKeyNums;
    // Fewer than 2 alpha keys keeps Update from queueing the draw.
    u8 alphaKeyNums;
    u8 fluctKeyNums;
    u8 posKeyNums;
    u8 ucPad[3];
    EePtr32<EfctSphereRKeyData> radiusKey;
    EePtr32<EfctSphereRKeyData> rateKey;
    EePtr32<EfctRGBAKey> colorKey;
    EePtr32<EfctSphereRKeyData> alphaKey;
    EePtr32<EfctSphereRKeyData> fluctKey;
    EePtr32<EfctFilterPosKey> posKey;
    u32 reserve[7];
};
static_assert(sizeof(EfctFlareFilterInitData) == 68);

extern const EfctUnserializeRecord EfctFlareFilterInitDataUnserializeRecord;
EfctFlareFilterInitData* EfctFlareFilterInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctFlareFilterWork;
EfctFlareFilterWork* EfctFlareFilterWorkUnserializeMain(void* thisData, int allocFlg);
