#include "src/game/slg/slg_chant.h"

void SlgChant_StartResume(int, int, int) {}
