#include "src/game/slg/slg_rideon.h"

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_unit.h"

int SlgRide_GetRideTypeFromRideCharaID(int chara_id) {
    if ((chara_id >= 77 && chara_id <= 80) || (chara_id >= 0x10000027 && chara_id <= 0x1000002A)) return 1;
    if ((chara_id >= 81 && chara_id <= 84) || (chara_id >= 0x1000002B && chara_id <= 0x1000002E)) return 2;
    return 0;
}

int SlgRide_GetRideType(int unit_index) {
    return SlgRide_GetRideTypeFromRideCharaID(SlgUnit_GetCharaID(unit_index, 1));
}

int SlgRide_GetRideCharaTypeFromRideCharaID(int chara_id) {
    switch (SlgData_GetModelIDNow(chara_id)) {
    case 44: return 1;
    case 104: return 2;
    case 112:
    case 126:
    case 127: return 3;
    case 125: return 4;
    default: return 0;
    }
}

void SlgRide_SetRideOnFlag(int b_chara_id, int s_chara_id, int onoff) {
    if (SlgRide_GetRideTypeFromRideCharaID(s_chara_id) == 0) return;
    if (Slg_IsMonsterID(b_chara_id) || Slg_IsMonsterID(s_chara_id)) return;
    SlgData_SetRideOnChara(b_chara_id, onoff ? s_chara_id : 0);
    SlgData_SetRideOnChara(s_chara_id, onoff ? b_chara_id : 0);
    SlgData_SetCharaFlag(b_chara_id, 16, onoff);
    SlgData_SetCharaFlag(s_chara_id, 16, onoff);
}
