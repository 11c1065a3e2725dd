/*
 * Drives the whole game through nested step machines: gMain goes through boot, logo, demo and
 * title into play, and gGamePlayable calls the current mode's function once per frame. The shared
 * game_work carries the start mode, the way back and the mode requests. A mode requests its
 * successor and then reports that it has finished; only then is the request committed. The request
 * stays pending until gGameModeChangeEnd clears it.
 */
#include "src/game/g_main.h"

#include "platform/ee/ee_printf.h"
#include "src/game/g_mode.h"
#include "src/game/g_timer.h"
#include "src/game/g_title.h"
#include "src/game/menu/menu_window.h"
#include "src/game/menu/menu_window_tex.h"
#include "src/game/slg/slg_main.h"
#include "src/game/slg/slg_setting.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"

namespace {

constexpr int RESET_DISABLED_BY_SYSTEM = 0;

// Kept consecutive because gMain moves on with StepNextValue, from the title straight into play
// for instance.
enum { GAME_INIT = 0, GAME_LOGO = 1, GAME_DEMO = 2, GAME_TITLE = 3, GAME_PLAYABLE = 4 };
enum { PLAY_STEP_INIT = 0, PLAY_STEP_EXEC = 1, PLAY_STEP_QUIT = 2 };

GameWork game_work;

// Indexed by GMODE, so the order must match that enum.
int (*const func[GMODE_MAX])() = {
    gGameDummy,      gGamePlayInit, gGamePlayQuit,   gGameChapterTitle, gGameSimulation,
    gGameWorldMap,   gGameMovieEvent, gGameEnding,   gGameOverCall,     gGameMovie,
};

// bit is a mask, not a position: clearing 4 in flags 5 leaves 1.
void set_bit(s16* flags, int bit, int on) {
    if (on)
        *flags = static_cast<s16>(*flags | bit);
    else
        *flags = static_cast<s16>(*flags & ~bit);
}

}  // namespace

int gMain() {
    StepLowerLevel();
    switch (StepValue()) {
        case GAME_INIT:
            if (gGameInit()) StepNextValue();
            break;
        case GAME_LOGO:
            if (gGameLogo()) StepNextValue();
            break;
        case GAME_DEMO:
            if (gGameDemo()) StepNextValue();
            break;
        case GAME_TITLE:
            // A result of 0 keeps the title running. The three ways into play differ only in the
            // start mode, which is left in game_work for the modes to read.
            switch (gGameTitle()) {
                case 1:
                    StepSetValue(GAME_DEMO);
                    break;
                case 2:
                    game_work.start_mode = START_MODE_NEWGAME;
                    StepNextValue();
                    break;
                case 3:
                    game_work.start_mode = START_MODE_CONTINUE;
                    StepNextValue();
                    break;
                case 4:
                    game_work.start_mode = START_MODE_LOAD;
                    StepNextValue();
                    break;
            }
            break;
        case GAME_PLAYABLE:
            switch (gGamePlayable()) {
                case BACK_TO_DEMO:
                    StepSetValue(GAME_DEMO);
                    break;
                case BACK_TO_TITLE:
                    StepSetValue(GAME_TITLE);
                    break;
            }
            break;
    }
    StepUpperLevel();
    return 0;
}

int gGameInit() {
    int done = 0;
    StepLowerLevel();
    // The first call sets everything up and starts the load; later calls only wait for it, so the
    // earliest success is on the second call.
    if (StepValue() == 0) {
        SetResetDisableBy(RESET_DISABLED_BY_SYSTEM, 1);
        ResetFuncAttach(gGameQuitSub);
        zuGraphicFadeInit();
        gGraphicFadeInit();
        gSetClearColor(0, 0, 0, 0);
        game_work = {};
        SlgSettingInit();
        MenuWindowSystemInit();
        MenuWindowTexInit();
        SlgMain_DataLoad();
        StepNextValue();
    } else if (!gDataIsLoading()) {
        done = 1;
    }
    StepUpperLevel();
    return done;
}

// Undoes gGameInit, releasing in the reverse order of setup. It detaches itself first; the next
// gGameInit attaches it again.
void gGameQuitSub() {
    ResetFuncDetach(gGameQuitSub);
    SetResetDisableBy(RESET_DISABLED_BY_SYSTEM, 1);
    SlgMain_DataFree();
    MenuWindowTexQuit();
    MenuWindowSystemQuit();
}

int gGamePlayable() {
    int result = 0;
    StepLowerLevel();
    // Reset is allowed from here until play quits. The old requests are cleared before GMODE_INIT
    // is requested, as a pending one would block it. The step is read again below, so the first
    // mode call comes in this same frame.
    if (StepValue() == PLAY_STEP_INIT) {
        SetResetDisableBy(RESET_DISABLED_BY_SYSTEM, 0);
        game_work.back_to = BACK_TO_DEMO;
        gGameModeInit();
        gGameModeChange(GMODE_INIT);
        StepSetValue(PLAY_STEP_EXEC);
    }
    switch (StepValue()) {
        case PLAY_STEP_EXEC: {
            // Only committed requests inside the table become current.
            int stat = func[game_work.current_mode]();
            if (stat == GMODE_STAT_MODECHANGE) {
                gSetIPF(2);
                gGameModeChangeCurrentMode();
                // Setting the step again clears every deeper level, so the
                // mode now current starts at its first step next frame.
                StepSetValue(PLAY_STEP_EXEC);
            } else if (stat == GMODE_STAT_QUIT) {
                // Takes effect on the next call, which returns back_to; this one still returns 0.
                StepSetValue(PLAY_STEP_QUIT);
            }
            gGameTimerAdd();
            break;
        }
        case PLAY_STEP_QUIT:
            SetResetDisableBy(RESET_DISABLED_BY_SYSTEM, 1);
            result = game_work.back_to;
            break;
    }
    StepUpperLevel();
    return result;
}

void gGameModeInit() {
    game_work.current_mode = GMODE_NONE;
    game_work.prev_mode = GMODE_NONE;
    game_work.next_mode = GMODE_NONE;
}

int gGameModeGetCurrentMode() { return game_work.current_mode; }

void gGameModeChange(int mode) {
    if (game_work.next_mode < 1) game_work.next_mode = static_cast<s16>(mode);
}

// Using up prev_mode stops a second step back before the change. With current 5 and prev 4 this
// requests 4, and the commit then makes 4 current and 5 the previous mode, so going back again
// returns to 5.
void gGameModeBack() {
    if (game_work.prev_mode != GMODE_NONE && game_work.next_mode < 1) {
        game_work.next_mode = game_work.prev_mode;
        game_work.prev_mode = GMODE_NONE;
    }
}

// Gives the requested mode's number, not just 0 or 1, and still does so after the commit until
// gGameModeChangeEnd.
int gGameIsModeChange() { return game_work.next_mode; }

void gGameModeChangeCurrentMode() {
    // A mode that finishes with nothing requested (or a request outside the
    // table) would commit the empty mode, which finishes every frame and so
    // never leaves play: it restarts instead.
    if (game_work.next_mode < 1 || game_work.next_mode >= GMODE_MAX) {
        scePrintf("gGameModeChangeCurrentMode: mode %d finished with request %d; restarting it\n",
                  game_work.current_mode, game_work.next_mode);
        return;
    }
    // A request for the current mode leaves prev_mode alone; the mode simply restarts when
    // gGamePlayable sets its step again.
    if (game_work.next_mode != game_work.current_mode) {
        game_work.prev_mode = game_work.current_mode;
        game_work.current_mode = game_work.next_mode;
    }
}

void gGameModeChangeEnd() { game_work.next_mode = GMODE_NONE; }

GameWork* gGameGetWork() { return &game_work; }

// Three independent switches share continue_flag. gGameInit clears them, but gGamePlayable does
// not, so they carry over from one play to the next unless a setter changes them.
void gGameSetContinueMode(int on) { set_bit(&game_work.continue_flag, 1, on); }
int gGameIsContinue() { return game_work.continue_flag & 1 ? 1 : 0; }
void gGameSetNeverGiveupMode(int on) { set_bit(&game_work.continue_flag, 2, on); }
int gGameIsNeverGiveup() { return game_work.continue_flag & 2 ? 1 : 0; }
void gGameSetNoBSetupMode(int on) { set_bit(&game_work.continue_flag, 4, on); }
int gGameIsNoBSetup() { return game_work.continue_flag & 4 ? 1 : 0; }
