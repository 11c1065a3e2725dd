#include "src/game/slg/mc/slg_mc_step.h"

// Filled in with the battle card steps.
int SlgMcStepSuspendResumeMain(int) { return 1; }
int SlgMcStepSaveLoadMain(int, int, int) { return 1; }
int SlgMcStepBootMain() { return 1; }
