/*
 * Unserializes a stored EfctSphereInitData block by describing its pointer members to the shared
 * effect routines. The slot array names five key arrays, with their count fields and element
 * sizes, and one name string. Six small functions each hand one slot to
 * EfctBasicUnserializeSlotFunc, and the record joins the slots, the function table, the struct
 * size and the slot count for EfctBasicUnserializeRecordMain. EfctSphereWork takes a separate
 * path, a copy without slots.
 */
#include "src/game/efct/efct_sphere_epu.h"

#include "src/game/efct/efct_sphere.h"

namespace {

// The order matters: the functions below pick their slot by index and the function table repeats
// the same order, so a new slot needs the same place in both. The 12 of the radius and the two
// sheeta slots is the asserted size of their key structs.
const EfctUnserializeSlot efctSphereInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctSphereInitData, radiusKey, radiusKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSphereInitData, startSheetaKey, startSheetaKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSphereInitData, endSheetaKey, endSheetaKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSphereInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSphereInitData, animNoKey, animNoKeyNums, 20),
    EFCT_UNSERIALIZE_NAME(EfctSphereInitData, texDataName),
};

}  // namespace

static void* EfctSphereInitDataUnserializeRadiusKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSphereInitDataSlots[0]);
}

static void* EfctSphereInitDataUnserializeStartSheetaKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSphereInitDataSlots[1]);
}

static void* EfctSphereInitDataUnserializeEndSheetaKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSphereInitDataSlots[2]);
}

static void* EfctSphereInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSphereInitDataSlots[3]);
}

static void* EfctSphereInitDataUnserializeAnimNoKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSphereInitDataSlots[4]);
}

static void* EfctSphereInitDataUnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSphereInitDataSlots[5]);
}

static const EfctUnserializeFunc EfctSphereInitDataUnserializeFuncTable[] = {
    EfctSphereInitDataUnserializeRadiusKey,    EfctSphereInitDataUnserializeStartSheetaKey,
    EfctSphereInitDataUnserializeEndSheetaKey, EfctSphereInitDataUnserializeColorKey,
    EfctSphereInitDataUnserializeAnimNoKey,    EfctSphereInitDataUnserializeTexDataName,
};

// The 6 is the length of both tables and must change with them.
const EfctUnserializeRecord EfctSphereInitDataUnserializeRecord = {"EfctSphereInitData", sizeof(EfctSphereInitData),
                                                                   efctSphereInitDataSlots,
                                                                   EfctSphereInitDataUnserializeFuncTable, 6};

EfctSphereInitData* EfctSphereInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctSphereInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctSphereInitDataUnserializeRecord));
}

EfctSphereWork* EfctSphereWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctSphereWork>(thisData, allocFlg, "EfctSphereWork");
}
