/*
 * Describes the stored spherical shell record to the shared unserializer in two versions that
 * share the same tables. Each slot ties a pointer field to its count and key size, and each
 * wrapper forwards one slot by fixed index. The full record constant covers eight slots and the
 * first-version one only seven, with a smaller byte size.
 * EfctSphericalSonicInitDataUnserializeMain always uses the full form, so the caller has to tell
 * the versions apart beforehand.
 */
#include "src/game/efct/efct_p_r_spherical_sonic_epu.h"

#include "src/game/efct/efct_p_r_spherical_sonic.h"

namespace {

// scaleKey must stay last: the first-version record uses this same table with a count of 7, which
// stops just before it. A slot added ahead of it would shift the scale keys' index and make both
// counts wrong. Sizes are bytes per key, so two scale keys take 40 bytes.
const EfctUnserializeSlot efctSphericalSonicInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctSphericalSonicInitData, radius, radiusKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSphericalSonicInitData, upperSheeta, upperSheetaKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSphericalSonicInitData, lowerSheeta, lowerSheetaKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSphericalSonicInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSphericalSonicInitData, animNoKey, animNoKeyNums, 20),
    EFCT_UNSERIALIZE_NAME(EfctSphericalSonicInitData, texDataName),
    EFCT_UNSERIALIZE_KEYS(EfctSphericalSonicInitData, divideSheetaKey, divideSheetaKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSphericalSonicInitData, scaleKey, scaleKeyNums, 20),
};

}  // namespace

static void* EfctSphericalSonicInitDataUnserializeRadius(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSphericalSonicInitDataSlots[0]);
}

static void* EfctSphericalSonicInitDataUnserializeUpperSheeta(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSphericalSonicInitDataSlots[1]);
}

static void* EfctSphericalSonicInitDataUnserializeLowerSheeta(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSphericalSonicInitDataSlots[2]);
}

static void* EfctSphericalSonicInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSphericalSonicInitDataSlots[3]);
}

static void* EfctSphericalSonicInitDataUnserializeAnimNoKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSphericalSonicInitDataSlots[4]);
}

static void* EfctSphericalSonicInitDataUnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSphericalSonicInitDataSlots[5]);
}

static void* EfctSphericalSonicInitDataUnserializeDivideSheetaKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSphericalSonicInitDataSlots[6]);
}

// Slot 7 lies outside the seven slots of the first-version record, so this wrapper belongs to the
// full record only.
static void* EfctSphericalSonicInitDataUnserializeScaleKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSphericalSonicInitDataSlots[7]);
}

// Same order as the slots, since each wrapper has its index built in. The entry for scaleKey has
// to be the last here as well.
static const EfctUnserializeFunc EfctSphericalSonicInitDataUnserializeFuncTable[] = {
    EfctSphericalSonicInitDataUnserializeRadius,          EfctSphericalSonicInitDataUnserializeUpperSheeta,
    EfctSphericalSonicInitDataUnserializeLowerSheeta,     EfctSphericalSonicInitDataUnserializeColorKey,
    EfctSphericalSonicInitDataUnserializeAnimNoKey,       EfctSphericalSonicInitDataUnserializeTexDataName,
    EfctSphericalSonicInitDataUnserializeDivideSheetaKey, EfctSphericalSonicInitDataUnserializeScaleKey,
};

const EfctUnserializeRecord EfctSphericalSonicInitDataUnserializeRecord = {
    "EfctSphericalSonicInitData", sizeof(EfctSphericalSonicInitData), efctSphericalSonicInitDataSlots,
    EfctSphericalSonicInitDataUnserializeFuncTable, 8};

// A first-version record: its own bytes end before the scale keys.
const EfctUnserializeRecord EfctSphericalSonicInitDataV0UnserializeRecord = {
    "EfctSphericalSonicInitData", EFCT_SPHERICAL_SONIC_V0_SIZE, efctSphericalSonicInitDataSlots,
    EfctSphericalSonicInitDataUnserializeFuncTable, 7};

// Expects a record of full size, as the constant carries sizeof(EfctSphericalSonicInitData); a
// first-version record is shorter and needs the other constant.
EfctSphericalSonicInitData* EfctSphericalSonicInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctSphericalSonicInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctSphericalSonicInitDataUnserializeRecord));
}

// Copies the run-time work as one block of its type's size, with no slots to describe its
// pointers.
EfctSphericalSonicWork* EfctSphericalSonicWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctSphericalSonicWork>(thisData, allocFlg, "EfctSphericalSonicWork");
}
