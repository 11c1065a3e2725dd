// The battle tables of the sample set (mkslgdata's) loaded as one archive,
// the character records set up from them, an empty item sack and seeded
// random streams.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/g_flag.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_skill.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_sphere.h"
#include "src/sys/s_dar.h"
#include "tools/slgdata_builder.h"
#include "tools/slgtable_builder.h"
#include "zu/sys/zu_memory.h"

// Gives each test a freshly loaded set of battle tables and releases it afterwards. SetUp clears
// the saved character records and their backup, fills `charas`, `items` and `entries` with sample
// data, and has Build pack them into one archive and start the modules that read it. A test
// changes tables by editing those members and calling Build again; until then the modules keep
// working on the old archive.
class SlgTables : public testing::Test {
protected:
    void SetUp() override {
        DarInit();
        gFlagInit();
        std::memset(SlgSavedataGetChara(), 0, sizeof(SlgCharaData));
        std::memset(SlgSavedataGetCharaBackup(), 0, sizeof(SlgCharaData));
        charas = mkslgdata::SampleCharaRecords();
        items = mkslgdata::SampleItems();
        for (const CdDarEntry& e : mkslgdata::SampleTableEntries()) entries[e.no] = e.bytes;
        Build();
        SlgInitRand(0, 1234);
        SlgInitRand(1, 5678);
        SlgItem_InitItemSack();
    }
    void TearDown() override {
        Quit();
        DarQuit();
    }
    // Rebuilds the archive from `charas`, `items` (when not empty) and `entries`.
    void Build() {
        // The previous archive has to go first, or its memory would leak and it would stay
        // registered beside the new one.
        Quit();
        entries[SLG_CHARA_DATA_ID] = mkslgdata::CharaTable(charas);
        // With `items` emptied, the bytes already in `entries` are used, so a test can supply a
        // raw item table.
        if (!items.empty()) entries[SLG_ITEM_DATA_ID] = mkslgdata::ItemTable(items);
        std::vector<CdDarEntry> list;
        for (const auto& [no, bytes] : entries) list.push_back({no, 0, bytes});
        std::vector<unsigned char> dar;
        std::string error;
        // A failed assertion leaves Build only; the calling test runs on.
        ASSERT_TRUE(CdDarBuild(list, 0, dar, error)) << error;
        archive = zuMalloc(static_cast<int>(dar.size()));
        std::memcpy(archive, dar.data(), dar.size());
        ASSERT_EQ(DarAddSize(archive, static_cast<u_int>(dar.size())), 0);
        SlgChara_Init();
        SlgItem_Init();
        SlgSkill_Init();
        gSlgMagicInit();
        gSlgSphereInit();
    }
    void Quit() {
        if (!archive) return;
        // The modules stop in the reverse order of their start, and before the archive is
        // unregistered and freed.
        gSlgSphereQuit();
        gSlgMagicQuit();
        SlgSkill_Quit();
        SlgItem_Quit();
        SlgChara_Quit();
        DarDel(archive);
        zuFree(archive);
        // A null pointer marks that nothing is loaded, which makes a repeated Quit do nothing.
        archive = nullptr;
    }
    std::vector<SCharaDataPre> charas;
    std::vector<SLG_ITEM_DATA> items;
    std::map<u32, std::vector<uint8_t>> entries;
    void* archive = nullptr;
};
