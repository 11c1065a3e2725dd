/*
 * Unserializes the stored init data of a shadow light from a table of its four key arrays, and
 * copies whole work records. Each slot names a key pointer, its count and the size of one key. The
 * per-key functions and the record all refer to that one table, and the generic
 * EfctBasicUnserialize functions do the work.
 */
#include "src/game/efct/efct_shadow_light_epu.h"

#include "src/game/efct/efct_shadow_light.h"

namespace {

// The functions below pick their slots by index, so the order here has to match theirs. The sizes
// 24 and 12 are the ones EfctShadowLightCreate also passes for the direction and height keys.
const EfctUnserializeSlot efctShadowLightInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctShadowLightInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctShadowLightInitData, dirKey, dirKeyNums, 24),
    EFCT_UNSERIALIZE_KEYS(EfctShadowLightInitData, densityKey, densityKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctShadowLightInitData, heightKey, heightKeyNums, 12),
};

}  // namespace

static void* EfctShadowLightInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctShadowLightInitDataSlots[0]);
}

static void* EfctShadowLightInitDataUnserializeDirKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctShadowLightInitDataSlots[1]);
}

static void* EfctShadowLightInitDataUnserializeDensityKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctShadowLightInitDataSlots[2]);
}

static void* EfctShadowLightInitDataUnserializeHeightKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctShadowLightInitDataSlots[3]);
}

static const EfctUnserializeFunc EfctShadowLightInitDataUnserializeFuncTable[] = {
    EfctShadowLightInitDataUnserializeColorKey,
    EfctShadowLightInitDataUnserializeDirKey,
    EfctShadowLightInitDataUnserializeDensityKey,
    EfctShadowLightInitDataUnserializeHeightKey,
};

// The closing 4 counts both the slots and the functions, so a new key array needs an entry in each
// and a higher count.
const EfctUnserializeRecord EfctShadowLightInitDataUnserializeRecord = {
    "EfctShadowLightInitData", sizeof(EfctShadowLightInitData), efctShadowLightInitDataSlots,
    EfctShadowLightInitDataUnserializeFuncTable, 4};

EfctShadowLightInitData* EfctShadowLightInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctShadowLightInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctShadowLightInitDataUnserializeRecord));
}

EfctShadowLightWork* EfctShadowLightWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctShadowLightWork>(thisData, allocFlg, "EfctShadowLightWork");
}
