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
