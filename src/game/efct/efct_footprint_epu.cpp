/*
 * Makes a stored footprint record usable at run time. Its one slot, the texture name, goes through
 * a wrapper to the generic slot code, and the record joins both tables with the struct's name and
 * size for the main function. The last function copies a run-time work whole.
 */
#include "src/game/efct/efct_footprint_epu.h"

#include "src/game/efct/efct_footprint.h"

namespace {

const EfctUnserializeSlot efctFootPrintInitDataSlots[] = {
    EFCT_UNSERIALIZE_NAME(EfctFootPrintInitData, texName),
};

}  // namespace

static void* EfctFootPrintInitDataUnserializeTexName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFootPrintInitDataSlots[0]);
}

static const EfctUnserializeFunc EfctFootPrintInitDataUnserializeFuncTable[] = {
    EfctFootPrintInitDataUnserializeTexName,
};

// The trailing 1 is the entry count of both tables and has to grow with them.
const EfctUnserializeRecord EfctFootPrintInitDataUnserializeRecord = {
    "EfctFootPrintInitData", sizeof(EfctFootPrintInitData), efctFootPrintInitDataSlots,
    EfctFootPrintInitDataUnserializeFuncTable, 1};

EfctFootPrintInitData* EfctFootPrintInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctFootPrintInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctFootPrintInitDataUnserializeRecord));
}

EfctFootPrintWork* EfctFootPrintWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctFootPrintWork>(thisData, allocFlg, "EfctFootPrintWork");
}
