// One battle from start to win through SlgMain_Exec with the real unit turn,
// attack playback, numbers and end of turn: stage 2000 on a 6 x 6 grid, the
// player's unit beside an enemy with 1 HP asleep (it can neither evade nor
// counter), placement skipped by flag 2, the pad scripted under the game's
// pad layer, the fighters on the sample battle models. Down and decide pick
// Attack, decide the target, decide the confirmation, decide the facing; the
// win ends the battle.
#include <gtest/gtest.h>

#include <vector>

#include "src/game/g_flag.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_main.h"
#include "src/game/slg/slg_number.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit.h"
#include "tests/src/game/slg/battle_run/battle_world.h"

namespace {

using battle_world::BattleRun;
using battle_world::CLEAR_FLAG;

TEST_F(BattleRun, OneAttackWinsTheStage) {
    ASSERT_TRUE(ToMyTurn()) << "no player turn";
    const int me = SlgPTurn_GetActiveUnit();
    ASSERT_GE(me, 0);
    EXPECT_EQ(SlgUnit_GetUnitType(me), 0);
    const int enemy = me == 0 ? 1 : 0;
    ASSERT_EQ(SlgUnit_GetUnitType(enemy), 1);
    const Win w = WinByOneAttack(me, enemy);
    ASSERT_TRUE(w.dead) << "the enemy did not die";
    EXPECT_TRUE(w.number_shown) << "no damage number";
    EXPECT_EQ(w.enemy_hp, 0);
    EXPECT_TRUE(w.attacker_unhurt) << "an asleep enemy cannot counter";
    ASSERT_TRUE(w.facing) << "no facing";
    ASSERT_GT(ended, 0) << "the battle did not end";
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(w.flags_shown);
    EXPECT_EQ(fx.modes, (std::vector<int>{-1, 0, 1, 3, -1}));
    for (u_int f : {2u, 6u, 7u, 9u, 90u}) EXPECT_EQ(gFlagGetValue(f), 0) << f;
    EXPECT_EQ(gFlagGetValue(CLEAR_FLAG), 1);
    EXPECT_EQ(SlgGameWork_GetStageID(), 0);
    EXPECT_EQ(SlgMain_IsActive(), 0);
}

}  // namespace
