#include "src/game/slg/slg_main.h"

// Filled in with the battle; no battle is active until then.

int SlgMain_IsActive() { return 0; }
