#include "src/game/slg/slg_chara_love.h"

int SlgChara_SetLoveLevel(int, int, int) { return -1; }
