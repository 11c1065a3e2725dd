// Event result dialogs. Not built yet beyond what the game modes call.
#pragma once

void gEventDialogInit();
void gEventDialogQuit();
