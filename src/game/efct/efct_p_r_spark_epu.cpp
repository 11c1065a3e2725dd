/*
 * Describes the stored spark record to the shared unserializer and offers separate entry points
 * for its height and angle key arrays. Stored records go through EfctSparkInitDataUnserializeMain,
 * which hands over a constant holding the slot table and the matching wrappers. Each wrapper does
 * nothing but select one slot by a fixed index, so slot order and wrapper order have to change
 * together.
 */
#include "src/game/efct/efct_p_r_spark_epu.h"

#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_p_r_spark.h"

namespace {

// The sizes 16 and 12 repeat the asserted sizes of EfctSparkHKeyData and EfctSparkSheetaKeyData.
// With topSheetaKeyNums at 4, the topSheeta array spans 48 bytes.
const EfctUnserializeSlot efctSparkInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctSparkInitData, topH, topHKeyNums, 16),
    EFCT_UNSERIALIZE_KEYS(EfctSparkInitData, bottomH, bottomHKeyNums, 16),
    EFCT_UNSERIALIZE_KEYS(EfctSparkInitData, topSheeta, topSheetaKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSparkInitData, bottomSheeta, bottomSheetaKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSparkInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSparkInitData, animNoKey, animNoKeyNums, 20),
    EFCT_UNSERIALIZE_NAME(EfctSparkInitData, texDataName),
};

}  // namespace

static void* EfctSparkInitDataUnserializeTopH(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSparkInitDataSlots[0]);
}

static void* EfctSparkInitDataUnserializeBottomH(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSparkInitDataSlots[1]);
}

static void* EfctSparkInitDataUnserializeTopSheeta(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSparkInitDataSlots[2]);
}

static void* EfctSparkInitDataUnserializeBottomSheeta(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSparkInitDataSlots[3]);
}

static void* EfctSparkInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSparkInitDataSlots[4]);
}

static void* EfctSparkInitDataUnserializeAnimNoKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSparkInitDataSlots[5]);
}

static void* EfctSparkInitDataUnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSparkInitDataSlots[6]);
}

// Entry i must be the wrapper that uses slot i; swapping two entries alone would pair a field with
// the count and key size of another.
static const EfctUnserializeFunc EfctSparkInitDataUnserializeFuncTable[] = {
    EfctSparkInitDataUnserializeTopH,        EfctSparkInitDataUnserializeBottomH,
    EfctSparkInitDataUnserializeTopSheeta,   EfctSparkInitDataUnserializeBottomSheeta,
    EfctSparkInitDataUnserializeColorKey,    EfctSparkInitDataUnserializeAnimNoKey,
    EfctSparkInitDataUnserializeTexDataName,
};

const EfctUnserializeRecord EfctSparkInitDataUnserializeRecord = {
    "EfctSparkInitData", sizeof(EfctSparkInitData), efctSparkInitDataSlots, EfctSparkInitDataUnserializeFuncTable, 7};

EfctSparkInitData* EfctSparkInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctSparkInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctSparkInitDataUnserializeRecord));
}

// Handles a height key array without its owning record, so the caller supplies the key count that
// the record would otherwise hold. The shared function takes offset and allocFlg in a different
// order from this one; both are ints, so a mix-up would compile.
void* EfctSparkHKeyDataUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 16);
}

// Same path for angle keys, with 12 bytes per key instead of 16.
void* EfctSparkSheetaKeyDataUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 12);
}

EfctSparkWork* EfctSparkWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctSparkWork>(thisData, allocFlg, "EfctSparkWork");
}
