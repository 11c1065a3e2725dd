#include "src/game/slg/slg_fukidashi_data.h"

// Filled in with the speech balloons.
SlgFukidashiInfo* SlgFukidashiData_GetInfo(int, int, int, int) { return nullptr; }
