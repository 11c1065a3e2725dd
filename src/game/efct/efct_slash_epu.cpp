/*
 * Passes the slash's stored init data and its run-time work to the shared unserialize helpers. The
 * init data goes through a record whose only slot is texName, while the work is copied as a whole
 * without a slot table.
 */
#include "src/game/efct/efct_slash_epu.h"

#include "src/game/efct/efct_slash.h"

namespace {

const EfctUnserializeSlot efctSlashInitDataSlots[] = {
    EFCT_UNSERIALIZE_NAME(EfctSlashInitData, texName),
};

}  // namespace

static void* EfctSlashInitDataUnserializeTexName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSlashInitDataSlots[0]);
}

// Runs parallel to the slot array, so a new slot needs an entry in both, in the same position, and
// a higher count in the record.
static const EfctUnserializeFunc EfctSlashInitDataUnserializeFuncTable[] = {
    EfctSlashInitDataUnserializeTexName,
};

const EfctUnserializeRecord EfctSlashInitDataUnserializeRecord = {
    "EfctSlashInitData", sizeof(EfctSlashInitData), efctSlashInitDataSlots, EfctSlashInitDataUnserializeFuncTable, 1};

EfctSlashInitData* EfctSlashInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctSlashInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctSlashInitDataUnserializeRecord));
}

EfctSlashWork* EfctSlashWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctSlashWork>(thisData, allocFlg, "EfctSlashWork");
}
