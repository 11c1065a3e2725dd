// Battle game flow. Only what the battle field asks of it is here so far.
#pragma once

// The battle mode number (none yet: 0).
int SlgGame_GetMode();
// 1 when battle event check `no` (0..63) holds (none yet).
int SlgGame_EventCheck(int no, int flag_exec, int create);
// The stage group battle event `no` brings (none yet: 0).
int SlgGame_GetGroup(int no);

// Evaluates one battle condition of kind `type` at once; nonzero when it holds.
int SlgGame_CheckDirect(int type, int param0, int param1, int param2);
// 1 when the stage group belongs to another power (none yet: 0).
int SlgGame_IsAnotherPowerGroup(int group_id);
