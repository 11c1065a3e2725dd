/*
 * Resolves the stored birth-key arrays of a particle data record and supplies the byte size of
 * each kind of key. EfctParticleDataUnserializeMain hands the shared helper a description that
 * pairs a slot table, naming the pointer and count fields, with a function table in the same
 * order. Separate entry points treat a lone key array by offset and count, and the last two copy
 * whole records.
 */
#include "src/game/efct/efct_particle_epu.h"

#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_particle.h"

namespace {

// The wrappers below pick slots by number, 0 for velocity, 2 for size and 3 for rotation, so the
// order must not change without them. Slot 1 carries size 0 because its keys take 16 bytes as
// rates but 24 as intervals, when pType has bit 7 set.
const EfctUnserializeSlot efctParticleDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctParticleData, bVelKey, bVelKeysNum, 20),
    EFCT_UNSERIALIZE_KEYS(EfctParticleData, bPerKey, bPerKeysNum, 0),  // key size by pType
    EFCT_UNSERIALIZE_KEYS(EfctParticleData, bSizeKey, bSizeKeysNum, 16),
    EFCT_UNSERIALIZE_KEYS(EfctParticleData, bRotateKey, bRotateKeysNum, 24),
};

}  // namespace

static void* EfctParticleDataUnserializeBVelKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctParticleDataSlots[0]);
}

static void* EfctParticleDataUnserializeBSizeKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctParticleDataSlots[2]);
}

static void* EfctParticleDataUnserializeBRotateKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctParticleDataSlots[3]);
}

static const EfctUnserializeFunc EfctParticleDataUnserializeFuncTable[] = {
    EfctParticleDataUnserializeBVelKey,
    EfctParticleDataUnserializeBPerKey,
    EfctParticleDataUnserializeBSizeKey,
    EfctParticleDataUnserializeBRotateKey,
};

// The closing 4 counts slots and functions alike; a new key array needs an entry at the same place
// in both tables and a higher count.
const EfctUnserializeRecord EfctParticleDataUnserializeRecord = {
    "EfctParticleData", sizeof(EfctParticleData), efctParticleDataSlots, EfctParticleDataUnserializeFuncTable, 4};

EfctParticleData* EfctParticleDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctParticleData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctParticleDataUnserializeRecord));
}

void* EfctBirthVelKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 20);
}

void* EfctBirthPerKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 16);
}

void* EfctBirthSizeKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 16);
}

void* EfctBirthRotateKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 24);
}

// Three interval keys span 72 bytes where three rate keys span 48, so the caller must choose
// between this and EfctBirthPerKeyUnserialize by pType; neither looks at the record.
void* EfctBirthIntervalKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 24);
}

// The helper gets a type and a name here but no slot table, so nothing in this call tells it which
// fields refer to other data.
EfctParticleWork* EfctParticleWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctParticleWork>(thisData, allocFlg, "EfctParticleWork");
}

EfctParticleWorkInitData* EfctParticleWorkInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctParticleWorkInitData>(thisData, allocFlg, "EfctParticleWorkInitData");
}
