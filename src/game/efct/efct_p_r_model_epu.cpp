/*
 * Describes the key groups of the model renderer's stored record to the shared unserializer, which
 * does the actual work. The slot table says where the groups lie, a small function handles one
 * slot, and the exported record joins both with the record's name and size for
 * EfctPModelRenderInitDataUnserializeMain to pass on.
 */
#include "src/game/efct/efct_p_r_model_epu.h"

namespace {

const EfctUnserializeSlot efctPModelRenderInitDataSlots[] = {
    EFCT_UNSERIALIZE_ANIM_KEY_GROUPS(EfctPModelRenderInitData),
};

}  // namespace

static void* EfctPModelRenderInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPModelRenderInitDataSlots[0]);
}

static void* EfctPModelRenderInitDataUnserializeAnimNoKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPModelRenderInitDataSlots[1]);
}

static void* EfctPModelRenderInitDataUnserializeScaleKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPModelRenderInitDataSlots[2]);
}

// Kept in slot order: entry 0 works on slot 0, and so on.
static const EfctUnserializeFunc EfctPModelRenderInitDataUnserializeFuncTable[] = {
    EfctPModelRenderInitDataUnserializeColorKey,
    EfctPModelRenderInitDataUnserializeAnimNoKey,
    EfctPModelRenderInitDataUnserializeScaleKey,
};

// The closing 3 is the length of the function table and must change with it.
const EfctUnserializeRecord EfctPModelRenderInitDataUnserializeRecord = {
    "EfctPModelRenderInitData", sizeof(EfctPModelRenderInitData), efctPModelRenderInitDataSlots,
    EfctPModelRenderInitDataUnserializeFuncTable, 3};

EfctPModelRenderInitData* EfctPModelRenderInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctPModelRenderInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctPModelRenderInitDataUnserializeRecord));
}
