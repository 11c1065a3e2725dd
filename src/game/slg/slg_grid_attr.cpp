#include "src/game/slg/slg_grid_attr.h"

int _slggrid_atr_exec(void*) { return 1; }
