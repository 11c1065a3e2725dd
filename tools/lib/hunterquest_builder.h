// The hunter guild's data, built on the host for mkdemodisc and the tests:
// the quest table (archive entry 38676, 86 records of 72 bytes), the dispatch
// character table (43562, rows of ten character ids), the speech table
// (43181, five message ids per character id) and the quest texts (message
// kind 20, entry 14888), with a small set of quests of our own. Layouts in
// docs/hunter-guild.md.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_hunterguild.h"

namespace mk {

// The guild's archive: data id 308 for English, 307 for the other languages.
constexpr int HUNTER_GUILD_FILE_0 = 307, HUNTER_GUILD_FILE_1 = 308;
// Quest q keeps its state in byte flag HUNTER_QUEST_FLAG_BASE + q.
constexpr int HUNTER_QUEST_FLAG_BASE = 3900;

typedef std::array<int32_t, SLG_HUNTERQUEST_HAKEN_CHARA_ROW> HunterDispatchRow;

// An unused quest record: its id, its state flag, never offered.
SlgWmap_HunterQuestData HunterQuestRecord(int no);

// Entry bytes. The quest table holds exactly 86 records: missing ones are
// unused records, extra ones are dropped. The other two hold the rows and
// records as given.
std::vector<uint8_t> HunterQuestTable(const std::vector<SlgWmap_HunterQuestData>& quests);
std::vector<uint8_t> HunterDispatchCharaTable(const std::vector<HunterDispatchRow>& rows);
std::vector<uint8_t> HunterSerifuTable(const std::vector<SlgWmap_HunterQuest_Serifu_Data>& by_chara);

// The sample set: six quests (an objective quest done from the start, two
// dispatches, a delivery, an objective quest and one whose reward is a
// companion), the dispatch rows and the guild keeper's and two members'
// speech lines.
std::vector<SlgWmap_HunterQuestData> SampleHunterQuests();
std::vector<HunterDispatchRow> SampleHunterDispatchRows();
std::vector<SlgWmap_HunterQuest_Serifu_Data> SampleHunterSerifu();

// The quest table entry of the sample set (the demo disc puts it with the
// battle tables, which stay loaded).
CdDarEntry SampleHunterQuestEntry();
// The guild's archive as it sits at data id `file`: the quest texts and
// speech lines (entry 14888) and the dispatch and speech tables.
bool BuildHunterGuildArchive(int file, std::vector<unsigned char>& out, std::string& error);

}  // namespace mk
