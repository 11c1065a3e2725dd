/*
 * Registers one shared operation table for the eight node ids, each with its own file prefix. A
 * node is a zeroed work block holding just a header, made on create and freed on destroy.
 */
#include "src/game/efct/efct_basic_node.h"

#include "src/game/efct/efct_basic_node_epu.h"
#include "src/game/efct/efct_control.h"
#include "zu/sys/zu_memory.h"

namespace {

// Entries are positional: a null stands for an operation that nodes do not supply.
const EfctBasicFunc nodeFuncTable = {
    EfctNodeCreate, nullptr, nullptr, nullptr, EfctNodeDestroy, nullptr, nullptr,
    nullptr,        EfctNodeUnserialize, nullptr, nullptr, nullptr, nullptr, 0,
};

struct NodeType {
    int id;
    const char* prefix;
};

constexpr NodeType NODE_TYPES[] = {{25, "nd00"}, {26, "nd01"}, {27, "nd02"}, {28, "nd03"},
                                   {29, "nd04"}, {63, "grd0"}, {64, "grd1"}, {65, "grd4"}};

}  // namespace

void EfctNodeAttachECW() {
    for (const NodeType& t : NODE_TYPES) {
        EfctControlWorkSetFuncTable(t.id, &nodeFuncTable);
        EfctControlWorkSetFilePrefix(t.id, t.prefix);
    }
}

EfctHeader* EfctNodeCreate(void* initData) {
    // Init data is only required to be present; its contents are not read here.
    if (!initData) return nullptr;
    auto* w = static_cast<EfctNodeWork*>(EfctControlWorkCalloc(1, sizeof(EfctNodeWork), __func__));
    if (!w) return nullptr;
    return EfctHeaderInit(&w->header, nullptr, 1, 1, 1);
}

int EfctNodeDestroy(EfctHeader* header) {
    // The header is the first member of EfctNodeWork, so its address is also that of the allocated
    // block.
    EfctControlWorkFree(header);
    return 1;
}

void* EfctNodeUnserialize(void* initData, int allocFlg) {
    return initData ? EfctNodeInitDataUnserializeMain(initData, allocFlg) : nullptr;
}
