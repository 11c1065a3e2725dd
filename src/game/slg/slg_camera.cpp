#include "src/game/slg/slg_camera.h"

void SlgCamera_StageIntroductionInit() {}
