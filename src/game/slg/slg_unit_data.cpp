#include "src/game/slg/slg_unit_data.h"

#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_movecost.h"

int SlgUnit_GetUnitType(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    return w ? w->unit_type : -1;
}
void SlgUnit_SetPos(int unit_index, const SLGGRID_POS* gpos) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w || !gpos) return;
    // The unit's move-cost map was built from its old cell.
    SlgTask_KillTask(w->mcost_task);
    w->mcost_task = nullptr;
    SlgUnit_SetMoveCostWorkFlag(unit_index, 1);
    SlgUnit_ChangeUnitMap(unit_index, 0);
    w->gpos = *gpos;
    SlgUnit_ChangeUnitMap(unit_index, 1);
}
void SlgUnit_SetDir(int unit_index, int dir) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w || dir < 0 || dir > 3) return;
    w->dir = static_cast<s8>(dir);
}
int SlgUnit_GetUnitSize(int) { return 0; }
int SlgUnit_IsAirUnit(int) { return 0; }
int SlgUnit_IsThrowWeapon(int) { return 0; }
int SlgUnit_GetAttackArea(int) { return -1; }
int SlgUnit_IsAttackCursorDirMode(int) { return 0; }
int SlgUnit_GetLovePoint(int, int) { return 0; }
int SlgUnit_GetLoveLevel(int, int) { return -1; }
int SlgUnit_GetJumpPower(int) { return 2; }
int SlgUnit_GetMoveType(int) { return 0; }
int SlgUnit_GetMovePower(int) { return 0; }
int SlgUnit_IsPartner(int source_index, int target_index) {
    const int a = SlgUnit_GetUnitType(source_index), b = SlgUnit_GetUnitType(target_index);
    return (a == b || (a == 0 && b == 2) || (a == 2 && b == 0)) ? 1 : 0;
}
void SlgUnit_GetPos(int index, SLGGRID_POS* gpos) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    if (w && gpos) *gpos = w->gpos;
}
int SlgUnit_GetMagicArea(int, int, int) { return -1; }
void SlgUnit_BackUpPos(int index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    if (!w) return;
    w->gpos_bak = w->gpos;
    w->dir_bak = w->dir;
}
void SlgUnit_ResetPos(int index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    if (!w) return;
    const SLGGRID_POS back = w->gpos_bak;
    SlgUnit_SetDir(index, w->dir_bak);
    SlgUnit_SetPos(index, &back);
    SlgUnit_UpdateGridStatus(&back);
}
