#include "src/game/slg/slg_camera.h"

// Filled in with the battle camera.

void SlgCamera_SetMessageCamera(int) {}
void SlgCamera_StageIntroductionInit() {}
