#include "src/game/slg/slg_stage_data.h"

void SlgStage_SetCharaFlagAll(int, int) {}
int SlgStage_CheckClearFlag(int) { return 0; }
int SlgStage_MakeUnitLayoutArea(int, int, SLGGRID_AREAINFO*) { return 0; }
