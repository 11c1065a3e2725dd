// The battle command list: rows left out by flags 36 and 37, the row the
// cursor opens on, disabled rows refused and passed over with wrap, the
// preview reset on cancel, and the unite announcement once per turn.
#include <gtest/gtest.h>

#include "src/game/g_flag.h"
#include "src/game/menu/menu_window.h"
#include "tests/src/game/slg/turn/turn_fakes.h"

namespace {

constexpr u16 UP = 0x1000, DOWN = 0x4000;

class CommandList : public TurnField {
protected:
    void SetUp() override {
        TurnField::SetUp();
        for (u_int f : {36u, 37u, 177u}) gFlagSetValue(f, 0);
    }
    void TearDown() override {
        for (u_int f : {36u, 37u, 177u}) gFlagSetValue(f, 0);
        TurnField::TearDown();
    }
    // Opens the command list for the unit and runs it until it takes input.
    MenuWindowData* Open(int unit) {
        SlgMenu_DispStartWithUnitIndex(0, unit);
        for (int f = 0; f < 3; f++) SlgMenu_Exec(nullptr);
        EXPECT_EQ(SlgMenu_GetWork(0)->step, 2);
        return SlgMenu_GetWork(0)->menu_work;
    }
    void Close() {
        SlgMenu_EndLoop(0);
        for (int f = 0; f < 5 && !SlgMenu_IsEnd(0); f++) SlgMenu_Exec(nullptr);
        EXPECT_EQ(SlgMenu_IsEnd(0), 1);
    }
    int Choose(int answer) {
        tf.sub = answer;
        SlgMenu_Exec(nullptr);
        return SlgMenu_GetSelect(0);
    }
};

TEST_F(CommandList, FlagsLeaveChangeAndRideOut) {
    gFlagSetValue(36, 1);
    gFlagSetValue(37, 1);
    Open(player);
    EXPECT_EQ(SlgMenu_GetWork(0)->items_max, 8);
    EXPECT_EQ(Choose(8), SLG_MENUCOM_WAIT);
    EXPECT_EQ(tf.se.back(), 8);
    Close();
    gFlagSetValue(36, 0);
    gFlagSetValue(37, 0);
    Open(player);
    EXPECT_EQ(SlgMenu_GetWork(0)->items_max, 10);
    EXPECT_EQ(Choose(10), SLG_MENUCOM_WAIT);
    Close();
}

TEST_F(CommandList, RowsCarryTheUnitsLabelsAndDisabledOnesAreGrey) {
    // (label of the Attack row, label of the Ride row) by leading character
    // and mount; Move is grey once the unit has moved.
    struct Case {
        int chara;
        bool riding, moved;
        int attack_label, ride_label, move_grey;
    } cases[] = {
        {1, false, false, 2, 26, 128},
        {34, true, true, 28, 27, 64},
        {50, false, true, 31, 26, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chara);
        tf.chara[player] = c.chara;
        tf.riding = c.riding ? std::set<int>{player} : std::set<int>{};
        SlgPTurn_GetWork()->status = c.moved ? 0x20001 : 0;
        MenuWindowData* w = Open(player);
        std::vector<MenuWindowDataStr*> labels;
        for (MenuWindowData* row = w->cursor_window_top; row; row = row->next_window)
            labels.push_back(row->str_window_top);
        ASSERT_EQ(labels.size(), 10u);
        EXPECT_EQ(labels[1]->msg_id, c.attack_label);
        EXPECT_EQ(labels[7]->msg_id, c.ride_label);
        // Enabled rows keep the window's text colour; disabled ones are grey.
        EXPECT_EQ(labels[0]->r == 64, c.move_grey == 64);
        EXPECT_NE(labels[9]->r, 64);   // Wait is always enabled
        Close();
        SlgMenu_InitCursorPosition(0);
    }
}

TEST_F(CommandList, TheCursorOpensOnTheRowOfTheRule) {
    const SLGGRID_POS near = P(2, 3), far = P(6, 6);
    struct Case {
        const char* name;
        int previous;
        int status;
        bool moved;
        SLGGRID_POS enemy_at;
        int row;
    } cases[] = {
        {"the last choice first", 4, 0x800000, true, near, 4},
        {"status bit 19, 21 or 23: the last row", 0, 0x80000, false, near, 9},
        {"not moved: Move", 0, 0, false, near, 0},
        {"moved, an enemy in reach: Attack", 0, 0, true, near, 1},
        {"moved, nobody in reach: Wait", 0, 0, true, far, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlgMenu_GetWork(0)->previous_cursor = c.previous;
        tf.status[player] = c.status;
        SlgPTurn_GetWork()->status = c.moved ? 0x20001 : 0;
        SlgUnit_SetPos(enemy, &c.enemy_at);
        EXPECT_EQ(Open(player)->cursor_y, c.row);
        Close();
    }
}

TEST_F(CommandList, DisabledRowsAreRefusedAndPassedOverWithWrap) {
    // Moved: Move is disabled; nothing to cast, use, unite or talk with, so
    // rows 2 to 5 are disabled too.
    gFlagSetValue(36, 1);
    gFlagSetValue(37, 1);
    SlgPTurn_GetWork()->status = 0x20001;
    const SLGGRID_POS next_to = P(2, 3);
    SlgUnit_SetPos(enemy, &next_to);
    MenuWindowData* w = Open(player);
    EXPECT_EQ(w->cursor_y, 1);   // Attack: the enemy is in reach

    EXPECT_EQ(Choose(1), 0);      // Move refused, the list stays open
    EXPECT_EQ(SlgMenu_GetWork(0)->step, 2);

    tf.pad_repeat = DOWN;
    tf.sub_move = 1;
    SlgMenu_Exec(nullptr);
    EXPECT_EQ(w->cursor_y, 6);   // over Rune, Item, Unite and Talk onto Status
    w->cursor_y = 1;
    tf.pad_repeat = UP;
    tf.sub_move = -1;
    SlgMenu_Exec(nullptr);
    EXPECT_EQ(w->cursor_y, 7);   // over Move, wrapping onto Wait
    tf.pad_repeat = 0;

    // Cancelling a list whose move is not committed resets the preview.
    EXPECT_EQ(Choose(-1), SLG_MENUCOM_CANCEL);
    EXPECT_EQ(tf.preview_resets, 1);
    EXPECT_EQ(tf.se.back(), 14);
    Close();
    SlgPTurn_GetWork()->status = 0x30001;   // committed
    Open(player);
    Choose(-1);
    EXPECT_EQ(tf.preview_resets, 1);
    Close();
}

TEST_F(CommandList, AUniteAttackIsAnnouncedOncePerTurnAndOnlyOnce) {
    tf.unite_id = 7;
    Open(player);
    Close();
    Open(player);
    Close();
    EXPECT_EQ(tf.balloons, (std::vector<std::pair<int, int>>{{player, 24}}));
    // A new turn does not announce the same attack again.
    SlgMenu_ClearUniteFlag();
    Open(player);
    Close();
    EXPECT_EQ(tf.balloons.size(), 1u);
    // Another attack is announced in the new turn.
    tf.unite_id = 8;
    Open(player);
    Close();
    EXPECT_EQ(tf.balloons.size(), 2u);
}

}  // namespace
