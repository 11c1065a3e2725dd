#include "src/game/slg/slg_stage_data.h"

// Filled in with the stage table.
void SlgStage_SetCharaFlagAll(int, int) {}
int SlgStage_CheckClearFlag(int) { return 0; }
int SlgStage_MakeUnitLayoutArea(int, int, SLGGRID_AREAINFO*) { return 0; }
int SlgStage_GetGroupUnitNums(int, int) { return 0; }
STAGE_UNIT_DATA* SlgStage_GetUnitData(int, int, int) { return nullptr; }
int SlgStage_GetItemNums(int) { return 0; }
STAGE_ITEM_DATA* SlgStage_GetItemData(int, int) { return nullptr; }
int SlgStage_CheckItemFlag(int, int) { return 0; }
int SlgStage_GetAverageLevel() { return 0; }
int SlgStage_GetEnemyLevel(int) { return 1; }
