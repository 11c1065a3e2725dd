#include "src/game/slg/slg_unit_data.h"

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_unit.h"

int SlgUnit_GetUnitType(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    return w ? w->unit_type : -1;
}
void SlgUnit_SetPos(int unit_index, const SLGGRID_POS* gpos) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w || !gpos) return;
    SlgUnit_ChangeUnitMap(unit_index, 0);
    w->gpos_bak = w->gpos;
    w->gpos = *gpos;
    SlgUnit_ChangeUnitMap(unit_index, 1);
}
void SlgUnit_SetDir(int unit_index, int dir) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w || dir < 0 || dir > 3) return;
    w->dir_bak = w->dir;
    w->dir = static_cast<s8>(dir);
}
int SlgUnit_GetUnitSize(int) { return 0; }
int SlgUnit_IsAirUnit(int) { return 0; }
int SlgUnit_IsThrowWeapon(int) { return 0; }
int SlgUnit_GetAttackArea(int) { return -1; }
int SlgUnit_IsAttackCursorDirMode(int) { return 0; }
int SlgUnit_GetLovePoint(int, int) { return 0; }
int SlgUnit_GetLoveLevel(int, int) { return -1; }
int SlgUnit_GetHP(int) { return 0; }
int SlgUnit_IsShipUnit(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return 0;
    const int real = SlgData_ConvertRealCharaID(w->chara[0].chara_id);
    return real >= 0x10000042 && real <= 0x10000044 ? 1 : 0;
}
