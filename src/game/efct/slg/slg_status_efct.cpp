#include "src/game/efct/slg/slg_status_efct.h"

// Filled in with the battle effects.
void SlgStatusEfctWorkAddStatus(s8, u64) {}
void SlgStatusEfctWorkDelStatus(s8, u64) {}
s8 SlgStatusEfctWorkAdd(SubCharacter*) { return -1; }
void SlgStatusEfctWorkDelete(s8) {}
