#include "src/game/slg/slg_ai.h"

int SlgAI_IsSpObj(int) { return 0; }
