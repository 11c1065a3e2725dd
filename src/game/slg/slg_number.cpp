#include "src/game/slg/slg_number.h"

void SlgNumber_Start(int, int, int, int) {}
