/*
 * Gives the magic control's stored records their unserialize entry points, each handing its data
 * and allocFlg to EfctBasicUnserializeCopy with the record's type and name.
 */
#include "src/game/efct/efct_magic_control_epu.h"

#include "src/game/efct/efct_magic_control.h"

// The record name is spelled out here and again in EMCChildCopyInitUnserializeMain, so the two
// strings have to be kept alike.
const EfctUnserializeRecord EMCChildCopyInitUnserializeRecord = {"EMCChildCopyInit", sizeof(EMCChildCopyInit), nullptr,
                                                                 nullptr, 0};

EMCChildCopyInit* EMCChildCopyInitUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EMCChildCopyInit>(thisData, allocFlg, "EMCChildCopyInit");
}

const EfctUnserializeRecord EfctMagicControlInitDataUnserializeRecord = {
    "EfctMagicControlInitData", sizeof(EfctMagicControlInitData), nullptr, nullptr, 0};

EfctMagicControlInitData* EfctMagicControlInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctMagicControlInitData>(thisData, allocFlg, "EfctMagicControlInitData");
}

// Run-time type: only the copy is offered, with no EfctUnserializeRecord beside it.
EfctMagicControl* EfctMagicControlUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctMagicControl>(thisData, allocFlg, "EfctMagicControl");
}
