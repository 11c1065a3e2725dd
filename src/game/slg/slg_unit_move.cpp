#include "src/game/slg/slg_unit_move.h"

void SlgUnit_MoveSetWorldPosByTime(int, const zuFVec*, float) {}
