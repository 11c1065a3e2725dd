#include "src/game/slg/slg_ai_data.h"

void SlgAIData_UnitDelete(int) {}
