#include "src/game/slg/slg_unit_create.h"

#include <cstring>

#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_move.h"

void SlgUnit_UnitDelete(int unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    SlgUnit_ChangeUnitMap(unit_index, 0);
    // Builds and moves work on the move work: end them before it goes.
    SlgTask_KillTask(w->mcost_task);
    SlgTask_KillTask(w->move_task);
    SlgUnit_MoveWorkDestroy(w->move_work);
    std::memset(static_cast<void*>(w), 0, sizeof *w);
}

int SlgUnit_UnitCreate(int, int, int) { return -1; }
void SlgUnit_UnitCreateStageGroup(int, int) {}
void SlgUnit_UnitCreateTreasureBox() {}
void SlgUnit_DeadStart(int) {}
int SlgUnit_GetSpecialObjType(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    return (w && w->unit_type == SLGUNIT_TYPE_SPOBJ) ? w->sp_obj_type : 0;
}
void SlgUnit_StartTreasureBoxEfct(int) {}
int SlgUnit_UnitCreateNoModel(int, int, int) { return -1; }
int SlgUnit_UnitResume(int, int, int, int) { return -1; }
int SlgUnit_UnitCreateMain(int, int, int, int, int, int) { return -1; }
int SlgUnit_IsCreateEnd(int) { return 1; }
int SlgUnit_CharaCreate(int, int, int) { return 0; }
int SlgUnit_CharaCreateMain(int, int, int, int, int) { return 0; }
void SlgUnit_CharaCreatePost(int, int, int) {}
int SlgUnit_IsWaitAutoCreate() { return 1; }
int _auto_unit_create(void*) { return 1; }
int _search_space_grid_check(const SLGGRID_POS*, int, int) { return 0; }
int _search_space_grid(SLGGRID_POS*, const SLGGRID_POS*, int, int, int, int best, int) { return best; }
void SlgUnit_ReserveUnitCreateGroup(int) {}
void SlgUnit_ClearReserveUnitCreateGroup() {}
int SlgUnit_GetReserveUnitCreateGroupNum() { return 0; }
int SlgUnit_CreateReserveUnitGroup() { return 0; }
int SlgUnit_LoadModelReserveUnitGroup() { return 0; }
int SlgUnit_CharaDelete(int, int) { return 1; }
void SlgUnit_DeadUnitDelete() {}
void SlgUnit_DeadEnd(int) {}
int SlgUnit_GetSpecialObjTypeByModelID(int) { return 0; }
void SlgUnit_ChangeMapObjUnit(int) {}
void SlgUnit_InitSpecialObj(int) {}
int SlgUnit_CheckTreasureBoxEfctEnd(int) { return 1; }
