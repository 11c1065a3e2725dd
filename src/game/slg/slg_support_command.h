// Support commands. Only the rune-sensing grid marks' switches are here so
// far, doing nothing.
#pragma once

void SlgSupport_RneGridEfct(int unit_index, int is_voice);
void SlgSupport_RneGridEfctAllDispOff(int unit_index);

void SlgSupport_Init();
void SlgSupport_Quit();
struct SLGTASK;
// The thief's own attack toward the unit in direction `dir` (none yet).
SLGTASK* SlgSupport_NoaStart(int unit_index, int dir);
// The support magic of the unit's leading character, 0 for none (none yet).
int SlgSupport_GetMagicID(int unit_index);
// Starts the unit's support command as a battle task (none yet).
SLGTASK* SlgSupport_Start(int unit_index);
