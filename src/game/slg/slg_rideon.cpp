#include "src/game/slg/slg_rideon.h"

int SlgRide_GetRideTypeFromRideCharaID(int id) {
    if ((id >= 77 && id <= 80) || (id >= 0x10000027 && id <= 0x1000002A)) return 1;
    if ((id >= 81 && id <= 84) || (id >= 0x1000002B && id <= 0x1000002E)) return 2;
    return 0;
}
