// The stored records of the shock-wave ring renderers (types 3 and 9) and their distortion parameters.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_sphere_sheeta_key.h"
#include "zu/zu_types.h"

// Width and height keys of the ring renderers; tangent types are read from
// the low bytes.
struct EfctSonicBoomWKeyData {
    // Two 2-byte types and two floats pack to 12 bytes with no padding. Key lists step by that
    // size, so a new field here would shift every key after the first.
    s16 inTanType;
    s16 outTanType;
    float time;
    float w;
};
static_assert(sizeof(EfctSonicBoomWKeyData) == 12);

struct EfctSonicBoomHKeyData {
    // Same layout as the width key but a type of its own, so the compiler refuses a width list
    // where a height list is wanted.
    s16 inTanType;
    s16 outTanType;
    float time;
    float h;
};
static_assert(sizeof(EfctSonicBoomHKeyData) == 12);

// Distortion parameters of type 9 by texture mapping: scaling (3).
struct EfctSonicBoomScaleDistParam {
    // The cycles are u16 here but u8 in the type 3 record, so the two sets of fields cannot be
    // copied as one block. The floats start at byte 4 and end at byte 20.
    u16 topDistWaveCycle;
    u16 bottomDistWaveCycle;
    float topDistWaveRate;
    float bottomDistWaveRate;
    float topDistScale;
    float bottomDistScale;
};
static_assert(sizeof(EfctSonicBoomScaleDistParam) == 20);

// Twisting (0, 1 and 4).
struct EfctSonicBoomTwistDistParam {
    float topDistSheetaDiff;
    float bottomDistSheetaDiff;
    float topDistSheetaSpeed;
    float bottomDistSheetaSpeed;
    // Four floats end at byte 16 and these words carry the block on to 32, the size checked below.
    u32 dummy[4];
};
static_assert(sizeof(EfctSonicBoomTwistDistParam) == 32);

// Bytes 0 to 69, the same in both records.
#define EFCT_SONIC_BOOM_INIT_DATA_HEAD     \
    u16 flg;                               \
    u8 normType;                           \
    u8 texMapType;                         \
    EePtr32<EfctSonicBoomWKeyData> upperW; \
    EePtr32<EfctSonicBoomWKeyData> lowerW; \
    EePtr32<EfctSonicBoomHKeyData> upperH; \
    EePtr32<EfctSonicBoomHKeyData> lowerH; \
    u8 upperWKeyNums;                      \
    u8 lowerWKeyNums;                      \
    u8 upperHKeyNums;                      \
    u8 lowerHKeyNums;                      \
    u16 w_seg;                             \
    u16 h_seg;                             \
    EePtr32<EfctRGBAKey> colorKey;         \
    u8 colorKeyNums;                       \
    u8 colorLoopStart;                     \
    u8 colorLoopEnd;                       \
    s8 colorLoopNums;                      \
    EePtr32<EfctAnimKey> animNoKey;        \
    u8 animNoKeyNums;                      \
    u8 animNoLoopStart;                    \
    u8 animNoLoopEnd;                      \
    s8 animNoLoopNums;                     \
    EePtr32<char> texDataName;             \
    u8 alpha;                              \
    u8 blendMode;                          \
    u8 u_lap_nums;                         \
    u8 v_lap_nums;                         \
    float waveRate1;                       \
    float waveRate2;                       \
    float waveAngleSpeed1;                 \
    float waveAngleSpeed2;                 \
    u8 waveCycle1;                         \
    u8 waveCycle2;

// Type 3.
struct EfctSonicBoomInitData {
    // The shared head ends at byte 70, so the two one-byte cycles take bytes 70 and 71 and the
    // first float lands on 72 with no hidden padding. Four floats then close the record at 88.
    EFCT_SONIC_BOOM_INIT_DATA_HEAD
    u8 topDistWaveCycle;
    u8 bottomDistWaveCycle;
    float topDistWaveRate;
    float bottomDistWaveRate;
    float topDistScale;
    float bottomDistScale;
};
static_assert(sizeof(EfctSonicBoomInitData) == 88);

// Type 9.
struct EfctSonicBoomInitData2 {
    EFCT_SONIC_BOOM_INIT_DATA_HEAD
    u8 testMode;
    // testMode is byte 70; this byte brings the pointer that follows to 72, a multiple of 4.
    u8 cPad;
    // Untyped because texMapType decides the layout: 3 means the 20-byte scaling block, while 0, 1
    // and 4 mean the 32-byte twisting block. Check texMapType before casting.
    EePtr32<void> texParamData;  // the parameter block of texMapType; fixed by the renderer
    EePtr32<EfctSphereSheetaKeyData> divideSheetaKey;
    u8 divideSheetaKeyNums;
    u8 cPad1;
    // The key count at byte 80 and the pad at 81 put this field on the even byte 82.
    s16 divideRandamSheeta;
    u8 pad2;
    u8 cPad2;
    // Seven s16 from byte 86 fill the record up to its 100 bytes.
    s16 pad3[7];
};
static_assert(sizeof(EfctSonicBoomInitData2) == 100);

extern const EfctUnserializeRecord EfctSonicBoomScaleDistParamUnserializeRecord;
EfctSonicBoomScaleDistParam* EfctSonicBoomScaleDistParamUnserializeMain(void* thisData, int allocFlg);
extern const EfctUnserializeRecord EfctSonicBoomTwistDistParamUnserializeRecord;
EfctSonicBoomTwistDistParam* EfctSonicBoomTwistDistParamUnserializeMain(void* thisData, int allocFlg);
extern const EfctUnserializeRecord EfctSonicBoomInitDataUnserializeRecord;
EfctSonicBoomInitData* EfctSonicBoomInitDataUnserializeMain(void* thisData, int allocFlg);
extern const EfctUnserializeRecord EfctSonicBoomInitData2UnserializeRecord;
EfctSonicBoomInitData2* EfctSonicBoomInitData2UnserializeMain(void* thisData, int allocFlg);

// A key list does not hold its own length: keyNums has to come from the count kept beside the
// pointer in the record, such as upperWKeyNums, which as a u8 cannot pass 255.
void* EfctSonicBoomWKeyDataUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctSonicBoomHKeyDataUnserialize(void* header, int offset, int keyNums, int allocFlg);

// Whole-record copies of run-time records.
struct EfctSonicBoomWork;
EfctSonicBoomWork* EfctSonicBoomWorkUnserializeMain(void* thisData, int allocFlg);
