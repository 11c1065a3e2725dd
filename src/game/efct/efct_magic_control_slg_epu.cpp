#include "src/game/efct/efct_magic_control_slg_epu.h"

const EfctUnserializeRecord EMCSlgInitDataUnserializeRecord = {"EMCSlgInitData", sizeof(EMCSlgInitData), nullptr,
                                                               nullptr, 0};

EMCSlgInitData* EMCSlgInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EMCSlgInitData>(thisData, allocFlg);
}
