// The result screen after a won battle: the clear rank with the money and
// skill points earned (stage earnings plus the rank's base reward), the items
// found in the stage, then the dialogs of the rank's reward items, which go
// into the item bag. It only shows the sums: the battle flow adds them.
#pragma once

// Builds the screen and registers SlgResultQuit as a soft-reset function.
void SlgResultInit();
// One frame; 1 when finished.
int SlgResultMain();
// Gives everything back (also the soft-reset function).
void SlgResultQuit();
