/*
 * Sets up the game's subsystems and runs one frame of them in a fixed order. gExecAll calls
 * MainStep, which leads from start-up into gMain, and then updates the scene, effects and sound.
 * The pause flag in l_work holds back only the scene part.
 */
#include "src/game/g_exec.h"

#include "platform/dma/libdma.h"
#include "src/game/efct/efct_control.h"
#include "src/game/g_cloth.h"
#include "src/game/g_eye.h"
#include "src/game/g_main.h"
#include "src/game/g_map_sky.h"
#include "src/game/g_now_loading.h"
#include "src/game/g_sound.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/map3d/anime.h"
#include "src/map3d/clani.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_step.h"
#include "zu/pad/zu_libpad.h"

namespace {

constexpr int RESET_DISABLED_BY_SYSTEM = 0;
constexpr int PAD_SETTLE_FRAMES = 60;
constexpr float ANIME_FPS = 29.97f;

enum { STEP_INIT = 0, STEP_START = 1, STEP_GAME = 2 };

struct ExecWork {
    int pause;
};

ExecWork l_work;

}  // namespace

void gExecInit() {
    zuAnime3dSetFPS(ANIME_FPS);
    ClusterAnimeSetFPS(ANIME_FPS);
    gClothInit();
    gEyeAnimeInit();
    gSoundInit();
    gNowLoadingInit();
    l_work.pause = 0;
}

// Shuts down in the reverse order of gExecInit.
void gExecQuit() {
    gNowLoadingQuit();
    gSoundQuit();
    gEyeAnimeQuit();
    gClothQuit();
}

void gExecAll() {
    gNowLoadingDraw();
    EfctControlWorkEarlyUpdate();
    MainStep();
    // Tested after MainStep, so a pause set during the game step already holds the scene in this
    // frame. MainStep itself keeps running while paused, and so can lift the pause.
    if (!l_work.pause) {
        SCExecFunctionAll();
        gMapSkyUpdate();
        SCExecDeleteAll();
        gEyeAnimeExec();
        gClothExec();
        SCAnimeMatrixUpdateAll();
    }
    EfctControlWorkUpdate();
    gSoundExec();
}

void MainStep() {
    EeDmaCtrlWrite(3);  // DMA on, cycle stealing on
    gApplyClearColor();
    zuAnime3dSetDT(gGetDT());
    ClusterAnimeSetDT(gGetDT());
    // Moves to the step level below for the switch. StepUpperLevel at the end must undo it, so the
    // cases leave by break and not by return.
    StepLowerLevel();
    switch (StepValue()) {
        case STEP_INIT:
            // Give the first controller time to settle before the game starts.
            if (zuPadGetStable(0) || StepTimer() >= PAD_SETTLE_FRAMES) StepNextValue();
            break;
        case STEP_START:
            SetResetDisableBy(RESET_DISABLED_BY_SYSTEM, 0);
            StepSetValue(STEP_GAME);
            break;
        case STEP_GAME:
            gMain();
            break;
    }
    StepUpperLevel();
}

void gExecPause() { l_work.pause = 1; }
void gExecStart() { l_work.pause = 0; }
int gExecIsPaused() { return l_work.pause; }
