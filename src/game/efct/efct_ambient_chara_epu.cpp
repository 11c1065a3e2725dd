/*
 * Makes stored character ambient init data usable by handing the generic unserializer a
 * description of its one key array: colorKey, counted by colorKeyNums, 24 bytes a key. The
 * run-time work has no such description and goes through the plain record copy.
 */
#include "src/game/efct/efct_ambient_chara_epu.h"

#include "src/game/efct/efct_ambient.h"

namespace {

const EfctUnserializeSlot efctAmbientCharaInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctAmbientCharaInitData, colorKey, colorKeyNums, 24),
};

}  // namespace

static void* EfctAmbientCharaInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctAmbientCharaInitDataSlots[0]);
}

static const EfctUnserializeFunc EfctAmbientCharaInitDataUnserializeFuncTable[] = {
    EfctAmbientCharaInitDataUnserializeColorKey,
};

// The closing 1 counts the slots; it has to grow together with the slot list and the function
// table.
const EfctUnserializeRecord EfctAmbientCharaInitDataUnserializeRecord = {
    "EfctAmbientCharaInitData", sizeof(EfctAmbientCharaInitData), efctAmbientCharaInitDataSlots,
    EfctAmbientCharaInitDataUnserializeFuncTable, 1};

EfctAmbientCharaInitData* EfctAmbientCharaInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctAmbientCharaInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctAmbientCharaInitDataUnserializeRecord));
}

EfctAmbientCharaWork* EfctAmbientCharaWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctAmbientCharaWork>(thisData, allocFlg, "EfctAmbientCharaWork");
}
