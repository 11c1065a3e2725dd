#include "src/game/g_event_map.h"

// Filled in with the map event elements; the event core already binds the
// map-name messages at start.

void gEventMapSetNameData() {}
