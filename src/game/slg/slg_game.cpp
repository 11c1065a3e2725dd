/*
 * Runs a battle as a numbered step machine that is advanced once per call of Slg_GameMain. Steps 0
 * to 8 set up the field, play the opening event and title and let the player place units; steps 10
 * to 14 then loop over events, unit creation and one unit's turn. Victory goes through 15 to 18
 * and defeat through 19 and 20, while a break, a retry or a mode change leaves the loop early.
 * Each of these ways out ends in steps 21 to 23, which fade out and tear down. A resumed battle
 * branches off at step 3 to 25 and joins the others at 9. What has to last between frames sits in
 * the static game_work, cleared in step 0.
 */
#include "src/game/slg/slg_game.h"

#include <cstring>

#include "src/game/efct/slg/slg_efct.h"
#include "src/game/g_draw.h"
#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/g_main.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_now_loading.h"
#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_ai_data.h"
#include "src/game/slg/slg_attack.h"
#include "src/game/slg/slg_bashi_mark.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_chant.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_chara_love.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_fukidashi_control.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_map.h"
#include "src/game/slg/slg_menu.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_number.h"
#include "src/game/slg/slg_option.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_radar.h"
#include "src/game/slg/slg_result.h"
#include "src/game/slg/slg_rune.h"
#include "src/game/slg/slg_setup.h"
#include "src/game/slg/slg_sound.h"
#include "src/game/slg/slg_stage_data.h"
#include "src/game/slg/slg_stage_title.h"
#include "src/game/slg/slg_support_command.h"
#include "src/game/slg/slg_sword_image.h"
#include "src/game/slg/slg_talk_unite.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_tutorial.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_model.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/sys/g_dataload.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_main.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"

namespace {

SLGGAME_WORK game_work;

// Answers of gEventCheck.
constexpr int EVN_NULL = 0;
constexpr int EVN_BUSY = 1;
constexpr int EVN_MODECHANGE = 2;

constexpr int EVENT_CHECK_MAX = 64;
constexpr int CHARA_MAX = 143;
constexpr int BGM_OPENING = 1436;
constexpr int BGM_RESULT = 1417;

// Game flags with a battle meaning.
constexpr u_int FLAG_HENSEI_END = 2;
constexpr u_int FLAG_WON = 6;
constexpr u_int FLAG_RESULT_SHOWN = 7;
constexpr u_int FLAG_SKIP_RESULT = 9;
constexpr u_int FLAG_ALT_BGM = 90;

bool Flag(u_int id) { return gFlagGetValue(id) != 0; }

void BattleFlagsInit() {
    gFlagSetValue(FLAG_WON, 0);
    gFlagSetValue(FLAG_RESULT_SHOWN, 0);
    // A resumed battle keeps this flag, because step 9 chooses the battle music by it.
    if (!gGameIsContinue()) gFlagSetValue(FLAG_ALT_BGM, 0);
}

void BattleFlagsQuit() {
    for (u_int id : {FLAG_WON, FLAG_RESULT_SHOWN, FLAG_SKIP_RESULT, FLAG_HENSEI_END, FLAG_ALT_BGM}) gFlagSetValue(id, 0);
}

void _slg_game_quit();

void _slg_game_init() {
    std::memset(static_cast<void*>(&game_work), 0, sizeof(game_work));
    // Set after the clearing, since 0 is a valid unit index and could not stand for nobody.
    game_work.action_unit = -1;
    game_work.current_mode = SLG_GAME_MODE_NONE;
    BattleFlagsInit();
    SlgUnit_Init();
    SlgAI_Init();
    SlgAIData_Init();
    SlgAI_InitSpObjWork();
    SlgSound_InitEnemyVoiceDataTrans();
    SlgTask_Init();
    SlgCamera_Init();
    SlgMap_Init();
    SlgCursor_Init();
    SlgCursor_DispSwitch(0);
    SlgRune_Init();
    SlgChant_Init();
    SlgSword_Init();
    SlgBashi_Init();
    SlgNumber_Init();
    SlgMenu_StrStatusInit();
    SlgRadar_Init();
    SlgAttack_Init();
    SlgMenu_Init();
    SlgGrid_Init();
    SlgStage_Init();
    SlgSetUp_Init();
    SlgPTurn_InitResume();
    SlgPTurn_Init();
    SlgSound_ReverveInit();
    SlgFukidashi_ControlInit();
    SlgFukidashi_DispSwitch(0);
    SlgEfctInit();
    SlgSupport_Init();
    SlgTurn_Init();
    SlgInitRand(0, static_cast<u_int>(Rand(65536)));
    SlgInitRand(1, static_cast<u_int>(Rand(65536)));
    gEventSetBattleKaiwaScript();
    // Attached once everything above is set up; _slg_game_quit detaches itself at its end, so the
    // two calls stay paired whichever way the battle is left.
    ResetFuncAttach(_slg_game_quit);
}

void _slg_game_quit() {
    gEventClearBattleKaiwaScript();
    BattleFlagsQuit();
    SlgTask_Quit();
    SlgStage_Quit();
    SlgUnit_Quit();
    SlgAIData_Quit();
    SlgAI_Quit();
    SlgAI_QuitSpObjWork();
    SlgCamera_Quit();
    SlgMap_Quit();
    SlgCursor_Quit();
    SlgGrid_Quit();
    SlgMenu_Quit();
    SlgRune_Quit();
    SlgChant_Quit();
    SlgSword_Quit();
    SlgBashi_Quit();
    SlgNumber_Quit();
    SlgMenu_StrStatusQuit();
    SlgOption_Quit();
    SlgRadar_Quit();
    SlgTurn_Quit();
    SlgAttack_Quit();
    SlgSetUp_Quit();
    if (gGameIsModeChange() != GMODE_SIMULATION) SlgSound_ReverveQuit();
    SlgFukidashi_ControlQuit();
    SlgSupport_Quit();
    SlgEfctClear();
    // After a defeat the stage id survives the teardown; step 20 sets is_gameover for this.
    if (!game_work.is_gameover) SlgGameWork_SetStageID(0);
    game_work.current_mode = SLG_GAME_MODE_NONE;
    ResetFuncDetach(_slg_game_quit);
}

void EventCheckAll(int create) {
    for (int no = 0; no < EVENT_CHECK_MAX; ++no) SlgGame_EventCheck(no, 1, create);
}

void SaveStartSnapshot() {
    SlgChara_MakeBackupData();
    SlgGameWork_SaveStartData();
    SlgItem_SaveStartData();
    gFlagSaveStartData();
}

// Retry and defeat restore the snapshot taken when placement ended; they
// differ only in which character record they take back.
void ReturnStartSnapshot(void (*chara_return)()) {
    SlgGameWork_ReturnStartData();
    chara_return();
    SlgItem_ReturnStartData();
    gFlagReturnStartData();
    SlgGame_DataInit(1);
}

void StartTurns() {
    SlgGame_SetMode(SLG_GAME_MODE_BATTLE);
    SlgTurn_Update(nullptr);
}

// Steps 10 and 11: the events between turns.
void BetweenTurns(int step) {
    if (step == 11 && !SlgUnit_IsWaitAutoCreate()) return;
    switch (gEventCheck(1)) {
    case EVN_BUSY:
        SlgCursor_DispSwitch(0);
        SlgTutorial_Main();
        break;
    case EVN_NULL:
        SlgTutorial_End();
        if (step == 11) {
            SlgGame_SetMode(SLG_GAME_MODE_BATTLE);
            SlgSound_StartEnemyVoiceDataTransAll();
            StepSetValue(13);
        } else {
            // The reserve is emptied before the event checks and loaded after them, so leftovers
            // of an earlier turn are not loaded again. The code kept here is what step 12 waits
            // on.
            SlgUnit_ClearReserveUnitCreateGroup();
            EventCheckAll(1);
            SlgUnit_DeadUnitDelete();
            game_work.sync_code = SlgUnit_LoadModelReserveUnitGroup();
            StepSetValue(12);
        }
        break;
    case EVN_MODECHANGE:
        SlgGame_SetMode(SLG_GAME_MODE_NONE);
        // This way out bypasses step 15, which otherwise marks the stage as cleared, so it has to
        // be done here when the event leads on to another battle.
        if (gEventIsSimulationChange()) SlgStage_SetClearFlag(SlgGameWork_GetStageID(), 1);
        StepSetValue(21);
        break;
    default: break;
    }
}

// One pass over the current step; true when the next step's code runs in
// the same frame.
bool RunStep(int* finished) {
    switch (StepValue()) {
    case 0:
        _slg_game_init();
        gDraw3DStart();
        StepNextValue();
        return false;
    case 1:
        if (gGameIsContinue()) SlgUnit_ModelLoadAllPlayerUnitForResume();
        else SlgUnit_ModelLoadAllPlayerUnit();
        StepNextValue();
        return false;
    case 2:
        // The set-up calls below need the map and the model data requested in step 1, so the step
        // repeats until both loads are done.
        if (SlgMap_IsLoading() || gDataIsLoading()) return false;
        SlgMap_SetUp();
        SlgGrid_SetUp();
        SlgCamera_SetUp();
        StepNextValue();
        return false;
    case 3:
        // A resumed battle skips the character reset, the opening and the placement; step 25
        // restores the saved state instead.
        if (gGameIsContinue()) {
            gNowLoadingDisp(1);
            SlgSound_SetBGMSuspendMode(1, 0);
            StepSetValue(25);
            return false;
        }
        SlgGame_DataInit(0);
        // A retry sets this mode in step 14 for the battle that follows. Both modes are used up
        // here, so a later battle starts normally.
        if (gGameIsNeverGiveup()) {
            if (gGameIsNoBSetup()) gFlagSetValue(FLAG_HENSEI_END, 1);
            SlgSound_SetBGMSuspendMode(1, 1);
            gGameSetNeverGiveupMode(0);
            gGameSetNoBSetupMode(0);
        }
        SlgUnit_SetUp();
        // The cursor goes to unit 0 only after the units are set up, and the camera then takes its
        // view from the cursor, so these three calls depend on their order.
        SlgCursor_SetUnitPos(0);
        SlgCamera_SetViewGridForce(SlgCursor_GetPos());
        SlgUnit_DispSwitchAll(0);
        SlgTalk_InitFukidashiUniteOK();
        StepNextValue();
        return false;
    case 4:
        switch (gEventCheck(1)) {
        case EVN_BUSY: game_work.is_start_event = 1; return false;
        // is_end_event tells step 21 that an event may already have started the fade-out.
        case EVN_MODECHANGE:
            game_work.is_end_event = 1;
            SlgGame_SetMode(SLG_GAME_MODE_NONE);
            StepSetValue(21);
            return false;
        default:
            game_work.is_start_event = 0;
            SlgSound_FadeOutMapSETime(1, 1.0f);
            StepNextValue();
            game_work.sound_task = SlgSound_ChangeBGM(2, BGM_OPENING, 0.5f);
            return true;
        }
    case 5:
        if (SlgTask_IsRunning(game_work.sound_task)) return false;
        // The pointer must be cleared when the task is over, since step 9 reads null as "music
        // change not yet requested".
        game_work.sound_task = nullptr;
        SlgStage_TitleStartInit();
        StepNextValue();
        return true;
    case 6:
        if (gDataIsLoading()) return false;
        if (!game_work.fadein_flag) {
            zuGraphicFadeinTime(1.0f);
            game_work.fadein_flag = 1;
        }
        StepNextValue();
        return true;
    case 7:
        if (!SlgStage_TitleStartMain()) return false;
        SlgSound_StartEnemyVoiceDataTransAll();
        SlgStage_TitleStartQuit();
        SlgUnit_SetCostMapMakeMode(1);
        SlgGame_SetMode(SLG_GAME_MODE_SETUP);
        StepNextValue();
        return false;
    case 8:
        // Called every frame until the placement is finished. The snapshot is taken right after
        // it, so a retry or defeat goes back to the state at this point.
        if (!SlgSetUp_Exec()) return false;
        SaveStartSnapshot();
        gFlagSetValue(FLAG_HENSEI_END, 1);
        // With a tutorial, step 27 starts the turns once the tutorial is over, so StartTurns must
        // not run here as well. Both ways meet again at step 9.
        if (SlgTutorial_CheckStart()) {
            StepSetValue(27);
            return false;
        }
        StartTurns();
        for (int u = 0; u < SLGUNIT_MAX; ++u) SlgSupport_RneGridEfct(u, 0);
        SlgSound_CallMapSE(2);
        StepNextValue();
        return false;
    case 9: {
        if (!SlgSound_IsEnemyVoiceDataTransEnd()) return false;
        bool done = false;
        // A null sound_task means the change has still to be requested. If the request gives no
        // task, there is nothing to wait for: the music is stopped and the step ends in the same
        // frame. Otherwise later frames poll the task until it is done.
        if (!game_work.sound_task) {
            game_work.sound_task = SlgSound_ChangeBGM(Flag(FLAG_ALT_BGM) ? 1 : 0, -1, 1.0f);
            if (!game_work.sound_task) {
                SlgSound_StopBGM(0, 1.0f);
                done = true;
            }
        } else if (!SlgTask_IsRunning(game_work.sound_task)) {
            game_work.sound_task = nullptr;
            done = true;
        }
        if (!done) return false;
        // A resumed battle goes straight to choosing the acting unit, without the events and unit
        // creation of steps 10 to 12.
        if (gGameIsContinue()) {
            SlgSound_StartEnemyVoiceDataTransAll();
            StepSetValue(13);
        } else {
            StepNextValue();
        }
        return false;
    }
    case 10:
    case 11: BetweenTurns(StepValue()); return false;
    case 12: {
        // -1 means that no load was started, so there is nothing to wait for.
        if (game_work.sync_code != -1 && gDataLoadSync(game_work.sync_code)) return false;
        SlgUnit_CreateReserveUnitGroup();
        // 0 carries on with the battle, 1 is a victory and 2 a defeat. With any other answer the
        // step stays at 12, so the creation call above runs again next frame too.
        switch (SlgGame_CheckResult()) {
        case 0: StepSetValue(11); break;
        case 1: StepSetValue(15); break;
        case 2: StepSetValue(19); break;
        default: break;   // checked again next frame
        }
        return false;
    }
    case 13:
        if (!SlgUnit_IsWaitAutoCreate() || !SlgSound_IsEnemyVoiceDataTransEnd()) return false;
        game_work.turn_prim = SlgTurn_GetCurrentTurn();
        // A negative index means no unit is due yet; the step repeats and asks for the current
        // turn again. Step 14 relies on this check and passes the index on unchecked.
        if (game_work.turn_prim->unit_index < 0) return false;
        if (Flag(FLAG_ALT_BGM)) SlgSound_ChangeBGM(1, -1, 0.5f);
        StepSetValue(gGameIsContinue() ? 26 : 14);
        return false;
    case 14:
        // Runs the unit's turn over many frames. Break and retry requests only set bits in
        // game_work.flag and take effect here, once the turn reports its end; if both are set,
        // break wins.
        if (!SlgPTurn_Exec(game_work.turn_prim->unit_index)) return false;
        if (game_work.flag & SLG_GAME_FLAG_BREAK) {
            StepSetValue(24);
            SlgGame_SetMode(SLG_GAME_MODE_BREAK);
        } else if (game_work.flag & SLG_GAME_FLAG_RETRY) {
            ReturnStartSnapshot(SlgChara_ReturnRetryData);
            gGameSetNeverGiveupMode(1);
            if (Flag(FLAG_HENSEI_END)) gGameSetNoBSetupMode(1);
            StepSetValue(21);
            SlgGame_SetMode(SLG_GAME_MODE_NONE);
        } else {
            // The flag lasts for the rest of this frame, so the map scene and the battle tasks can
            // see it. Slg_GameMain lowers it at the start of the next call.
            SlgTurn_SetTurnEndFlag(1);
            StepSetValue(10);
        }
        return false;
    case 15:
        gFlagSetValue(FLAG_WON, 1);
        SlgStage_SetClearFlag(SlgGameWork_GetStageID(), 1);
        EventCheckAll(0);
        StepSetValue(16);
        return true;
    case 16:
        // Only a running event holds the step; any other answer, a mode change included, goes on
        // to the result.
        if (gEventCheck(1) == EVN_BUSY) return false;
        SlgGame_SetMode(SLG_GAME_MODE_RESULT);
        SlgMap_SetGridDispLockSwitch(1);
        StepSetValue(17);
        // Steps 16 and 17 both test this flag, so the result screen's init, main and quit calls
        // stay together. When it is skipped, the game data is still updated in step 17.
        if (!Flag(FLAG_SKIP_RESULT)) {
            // An event may have left the screen dark. In that case the field and units are hidden
            // before the fade-in, so that the result appears without them.
            if (zuGraphicIsFadeoutEnd()) {
                SlgGame_SupprtItemDispSwitch(0);
                zuGraphicFadeinTime(0.5f);
            }
            SlgResultInit();
            game_work.sound_task = SlgSound_ChangeBGM(2, BGM_RESULT, 0.5f);
        }
        return false;
    case 17:
        if (!Flag(FLAG_SKIP_RESULT)) {
            if (SlgTask_IsRunning(game_work.sound_task)) return false;
            game_work.sound_task = nullptr;
            if (!SlgResultMain()) return false;
            SlgSound_StopBGMByID(BGM_RESULT, 0.5f);
            SlgResultQuit();
        }
        SlgGameWork_UpdateGameData();
        gFlagSetValue(FLAG_RESULT_SHOWN, 1);
        StepNextValue();
        return false;
    case 18:
        if (gEventCheck(1) == EVN_BUSY) {
            // Step 17 raised this flag; it is lowered again while a closing event runs. The event
            // also sets is_end_event, so that step 21 respects a fade it has begun.
            gFlagSetValue(FLAG_RESULT_SHOWN, 0);
            game_work.is_end_event = 1;
            return false;
        }
        StepSetValue(21);
        return false;
    case 19:
        SlgGame_SetMode(SLG_GAME_MODE_GAMEOVER);
        StepNextValue();
        return false;
    case 20:
        ReturnStartSnapshot(SlgChara_ReturnBackupData);
        if (Flag(FLAG_HENSEI_END)) gGameSetNoBSetupMode(1);
        gEventSetGameOver();
        // Besides keeping the stage id in _slg_game_quit, this stops step 21 from resetting the
        // reserved music.
        game_work.is_gameover = 1;
        StepNextValue();
        return false;
    case 21:
        // The fade is left out only when a closing event has already begun or finished one.
        // Starting it again would play a second fade over a screen that is dark or darkening.
        if (!(game_work.is_end_event && (zuGraphicIsFadeoutNow() || zuGraphicIsFadeoutEnd())))
            zuGraphicFadeoutTime(1.0f, 0, 0, 0, 0);
        if (gGameIsModeChange() != GMODE_SIMULATION) {
            if (!game_work.is_gameover && !(game_work.flag & SLG_GAME_FLAG_RETRY)) SlgSound_SetReserveBGM(0, 0);
            SlgSound_ExitSimulation();
        }
        StepNextValue();
        return false;
    case 22:
        // Voice transfers and music changes have to finish first, because step 23 shuts down the
        // systems they belong to.
        if (!SlgSound_IsEnemyVoiceDataTransEnd() || SlgSound_IsBgmChanging()) return false;
        gEventCheck(0);
        StepNextValue();
        return false;
    case 23:
        // Teardown waits for the end of the fade, so the field does not vanish in view. The step
        // value then returns to 0, so the next call begins a new battle.
        if (zuGraphicIsFadeoutNow()) return false;
        _slg_game_quit();
        SlgGame_DataInit(0);
        gDraw3DStop();
        StepSetValue(0);
        *finished = 1;
        return false;
    case 24:
        gEventSetInterruption();
        StepSetValue(21);
        return false;
    case 25:
        SlgGame_DataResume();
        SlgUnit_ResumeData();
        SlgGrid_ResumeData();
        SlgAIData_ResumeData();
        SlgAI_ResumeData();
        SlgGame_SetMode(SLG_GAME_MODE_BATTLE);
        SlgGameWork_LoadData();
        SlgGameWork_ResumeData();
        SlgCursor_ResumeData();
        SlgCamera_ResumeData();
        SlgTurn_ResumeData();
        SlgPTurn_ResumeReserve();
        // Cursor and camera control are withheld from the player until the resume wait is cleared.
        // The path from here is 9, 13 and then 26, which gives both back.
        SlgCursor_DispSwitch(0);
        SlgCamera_SetUserMode(0);
        SlgGame_SetResumeWait(1);
        SlgGame_SupprtItemDispSwitch(1);
        SlgSound_CallMapSE(2);
        StepSetValue(9);
        return false;
    case 26:
        if (SlgGame_IsResumeWait()) return false;
        SlgCursor_DispSwitch(1);
        SlgCamera_SetUserMode(1);
        // Steps 9 and 13 choose their way by the continue mode, so it may be cleared only now that
        // both are behind. Later turns then go from 13 directly to 14.
        gGameSetContinueMode(0);
        StepSetValue(14);
        return true;
    case 27:
        if (!SlgTutorial_CheckMain()) return false;
        StepSetValue(9);
        StartTurns();
        SlgSound_CallMapSE(2);
        return false;
    default: return false;
    }
}

}  // namespace

// The step value belongs to a level of its own between StepLowerLevel and StepUpperLevel, so the
// caller's step is untouched; the function must not return between the two. Steps run first, then
// the map scene, then the battle tasks, so a task started by a step can already run in the same
// frame. Returns 1 in the frame in which step 23 has torn the battle down.
int Slg_GameMain() {
    StepLowerLevel();
    SlgTurn_SetTurnEndFlag(0);
    int finished = 0;
    while (RunStep(&finished)) {
    }
    gMapSceneUpdate();
    SlgTask_Exec();
    StepUpperLevel();
    return finished;
}

void SlgGame_ChangeMode(int mode) { game_work.current_mode = static_cast<short>(mode); }
void SlgGame_SetMode(int mode) { game_work.current_mode = static_cast<short>(mode); }
int SlgGame_GetMode() { return game_work.current_mode; }
void SlgGame_SetBreak() { game_work.flag |= SLG_GAME_FLAG_BREAK; }
void SlgGame_SetRetry() { game_work.flag |= SLG_GAME_FLAG_RETRY; }
void SlgGame_SetResumeWait(int onoff) {
    if (onoff) game_work.flag |= SLG_GAME_FLAG_RESUME_WAIT;
    else game_work.flag &= static_cast<u_short>(~SLG_GAME_FLAG_RESUME_WAIT);
}
int SlgGame_IsResumeWait() { return game_work.flag & SLG_GAME_FLAG_RESUME_WAIT ? 1 : 0; }

void SlgGame_ChangeEventMode() {
    SlgCursor_DispSwitch(0);
    SlgUnit_SetShadowColorAll(1);
}
// Undoes only the shadow colour of the event mode. The cursor stays hidden until someone switches
// it on again.
void SlgGame_ChangeBattleMode() { SlgUnit_SetShadowColorAll(0); }
int SlgGame_IsHenseiEnd() { return gFlagGetValue(FLAG_HENSEI_END); }

void SlgGame_SupprtItemDispSwitch(int onoff) {
    SlgStage_ResultAreaDispSwitch(onoff);
    SlgMap_SetGridDispSwitch(onoff);
    SlgUnit_DispSwitchAll(onoff);
    // The shadow switch works the other way round: showing the field passes 0, the value that
    // SlgGame_ChangeBattleMode uses.
    SlgUnit_SetShadowColorAll(!onoff);
}

void SlgGame_SetEndEventFlag(int value) { game_work.is_end_event = static_cast<u_char>(value); }

void SlgGame_DataInit(int) {
    // Covers the character ids 0 to 142.
    for (int id = 0; id < CHARA_MAX; ++id) SlgChara_InitGameData(id);
}
void SlgGame_DataResume() {}
