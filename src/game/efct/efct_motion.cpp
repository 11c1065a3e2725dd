#include "src/game/efct/efct_motion.h"

// Filled in with the effect runtime.
void EfctBasicMoveUpdate(EfctHeader*, float) {}
void EfctBasicMoveDynamicsUpdate(EfctHeader*, float) {}
void EfctBasicRotateUpdate(EfctHeader*, float) {}
void EfctBasicScaleUpdate(EfctHeader*, float) {}
void EfctBasicClearAllSDCall(EfctHeader*) {}
