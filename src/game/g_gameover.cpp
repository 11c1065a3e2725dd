#include "src/game/g_gameover.h"

int gGameOver() { return 1; }
