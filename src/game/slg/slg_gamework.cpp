#include "src/game/slg/slg_gamework.h"

void SlgGameWork_Init() {}
void SlgGameWork_DataInit() {}
int SlgGameWork_GetMapID() { return 0; }

namespace {
int stage_id;
}  // namespace

void SlgGameWork_SetStageID(int id) { stage_id = id; }
int SlgGameWork_GetStageID() { return stage_id; }
int SlgGameWork_GetUnitCharaID(int, int) { return 0; }
void SlgGameWork_GetUnitPos(int, SLGGRID_POS*) {}
int SlgGameWork_GetUnitDir(int) { return 0; }
int SlgGameWork_AddPotch(int) { return 0; }
