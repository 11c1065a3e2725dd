// Battle conditions.
#pragma once

// Evaluates one battle condition of kind `type` at once; nonzero when it holds.
int SlgGame_CheckDirect(int type, int param0, int param1, int param2);
