#include "src/game/slg/slg_grid.h"

bool SlgGrid_IsSkyGridFromWorldPos(zuFVec*) { return false; }
float SlgGrid_GetHeightFromPos(zuFVec*) { return 0.0f; }
