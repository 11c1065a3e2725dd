#include "src/game/g_eye.h"

void gEyeAnimeInit() {}
void gEyeAnimeQuit() {}
void gEyeAnimeExec() {}
