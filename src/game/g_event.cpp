#include "src/game/g_event.h"

// Filled in when this layer is built; the vibration update and the game
// modes already ask it.

int gEventIsPause() { return 0; }
void gEventInit() {}
void gEventQuit() {}
void gEventSetScriptListData(int, const u8*, u_int) {}
void gEventEnterEvent() {}
int gEventExitEvent() { return 0; }
