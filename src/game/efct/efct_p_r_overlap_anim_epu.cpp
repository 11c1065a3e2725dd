/*
 * Describes how two stored records, the texture entry and the renderer's init data, are turned
 * into run-time form. For each record a slot table names the pointer fields to resolve, a thin
 * function per slot passes that slot to the shared unserialize code, and a record constant ties
 * slots, functions and byte size together for the Main function that callers use. The slot order,
 * the function table order and the count in the record must agree.
 */
#include "src/game/efct/efct_p_r_overlap_anim_epu.h"

namespace {

const EfctUnserializeSlot efctPOverlap2DTexDataSlots[] = {
    EFCT_UNSERIALIZE_NAME(EfctPOverlap2DTexData, texDataName),
};

}  // namespace

static void* EfctPOverlap2DTexDataUnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPOverlap2DTexDataSlots[0]);
}

static const EfctUnserializeFunc EfctPOverlap2DTexDataUnserializeFuncTable[] = {
    EfctPOverlap2DTexDataUnserializeTexDataName,
};

// The 1 is the length of both the slot array and the function table; a new pointer field needs an
// entry in each and a higher count.
const EfctUnserializeRecord EfctPOverlap2DTexDataUnserializeRecord = {
    "EfctPOverlap2DTexData", sizeof(EfctPOverlap2DTexData), efctPOverlap2DTexDataSlots,
    EfctPOverlap2DTexDataUnserializeFuncTable, 1};

EfctPOverlap2DTexData* EfctPOverlap2DTexDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctPOverlap2DTexData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctPOverlap2DTexDataUnserializeRecord));
}

namespace {

// One macro fills three slots here, used below as index 0 for colour, 1 for animation number and 2
// for scale.
const EfctUnserializeSlot efctPOverlap2DAnimRenderInitDataSlots[] = {
    EFCT_UNSERIALIZE_ANIM_KEY_GROUPS(EfctPOverlap2DAnimRenderInitData),
};

}  // namespace

static void* EfctPOverlap2DAnimRenderInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPOverlap2DAnimRenderInitDataSlots[0]);
}

static void* EfctPOverlap2DAnimRenderInitDataUnserializeAnimNoKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPOverlap2DAnimRenderInitDataSlots[1]);
}

static void* EfctPOverlap2DAnimRenderInitDataUnserializeScaleKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPOverlap2DAnimRenderInitDataSlots[2]);
}

static const EfctUnserializeFunc EfctPOverlap2DAnimRenderInitDataUnserializeFuncTable[] = {
    EfctPOverlap2DAnimRenderInitDataUnserializeColorKey,
    EfctPOverlap2DAnimRenderInitDataUnserializeAnimNoKey,
    EfctPOverlap2DAnimRenderInitDataUnserializeScaleKey,
};

// The count is 3 for the three key groups; no slot or function here covers texDataTable.
const EfctUnserializeRecord EfctPOverlap2DAnimRenderInitDataUnserializeRecord = {
    "EfctPOverlap2DAnimRenderInitData", sizeof(EfctPOverlap2DAnimRenderInitData), efctPOverlap2DAnimRenderInitDataSlots,
    EfctPOverlap2DAnimRenderInitDataUnserializeFuncTable, 3};

EfctPOverlap2DAnimRenderInitData* EfctPOverlap2DAnimRenderInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctPOverlap2DAnimRenderInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctPOverlap2DAnimRenderInitDataUnserializeRecord));
}
