/*
 * Prepares stored texture filter data for use by describing its pointer fields to the common
 * unserializer. One slot table names the five key arrays and the texture name, a small function
 * per slot hands its entry to EfctBasicUnserializeSlotFunc, and the record bundles slots and
 * functions for EfctBasicUnserializeRecordMain. The slot order is shared by both tables and by the
 * indices inside the functions, so they must change together. The run-time work has no slots and
 * goes through a typed copy instead.
 */
#include "src/game/efct/efct_texfilter_epu.h"

#include "src/game/efct/efct_texfilter.h"

namespace {

// The last number of a key slot is the size of one key in bytes: 20 for a position key and 16 for
// a scale key, as efct_texfilter.h asserts. A key struct that changes size needs its number
// changed here.
const EfctUnserializeSlot efctTexFilterInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctTexFilterInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctTexFilterInitData, posKey, posKeyNums, 20),
    EFCT_UNSERIALIZE_KEYS(EfctTexFilterInitData, scaleKey, scaleKeyNums, 16),
    EFCT_UNSERIALIZE_KEYS(EfctTexFilterInitData, rotKey, rotKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctTexFilterInitData, animKey, animKeyNums, 20),
    EFCT_UNSERIALIZE_NAME(EfctTexFilterInitData, texDataName),
};

}  // namespace

// The index is tied to the slot table only by position: a slot inserted before this one would
// shift the indices here and in the functions below.
static void* EfctTexFilterInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctTexFilterInitDataSlots[0]);
}

static void* EfctTexFilterInitDataUnserializePosKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctTexFilterInitDataSlots[1]);
}

static void* EfctTexFilterInitDataUnserializeScaleKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctTexFilterInitDataSlots[2]);
}

static void* EfctTexFilterInitDataUnserializeRotKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctTexFilterInitDataSlots[3]);
}

static void* EfctTexFilterInitDataUnserializeAnimKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctTexFilterInitDataSlots[4]);
}

static void* EfctTexFilterInitDataUnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctTexFilterInitDataSlots[5]);
}

static const EfctUnserializeFunc EfctTexFilterInitDataUnserializeFuncTable[] = {
    EfctTexFilterInitDataUnserializeColorKey, EfctTexFilterInitDataUnserializePosKey,
    EfctTexFilterInitDataUnserializeScaleKey, EfctTexFilterInitDataUnserializeRotKey,
    EfctTexFilterInitDataUnserializeAnimKey,  EfctTexFilterInitDataUnserializeTexDataName,
};

// The 6 is the length of both tables and has to grow with them.
const EfctUnserializeRecord EfctTexFilterInitDataUnserializeRecord = {
    "EfctTexFilterInitData", sizeof(EfctTexFilterInitData), efctTexFilterInitDataSlots,
    EfctTexFilterInitDataUnserializeFuncTable, 6};

EfctTexFilterInitData* EfctTexFilterInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctTexFilterInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctTexFilterInitDataUnserializeRecord));
}

EfctTexFilterWork* EfctTexFilterWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctTexFilterWork>(thisData, allocFlg, "EfctTexFilterWork");
}
