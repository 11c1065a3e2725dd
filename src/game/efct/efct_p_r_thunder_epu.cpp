/*
 * Turns the stored lightning records into usable ones. The generator's record has no pointers and
 * is simply copied, while the renderer's record has its colour keys and texture name resolved
 * through a slot table. Its thunderData pointer is not among the slots, so EfctPThunderUnserialize
 * has to resolve it separately.
 */
#include "src/game/efct/efct_p_r_thunder_epu.h"

const EfctUnserializeRecord EfctThunderInitDataUnserializeRecord = {"EfctThunderInitData", sizeof(EfctThunderInitData),
                                                                    nullptr, nullptr, 0};

EfctThunderInitData* EfctThunderInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctThunderInitData>(thisData, allocFlg, "EfctThunderInitData");
}

namespace {

// The wrappers below pick these entries by index, so reordering them would resolve a field with
// the wrong description.
const EfctUnserializeSlot efctPThunderInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctPThunderInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_NAME(EfctPThunderInitData, texDataName),
};

}  // namespace

static void* EfctPThunderInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPThunderInitDataSlots[0]);
}

static void* EfctPThunderInitDataUnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctPThunderInitDataSlots[1]);
}

static const EfctUnserializeFunc EfctPThunderInitDataUnserializeFuncTable[] = {
    EfctPThunderInitDataUnserializeColorKey,
    EfctPThunderInitDataUnserializeTexDataName,
};

// The final 2 is the number of slots and must match both tables when a pointer field is added.
const EfctUnserializeRecord EfctPThunderInitDataUnserializeRecord = {
    "EfctPThunderInitData", sizeof(EfctPThunderInitData), efctPThunderInitDataSlots,
    EfctPThunderInitDataUnserializeFuncTable, 2};

EfctPThunderInitData* EfctPThunderInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctPThunderInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctPThunderInitDataUnserializeRecord));
}
