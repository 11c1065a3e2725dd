// The item pool and sack header as a memory card hands them over (4,656 and
// 8 bytes; a shorter input leaves the rest zero), then every walk of the
// sack, additions, removals and the start-of-battle copy.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "src/game/slg/slg_item.h"
#include "src/sys/s_dar.h"
#include "tools/lib/slgtable_builder.h"
#include "zu/sys/zu_memory.h"

namespace {
void* tables;
// Items added and removed: none, the first ones, equipment (11-30) at its
// ends, the fixed sets' 18 and 26, a quest item (34), spheres (41-44), and
// from 37 on counts past 255, for a new stack too.
constexpr int kItemIds[] = {0, 1, 2, 3, 10, 11, 18, 26, 30, 31, 34, 37, 41, 44};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    tables = FuzzDarAdd(mk::SampleTableEntries());
    if (!tables) return 0;
    SlgItem_Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SlgItemObjectData* pool = SlgSavedataGetItemObject();
    SlgItemSackData* sack = SlgSavedataGetItemSack();
    std::memset(pool, 0, sizeof *pool);
    std::memset(sack, 0, sizeof *sack);
    std::memcpy(pool, data, size < sizeof *pool ? size : sizeof *pool);
    if (size > sizeof *pool) std::memcpy(sack, data + sizeof *pool, size - sizeof *pool < 8 ? size - sizeof *pool : 8);
    long sum = SlgItem_GetItemStackNum() + SlgItem_GetUnknownNum() + SlgItem_CheckUnknownMax();
    int steps = 0;
    for (SlgItemObject* o = SlgItem_GetItemSackInfoTop(); o && steps < 2000; o = SlgItem_GetItemSackInfoNext(o), steps++)
        sum += o->id;
    // A look-up by number walks the list up to it, alike for every number:
    // the ends of the count the sack claims and of the pool, and around them.
    const int num = SlgItem_GetItemStackNum();
    for (int no : {-2, 0, 1, 2, num / 2, num - 2, num - 1, num, SLG_ITEM_OBJ_NUM - 2, SLG_ITEM_OBJ_NUM - 1, 599})
        sum += SlgItem_GetItemSackInfo(no) ? 1 : 0;
    SlgItem_SaveStartData();
    // Every addition and removal walks the sack, alike for every item: the
    // items above go in, as a new stack or onto one, and out again.
    for (int id : kItemIds) {
        SlgItem_AddItemSack(id, id * 7);
        SlgItem_AddItemSack(id + SLG_ITEM_UNKNOWN, 1);
        sum += SlgItem_GetItemNum(id);
    }
    for (int id : kItemIds) sum += SlgItem_SubItemSack(id, 50) + SlgItem_SubItemSack(id + SLG_ITEM_UNKNOWN, 1);
    SlgItem_ReturnStartData();
    sum += SlgItem_GetItemNum(3);
    fuzz_sink = static_cast<int>(sum);
    return 0;
}
