/*
 * Describes the pointer members of EfctSailInitData for the shared record loader. Slots, per-slot
 * functions and the record are lined up by index, and EfctSailInitDataUnserializeMain passes the
 * record on with the caller's block and allocFlg. EfctSailUnserialize reaches it through that
 * function after its own null check. Two further entry points stand apart from the record: one
 * loads a single key array at a given offset, the other copies a whole work record.
 */
#include "src/game/efct/efct_sail_epu.h"

#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_sail.h"

namespace {

// Five rows are key arrays paired with a count member, and two are names, which carry no count.
// The functions below use fixed indices into this order, so a reordered row would send a name
// through the wrong slot or the reverse.
const EfctUnserializeSlot efctSailInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctSailInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSailInitData, tmpColorKey, tmpColorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSailInitData, initLineKey, initLineKeyNums, 20),
    EFCT_UNSERIALIZE_NAME(EfctSailInitData, lineTexName),
    EFCT_UNSERIALIZE_NAME(EfctSailInitData, splashTexName),
    EFCT_UNSERIALIZE_KEYS(EfctSailInitData, offsetKey, offsetKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSailInitData, splashRatioKey, splashRatioKeyNums, 12),
};

}  // namespace

static void* EfctSailInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSailInitDataSlots[0]);
}

static void* EfctSailInitDataUnserializeTmpColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSailInitDataSlots[1]);
}

static void* EfctSailInitDataUnserializeInitLineKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSailInitDataSlots[2]);
}

static void* EfctSailInitDataUnserializeLineTexName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSailInitDataSlots[3]);
}

static void* EfctSailInitDataUnserializeSplashTexName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSailInitDataSlots[4]);
}

static void* EfctSailInitDataUnserializeOffsetKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSailInitDataSlots[5]);
}

static void* EfctSailInitDataUnserializeSplashRatioKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSailInitDataSlots[6]);
}

// Entry n has to serve slot n: entry 3 loads lineTexName from slot 3, for example.
static const EfctUnserializeFunc EfctSailInitDataUnserializeFuncTable[] = {
    EfctSailInitDataUnserializeColorKey,       EfctSailInitDataUnserializeTmpColorKey,
    EfctSailInitDataUnserializeInitLineKey,    EfctSailInitDataUnserializeLineTexName,
    EfctSailInitDataUnserializeSplashTexName,  EfctSailInitDataUnserializeOffsetKey,
    EfctSailInitDataUnserializeSplashRatioKey,
};

// The 7 must follow the length of the slot and function arrays; a row added without raising it
// would not be counted.
const EfctUnserializeRecord EfctSailInitDataUnserializeRecord = {
    "EfctSailInitData", sizeof(EfctSailInitData), efctSailInitDataSlots, EfctSailInitDataUnserializeFuncTable, 7};

EfctSailInitData* EfctSailInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctSailInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctSailInitDataUnserializeRecord));
}

// Here the caller gives the array's offset and length itself instead of using a slot. The shared
// function takes the count before the offset, the reverse of this parameter order, and both are
// plain integers, so a swap would compile unnoticed.
void* EfctSailPosKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 20);
}

// Copies the record without the slot table, so no member gets the per-slot handling used for the
// init data.
EfctSailWork* EfctSailWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctSailWork>(thisData, allocFlg, "EfctSailWork");
}
