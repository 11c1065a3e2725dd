#include "src/game/slg/slg_support_command.h"

// Filled in with the support commands.
void SlgSupport_RneGridEfct(int, int) {}
void SlgSupport_RneGridEfctAllDispOff(int) {}

// Filled in with the support commands.
void SlgSupport_Init() {}
void SlgSupport_Quit() {}

// Filled in with the support commands.
SLGTASK* SlgSupport_NoaStart(int, int) { return nullptr; }
int SlgSupport_GetMagicID(int) { return 0; }

// Filled in with the support commands.
SLGTASK* SlgSupport_Start(int) { return nullptr; }
