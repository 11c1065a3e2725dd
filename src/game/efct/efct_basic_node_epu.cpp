/*
 * Claims the node type's init data and work records whole; the record description has no slots and
 * no fixer table, so no field is turned into a pointer.
 */
#include "src/game/efct/efct_basic_node_epu.h"

#include "src/game/efct/efct_basic_node.h"

const EfctUnserializeRecord EfctNodeInitDataUnserializeRecord = {"EfctNodeInitData", sizeof(EfctNodeInitData), nullptr,
                                                                 nullptr, 0};

EfctNodeInitData* EfctNodeInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctNodeInitData>(thisData, allocFlg, "EfctNodeInitData");
}

EfctNodeWork* EfctNodeWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctNodeWork>(thisData, allocFlg, "EfctNodeWork");
}
