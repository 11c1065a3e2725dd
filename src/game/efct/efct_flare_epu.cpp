/*
 * Binds the lens-flare init record to the shared unserialize code. One slot table pairs the five
 * key arrays with their counts and adds the texture name; a function table wraps those slots one
 * by one, and a record ties both tables to the struct's size. The init data goes through the
 * common record routine with that record, while the run-time work takes a typed copy that is given
 * no slots.
 */
#include "src/game/efct/efct_flare_epu.h"

#include "src/game/efct/efct_flare.h"

namespace {

// The wrappers below pick these entries by literal index, 0 to 5 in this order, so inserting or
// moving a line means renumbering them.
const EfctUnserializeSlot efctFlareInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctFlareInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctFlareInitData, scaleKey, scaleKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctFlareInitData, fallOffKey, fallOffKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctFlareInitData, limitKey, limitKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctFlareInitData, limitStrayKey, limitStrayKeyNums, 12),
    EFCT_UNSERIALIZE_NAME(EfctFlareInitData, texDataName),
};

}  // namespace

// The table's function type takes no slot argument, so each wrapper exists to fix one index.
static void* EfctFlareInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFlareInitDataSlots[0]);
}

static void* EfctFlareInitDataUnserializeScaleKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFlareInitDataSlots[1]);
}

static void* EfctFlareInitDataUnserializeFallOffKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFlareInitDataSlots[2]);
}

static void* EfctFlareInitDataUnserializeLimitKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFlareInitDataSlots[3]);
}

static void* EfctFlareInitDataUnserializeLimitStrayKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFlareInitDataSlots[4]);
}

static void* EfctFlareInitDataUnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFlareInitDataSlots[5]);
}

static const EfctUnserializeFunc EfctFlareInitDataUnserializeFuncTable[] = {
    EfctFlareInitDataUnserializeColorKey,      EfctFlareInitDataUnserializeScaleKey,
    EfctFlareInitDataUnserializeFallOffKey,    EfctFlareInitDataUnserializeLimitKey,
    EfctFlareInitDataUnserializeLimitStrayKey, EfctFlareInitDataUnserializeTexDataName,
};

// The 6 is the length of both tables and has to change with them. The extern declaration in the
// header gives this const external linkage; without it the name would stay local to this unit.
const EfctUnserializeRecord EfctFlareInitDataUnserializeRecord = {
    "EfctFlareInitData", sizeof(EfctFlareInitData), efctFlareInitDataSlots, EfctFlareInitDataUnserializeFuncTable, 6};

EfctFlareInitData* EfctFlareInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctFlareInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctFlareInitDataUnserializeRecord));
}

EfctFlareWork* EfctFlareWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctFlareWork>(thisData, allocFlg, "EfctFlareWork");
}
