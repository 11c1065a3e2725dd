#include "src/game/g_focus.h"

void gFocusInit() {}
void gFocusQuit() {}
void gFocusExec() {}
