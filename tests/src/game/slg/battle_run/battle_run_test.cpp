// One battle from start to win through SlgMain_Exec with the real unit turn,
// attack playback, numbers and end of turn: stage 2000 on a 6 x 6 grid, the
// player's unit beside an enemy with 1 HP asleep (it can neither evade nor
// counter), placement skipped by flag 2, the pad scripted under the game's
// pad layer, the fighters on the sample battle models. Down and decide pick
// Attack, decide the target, decide the confirmation, decide the facing; the
// win ends the battle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_lib.h"
#include "platform/gs/gs_sync.h"
#include "platform/pad/libpad.h"
#include "src/game/g_event.h"
#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/g_main.h"
#include "src/game/g_map_grid.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_monster.h"
#include "src/game/slg/slg_main.h"
#include "src/game/slg/slg_menu.h"
#include "src/game/slg/slg_number.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_pad.h"
#include "src/sys/s_vsync.h"
#include "tests/support/battle_fixture.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/battle_builder.h"
#include "tools/lib/map_builder.h"
#include "tools/lib/slgdata_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int STAGE = 2000;
constexpr u_int CLEAR_FLAG = 200;   // the sample all-stages row of stage 2000
constexpr SLGGRID_POS PLAYER = {2, 2};
constexpr u_int NEVER_ASK_TUTORIAL = 85;

class BattleRun : public ::testing::Test {
protected:
    void SetUp() override {
        PadQuit();
        PadHostReset();
        sceGsResetGraph(0, SCE_GS_INTERLACE, SCE_GS_NTSC, SCE_GS_FIELD);
        VSyncCallbackInit();
        gInitRefreshRate();   // frame counts of the attack data become seconds
        for (u_int f : {2u, 6u, 7u, 9u, 90u, CLEAR_FLAG}) gFlagSetValue(f, 0);
        gFlagSetValue(2, 1);   // placement ends at once
        gGameSetNeverGiveupMode(0);
        gGameSetNoBSetupMode(0);
        gGameModeInit();
        InitSubMan();   // the scene characters the units stand as
        blocks = zuMemBlockCount();
        gEventInit();
        gEventSubInit();
        // The map grid the battle's grid reads: 6 x 6 cells of 100 units.
        mk::GridDesc d;
        d.nx = d.nz = 6;
        d.cell = 100.0f;
        d.start = {-300.0f, 100.0f, 300.0f, 1.0f};
        d.corner_y = [](int, int) { return 100.0f; };
        const mk::Bytes g = mk::BuildGrid(d);
        grid = zuMalloc(static_cast<int>(g.size()));
        std::memcpy(grid, g.data(), g.size());
        gMapGridBindBinary(grid);
        fx.Start(STAGE);
        SlgMain_NewGameInit();   // the characters' records as a new game has them
        SlgGameWork_SetStageID(STAGE);
        gFlagSetValue(NEVER_ASK_TUTORIAL, 1);   // no tutorial question before the first turn
        // The rest of the battle's data beside the fixture's two tables.
        std::vector<CdDarEntry> entries;
        for (CdDarEntry& e : mk::BattleDataEntries(mk::DemoBattleStage(0, PLAYER), 59001))
            if (e.no != SLG_CHARA_DATA_ID && e.no != SLG_MONSTER_DATA_ID) entries.push_back(std::move(e));
        for (int m : {1, 2})
            for (CdDarEntry& e : mk::SampleModelEntries(m)) entries.push_back(std::move(e));
        data = DarFixtureAdd(entries);
        // The fighters wear battle models 1 and 2, as on the demo disc.
        SlgChara_GetDataPre(mk::DEMO_HERO)->model[0] = 1;
        SlgChara_GetDataPre(mk::DEMO_ENEMY)->model[0] = 2;
        gPadInit();
        PadScript script;
        std::string error;
        ASSERT_TRUE(PadScriptParse("0 0 plug analog\n", script, error)) << error;
        origin = EeVblankCount();
        PadHostSetScript(script, origin);
    }
    void TearDown() override {
        DarFixtureRelease(data);
        fx.Stop();
        gMapGridRelease();
        zuFree(grid);
        gEventSubQuit();
        gEventQuit();
        QuitSubMan();
        EXPECT_EQ(zuMemBlockCount(), blocks);
        PadQuit();
        PadHostReset();
        VSyncCallbackQuit();
        gFlagSetValue(2, 0);
        gFlagSetValue(NEVER_ASK_TUTORIAL, 0);
    }
    // One game frame: the pad read after the frame's blanks, then the battle.
    int Frame() {
        for (int i = 0; i < gGetIPF(); i++) sceGsSyncV(0);
        gPadCheck();
        return fx.Frame();
    }
    // Frames until `until` holds; false at `cap`.
    template <class F>
    bool Until(F until, int cap = 600) {
        for (int i = 0; i < cap; i++) {
            if (until()) return true;
            if (Frame()) ended++;
        }
        return until();
    }
    void Wait(int frames) {
        for (int i = 0; i < frames; i++)
            if (Frame()) ended++;
    }
    // A press of two frames from the next blank, then `after` frames.
    void Press(const char* button, int after = 8) {
        const uint32_t v = EeVblankCount() - origin + 1;
        for (const std::string& line : {std::to_string(v) + " 0 hold " + button,
                                         std::to_string(v + 4) + " 0 release " + button}) {
            PadScript one;
            std::string error;
            ASSERT_TRUE(PadScriptParse(line + "\n", one, error)) << error;
            ASSERT_TRUE(PadHostAppendEvent(one.events[0]));
        }
        Wait(after);
    }
    BattleFixture fx;
    void* grid = nullptr;
    void* data = nullptr;
    int blocks = 0;
    uint32_t origin = 0;
    int ended = 0;
};

TEST_F(BattleRun, OneAttackWinsTheStage) {
    // The stage title and its condition panels wait for a confirm press.
    const auto my_turn = [] { return SlgGame_GetMode() == 1 && SlgPTurn_GetActiveUnit() >= 0; };
    for (int i = 0; i < 10 && !Until(my_turn, 60); i++) Press("cross", 0);
    ASSERT_TRUE(my_turn()) << "no player turn";
    const int me = SlgPTurn_GetActiveUnit();
    ASSERT_GE(me, 0);
    EXPECT_EQ(SlgUnit_GetUnitType(me), 0);
    const int enemy = me == 0 ? 1 : 0;
    ASSERT_EQ(SlgUnit_GetUnitType(enemy), 1);
    SlgUnit_AddHP(enemy, 1 - SlgUnit_GetHP(enemy));
    SlgUnit_SetStatus(enemy, SLG_STATUS_SLEEP, 1);
    Wait(30);   // the command menu opens on its first row
    Press("down");
    Press("cross");   // Attack
    Press("cross");   // the enemy, where the cursor starts
    Wait(12);         // the confirmation takes input after 0.2 s
    Press("cross");
    bool shown = false;
    ASSERT_TRUE(Until([&] {
        shown |= SlgNumber_IsDisp(enemy) != 0;
        return SlgUnit_CheckStatus(enemy, SLG_STATUS_DEAD) != 0;
    })) << "the enemy did not die";
    EXPECT_TRUE(shown) << "no damage number";
    EXPECT_EQ(SlgUnit_GetHP(enemy), 0);
    EXPECT_EQ(SlgUnit_GetHP(me), SlgUnit_GetMaxHP(me)) << "an asleep enemy cannot counter";
    ASSERT_TRUE(Until([] { return SlgPTurn_GetStep() == PTURN_STEP_DIR_SELECT; })) << "no facing";
    Wait(30);
    Press("cross");   // the facing
    // The result screen holds until a confirm press.
    bool flags_shown = false;
    const auto over = [&] {
        flags_shown |= gFlagGetValue(6) && gFlagGetValue(7);
        return ended > 0;
    };
    for (int i = 0; i < 20 && !Until(over, 100); i++) Press("cross", 0);
    ASSERT_TRUE(over()) << "the battle did not end";
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(flags_shown);
    EXPECT_EQ(fx.modes, (std::vector<int>{-1, 0, 1, 3, -1}));
    for (u_int f : {2u, 6u, 7u, 9u, 90u}) EXPECT_EQ(gFlagGetValue(f), 0) << f;
    EXPECT_EQ(gFlagGetValue(CLEAR_FLAG), 1);
    EXPECT_EQ(SlgGameWork_GetStageID(), 0);
    EXPECT_EQ(SlgMain_IsActive(), 0);
}

}  // namespace
