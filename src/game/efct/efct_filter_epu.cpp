/*
 * Describes the stored init data of the filter parts to the shared unserialize helpers. One slot
 * table ties each key array to its count field and key size, and four thin functions each pass one
 * slot on. The record bundles slots, functions and total size, and the main function hands that
 * record to the generic walker.
 */
#include "src/game/efct/efct_filter_epu.h"

#include "src/game/efct/efct_filter.h"
#include "src/game/efct/efct_loading_data.h"

namespace {

// Positions matter here: the functions below pick slots 0 to 3 by number. The last argument is the
// key size in bytes, 16 for the offset keys as asserted for EfctFilterPosKey.
const EfctUnserializeSlot efctFilterPartsInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctFilterPartsInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctFilterPartsInitData, colorAlphaKey, colorAlphaKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctFilterPartsInitData, valueKey, valueKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctFilterPartsInitData, posKey, posKeyNums, 16),
};

}  // namespace

static void* EfctFilterPartsInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFilterPartsInitDataSlots[0]);
}

static void* EfctFilterPartsInitDataUnserializeColorAlphaKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFilterPartsInitDataSlots[1]);
}

static void* EfctFilterPartsInitDataUnserializeValueKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFilterPartsInitDataSlots[2]);
}

static void* EfctFilterPartsInitDataUnserializePosKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFilterPartsInitDataSlots[3]);
}

// Kept in the same order as the slot table, so entry n handles slot n.
static const EfctUnserializeFunc EfctFilterPartsInitDataUnserializeFuncTable[] = {
    EfctFilterPartsInitDataUnserializeColorKey,
    EfctFilterPartsInitDataUnserializeColorAlphaKey,
    EfctFilterPartsInitDataUnserializeValueKey,
    EfctFilterPartsInitDataUnserializePosKey,
};

// The closing 4 is the number of slots and functions; a new key array needs an entry in both
// tables and a higher count here.
const EfctUnserializeRecord EfctFilterPartsInitDataUnserializeRecord = {
    "EfctFilterPartsInitData", sizeof(EfctFilterPartsInitData), efctFilterPartsInitDataSlots,
    EfctFilterPartsInitDataUnserializeFuncTable, 4};

EfctFilterPartsInitData* EfctFilterPartsInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctFilterPartsInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctFilterPartsInitDataUnserializeRecord));
}

// The helper takes the count before the offset, the reverse of this parameter order.
void* EfctFilterPosKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 16);
}

EfctFilterPartsWork* EfctFilterPartsWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctFilterPartsWork>(thisData, allocFlg, "EfctFilterPartsWork");
}
