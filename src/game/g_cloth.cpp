#include "src/game/g_cloth.h"

void gClothInit() {}
void gClothQuit() {}
void gClothExec() {}
