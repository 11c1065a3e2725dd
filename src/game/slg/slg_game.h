// Battle game flow. Only what the battle field asks of it is here so far.
#pragma once

// The battle mode number (none yet: 0).
int SlgGame_GetMode();
// 1 when battle event check `no` (0..63) holds (none yet).
int SlgGame_EventCheck(int no, int flag_exec, int create);
// The stage group battle event `no` brings (none yet: 0).
int SlgGame_GetGroup(int no);
