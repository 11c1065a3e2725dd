#include "src/game/g_mode.h"

#include "src/game/g_main.h"
#include "src/sys/s_step.h"

namespace {

// A mode that takes up its request in its first step and then runs on.
int run_on() {
    StepLowerLevel();
    if (StepValue() == 0) {
        gGameModeChangeEnd();
        StepNextValue();
    }
    StepUpperLevel();
    return GMODE_STAT_NOTHING;
}

}  // namespace

int gGameDummy() { return GMODE_STAT_MODECHANGE; }
int gGamePlayInit() { return run_on(); }
int gGamePlayQuit() { return run_on(); }
int gGameChapterTitle() { return run_on(); }
int gGameSimulation() { return run_on(); }
int gGameWorldMap() { return run_on(); }
int gGameMovieEvent() { return run_on(); }
int gGameEnding() { return run_on(); }
int gGameOverCall() { return run_on(); }
int gGameMovie() { return run_on(); }
