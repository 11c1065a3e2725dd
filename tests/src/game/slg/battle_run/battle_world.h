// The battle test world: stage 2000 on a 6 x 6 grid, the player's unit
// beside an enemy, placement skipped by flag 2 (no tutorial question), the
// pad scripted under the game's pad layer, the fighters on the sample battle
// models. Frames run at the game's rate, the pad read after each frame's
// blanks.
#pragma once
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

namespace battle_world {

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
        // The fighters wear battle models 1 and 2, the blue and the red box
        // the demo disc's fighters wear.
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
    // A press of two frames from the next blank.
    void Schedule(const char* button) {
        const uint32_t v = EeVblankCount() - origin + 1;
        for (const std::string& line : {std::to_string(v) + " 0 hold " + button,
                                         std::to_string(v + 4) + " 0 release " + button}) {
            PadScript one;
            std::string error;
            ASSERT_TRUE(PadScriptParse(line + "\n", one, error)) << error;
            ASSERT_TRUE(PadHostAppendEvent(one.events[0]));
        }
    }
    // A press, then `after` frames.
    void Press(const char* button, int after = 8) {
        Schedule(button);
        Wait(after);
    }
    // Frames until the player's first turn, past the stage title and its
    // panels, which wait for a confirm press.
    bool ToMyTurn() {
        const auto my_turn = [] { return SlgGame_GetMode() == 1 && SlgPTurn_GetActiveUnit() >= 0; };
        for (int i = 0; i < 10 && !Until(my_turn, 60); i++) Press("cross", 0);
        return my_turn();
    }
    struct Win {
        bool dead = false;           // the enemy died
        bool number_shown = false;   // a damage number over it on the way
        bool facing = false;         // the facing step came
        bool flags_shown = false;    // the battle's result flags 6 and 7 were up
        int enemy_hp = -1;           // at its death
        bool attacker_unhurt = false;
    };
    // The enemy at 1 HP and asleep (it can neither evade nor counter); down
    // and decide pick Attack, decide the target where the cursor starts,
    // decide the confirmation (it takes input after 0.2 s), decide the
    // facing; confirm presses pass the result screen until the battle ends.
    Win WinByOneAttack(int me, int enemy) {
        Win w;
        SlgUnit_AddHP(enemy, 1 - SlgUnit_GetHP(enemy));
        SlgUnit_SetStatus(enemy, SLG_STATUS_SLEEP, 1);
        Wait(30);   // the command menu opens on its first row
        Press("down");
        Press("cross");
        Press("cross");
        Wait(12);
        Press("cross");
        w.dead = Until([&] {
            w.number_shown |= SlgNumber_IsDisp(enemy) != 0;
            return SlgUnit_CheckStatus(enemy, SLG_STATUS_DEAD) != 0;
        });
        if (!w.dead) return w;
        w.enemy_hp = SlgUnit_GetHP(enemy);
        w.attacker_unhurt = SlgUnit_GetHP(me) == SlgUnit_GetMaxHP(me);
        w.facing = Until([] { return SlgPTurn_GetStep() == PTURN_STEP_DIR_SELECT; });
        if (!w.facing) return w;
        Wait(30);
        Press("cross");
        const auto over = [&] {
            w.flags_shown |= gFlagGetValue(6) && gFlagGetValue(7);
            return ended > 0;
        };
        for (int i = 0; i < 20 && !Until(over, 100); i++) Press("cross", 0);
        return w;
    }
    BattleFixture fx;
    void* grid = nullptr;
    void* data = nullptr;
    int blocks = 0;
    uint32_t origin = 0;
    int ended = 0;
};

}  // namespace battle_world
