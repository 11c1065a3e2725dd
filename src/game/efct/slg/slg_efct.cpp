#include "src/game/efct/slg/slg_efct.h"

// Filled in with the magic control.
void SlgEfctInit() {}
void SlgEfctClear() {}
