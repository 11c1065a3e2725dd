/*
 * Gives the guild tests a known starting world and a way to read the guild's lists. Setup empties
 * the dialog recorder and the hunter save data and sets the calendar to day 1, month 1, year 1, so
 * day counts start from a fixed date. Teardown ends an open visit before it releases the archive
 * that holds the quest tables. The wrapped dialog calls note their arguments in the one recorder
 * Hunted() returns, then call the real functions, so the dialogs still queue.
 */
#include "tests/src/game/slg_guild/hunter_fixture.h"

#include "src/game/g_flag.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_hunterguild.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/sys/g_dataload.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"
#include "tests/support/dar_fixture.h"
#include "tests/support/wrap_real.h"

HunterDialogs& Hunted() {
    static HunterDialogs d;
    return d;
}

void HunterTest::SetUp() {
    TownTest::SetUp();
    Hunted() = HunterDialogs{};
    std::memset(SlgSavedataGetHunterQuest(), 0, sizeof(SlgHunterQuestSaveData));
    SlgWmap_SetDay(1);
    SlgWmap_SetMonth(1);
    SlgWmap_SetYear(1);
}

void HunterTest::TearDown() {
    Abandon();
    if (archive_) DarFixtureRelease(archive_);
    archive_ = nullptr;
    TownTest::TearDown();
}

void HunterTest::Abandon() {
    // The list table exists while a visit is open, so it tells whether there is anything to free.
    if (SlgHQ_GetListTable()) {
        SlgWmap_HunterFree();
        // Detached by hand because the visit did not leave normally; a later soft reset would
        // otherwise run it again.
        ResetFuncDetach(SlgWmap_HunterFree);
        SlgShisetsu_FreeTex();
        for (u_int file : {307u, 308u}) gDataFree(file);
    }
    SlgWmapQuitDateMessage();
    MenuWindowFreeAll();
}

SlgWmap_HunterQuestData HunterTest::Record(int no) {
    SlgWmap_HunterQuestData q = mk::HunterQuestRecord(no);
    q.title_msg_id = static_cast<int16_t>(no + 1);
    return q;
}

void HunterTest::Load(const std::vector<SlgWmap_HunterQuestData>& quests, const std::vector<HunterDispatchRow>& rows,
                      const std::vector<SlgWmap_HunterQuest_Serifu_Data>& serifu) {
    if (archive_) DarFixtureRelease(archive_);
    archive_ = DarFixtureAdd({{SLG_HUNTERQUEST_DATA_NO, 0, mk::HunterQuestTable(quests)},
                              {SLG_HUNTERQUEST_HAKEN_CHARA_DATA_NO, 0, mk::HunterDispatchCharaTable(rows)},
                              {SLG_HUNTERQUEST_SERIFU_DATA_NO, 0, mk::HunterSerifuTable(serifu)}});
    ASSERT_NE(archive_, nullptr);
}

void HunterTest::SetState(int quest, int state) {
    gFlagSetValue(static_cast<u_int>(mk::HUNTER_QUEST_FLAG_BASE + quest), static_cast<u_char>(state));
}

int HunterTest::State(int quest) { return gFlagGetValue(static_cast<u_int>(mk::HUNTER_QUEST_FLAG_BASE + quest)); }

// The first frame of a visit allocates the table the builder writes to. The entries are copied, so
// a later rebuild does not change a list a test still holds.
std::vector<MenuItemWork> HunterTest::List(int (*build)()) {
    if (!SlgHQ_GetListTable()) {
        StepInit();
        SlgWmap_HunterGuildMain();
    }
    const int n = build();
    const MenuItemWork* t = SlgHQ_GetListTable();
    return t ? std::vector<MenuItemWork>(t, t + n) : std::vector<MenuItemWork>{};
}

extern "C" {

void __real__Z23gEventDialogAddItemLostii(int, int);
void __wrap__Z23gEventDialogAddItemLostii(int item, int num) {
    // Item and count go in as two neighbours: two of item 31 append 31, 2.
    Hunted().lost.insert(Hunted().lost.end(), {item, num});
    __real__Z23gEventDialogAddItemLostii(item, num);
}
TEST_WRAP_REAL(__real__Z23gEventDialogAddItemLostii);
void __real__Z23gEventDialogAddNakamaIni(int);
void __wrap__Z23gEventDialogAddNakamaIni(int chara) {
    Hunted().nakama.push_back(chara);
    __real__Z23gEventDialogAddNakamaIni(chara);
}
TEST_WRAP_REAL(__real__Z23gEventDialogAddNakamaIni);
void __real__Z24gEventDialogQuestLevelUpv();
void __wrap__Z24gEventDialogQuestLevelUpv() {
    Hunted().level_up++;
    __real__Z24gEventDialogQuestLevelUpv();
}
TEST_WRAP_REAL(__real__Z24gEventDialogQuestLevelUpv);
void __real__Z25gEventDialogGetSkillPointi(int);
void __wrap__Z25gEventDialogGetSkillPointi(int points) {
    Hunted().skill.push_back(points);
    __real__Z25gEventDialogGetSkillPointi(points);
}
TEST_WRAP_REAL(__real__Z25gEventDialogGetSkillPointi);
}
