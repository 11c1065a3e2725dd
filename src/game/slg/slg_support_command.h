// Support commands. Only the rune-sensing grid marks' switches are here so
// far, doing nothing.
#pragma once

void SlgSupport_RneGridEfct(int unit_index, int is_voice);
void SlgSupport_RneGridEfctAllDispOff(int unit_index);

void SlgSupport_Init();
void SlgSupport_Quit();
