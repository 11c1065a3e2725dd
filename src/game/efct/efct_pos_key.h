// Position keys of the renderers: a Bezier controller over x, y and z (the
// scaled shells' per-axis scale).
#pragma once
#include "src/game/efct/efct_key.h"
#include "zu/zu_vector.h"

struct gKeyControl;

// A controller of three lanes from the stored keys (tangent types from their
// low bytes); null when it cannot be made.
gKeyControl* EfctPosKeyCreate(const EfctPosKeyData* keys, int keyNums);
// x, y and z at time; w becomes 1.
void EfctPosKeyGetValue(zuFVec* pos, gKeyControl* keyControl, float time);
void EfctPosKeyDestroy(gKeyControl* keyControl);
