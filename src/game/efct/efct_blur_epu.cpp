/*
 * Describes the blur type's stored init data to the shared unserialize code, so that its key
 * arrays and texture name are handled from tables. A slot table pairs the pointer fields with
 * their counts and key sizes, one wrapper per slot passes that slot to
 * EfctBasicUnserializeSlotFunc, and a record ties slots, wrappers and record size together for
 * EfctBlurInitDataUnserializeMain. The run-time work record takes a separate path, a copy without
 * slots. Slot order, wrapper indices, function table and the record's count must agree.
 */
#include "src/game/efct/efct_blur_epu.h"

#include "src/game/efct/efct_blur.h"

namespace {

// A slot is known by its position: the wrappers below pick theirs by literal index, so a slot
// inserted in the middle shifts all later ones. The order is not that of the struct; posOffsetKey
// sits at index 1 though it is the struct's last pointer. The last argument of a key slot is the
// size of one key in bytes and must follow the key type, for example 20 for EfctBlurOffsetKey and
// 16 for EfctBlurTexSizeKey, as asserted in efct_blur.h.
const EfctUnserializeSlot efctBlurInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctBlurInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctBlurInitData, posOffsetKey, posOffsetKeyNums, 20),
    EFCT_UNSERIALIZE_KEYS(EfctBlurInitData, captureSizeKey, captureSizeKeyNums, 16),
    EFCT_UNSERIALIZE_KEYS(EfctBlurInitData, offsetKey, offsetKeyNums, 20),
    EFCT_UNSERIALIZE_KEYS(EfctBlurInitData, texSizeKey, texSizeKeyNums, 16),
    EFCT_UNSERIALIZE_KEYS(EfctBlurInitData, drawTexScaleKey, drawTexScaleKeyNums, 16),
    EFCT_UNSERIALIZE_KEYS(EfctBlurInitData, intervalKey, intervalKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctBlurInitData, dirKey, dirKeyNums, 20),
    EFCT_UNSERIALIZE_KEYS(EfctBlurInitData, diffXKey, diffXKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctBlurInitData, diffYKey, diffYKeyNums, 12),
    EFCT_UNSERIALIZE_NAME(EfctBlurInitData, texDataName),
    EFCT_UNSERIALIZE_KEYS(EfctBlurInitData, ovlTexPosKey, ovlTexPosKeyNums, 16),
    EFCT_UNSERIALIZE_KEYS(EfctBlurInitData, animKey, animKeyNums, 20),
    EFCT_UNSERIALIZE_KEYS(EfctBlurInitData, animFrameKey, animFrameKeyNums, 12),
};

}  // namespace

// Like the wrappers after it, this only fixes the slot index; the common three-argument form is
// what lets it stand in the function table.
static void* EfctBlurInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctBlurInitDataSlots[0]);
}

static void* EfctBlurInitDataUnserializePosOffsetKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctBlurInitDataSlots[1]);
}

static void* EfctBlurInitDataUnserializeCaptureSizeKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctBlurInitDataSlots[2]);
}

static void* EfctBlurInitDataUnserializeOffsetKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctBlurInitDataSlots[3]);
}

static void* EfctBlurInitDataUnserializeTexSizeKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctBlurInitDataSlots[4]);
}

static void* EfctBlurInitDataUnserializeDrawTexScaleKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctBlurInitDataSlots[5]);
}

static void* EfctBlurInitDataUnserializeIntervalKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctBlurInitDataSlots[6]);
}

static void* EfctBlurInitDataUnserializeDirKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctBlurInitDataSlots[7]);
}

static void* EfctBlurInitDataUnserializeDiffXKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctBlurInitDataSlots[8]);
}

static void* EfctBlurInitDataUnserializeDiffYKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctBlurInitDataSlots[9]);
}

// The one slot that is not a key array: the name has no count field, so its slot carries neither a
// count nor a key size.
static void* EfctBlurInitDataUnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctBlurInitDataSlots[10]);
}

static void* EfctBlurInitDataUnserializeOvlTexPosKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctBlurInitDataSlots[11]);
}

static void* EfctBlurInitDataUnserializeAnimKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctBlurInitDataSlots[12]);
}

static void* EfctBlurInitDataUnserializeAnimFrameKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctBlurInitDataSlots[13]);
}

// Entry i has to be the wrapper that uses slot i; entry 10, for example, is the texture name's,
// which reads efctBlurInitDataSlots[10].
static const EfctUnserializeFunc EfctBlurInitDataUnserializeFuncTable[] = {
    EfctBlurInitDataUnserializeColorKey,       EfctBlurInitDataUnserializePosOffsetKey,
    EfctBlurInitDataUnserializeCaptureSizeKey, EfctBlurInitDataUnserializeOffsetKey,
    EfctBlurInitDataUnserializeTexSizeKey,     EfctBlurInitDataUnserializeDrawTexScaleKey,
    EfctBlurInitDataUnserializeIntervalKey,    EfctBlurInitDataUnserializeDirKey,
    EfctBlurInitDataUnserializeDiffXKey,       EfctBlurInitDataUnserializeDiffYKey,
    EfctBlurInitDataUnserializeTexDataName,    EfctBlurInitDataUnserializeOvlTexPosKey,
    EfctBlurInitDataUnserializeAnimKey,        EfctBlurInitDataUnserializeAnimFrameKey,
};

// The closing 14 is the length of both tables and is written by hand, so a new slot means raising
// it too. The extern declaration in the header gives this const object external linkage.
const EfctUnserializeRecord EfctBlurInitDataUnserializeRecord = {
    "EfctBlurInitData", sizeof(EfctBlurInitData), efctBlurInitDataSlots, EfctBlurInitDataUnserializeFuncTable, 14};

EfctBlurInitData* EfctBlurInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctBlurInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctBlurInitDataUnserializeRecord));
}

// No slot table is passed here, so pointers in the work such as posWork and initData get no
// treatment of their own from this code.
EfctBlurWork* EfctBlurWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctBlurWork>(thisData, allocFlg, "EfctBlurWork");
}
