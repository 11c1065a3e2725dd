#include "src/game/efct/efct_shadow_light.h"

// Filled in with the effect types.
int EfctShadowLightSetChara(EfctHeader*, int, int) { return 0; }
int EfctShadowLightResetChara(EfctHeader*, int, int) { return 0; }
