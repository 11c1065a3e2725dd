/*
 * Brings a stored distortion record into memory form, with its three key arrays, through the
 * shared EfctBasicUnserialize helpers. Each slot joins a pointer field to its count field and key
 * size, one thin function per slot hands that entry to the helper, and the record bundles size,
 * slots and functions for the main call.
 */
#include "src/game/efct/efct_p_r_dist_epu.h"

#include "src/game/efct/efct_loading_data.h"

namespace {

// The wrappers pick entries by position, so the order here has to match theirs. A new key array
// needs a slot, a wrapper, a table entry and a higher count in the record.
const EfctUnserializeSlot efctPDistRenderInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctPDistRenderInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctPDistRenderInitData, scaleKey, scaleKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctPDistRenderInitData, refractionKey, refractionKeyNums, 16),
};

}  // namespace

static void* EfctPDistRenderInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPDistRenderInitDataSlots[0]);
}

static void* EfctPDistRenderInitDataUnserializeScaleKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPDistRenderInitDataSlots[1]);
}

static void* EfctPDistRenderInitDataUnserializeRefractionKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPDistRenderInitDataSlots[2]);
}

static const EfctUnserializeFunc EfctPDistRenderInitDataUnserializeFuncTable[] = {
    EfctPDistRenderInitDataUnserializeColorKey,
    EfctPDistRenderInitDataUnserializeScaleKey,
    EfctPDistRenderInitDataUnserializeRefractionKey,
};

const EfctUnserializeRecord EfctPDistRenderInitDataUnserializeRecord = {
    "EfctPDistRenderInitData", sizeof(EfctPDistRenderInitData), efctPDistRenderInitDataSlots,
    EfctPDistRenderInitDataUnserializeFuncTable, 3};

EfctPDistRenderInitData* EfctPDistRenderInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctPDistRenderInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctPDistRenderInitDataUnserializeRecord));
}

// The 16 is the size of EfctRefractionKey, which a static_assert beside that type holds fixed.
void* EfctRefractionKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 16);
}
