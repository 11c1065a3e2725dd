#include "src/game/g_cloth.h"

void gClothDebug() {}
