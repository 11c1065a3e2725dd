// The turn information window: the strip along the top of the battle screen
// with the face plates of the turn queue.
#pragma once

// 1 shown in battle mode 1 only, 0 hidden, -1 shown in every mode.
void SlgTrunInfo_SetWindowSwitch(int onoff);
