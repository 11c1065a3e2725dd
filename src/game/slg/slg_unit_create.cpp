#include "src/game/slg/slg_unit_create.h"

#include <cstring>

#include "src/game/slg/slg_unit.h"

void SlgUnit_UnitDelete(int unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    SlgUnit_ChangeUnitMap(unit_index, 0);
    std::memset(static_cast<void*>(w), 0, sizeof *w);
}

int SlgUnit_UnitCreate(int, int, int) { return -1; }
void SlgUnit_UnitCreateStageGroup(int, int) {}
void SlgUnit_UnitCreateTreasureBox() {}
void SlgUnit_DeadStart(int) {}
int SlgUnit_GetSpecialObjType(int) { return 0; }
void SlgUnit_StartTreasureBoxEfct(int) {}
