/*
 * Brings the battle layer up and down in paired calls and drives one battle through a four-step
 * machine. Every load or init attaches its counterpart as a reset hook, and the counterpart
 * detaches itself, so a hook stays registered only while there is something to release.
 * SlgMain_Exec is called again and again until it returns 1, and main_work tells other code
 * whether a battle is under way.
 */
#include "src/game/slg/slg_main.h"

#include "src/game/g_draw.h"
#include "src/game/g_flag.h"
#include "src/game/g_option.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_monster.h"
#include "src/game/slg/slg_option.h"
#include "src/game/slg/slg_skill.h"
#include "src/game/slg/slg_sound.h"
#include "src/game/slg/slg_stage_data.h"
#include "src/game/slg/slg_unit_model.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/game/slg/sys/slg_sphere.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"

namespace {

// The active flag: 1 from the frame the stage data load is queued until the
// battle has ended.
int main_work;

// Resident battle data files.
constexpr u_int DATA_FILE_RESIDENT = 215;
// The load and the free both walk this list, so a file added here is loaded and released together.
constexpr u_int DATA_FILE_SECOND[] = {213, 214};
constexpr int DATA_KIND = 2;

}  // namespace

int SlgMain_DataLoad() {
    gOptionSetSimulationMode();
    gDataLoad(DATA_KIND, 0, DATA_FILE_RESIDENT);
    ResetFuncAttach(SlgMain_DataFree);
    return gDataLoadSyncSet(0);
}

int SlgMain_DataLoad2() {
    gOptionSetSimulationMode();
    for (u_int file : DATA_FILE_SECOND) gDataLoad(DATA_KIND, 0, file);
    ResetFuncAttach(SlgMain_DataFree2);
    return gDataLoadSyncSet(0);
}

void SlgMain_DataFree() {
    gDataFree(DATA_FILE_RESIDENT);
    ResetFuncDetach(SlgMain_DataFree);
}

void SlgMain_DataFree2() {
    for (u_int file : DATA_FILE_SECOND) gDataFree(file);
    SlgUnit_ModelFreeAllPlayerUnit();
    ResetFuncDetach(SlgMain_DataFree2);
}

// The game work comes up before the subsystems, and SlgMain_Quit releases it after them.
void SlgMain_Init() {
    main_work = 0;
    gSetIPF(2);
    gDraw3DStart();
    SlgGameWork_Init();
    SlgGameWork_DataInit();
    SlgChara_Init();
    SlgMonster_Init();
    gSlgModelInit();
    gSlgSphereInit();
    gSlgMagicInit();
    SlgSkill_Init();
    SlgItem_Init();
    SlgSound_Init();
    ResetFuncAttach(SlgMain_Quit);
}

void SlgMain_Init2() {
    SlgUnit_ModelInit();
    ResetFuncAttach(SlgMain_Quit2);
}

void SlgMain_NewGameInit() {
    SlgOption_Init();
    SlgChara_SetPreDataAll();
    SlgItem_InitItemSack();
    SlgGameWork_NewGameInit();
    for (u_int id : {40u, 36u, 37u, 38u}) gFlagSetValue(id, 1);
}

void SlgMain_Quit() {
    SlgSound_Quit();
    SlgItem_Quit();
    SlgSkill_Quit();
    gSlgSphereQuit();
    gSlgMagicQuit();
    SlgChara_Quit();
    SlgMonster_Quit();
    gSlgModelQuit();
    gSetIPF(2);
    gDraw3DStop();
    SlgGameWork_DataQuit();
    SlgGameWork_Quit();
    ResetFuncDetach(SlgMain_Quit);
}

void SlgMain_Quit2() {
    SlgUnit_ModelQuit();
    ResetFuncDetach(SlgMain_Quit2);
}

// Runs one step per call, as a step change is only seen by the next call. The end is therefore
// reported one call after Slg_GameMain returns nonzero.
int SlgMain_Exec() {
    // Paired with StepUpperLevel at the bottom; a return from inside the switch would leave the
    // step level lowered.
    StepLowerLevel();
    int ret = 0;
    switch (StepValue()) {
    case 0:
        SlgStage_DataLoad(SlgGameWork_GetStageID());
        main_work = 1;
        StepNextValue();
        break;
    case 1:
        if (!gDataIsLoading()) StepNextValue();
        break;
    case 2:
        if (Slg_GameMain()) StepNextValue();
        break;
    case 3:
        main_work = 0;
        // Rewinds the machine so that the next call starts a new battle with a fresh stage load.
        StepSetValue(0);
        ret = 1;
        break;
    }
    StepUpperLevel();
    return ret;
}

int SlgMain_IsActive() { return main_work; }

void SlgMain_CommonDataReload() {}
