#include "src/game/slg/slg_option.h"

// Filled in with the battle flow: the middle speed until then.
int SlgOption_GetAISpeed() { return 2; }
