#include "src/game/g_shadow.h"

void gSetShadowLight(int, zuFVec*) {}

void gDelShadowCharacterID(SubCharacter*, int) {}
