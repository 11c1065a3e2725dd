#include "src/game/slg/slg_unit_data.h"

#include "src/game/slg/slg_unit.h"

int SlgUnit_GetUnitType(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    return w ? w->unit_type : -1;
}
int SlgUnit_GetUnitSize(int) { return 0; }
int SlgUnit_IsAirUnit(int) { return 0; }
int SlgUnit_IsThrowWeapon(int) { return 0; }
int SlgUnit_GetAttackArea(int) { return -1; }
int SlgUnit_IsAttackCursorDirMode(int) { return 0; }
int SlgUnit_GetLovePoint(int, int) { return 0; }
int SlgUnit_GetLoveLevel(int, int) { return -1; }
