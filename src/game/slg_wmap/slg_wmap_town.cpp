#include "src/game/slg_wmap/slg_wmap_town.h"

#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"

// Filled in with the town.
int SlgWmap_TownMain() { return 1; }

int SlgWmap_CheckTownIn(int place_id) {
    if (SlgWmap_GetPlaceTexID(place_id) != 0) return 1;
    for (int f = 0; f < 3; f++) {
        if (SlgWmap_GetTownFlag(place_id, f)) return 1;
    }
    return 0;
}

void SlgWmap_SetShopFlag(int place_id) {
    SlgWmap_SetTownFlag(place_id, 0, static_cast<u_char>(SlgWmap_GetPlaceItemShopNo(place_id) & 0xFF));
    SlgWmap_SetTownFlag(place_id, 1, static_cast<u_char>(SlgWmap_GetPlaceSmithNo(place_id) & 0xFF));
    SlgWmap_SetTownFlag(place_id, 2, static_cast<u_char>(SlgWmap_GetPlaceRunemasterNo(place_id) & 0xFF));
}
