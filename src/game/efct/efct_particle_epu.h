// The stored particle parameters of a particle work and its birth keys.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

struct EfctParticleWork;
struct EfctEmitterInitData;
struct EfctParticleRenderInitData;
struct EfctInitData;

// Birth keys: each begins with interType (0 holds, 1 interpolates to the next
// key) and time (on the work's totalTime); sorted by time.
struct EfctBirthVelKey {
    s32 interType;
    float time;
    float birthVel;
    float birthVelChange;
    float birthVelEmission;     // cone half-angle, degrees
};
static_assert(sizeof(EfctBirthVelKey) == 20);

struct EfctBirthPerKey {
    s32 interType;
    float time;
    float birthPer;             // particles per second
    float birthPerChange;
};
static_assert(sizeof(EfctBirthPerKey) == 16);

struct EfctBirthIntervalKey {
    s32 interType;
    float time;
    float birthNums;            // particles per burst
    float birthInterval;        // seconds between bursts
    s32 reserve[2];
};
static_assert(sizeof(EfctBirthIntervalKey) == 24);

struct EfctBirthSizeKey {
    s32 interType;
    float time;
    float particleSize;
    float particleSizeChange;
};
static_assert(sizeof(EfctBirthSizeKey) == 16);

struct EfctBirthRotateKey {
    s32 interType;
    float time;
    float cRotMin, cRotMax;     // degrees
    float dRotMin, dRotMax;     // degrees per second
};
static_assert(sizeof(EfctBirthRotateKey) == 24);

struct EfctBirthAxisKey {
    s32 interType;
    float time;
    float sheeta, gamma;
};
static_assert(sizeof(EfctBirthAxisKey) == 16);

// pType values: bit 7 selects interval emission, the low bits the space.
// ageType values.
enum : u8 {
    PARTICLE_AGE_BY_TIME = 0,
    PARTICLE_AGE_BY_ANIM = 1,
    PARTICLE_AGE_ETERNAL = 2,
    PARTICLE_AGE_TYPE_NUMS = 3,
};

enum : u8 {
    PARTICLE_TYPE_NORMAL = 0,
    PARTICLE_TYPE_LOCAL = 1,
    PARTICLE_TYPE_NORMAL_INTERVAL_EMIT = 128,
    PARTICLE_TYPE_LOCAL_INTERVAL_EMIT = 129,
};

struct EfctParticleData {
    u8 pType;
    u8 ageType;
    u16 pNumMax;  // particle records
    float ageMax;
    float ageMaxChange;
    float mass;
    float massChange;
    u8 bVelKeysNum;
    u8 bPerKeysNum;
    u8 bSizeKeysNum;
    u8 bRotateKeysNum;
    EePtr32<EfctBirthVelKey> bVelKey;
    EePtr32<void> bPerKey;  // birth-rate keys, or interval keys with pType bit 7
    EePtr32<EfctBirthSizeKey> bSizeKey;
    EePtr32<EfctBirthRotateKey> bRotateKey;
    u16 flg;                    // bit 0: the owner emits, not the work's update
    u8 version;
    u8 bAxisKeyNums;
    EePtr32<EfctBirthAxisKey> bAxisKey;  // neither resolved nor read
};
static_assert(sizeof(EfctParticleData) == 48);

// The stored particle system (16 bytes); offsets from the record's start.
struct EfctParticleWorkInitData {
    EePtr32<EfctParticleData> particleData;
    EePtr32<EfctEmitterInitData> emitterData;
    EePtr32<EfctParticleRenderInitData> pRenderData;
    EePtr32<EePtr32<EfctInitData>> forceFieldDataTable;  // zero-ended
};
static_assert(sizeof(EfctParticleWorkInitData) == 16);

extern const EfctUnserializeRecord EfctParticleDataUnserializeRecord;
EfctParticleData* EfctParticleDataUnserializeMain(void* thisData, int allocFlg);

void* EfctBirthVelKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctBirthPerKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctBirthSizeKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctBirthRotateKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctBirthIntervalKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);

// Whole-record copies of run-time records.
EfctParticleWork* EfctParticleWorkUnserializeMain(void* thisData, int allocFlg);
EfctParticleWorkInitData* EfctParticleWorkInitDataUnserializeMain(void* thisData, int allocFlg);
