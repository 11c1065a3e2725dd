#include "src/game/slg/slg_option.h"

// The option settings come with the battle flow; until then the middle speed.
int SlgOption_GetAISpeed() { return 2; }
