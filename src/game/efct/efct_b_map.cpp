/*
 * Takes the swing calls, ignores their arguments and keeps no state.
 */
#include "src/game/efct/efct_b_map.h"

void EfctBMapUpdate(float) {}
void EfctBMapSwing(float, float, float, int, int) {}
void EfctBMapSwingSetCenterPos(const zuFVec*) {}
