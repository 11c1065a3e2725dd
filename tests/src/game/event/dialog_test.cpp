// Result dialogs: the carry limit split, pacing by the decide key, the order
// of the queues, their limits and the display switches.
#include "event_fixture.h"

namespace {

class Dialog : public EventTest {
protected:
    // One frame: the dialogs step and the draw tasks queued run.
    int Frame() {
        // Cleared before the step, not after the draws, so a test can still inspect what this
        // frame queued.
        fakes.tasks.clear();
        int r = gEventDialogExec();
        // Draws run after the step, and the first one of a dialog plays its sound. A draw must not
        // queue a task itself, as that would grow the vector being walked.
        for (auto& [f, data] : fakes.tasks) f(data);
        return r;
    }
    const GEVENTDIALOG_WORK& W() { return *gEventDialogGetWork(); }
};

TEST_F(Dialog, ObtainedItemsBeyondTheCarryLimit) {
    fakes.items[5] = SLG_ITEM_DATA{};
    fakes.items[5].limit = 9;
    // Type 0 carries the part that fits under the limit of 9 and type 1 the rest: with 7 carried,
    // 5 more split into 2 and 3. With 9 carried nothing fits, so the call returns 0 and only the
    // type 1 entry is queued.
    struct Case {
        int carried, num, result;
        std::vector<std::pair<int, int>> queued;   // (type, num)
    } cases[] = {
        {7, 5, 1, {{0, 2}, {1, 3}}},
        {9, 1, 0, {{1, 1}}},
        {2, 7, 1, {{0, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carried);
        gEventDialogInit();
        fakes.item_num[5] = c.carried;
        EXPECT_EQ(gEventDialogAddItemGet(5, c.num), c.result);
        std::vector<std::pair<int, int>> queued;
        for (int i = 0; i < W().item_info_cnt; i++) queued.emplace_back(W().item_info[i].type, W().item_info[i].num);
        EXPECT_EQ(queued, c.queued);
    }
    gEventDialogInit();
    EXPECT_EQ(gEventDialogAddItemGet(77, 4), 1) << "an item without a record";
    EXPECT_EQ(W().item_info[0].num, 4);
}

TEST_F(Dialog, EachDialogWaitsForDecideAfterHalfASecond) {
    gEventDialogAddItemLost(3, 1);
    gEventDialogGetPotch(500);
    // At 0.2 s a frame, the decide on the second frame comes no later than 0.4 s into the dialog
    // and the one on the fourth no earlier than 0.6 s, either side of the half second.
    fakes.dt = 0.2f;
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(fakes.se, std::vector<int>{17}) << "first draw plays the kind's sound";
    EXPECT_EQ(gEventDialogGetStatus(), EV_DIALOG_BUSY);
    fakes.decide = 1;
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(W().item_info_cnt_now, 0) << "decide within half a second is ignored";
    fakes.decide = 0;
    Frame();
    fakes.decide = 1;
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(W().item_info_cnt_now, 1);
    EXPECT_EQ(fakes.se.back(), 8);
    EXPECT_TRUE(fakes.tasks.empty()) << "nothing drawn on the frame of the decide";
    fakes.decide = 0;
    Frame();
    ASSERT_EQ(fakes.tasks.size(), 1u);
    EXPECT_EQ(fakes.tasks[0].second, &W().potch_info[0]) << "the money queue follows the item queue";
    // Together with the frame above, these take the money dialog past its own half second.
    for (int i = 0; i < 3; i++) Frame();
    fakes.decide = 1;
    Frame();
    fakes.decide = 0;
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(gEventDialogGetStatus(), EV_DIALOG_STAND);
    EXPECT_EQ(W().potch_info_cnt, 0) << "the work is cleared once all are shown";
}

TEST_F(Dialog, QueueOrderLimitsAndSwitches) {
    gEventDialogQuestLevelUp();
    gEventDialogAddNakamaIn(4);
    gEventDialogUniteLearn(9);
    Frame();
    ASSERT_EQ(fakes.tasks.size(), 1u);
    EXPECT_EQ(fakes.tasks[0].second, &W().unite_info[0]) << "unite attacks come first";

    gEventDialogInit();
    for (int i = 0; i < 32; i++) EXPECT_EQ(Item_AddDialog(i, 1, 0), 1);
    EXPECT_EQ(Item_AddDialog(99, 1, 0), 0) << "the 33rd item";
    for (int i = 0; i < 16; i++) Party_AddDialog(i, 2), Potch_AddDialog(i, 0);
    EXPECT_EQ(Party_AddDialog(99, 2), 0);
    EXPECT_EQ(Potch_AddDialog(99, 0), 0);
    EXPECT_TRUE(Printed("item queue full"));

    // Two notices queued before the first is shown are both kept.
    gEventDialogInit();
    gEventDialogZavTrauma();
    gEventDialogDungeonEscape();
    EXPECT_EQ(W().common_info_cnt, 2);
    EXPECT_EQ(W().common_info[0].type, 5);
    EXPECT_EQ(W().common_info[1].type, 6);
    // Two notices are already queued, so the last two calls overrun the limit and the count must
    // stay put.
    for (int i = 0; i < GEVENTDIALOG_COMMON_N; i++) Common_AddDialog(0);
    EXPECT_EQ(W().common_info_cnt, GEVENTDIALOG_COMMON_N);

    // Display switched off: nothing queued, queued ones not shown.
    gEventDialogInit();
    // Queued before the switch goes on, so this entry stays counted while the lost item after it
    // is refused.
    Item_AddDialog(1, 1, 0);
    gEventDialogSetItemDisplaySwitch(1);
    gEventDialogAddItemLost(2, 1);
    EXPECT_EQ(W().item_info_cnt, 1);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(W().item_disp_off, 0) << "cleared once nothing is left to show";
}

}  // namespace
