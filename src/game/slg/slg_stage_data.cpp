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

// Filled in with the stage data.
int SlgStage_GetBasePotch(int) { return 0; }
int SlgStage_GetBaseSkillPoint(int) { return 0; }
int SlgStage_GetUnitLayoutDirFromPos(const SLGGRID_POS*) { return 0; }

// Filled in with the stage table.
void SlgStage_DataLoad(int) {}
void SlgStage_Init() {}
void SlgStage_Quit() {}
void SlgStage_SetClearFlag(int, int) {}
void SlgStage_ResultAreaDispSwitch(int) {}
