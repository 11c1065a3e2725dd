#include "src/game/g_now_loading.h"

void gNowLoadingInit() {}
void gNowLoadingQuit() {}
void gNowLoadingDisp(int) {}
void gNowLoadingDraw() {}
