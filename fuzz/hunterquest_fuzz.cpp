// The hunter guild's tables read in place: the input is one of the quest
// table (38676), the dispatch character table (43562) or the speech table
// (43181), picked by its first byte; the other two are the sample set's.
// Every quest state is tried with the offers, the three lists, the dispatch
// look-ups, the success and result rules and the speech look-ups.
//
// The lists walk every quest; the per-quest rules run for the quests the
// sample set fills (0-5), the ones after them and the table's ends: every
// other record takes the same paths, and a quest's checks cost more than
// the lists, so the fuzzer moves what it mutates into these.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "src/game/g_flag.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/slg_wmap/slg_wmap_hunterguild.h"
#include "src/sys/s_dar.h"
#include "tools/lib/hunterquest_builder.h"
#include "tools/lib/slgdata_builder.h"
#include "tools/lib/slgtable_builder.h"

namespace {

constexpr u_int ENTRIES[3] = {SLG_HUNTERQUEST_DATA_NO, SLG_HUNTERQUEST_HAKEN_CHARA_DATA_NO,
                              SLG_HUNTERQUEST_SERIFU_DATA_NO};
constexpr int kQuests[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, SLG_HUNTERQUEST_NUM - 2, SLG_HUNTERQUEST_NUM - 1,
                           SLG_HUNTERQUEST_NUM};

// Per selector: the sample entries other than the input's, as one archive.
void* others[3];
u_int others_size[3];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    std::vector<CdDarEntry> tables = mk::SampleTableEntries();
    tables.push_back({SLG_CHARA_DATA_ID, 0, mk::CharaTable(mk::SampleCharaRecords())});
    if (!FuzzDarAdd(tables)) return 0;
    SlgChara_Init();
    SlgItem_Init();
    const CdDarEntry sample[3] = {
        mk::SampleHunterQuestEntry(),
        {SLG_HUNTERQUEST_HAKEN_CHARA_DATA_NO, 0, mk::HunterDispatchCharaTable(mk::SampleHunterDispatchRows())},
        {SLG_HUNTERQUEST_SERIFU_DATA_NO, 0, mk::HunterSerifuTable(mk::SampleHunterSerifu())},
    };
    for (int s = 0; s < 3; s++) {
        std::vector<CdDarEntry> rest;
        for (int k = 0; k < 3; k++)
            if (k != s) rest.push_back(sample[k]);
        others[s] = FuzzDarBuild(rest, &others_size[s]);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int s = data[0] % 3;
    if (!others[s] || !FuzzDarWrap(data + 1, size - 1, ENTRIES[s], 0)) return 0;
    DarAddSize(others[s], others_size[s]);
    gFlagInit();
    unsigned sum = 0;
    auto add = [&sum](int v) { sum += static_cast<unsigned>(v); };
    for (int state = 0; state <= 9; state++) {
        // Every byte flag holds the state: the quests' state flags and
        // whatever start flags the table names.
        gFlagSetValue(GFLAG_BIT_LOW_END, static_cast<u_char>(state));
        std::memset(SlgSavedataGetGameFlagData()->fc, state, sizeof SlgSavedataGetGameFlagData()->fc);
        // Every quest's dispatched character, written as a save holds it; the
        // setter takes the range's ends (its check and its write).
        SlgHunterQuestWork* saved = SlgWmap_HunterQuestGetSaveData(0);
        for (int q = 0; q <= SLG_HUNTERQUEST_NUM; q++) saved[q].chara_id = state % 4;
        for (int q : {-1, SLG_HUNTERQUEST_NUM}) SlgWmap_HunterQuestSetCharaID(q, state % 4);
        add(SlgHQ_MenuRequestListDataMake0());
        add(SlgHQ_MenuReportListDataMake0());
        add(SlgHQ_MenuHistoryListDataMake0());
        for (int q : kQuests) add(SlgWmap_HunterCheckResult(q));
    }
    // The dispatch rows and the dispatch check read the tables alone,
    // whatever the flags say: once per input, not once per state; the check
    // for no one, the first and the last character the sample's row names
    // and one it does not.
    for (int q : kQuests) {
        for (int chara : {0, 2, 6, 9}) add(SlgWmap_HunterQuestCheckDispatchChara(q, chara));
        for (int no = -1; no <= SLG_HUNTERQUEST_HAKEN_CHARA_ROW; no++) add(SlgWmap_HunterQuestGetDispatchChara(q, no));
    }
    // The speech records at the table's ends and around them, wherever the
    // entry's size puts the end.
    const int speakers = static_cast<int>(DarDataSize(SLG_HUNTERQUEST_SERIFU_DATA_NO) /
                                          sizeof(SlgWmap_HunterQuest_Serifu_Data));
    for (int chara : {-1, 0, 1, 2, speakers - 2, speakers - 1, speakers, 200}) {
        if (const SlgWmap_HunterQuest_Serifu_Data* d = SlgWmap_HunterQuestGetSerifuData(chara)) add(d->msg[4]);
    }
    DarDel(others[s]);
    FuzzDarRelease();
    fuzz_sink = static_cast<int>(sum);
    return 0;
}
