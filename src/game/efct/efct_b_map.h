// The battle map's swing, asked for by the effects. The battle map does not
// swing in this system: the hooks keep their callers' calls and do nothing.
#pragma once
#include "zu/zu_vector.h"

// Once a frame from the effect update while the swing flag is on.
void EfctBMapUpdate(float time);
// From the magic control's swing instructions.
void EfctBMapSwing(float amp, float ampResist, float freq, int ecdID, int targetNums);
void EfctBMapSwingSetCenterPos(const zuFVec* pos);
