/*
 * Describes the stored line particle record to the shared unserializer, in the same way as the
 * ground ring record. Seven slots name the references, seven functions bind them by number, and
 * the record description joins both tables for the first entry point. The second entry point
 * copies the run-time work without them.
 */
#include "src/game/efct/efct_p_r_line_epu.h"

#include "src/game/efct/efct_p_r_line.h"

namespace {

// The position is the slot number used below, from outWidthKey at 0 to texDataName at 6. Moving a
// line here without changing those numbers would make a function handle another field.
const EfctUnserializeSlot efctPLineInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctPLineInitData, outWidthKey, outWidthKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctPLineInitData, lengthKey, lengthKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctPLineInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctPLineInitData, minDistKey, minDistKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctPLineInitData, maxDistKey, maxDistKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctPLineInitData, animNoKey, animNoKeyNums, 20),
    EFCT_UNSERIALIZE_NAME(EfctPLineInitData, texDataName),
};

}  // namespace

static void* EfctPLineInitDataUnserializeOutWidthKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPLineInitDataSlots[0]);
}

static void* EfctPLineInitDataUnserializeLengthKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPLineInitDataSlots[1]);
}

static void* EfctPLineInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPLineInitDataSlots[2]);
}

static void* EfctPLineInitDataUnserializeMinDistKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPLineInitDataSlots[3]);
}

static void* EfctPLineInitDataUnserializeMaxDistKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPLineInitDataSlots[4]);
}

static void* EfctPLineInitDataUnserializeAnimNoKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPLineInitDataSlots[5]);
}

// The name has no count field, unlike the six key lists before it.
static void* EfctPLineInitDataUnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPLineInitDataSlots[6]);
}

// Has to stay in slot order, entry for entry.
static const EfctUnserializeFunc EfctPLineInitDataUnserializeFuncTable[] = {
    EfctPLineInitDataUnserializeOutWidthKey, EfctPLineInitDataUnserializeLengthKey,
    EfctPLineInitDataUnserializeColorKey,    EfctPLineInitDataUnserializeMinDistKey,
    EfctPLineInitDataUnserializeMaxDistKey,  EfctPLineInitDataUnserializeAnimNoKey,
    EfctPLineInitDataUnserializeTexDataName,
};

// The closing 7 is the length of both tables and has to grow with them.
const EfctUnserializeRecord EfctPLineInitDataUnserializeRecord = {
    "EfctPLineInitData", sizeof(EfctPLineInitData), efctPLineInitDataSlots, EfctPLineInitDataUnserializeFuncTable, 7};

// allocFlg goes on to the shared routine unchanged, and the cast matches the type that the
// description names.
EfctPLineInitData* EfctPLineInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctPLineInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctPLineInitDataUnserializeRecord));
}

// The work holds its animation object by value, so that object is part of the block being copied.
EfctPLineWork* EfctPLineWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctPLineWork>(thisData, allocFlg, "EfctPLineWork");
}
