/*
 * Turns a stored flash init record into one usable at run time by describing its two key arrays to
 * the generic unserialize code. The slot table pairs each array with its count field and record
 * size, and the function table holds one wrapper per slot, which hands that slot on. The record
 * joins both tables with the struct's name and size, and the work function copies a run-time work
 * whole.
 */
#include "src/game/efct/efct_flash_epu.h"

#include "src/game/efct/efct_flash.h"

namespace {

const EfctUnserializeSlot efctFlashInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctFlashInitData, sizeKey, sizeKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctFlashInitData, colorKey, colorKeyNums, 12),
};

}  // namespace

static void* EfctFlashInitDataUnserializeSizeKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFlashInitDataSlots[0]);
}

static void* EfctFlashInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFlashInitDataSlots[1]);
}

static const EfctUnserializeFunc EfctFlashInitDataUnserializeFuncTable[] = {
    EfctFlashInitDataUnserializeSizeKey,
    EfctFlashInitDataUnserializeColorKey,
};

// The trailing 2 is the entry count of both tables, which have to keep the same order: size keys,
// then colour keys.
const EfctUnserializeRecord EfctFlashInitDataUnserializeRecord = {
    "EfctFlashInitData", sizeof(EfctFlashInitData), efctFlashInitDataSlots, EfctFlashInitDataUnserializeFuncTable, 2};

EfctFlashInitData* EfctFlashInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctFlashInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctFlashInitDataUnserializeRecord));
}

EfctFlashWork* EfctFlashWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctFlashWork>(thisData, allocFlg, "EfctFlashWork");
}
