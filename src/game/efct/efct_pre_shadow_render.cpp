#include "src/game/efct/efct_pre_shadow_render.h"

// Filled in with the effect render lists.
void EfctPreShadowRender() {}
