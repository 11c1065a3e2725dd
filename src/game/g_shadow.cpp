#include "src/game/g_shadow.h"

void gSetShadowLight(int, zuFVec*) {}

void gDelShadowCharacterID(SubCharacter*, int) {}

void gInitShadow() {}
void gQuitShadow() {}
void gDrawShadow() {}
int gGetSelfShadow() { return 0; }
