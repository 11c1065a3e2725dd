// The demo battle's cut-scene through the real event process on the battle
// test world: the hero walks a cell and turns, the enemy turns, the camera
// follows; START at a scripted blank skips it and the end puts the units
// back where the battle had them; the battle then plays on to its end. A
// program of its own: the battle test world plays one battle a process.
#include <gtest/gtest.h>

#include "src/game/slg/me/sme_dar_id.h"
#include "src/game/slg/me/sme_main.h"
#include "src/game/slg/slg_event.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "tests/src/game/slg/battle_run/battle_world.h"
#include "tools/lib/battle_builder.h"
#include "tools/lib/cutscene_builder.h"

namespace {

using battle_world::BattleRun;

TEST_F(BattleRun, CutSceneWalksTheHeroAndASkipRestoresTheUnits) {
    // The cut-scene opens the battle: the units stand on the map.
    ASSERT_TRUE(Until([] { return SlgUnit_GetCharaID(0, 0) > 0 && SlgUnit_GetCharaID(1, 0) > 0; }, 300));
    const int hero = SlgUnit_GetCharaID(0, 0) == mk::DEMO_HERO ? 0 : 1;
    const int enemy = 1 - hero;
    SLGGRID_POS at{};
    SlgUnit_GetPos(hero, &at);
    const int hero_dir = SlgUnit_GetDir(hero);
    const int enemy_dir = SlgUnit_GetDir(enemy);
    const SME::EventNoData ev{mk::CUTSCENE_STAGE, mk::CUTSCENE_EVENT_NO};
    void* words = DarFixtureAdd({{static_cast<uint32_t>(SME::DarID::GetMWCDataID(ev)), 0,
                                  mk::BattleCutsceneBytes(battle_world::PLAYER)}});
    // The battle's frame, then the event's, as the event layer runs them.
    int event_on = 1;
    const auto frame = [&] {
        Frame();
        event_on = SlgEvent_Exec();
    };
    SlgEvent_Init(mk::CUTSCENE_EVENT_LIST_NO);
    for (int i = 0; i < 60 && event_on && SMEMainGetState() != SME_MAIN_STATE_RUN; i++) frame();
    ASSERT_EQ(SMEMainGetState(), SME_MAIN_STATE_RUN);
    EXPECT_EQ(SMEMainGetUnitInitData(0)->game_unit_no, hero);
    EXPECT_EQ(SMEMainGetUnitInitData(1)->game_unit_no, enemy);
    // The walk: one cell south, then the turns.
    SLGGRID_POS now = at;
    for (int i = 0; i < 300 && event_on && now.v == at.v; i++) {
        frame();
        SlgUnit_GetPos(hero, &now);
    }
    EXPECT_EQ(now.v, at.v + 1);
    EXPECT_EQ(now.h, at.h);
    for (int i = 0; i < 120 && event_on && SlgUnit_GetDir(enemy) == enemy_dir; i++) frame();
    EXPECT_EQ(SlgUnit_GetDir(enemy), 2);
    ASSERT_TRUE(event_on) << "the cut-scene ended before the skip";
    // START at the next blank skips; the event ends within a few frames.
    Schedule("start");
    for (int i = 0; i < 30 && event_on; i++) frame();
    EXPECT_FALSE(event_on);
    ASSERT_NE(SlgEvent_GetWork(), nullptr);
    EXPECT_EQ(SlgEvent_GetWork()->skip_flag, 1);
    SlgEvent_Quit();
    SLGGRID_POS back{};
    SlgUnit_GetPos(hero, &back);
    EXPECT_EQ(back.v, at.v);
    EXPECT_EQ(back.h, at.h);
    EXPECT_EQ(SlgUnit_GetDir(hero), hero_dir);
    EXPECT_EQ(SlgUnit_GetDir(enemy), enemy_dir);
    DarFixtureRelease(words);
    ASSERT_TRUE(ToMyTurn()) << "no player turn";
    EXPECT_TRUE(WinByOneAttack(hero, enemy).dead);
    EXPECT_EQ(ended, 1);
}

}  // namespace
