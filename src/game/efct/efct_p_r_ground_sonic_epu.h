// The stored record of the ground ring renderer.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_p_r_sonic_b_epu.h"
#include "src/game/efct/efct_sphere_sheeta_key.h"
#include "zu/zu_types.h"

// References are held as 32-bit values, so the layout stays at 104 bytes whatever the size of a
// host pointer. Each key list has its length in a separate u8, which limits it to 255 keys.
struct EfctGroundSonicInitData {
    u16 flg;
    u8 normType;
    u8 texMapType;
    EePtr32<EfctSonicBoomHKeyData> frontHKey;
    EePtr32<EfctSonicBoomHKeyData> backHKey;
    EePtr32<EfctSonicBoomWKeyData> wideKey;
    EePtr32<EfctSphereSheetaKeyData> frontSheetaKey;
    EePtr32<EfctSphereSheetaKeyData> backSheetaKey;
    EePtr32<EfctSphereSheetaKeyData> vSheetaKey;
    EePtr32<EfctSonicBoomWKeyData> vWideKey;
    // These seven counts follow the order of the seven references above, one for one.
    u8 frontHKeyNums;
    u8 backHKeyNums;
    u8 wideKeyNums;
    u8 frontSheetaKeyNums;
    u8 backSheetaKeyNums;
    u8 vSheetaKeyNums;
    u8 vWideKeyNums;
    u8 blendMode;
    u8 u_lap_nums;
    u8 v_lap_nums;
    u8 testMode;
    u8 cpad;
    u16 w_seg;
    u16 h_seg;
    // The colour and animation lists differ from those above: each reference has its count, loop
    // bounds and loop count right behind it.
    EePtr32<EfctRGBAKey> frontColorKey;
    u8 frontColorKeyNums;
    u8 frontColorLoopStart;
    u8 frontColorLoopEnd;
    s8 frontColorLoopNums;
    EePtr32<EfctRGBAKey> backColorKey;
    u8 backColorKeyNums;
    u8 backColorLoopStart;
    u8 backColorLoopEnd;
    s8 backColorLoopNums;
    EePtr32<EfctAnimKey> animNoKey;
    u8 animNoKeyNums;
    u8 animNoLoopStart;
    u8 animNoLoopEnd;
    s8 animNoLoopNums;
    EePtr32<char> texDataName;
    float waveRate1;
    float waveRate2;
    float waveAngleSpeed1;
    float waveAngleSpeed2;
    u8 waveCycle1;
    u8 waveCycle2;
    // The omega counts stand before their references, the reverse of the other lists.
    u8 frontOmegaKeyNums;
    u8 backOmegaKeyNums;
    EePtr32<EfctSphereSheetaKeyData> frontOmegaKey;
    EePtr32<EfctSphereSheetaKeyData> backOmegaKey;
};
// Stored data is read with this layout, so a change that alters the size stops the build here.
static_assert(sizeof(EfctGroundSonicInitData) == 104);

extern const EfctUnserializeRecord EfctGroundSonicInitDataUnserializeRecord;
EfctGroundSonicInitData* EfctGroundSonicInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctGroundSonicWork;
EfctGroundSonicWork* EfctGroundSonicWorkUnserializeMain(void* thisData, int allocFlg);
