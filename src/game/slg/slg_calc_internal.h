// Tables and small readers the battle formulas share across their files.
#pragma once

#include <algorithm>
#include <cstring>

#include "src/game/g_flag.h"
#include "src/game/slg/slg_attack.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_skill.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unite.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_sphere.h"

namespace slg_calc_detail {

// The shifted 1 is 64 bits wide because statuses go past bit 31, for example 34, 35 and 40 to 44.
// n must stay within 0 to 63, since a shift outside that range is undefined.
constexpr u_long Bit(int n) { return 1ull << n; }

// Statuses that leave a unit unable to evade or defend, to parry, shield or
// guard, and to counter.
inline constexpr u_long NO_EVADE = Bit(20) | Bit(21) | Bit(23);
// The three masks nest: this one contains NO_EVADE, and NO_COUNTER contains both. A unit with bit
// 21 fails all three tests, while bit 16 alone stops just the counter.
inline constexpr u_long NO_DEFENCE = NO_EVADE | Bit(17);
inline constexpr u_long NO_COUNTER = NO_DEFENCE | Bit(16);

inline constexpr int THIEF_CHARA_ID = 50;
inline constexpr int SPOBJ_TREASURE_BOX = 3;

// These numbers are the indices handed to SlgUnit_GetParam and SlgData_GetParam. Index 7 has no
// name here, so the list must not be renumbered to close the gap.
enum {
    PARAM_HP = 0, PARAM_POW = 1, PARAM_TEC = 2, PARAM_MAG = 3, PARAM_AVOID = 4,
    PARAM_DEF = 5, PARAM_MDEF = 6, PARAM_LUCK = 8,
    PARAM_ATTACK = 9, PARAM_DEFENCE = 10,
};

enum {
    SPHERE_CRITICAL = 36, SPHERE_AVOID = 37, SPHERE_DRAIN = 40, SPHERE_EXP = 47, SPHERE_HUNTER = 48,
    SPHERE_TRICK = 50, SPHERE_BLIND = 51, SPHERE_BALLOON = 52, SPHERE_SILENCE = 53, SPHERE_CHARM = 54,
};

enum { EQUIP_COUNTER = 64, EQUIP_HIT = 65, EQUIP_AVOID = 66, EQUIP_CRITICAL = 67,
       EQUIP_PROTECT = 70, EQUIP_SUPPORT = 71, EQUIP_PROTECTED = 72, EQUIP_SUPPORTED = 73 };

// Per cent by the side the blow comes from (front, side, back, the two
// intermediate classes).
inline constexpr signed char damage_dir_hosei[5] = {0, 25, 50, 10, 35};
inline constexpr signed char avoid_dir_hosei[5] = {0, -25, -50, -10, -35};
inline constexpr signed char counter_dir_hosei[5] = {0, -25, -50, -10, -35};
inline constexpr signed char base_dir_hosei[5] = {0, -25, -50, -10, -35};

// An invalid side (-1 when the pair cannot be placed) counts as the front.
inline int DirHosei(const signed char* table, int catch_dir) {
    return catch_dir >= 0 && catch_dir < 5 ? table[catch_dir] : 0;
}
// Sides 2 and 4 are the back and the second intermediate class, the two with the largest damage
// bonus in damage_dir_hosei (50 and 35).
inline bool NoShieldSide(int catch_dir) { return catch_dir == 2 || catch_dir == 4; }

// One step of a rate curve: rate in per cent holds for differences up to and including diff.
struct DiffRate {
    short diff, rate;
};
// Rows must stay in rising order of diff, because DiffRateOf stops at the first one that fits. The
// 10000 row catches whatever lies above the last real step.
inline constexpr DiffRate nattack_param_diff_table[18] = {
    {-30, 70}, {-25, 75}, {-20, 80}, {-15, 85}, {-12, 90}, {-9, 93}, {-6, 96}, {-3, 98}, {0, 100},
    {3, 102},  {6, 104},  {9, 107},  {12, 110}, {15, 115}, {20, 120}, {25, 125}, {30, 130}, {10000, 130},
};
inline constexpr DiffRate mattack_param_diff_table[42] = {
    {-100, 30}, {-90, 31}, {-80, 33}, {-70, 35}, {-60, 45}, {-55, 50}, {-50, 55}, {-45, 60}, {-40, 65},
    {-36, 70},  {-32, 73}, {-28, 76}, {-24, 80}, {-20, 82}, {-17, 85}, {-14, 88}, {-11, 90}, {-8, 92},
    {-5, 95},   {-2, 98},  {0, 100},  {2, 103},  {5, 105},  {8, 108},  {11, 111}, {14, 114}, {17, 117},
    {20, 120},  {24, 123}, {28, 126}, {32, 129}, {36, 132}, {40, 135}, {45, 138}, {50, 140}, {55, 142},
    {60, 144},  {70, 146}, {80, 147}, {90, 148}, {100, 149}, {10000, 150},
};
template <int N>
inline int DiffRateOf(const DiffRate (&table)[N], int diff) {
    // A difference between two rows takes the higher one. In nattack_param_diff_table a difference
    // of 4 passes the row for 3 and stops at 6, giving 104; anything at or below -30 gives 70.
    for (const DiffRate& row : table)
        if (row.diff >= diff) return row.rate;
    // Reached just for a difference above 10000; it repeats the top rate.
    return table[N - 1].rate;
}

// The statuses a monster's attack may add, by its add-status values; also
// the resistance slots.
inline constexpr u_long add_status_table[16] = {
    Bit(29), Bit(22), Bit(23), Bit(24), Bit(20), Bit(21), Bit(27), 0, Bit(26), Bit(25), Bit(19), 0, 0, 0, 0, 0,
};
struct StatusAttribute {
    u_long status;
    int attribute;
};
// Pairs a weapon element status with its attribute number. The pairs match the weapon array in
// _change_magicstatus2unitstatus, so a change to one has to be made in the other.
inline constexpr StatusAttribute add_damage_status[5] = {
    {Bit(10), 1}, {Bit(11), 5}, {Bit(13), 4}, {Bit(14), 3}, {Bit(12), 2},
};
inline constexpr u_long trick_efct_status[4] = {Bit(26), Bit(25), Bit(20), Bit(24)};
inline constexpr char support_attack_damage_rate[3] = {50, 75, 100};

// Magic status numbers to unit statuses; 32 and 50 follow the magic's element.
struct MagicStatus {
    int magic_status;
    u_long status;
};
inline constexpr int STATUS_BY_ATTRIBUTE = -1;
// Searched from the top for the first match, so a second row with the same number would have no
// effect. One number may stand for several statuses: 47 gives five bits, which SlgCalc_MagicStatus
// then rolls one by one.
inline constexpr MagicStatus unit_status_table[27] = {
    {8, Bit(20)}, {9, Bit(21)},  {10, Bit(22)}, {11, Bit(23)}, {12, Bit(24)}, {13, Bit(25)}, {14, Bit(26)},
    {15, Bit(27)}, {17, Bit(29)}, {18, Bit(0)}, {20, Bit(8)},  {21, Bit(3)},  {22, Bit(5)},  {23, Bit(2)},
    {24, Bit(4)}, {30, Bit(15)}, {31, Bit(16)}, {32, 0},       {25, Bit(9)},  {34, Bit(19)}, {39, Bit(18)},
    {42, Bit(34)}, {43, Bit(35)}, {44, Bit(7)}, {45, Bit(6)},
    {47, Bit(22) | Bit(23) | Bit(24) | Bit(25) | Bit(27)}, {50, 0},
};
// Battle-field statuses are values, not bit numbers: 16 is the countdown
// status the turn end and the rune checks read.
inline constexpr MagicStatus game_status_table[1] = {{35, 16}};

inline constexpr int MAGIC_STATUS_WEAPON_ELEMENT = 32;
inline constexpr int MAGIC_STATUS_ELEMENT_WARD = 50;
// Number 11 becomes bit 23 in unit_status_table, the status that magic damage lifts from its
// target. A magic carrying this kind must not lift what it has just put on.
inline constexpr int MAGIC_KIND_SLEEP = 11;
inline constexpr int MAGIC_TYPE_RUNE = 1, MAGIC_TYPE_SKILL = 2, MAGIC_TYPE_ATTACK = 3, MAGIC_TYPE_ITEM = 5;
// In the hit check, the first flag skips the test that the effect area is anchored inside the use
// area. The second lets the caster be hit by its own magic just when that magic has source damage.
inline constexpr int MAGIC_FLAG_FREE_ANCHOR = 64, MAGIC_FLAG_SELF_NEEDS_DAMAGE = 128;
inline constexpr int AREA_UNITE_EFCT = 1, AREA_UNITE_USE = 4;


// ---- Small readers ---------------------------------------------------------------------------

inline int Chara(int unit) { return SlgUnit_GetCharaID(unit, 0); }
// Reads by character ID from SlgData, whereas the damage formulas ask SlgUnit_GetParam by unit
// index. The status chance uses this reader.
inline int CharaParam(int unit, int param) { return SlgData_GetParam(Chara(unit), param); }
inline int Skill(int unit, int skill, int param = 0) { return SlgUnit_GetSkillParam(unit, skill, param); }
inline int Equip(int unit, int kind) { return SlgItem_GetEquipItemTotalParamPer(Chara(unit), kind); }
inline bool Has(int unit, u_long status) { return SlgUnit_CheckStatus(unit, status) != 0; }
inline bool Sphere(int unit, int sphere) { return SlgUnit_IsEquipSphere(unit, sphere) != 0; }
inline int Draw(int max) { return SlgRand(1, max); }
inline bool Roll(int chance) { return Draw(100) < chance; }
inline bool IsThief(int unit) { return Chara(unit) == THIEF_CHARA_ID; }
inline bool IsPlayer(int unit) { return SlgUnit_GetUnitType(unit) == SLG_UNIT_TYPE_FRIEND; }
inline int Clamp100(int p) { return std::clamp(p, 0, 100); }
// Bit 26 with status parameter 2: the unit neither counters nor is supported.
inline bool BalloonLocked(int unit, u_long status_on) {
    // The bit is tested in the mask the caller passes, but the parameter is read from the unit
    // itself, so the mask should describe the same unit.
    return (status_on & Bit(26)) && SlgUnit_GetStatusParam(unit, Bit(26)) == 2;
}
// Starts from cell (0, 0), which is what the caller gets if SlgUnit_GetPos leaves the position
// unwritten.
inline SLGGRID_POS PosOf(int unit) {
    SLGGRID_POS p = {0, 0};
    SlgUnit_GetPos(unit, &p);
    return p;
}

// Appends one timed status to a magic record; a ninth is dropped.
inline void AddMagicStatus(SlgMagicResult* r, u_long status, int time) {
    // The count is also the write index, so the record must have been cleared, or its count reset,
    // before the first append. A negative count is refused as well.
    if (r->status_on_nums < 0 || r->status_on_nums >= SLG_MAGIC_STATUS_MAX) return;
    r->status_on[r->status_on_nums] = status;
    // The time is narrowed to a char, so durations have to fit in one.
    r->status_on_time[r->status_on_nums] = static_cast<char>(time);
    r->status_on_nums++;
}

inline bool CountsAsHit(int result) {
    switch (result) {
    case 1: case 2: case 3: case 4: case 5: case 9: case 12: case 13: case 15: return true;
    default: return false;
    }
}

}  // namespace slg_calc_detail
