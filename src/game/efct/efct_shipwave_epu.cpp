/*
 * Turns the stored ship-wave init data into a usable record by describing its pointer fields to
 * the shared unserialize code. The slot list names the two colour-key arrays, each with its count
 * field, and the texture name; one small wrapper per slot passes that slot to the common slot
 * function. The record ties the name, size, slots and wrappers together, and the main function
 * runs it over the data.
 */
#include "src/game/efct/efct_shipwave_epu.h"

#include "src/game/efct/efct_ship_wave.h"

namespace {

const EfctUnserializeSlot efctShipWaveInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctShipWaveInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctShipWaveInitData, tmpColorKey, tmpColorKeyNums, 12),
    EFCT_UNSERIALIZE_NAME(EfctShipWaveInitData, texName),
};

}  // namespace

static void* EfctShipWaveInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctShipWaveInitDataSlots[0]);
}

static void* EfctShipWaveInitDataUnserializeTmpColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctShipWaveInitDataSlots[1]);
}

static void* EfctShipWaveInitDataUnserializeTexName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctShipWaveInitDataSlots[2]);
}

// Entry i handles slot i, and the 3 in the record below counts both lists. A new pointer field
// therefore needs a slot, a wrapper and a higher count.
static const EfctUnserializeFunc EfctShipWaveInitDataUnserializeFuncTable[] = {
    EfctShipWaveInitDataUnserializeColorKey,
    EfctShipWaveInitDataUnserializeTmpColorKey,
    EfctShipWaveInitDataUnserializeTexName,
};

const EfctUnserializeRecord EfctShipWaveInitDataUnserializeRecord = {
    "EfctShipWaveInitData", sizeof(EfctShipWaveInitData), efctShipWaveInitDataSlots,
    EfctShipWaveInitDataUnserializeFuncTable, 3};

EfctShipWaveInitData* EfctShipWaveInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctShipWaveInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctShipWaveInitDataUnserializeRecord));
}

EfctShipWaveWork* EfctShipWaveWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctShipWaveWork>(thisData, allocFlg, "EfctShipWaveWork");
}
