#include "src/game/slg/slg_unit_color.h"

void SlgUnit_UpdateUnitColor() {}
