/*
 * Turns stored ribbon init data and run-time works into usable records through the shared
 * unserialize helpers. Each pointer member has a slot, a small function that passes its slot on,
 * and a place in the function table; the record ties these together with the name and size for
 * EfctBasicUnserializeRecordMain.
 */
#include "src/game/efct/efct_ostrale2_epu.h"

#include "src/game/efct/efct_ostrale2.h"

namespace {

// The order matters: the functions below pick their slot by number, so a new pointer member needs
// a slot, a function and a table entry at the same index.
const EfctUnserializeSlot efctOstrale2InitDataSlots[] = {
    EFCT_UNSERIALIZE_NAME(EfctOstrale2InitData, texDataName),
    EFCT_UNSERIALIZE_KEYS(EfctOstrale2InitData, topColorKey, topColorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctOstrale2InitData, bottomColorKey, bottomColorKeyNums, 12),
};

}  // namespace

static void* EfctOstrale2InitDataUnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctOstrale2InitDataSlots[0]);
}

static void* EfctOstrale2InitDataUnserializeTopColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctOstrale2InitDataSlots[1]);
}

static void* EfctOstrale2InitDataUnserializeBottomColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctOstrale2InitDataSlots[2]);
}

static const EfctUnserializeFunc EfctOstrale2InitDataUnserializeFuncTable[] = {
    EfctOstrale2InitDataUnserializeTexDataName,
    EfctOstrale2InitDataUnserializeTopColorKey,
    EfctOstrale2InitDataUnserializeBottomColorKey,
};

// The closing 3 is the number of pointer members and must match both tables.
const EfctUnserializeRecord EfctOstrale2InitDataUnserializeRecord = {
    "EfctOstrale2InitData", sizeof(EfctOstrale2InitData), efctOstrale2InitDataSlots,
    EfctOstrale2InitDataUnserializeFuncTable, 3};

EfctOstrale2InitData* EfctOstrale2InitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctOstrale2InitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctOstrale2InitDataUnserializeRecord));
}

// Has no slot list, unlike the init data: the work goes through the plain whole-record copy.
EfctOstrale2Work* EfctOstrale2WorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctOstrale2Work>(thisData, allocFlg, "EfctOstrale2Work");
}
