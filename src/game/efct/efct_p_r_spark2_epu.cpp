/*
 * Describes the pointer fields of EfctSpark2InitData so that the shared unserializer can process a
 * stored record. One slot table pairs each key array with its count field and key size, and one
 * wrapper per slot hands that slot to EfctBasicUnserializeSlotFunc. The record constant ties name,
 * size, slots and wrappers together, and EfctSpark2InitDataUnserializeMain passes it to the shared
 * code. The wrappers pick their slots by fixed index, so the slot table and the function table
 * must keep the same order.
 */
#include "src/game/efct/efct_p_r_spark2_epu.h"

#include "src/game/efct/efct_p_r_spark2.h"

namespace {

// The last number of a key slot is the byte size of one key: 16 for the height keys, as asserted
// for EfctSparkHKeyData, so three topH keys take 48 bytes. Changing a key struct means changing
// its number here.
const EfctUnserializeSlot efctSpark2InitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctSpark2InitData, topH, topHKeyNums, 16),
    EFCT_UNSERIALIZE_KEYS(EfctSpark2InitData, bottomH, bottomHKeyNums, 16),
    EFCT_UNSERIALIZE_KEYS(EfctSpark2InitData, topWide, topWideKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSpark2InitData, bottomWide, bottomWideKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSpark2InitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSpark2InitData, animNoKey, animNoKeyNums, 20),
    EFCT_UNSERIALIZE_NAME(EfctSpark2InitData, texDataName),
};

}  // namespace

static void* EfctSpark2InitDataUnserializeTopH(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSpark2InitDataSlots[0]);
}

static void* EfctSpark2InitDataUnserializeBottomH(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSpark2InitDataSlots[1]);
}

static void* EfctSpark2InitDataUnserializeTopWide(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSpark2InitDataSlots[2]);
}

static void* EfctSpark2InitDataUnserializeBottomWide(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSpark2InitDataSlots[3]);
}

static void* EfctSpark2InitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSpark2InitDataSlots[4]);
}

static void* EfctSpark2InitDataUnserializeAnimNoKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSpark2InitDataSlots[5]);
}

static void* EfctSpark2InitDataUnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSpark2InitDataSlots[6]);
}

static const EfctUnserializeFunc EfctSpark2InitDataUnserializeFuncTable[] = {
    EfctSpark2InitDataUnserializeTopH,        EfctSpark2InitDataUnserializeBottomH,
    EfctSpark2InitDataUnserializeTopWide,     EfctSpark2InitDataUnserializeBottomWide,
    EfctSpark2InitDataUnserializeColorKey,    EfctSpark2InitDataUnserializeAnimNoKey,
    EfctSpark2InitDataUnserializeTexDataName,
};

// The 7 must match the entries of both tables: a new pointer field needs a slot, a wrapper, a
// function table entry and a higher count.
const EfctUnserializeRecord EfctSpark2InitDataUnserializeRecord = {"EfctSpark2InitData", sizeof(EfctSpark2InitData),
                                                                   efctSpark2InitDataSlots,
                                                                   EfctSpark2InitDataUnserializeFuncTable, 7};

EfctSpark2InitData* EfctSpark2InitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctSpark2InitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctSpark2InitDataUnserializeRecord));
}

// The run-time record goes through a plain copy call that gets no slot table, unlike the stored
// record.
EfctSpark2Work* EfctSpark2WorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctSpark2Work>(thisData, allocFlg, "EfctSpark2Work");
}
