/*
 * Describes the key arrays of a light's stored init data to the shared unserialize code, which
 * does the work itself. A slot table gives each array's pointer field, count field and key size,
 * each wrapper hands over one slot, and the record ties slots and wrappers together for the main
 * entry. The run-time work record takes a simpler path, a templated copy without slots.
 */
#include "src/game/efct/efct_light_epu.h"

#include "src/game/efct/efct_light.h"

namespace {

// The last number is the bytes per key and must equal the sizeof of its key struct: three
// fluctWidthKey entries span 3 * 12 = 36 bytes. The wrappers pick slots by index, so reordering
// these lines redirects them.
const EfctUnserializeSlot efctLightInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctLightInitData, colorKey, colorKeyNums, 24),
    EFCT_UNSERIALIZE_KEYS(EfctLightInitData, dirKey, dirKeyNums, 24),
    EFCT_UNSERIALIZE_KEYS(EfctLightInitData, falloffKey, falloffKeyNums, 16),
    EFCT_UNSERIALIZE_KEYS(EfctLightInitData, spreadKey, spreadKeyNums, 16),
    EFCT_UNSERIALIZE_KEYS(EfctLightInitData, fluctWidthKey, fluctWidthKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctLightInitData, circleColorKey, circleColorKeyNums, 24),
};

}  // namespace

static void* EfctLightInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctLightInitDataSlots[0]);
}

static void* EfctLightInitDataUnserializeDirKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctLightInitDataSlots[1]);
}

static void* EfctLightInitDataUnserializeFalloffKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctLightInitDataSlots[2]);
}

static void* EfctLightInitDataUnserializeSpreadKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctLightInitDataSlots[3]);
}

static void* EfctLightInitDataUnserializeFluctWidthKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctLightInitDataSlots[4]);
}

static void* EfctLightInitDataUnserializeCircleColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctLightInitDataSlots[5]);
}

// Kept in slot order, entry i using slot i, as the record carries both lists under one count.
static const EfctUnserializeFunc EfctLightInitDataUnserializeFuncTable[] = {
    EfctLightInitDataUnserializeColorKey,      EfctLightInitDataUnserializeDirKey,
    EfctLightInitDataUnserializeFalloffKey,    EfctLightInitDataUnserializeSpreadKey,
    EfctLightInitDataUnserializeFluctWidthKey, EfctLightInitDataUnserializeCircleColorKey,
};

// The 6 is written by hand and must match the length of both lists.
const EfctUnserializeRecord EfctLightInitDataUnserializeRecord = {
    "EfctLightInitData", sizeof(EfctLightInitData), efctLightInitDataSlots, EfctLightInitDataUnserializeFuncTable, 6};

EfctLightInitData* EfctLightInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctLightInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctLightInitDataUnserializeRecord));
}

EfctLightWork* EfctLightWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctLightWork>(thisData, allocFlg, "EfctLightWork");
}
