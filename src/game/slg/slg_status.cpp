#include "src/game/slg/slg_status.h"

#include <cstring>

#include "src/game/slg/slg_unit.h"

void SlgStatus_InitWork(SLGUNIT_STATUS* status) {
    if (!status) return;
    std::memset(status, 0, sizeof *status);
    status->suikomi_index = -1;
}

void SlgStatus_DelStatusFromEquipItem(int, int) {}
void SlgStatus_AddStatusFromEquipItem(int, int) {}
void SlgUnit_UpdateGridStatus(const SLGGRID_POS*) {}

namespace {
const SLGUNIT_STATUS* Record(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    return w ? w->status : nullptr;
}
}  // namespace

int SlgUnit_CheckStatus(int unit_index, u64 status_type) {
    const SLGUNIT_STATUS* s = Record(unit_index);
    return s && (s->status & status_type) ? 1 : 0;
}
void SlgUnit_SetStatus(int, u64, int) {}
int SlgUnit_GetSuikomiUnitIndex(int unit_index) {
    const SLGUNIT_STATUS* s = Record(unit_index);
    return s ? s->suikomi_index : -1;
}
