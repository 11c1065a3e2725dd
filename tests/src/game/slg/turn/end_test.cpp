// The end of a unit's turn: a defeated acting unit is asked no facing,
// browsing the turn order before a move after acting, the wait for the
// cell's support effect, leave and love points by where the unit ends,
// cancel at the facing after Wait, level-up windows in index order, a
// falling unit's death magic, and the item list's 60 entries.
#include "src/game/slg/slg_p_turn.h"
#include "tests/src/game/slg/turn/turn_fakes.h"

namespace {

constexpr int DECIDE = 0, CANCEL = 1;
constexpr int STEP_FACING = 3, STEP_MOVE_TARGET = 4, STEP_COMMAND = 17;
constexpr int KEY_NEXT_UNIT = 13;

using Points = std::vector<std::pair<int, int>>;

class TurnEnd : public TurnField {
protected:
    // Frames of the turn, noting every step seen, until it ends.
    std::set<int> RunNoting(int unit, int cap = 300) {
        std::set<int> steps;
        for (int f = 0; f < cap; f++) {
            std::set<int> keys;
            if (SlgPTurn_GetStep() == STEP_FACING) keys = {DECIDE};
            const int done = Frame(unit, keys);
            steps.insert(SlgPTurn_GetStep());
            if (done) return steps;
        }
        ADD_FAILURE() << "the turn did not end";
        return steps;
    }
};

TEST_F(TurnEnd, ADefeatedActingUnitIsAskedNoFacing) {
    EXPECT_GT(RunUntilStep(player, STEP_COMMAND), 0);
    tf.status[player] = static_cast<int>(0x80000000u);
    tf.sub = SLG_MENUCOM_WAIT;
    const std::set<int> steps = RunNoting(player);
    EXPECT_EQ(steps.count(STEP_FACING), 0u);
    EXPECT_EQ(steps.count(-1), 1u);
    EXPECT_EQ(tf.booked, Ints{player});
}

TEST_F(TurnEnd, LeavePointsForStayingLovePointsForMoving) {
    tf.sub = SLG_MENUCOM_WAIT;
    RunNoting(player);
    EXPECT_EQ(tf.points, (Points{{0, player}}));

    tf.points.clear();
    EXPECT_GT(RunUntilStep(player, STEP_COMMAND), 0);
    const SLGGRID_POS elsewhere = P(3, 2);
    SlgUnit_SetPos(player, &elsewhere);
    tf.sub = SLG_MENUCOM_WAIT;
    RunNoting(player);
    EXPECT_EQ(tf.points, (Points{{2, player}, {1, player}}));
}

TEST_F(TurnEnd, CancelAtTheFacingAfterWaitReturnsToTheCommands) {
    tf.sub = SLG_MENUCOM_WAIT;
    EXPECT_GT(RunUntilStep(player, STEP_FACING), 0);
    Settle(player);
    EXPECT_TRUE(SlgPTurn_GetWork()->status & SLG_PTURN_ACT_WAIT);
    Frame(player, {CANCEL});
    Frame(player);
    EXPECT_EQ(SlgPTurn_GetStep(), STEP_COMMAND);
    EXPECT_FALSE(SlgPTurn_GetWork()->status & SLG_PTURN_ACT_WAIT);
    EXPECT_TRUE(tf.booked.empty());
}

TEST_F(TurnEnd, LevelUpsOneAfterAnotherInIndexOrder) {
    tf.up_level = {{enemy, 1}, {player, 2}};
    tf.sub = SLG_MENUCOM_WAIT;
    RunNoting(player);
    EXPECT_EQ(tf.levelup_shown, (Ints{player, enemy}));
}

TEST_F(TurnEnd, TheShoulderButtonsBrowseBeforeTheMoveAfterActing) {
    tf.move_after_acting = 1;
    EXPECT_GT(ChooseCommand(player, SLG_MENUCOM_ATTACK, 5), 0);
    const SLGGRID_POS target = SlgUnit_GetUnitWork(enemy)->gpos;
    SlgCursor_SetPos(&target);
    Frame(player, {DECIDE});
    for (int f = 0; f < 8; f++) Frame(player);   // the confirmation's 0.2 s wait
    Frame(player, {DECIDE});
    ASSERT_EQ(tf.attacks.size(), 1u);
    EXPECT_GT(RunUntilStep(player, STEP_MOVE_TARGET), 0);
    EXPECT_EQ(SlgUnit_GetUnitIndex(SlgCursor_GetPos()), player);
    tf.turn_order = {player, enemy};
    tf.repeat = {KEY_NEXT_UNIT};
    tf.se.clear();
    Frame(player);
    tf.repeat.clear();
    EXPECT_EQ(SlgUnit_GetUnitIndex(SlgCursor_GetPos()), enemy);
    EXPECT_EQ(tf.se, Ints{148});
}

TEST_F(TurnEnd, TheTurnIsBookedAfterTheSupportGridEffect) {
    tf.support_frames = 20;
    tf.sub = SLG_MENUCOM_WAIT;
    RunNoting(player);
    EXPECT_EQ(tf.support_ended_unbooked, 1);
    EXPECT_EQ(tf.booked, Ints{player});
}

TEST_F(TurnEnd, AFallingUnitCastsItsDeathMagicFromItsCell) {
    EXPECT_GT(RunUntilStep(player, STEP_COMMAND), 0);
    const int caster = AddUnit(SLGUNIT_TYPE_ENEMY, P(5, 3));
    tf.dead_magic[caster] = 77;
    SlgUnit_GetUnitWork(caster)->bDeadTurn = 1;
    tf.sub = SLG_MENUCOM_WAIT;
    // The fall itself fades on: the cast comes as it starts.
    for (int f = 0; f < 300 && tf.casts.empty(); f++) Frame(player);
    EXPECT_EQ(tf.casts, (std::vector<Ints>{{56, 77, caster, 5 * 256 + 3, -1}}));
}

TEST_F(TurnEnd, DropsBeyondSixtyAreLost) {
    // Sixteen defeated enemies with four sure drops each: 64 drops.
    tf.drop_attacker = player;
    EXPECT_GT(RunUntilStep(player, STEP_COMMAND), 0);
    for (int i = 0; i < 16; i++) {
        const int u = AddUnit(SLGUNIT_TYPE_ENEMY, P(5 + i / 8, i % 8));
        SLGUNIT_WORK* w = SlgUnit_GetUnitWork(u);
        w->bDeadTurn = 1;
        w->bDeadEnd = 1;
    }
    tf.sub = SLG_MENUCOM_WAIT;
    RunNoting(player);
    ASSERT_EQ(tf.dialogs.size(), 60u);
    EXPECT_EQ(tf.dialogs.back(), std::make_pair(13, 1));
}

}  // namespace
