#include "src/game/slg/slg_gamework.h"

// Filled in with the battle flow.
void SlgGameWork_Init() {}
void SlgGameWork_DataInit() {}
namespace {
int stage_id;
int map_id;
int status;
}  // namespace

void SlgGameWork_SetStageID(int id) { stage_id = id; }
int SlgGameWork_GetStageID() { return stage_id; }
int SlgGameWork_GetUnitCharaID(int, int) { return 0; }
void SlgGameWork_GetUnitPos(int, SLGGRID_POS*) {}
int SlgGameWork_GetUnitDir(int) { return 0; }
int SlgGameWork_AddPotch(int) { return 0; }
int SlgGameWork_GetMapID() { return map_id; }
void SlgGameWork_SetMapID(int id) { map_id = id; }
void SlgGameWork_SetStatus(int type, int onoff) { status = onoff ? (status | type) : (status & ~type); }
int SlgGameWork_GetStatus(int type) { return status & type; }
void SlgGameWork_SetGroupCreateFlag(int) {}
void SlgGameWork_AddTotalEnemyNum(int) {}
void SlgGameWork_AddTotalFriendNum(int) {}
void SlgGameWork_AddTotalEnemyLevel(int) {}
