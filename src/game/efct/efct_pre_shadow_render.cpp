#include "src/game/efct/efct_pre_shadow_render.h"

void EfctPreShadowRender() {}
