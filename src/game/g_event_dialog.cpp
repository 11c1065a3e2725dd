#include "src/game/g_event_dialog.h"

void gEventDialogInit() {}
void gEventDialogQuit() {}
