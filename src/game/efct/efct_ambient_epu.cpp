/*
 * Tells the generic unserializer where the ambient init data keeps its three key arrays, so that
 * they are made usable together with the record. One slot list describes the arrays, small
 * functions each pass on one slot of it, and the record ties both together with the record's size.
 * The run-time work is copied whole, without slots.
 */
#include "src/game/efct/efct_ambient_epu.h"

#include "src/game/efct/efct_ambient.h"

namespace {

// Colour keys lie 24 bytes apart, the two rate ramps 12. The functions below pick their slot by
// index, so a changed order here has to be followed there.
const EfctUnserializeSlot efctAmbientInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctAmbientInitData, colorKey, colorKeyNums, 24),
    EFCT_UNSERIALIZE_KEYS(EfctAmbientInitData, mapLightKey, mapLightKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctAmbientInitData, mapAmbientKey, mapAmbientKeyNums, 12),
};

}  // namespace

static void* EfctAmbientInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctAmbientInitDataSlots[0]);
}

static void* EfctAmbientInitDataUnserializeMapLightKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctAmbientInitDataSlots[1]);
}

static void* EfctAmbientInitDataUnserializeMapAmbientKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctAmbientInitDataSlots[2]);
}

static const EfctUnserializeFunc EfctAmbientInitDataUnserializeFuncTable[] = {
    EfctAmbientInitDataUnserializeColorKey,
    EfctAmbientInitDataUnserializeMapLightKey,
    EfctAmbientInitDataUnserializeMapAmbientKey,
};

// The closing 3 has to equal the length of both tables.
const EfctUnserializeRecord EfctAmbientInitDataUnserializeRecord = {"EfctAmbientInitData", sizeof(EfctAmbientInitData),
                                                                    efctAmbientInitDataSlots,
                                                                    EfctAmbientInitDataUnserializeFuncTable, 3};

EfctAmbientInitData* EfctAmbientInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctAmbientInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctAmbientInitDataUnserializeRecord));
}

EfctAmbientWork* EfctAmbientWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctAmbientWork>(thisData, allocFlg, "EfctAmbientWork");
}
