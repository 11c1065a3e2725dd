// A visit to the hunter guild: leaving, accepting (fees, declines, members
// sent away), reporting (rewards, rank changes, the customer-point flags,
// abandoning), the quest list's rows and arrows, and the history browser.
#include <gtest/gtest.h>

#include <algorithm>

#include "src/game/g_flag.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_hunterguild.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"
#include "tests/src/game/slg_guild/hunter_fixture.h"

namespace {

constexpr u16 UP = 0x1000, DOWN = 0x4000, LEFT = 0x8000;
constexpr int SE_ERROR = 15, SE_MONEY = 28;
// Step numbers of the guild's main function, as SubStep() returns them. The tests wait for these
// before they press anything.
constexpr int SELECT = 6, REQUEST_LIST = 8, REQUEST = 11, MEMBER = 14, ASK = 19, REPORT_LIST = 26, REPORT = 29,
              OUTCOME = 34, ABANDON = 54, HISTORY_LIST = 61, HISTORY = 64, OPEN = 3;
// Character flag set while a member is out on a dispatch.
constexpr int AWAY = 0x100;
constexpr int TEX_UP = 16457, TEX_DOWN = 16454;

// Plays a visit frame by frame, as a player would. The helpers build on each other: To waits for a
// step, Command picks a row of the command menu, and Accept and Report carry one quest through its
// windows. Each relies on the step the one before it stopped at, so a test must follow the order
// the guild itself allows.
class Guild : public HunterTest {
protected:
    void SetUp() override {
        HunterTest::SetUp();
        // Baseline of the fee and reward sums in the tests; a fee of 100 leaves 900.
        SlgGameWork_SetPotch(1000);
        SlgData_SetCharaFlag(CHARA, 1, 1);
        // Set up front, so the quests Offer registers show up in the first request list.
        gFlagSetValue(START_FLAG, 1);
    }
    static int Run() { return SlgWmap_HunterGuildMain(); }
    // Gives up after 900 frames, so a visit that hangs fails with the step it is stuck at instead
    // of running on for good.
    void To(int step) {
        ASSERT_TRUE(While(Run, [step] { return SubStep() != step; }, 900)) << "step " << step << ", stuck at " << SubStep();
    }
    void Keys(u16 k, int n) {
        // One frame per press, so n presses move a cursor n rows.
        for (int i = 0; i < n; i++) Frame(Run, false, false, k);
    }
    void Confirm() { Frame(Run, true); }
    void Cancel() { Frame(Run, false, true); }
    // Yes is the left button of a question.
    void Yes() {
        Keys(LEFT, 1);
        Confirm();
    }
    // Cancels back to the command menu.
    void Back() {
        for (int i = 0; i < 900 && SubStep() != SELECT; i++) {
            const int st = SubStep();
            // Cancel is pressed only at the steps that wait for the player; the frames between
            // them run without input while windows open and close. The loop ends at the command
            // menu, where one more cancel would leave the guild.
            const bool input = st == REQUEST || st == REQUEST_LIST || st == REPORT || st == REPORT_LIST ||
                               st == HISTORY || st == HISTORY_LIST;
            Frame(Run, false, input);
        }
        ASSERT_EQ(SubStep(), SELECT);
    }
    void Command(int row) {
        To(SELECT);
        // The command window keeps its cursor between flows.
        int at = 0;
        // The command menu is recognised by its four rows. The cursor moves downwards only and
        // wraps: from row 3 to row 0 takes (0 - 3 + 4) % 4 = 1 press.
        for (MenuWindowData* w : MenuWindowGlobalList())
            if (w->cursor_y_max == 4 && w->cursor_y_num == 4) at = w->cursor_y;
        Keys(DOWN, (row - at + 4) % 4);
        Confirm();
    }
    // Runs until `step`, confirming the reward dialogs on the way.
    void Settle(int step) {
        for (int i = 0; i < 900 && SubStep() != step; i++) {
            const int st = SubStep();
            // Steps 45 and 48 hold a reward dialog until the decide button is pressed; at other
            // steps the frame runs without input.
            Frame(Run, st == 45 || st == 48);
        }
        ASSERT_EQ(SubStep(), step);
    }
    void Leave() {
        To(SELECT);
        Cancel();
        EXPECT_EQ(Until(Run, 900), 1);
        SlgWmapQuitDateMessage();   // the world map's date display, back on leaving
        EXPECT_TRUE(MenuWindowGlobalList().empty()) << "every window freed";
        EXPECT_EQ(SlgHQ_GetListTable(), nullptr);
    }
    int Count(int se) const { return static_cast<int>(std::count(Town().se.begin(), Town().se.end(), se)); }
    // Quests offered from the start: quest i + 1 for each record given.
    void Offer(std::vector<SlgWmap_HunterQuestData> q) {
        // A record at the front makes a quest's index its number, which the guild checks. The
        // records are often copies of one another, so each gets its own number and state flag: the
        // third one given becomes quest 3 with the flag at base + 3. With a shared flag, accepting
        // one would accept all.
        q.insert(q.begin(), Record(0));
        for (size_t i = 1; i < q.size(); i++) {
            q[i].no = static_cast<int16_t>(i);
            q[i].status_flag = mk::HUNTER_QUEST_FLAG_BASE + static_cast<int>(i);
            q[i].start_flag = START_FLAG;
        }
        Load(q);
    }
    static SlgWmap_HunterQuestData Objective() { return Record(1); }
    // Accepts request row `row` through the acceptance dialog.
    void Accept(int row, bool yes = true) {
        Command(0);
        To(REQUEST_LIST);
        Keys(DOWN, row);
        Confirm();
        To(REQUEST);
        Confirm();
        To(ASK);
        // Both answers lead back to the detail window, so a caller can confirm again after a
        // refusal.
        if (yes) {
            Yes();
        } else {
            Cancel();
        }
        To(REQUEST);
    }
    // Reports report row `row` and confirms the outcome window.
    void Report(int row) {
        // After a report the guild returns to the list while quests remain, so the command is
        // given only when the list is not already open. In that case the row counts from where the
        // cursor was left, not from the top.
        if (SubStep() != REPORT_LIST) {
            Command(1);
            To(REPORT_LIST);
        }
        Keys(DOWN, row);
        Confirm();
        To(REPORT);
        Confirm();
        To(OUTCOME);
        Confirm();
    }
    // The list window whose table holds n entries.
    static MenuWindowData* ListOf(int n) {
        // Finds the list by its shape: one column, n entries, at most five rows in view, and child
        // windows for the rows. A wrong count gives null, which the tests check first.
        for (MenuWindowData* w : MenuWindowGlobalList())
            if (w->cursor_window_top && w->cursor_y_max == n && w->cursor_x_max == 1 && w->cursor_y_num <= 5) return w;
        return nullptr;
    }
    static std::vector<MenuWindowData*> Rows(MenuWindowData* list) {
        std::vector<MenuWindowData*> rows;
        // Rows are child windows linked from the top one, so index 0 is the uppermost row in view
        // and not the first entry of the list.
        for (MenuWindowData* r = list->cursor_window_top; r; r = r->next_window) rows.push_back(r);
        return rows;
    }
    static bool HasTex(MenuWindowData* w, int tex) {
        for (MenuWindowDataTex* t = w->tex_window_top; t; t = t->next_window)
            if (t->tex_id == tex) return true;
        return false;
    }
};

TEST_F(Guild, LeavingByCancelOrEndFadesAndWaitsForTheMusic) {
    Offer({Objective()});
    for (int by_end = 0; by_end < 2; by_end++) {
        SCOPED_TRACE(by_end ? "End" : "cancel");
        // The second round must not find the events, sounds and fades of the first, and StepInit
        // starts the visit over from its first step.
        Town() = TownWorld{};
        StepInit();
        To(SELECT);
        EXPECT_EQ(gFlagGetValue(163), 1);
        EXPECT_TRUE(Town().Logged("play 2 1370"));
        if (by_end) {
            // A new visit starts with the cursor on the first command, so three presses reach the
            // last one, End.
            Keys(DOWN, 3);
            Confirm();
        } else {
            Cancel();
        }
        // Counted by hand because the loop stops at the first return other than 0, which should
        // come once the music has ended.
        int frames = 0;
        while (Frame(Run) == 0 && frames < 900) frames++;
        EXPECT_EQ(Town().events_started.back(), 778);
        EXPECT_TRUE(Town().Logged("fade 2 0.5"));
        EXPECT_EQ(Town().playing[2], 0) << "returned only once the stream stopped";
        EXPECT_EQ(gFlagGetValue(163), 0);
        // Leaving normally must take both functions off the reset list, or a later soft reset
        // would free things the visit has already freed.
        EXPECT_FALSE(ResetFuncIsAttached(SlgWmap_HunterFree));
        EXPECT_FALSE(ResetFuncIsAttached(SlgShisetsu_FreeTex));
        SlgWmapQuitDateMessage();
        EXPECT_TRUE(MenuWindowGlobalList().empty());
        EXPECT_EQ(SlgHQ_GetListTable(), nullptr);
    }
}

TEST_F(Guild, SoftResetMidVisitFreesTheListAndPicture) {
    Offer({Objective()});
    To(SELECT);
    ASSERT_NE(SlgHQ_GetListTable(), nullptr);
    EXPECT_TRUE(ResetFuncIsAttached(SlgWmap_HunterFree));
    EXPECT_TRUE(ResetFuncIsAttached(SlgShisetsu_FreeTex));
    // Runs the attached functions as a soft reset does; the list table goes with them. The windows
    // are freed separately below.
    ResetFuncTini();
    EXPECT_EQ(SlgHQ_GetListTable(), nullptr);
    MenuWindowFreeAll();
    MenuWindowSystemInit();
}

TEST_F(Guild, AnEventAskingForAnotherModeClosesTheGuild) {
    Offer({Objective()});
    To(SELECT);
    // The scripted event makes the next frame jump to step 66 from the open menu. From there the
    // visit closes without any input and returns 1, as it does after a cancel.
    Town().event = {2};
    Frame(Run);
    EXPECT_EQ(SubStep(), 66);
    EXPECT_EQ(Until(Run, 900), 1);
    SlgWmapQuitDateMessage();
    EXPECT_TRUE(MenuWindowGlobalList().empty());
}

TEST_F(Guild, AcceptingTakesTheFeeAndDecliningKeepsTheOffer) {
    SlgWmap_HunterQuestData free = Objective(), paid = Objective();
    paid.cost = 100;
    Offer({free, paid});
    Accept(0);
    EXPECT_EQ(State(1), 2);
    // A quest that is not a dispatch is taken by character 1; 0 means that nobody has it, as the
    // declined quest shows below.
    EXPECT_EQ(SlgWmap_HunterQuestGetCharaID(1), 1);
    EXPECT_EQ(Count(SE_MONEY), 0) << "no fee, no money sound";
    EXPECT_EQ(SlgGameWork_GetPotch(), 1000);
    Back();

    // Declining must leave no trace but its event: the state stays 1, nobody is entered and the
    // fee is not taken.
    Accept(1, false);
    EXPECT_EQ(State(2), 1);
    EXPECT_EQ(SlgWmap_HunterQuestGetCharaID(2), 0);
    EXPECT_EQ(Town().events_started.back(), 783);
    EXPECT_EQ(SlgGameWork_GetPotch(), 1000);
    // The detail window is back: accept after all.
    Confirm();
    To(ASK);
    Yes();
    To(REQUEST);
    EXPECT_EQ(State(2), 2);
    EXPECT_EQ(SlgGameWork_GetPotch(), 900);
    // Counted over the whole test, so this single sound belongs to the paid quest.
    EXPECT_EQ(Count(SE_MONEY), 1);
    Back();
    Leave();
}

TEST_F(Guild, AFeeAboveTheMoneyIsGreyButChosenOnlyToBeRefused) {
    SlgWmap_HunterQuestData q = Objective();
    q.cost = 100;
    Offer({q});
    SlgGameWork_SetPotch(50);
    Command(0);
    To(REQUEST_LIST);
    MenuWindowData* list = ListOf(1);
    ASSERT_NE(list, nullptr);
    // The first text of a row is the quest's title. Its colour shows that the fee cannot be paid,
    // while the entry's flag still lets it be chosen.
    const MenuWindowDataStr* title = Rows(list)[0]->str_window_top;
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->r, 55) << "grey";
    EXPECT_EQ(SlgHQ_GetListTable()[0].flag, 1) << "still selectable";
    Confirm();
    To(REQUEST);
    // Taken just before the press, so that the one new error sound is the refusal of the fee. No
    // question follows and the quest stays offered.
    const int errors = Count(SE_ERROR);
    Confirm();
    EXPECT_EQ(Count(SE_ERROR), errors + 1);
    EXPECT_EQ(State(1), 1);
    Back();
    Leave();
}

TEST_F(Guild, DispatchSendsAMemberAwayUntilTheReport) {
    SlgWmap_HunterQuestData q = Record(1);
    q.type = 1;
    q.potch = 300;
    q.hunter_point = 20;
    Offer({q});
    // Cancelling the member choice goes back to the detail window, no event.
    Command(0);
    To(REQUEST_LIST);
    Confirm();
    To(REQUEST);
    Confirm();
    To(MEMBER);
    const size_t events = Town().events_started.size();
    // Nothing may be settled before the question is answered: no character is entered and no event
    // starts.
    Cancel();
    To(REQUEST);
    EXPECT_EQ(Town().events_started.size(), events);
    EXPECT_EQ(SlgWmap_HunterQuestGetCharaID(1), 0);

    Confirm();
    To(MEMBER);
    Confirm();
    To(ASK);
    Yes();
    To(REQUEST);
    EXPECT_EQ(State(1), 2);
    EXPECT_EQ(SlgWmap_HunterQuestGetCharaID(1), CHARA);
    EXPECT_TRUE(SlgData_CheckCharaFlag(CHARA, AWAY));
    Back();

    // No time limit: decided at the report, the member back; the money
    // dialog waits for the decide button.
    Report(0);
    // The ten idle frames show that the dialog does not close by itself.
    To(48);
    for (int i = 0; i < 10; i++) Frame(Run);
    EXPECT_EQ(SubStep(), 48);
    // This was the only quest to report, so the guild goes on to open its command menu instead of
    // the list.
    Settle(OPEN);
    EXPECT_FALSE(SlgData_CheckCharaFlag(CHARA, AWAY));
    EXPECT_EQ(State(1), 6);
    EXPECT_EQ(SlgWmap_HunterQuestGetResult(1), 1);
    EXPECT_EQ(SlgGameWork_GetPotch(), 1000 + 300);
    EXPECT_EQ(SlgWmap_HunterQuestGetPoint(), 20);
    Leave();
}

TEST_F(Guild, AbandoningOrKeepingAQuestStillUnderWay) {
    SlgWmap_HunterQuestData dispatch = Record(1);
    dispatch.type = 1;
    dispatch.timelimit = 5;
    Offer({dispatch, Objective()});
    // Puts both quests under way without playing the acceptance, which is why the characters and
    // the away flag are set by hand as well. One of five days passes, so neither quest is decided
    // at the report and the guild asks whether to give it up.
    for (int q : {1, 2}) {
        SetState(q, 2);
        SlgWmap_HunterQuestSetStartDate(q);
    }
    SlgWmap_HunterQuestSetCharaID(1, CHARA);
    SlgWmap_HunterQuestSetCharaID(2, 1);
    SlgData_SetCharaFlag(CHARA, AWAY, 1);
    SlgWmap_AddDate(1);

    // No: the member goes back on the dispatch, which stays under way.
    Report(0);
    To(ABANDON);
    EXPECT_EQ(Town().events_started.back(), 788);
    Cancel();
    To(REPORT_LIST);
    EXPECT_EQ(State(1), 2);
    EXPECT_TRUE(SlgData_CheckCharaFlag(CHARA, AWAY));
    EXPECT_EQ(Town().events_started.back(), 789);
    // Closes the list, so the next Report opens a new one with the cursor on its first row.
    Cancel();

    // Yes: failed today, the list rebuilt without it.
    Report(1);
    To(ABANDON);
    Yes();
    To(REPORT_LIST);
    EXPECT_EQ(State(2), 7);
    // The end date is today's, and it is the date from which a later new offer would be counted.
    EXPECT_EQ(SlgWmap_HunterQuestGetEndDay(2), SlgWmap_GetDay());
    // The dispatch that was kept is still there.
    EXPECT_EQ(SlgHQ_MenuReportListDataMake0(), 1);
    Cancel();
    Leave();
}

TEST_F(Guild, RewardsRankAndCustomerPointFlags) {
    struct Case {
        const char* what;
        int state;        // objective state at the report: 3 met, 4 failed
        int item0, chp;
        int points;       // hunter points before
        int hunter_point;
        int rank, level_up;
        int f165, f166;   // flags after (both 1 before the report... see below)
    };
    // Points of 990 and 1010 lie on either side of a rank limit: 990 + 20 moves up to rank 1, 1010
    // - 20 drops back to 0, and both changes queue the rank dialog once.
    const Case cases[] = {
        {"a companion joins instead of an item", 3, 292, 5, 0, 10, 0, 0, 1, 1},
        {"an item, given once the dialog is confirmed", 3, ITEM, 5, 0, 10, 0, 0, 1, 1},
        {"990 to 1010 raises the rank", 3, 0, 5, 990, 20, 1, 1, 1, 1},
        {"negative points lower the rank", 3, 0, 5, 1010, -20, 0, 1, 1, 1},
        {"success of a quest that costs the shops points", 3, 0, -30, 0, 0, 0, 0, 1, 0},
        {"failure of a quest that costs the shops points", 4, 0, -30, 0, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The visit of the previous case is still open at its menu; it has to go before the step
        // machine starts again.
        Abandon();
        Town() = TownWorld{};
        Hunted() = HunterDialogs{};
        StepInit();
        SlgWmap_HunterQuestSetPoint(c.points);
        // The rank is stored apart from the points, so it is calculated here to match them. A
        // stale one would count as a change of rank at the report.
        SlgWmap_HunterQuestSetRank(SlgWmap_HunterQuestCalcRank());
        SlgWmap_HunterQuestData q = Objective();
        q.item0 = static_cast<int16_t>(c.item0);
        q.chp_point = c.chp;
        q.hunter_point = c.hunter_point;
        Offer({q});
        SetState(1, c.state);
        SlgWmap_HunterQuestSetCharaID(1, 1);
        // Both start at 1 so that a cleared one shows. With a chp_point of -30, success clears 166
        // and failure clears 165; with a positive one neither is touched.
        gFlagSetValue(165, 1);
        gFlagSetValue(166, 1);
        // The companion must not be with the party yet, or the joining could not be seen.
        SlgData_SetCharaFlag(79, 1, 0);
        const int chp = SlgShop_ItemShopGetCHPPoint();
        SlgItem_InitItemSack();
        Report(0);
        Settle(OPEN);
        EXPECT_EQ(State(1), c.state == 3 ? 6 : 7);
        EXPECT_EQ(SlgWmap_HunterQuestGetRank(), c.rank);
        EXPECT_EQ(Hunted().level_up, c.level_up);
        EXPECT_EQ(gFlagGetValue(165), c.f165);
        EXPECT_EQ(gFlagGetValue(166), c.f166);
        // The shop's points change by chp_point on a success, so -30 takes 30 away; a failure
        // leaves them as they were.
        EXPECT_EQ(SlgShop_ItemShopGetCHPPoint(), chp + (c.state == 3 ? c.chp : 0));
        // Item 292 stands for a companion: character 79 joins and the item itself never reaches
        // the sack.
        if (c.item0 == 292) {
            EXPECT_EQ(Hunted().nakama, std::vector<int>{79});
            EXPECT_TRUE(SlgData_CheckCharaFlag(79, 1));
            EXPECT_EQ(SlgItem_GetItemNum(292), 0);
        }
        if (c.item0 == ITEM) {
            EXPECT_TRUE(Hunted().nakama.empty());
            EXPECT_EQ(SlgItem_GetItemNum(ITEM), 1);
        }
    }
}

TEST_F(Guild, ListRowsAndArrows) {
    std::vector<SlgWmap_HunterQuestData> q(7, Objective());
    Offer(q);
    Command(0);
    To(REQUEST_LIST);
    MenuWindowData* list = ListOf(7);
    ASSERT_NE(list, nullptr);
    std::vector<MenuWindowData*> rows = Rows(list);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_FALSE(HasTex(rows[0], TEX_UP));
    EXPECT_TRUE(HasTex(rows[4], TEX_DOWN));
    // Six presses put the cursor on the last of seven entries. Five rows are in view, so the view
    // starts at 7 - 5 = 2: there is more above and nothing below.
    Keys(DOWN, 6);
    EXPECT_EQ(list->menu_y_base, 2);
    EXPECT_TRUE(HasTex(rows[0], TEX_UP));
    EXPECT_FALSE(HasTex(rows[4], TEX_DOWN));
    Back();
    Leave();

    Abandon();
    StepInit();
    Offer(std::vector<SlgWmap_HunterQuestData>(3, Objective()));
    // The states live in the game's flags, not in the quest table, so those of the first, longer
    // list have to be cleared by hand.
    for (int i = 4; i <= 7; i++) SetState(i, 0);
    Command(0);
    To(REQUEST_LIST);
    list = ListOf(3);
    ASSERT_NE(list, nullptr);
    rows = Rows(list);
    ASSERT_EQ(rows.size(), 3u);
    for (MenuWindowData* r : rows) EXPECT_FALSE(HasTex(r, TEX_UP) || HasTex(r, TEX_DOWN));
}

TEST_F(Guild, AReportOfTheLastRowMovesTheCursorUp) {
    std::vector<SlgWmap_HunterQuestData> q(3, Objective());
    Offer(q);
    for (int i = 1; i <= 3; i++) {
        SetState(i, 3);
        SlgWmap_HunterQuestSetCharaID(i, 1);
    }
    // The third of three rows is reported. The rebuilt list has two, so a cursor left at 2 would
    // point past its end; it moves to 1.
    Report(2);
    To(REPORT_LIST);
    MenuWindowData* list = ListOf(2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->cursor_y, 1);
    EXPECT_EQ(State(3), 6);

    // The last quest under way: the list is gone and the command is grey.
    Report(0);
    To(REPORT_LIST);
    // No presses are made, so each report takes the row under the cursor. After this one the list
    // is empty and the guild returns to the command menu.
    Report(0);
    To(SELECT);
    EXPECT_EQ(SlgHQ_MenuReportListDataMake0(), 0);
    const int errors = Count(SE_ERROR);
    Command(1);
    EXPECT_EQ(Count(SE_ERROR), errors + 1);
    EXPECT_EQ(SubStep(), SELECT);
    Leave();
}

TEST_F(Guild, HistorySkipsQuestsNeverSucceeded) {
    Offer(std::vector<SlgWmap_HunterQuestData>(5, Objective()));
    // Two successes with a gap between them, so that each move has to skip entries. The entry
    // under the cursor is the top of the view plus the cursor's row in it, and it equals the quest
    // number.
    SlgWmap_HunterQuestSetHistoryFlag(2, 1);
    SlgWmap_HunterQuestSetHistoryFlag(4, 1);
    Command(2);
    To(HISTORY_LIST);
    MenuWindowData* list = ListOf(86);
    ASSERT_NE(list, nullptr);
    Keys(DOWN, 2);
    Confirm();
    To(HISTORY);
    EXPECT_EQ(list->menu_y_base + list->cursor_y, 2);
    Keys(DOWN, 1);
    EXPECT_EQ(list->menu_y_base + list->cursor_y, 4) << "3 skipped";
    Keys(DOWN, 1);
    EXPECT_EQ(list->menu_y_base + list->cursor_y, 2) << "wrapped past the unsucceeded";
    Keys(UP, 1);
    EXPECT_EQ(list->menu_y_base + list->cursor_y, 4) << "wrapped the other way";
    // Only one succeeded: the cursor stays and makes no sound.
    SlgWmap_HunterQuestSetHistoryFlag(2, 0);
    // The browser goes by the flags in the list entries, so the cleared mark takes effect once the
    // list is built again.
    SlgHQ_MenuHistoryListDataMake0();
    const size_t sounds = Town().se.size();
    // With 4 the only success left, the search comes round to where it started. The view is
    // compared too, since it could scroll while the entry stays the same.
    const int view = list->menu_y_base;
    Keys(DOWN, 1);
    Keys(UP, 1);
    EXPECT_EQ(list->menu_y_base + list->cursor_y, 4);
    EXPECT_EQ(Town().se.size(), sounds);
    EXPECT_EQ(list->menu_y_base, view) << "the view stays";
    Frame(Run, false, true);
    To(HISTORY_LIST);
    Cancel();
    Leave();
}

TEST_F(Guild, ReportWindowShowsTheOutcomeTextOnlyOnceDecided) {
    Offer({Objective()});
    Command(0);
    To(REQUEST_LIST);
    MenuWindowData* w = SlgHQ_MenuReportSetoutInit();
    auto texts = [w] {
        int n = 0;
        for (MenuWindowDataStr* s = w->str_window_top; s; s = s->next_window) n++;
        return n;
    };
    // The last argument is the result: 0 is undecided, and 2, a failure, adds exactly one text.
    SlgHQ_MenuReportSetoutRemake(w, 1, 0);
    const int under_way = texts();
    SlgHQ_MenuReportSetoutRemake(w, 1, 2);
    EXPECT_EQ(texts(), under_way + 1);
    // The test made this window itself, so it must free it; Leave expects no window to remain.
    MenuWindowFree(w);
    Back();
    Leave();
}

}  // namespace

namespace {

// The second detail page's time line and fee by list, state and days left.
TEST_F(Guild, SecondPageTimeLineAndFee) {
    constexpr int PLAIN = 37, RED = 100, BLUE = 15;   // the text's red value
    struct Case {
        const char* what;
        int type, state, timelimit, days, list;
        std::vector<std::pair<int, int>> texts;   // (message id, red value) on the time line
    };
    // With a limit of 5 and two days gone, the report list adds the three days left in red, while
    // the request list shows the limit alone. The last day and a missed limit have messages of
    // their own. A dispatch past its days gets different ones, since it has no time over and its
    // member is simply due back.
    const Case cases[] = {
        {"offered: the limit and its unit", 0, 1, 5, 0, 0, {{100, PLAIN}, {105, PLAIN}}},
        {"no limit", 0, 2, 0, 0, 1, {{100, PLAIN}, {115, PLAIN}}},
        {"report list, days left: the days left in red", 0, 2, 5, 2, 1,
         {{100, PLAIN}, {105, PLAIN}, {116, RED}, {105, RED}}},
        {"request list, days left: no days left", 0, 2, 5, 2, 0, {{100, PLAIN}, {105, PLAIN}}},
        {"objective on its last day", 0, 2, 5, 5, 1, {{100, PLAIN}, {118, RED}}},
        {"delivery past its limit", 2, 2, 5, 7, 1, {{100, PLAIN}, {117, RED}}},
        {"dispatch past its days", 1, 2, 5, 7, 1, {{160, PLAIN}, {162, BLUE}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlgWmap_HunterQuestData q = Record(1);
        q.type = static_cast<int16_t>(c.type);
        q.timelimit = static_cast<int16_t>(c.timelimit);
        Offer({q});
        SetState(1, c.state);
        // The calendar runs on from case to case. Starting the quest today and then adding the
        // days makes the difference right without resetting the date.
        SlgWmap_HunterQuestSetStartDate(1);
        SlgWmap_AddDate(c.days);
        MenuWindowData* w = SlgHQ_MenuRequestInit();
        SlgHQ_MenuRequestRemake2(w, 1, c.list);
        std::vector<std::pair<int, int>> line;
        // Keeps the message texts at the height of the time line, in the order they were added;
        // figures drawn beside them are not compared.
        for (MenuWindowDataStr* s = w->str_window_top; s; s = s->next_window)
            if (s->ry == 185 && s->msg_type == 10) line.emplace_back(s->msg_id, s->r);
        EXPECT_EQ(line, c.texts);
        MenuWindowFree(w);
    }
}

TEST_F(Guild, SecondPageFeeAndRankInRed) {
    SlgWmap_HunterQuestData q = Record(1);
    q.cost = 600;
    q.rank = SLG_HUNTER_RANK_D;
    Offer({q});
    // 500 is short of the fee of 600, and the quest's rank is above the one the hunter starts
    // with, so both warnings are due in the request list. In the report list the quest is already
    // taken, and the same values stay plain.
    SlgGameWork_SetPotch(500);
    MenuWindowData* w = SlgHQ_MenuRequestInit();
    for (int list : {0, 1}) {
        SlgHQ_MenuRequestRemake2(w, 1, list);
        // A text that is not found leaves 0, which is neither red nor plain, so a missing fee or
        // rank letter fails the test as well.
        int fee_r = 0, letter_r = 0;
        for (MenuWindowDataStr* s = w->str_window_top; s; s = s->next_window) {
            if (s->ry == 89 && s->number == 600) fee_r = s->r;
            if (s->ry == 209 && s->str) letter_r = s->r;
        }
        EXPECT_EQ(fee_r, list == 0 ? 100 : 37) << "list " << list;
        EXPECT_EQ(letter_r, list == 0 ? 100 : 37) << "list " << list;
    }
    MenuWindowFree(w);
}

}  // namespace
