// The battle grid. Only what the map's circle shadows ask of it is here until
// the battle grid is built: no cell is a sky cell, and ground heights are 0.
#pragma once
#include "zu/zu_vector.h"

// True when the battle grid cell under the world position is a sky cell.
bool SlgGrid_IsSkyGridFromWorldPos(zuFVec* pos);
// The ground height at the world position from the battle grid heights.
float SlgGrid_GetHeightFromPos(zuFVec* pos);
