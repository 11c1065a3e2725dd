#include "src/game/efct/efct_init_data_list.h"

#include <cstring>

#include "zu/sys/zu_memory.h"

namespace {

struct EfctInitDataListWork {
    EfctInitDataList* pool;
    int initDataListNums;
};
EfctInitDataListWork work;

constexpr int POOL_BYTES = EFCT_INIT_DATA_LIST_POOL_NUMS * static_cast<int>(sizeof(EfctInitDataList));

}  // namespace

static EfctInitDataList* efctInitDataListGetFree() {
    if (!work.pool) return nullptr;
    for (int i = 0; i < EFCT_INIT_DATA_LIST_POOL_NUMS; i++)
        if (!work.pool[i].use) return &work.pool[i];
    return nullptr;
}

static void efctInitDataListSetFree(EfctInitDataList* tmp) {
    if (tmp) std::memset(static_cast<void*>(tmp), 0, sizeof(*tmp));
}

void EfctInitDataListWorkInit() {
    // A second init without a clear would lose the first pool.
    // Not charged: the registry's pool, made once for all effects.
    if (work.pool) zuFree(work.pool);
    // Not charged: the registry's pool, made once for all effects.
    work.pool = static_cast<EfctInitDataList*>(zuCalloc(1, POOL_BYTES));
    work.initDataListNums = 0;
}

void EfctInitDataListWorkClear() {
    // Not charged: the registry's pool, made once for all effects.
    if (work.pool) zuFree(work.pool);
    work.pool = nullptr;
    work.initDataListNums = 0;
}

void EfctInitDataListWorkSetFreeAll() {
    if (!work.pool) return;
    std::memset(static_cast<void*>(work.pool), 0, POOL_BYTES);
    work.initDataListNums = 0;
}

EfctInitDataList* EfctInitDataListCreate(int id, const char* name) {
    EfctInitDataList* tmp = efctInitDataListGetFree();
    if (!tmp) return nullptr;
    std::memset(static_cast<void*>(tmp), 0, sizeof(*tmp));
    if (name) std::memcpy(tmp->name, name, strnlen(name, sizeof(tmp->name) - 1));
    tmp->trueID = static_cast<u16>(id);
    tmp->use = 1;
    return tmp;
}

void EfctInitDataListDestroyDelete(EfctInitDataList* tmp) { efctInitDataListSetFree(tmp); }
