// Chants. Only what the status conditions ask of it is here so far.
#pragma once

// Restarts a unit's chant display after a resume or a hide (not built yet).
void SlgChant_StartResume(int unit_index, int rune_id, int magic_id);

void SlgChant_Init();
void SlgChant_Quit();
