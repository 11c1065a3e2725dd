#include "src/game/efct/efct_ctrl_2d.h"

// Filled in with the effect drawing helpers.
EfctCtrl2DObj* EfctCtrl2DObjCreate(const char*) { return nullptr; }
void EfctCtrl2DObjDestroy(EfctCtrl2DObj*) {}
