// The hunter guild's data (tools/lib/hunterquest_builder.h).
#include "tools/lib/hunterquest_builder.h"

#include <cstring>

#include "src/game/g_flag.h"
#include "tools/lib/msg_builder.h"

namespace mk {

namespace {

// Turns a small set of quests, dispatch rows and speech lines into table bytes and packs them with
// their texts. Message ids tie the parts together: Quest() derives seven text ids from the quest
// number, SampleHunterSerifu derives speech ids from a line's place in SPEECH_TEXTS, and
// BuildHunterGuildArchive stores the texts at those same ids, so the two formulas must change
// together. Records are copied byte for byte in their memory layout. The quest table is handed out
// separately by SampleHunterQuestEntry; the guild archive holds only texts, dispatch rows and
// speech.
constexpr int CHARA_RECORDS = 143;   // character ids 0..142
constexpr int REWARD_JOIN_ITEM = 292;
// Must stay above the last quest text id. Six quests use ids 1 to 42; a ninth would take 57 to 63
// and run into the speech lines.
constexpr int SPEECH_FIRST = 60;     // message id of the first speech line

// The texts of one sample quest: title, client, request, task, success,
// failure and time over, at message ids 1 + 7 q onwards.
struct QuestText {
    // In the order of the id pointers in Quest(); a text moved here without its pointer shows up
    // in the wrong field.
    const char* text[7];
};
// Row q belongs to quest number q of SampleHunterQuests. An empty text still takes up its id,
// which keeps the spacing at seven.
const QuestText QUEST_TEXTS[] = {
    {{"First errand", "The guild", "Show the guild you can be trusted.", "Run one errand for the guild.",
      "Welcome to the guild.", "", ""}},
    {{"Escort the miller", "Old Mill", "Someone must walk the miller to market.", "Send one member for three days.",
      "The miller arrived safely.", "The miller turned back.", ""}},
    {{"Herbs for the healer", "Riverside", "The healer is out of herbs.", "Bring two bundles of herbs.",
      "The healer thanks you.", "The herbs never came.", "Too late: the healer left."}},
    {{"Bridge watch", "Stone Bridge", "Thieves cross the bridge at night.", "Catch the thieves at the bridge.",
      "The bridge is safe again.", "The thieves got away.", "The watch was called off."}},
    {{"Letters to the pass", "High Pass", "Letters wait for the pass.", "Send anyone to carry them.",
      "The letters arrived.", "The letters were lost.", ""}},
    {{"A stray horse", "Lakeshore", "A horse runs loose by the lake.", "Catch the horse.",
      "The horse stays with you.", "The horse ran off.", "The horse was found by others."}},
};
constexpr int QUEST_TEXT_IDS = 7;

// Five lines for each speaker. An empty line becomes message id 0 in the speech table.
const char* const SPEECH_TEXTS[] = {
    "Good luck out there.", "Back already?", "Well done!", "Better luck next time.", "You took too long.",
    "I am off, then.", "I am back.", "It went well.", "It went badly.", "",
    "Leave it to me.", "Here I am.", "Easy work.", "Not my day.", "",
};
// The characters who speak, in the order of their lines above.
constexpr int SPEAKERS[] = {1, 2, 3};

SlgWmap_HunterQuestData Quest(int no, int16_t type, int16_t rank, int16_t cost, int16_t timelimit, int32_t potch,
                              int32_t hunter_point) {
    SlgWmap_HunterQuestData q = HunterQuestRecord(no);
    // Quest 3 gets base 1 + 7 * 3 = 22 and so the ids 22 to 28. Id 0 is left out, as the speech
    // table uses it for a line without text.
    const int16_t base = static_cast<int16_t>(1 + QUEST_TEXT_IDS * no);
    int16_t* ids[QUEST_TEXT_IDS] = {&q.title_msg_id,   &q.name_msg_id, &q.quest_msg_id,    &q.quest2_msg_id,
                                    &q.success_msg_id, &q.fail_msg_id, &q.timeover_msg_id};
    for (int i = 0; i < QUEST_TEXT_IDS; i++) *ids[i] = static_cast<int16_t>(base + i);
    q.type = type;
    q.rank = rank;
    q.cost = cost;
    q.timelimit = timelimit;
    q.potch = potch;
    q.hunter_point = hunter_point;
    q.start_flag = static_cast<int32_t>(GFLAG_CHAPTER);   // offered from the first chapter on
    return q;
}

}  // namespace

SlgWmap_HunterQuestData HunterQuestRecord(int no) {
    // The braces zero all fields, start_flag included, so a caller sets only what differs.
    SlgWmap_HunterQuestData q{};
    q.no = static_cast<int16_t>(no);
    q.status_flag = HUNTER_QUEST_FLAG_BASE + no;
    return q;
}

// A quest's place comes from its index in `quests`, not from its `no`, so the caller must pass the
// quests in number order without gaps.
std::vector<uint8_t> HunterQuestTable(const std::vector<SlgWmap_HunterQuestData>& quests) {
    std::vector<uint8_t> out(SLG_HUNTERQUEST_NUM * sizeof(SlgWmap_HunterQuestData));
    for (int i = 0; i < SLG_HUNTERQUEST_NUM; i++) {
        // The filler gets its own number and state flag: slot 10 becomes quest 10 with flag 3910.
        const SlgWmap_HunterQuestData q = i < static_cast<int>(quests.size()) ? quests[i] : HunterQuestRecord(i);
        std::memcpy(&out[i * sizeof q], &q, sizeof q);
    }
    return out;
}

std::vector<uint8_t> HunterDispatchCharaTable(const std::vector<HunterDispatchRow>& rows) {
    std::vector<uint8_t> out(rows.size() * sizeof(HunterDispatchRow));
    // The data() of an empty vector may be null, which memcpy must not be given even for zero
    // bytes.
    if (!rows.empty()) std::memcpy(out.data(), rows.data(), out.size());
    return out;
}

std::vector<uint8_t> HunterSerifuTable(const std::vector<SlgWmap_HunterQuest_Serifu_Data>& by_chara) {
    std::vector<uint8_t> out(by_chara.size() * sizeof(SlgWmap_HunterQuest_Serifu_Data));
    if (!by_chara.empty()) std::memcpy(out.data(), by_chara.data(), out.size());
    return out;
}

// Each quest is pushed first and then adjusted through its index, so the push order has to match
// the quest numbers.
std::vector<SlgWmap_HunterQuestData> SampleHunterQuests() {
    std::vector<SlgWmap_HunterQuestData> q;
    q.push_back(Quest(0, 0, SLG_HUNTER_RANK_E, 0, 0, 0, 0));
    // Has to follow the push, because Quest() sets this flag to the first chapter for each record
    // it makes.
    q[0].start_flag = 0;   // done from the start (the new-game defaults)
    q.push_back(Quest(1, SLG_HUNTERQUEST_TYPE_DISPATCH, SLG_HUNTER_RANK_E, 100, 3, 600, 300));
    q[1].dispatch_chara = 1;
    q[1].dispatch_param1 = 12;   // level 3 or more
    q[1].dispatch_param1_num = 3;
    q[1].skill_point = 20;
    q[1].fail_ok_flag = 2;
    q.push_back(Quest(2, SLG_HUNTERQUEST_TYPE_DELIVERY, SLG_HUNTER_RANK_E, 0, 10, 0, 250));
    q[2].item = 31;
    q[2].item_num = 2;
    q[2].item0 = 12;
    q[2].chp_point = 10;
    q[2].fail_ok_flag = 3;
    q.push_back(Quest(3, 0, SLG_HUNTER_RANK_D, 300, 0, 1500, 500));
    q[3].chp_point = -30;
    q.push_back(Quest(4, SLG_HUNTERQUEST_TYPE_DISPATCH, SLG_HUNTER_RANK_E, 50, 0, 200, 100));
    q[4].dispatch_param1 = 13;   // gender type 1
    q.push_back(Quest(5, 0, SLG_HUNTER_RANK_C, 0, 20, 0, 800));
    q[5].item0 = REWARD_JOIN_ITEM;
    q[5].fail_ok_flag = 5;
    return q;
}

// The first row is all zero; in the second, the places after the five given ids are zero too.
std::vector<HunterDispatchRow> SampleHunterDispatchRows() { return {HunterDispatchRow{}, HunterDispatchRow{2, 3, 4, 5, 6}}; }

std::vector<SlgWmap_HunterQuest_Serifu_Data> SampleHunterSerifu() {
    // Value-initialised, so a character who isn't in SPEAKERS keeps five ids of 0.
    std::vector<SlgWmap_HunterQuest_Serifu_Data> out(CHARA_RECORDS);
    for (size_t s = 0; s < std::size(SPEAKERS); s++) {
        for (int k = 0; k < 5; k++) {
            const int i = static_cast<int>(s) * 5 + k;
            // The test looks at the first character of the text. Speaker index 1 with k = 3 gives
            // i = 8 and id 68; k = 4 gives i = 9, an empty text, and id 0.
            out[SPEAKERS[s]].msg[k] = static_cast<int16_t>(*SPEECH_TEXTS[i] ? SPEECH_FIRST + i : 0);
        }
    }
    return out;
}

CdDarEntry SampleHunterQuestEntry() { return {SLG_HUNTERQUEST_DATA_NO, 0, HunterQuestTable(SampleHunterQuests())}; }

bool BuildHunterGuildArchive(int file, std::vector<unsigned char>& out, std::string& error) {
    // 60 + 15 = 75 slots, all starting empty, so that id 0 and the unused ids 43 to 59 exist as
    // empty texts.
    std::vector<const char*> texts(SPEECH_FIRST + std::size(SPEECH_TEXTS), "");
    for (size_t q = 0; q < std::size(QUEST_TEXTS); q++) {
        for (int i = 0; i < QUEST_TEXT_IDS; i++) texts[1 + QUEST_TEXT_IDS * q + i] = QUEST_TEXTS[q].text[i];
    }
    for (size_t i = 0; i < std::size(SPEECH_TEXTS); i++) texts[SPEECH_FIRST + i] = SPEECH_TEXTS[i];
    std::vector<CdDarEntry> entries(3);
    entries[0].no = SLG_HUNTERQUEST_MSG_DAR;
    // The demo's texts are English in every language.
    if (!BuildMsgFiveLanguages({texts, texts, texts, texts, texts}, entries[0].bytes, error)) return false;
    entries[1] = {SLG_HUNTERQUEST_HAKEN_CHARA_DATA_NO, 0, HunterDispatchCharaTable(SampleHunterDispatchRows())};
    entries[2] = {SLG_HUNTERQUEST_SERIFU_DATA_NO, 0, HunterSerifuTable(SampleHunterSerifu())};
    return CdDarBuild(entries, static_cast<uint32_t>(file), out, error);
}

}  // namespace mk
