// Status marks of the battle units. Only what the status conditions ask of
// it is here so far, showing nothing.
#pragma once
#include "zu/zu_types.h"

void SlgStatusEfctWorkAddStatus(s8 stEfctID, u64 status);
void SlgStatusEfctWorkDelStatus(s8 stEfctID, u64 status);
