#include "src/game/slg/slg_unit_damage.h"

void SlgUnit_AddDamageInit() {}
void SlgUnit_AddDamageQuit() {}
