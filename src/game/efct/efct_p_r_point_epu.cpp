/*
 * Describes the point renderer's stored init data to the shared unserialize code. Two pointer
 * fields, the colour keys and the texture name, each have a slot and a function that passes it on,
 * and the record constant joins them for the Main function.
 */
#include "src/game/efct/efct_p_r_point_epu.h"

#include "src/game/efct/efct_p_r_point.h"

namespace {

const EfctUnserializeSlot efctPPointRenderInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctPPointRenderInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_NAME(EfctPPointRenderInitData, texDataName),
};

}  // namespace

static void* EfctPPointRenderInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPPointRenderInitDataSlots[0]);
}

static void* EfctPPointRenderInitDataUnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPPointRenderInitDataSlots[1]);
}

static const EfctUnserializeFunc EfctPPointRenderInitDataUnserializeFuncTable[] = {
    EfctPPointRenderInitDataUnserializeColorKey,
    EfctPPointRenderInitDataUnserializeTexDataName,
};

// The 2 must match the length of both the slot array and the function table, whose entries pair up
// by index.
const EfctUnserializeRecord EfctPPointRenderInitDataUnserializeRecord = {
    "EfctPPointRenderInitData", sizeof(EfctPPointRenderInitData), efctPPointRenderInitDataSlots,
    EfctPPointRenderInitDataUnserializeFuncTable, 2};

EfctPPointRenderInitData* EfctPPointRenderInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctPPointRenderInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctPPointRenderInitDataUnserializeRecord));
}

// Copies the run-time work as one block, without slots for the pointers in it.
EfctPPointRenderWork* EfctPPointRenderWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctPPointRenderWork>(thisData, allocFlg, "EfctPPointRenderWork");
}
