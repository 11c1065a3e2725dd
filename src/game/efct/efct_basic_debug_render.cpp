#include "src/game/efct/efct_basic_debug_render.h"

// Filled in with the effect debug widgets.
void EfctSetLightColor(u_char, u_char, u_char, u_char) {}

// Filled in with the effect debug widgets.
void EfctSetDefaultColor() {}

// Filled in with the effect debug widgets.
void EfctArrowRender(zuFVec*, zuFVec*, int, float, int, EfctGifPacket*) {}
