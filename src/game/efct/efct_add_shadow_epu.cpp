/*
 * Unpacks the added shadow's init data, a fixed record that points at five key arrays. The slot
 * table says where each pointer and its count lie and how large one key is; a small function per
 * slot passes its entry to the shared slot code. The record gathers size, slots and functions for
 * the shared unserializer, which the Main function calls. The run-time work has no slots and is
 * copied whole.
 */
#include "src/game/efct/efct_add_shadow_epu.h"

#include "src/game/efct/efct_alpha_chara.h"

namespace {

// The last number is the size of one key in bytes: 20 for a direction key, as asserted beside its
// struct. A changed key struct needs its number changed here too.
const EfctUnserializeSlot efctAddShadowInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctAddShadowInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctAddShadowInitData, dirKey, dirKeyNums, 20),
    EFCT_UNSERIALIZE_KEYS(EfctAddShadowInitData, heightKey, heightKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctAddShadowInitData, lengthKey, lengthKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctAddShadowInitData, umbraChangeKey, umbraChangeKeyNums, 12),
};

}  // namespace

// The wrappers pick their slot by a fixed index, so reordering the slot table means changing these
// too. Height is slot 2 and length slot 3, although the struct holds length first.
static void* EfctAddShadowInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctAddShadowInitDataSlots[0]);
}

static void* EfctAddShadowInitDataUnserializeDirKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctAddShadowInitDataSlots[1]);
}

static void* EfctAddShadowInitDataUnserializeHeightKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctAddShadowInitDataSlots[2]);
}

static void* EfctAddShadowInitDataUnserializeLengthKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctAddShadowInitDataSlots[3]);
}

static void* EfctAddShadowInitDataUnserializeUmbraChangeKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctAddShadowInitDataSlots[4]);
}

static const EfctUnserializeFunc EfctAddShadowInitDataUnserializeFuncTable[] = {
    EfctAddShadowInitDataUnserializeColorKey,       EfctAddShadowInitDataUnserializeDirKey,
    EfctAddShadowInitDataUnserializeHeightKey,      EfctAddShadowInitDataUnserializeLengthKey,
    EfctAddShadowInitDataUnserializeUmbraChangeKey,
};

// The closing 5 must equal the length of both the slot table and the function table.
const EfctUnserializeRecord EfctAddShadowInitDataUnserializeRecord = {
    "EfctAddShadowInitData", sizeof(EfctAddShadowInitData), efctAddShadowInitDataSlots,
    EfctAddShadowInitDataUnserializeFuncTable, 5};

EfctAddShadowInitData* EfctAddShadowInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctAddShadowInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctAddShadowInitDataUnserializeRecord));
}

EfctAddShadowWork* EfctAddShadowWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctAddShadowWork>(thisData, allocFlg, "EfctAddShadowWork");
}
