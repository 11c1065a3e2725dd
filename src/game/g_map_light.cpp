#include "src/game/g_map_light.h"

void gMapLightApplyAllForChara() {}
