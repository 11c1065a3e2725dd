/*
 * Unpacks the character alpha's init data, whose single key array is described by one slot. The
 * Main function gives the record to the shared unserializer, which gets the slot and its function
 * from there. The work record is copied whole instead.
 */
#include "src/game/efct/efct_alpha_chara_epu.h"

#include "src/game/efct/efct_alpha_chara.h"

namespace {

// A key takes 12 bytes, and the count comes from alphaKeyNums.
const EfctUnserializeSlot efctAlphaCharaInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctAlphaCharaInitData, alphaKey, alphaKeyNums, 12),
};

}  // namespace

static void* EfctAlphaCharaInitDataUnserializeAlphaKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctAlphaCharaInitDataSlots[0]);
}

static const EfctUnserializeFunc EfctAlphaCharaInitDataUnserializeFuncTable[] = {
    EfctAlphaCharaInitDataUnserializeAlphaKey,
};

// The final 1 is the number of slots and functions, so a second key array means raising it and
// extending both tables.
const EfctUnserializeRecord EfctAlphaCharaInitDataUnserializeRecord = {
    "EfctAlphaCharaInitData", sizeof(EfctAlphaCharaInitData), efctAlphaCharaInitDataSlots,
    EfctAlphaCharaInitDataUnserializeFuncTable, 1};

EfctAlphaCharaInitData* EfctAlphaCharaInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctAlphaCharaInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctAlphaCharaInitDataUnserializeRecord));
}

EfctAlphaCharaWork* EfctAlphaCharaWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctAlphaCharaWork>(thisData, allocFlg, "EfctAlphaCharaWork");
}
