// The commands for a unit's own characters and the unite attack: the three
// kinds of talk, flag 38, a change or ride after a move, and aiming a unite
// attack by d-pad direction.
#include <gtest/gtest.h>

#include <algorithm>

#include "src/game/g_flag.h"
#include "src/game/slg/slg_p_turn.h"
#include "tests/src/game/slg/turn/turn_fakes.h"

namespace {

// These key numbers go into tf.push through Frame, which empties the set again, so a key counts as
// newly pressed for one frame only.
constexpr int DECIDE = 0, CANCEL = 1;
constexpr int FLAG_NO_TALK = 38;

using Log = std::vector<std::string>;

bool Has(const std::string& entry) { return std::find(tf.log.begin(), tf.log.end(), entry) != tf.log.end(); }
// Gives the index of the first match, or the log's size when the entry is missing. A missing entry
// therefore looks like a late one, so order checks need Has beside them.
long At(const std::string& entry) { return std::find(tf.log.begin(), tf.log.end(), entry) - tf.log.begin(); }

class CommandTurn : public TurnField {
protected:
    // Answers menu 0 straight from tf.select. The answer is erased when read, so each command
    // needs its own call, but menu 0 stays scripted for the rest of the test.
    void Choose(int command) {
        tf.scripted_menus.insert(0);
        tf.select[0] = command;
    }
    // Call this before Choose: the move command goes in through tf.sub, and once menu 0 is
    // scripted its answer comes from tf.select instead.
    void MovePlayerTo(SLGGRID_POS cell) {
        ASSERT_GT(ChooseCommand(player, SLG_MENUCOM_MOVE, 4), 0);
        SlgCursor_SetPos(&cell);
        Frame(player, {DECIDE});
        ASSERT_GT(RunUntilStep(player, 17), 0);
    }
    void ChangeOrRideAfterMove(int command, u_int bit);
};

TEST_F(CommandTurn, TheThreeKindsOfTalk) {
    struct Case {
        const char* name;
        // Answers of the three talk lookups. A nonzero unite_event wins, then a nonzero
        // event_talk; with both 0 the normal talk runs event 300, the fixed number the fake
        // returns.
        int unite_event, event_talk, event_unite;
        Log in_order;     // entries expected in this order
        Log absent;
    } cases[] = {
        {"a unite-learn talk", 900, 0, 12, {"learn 12", "event 900", "unite dialog 12"}, {"love up", "love dialog"}},
        {"an event talk", 0, 500, -1, {"learn -1", "event 500", "love up"}, {"love dialog", "talk done"}},
        {"a normal talk", 0, 0, -1, {"event 300", "love dialog", "talk done", "love up"}, {"learn -1"}},
    };
    const SLGGRID_POS next = P(2, 3);
    // Brings the enemy from (2, 5) to the cell beside the player at (2, 2).
    SlgUnit_SetPos(enemy, &next);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The turn starts afresh for each case, but the field and tf carry over, so the log and
        // the bookings are cleared by hand.
        SlgPTurn_Init();
        tf.unite_event = c.unite_event;
        tf.event_talk = c.event_talk;
        tf.event_unite = c.event_unite;
        tf.log.clear();
        tf.booked.clear();
        Choose(SLG_MENUCOM_TALK);
        ASSERT_GT(RunUntilStep(player, 8), 0);
        SlgCursor_SetPos(&next);
        Frame(player, {DECIDE});
        EXPECT_GT(RunTurn(player), 0);
        EXPECT_EQ(tf.booked, Ints{player});
        EXPECT_TRUE(SlgPTurn_CheckUnitAction(SLG_PTURN_ACT_TALK));
        // Starting at -1 lets index 0 pass. Indexes must rise but may leave gaps, since entries
        // such as "talk area 1" can fall in between.
        long last = -1;
        for (const std::string& e : c.in_order) {
            EXPECT_TRUE(Has(e)) << e;
            EXPECT_GT(At(e), last) << e;
            last = At(e);
        }
        for (const std::string& e : c.absent) EXPECT_FALSE(Has(e)) << e;
    }
}

TEST_F(CommandTurn, DecidingTalkOnAnEmptyCellChoosesNoPartner) {
    Choose(SLG_MENUCOM_TALK);
    ASSERT_GT(RunUntilStep(player, 8), 0);
    const SLGGRID_POS empty = P(3, 2);
    SlgCursor_SetPos(&empty);
    // Drops the entries made while the talk opened, so an empty log afterwards shows that the
    // decide itself set nothing off.
    tf.log.clear();
    Frame(player, {DECIDE});
    Frame(player);
    EXPECT_EQ(SlgPTurn_GetStep(), 8);
    EXPECT_TRUE(tf.log.empty());
    Frame(player, {CANCEL});
    EXPECT_TRUE(Has("talk area 0"));
}

TEST_F(CommandTurn, Flag38RefusesTheTalkCommand) {
    tf.event_talk = 500;   // a talk is possible
    gFlagSetValue(FLAG_NO_TALK, 1);
    tf.sub = SLG_MENUCOM_TALK;
    // Fixed frames rather than RunUntilStep, because a refused command has no new step to wait
    // for.
    for (int f = 0; f < 10; f++) Frame(player);
    EXPECT_FALSE(Has("talk area 1"));
    EXPECT_EQ(SlgPTurn_GetStep(), 17);
    // Without the flag the same row opens the talk: back to the unit, the
    // command list again.
    gFlagSetValue(FLAG_NO_TALK, 0);
    tf.sub = SLG_MENUCOM_CANCEL;
    for (int f = 0; f < 10; f++) Frame(player);
    Frame(player, {DECIDE});
    tf.sub = SLG_MENUCOM_TALK;
    for (int f = 0; f < 10; f++) Frame(player);
    EXPECT_TRUE(Has("talk area 1"));
    EXPECT_EQ(SlgPTurn_GetStep(), 8);
}

// Moves the player, carries out `command` and cancels the command list: the
// move stays.
void CommandTurn::ChangeOrRideAfterMove(int command, u_int bit) {
    tf.change_chara = 7;
    tf.ride_chara = 4;
    const SLGGRID_POS moved = P(2, 4);
    MovePlayerTo(moved);
    Choose(command);
    // RunUntilStep stops at the first frame that ends on step 17, where the command starts, so
    // this frame lets the command get under way.
    Frame(player);
    ASSERT_GT(RunUntilStep(player, 17), 0);
    EXPECT_TRUE(SlgPTurn_CheckUnitAction(bit));
    EXPECT_TRUE(SlgPTurn_CheckUnitAction(SLG_PTURN_ACT_MOVE_FIXED));
    Choose(SLG_MENUCOM_CANCEL);
    for (int f = 0; f < 10; f++) Frame(player);
    SLGGRID_POS at;
    SlgUnit_GetPos(player, &at);
    // Cell gives 2 * 256 + 4 = 516 for the new cell; a move taken back to (2, 2) would give 514.
    EXPECT_EQ(Cell(at), Cell(moved));
    EXPECT_EQ(SlgPTurn_GetStep(), 1);   // unit selection, not the undone move
}

TEST_F(CommandTurn, AChangeAfterAMoveMakesTheMoveFinal) {
    ChangeOrRideAfterMove(SLG_MENUCOM_CHANGE, SLG_PTURN_ACT_CHANGE);
    EXPECT_TRUE(Has("change 7"));
}

TEST_F(CommandTurn, ARideAfterAMoveMakesTheMoveFinal) {
    ChangeOrRideAfterMove(SLG_MENUCOM_RIDEON, SLG_PTURN_ACT_RIDE);
    EXPECT_EQ(std::count(tf.se.begin(), tf.se.end(), 118), 1);
}

TEST_F(CommandTurn, AUniteAttackAimedByTheDPad) {
    tf.boot_dir = true;
    tf.boot_pos_type = 4;
    tf.area_cells = {{1, 2}};   // only direction 1 has cells
    tf.unite_pick = 5;
    Choose(SLG_MENUCOM_UNITE_ATTACK);
    ASSERT_GT(RunUntilStep(player, 7), 0);
    // The pick is repeated on each read until changed, so it is cleared once the aiming step is
    // reached.
    tf.unite_pick = 0;
    Settle(player);
    EXPECT_EQ(SlgPTurn_GetWork()->select_dir, 0);

    tf.se.clear();
    tf.pad_dir = 3;   // an empty direction is not offered
    Frame(player);
    EXPECT_EQ(SlgPTurn_GetWork()->select_dir, 0);
    tf.pad_dir = 1;
    Frame(player);
    EXPECT_EQ(SlgPTurn_GetWork()->select_dir, 1);
    // The cursor fake uses row 3 plus the direction last switched on, so (4, 3) shows that the
    // area turned to direction 1 before the cursor was placed.
    EXPECT_EQ(Cell(*SlgCursor_GetPos()), Cell(P(4, 3)));
    EXPECT_EQ(tf.se, Ints{134});

    tf.pad_dir = -1;
    tf.unite_target = false;   // no unit in the area: refused, the choice stays open
    Frame(player, {DECIDE});
    EXPECT_EQ(tf.se.back(), 15);
    EXPECT_EQ(SlgPTurn_GetStep(), 7);
    tf.unite_target = true;
    // Starting takes two decides: this one is accepted with sound 135, and the next one launches
    // the attack.
    Frame(player, {DECIDE});
    EXPECT_EQ(tf.se.back(), 135);
    Frame(player, {DECIDE});
    EXPECT_EQ(tf.unite_starts, 1);
    EXPECT_GT(RunTurn(player), 0);
    EXPECT_TRUE(SlgPTurn_CheckUnitAction(SLG_PTURN_ACT_UNITE));
    EXPECT_EQ(tf.booked, Ints{player});
}

}  // namespace
