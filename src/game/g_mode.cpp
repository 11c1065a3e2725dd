/*
 * Runs the main modes of play as step machines: starting play, event movies, chapter titles,
 * battles, the world map, the ending, game over and the final teardown. A mode function is called
 * again and again, keeps its place in a step value between StepLowerLevel and StepUpperLevel, and
 * returns GMODE_STAT_NOTHING until it is done. gGamePlayInit sets up the systems and hands over to
 * a nested new-game, load or continue flow, which returns 0 while busy and 1 when finished. What
 * comes next travels separately from the return value: through gGameModeChange, back_to or
 * gEventCheck. gGamePlayQuit later undoes the setup, after pending loads have drained.
 */
#include "src/game/g_mode.h"

#include "src/game/g_2d.h"
#include "src/game/g_chapter.h"
#include "src/game/g_draw.h"
#include "src/game/g_epilogue.h"
#include "src/game/g_event.h"
#include "src/game/g_event_data.h"
#include "src/game/g_event_dialog.h"
#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/g_gameover.h"
#include "src/game/g_main.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_map_sky.h"
#include "src/game/g_message.h"
#include "src/game/g_movie.h"
#include "src/game/g_now_loading.h"
#include "src/game/g_sound.h"
#include "src/game/g_timer.h"
#include "src/game/g_title.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/mc/slg_mc_step.h"
#include "src/game/slg/menu/slg_menu_option.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_main.h"
#include "src/game/slg/slg_setting.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_model.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"

namespace {

// Set by gGameEnding, and read by gGameMovieEvent to choose how a movie is played.
constexpr u_int FLAG_CLEARED = 85;
// One-shot request for a white screen after a movie; gGameMovieEvent clears it once it is used.
constexpr u_int FLAG_MOVIE_WHITE = 93;
// Holds a number rather than a yes or no: 1 for a fresh start, 25 after the ending.
// gGameChapterTitle shows the prologue when it is 1.
constexpr u_int FLAG_CHAPTER = 2048;
constexpr int START_EVENT = 6;
constexpr u_int DATA_NEWGAME_BG = 22;
constexpr int STATUS_SCRIPT_SLOT = 8;
constexpr int STREAM_CHANNELS = 3;

const OBJECT2D_TEXINFO tex = {17938, 0, 0, 640, 448};
const OBJECT2D_TEXINFO skip_mark = {17914, 0, 0, 96, 24};

// Kept outside gGamePlayQuit because the wait for the loader spans several calls.
int sync_code;
// Chosen in gGameMovieEvent's STEP_LOAD0 and still needed by its later steps, up to the freeing of
// the event's data.
int event_id;
// Countdown for the pause in gGameEnding; set just before the wait begins.
float timer;

// Draws a full-colour textured quad at once with a pooled 2D object.
void draw_tex(const OBJECT2D_TEXINFO* t, int x, int y, int w, int h, sceVif1Packet* pk) {
    // With no object left in the pool the quad is skipped for this call, so callers must not
    // depend on it being drawn.
    OBJECT2D_W* obj = gObject2d_SearchWork();
    if (!obj) return;
    gObject2d_SetTexInfo(obj, t);
    gObject2d_SetTextureBe(obj, 1);
    gObject2d_SetDrawPosType(obj, 0);
    gObject2d_SetPosXYZWH(obj, x, y, 0, static_cast<float>(w), static_cast<float>(h));
    // On the GS 128 stands for 1.0 in colour modulation and in alpha, so the texture keeps its own
    // colours; 255 would brighten it.
    gObject2d_SetColRGBA(obj, 128, 128, 128, 128);
    // A caller that is building its own packet gets the quad appended there; with null it is drawn
    // straight away.
    if (pk)
        gObject2d_MakePacket(obj, pk);
    else
        gObject2d_Draw(obj);
    // The object serves this one draw only, so it is cleared on both paths.
    gObject2d_ClearWork(obj);
}

// The destination is written before the quit is requested. gGamePlayInit recognises an abandoned
// start by the GMODE_QUIT requested here.
void request_quit_to_title() {
    gGameGetWork()->back_to = BACK_TO_TITLE;
    gGameModeChange(GMODE_QUIT);
}

}  // namespace

int gGameDummy() { return GMODE_STAT_MODECHANGE; }

// Brings play up in stages: system setup, then game data once loading is idle, then the start flow
// picked by start_mode, then the battle data. The start flows report only that they are finished;
// whether the player backed out is read from the requested mode.
int gGamePlayInit() {
    enum { STEP_INIT, STEP_WAIT, STEP_NEWGAME, STEP_LOAD, STEP_CONTINUE, STEP_START, STEP_START_WAIT };
    int result = GMODE_STAT_NOTHING;
    StepLowerLevel();
    switch (StepValue()) {
        case STEP_INIT:
            gGameModeChangeEnd();
            // Pairs with the detach at the top of gGamePlayQuitSub.
            ResetFuncAttach(gGamePlayQuitSub);
            gSetIPF(2);
            zuGraphicFadeInit();
            gGameTimerInit();
            gMapSceneInit();
            gMapSkyInit();
            gMessageInit();
            gFlagInit();
            gEventInit();
            gEventSubInit();
            gEventDialogInit();
            MenuWindowSystemSet();
            StepNextValue();
            break;
        case STEP_WAIT:
            // Breaking without touching the step makes the next call test the same condition
            // again. The other loading waits in these modes work the same way.
            if (gDataIsLoading()) break;
            SlgMain_Init();
            SlgMain_NewGameInit();
            SlgWmap_DataInit();
            SlgMenu_InitTitlebar();
            switch (gGameGetWork()->start_mode) {
                case START_MODE_CONTINUE: StepSetValue(STEP_CONTINUE); break;
                case START_MODE_LOAD: StepSetValue(STEP_LOAD); break;
                // Any start mode other than continue or load begins a new game.
                default: StepSetValue(STEP_NEWGAME); break;
            }
            break;
        case STEP_NEWGAME:
            if (gGameNewGame()) StepSetValue(STEP_START);
            break;
        case STEP_LOAD:
            if (gGameLoad()) StepSetValue(STEP_START);
            break;
        case STEP_CONTINUE:
            if (gGameContinue()) StepSetValue(STEP_START);
            break;
        case STEP_START:
            // An abandoned start path leaves play without the battle data.
            if (gGameIsModeChange() == GMODE_QUIT) {
                result = GMODE_STAT_MODECHANGE;
                break;
            }
            // Only starts the loading; SlgMain_Init2 has to wait for the next step, when the
            // loader is idle.
            SlgMain_DataLoad2();
            StepNextValue();
            break;
        case STEP_START_WAIT:
            if (gDataIsLoading()) break;
            SlgMain_Init2();
            result = GMODE_STAT_MODECHANGE;
            break;
    }
    StepUpperLevel();
    return result;
}

// Runs the inherit screen, then the options, then queues the opening event. Backing out of the
// inherit screen leads to the title instead. It returns 1 in both cases.
int gGameNewGame() {
    enum { START_INIT, START_LOAD, START_MAIN, START_OPTION, START_QUIT, START_QUIT2 };
    int result = 0;
    StepLowerLevel();
    // Handled outside the switch, so the first call goes straight on to START_LOAD and tests the
    // loader at once. Several modes below start the same way.
    if (StepValue() == START_INIT) {
        gGameModeChangeEnd();
        SlgSavedataInit();
        SlgSettingInit();
        gDataLoad(FK_DAR, 0, DATA_NEWGAME_BG);
        StepNextValue();
    }
    switch (StepValue()) {
        case START_LOAD:
            if (gDataIsLoading()) break;
            // The background task stays registered through the inherit and option screens, until
            // the quit steps delete it with the same arguments.
            gTaskAdd(TID_2D, TLV_2D_1, gGameNewGameBGDraw, nullptr);
            zuGraphicFadeinTime(0.5f);
            StepNextValue();
            break;
        case START_MAIN:
            // 1 abandons the start and 2 moves on to the options; any other result keeps this step
            // running.
            switch (SlgMcStepInheritMain()) {
                case 1:
                    zuGraphicFadeoutTime(0.5f, 0, 0, 0, 0);
                    StepSetValue(START_QUIT2);
                    break;
                case 2:
                    SlgMenu_Option_Init();
                    SlgMenu_Option_SetType(1);
                    zuGraphicFadeinTime(0.5f);
                    StepSetValue(START_OPTION);
                    break;
            }
            break;
        case START_OPTION:
            if (SlgMenu_Option()) {
                gDraw2DPause();
                gNowLoadingDisp(0);
                StepSetValue(START_QUIT);
            }
            break;
        case START_QUIT:
        case START_QUIT2:
            // Only the way back to the title waits for the fade-out. The path from the options
            // goes on at once, with the loading display already requested.
            if (StepValue() == START_QUIT2 && !zuGraphicIsFadeoutEnd()) break;
            // The task is removed before its data is freed, so the background cannot be drawn
            // after the data is gone.
            gTaskDel(TID_2D, TLV_2D_1, gGameNewGameBGDraw, nullptr);
            gDataFree(DATA_NEWGAME_BG);
            if (StepValue() == START_QUIT) {
                gGameSetStartEvent();
            } else {
                request_quit_to_title();
            }
            result = 1;
            break;
    }
    StepUpperLevel();
    return result;
}

// Task callback that ignores its argument. The null packet makes draw_tex draw immediately, over
// the full 640 by 448 screen.
int gGameNewGameBGDraw(void*) {
    draw_tex(&tex, 0, 0, 640, 448, nullptr);
    return 0;
}

// Resumes a suspended battle. Result 1 of the memory card step leads to the title; result 2
// updates the settings and goes to the battle mode.
int gGameContinue() {
    enum { CONT_INIT, CONT_MAIN, CONT_QUIT, CONT_QUIT2 };
    int result = 0;
    StepLowerLevel();
    switch (StepValue()) {
        case CONT_INIT:
            gGameModeChangeEnd();
            StepNextValue();
            break;
        case CONT_MAIN:
            switch (SlgMcStepSuspendResumeMain(0)) {
                case 1: StepSetValue(CONT_QUIT2); break;
                case 2:
                    SlgSettingUpdate();
                    StepSetValue(CONT_QUIT);
                    break;
            }
            break;
        case CONT_QUIT:
            gNowLoadingDisp(0);
            // Set before the battle mode is requested, so the mark is in place when that mode
            // starts.
            gGameSetContinueMode(1);
            gGameModeChange(GMODE_SIMULATION);
            result = 1;
            break;
        case CONT_QUIT2:
            request_quit_to_title();
            result = 1;
            break;
    }
    StepUpperLevel();
    return result;
}

// The memory card step decides the way out: 1 goes to the title, 2 to the world map, 3 to the
// opening event. The settings are updated for 2 and 3 only.
int gGameLoad() {
    enum { LOAD_INIT, LOAD_MAIN, LOAD_QUIT, LOAD_QUIT2, LOAD_QUIT3 };
    int result = 0;
    StepLowerLevel();
    switch (StepValue()) {
        case LOAD_INIT:
            gGameModeChangeEnd();
            StepNextValue();
            break;
        case LOAD_MAIN:
            switch (SlgMcStepSaveLoadMain(0, 1, 1)) {
                case 1: StepSetValue(LOAD_QUIT2); break;
                case 2:
                    SlgSettingUpdate();
                    StepSetValue(LOAD_QUIT);
                    break;
                case 3:
                    SlgSettingUpdate();
                    StepSetValue(LOAD_QUIT3);
                    break;
            }
            break;
        case LOAD_QUIT:
            // A loaded game always resumes on the world map.
            gGameModeChange(GMODE_WORLDMAP);
            result = 1;
            break;
        case LOAD_QUIT2:
            request_quit_to_title();
            result = 1;
            break;
        case LOAD_QUIT3:
            // A cleared game restarts from the beginning.
            gGameSetStartEvent();
            result = 1;
            break;
    }
    StepUpperLevel();
    return result;
}

// The chapter is set before the event is queued and checked, so whatever the event starts already
// sees chapter 1. Both callers ignore the returned value.
int gGameSetStartEvent() {
    gFlagSetValue(FLAG_CHAPTER, 1);
    gEventLoadEventID(START_EVENT);
    return gEventCheck(0);
}

// Frees the battle data, waits for the loader, then tears everything down. The order matters:
// SlgMain_Quit2 may run only after the sync point taken behind the free requests has passed.
int gGamePlayQuit() {
    enum { STEP_INIT, STEP_WAIT, STEP_QUIT };
    int result = GMODE_STAT_NOTHING;
    StepLowerLevel();
    if (StepValue() == STEP_INIT) {
        SlgMain_DataFree2();
        sync_code = gDataLoadSyncSet(0);
        StepNextValue();
    } else {
        if (StepValue() == STEP_WAIT) {
            // A negative sync code means there is nothing to wait for, so the teardown goes ahead
            // at once.
            if (sync_code >= 0 && gDataLoadSync(sync_code)) {
                // This early return needs its own StepUpperLevel; without it the step level would
                // sink by one on every waiting call.
                StepUpperLevel();
                return GMODE_STAT_NOTHING;
            }
            SlgMain_Quit2();
            StepNextValue();
        }
        gGamePlayQuitSub();
        // The step is wound back so that the next quit starts again with freeing the data.
        StepSetValue(STEP_INIT);
        result = GMODE_STAT_QUIT;
    }
    StepUpperLevel();
    return result;
}

// Shuts the systems down largely in the reverse order of gGamePlayInit, from the dialogs back to
// the map scene. It runs both at the end of gGamePlayQuit and as an attached reset function, so it
// must not rely on the step values.
void gGamePlayQuitSub() {
    ResetFuncDetach(gGamePlayQuitSub);
    gGameModeChangeEnd();
    gEventFreeChapterScript();
    SlgMain_Quit();
    gEventDialogQuit();
    gEventSubQuit();
    gEventQuit();
    gFlagQuit();
    gMessageQuit();
    gMapSkyRelease();
    gMapSceneRelease();
    SlgSettingInit();
}

int gGameMovie() {
    gGameModeChangeEnd();
    gGameModeBack();
    return GMODE_STAT_MODECHANGE;
}

// Only starts the fades and returns; gMainMovieEventStreamIsBusy tells when the channels have
// fallen silent.
void gMainMovieEventStreamStop() {
    for (int ch = 0; ch < STREAM_CHANNELS; ch++)
        if (gSoundStreamIsPlaying(ch)) gSoundStreamFadeout(ch);
}

int gMainMovieEventStreamIsBusy() {
    for (int ch = 0; ch < STREAM_CHANNELS; ch++)
        if (gSoundStreamIsPlaying(ch)) return 1;
    return 0;
}

// Appends the skip mark to the packet it is handed. It is registered only once FLAG_CLEARED is
// set, so a first playthrough does not show it.
void gGameMovieEventCallback(sceVif1Packet* packet, int) { draw_tex(&skip_mark, 16, 16, 96, 24, packet); }

// Loads the chapter script, then the event's data, plays the movie and lets gEventCheck pick what
// follows. The script must be in place before the movie's event ID is asked for, which is why
// there are two loading steps.
int gGameMovieEvent() {
    enum { STEP_INIT, STEP_LOAD0, STEP_LOAD1, STEP_MAIN, STEP_QUIT };
    int result = GMODE_STAT_NOTHING;
    StepLowerLevel();
    if (StepValue() == STEP_INIT) {
        gGameModeChangeEnd();
        gEventExitLoadEvent();
        gEventLoadChapterScript();
        gMainMovieEventStreamStop();
        StepNextValue();
    }
    switch (StepValue()) {
        case STEP_LOAD0:
            if (gDataIsLoading()) break;
            gEventSetChapterScript();
            event_id = gEventGetMovieEventID();
            gEventDataLoad(event_id);
            StepNextValue();
            break;
        case STEP_LOAD1:
            // Also waits for the streams faded out in STEP_INIT, so the movie does not start over
            // their sound.
            if (gDataIsLoading() || gMainMovieEventStreamIsBusy()) break;
            // An event without info skips both its status script and its start flag, but its movie
            // is still played.
            if (EVENT_INFO* info = gEventInfoGetInfoPointer(event_id)) {
                const u8* list = static_cast<const u8*>(DarDataAddress(info->status_evb));
                // A missing script is passed as null with size 0, and DarDataSize is not asked
                // about it.
                gEventSetScriptListData(STATUS_SCRIPT_SLOT, list, list ? DarDataSize(info->status_evb) : 0);
                gFlagSetValue(info->start_flag, 1);
            }
            gEventEnterEvent();
            // Switched on one step before the movie and off again right after gMovieMain.
            gGraphicModeSetMovieMode(1);
            StepNextValue();
            break;
        case STEP_MAIN:
            gMovieSetID(gEventDataGetMovieID(event_id));
            if (gFlagGetValue(FLAG_CLEARED) == 0) {
                gMovieSetPlayMode(MOVIE_MODE_EVENT);
            } else {
                gMovieSetPlayMode(MOVIE_MODE_EVENT2);
                gMovieSetCallbackFunc(gGameMovieEventCallback);
            }
            // The whole movie runs inside this one call: the lines below already treat it as over
            // and free its data.
            gMovieMain();
            gGraphicModeSetMovieMode(0);
            if (gFlagGetValue(FLAG_MOVIE_WHITE)) {
                gFlagSetValue(FLAG_MOVIE_WHITE, 0);
                // A fade time of zero covers the screen at once, in white here and in black
                // otherwise, so the picture does not return between the movie and the next mode.
                zuGraphicFadeoutTime(0.0f, 0, 255, 255, 255);
            } else {
                zuGraphicFadeoutTime(0.0f, 0, 0, 0, 0);
            }
            zuGraphicSetFadeRate(0.0f);
            gEventExitEvent();
            gEventDataFree(event_id);
            StepNextValue();
            break;
        case STEP_QUIT:
            gEventCheck(0);
            result = GMODE_STAT_MODECHANGE;
            break;
    }
    StepUpperLevel();
    return result;
}

// Shows the prologue for chapter 1 and the chapter title for any other, after the chapter script
// has been loaded and set.
int gGameChapterTitle() {
    enum { STEP_INIT, STEP_LOAD, STEP_PROLOGUE, STEP_CHAPTER, STEP_QUIT };
    int result = GMODE_STAT_NOTHING;
    StepLowerLevel();
    if (StepValue() == STEP_INIT) {
        gGameModeChangeEnd();
        gEventExitLoadEvent();
        gEventLoadChapterScript();
        StepNextValue();
    }
    switch (StepValue()) {
        case STEP_LOAD:
            if (gDataIsLoading()) break;
            gEventSetChapterScript();
            StepSetValue(gFlagGetValue(FLAG_CHAPTER) == 1 ? STEP_PROLOGUE : STEP_CHAPTER);
            break;
        case STEP_PROLOGUE:
            if (gPrologueNarration()) StepSetValue(STEP_QUIT);
            break;
        case STEP_CHAPTER:
            if (gChapterTitle()) StepSetValue(STEP_QUIT);
            break;
        case STEP_QUIT:
            // The event's result dialogs (members, items, money) are shown
            // before the mode it asked for is taken.
            if (gEventCheck(0) == 1) break;
            result = GMODE_STAT_MODECHANGE;
            break;
    }
    StepUpperLevel();
    return result;
}

// Prepares the script, unit models and stage, then runs SlgMain_Exec until it returns nonzero.
int gGameSimulation() {
    enum { STEP_INIT, STEP_LOAD_WAIT, STEP_MAIN, STEP_EXIT_PRE, STEP_EXIT, STEP_EXIT_POST };
    int result = GMODE_STAT_NOTHING;
    StepLowerLevel();
    if (StepValue() == STEP_INIT) {
        gGameModeChangeEnd();
        gEventLoadChapterScript();
        StepNextValue();
    }
    switch (StepValue()) {
        case STEP_LOAD_WAIT:
            if (gDataIsLoading()) break;
            gEventSetChapterScript();
            SlgUnit_ModelLoadAllPlayerUnit();
            // The stage is replaced only when an event asked for it, and the request is then ended
            // so it is not applied twice. A retry from gGameOverCall makes no such request, so it
            // keeps the stage already set.
            if (gEventIsSimulationChange()) {
                SlgGameWork_SetStageID(gEventGetSimulationStage());
                gEventEndSimulationChange();
            }
            StepSetValue(STEP_MAIN);
            break;
        case STEP_MAIN:
            if (SlgMain_Exec()) StepSetValue(STEP_EXIT_PRE);
            break;
        case STEP_EXIT_PRE:
        case STEP_EXIT:
            if (StepValue() == STEP_EXIT_PRE) {
                SlgUnit_ModelUnLockAll();
                StepNextValue();
            }
            // Coming from STEP_EXIT_PRE the step moves twice in one call, from 3 to 4 to 5, so
            // STEP_EXIT_POST runs on the next call.
            StepNextValue();   // one frame's pause
            break;
        case STEP_EXIT_POST:
            // A quit requested during the battle may not have gone through request_quit_to_title,
            // so the destination is filled in here.
            if (gGameIsModeChange() == GMODE_QUIT) gGameGetWork()->back_to = BACK_TO_TITLE;
            result = GMODE_STAT_MODECHANGE;
            break;
    }
    StepUpperLevel();
    return result;
}

// Same shape as gGameSimulation: load the script, apply a start type and place requested by an
// event, run the map, then clean up one call before reporting the mode change.
int gGameWorldMap() {
    enum { STEP_INIT, STEP_LOAD, STEP_MAIN, STEP_EXIT, STEP_EXIT_POST };
    int result = GMODE_STAT_NOTHING;
    StepLowerLevel();
    if (StepValue() == STEP_INIT) {
        gGameModeChangeEnd();
        gEventLoadChapterScript();
        StepNextValue();
    }
    switch (StepValue()) {
        case STEP_LOAD:
            if (gDataIsLoading()) break;
            gEventSetChapterScript();
            gGameWorldMapInit();
            // Both values must be set before the first SlgWmap_Main call; without a request the
            // earlier ones stay in force.
            if (gEventIsWorldMapChange()) {
                SlgWmap_SetStartType(gEventGetWorldMapStartType());
                SlgWmap_SetPlaceID(gEventGetWorldMapPlace());
                gEventEndWorldMapChange();
            }
            StepNextValue();
            break;
        case STEP_MAIN:
            if (SlgWmap_Main()) StepNextValue();
            break;
        case STEP_EXIT:
            gGameWorldMapQuit();
            StepNextValue();
            break;
        case STEP_EXIT_POST:
            result = GMODE_STAT_MODECHANGE;
            break;
    }
    StepUpperLevel();
    return result;
}

// Units are set up after the grid and released before it. The reset function is attached last,
// once there is something to release.
void gGameWorldMapInit() {
    SlgGrid_Init();
    SlgUnit_Init();
    ResetFuncAttach(gGameWorldMapQuit);
}

// Called from the exit step and also attached as a reset function; detaching first keeps it from
// being run a second time by a later reset.
void gGameWorldMapQuit() {
    ResetFuncDetach(gGameWorldMapQuit);
    SlgUnit_Quit();
    SlgGrid_Quit();
}

// Frees the battle data, plays the epilogue, marks the game as cleared, pauses, offers a save and
// returns to the title. The release follows the order of gGamePlayQuit: free, wait for the loader,
// then SlgMain_Quit2.
int gGameEnding() {
    enum { STEP_INIT, STEP_FREE, STEP_MAIN, STEP_SET, STEP_LOAD, STEP_WAIT, STEP_SAVE, STEP_QUIT };
    int result = GMODE_STAT_NOTHING;
    StepLowerLevel();
    switch (StepValue()) {
        case STEP_INIT:
            gGameModeChangeEnd();
            gEventFreeChapterScript();
            SlgMain_DataFree2();
            StepNextValue();
            break;
        case STEP_FREE:
            if (gDataIsLoading()) break;
            SlgMain_Quit2();
            StepNextValue();
            break;
        case STEP_MAIN:
            if (gEpilogueNarration()) StepNextValue();
            break;
        case STEP_SET:
            // Both flags are set well before STEP_SAVE, so they are already in place when the save
            // screen runs.
            gFlagSetValue(FLAG_CLEARED, 1);
            gFlagSetValue(FLAG_CHAPTER, 25);
            StepNextValue();
            break;
        case STEP_LOAD:
            if (gDataIsLoading()) break;
            timer = 2.0f;
            StepNextValue();
            break;
        case STEP_WAIT:
            // If gGetDT gave 0.5 per call, the timer would go 1.5, 1.0, 0.5, 0.0 and the fourth
            // call would move on, since zero no longer counts as waiting.
            timer -= gGetDT();
            if (timer > 0.0f) break;
            StepNextValue();
            break;
        case STEP_SAVE: {
            int r = SlgMcStepSaveLoadMain(2, 1, 1);
            // 0 means the save screen is still running. Any other result ends the step, but only 2
            // changes the title's initial selection.
            if (r == 0) break;
            if (r == 2) gGameTitleInitialSelection(4);
            StepNextValue();
            break;
        }
        case STEP_QUIT:
            request_quit_to_title();
            result = GMODE_STAT_MODECHANGE;
            break;
    }
    StepUpperLevel();
    return result;
}

// Stays on the game over screen until it returns one of the two choices, requests the matching
// mode, and reports the change on the next call.
int gGameOverCall() {
    enum { STEP_INIT, STEP_MAIN, STEP_QUIT };
    int result = GMODE_STAT_NOTHING;
    StepLowerLevel();
    if (StepValue() == STEP_INIT) {
        gGameModeChangeEnd();
        StepNextValue();
    }
    switch (StepValue()) {
        case STEP_MAIN:
            switch (gGameOver()) {
                case GAMEOVER_GIVE_UP:   // back to the demo
                    // Giving up clears both modes, so neither carries over into a later game.
                    // Unlike request_quit_to_title, this path leaves back_to as it stands.
                    gGameSetNeverGiveupMode(0);
                    gGameSetNoBSetupMode(0);
                    gGameModeChange(GMODE_QUIT);
                    StepNextValue();
                    break;
                case GAMEOVER_FIGHT_ON:   // retry the battle
                    // Switched on before the battle mode is requested, so the retried battle
                    // already starts with it.
                    gGameSetNeverGiveupMode(1);
                    gGameModeChange(GMODE_SIMULATION);
                    StepNextValue();
                    break;
            }
            break;
        case STEP_QUIT:
            result = GMODE_STAT_MODECHANGE;
            break;
    }
    StepUpperLevel();
    return result;
}
