/*
 * Answers which characters are mounts, of which type, and whether a unit may ride them, from fixed
 * IDs and the character records. The permission checks build on each other, from ride type to one
 * mount to the whole table; only SlgRide_SetRideOnFlag changes records.
 */
#include "src/game/slg/slg_rideon.h"

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"

namespace {

const int ride_charaid_table[SLG_RIDE_CHARA_NUM] = {77, 78, 79, 81, 82, 83};

}  // namespace

int SlgRide_GetCharaID(int chara_type) {
    return chara_type >= 0 && chara_type < SLG_RIDE_CHARA_NUM ? ride_charaid_table[chara_type] : 0;
}

int SlgRide_GetCharaType(int chara_id) {
    for (int i = 0; i < SLG_RIDE_CHARA_NUM; i++)
        if (ride_charaid_table[i] == chara_id) return i;
    return -1;
}

int SlgRide_GetRideTypeFromRideCharaID(int chara_id) {
    // The ranges are wider than the menu's table: 80 and 84 have a ride type, but
    // SlgRide_GetCharaType gives -1 for them.
    if ((chara_id >= 77 && chara_id <= 80) || (chara_id >= 0x10000027 && chara_id <= 0x1000002A)) return 1;
    if ((chara_id >= 81 && chara_id <= 84) || (chara_id >= 0x1000002B && chara_id <= 0x1000002E)) return 2;
    return 0;
}

int SlgRide_GetRideType(int unit_index) {
    return SlgRide_GetRideTypeFromRideCharaID(SlgUnit_GetCharaID(unit_index, 1));
}

int SlgRide_GetRideCharaTypeFromRideCharaID(int chara_id) {
    // Depends on the current model, so the answer can change while the ID stays the same.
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
    // Clearing writes to the two characters passed in, without looking up the recorded partner, so
    // the caller must name the real pair.
    SlgData_SetRideOnChara(b_chara_id, onoff ? s_chara_id : 0);
    SlgData_SetRideOnChara(s_chara_id, onoff ? b_chara_id : 0);
    SlgData_SetCharaFlag(b_chara_id, 16, onoff);
    SlgData_SetCharaFlag(s_chara_id, 16, onoff);
}

int SlgRide_GetRideUnitNums(int ride_type, int unit_type) {
    int n = 0;
    for (int u = 0; u < SLGUNIT_MAX; u++)
        if (SlgUnit_GetUnitWork(u) && SlgUnit_GetUnitType(u) == unit_type && SlgRide_GetRideType(u) == ride_type) n++;
    return n;
}

int SlgRide_CheckAbleRideOn(int unit_index, int ride_type) {
    const int rider = SlgUnit_GetCharaID(unit_index, 0);
    if (ride_type == 1) return SlgData_GetBflagsNo(rider, 64);
    if (ride_type == 2) return SlgData_GetBflagsNo(rider, 128);
    return 0;
}

int SlgRide_CheckAbleRideOnCharaID(int unit_index, int chara_id) {
    // An ID that is no mount has ride type 0, which is refused here.
    if (!SlgRide_CheckAbleRideOn(unit_index, SlgRide_GetRideTypeFromRideCharaID(chara_id))) return 0;
    // Flag 16 is the one SlgRide_SetRideOnFlag sets on both partners, so a mount in use is refused
    // until its pair is cleared.
    return SlgData_CheckCharaFlag(chara_id, 1) && !SlgData_CheckCharaFlag(chara_id, 16) ? 1 : 0;
}

int SlgRide_CheckAbleRideOnAll(int unit_index) {
    for (int chara_id : ride_charaid_table)
        if (SlgRide_CheckAbleRideOnCharaID(unit_index, chara_id)) return 1;
    return 0;
}
