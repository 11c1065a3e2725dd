// Map effects of the effect runtime.
#pragma once
#include "zu/zu_types.h"

struct EfctHeader;

void EfctMapStart(int unique_id);
// Stops a map effect with its children.
void EfctMapStop(int unique_id);
// The map hit information of a map-hit effect instance.
int EfctMapCheckHitInfo(EfctHeader* header);
// Sets (onoff nonzero) or clears the bits flag on the instance and its tree.
void EfctEventChildFlagSwitch(EfctHeader* header, u32 flag, int onoff);
void EfctMapCloneWorkInit();
void EfctMapCloneWorkDestroy();
