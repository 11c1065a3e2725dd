/*
 * Brings up the battle layer with sample data, steps it frame by frame and takes it down again
 * with a heap leak check. Start must come before any frame, and Stop compares the heap with the
 * block count Start took first. The run helpers repeat Frame up to a cap and fail the test when it
 * is reached.
 */
#include "zu/graph/zu_graphic.h"
#include "tests/support/battle_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_main.h"
#include "src/game/slg/slg_monster.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/slgdata_builder.h"
#include "zu/graph/zu_graphic.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

void BattleFixture::Start(int stage_id) {
    modes.clear();
    blocks = zuMemBlockCount();
    zuGraphicInit();   // the battle menus read the screen's depth range
    StepInit();
    DarInit();
    // The scene context the battle camera hands its view settings to.
    scene = zuMalloc(sizeof(zuScene));
    std::memset(scene, 0, sizeof(zuScene));
    zuInitSceneContext(static_cast<zuScene*>(scene));
    zuSetSceneContext(static_cast<zuScene*>(scene));
    std::memset(SlgSavedataGetChara(), 0, sizeof(SlgCharaData));
    std::memset(SlgSavedataGetMonster(), 0, sizeof(SlgMonsterData));
    std::memset(SlgSavedataGetUnit(), 0, sizeof(SlgUnitSaveData));
    archive = DarFixtureAdd({{SLG_CHARA_DATA_ID, 0, mk::CharaTable(mk::SampleCharaRecords())},
                             {SLG_MONSTER_DATA_ID, 0, mk::MonsterTable(mk::SampleMonsterRecords())}});
    // A failed assertion leaves only Start, with modes still empty; Frame allows for that.
    ASSERT_NE(archive, nullptr);
    SlgMain_Init();
    SlgMain_Init2();
    SlgGameWork_SetStageID(stage_id);
    gSetIPF(2);
    // Two blanks at 59.94 Hz, about 0.0334 seconds.
    gSetDT(2.0f / 59.94f + 2e-7f);
    modes.push_back(SlgGame_GetMode());
}

void BattleFixture::Stop() {
    // After a soft reset the hooks have already taken the layer down.
    if (ResetFuncIsAttached(SlgMain_Quit2)) SlgMain_Quit2();
    if (ResetFuncIsAttached(SlgMain_Quit)) SlgMain_Quit();
    // The archive must be unregistered while the archive layer is still up, and the scene context
    // is cleared before its memory goes.
    DarFixtureRelease(archive);
    archive = nullptr;
    DarQuit();
    zuSetSceneContext(nullptr);
    zuFree(scene);
    scene = nullptr;
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

int BattleFixture::Frame() {
    gDataLoadExec();   // the loader's turn of the game loop: sync marks pass
    const int ret = SlgMain_Exec();
    zuGraphicExecFading();
    // The mode is sampled after the frame, so one entered and left within a single frame is not
    // listed.
    if (modes.empty() || modes.back() != SlgGame_GetMode()) modes.push_back(SlgGame_GetMode());
    return ret;
}

int BattleFixture::RunToEnd(int cap) {
    for (int f = 1; f <= cap; ++f)
        if (Frame()) return f;
    ADD_FAILURE() << "the battle did not end within " << cap << " frames";
    return -1;
}

int BattleFixture::RunUntil(const std::function<bool()>& until, int cap) {
    for (int f = 1; f <= cap; ++f) {
        // The frame runs before the test of the condition, so a condition that already holds still
        // costs one frame and gives 1.
        Frame();
        if (until()) return f;
    }
    ADD_FAILURE() << "not reached within " << cap << " frames";
    return -1;
}
