// The stored particle parameters of a particle work and its birth keys.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

struct EfctParticleWork;

struct EfctBirthVelKey;
struct EfctBirthSizeKey;
struct EfctBirthRotateKey;
struct EfctBirthAxisKey;

// pType values: bit 7 selects interval emission, the low bits the space.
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
    u16 flg;
    u8 version;
    u8 bAxisKeyNums;
    EePtr32<EfctBirthAxisKey> bAxisKey;  // neither resolved nor read
};
static_assert(sizeof(EfctParticleData) == 48);

extern const EfctUnserializeRecord EfctParticleDataUnserializeRecord;
EfctParticleData* EfctParticleDataUnserializeMain(void* thisData, int allocFlg);

void* EfctBirthVelKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctBirthPerKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctBirthSizeKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctBirthRotateKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctBirthIntervalKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);

// Whole-record copies of run-time records.
EfctParticleWork* EfctParticleWorkUnserializeMain(void* thisData, int allocFlg);
