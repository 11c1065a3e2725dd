/*
 * Converts the stored records of effect models for use at run time. For the motion and init
 * records, a slot table names the member to convert, a small function passes that slot to the
 * shared slot routine, and a record constant bundles name, size, slots and functions for the
 * shared record routine. The work record has no slots and goes through the whole-record copy
 * instead.
 */
#include "src/game/efct/efct_model_epu.h"

#include "src/game/efct/efct_model.h"

namespace {

const EfctUnserializeSlot efctModelMotionDataSlots[] = {
    EFCT_UNSERIALIZE_NAME(EfctModelMotionData, motionName),
};

}  // namespace

static void* EfctModelMotionDataUnserializeMotionName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctModelMotionDataSlots[0]);
}

// Keep this in step with efctModelMotionDataSlots: the function in place 0 works on slot 0.
static const EfctUnserializeFunc EfctModelMotionDataUnserializeFuncTable[] = {
    EfctModelMotionDataUnserializeMotionName,
};

const EfctUnserializeRecord EfctModelMotionDataUnserializeRecord = {"EfctModelMotionData", sizeof(EfctModelMotionData),
                                                                    efctModelMotionDataSlots,
                                                                    EfctModelMotionDataUnserializeFuncTable, 1};

EfctModelMotionData* EfctModelMotionDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctModelMotionData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctModelMotionDataUnserializeRecord));
}

namespace {

// motionDataTable is a 32-bit pointer too but has no slot here, so this table does not cover its
// conversion.
const EfctUnserializeSlot efctModelInitDataSlots[] = {
    EFCT_UNSERIALIZE_NAME(EfctModelInitData, modelName),
};

}  // namespace

static void* EfctModelInitDataUnserializeModelName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctModelInitDataSlots[0]);
}

static const EfctUnserializeFunc EfctModelInitDataUnserializeFuncTable[] = {
    EfctModelInitDataUnserializeModelName,
};

const EfctUnserializeRecord EfctModelInitDataUnserializeRecord = {
    "EfctModelInitData", sizeof(EfctModelInitData), efctModelInitDataSlots, EfctModelInitDataUnserializeFuncTable, 1};

EfctModelInitData* EfctModelInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctModelInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctModelInitDataUnserializeRecord));
}

EfctModelWork* EfctModelWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctModelWork>(thisData, allocFlg, "EfctModelWork");
}
