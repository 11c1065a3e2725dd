/*
 * Turns a stored ground ring record into one whose references can be followed, by handing a single
 * description of it to the shared unserializer. The slot table names each reference with its count
 * field, thirteen small functions each bind one slot by number, and the function table lists those
 * functions in slot order. The record description joins name, size and both tables, and the first
 * entry point passes it on. The second entry point copies the run-time work instead and touches
 * none of these tables.
 */
#include "src/game/efct/efct_p_r_ground_sonic_epu.h"

#include "src/game/efct/efct_p_r_ground_sonic.h"

namespace {

// The functions below pick their slot by position, frontHKey being 0 and texDataName 12, so a slot
// put in the middle shifts the ones behind it and their numbers must move too. The order is not
// that of the struct: the omega keys are slots 5 and 6 here but the last fields there.
const EfctUnserializeSlot efctGroundSonicInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctGroundSonicInitData, frontHKey, frontHKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctGroundSonicInitData, backHKey, backHKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctGroundSonicInitData, wideKey, wideKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctGroundSonicInitData, frontSheetaKey, frontSheetaKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctGroundSonicInitData, backSheetaKey, backSheetaKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctGroundSonicInitData, frontOmegaKey, frontOmegaKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctGroundSonicInitData, backOmegaKey, backOmegaKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctGroundSonicInitData, vSheetaKey, vSheetaKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctGroundSonicInitData, vWideKey, vWideKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctGroundSonicInitData, frontColorKey, frontColorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctGroundSonicInitData, backColorKey, backColorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctGroundSonicInitData, animNoKey, animNoKeyNums, 20),
    EFCT_UNSERIALIZE_NAME(EfctGroundSonicInitData, texDataName),
};

}  // namespace

// Source, destination and flag pass through unchanged; only the slot number tells this function
// from its neighbours.
static void* EfctGroundSonicInitDataUnserializeFrontHKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctGroundSonicInitDataSlots[0]);
}

static void* EfctGroundSonicInitDataUnserializeBackHKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctGroundSonicInitDataSlots[1]);
}

static void* EfctGroundSonicInitDataUnserializeWideKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctGroundSonicInitDataSlots[2]);
}

static void* EfctGroundSonicInitDataUnserializeFrontSheetaKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctGroundSonicInitDataSlots[3]);
}

static void* EfctGroundSonicInitDataUnserializeBackSheetaKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctGroundSonicInitDataSlots[4]);
}

static void* EfctGroundSonicInitDataUnserializeFrontOmegaKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctGroundSonicInitDataSlots[5]);
}

static void* EfctGroundSonicInitDataUnserializeBackOmegaKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctGroundSonicInitDataSlots[6]);
}

// Slot 7 follows the table's order, in which both omega keys come first, though vSheetaKey lies
// before them in the struct.
static void* EfctGroundSonicInitDataUnserializeVSheetaKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctGroundSonicInitDataSlots[7]);
}

static void* EfctGroundSonicInitDataUnserializeVWideKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctGroundSonicInitDataSlots[8]);
}

static void* EfctGroundSonicInitDataUnserializeFrontColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctGroundSonicInitDataSlots[9]);
}

static void* EfctGroundSonicInitDataUnserializeBackColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctGroundSonicInitDataSlots[10]);
}

static void* EfctGroundSonicInitDataUnserializeAnimNoKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctGroundSonicInitDataSlots[11]);
}

// A name slot, declared without a count field, unlike the twelve key slots.
static void* EfctGroundSonicInitDataUnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctGroundSonicInitDataSlots[12]);
}

// Kept in the same order as the slot table: entry 7, for example, is the function that uses slot
// 7.
static const EfctUnserializeFunc EfctGroundSonicInitDataUnserializeFuncTable[] = {
    EfctGroundSonicInitDataUnserializeFrontHKey,     EfctGroundSonicInitDataUnserializeBackHKey,
    EfctGroundSonicInitDataUnserializeWideKey,       EfctGroundSonicInitDataUnserializeFrontSheetaKey,
    EfctGroundSonicInitDataUnserializeBackSheetaKey, EfctGroundSonicInitDataUnserializeFrontOmegaKey,
    EfctGroundSonicInitDataUnserializeBackOmegaKey,  EfctGroundSonicInitDataUnserializeVSheetaKey,
    EfctGroundSonicInitDataUnserializeVWideKey,      EfctGroundSonicInitDataUnserializeFrontColorKey,
    EfctGroundSonicInitDataUnserializeBackColorKey,  EfctGroundSonicInitDataUnserializeAnimNoKey,
    EfctGroundSonicInitDataUnserializeTexDataName,
};

// The 13 is written by hand and must match the length of both tables. A new reference in the
// struct therefore needs a slot, a function, a table entry and a higher count here.
const EfctUnserializeRecord EfctGroundSonicInitDataUnserializeRecord = {
    "EfctGroundSonicInitData", sizeof(EfctGroundSonicInitData), efctGroundSonicInitDataSlots,
    EfctGroundSonicInitDataUnserializeFuncTable, 13};

// The shared routine returns an untyped pointer; the cast holds because the description passed is
// the one for this type.
EfctGroundSonicInitData* EfctGroundSonicInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctGroundSonicInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctGroundSonicInitDataUnserializeRecord));
}

// The work has no slot table, so the template is given just the type and its name.
EfctGroundSonicWork* EfctGroundSonicWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctGroundSonicWork>(thisData, allocFlg, "EfctGroundSonicWork");
}
