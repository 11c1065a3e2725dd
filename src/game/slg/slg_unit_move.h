// Unit move tasks. Only what the status conditions ask of it is here so far.
#pragma once
#include "zu/zu_vector.h"

// Moves the unit's characters to `at_pos` over `time` seconds (not built yet).
void SlgUnit_MoveSetWorldPosByTime(int index, const zuFVec* at_pos, float time);
