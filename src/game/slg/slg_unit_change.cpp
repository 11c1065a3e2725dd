#include "src/game/slg/slg_unit_change.h"

void SlgUnit_UpdateAlphaAnime(int, int, float) {}
void SlgUnit_SetRideOnPos(int) {}
