/*
 * Describes the key arrays of EfctProgramPartsInitData so that the shared record loader can
 * process them. Each slot ties one array to its count member, a thin function per slot passes it
 * to EfctBasicUnserializeSlotFunc, and the record gathers name, size, slots and functions.
 * EfctProgramPartsInitDataUnserializeMain hands that record to EfctBasicUnserializeRecordMain with
 * the caller's block and allocFlg. The work record takes another path, a whole-record copy through
 * a template.
 */
#include "src/game/efct/efct_program_parts_epu.h"

#include "src/game/efct/efct_program_parts.h"

namespace {

// The functions below pick their slot by a fixed index, so a row inserted in the middle would make
// the later ones load the wrong array.
const EfctUnserializeSlot efctProgramPartsInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctProgramPartsInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctProgramPartsInitData, valueKey, valueKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctProgramPartsInitData, valueKey2, valueKey2Nums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctProgramPartsInitData, valueKey3, valueKey3Nums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctProgramPartsInitData, valueKey4, valueKey4Nums, 12),
};

}  // namespace

static void* EfctProgramPartsInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctProgramPartsInitDataSlots[0]);
}

static void* EfctProgramPartsInitDataUnserializeValueKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctProgramPartsInitDataSlots[1]);
}

static void* EfctProgramPartsInitDataUnserializeValueKey2(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctProgramPartsInitDataSlots[2]);
}

static void* EfctProgramPartsInitDataUnserializeValueKey3(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctProgramPartsInitDataSlots[3]);
}

static void* EfctProgramPartsInitDataUnserializeValueKey4(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctProgramPartsInitDataSlots[4]);
}

// Kept in slot order: entry 0 handles colorKey and entry 4 handles valueKey4.
static const EfctUnserializeFunc EfctProgramPartsInitDataUnserializeFuncTable[] = {
    EfctProgramPartsInitDataUnserializeColorKey,  EfctProgramPartsInitDataUnserializeValueKey,
    EfctProgramPartsInitDataUnserializeValueKey2, EfctProgramPartsInitDataUnserializeValueKey3,
    EfctProgramPartsInitDataUnserializeValueKey4,
};

// The closing 5 has to equal the row count of both arrays, so a new key array needs a slot, a
// function, a table entry and a higher number here.
const EfctUnserializeRecord EfctProgramPartsInitDataUnserializeRecord = {
    "EfctProgramPartsInitData", sizeof(EfctProgramPartsInitData), efctProgramPartsInitDataSlots,
    EfctProgramPartsInitDataUnserializeFuncTable, 5};

EfctProgramPartsInitData* EfctProgramPartsInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctProgramPartsInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctProgramPartsInitDataUnserializeRecord));
}

EfctProgramPartsWork* EfctProgramPartsWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctProgramPartsWork>(thisData, allocFlg, "EfctProgramPartsWork");
}
