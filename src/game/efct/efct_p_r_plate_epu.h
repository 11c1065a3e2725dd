// The stored record of the plate renderer.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

// A float key of the plate renderer; tangent types are read from the low
// bytes.
struct EfctPlateFloatKey {
    s16 inTanType;
    s16 outTanType;
    float time;
    float value;
};
static_assert(sizeof(EfctPlateFloatKey) == 12);

// Stored layout of 96 bytes, in which an EePtr32 takes 4. The length of a key array stands apart
// from its address, in a single byte, so a curve holds at most 255 keys.
struct EfctParticlePlateInitData {
    u16 flg;
    u8 normType;
    u8 testMode;
    EePtr32<EfctPlateFloatKey> width;
    EePtr32<EfctPlateFloatKey> height;
    EePtr32<EfctPlateFloatKey> radius;
    // Upper bound of a random addition to the radius; it is drawn in hundredths, so values below
    // 0.01 add nothing.
    float radiusRand;
    EePtr32<EfctPlateFloatKey> amp;
    float ampRand;
    u8 widthKeyNums;
    u8 heightKeyNums;
    u8 radiusKeyNums;
    u8 ampKeyNums;
    u32 pad0;
    // w_seg and h_seg set the grid's vertex count, which Create checks against the work's budget
    // before it installs the draw function.
    u8 w_seg;
    u8 h_seg;
    u8 yType;
    u8 pad;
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
    // Degrees, clamped to 0 to 360 when a particle starts; dir_rand is the spread to either side
    // of dir_base.
    float dir_base;
    float dir_rand;
    s32 padInt[6];
};
static_assert(sizeof(EfctParticlePlateInitData) == 96);

extern const EfctUnserializeRecord EfctParticlePlateInitDataUnserializeRecord;
EfctParticlePlateInitData* EfctParticlePlateInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctParticlePlateWork;
EfctParticlePlateWork* EfctParticlePlateWorkUnserializeMain(void* thisData, int allocFlg);
