// Status marks of the battle units. Only what the status conditions ask of
// it is here so far, showing nothing.
#pragma once
#include "src/map3d/m3_sc.h"
#include "zu/zu_types.h"

void SlgStatusEfctWorkAddStatus(s8 stEfctID, u64 status);
void SlgStatusEfctWorkDelStatus(s8 stEfctID, u64 status);
// A status-mark slot for a scene character, -1 when none (none yet).
s8 SlgStatusEfctWorkAdd(SubCharacter* scp);
void SlgStatusEfctWorkDelete(s8 stEfctID);
