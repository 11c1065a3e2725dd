#include "src/game/slg/slg_event.h"

// Filled in with the battle-map event engine; until then such an event ends
// at once.

int SlgEvent_GetDisableSwitch() { return 0; }
void SlgEvent_Init(int) {}
int SlgEvent_Exec() { return 0; }
void SlgEvent_Quit() {}

// Filled in with the battle-map event engine.
void SlgEvent_ReserveSEWorkInit() {}
