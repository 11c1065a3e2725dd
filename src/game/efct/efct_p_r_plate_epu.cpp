/*
 * Tells the shared unserialize code how to rebuild the plate's stored init data: which fields are
 * pointers, which field counts the elements of a key array and how large an element is. Six key
 * arrays and one name each have a slot, a thin function bound to that slot by index, and a place
 * in the function table. EfctParticlePlateInitDataUnserializeMain hands the record made of these
 * to the common routine.
 */
#include "src/game/efct/efct_p_r_plate_epu.h"

#include "src/game/efct/efct_p_r_plate.h"

namespace {

// The functions below refer to these entries by position, so they may not be reordered on their
// own. The last macro argument is the stored element size: 12 bytes for a float or colour key, 20
// for an animation key.
const EfctUnserializeSlot efctParticlePlateInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctParticlePlateInitData, width, widthKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctParticlePlateInitData, height, heightKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctParticlePlateInitData, radius, radiusKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctParticlePlateInitData, amp, ampKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctParticlePlateInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctParticlePlateInitData, animNoKey, animNoKeyNums, 20),
    EFCT_UNSERIALIZE_NAME(EfctParticlePlateInitData, texDataName),
};

}  // namespace

static void* EfctParticlePlateInitDataUnserializeWidth(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctParticlePlateInitDataSlots[0]);
}

static void* EfctParticlePlateInitDataUnserializeHeight(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctParticlePlateInitDataSlots[1]);
}

static void* EfctParticlePlateInitDataUnserializeRadius(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctParticlePlateInitDataSlots[2]);
}

static void* EfctParticlePlateInitDataUnserializeAmp(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctParticlePlateInitDataSlots[3]);
}

static void* EfctParticlePlateInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctParticlePlateInitDataSlots[4]);
}

static void* EfctParticlePlateInitDataUnserializeAnimNoKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctParticlePlateInitDataSlots[5]);
}

static void* EfctParticlePlateInitDataUnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctParticlePlateInitDataSlots[6]);
}

static const EfctUnserializeFunc EfctParticlePlateInitDataUnserializeFuncTable[] = {
    EfctParticlePlateInitDataUnserializeWidth,       EfctParticlePlateInitDataUnserializeHeight,
    EfctParticlePlateInitDataUnserializeRadius,      EfctParticlePlateInitDataUnserializeAmp,
    EfctParticlePlateInitDataUnserializeColorKey,    EfctParticlePlateInitDataUnserializeAnimNoKey,
    EfctParticlePlateInitDataUnserializeTexDataName,
};

// The 7 is the length of both the slot array and the function table and has to change with them.
const EfctUnserializeRecord EfctParticlePlateInitDataUnserializeRecord = {
    "EfctParticlePlateInitData", sizeof(EfctParticlePlateInitData), efctParticlePlateInitDataSlots,
    EfctParticlePlateInitDataUnserializeFuncTable, 7};

EfctParticlePlateInitData* EfctParticlePlateInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctParticlePlateInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctParticlePlateInitDataUnserializeRecord));
}

// Unlike the init data, the work has no slots here: it is copied as a whole, so its pointers are
// not resolved field by field.
EfctParticlePlateWork* EfctParticlePlateWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctParticlePlateWork>(thisData, allocFlg, "EfctParticlePlateWork");
}
