#include "src/game/slg/setup/slg_setup_menu.h"

#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_setup.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"

namespace {

constexpr int CHARA_ID_MAX = 142;

bool Movable(int unit) { return SlgData_CheckCharaFlag(SlgUnit_GetCharaID(unit, 0), SLG_SETUP_FLAG_MOVE) != 0; }

}  // namespace

// Filled in with the pre-battle setup: confirmed at once.
int SlgMenu_SetupMain() { return 1; }

int SlgSetup_GetUnitMaxNums(int) {
    int n = 0;
    for (int id = 1; id <= CHARA_ID_MAX; id++) n += SlgMenu_CheckJoinBattle(id) != 0;
    return n;
}

int SlgMenu_UnitExchange(int index1, int index2) {
    if (index1 == index2 || index1 < 0 || index2 < 0) return 0;
    if (SlgUnit_GetUnitType(index1) != SLG_UNIT_TYPE_FRIEND || SlgUnit_GetUnitType(index2) != SLG_UNIT_TYPE_FRIEND) return 0;
    if (!Movable(index1) || !Movable(index2)) return 0;
    SLGGRID_POS p1, p2;
    SlgUnit_GetPos(index1, &p1);
    SlgUnit_GetPos(index2, &p2);
    const int d1 = SlgUnit_GetDir(index1), d2 = SlgUnit_GetDir(index2);
    // Placing unit 1 clears the cell it leaves, which unit 2 has just
    // taken, so unit 2 is placed once more.
    SlgUnit_SetPos(index2, &p1);
    SlgUnit_SetDir(index2, d1);
    SlgUnit_SetPos(index1, &p2);
    SlgUnit_SetDir(index1, d2);
    SlgUnit_SetPos(index2, &p1);
    SlgUnit_SetDir(index2, d1);
    return 1;
}

int SlgMenu_CheckSetupPos(const SLGGRID_POS* pos) {
    const SLGGRID_AREAINFO* area = SlgSetUp_GetUnitSetArea();
    if (!area || !pos) return 0;
    for (int i = 0; i < area->pos_nums && i < SLGGRID_AREA_POS_MAX; i++)
        if (area->pos[i].v == pos->v && area->pos[i].h == pos->h) return 1;
    return 0;
}

int SlgSetup_CheckSetupSpace() {
    const SLGGRID_AREAINFO* area = SlgSetUp_GetUnitSetArea();
    if (area && area->pos_nums > SlgUnit_GetUnitNums(SLG_UNIT_TYPE_FRIEND)) return 1;
    for (int i = 0; i < SlgMenu_GetCharaMax(); i++) {
        const int id = SlgMenu_GetCharaData(i);
        const int u = SlgUnit_GetUnitIndexFromCharaIDAll(id);
        if (u >= 0 && u < SLGUNIT_MAX && SlgData_CheckCharaFlag(id, SLG_SETUP_FLAG_CHANGE)) return 1;
    }
    return 0;
}
