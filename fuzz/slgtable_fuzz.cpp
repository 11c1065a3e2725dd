// One battle table of items, skills, runes or spheres bound in place (the
// first byte picks which; the others are the sample set), then every lookup
// of the tables and the growth and sack rules that read them.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_param.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_skill.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/slg/sys/slg_sphere.h"
#include "src/sys/s_dar.h"
#include "tools/lib/slgdata_builder.h"
#include "tools/lib/slgtable_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

// For each table the input may be, its entry number and an archive of the
// other five and the character table, built once.
struct Rest {
    uint32_t no;
    void* archive;
    u_int size;
};
Rest rest[6];

// The items whose look-ups and sack additions the input's records steer: the
// table's ends and the records around them and its middle, and the sample
// equipment (items 11-30) at its ends, around them and where it carries
// statuses.
constexpr int kItemIds[] = {-1, 0, 1, 2, 3, 10, 11, 22, 23, 30, 31, SLG_ITEM_NUM / 2, SLG_ITEM_NUM - 2, SLG_ITEM_NUM - 1,
                            SLG_ITEM_NUM};

// The skill, magic and sphere records read: each table's ends and around them
// in the sample set (40 skills, 140 magics with runes of every attribute up to
// 60 and the support magics 98-100 that name skills, 60 spheres), and past
// every table.
constexpr int kRecordIds[] = {-1, 0,  1,  2,  3,   4,   5,   6,   7,   8,   9,   38,  39,  40,  41,
                              58, 59, 60, 61, 62,  97,  98,  99,  100, 101, 138, 139, 140, 141, 200};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    std::vector<CdDarEntry> sample = mk::SampleTableEntries();
    for (size_t pick = 0; pick < 6; pick++) {
        std::vector<CdDarEntry> others(sample);
        rest[pick].no = others[pick].no;
        others.erase(others.begin() + static_cast<long>(pick));
        others.push_back({SLG_CHARA_DATA_ID, 0, mk::CharaTable(mk::SampleCharaRecords())});
        rest[pick].archive = FuzzDarBuild(others, &rest[pick].size);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const Rest& r = rest[data[0] % 6];
    if (!r.archive || DarAddSize(r.archive, r.size) != 0) return 0;
    if (!FuzzDarWrap(data + 1, size - 1, r.no, 0)) {
        DarDel(r.archive);
        return 0;
    }
    // What the last input left in the saved records and the growth stream
    // would change this one's level replays.
    std::memset(SlgSavedataGetChara(), 0, sizeof *SlgSavedataGetChara());
    SlgInitRand(0, 1);
    SlgChara_Init();
    SlgItem_Init();
    SlgSkill_Init();
    gSlgMagicInit();
    gSlgSphereInit();
    SlgItem_InitItemSack();
    long sum = 0;   // terms are added as long: a saturated answer is INT_MIN
    // Every item record is read alike: the records at the table's ends, around
    // them and in its middle show how records and their sub-records are
    // bounded, and the fuzzer moves what it mutates there.
    for (int id : kItemIds) {
        for (int item : {id, id + SLG_ITEM_UNKNOWN}) {
            sum += static_cast<long>(SlgItem_GetItemNameID(item)) + SlgItem_GetItemPochi(item) + SlgItem_GetItemNumMax(item);
            sum += SlgItem_GetUseItemPointer(item) ? 1 : 0;
            sum += static_cast<long>(SlgItem_GetEquipItemStatusParam(item, 48)) + SlgItem_GetEquipItemStatus(item, 2);
        }
        sum += SlgParam_GetCheckEquipItem(0, id, id + 1, 10);
    }
    // Every addition walks the sack twice, so adding all 1,152 items cost
    // more than the rest of the input. The items at the table's ends and
    // around them go in twice (a new stack, then onto it) with their unknown
    // forms, sorted by their records' keys; a pool whose every object is
    // taken then refuses one more, as a full sack of all of them did.
    for (int id : kItemIds) {
        for (int item : {id, id + SLG_ITEM_UNKNOWN, id}) SlgItem_AddItemSack(item, id);
    }
    for (int id = 0; id < 40; id++) SlgItem_SubItemSack(id, 3);
    SlgItemObjectData* pool = SlgSavedataGetItemObject();
    for (SlgItemObject& o : pool->obj) {
        if (o.id == 0) o.id = 1;
    }
    SlgItem_AddItemSack(2 + SLG_ITEM_UNKNOWN, 1);
    for (int id : kRecordIds) {
        sum += static_cast<long>(SlgSkill_GetParam(id, id % 8, id % 5)) + SlgSkill_GetPoint(3, id, id % 8) + SlgSkill_MagicID2SkillID(id);
        sum += static_cast<long>(gSlgMagicGetArea(id, 0, 3)) + gSlgMagicGetArea(id, 1, 0) + gSlgMagicGetStatusData(id, 3, 4);
        sum += static_cast<long>(gSlgMagicGetEfctType(id, 0)) + gSlgMagicGetCursorFreeArea(id, 1) + gSlgMagicGetNameMsgID(id);
        sum += static_cast<long>(gSlgSphereGetNameMsgID(id)) + gSlgSphereGetMagicID(id, 3) + gSlgSphereGetStatus(id, 2, 1);
    }
    // Characters built from their table records (their equipment, spheres
    // and skills; every slot set reads the equipment again, so two of them),
    // given other equipment and grown three levels: every level reads the
    // equipment again too, alike for every level of a growth segment, so one
    // then takes a level in each later segment, the top one and one past it.
    for (int id = 0; id < 2; id++) {
        SlgChara_SetPreData(id);
        SlgChara_SetNowHpParam(id, 0xFFFF);   // above any maximum: the new totals bring it down
        SlgChara_SetEquipItem(id, 0, 11 + id);
        SlgChara_SetEquipSphereForce(id, 0, 44);
        sum += static_cast<long>(SlgParam_SetLevelInit(id, 3)) + SlgChara_GetParam(id, 5);
    }
    for (int level : {8, 11, 31, SLG_PARAM_LEVEL_MAX, SLG_PARAM_LEVEL_MAX + 1}) sum += SlgParam_SetLevelUp(0, level);
    sum += SlgChara_GetParam(0, 5);
    gSlgSphereQuit();
    gSlgMagicQuit();
    SlgSkill_Quit();
    SlgItem_Quit();
    SlgChara_Quit();
    FuzzDarRelease();
    DarDel(r.archive);
    fuzz_sink = static_cast<int>(sum);
    return 0;
}
