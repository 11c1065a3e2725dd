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

void SlgRide_SetRideOnFlag(int, int, int) {}
