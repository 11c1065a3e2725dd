#include "src/game/efct/slg/slg_efct.h"

// Filled in with the magic control.
void SlgEfctInit() {}
void SlgEfctClear() {}

// Filled in with the battle effect services.
int SlgDeadEfctCheckExist(SubCharacter*) { return 0; }
void SlgDeadEfctStart(SubCharacter*) {}
int SlgDeadEfctCheckEnd(SubCharacter*) { return 1; }
