/*
 * Describes the flare filter's stored init data to the shared unserialize code. Six slots each
 * pair a key array with its count, six wrappers give those slots the common callback signature,
 * and the record joins both tables with the struct's size. Unserializing init data passes through
 * that record; the run-time work is instead handed to a typed copy under its own name, with no
 * slot table.
 */
#include "src/game/efct/efct_flare_filter_epu.h"

#include "src/game/efct/efct_flare_filter.h"

namespace {

// Order matters: the wrappers use the literal indices 0 to 5. The position keys differ from the
// rest, with 16 where the others have 12; 16 is also the key size that EfctFlareFilterCreate
// passes when it builds the position control.
const EfctUnserializeSlot efctFlareFilterInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctFlareFilterInitData, radiusKey, radiusKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctFlareFilterInitData, rateKey, rateKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctFlareFilterInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctFlareFilterInitData, alphaKey, alphaKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctFlareFilterInitData, fluctKey, fluctKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctFlareFilterInitData, posKey, posKeyNums, 16),
};

}  // namespace

// Supplies the slot that the callback signature has no room for; the five wrappers after it do the
// same for their own index.
static void* EfctFlareFilterInitDataUnserializeRadiusKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFlareFilterInitDataSlots[0]);
}

static void* EfctFlareFilterInitDataUnserializeRateKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFlareFilterInitDataSlots[1]);
}

static void* EfctFlareFilterInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFlareFilterInitDataSlots[2]);
}

static void* EfctFlareFilterInitDataUnserializeAlphaKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFlareFilterInitDataSlots[3]);
}

static void* EfctFlareFilterInitDataUnserializeFluctKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFlareFilterInitDataSlots[4]);
}

static void* EfctFlareFilterInitDataUnserializePosKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctFlareFilterInitDataSlots[5]);
}

// Listed in slot order, so that entry i handles slot i.
static const EfctUnserializeFunc EfctFlareFilterInitDataUnserializeFuncTable[] = {
    EfctFlareFilterInitDataUnserializeRadiusKey, EfctFlareFilterInitDataUnserializeRateKey,
    EfctFlareFilterInitDataUnserializeColorKey,  EfctFlareFilterInitDataUnserializeAlphaKey,
    EfctFlareFilterInitDataUnserializeFluctKey,  EfctFlareFilterInitDataUnserializePosKey,
};

// The trailing 6 must match the length of both tables. External linkage comes from the extern
// declaration in the header, since a namespace-scope const is otherwise local to its unit.
const EfctUnserializeRecord EfctFlareFilterInitDataUnserializeRecord = {
    "EfctFlareFilterInitData", sizeof(EfctFlareFilterInitData), efctFlareFilterInitDataSlots,
    EfctFlareFilterInitDataUnserializeFuncTable, 6};

EfctFlareFilterInitData* EfctFlareFilterInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctFlareFilterInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctFlareFilterInitDataUnserializeRecord));
}

// The full work type comes from efct_flare_filter.h; this unit's own header only forward-declares
// it.
EfctFlareFilterWork* EfctFlareFilterWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctFlareFilterWork>(thisData, allocFlg, "EfctFlareFilterWork");
}
