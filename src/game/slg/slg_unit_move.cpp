#include "src/game/slg/slg_unit_move.h"

#include <cstring>

#include "src/game/slg/slg_unit.h"
#include "zu/sys/zu_memory.h"

SLGUNIT_MOVEWORK* SlgUnit_MoveWorkCreate() {
    auto* work = static_cast<SLGUNIT_MOVEWORK*>(zuMalloc(sizeof(SLGUNIT_MOVEWORK)));
    std::memset(static_cast<void*>(work), 0, sizeof *work);
    SlgUnit_MoveCostWorkInit(&work->cost_work);
    return work;
}

void SlgUnit_MoveWorkDestroy(SLGUNIT_MOVEWORK* work) {
    if (!work) return;
    SlgUnit_MoveCostWorkDestroy(&work->cost_work);
    work->pos_key = nullptr;
    work->rot_key = nullptr;
    zuFree(work);
}

SLGUNIT_MOVEWORK* SlgUnit_GetMoveWork(int unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    return w ? w->move_work : nullptr;
}

int SlgUnit_MoveTaskDestructor(void* data) {
    auto* w = static_cast<SLGUNIT_WORK*>(data);
    if (w && w->move_work) {
        w->move_work->pos_key = nullptr;
        w->move_work->rot_key = nullptr;
    }
    return 1;
}

int _move_route_func(void* data) {
    auto* w = static_cast<SLGUNIT_WORK*>(data);
    if (w && w->move_work) w->move_work->work_type = 0;
    if (w) w->move_task = nullptr;
    return 1;
}

int _move_jump_func(void*) { return 1; }
void SlgUnit_MoveSetWorldPosByTime(int, const zuFVec*, float) {}
