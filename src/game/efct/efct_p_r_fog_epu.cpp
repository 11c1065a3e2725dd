/*
 * Brings a stored fog record into memory form through the shared EfctBasicUnserialize helpers. The
 * slot table describes three key arrays and the 2D data name, a wrapper per slot passes its entry
 * on, and the record gives the main call the size, slots and functions it works from.
 */
#include "src/game/efct/efct_p_r_fog_epu.h"

namespace {

// The key group macro fills entries 0 to 2, as colour, animation number and scale, which puts the
// name at 3. The wrappers index by these positions, so the order cannot change on its own.
const EfctUnserializeSlot efctPFogRenderInitDataSlots[] = {
    EFCT_UNSERIALIZE_ANIM_KEY_GROUPS(EfctPFogRenderInitData),
    EFCT_UNSERIALIZE_NAME(EfctPFogRenderInitData, texDataName),
};

}  // namespace

static void* EfctPFogRenderInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPFogRenderInitDataSlots[0]);
}

static void* EfctPFogRenderInitDataUnserializeAnimNoKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPFogRenderInitDataSlots[1]);
}

static void* EfctPFogRenderInitDataUnserializeScaleKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPFogRenderInitDataSlots[2]);
}

static void* EfctPFogRenderInitDataUnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPFogRenderInitDataSlots[3]);
}

static const EfctUnserializeFunc EfctPFogRenderInitDataUnserializeFuncTable[] = {
    EfctPFogRenderInitDataUnserializeColorKey,
    EfctPFogRenderInitDataUnserializeAnimNoKey,
    EfctPFogRenderInitDataUnserializeScaleKey,
    EfctPFogRenderInitDataUnserializeTexDataName,
};

// The final 4 counts slots and functions alike, so both tables must keep that length.
const EfctUnserializeRecord EfctPFogRenderInitDataUnserializeRecord = {
    "EfctPFogRenderInitData", sizeof(EfctPFogRenderInitData), efctPFogRenderInitDataSlots,
    EfctPFogRenderInitDataUnserializeFuncTable, 4};

EfctPFogRenderInitData* EfctPFogRenderInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctPFogRenderInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctPFogRenderInitDataUnserializeRecord));
}
