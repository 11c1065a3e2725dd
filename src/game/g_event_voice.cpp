#include "src/game/g_event_voice.h"

// Filled in with the event subtitle; event loading already asks for the
// voice table.

void gEventSetVoiceData(int) {}
