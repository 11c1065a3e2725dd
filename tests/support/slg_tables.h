// The battle tables of the sample set (mkslgdata's) loaded as one archive,
// the character records set up from them, an empty item sack and seeded
// random streams: SlgTableSet for fixtures with another base, SlgTables as a
// test fixture of its own.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "src/game/g_flag.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_monster.h"
#include "src/game/slg/slg_skill.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_sphere.h"
#include "src/sys/s_dar.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/slgdata_builder.h"
#include "tools/lib/slgtable_builder.h"

struct SlgTableSet {
    // own_dar: the set starts and stops the archive registry itself (false
    // when the fixture's base owns it).
    void Start(bool own_dar = true) {
        own_dar_ = own_dar;
        if (own_dar_) DarInit();
        gFlagInit();
        std::memset(SlgSavedataGetChara(), 0, sizeof(SlgCharaData));
        std::memset(SlgSavedataGetCharaBackup(), 0, sizeof(SlgCharaData));
        charas = mk::SampleCharaRecords();
        items = mk::SampleItems();
        monsters = mk::SampleMonsterRecords(16);
        for (const CdDarEntry& e : mk::SampleTableEntries()) entries[e.no] = e.bytes;
        Build();
        SlgInitRand(0, 1234);
        SlgInitRand(1, 5678);
        SlgItem_InitItemSack();
    }
    void Stop() {
        Quit();
        if (own_dar_) DarQuit();
    }
    // Rebuilds the archive from `charas`, `monsters`, `items` (when not empty)
    // and `entries`.
    void Build() {
        Quit();
        entries[SLG_CHARA_DATA_ID] = mk::CharaTable(charas);
        entries[SLG_MONSTER_DATA_ID] = mk::MonsterTable(monsters);
        if (!items.empty()) entries[SLG_ITEM_DATA_ID] = mk::ItemTable(items);
        std::vector<CdDarEntry> list;
        for (const auto& [no, bytes] : entries) list.push_back({no, 0, bytes});
        archive = DarFixtureAdd(list);
        ASSERT_NE(archive, nullptr);
        SlgChara_Init();
        SlgMonster_Init();
        SlgItem_Init();
        SlgSkill_Init();
        gSlgMagicInit();
        gSlgSphereInit();
    }
    void Quit() {
        if (!archive) return;
        gSlgSphereQuit();
        gSlgMagicQuit();
        SlgSkill_Quit();
        SlgItem_Quit();
        SlgMonster_Quit();
        SlgChara_Quit();
        DarFixtureRelease(archive);
        archive = nullptr;
    }
    std::vector<SCharaDataPre> charas;
    std::vector<SMonsterDataPre> monsters;
    std::vector<SLG_ITEM_DATA> items;
    std::map<u32, std::vector<uint8_t>> entries;
    void* archive = nullptr;
    bool own_dar_ = true;
};

class SlgTables : public testing::Test, protected SlgTableSet {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }
};
