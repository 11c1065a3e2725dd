#include "src/game/efct/efct_act.h"

// Filled in with the effect runtime.
void EfctPadActuatorSet(float, float, float) {}
void EfctPadActuatorSetAmp(float, float) {}
void EfctPadActuaterSetSlgType(int, float, float) {}
