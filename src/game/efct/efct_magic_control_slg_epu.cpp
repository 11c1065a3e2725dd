/*
 * Does the same for the battle-map magic type: a record for its init data, and whole-record copies
 * of the init data and of the run-time control through EfctBasicUnserializeCopy.
 */
#include "src/game/efct/efct_magic_control_slg_epu.h"

#include "src/game/efct/slg/efct_mc_slg.h"

const EfctUnserializeRecord EMCSlgInitDataUnserializeRecord = {"EMCSlgInitData", sizeof(EMCSlgInitData), nullptr,
                                                               nullptr, 0};

EMCSlgInitData* EMCSlgInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EMCSlgInitData>(thisData, allocFlg, "EMCSlgInitData");
}

EfctMagicControlSlg* EfctMagicControlSlgUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctMagicControlSlg>(thisData, allocFlg, "EfctMagicControlSlg");
}
