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
void SlgUnit_MoveSetWorldPos(int, const zuFVec*, float, u32) {}
void SlgUnit_MoveSetWorldPosMain(int, const zuFVec*, float, u32) {}
void SlgUnit_ChangeDir(int, int, float) {}
void SlgUnit_ChangeDirWithType(int, int, float, int) {}
void SlgUnit_ChangeDirForBattle(int, int) {}
void SlgUnit_ChangeDirMain(int, int, float, int) {}
void SlgUnit_ChangeDirAtUnit(int, int, float) {}
void SlgUnit_ChangeDirAtUnitWithType(int, int, float, int) {}
void SlgUnit_ChangeDirAtUnitForBattle(int, int) {}
void SlgUnit_ChangeDirGridPosForBattle(int, const SLGGRID_POS*) {}
void SlgUnit_ChangeDirAtUnitMain(int, int, float, int, const zuFVec*, const zuFVec*) {}
int SlgUnit_MoveEnd(int) { return 1; }
void SlgUnit_MoveCancel(int) {}
void SlgUnit_MoveAwaySet(int, int) {}
void SlgUnit_MoveAwayReset(int) {}
void SlgUnit_AttackAwaySet(int, int, int) {}
void SlgUnit_MoveProtectPos(int, int, int) {}
void SlgUnit_MoveProtectPosReset(int) {}
int SlgUnit_IsMoveProtect(int) { return 0; }
void SlgUnit_ResetMoveGridAttributeChange(int) {}
int GetCrossDir(const SLGGRID_POS*, const SLGGRID_POS*) { return -1; }
void _get_inter_accele(zuFVec*, const zuFVec*, const zuFVec*, float) {}
void _get_inter_velocity(zuFVec*, const zuFVec*, float, float) {}
