// The hunter quests' rules: dispatch thresholds and condition codes, the
// dispatch character rows, success and result by quest type and days left,
// the offers and the three lists, the hand-over, the speech look-ups, and
// records that do not fit the tables.
#include <gtest/gtest.h>

#include "src/game/g_flag.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_hunterguild.h"
#include "tests/src/game/slg_guild/hunter_fixture.h"

namespace {

using Hunter = HunterTest;

TEST_F(Hunter, ThresholdsCompareBySign) {
    struct Case {
        int value, num, pass;
    };
    const Case cases[] = {
        {0, 0, 1}, {1, 0, 0}, {-1, 0, 0},       // 0: only 0 passes
        {0, -5, 1}, {4, -5, 1}, {5, -5, 0},     // negative: below -num
        {3, 3, 1}, {2, 3, 0}, {99, 3, 1},       // positive: at least num
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SlgWmap_HunterDispatchCheckParamNum(c.value, c.num), c.pass) << c.value << " against " << c.num;
    }
}

TEST_F(Hunter, ConditionCodes) {
    // The gender is written to the test's tables and takes effect with Build, so the getters below
    // must come after it.
    tables.charas[CHARA].gender_type = 2;
    tables.Build();
    const int level = SlgData_GetLevel(CHARA);
    const int gender = SlgData_GetGenderType(CHARA);
    // Genders 1 to 8 map to codes 13 to 20. The bounds keep the gender rows clear of 12, the level
    // code, and of 21, which never passes.
    ASSERT_GE(gender, 1);
    ASSERT_LE(gender, 8);
    struct Case {
        const char* what;
        int code, num, pass;
    };
    // For gender 2 the matching code is 14 and the other one 12 + 2 % 8 + 1 = 15; gender 8 would
    // wrap to 13 instead of reaching 21. The row with code 12 and num 0 fails because the member's
    // level is above 0 and a num of 0 passes nothing but 0. The parameter row uses the member's
    // own value as the threshold, so it sits exactly on the limit.
    const Case cases[] = {
        {"code 0 passes", 0, 9999, 1},
        {"a negative code passes", -3, 9999, 1},
        {"code 21 never passes", 21, 0, 0},
        {"level at the threshold", 12, level, 1},
        {"level below the threshold", 12, level + 1, 0},
        {"level 0 against 0 fails", 12, 0, 0},
        {"the character's gender", 12 + gender, 0, 1},
        {"another gender", 12 + gender % 8 + 1, 0, 0},
        {"a parameter", 1, SlgData_GetParam(CHARA, 1), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SlgWmap_HunterDispatchCheckParam(CHARA, c.code, c.num), c.pass) << c.what;
    }
}

TEST_F(Hunter, DispatchRows) {
    std::vector<SlgWmap_HunterQuestData> q = {Record(0), Record(1), Record(2), Record(3)};
    q[1].dispatch_chara = 1;   // row 1: 2, 3, 4, 5, 6
    q[2].dispatch_chara = 0;   // anyone
    q[3].dispatch_chara = 9;   // past the table's two rows
    Load(q);
    // Slots count from 0, so slot 4 is the fifth member of the row. Slots outside the row, 10 and
    // -1 here, give 0, the same value as an empty slot.
    EXPECT_EQ(SlgWmap_HunterQuestGetDispatchChara(1, 0), 2);
    EXPECT_EQ(SlgWmap_HunterQuestGetDispatchChara(1, 4), 6);
    EXPECT_EQ(SlgWmap_HunterQuestGetDispatchChara(1, 10), 0);
    EXPECT_EQ(SlgWmap_HunterQuestGetDispatchChara(1, -1), 0);
    EXPECT_EQ(SlgWmap_HunterQuestGetDispatchChara(2, 0), 0);
    EXPECT_EQ(SlgWmap_HunterQuestGetDispatchChara(3, 0), 0);
    EXPECT_EQ(SlgWmap_HunterQuestCheckDispatchChara(1, 3), 1);
    EXPECT_EQ(SlgWmap_HunterQuestCheckDispatchChara(1, 7), 0);
    // Since 0 also stands for an empty slot, a search for character 0 must be refused rather than
    // matched against the row's unused slots.
    EXPECT_EQ(SlgWmap_HunterQuestCheckDispatchChara(1, 0), 0) << "an empty slot matches nobody";
}

TEST_F(Hunter, ResultsByTypeAndDaysLeft) {
    constexpr int DISPATCH = 1, DELIVERY = 2, OBJECTIVE = 0;
    struct Case {
        const char* what;
        int type, timelimit, days, state;
        int row;        // dispatch_chara
        int level_ok;   // the member passes the level condition
        int held;       // items held of a delivery's two
        int result;
    };
    // State 2 is under way, 3 an objective met, 4 an objective failed. Result 0 is undecided, 1
    // success, 2 failure and 3 time over. With a limit of 3, one day gone leaves two, three days
    // gone is the last day and four is late. The type decides what lateness means: a late delivery
    // is time over even with enough items, a dispatch is still judged by its member, and an
    // objective already met still succeeds.
    const Case cases[] = {
        {"dispatch with 2 days left", DISPATCH, 3, 1, 2, 0, 1, 0, 0},
        {"dispatch on its last day, passing", DISPATCH, 3, 3, 2, 0, 1, 0, 1},
        {"dispatch on its last day, failing", DISPATCH, 3, 3, 2, 0, 0, 0, 2},
        {"dispatch past its days, failing: no time over", DISPATCH, 3, 5, 2, 0, 0, 0, 2},
        {"dispatch without a limit is decided at once", DISPATCH, 0, 0, 2, 0, 1, 0, 1},
        {"dispatch of a member not in its row", DISPATCH, 3, 3, 2, 1, 1, 0, 2},
        {"dispatch of a member in its row", DISPATCH, 3, 3, 2, 2, 1, 0, 1},
        {"delivery with enough items one day late", DELIVERY, 3, 4, 2, 0, 1, 2, 3},
        {"delivery with enough items on the last day", DELIVERY, 3, 3, 2, 0, 1, 2, 1},
        {"delivery short of items in time", DELIVERY, 3, 1, 2, 0, 1, 1, 0},
        {"objective failed within its limit", OBJECTIVE, 3, 1, 4, 0, 1, 0, 2},
        {"objective failed past its limit", OBJECTIVE, 3, 4, 4, 0, 1, 0, 3},
        {"objective met past its limit", OBJECTIVE, 3, 4, 3, 0, 1, 0, 1},
        {"objective under way", OBJECTIVE, 3, 1, 5, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Items and days from the previous case would otherwise carry over: the two items of the
        // last-day delivery would turn the next case's single item into three, enough to succeed.
        SlgItem_InitItemSack();
        SlgWmap_SetDay(1);
        SlgWmap_SetMonth(1);
        std::vector<SlgWmap_HunterQuestData> q = {Record(0), Record(1)};
        q[1].type = static_cast<int16_t>(c.type);
        q[1].timelimit = static_cast<int16_t>(c.timelimit);
        q[1].dispatch_chara = c.row;
        q[1].dispatch_param1 = 12;
        // Code 12 compares the level, so a num equal to the member's level passes and one above it
        // fails. This one condition drives the passing and failing dispatch cases.
        q[1].dispatch_param1_num = static_cast<int16_t>(SlgData_GetLevel(CHARA) + (c.level_ok ? 0 : 1));
        q[1].item = ITEM;
        q[1].item_num = 2;
        // Row 1 holds 7 and 8, which leaves the member out; row 2 has the member in its second
        // slot. Row 0 means anyone may go.
        Load(q, {HunterDispatchRow{}, HunterDispatchRow{7, 8}, HunterDispatchRow{2, CHARA}});
        if (c.row == 2) {
            ASSERT_EQ(SlgWmap_HunterQuestGetDispatchChara(1, 1), CHARA);
        }
        SetState(1, c.state);
        SlgWmap_HunterQuestSetCharaID(1, CHARA);
        // The start date is taken from the calendar as it stands, so it must be set before the
        // days are added; the other way round no time would have passed.
        SlgWmap_HunterQuestSetStartDate(1);
        SlgWmap_AddDate(c.days);
        if (c.held) SlgItem_AddItemSack(ITEM, c.held);
        EXPECT_EQ(SlgWmap_HunterCheckResult(1), c.result);
    }
}

TEST_F(Hunter, RowOfTheDispatchTableDecidesBeforeTheConditions) {
    // Row 2 holds nobody; the member passes both conditions.
    std::vector<SlgWmap_HunterQuestData> q = {Record(0), Record(1)};
    q[1].type = 1;
    // Row 1 lists 7 and 8, so member 3 is turned down whatever the conditions say, and the result
    // is a failure rather than undecided.
    q[1].dispatch_chara = 1;
    Load(q, {HunterDispatchRow{}, HunterDispatchRow{7, 8}});
    SetState(1, 2);
    SlgWmap_HunterQuestSetCharaID(1, CHARA);
    EXPECT_EQ(SlgWmap_HunterQuestCheckSuccess(1), 0);
    EXPECT_EQ(SlgWmap_HunterCheckResult(1), 2);
}

TEST_F(Hunter, OffersAgainAfterFailOkDays) {
    std::vector<SlgWmap_HunterQuestData> q = {Record(0), Record(1)};
    q[1].fail_ok_flag = 3;
    Load(q);
    // State 7 is a failed quest. The wait counts from its end date: with a fail_ok_flag of 3, two
    // days later it is still closed, and on the third day building the request list puts it back
    // to state 1 and clears the character who took it.
    SetState(1, 7);
    SlgWmap_HunterQuestSetCharaID(1, CHARA);
    SlgWmap_HunterQuestSetEndDate(1);
    SlgWmap_AddDate(2);
    EXPECT_EQ(SlgHQ_MenuRequestListDataMake0(), 0);
    EXPECT_EQ(State(1), 7);
    SlgWmap_AddDate(1);
    EXPECT_EQ(SlgHQ_MenuRequestListDataMake0(), 1);
    EXPECT_EQ(State(1), 1);
    EXPECT_EQ(SlgWmap_HunterQuestGetCharaID(1), 0);

    // Never offered again with fail_ok_flag 0, nor after a success.
    q[1].fail_ok_flag = 0;
    // The table is built from the records at the time of the call, so a changed record needs a new
    // Load.
    Load(q);
    SetState(1, 8);
    SlgWmap_AddDate(100);
    EXPECT_EQ(SlgHQ_MenuRequestListDataMake0(), 0);
    SetState(1, 6);
    EXPECT_EQ(SlgHQ_MenuRequestListDataMake0(), 0);
}

TEST_F(Hunter, FirstOffersAndSelectableEntries) {
    std::vector<SlgWmap_HunterQuestData> q = {Record(0), Record(1), Record(2), Record(3), Record(4), Record(5)};
    q[1].start_flag = START_FLAG;              // offered once the flag is set
    q[2].start_flag = START_FLAG;
    q[2].rank = SLG_HUNTER_RANK_D;             // above the hunter rank: not offered
    q[3].rank = SLG_HUNTER_RANK_D;             // already offered, rank since fallen
    q[4].type = 1;                             // dispatch
    q[5].start_flag = 0;                       // no start flag: never offered
    Load(q);
    SetState(3, 1);
    SetState(4, 1);
    // Day 5 differs from the day 1 of the setup, so the start day checked below can only come from
    // the moment the list builder offers the quest.
    SlgWmap_SetDay(5);
    // Quests 3 and 4 count already, as their state is 1 from the start; 1 and 2 still wait for the
    // flag.
    EXPECT_EQ(SlgHQ_MenuRequestListDataMake0(), 2) << "before the start flag";
    gFlagSetValue(START_FLAG, 1);
    SlgData_SetCharaFlag(CHARA, 1, 1);
    // The menu's candidates are collected here from the character flags, so this must follow each
    // change of them. With no candidate a dispatch quest cannot be chosen.
    slg_menu_hunterquest_init();
    ASSERT_GT(SlgMenu_GetCharaMax(), 0);
    const std::vector<MenuItemWork> list = Request();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, 1);
    EXPECT_EQ(list[0].flag, 1);
    EXPECT_EQ(list[0].msg_data, 20);
    EXPECT_EQ(list[0].msg_id, q[1].title_msg_id);
    EXPECT_EQ(SlgWmap_HunterQuestGetStartDay(1), 5) << "offered today";
    // Its start flag is set, but its rank holds back the first offer. Quest 3 has the same rank
    // and stays in the list because it was offered before; it merely cannot be chosen.
    EXPECT_EQ(State(2), 0);
    EXPECT_EQ(list[1].id, 3);
    EXPECT_EQ(list[1].flag, 0) << "rank below the quest's";
    EXPECT_EQ(list[2].id, 4);
    EXPECT_EQ(list[2].flag, 1);

    // Nobody left to send: the dispatch stays listed but cannot be chosen.
    SlgData_SetCharaFlag(CHARA, 1, 0);
    slg_menu_hunterquest_init();
    ASSERT_EQ(SlgMenu_GetCharaMax(), 0);
    EXPECT_EQ(Request()[2].flag, 0);
}

TEST_F(Hunter, ReportAndHistoryLists) {
    std::vector<SlgWmap_HunterQuestData> q;
    for (int i = 0; i < 9; i++) q.push_back(Record(i));
    Load(q);
    // Each quest's state equals its number, so the ids in a list show directly which states it
    // takes: the report list holds 2 to 5, accepted quests whose report is still due.
    for (int i = 0; i < 9; i++) SetState(i, i);
    const std::vector<MenuItemWork> report = List(SlgHQ_MenuReportListDataMake0);
    ASSERT_EQ(report.size(), 4u);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(report[k].id, 2 + k);
        EXPECT_EQ(report[k].flag, 1);
    }
    SlgWmap_HunterQuestSetHistoryFlag(8, 1);   // a success long ago, since offered again
    const std::vector<MenuItemWork> history = List(SlgHQ_MenuHistoryListDataMake0);
    // The history has a fixed length of 86 however few records a test gives, and an entry's index
    // is its quest number. The flag marks the succeeded ones: 6 through its state, 8 through its
    // history mark although its state is not a success.
    ASSERT_EQ(history.size(), 86u);
    for (int i = 0; i < 86; i++) EXPECT_EQ(history[i].flag, i == 6 || i == 8) << "quest " << i;
    // SetState wrote the state and nothing else, so this mark was made by the guild's own code
    // while the lists were built.
    EXPECT_EQ(SlgWmap_HunterQuestGetHistoryFlag(6), 1) << "marked by the success";
}

TEST_F(Hunter, HandOverOnSuccess) {
    std::vector<SlgWmap_HunterQuestData> q = {Record(0), Record(1), Record(2), Record(3)};
    q[1].type = 2;
    q[1].item = ITEM;
    q[1].item_num = 2;
    q[2].type = 7;   // any other type is an objective quest
    q[3].type = 1;
    Load(q);
    for (int i = 1; i <= 3; i++) SetState(i, 3);
    SlgItem_AddItemSack(ITEM, 5);
    SlgWmap_HunterQuestSuccess(1);
    SlgWmap_HunterQuestSuccess(2);
    SlgWmap_HunterQuestSuccess(3);
    // Two of the five items are handed over. The recorder holds that one pair, so the objective
    // and the dispatch took nothing.
    EXPECT_EQ(SlgItem_GetItemNum(ITEM), 3);
    EXPECT_EQ(Hunted().lost, (std::vector<int>{ITEM, 2}));
    // Success moves just the objective quest on to state 6 here; the delivery and the dispatch
    // keep state 3.
    EXPECT_EQ(State(1), 3);
    EXPECT_EQ(State(2), 6);
    EXPECT_EQ(State(3), 3);
}

TEST_F(Hunter, SpeechLines) {
    Load({Record(0)}, SampleDispatch(), {{}, {{0, 11, 12, 13, 14}}});
    EXPECT_EQ(SlgWmap_HunterQuest_InitSerifu(1, 0), 0) << "no departure line";
    // With no line prepared, drawing reports that it is finished at once, so a caller waiting for
    // the speech is not held up.
    EXPECT_EQ(SlgWmap_HunterQuest_DrawSerifu(), 1);
    EXPECT_EQ(SlgWmap_HunterQuest_InitSerifu(1, 5), 0);
    EXPECT_EQ(SlgWmap_HunterQuest_InitSerifu(2, 1), 0) << "past the table";
    EXPECT_EQ(SlgWmap_HunterQuestGetSerifuData(2), nullptr);
    ASSERT_NE(SlgWmap_HunterQuestGetSerifuData(1), nullptr);
    EXPECT_EQ(SlgWmap_HunterQuestGetSerifuData(1)->msg[4], 14);
}

TEST_F(Hunter, GuildAtPlaceTwoFromChapterSix) {
    struct Case {
        int place, chapter, guild;
    };
    // Chapters 5 and 6 lie on either side of the opening, and place 3 shows that the chapter alone
    // is not enough.
    for (const Case& c : {Case{2, 6, 1}, Case{2, 9, 1}, Case{2, 5, 0}, Case{3, 6, 0}}) {
        gFlagSetValue(GFLAG_CHAPTER, static_cast<u_char>(c.chapter));
        EXPECT_EQ(SlgWmap_CheckHunterGuild(c.place), c.guild) << c.place << " " << c.chapter;
    }
}

TEST_F(Hunter, RecordsThatDoNotFitAreLeftOut) {
    std::vector<SlgWmap_HunterQuestData> q = {Record(0), Record(1), Record(2), Record(3)};
    q[1].no = 7;              // not its index
    q[2].status_flag = 12;    // a bit flag cannot hold the states
    q[3].status_flag = 40000; // past the flags
    // All four quests share one start flag that is set, so nothing but a misfit can keep one out
    // of the list.
    for (auto& r : q) r.start_flag = START_FLAG;
    Load(q);
    gFlagSetValue(START_FLAG, 1);
    // Read as a state, this 1 would mean offered, so quest 2 would be counted if its status flag
    // were accepted.
    gFlagSetValue(12, 1);
    EXPECT_EQ(SlgHQ_MenuRequestListDataMake0(), 1) << "only quest 0";
    // Misfits are dropped from the history rather than listed as not yet succeeded: 86 - 3 = 83.
    EXPECT_EQ(List(SlgHQ_MenuHistoryListDataMake0).size(), 83u) << "the three left out";
    EXPECT_EQ(gFlagGetValue(12), 1) << "the bit flag was not written";
}

}  // namespace
