#include "src/game/slg/slg_status.h"

#include <cstring>

void SlgStatus_InitWork(SLGUNIT_STATUS* status) {
    if (!status) return;
    std::memset(status, 0, sizeof *status);
    status->suikomi_index = -1;
}

void SlgStatus_DelStatusFromEquipItem(int, int) {}
void SlgStatus_AddStatusFromEquipItem(int, int) {}
void SlgUnit_UpdateGridStatus(const SLGGRID_POS*) {}
