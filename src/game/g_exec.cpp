#include "src/game/g_exec.h"

#include "platform/dma/libdma.h"
#include "src/game/g_main.h"
#include "src/game/sys/g_dt.h"
#include "src/map3d/anime.h"
#include "src/map3d/clani.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_step.h"
#include "zu/pad/zu_libpad.h"

// The update runs the game's main step machine, then the scene characters'
// per-frame functions, their release pass and their matrix copies; the sky,
// effect, cloth and sound updates around them come with their layers.

namespace {

int paused;

}  // namespace

void gExecInit() {
    zuAnime3dSetFPS(29.97f);
    ClusterAnimeSetFPS(29.97f);
}

void gExecAll() {
    MainStep();
    if (!paused) {
        SCExecFunctionAll();
        SCExecDeleteAll();
        SCAnimeMatrixUpdateAll();
    }
}

void gExecQuit() {}

void MainStep() {
    EeDmaCtrlWrite(3);  // DMA on, cycle stealing on
    zuAnime3dSetDT(gGetDT());
    ClusterAnimeSetDT(gGetDT());
    StepLowerLevel();
    switch (StepValue()) {
        case 0:
            // Give the first controller time to settle before the game starts.
            if (zuPadGetStable(0) || StepTimer() >= 60) StepNextValue();
            break;
        case 1:
            SetResetDisableBy(0, 0);
            StepNextValue();
            break;
        case 2:
            if (gMain()) StepNextValue();
            break;
        case 3:
            StepSetValue(2);
            break;
    }
    StepUpperLevel();
}

void gExecPause() { paused = 1; }
void gExecStart() { paused = 0; }
int gExecIsPaused() { return paused; }
