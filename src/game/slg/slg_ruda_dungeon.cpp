#include "src/game/slg/slg_ruda_dungeon.h"

#include "src/game/g_flag.h"
#include "src/game/slg/slg_wmap_data_sub.h"

namespace {

constexpr u_int DUNGEON_FLOOR_FLAG = 2052;
constexpr u_int DUNGEON_B5F_FLAG = 6803;

const int dungeon_b1_4f_table[4] = {138100, 139100, 140100, 141100};
const int dungeon_b5f_table[2] = {145100, 119100};
const int dungeon_b6f_table[6] = {0, 144100, 142100, 146100, 147100, 143100};

// Flag values and the day of the week index the tables: out of range is no stage.
template <int N>
int Pick(const int (&table)[N], int index) {
    return index >= 0 && index < N ? table[index] : 0;
}

}  // namespace

int SlgRudaDungeon_GetStageID() {
    const int floor = gFlagGetValue(DUNGEON_FLOOR_FLAG);
    if (floor <= 3) return Pick(dungeon_b1_4f_table, floor);
    if (floor == 4) return Pick(dungeon_b5f_table, gFlagGetValue(DUNGEON_B5F_FLAG));
    if (floor == 5) return Pick(dungeon_b6f_table, SlgWmap_GetWeek());
    return 0;
}
