#include "src/game/g_shadow.h"

void gInitShadow() {}
void gQuitShadow() {}
void gDrawShadow() {}
int gGetSelfShadow() { return 0; }
