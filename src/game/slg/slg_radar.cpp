#include "src/game/slg/slg_radar.h"

int SlgRadar_GetDisplayFlag() { return 0; }
