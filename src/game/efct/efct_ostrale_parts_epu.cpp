/*
 * Turns the stored init data of the ribbon parts node into a usable record, and copies its
 * run-time work whole. The height keys are the one pointer member handled by slot.
 */
#include "src/game/efct/efct_ostrale_parts_epu.h"

#include "src/game/efct/efct_ostrale_parts.h"

namespace {

// The ribbon record's link has no slot here; EfctOstralePartsUnserialize resolves it afterwards.
// The 12 is the size of one height key.
const EfctUnserializeSlot efctOstralePartsInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctOstralePartsInitData, hKey, hKeyNums, 12),
};

}  // namespace

static void* EfctOstralePartsInitDataUnserializeHKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctOstralePartsInitDataSlots[0]);
}

static const EfctUnserializeFunc EfctOstralePartsInitDataUnserializeFuncTable[] = {
    EfctOstralePartsInitDataUnserializeHKey,
};

// The closing 1 must match the number of slots and functions.
const EfctUnserializeRecord EfctOstralePartsInitDataUnserializeRecord = {
    "EfctOstralePartsInitData", sizeof(EfctOstralePartsInitData), efctOstralePartsInitDataSlots,
    EfctOstralePartsInitDataUnserializeFuncTable, 1};

EfctOstralePartsInitData* EfctOstralePartsInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctOstralePartsInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctOstralePartsInitDataUnserializeRecord));
}

EfctOstralePartsWork* EfctOstralePartsWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctOstralePartsWork>(thisData, allocFlg, "EfctOstralePartsWork");
}
