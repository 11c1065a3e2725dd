// Battle game flow. Only what the battle field asks of it is here so far.
#pragma once

// The battle mode number (none yet: 0).
int SlgGame_GetMode();
