#include "src/game/slg/slg_support_command.h"

void SlgSupport_RneGridEfct(int, int) {}
void SlgSupport_RneGridEfctAllDispOff(int) {}
