/*
 * Connects the stored sprite record to the shared unserializer. A slot table describes the
 * record's pointer fields, one small function per slot hands its entry to the shared slot routine,
 * and a descriptor bundles both tables with the record's name and size. The main entry passes that
 * descriptor on with the caller's data and flag.
 */
#include "src/game/efct/efct_p_r_anim_epu.h"

namespace {

// The key-group macro expands to three entries, colour at 0, animation at 1 and scale at 2, so the
// texture name lands at 3. The functions below pick their slots by these numbers.
const EfctUnserializeSlot efctP2DAnimRenderInitDataSlots[] = {
    EFCT_UNSERIALIZE_ANIM_KEY_GROUPS(EfctP2DAnimRenderInitData),
    EFCT_UNSERIALIZE_NAME(EfctP2DAnimRenderInitData, texDataName),
};

}  // namespace

static void* EfctP2DAnimRenderInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctP2DAnimRenderInitDataSlots[0]);
}

static void* EfctP2DAnimRenderInitDataUnserializeAnimNoKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctP2DAnimRenderInitDataSlots[1]);
}

static void* EfctP2DAnimRenderInitDataUnserializeScaleKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctP2DAnimRenderInitDataSlots[2]);
}

static void* EfctP2DAnimRenderInitDataUnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctP2DAnimRenderInitDataSlots[3]);
}

static const EfctUnserializeFunc EfctP2DAnimRenderInitDataUnserializeFuncTable[] = {
    EfctP2DAnimRenderInitDataUnserializeColorKey,
    EfctP2DAnimRenderInitDataUnserializeAnimNoKey,
    EfctP2DAnimRenderInitDataUnserializeScaleKey,
    EfctP2DAnimRenderInitDataUnserializeTexDataName,
};

// The closing 4 is the length of both tables, so a new slot needs its function at the same
// position and a higher count.
const EfctUnserializeRecord EfctP2DAnimRenderInitDataUnserializeRecord = {
    "EfctP2DAnimRenderInitData", sizeof(EfctP2DAnimRenderInitData), efctP2DAnimRenderInitDataSlots,
    EfctP2DAnimRenderInitDataUnserializeFuncTable, 4};

EfctP2DAnimRenderInitData* EfctP2DAnimRenderInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctP2DAnimRenderInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctP2DAnimRenderInitDataUnserializeRecord));
}
