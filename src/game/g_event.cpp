#include "src/game/g_event.h"

// Filled in when this layer is built; the vibration update already asks it.

int gEventIsPause() { return 0; }
