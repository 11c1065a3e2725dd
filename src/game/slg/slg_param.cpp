/*
 * Works out a character's parameters from its level, growth types, equipment and spheres. Growth
 * is added to the base parameters level by level with a random share, and the magic counts are
 * derived from those bases. SlgParam_SetEquipAddParamAll then builds the totals from bases,
 * spheres and equipment, so it has to run after any of these change. The current hit points are
 * set from the totals, which is why they come last.
 */
#include "src/game/slg/slg_param.h"

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_monster.h"

namespace {

constexpr int GROW_TYPE_NUM = 13;   // 0 none, 1..12
constexpr int EQUIP_SLOT_NUM = 10;
constexpr int SPHERE_SLOT_NUM = 3;
constexpr int SPHERE_SPEED_UP = 38;
constexpr int SPHERE_DEFENCE_TO_ATTACK = 44;
constexpr int SPHERE_PARAM6_TO_MAGIC = 45;
constexpr int CHARA_CHILD = 85;
constexpr int CHARA_MAGIC_COUNT_BY_MAGIC = 57;
constexpr int WEAPON_TYPE_STAFF = 7;
constexpr int MONSTER_FLAG_FIX_PARAM = 0x8;
constexpr int USECNT_END = 255;

// Key levels of the growth segments: normal (types 1-8), early (9-10), late (11-12).
const int key_normal[4] = {0, 10, 30, 50};
const int key_early[4] = {0, 7, 30, 50};
const int key_late[4] = {0, 10, 30, 50};

// Values at the key levels, by growth type 1..12.
const int param_value_table[12][4] = {
    {2, 6, 14, 22},   {4, 10, 22, 34},  {6, 14, 30, 45},  {8, 19, 40, 60},
    {10, 21, 43, 65}, {11, 25, 51, 77}, {11, 27, 58, 89}, {12, 29, 64, 99},
    {12, 32, 52, 65}, {12, 32, 65, 89}, {8, 19, 51, 89},  {6, 14, 40, 99},
};
const int hp_value_table[12][4] = {
    {10, 45, 112, 180}, {12, 60, 154, 240}, {14, 70, 182, 290}, {16, 80, 210, 340},
    {18, 90, 240, 390}, {20, 100, 270, 440}, {22, 120, 305, 490}, {24, 140, 340, 540},
    {24, 140, 330, 340}, {24, 140, 380, 490}, {16, 90, 230, 490}, {16, 90, 230, 540},
};

// Uses per battle: the count of leading thresholds below the parameter.
const u_short magic_usecnt_table[4][10] = {
    {0, 5, 11, 17, 23, 29, 36, 44, 52, 255},
    {0, 11, 18, 28, 38, 48, 255, 255, 255, 255},
    {20, 35, 51, 65, 74, 255, 255, 255, 255, 255},
    {36, 59, 82, 255, 255, 255, 255, 255, 255, 255},
};
const u_short skill_usecount_table[3][10] = {
    {0, 11, 18, 28, 38, 48, 255, 255, 255, 255},
    {20, 35, 51, 65, 74, 255, 255, 255, 255, 255},
    {36, 59, 82, 255, 255, 255, 255, 255, 255, 255},
};

const float rune_advantage_table[7] = {0.6f, 0.8f, 1.0f, 1.2f, 1.6f, 2.0f, -2.0f};

// Gives the average gain for reaching `level`, the slope of the segment it lies in. With parameter
// type 4, levels up to 10 give (19 - 8) / 10 = 1.1 and level 11 gives (40 - 19) / 20 = 1.05. A key
// level still belongs to the segment it ends, and above 50 the gain is 0.
float Growth(int level, int type, const int (&values)[12][4]) {
    // Also guards the table, which is indexed by type - 1.
    if (type <= 0 || type >= GROW_TYPE_NUM) return 0.0f;
    const int* k = type <= 8 ? key_normal : (type <= 10 ? key_early : key_late);
    const int* v = values[type - 1];
    for (int i = 1; i < 4; i++)
        if (k[i] >= level)
            return static_cast<float>(v[i] - v[i - 1]) / static_cast<float>(k[i] - k[i - 1]);
    return 0.0f;
}

// With the row 0, 11, 18, 28 a parameter of 20 passes three thresholds and gives 3. The comparison
// is strict, so exactly 18 gives only 2, and 0 gives none.
int UseCount(const u_short (&row)[10], int v) {
    int n = 0;
    while (n < 10 && row[n] != USECNT_END && row[n] < v) n++;
    return n;
}

// The current count is set along with the maximum, so growing a level also refills the uses.
void SetMagicCounts(int id, int magic_lv, int count) {
    SlgData_SetMagicCountMax(id, magic_lv, count);
    SlgData_SetMagicCount(id, magic_lv, count);
}

}  // namespace

float get_base_paramup(int level, int type) { return Growth(level, type, param_value_table); }
float get_base_hpup(int level, int type) { return Growth(level, type, hp_value_table); }

namespace {

// One level's growth of the base parameters and the magic counts; false past
// the top level. The counts read the base parameters alone, so the totals
// (equipment and spheres) need not be made between levels.
bool GrowLevel(int chara_id, int level) {
    // Tested before anything is changed, so a refused level leaves the character untouched.
    if (level > SLG_PARAM_LEVEL_MAX) return false;
    // The fraction of the growth becomes the chance of one more point.
    for (int p = 1; p < SLG_PARAM_NUM; p++) {
        const int g = SlgData_GetGrowType(chara_id, p);
        if (g == 0) continue;
        // A growth of 1.1 gives 1 point, and about one time in ten 2.
        const int x = static_cast<int>(get_base_paramup(level, g) + SlgRandF(0, 256.0f) * (1.0f / 256.0f));
        SlgData_AddParamBase(chara_id, p, x);
    }
    if (const int g = SlgData_GetGrowType(chara_id, 0); g != 0) {
        // The random share reaches almost 2 here. Hit point type 1 gains 3.5 a level up to level
        // 10, so a level adds 3 to 5.
        int x = static_cast<int>(get_base_hpup(level, g) + SlgRandF(0, 511.0f) * (1.0f / 256.0f));
        // The starting amount is given once, on the way to level 1.
        if (level == 1) x += 10 + SlgRand(0, 3);
        SlgData_AddParamBase(chara_id, 0, x);
    }

    if (Slg_IsCharaID(chara_id) && chara_id == CHARA_CHILD) {
        static const int child_counts[4] = {3, 2, 1, 0};
        for (int lv = 0; lv < 4; lv++) SetMagicCounts(chara_id, lv, child_counts[lv]);
    } else if (SlgData_GetWeaponType(chara_id) != WEAPON_TYPE_STAFF && chara_id != CHARA_MAGIC_COUNT_BY_MAGIC) {
        // Must follow the growth above, since the count comes from the base just raised. Parameter
        // 2 decides here and the fourth magic level stays at 0; staff users and character 57 go by
        // parameter 3 on all four levels.
        const int v = SlgData_GetParamBase(chara_id, 2);
        for (int lv = 0; lv < 3; lv++) SetMagicCounts(chara_id, lv, UseCount(skill_usecount_table[lv], v));
        SetMagicCounts(chara_id, 3, 0);
    } else {
        const int v = SlgData_GetParamBase(chara_id, 3);
        for (int lv = 0; lv < 4; lv++) SetMagicCounts(chara_id, lv, UseCount(magic_usecnt_table[lv], v));
    }
    return true;
}

}  // namespace

// Returns -1 past the top level with nothing changed. Otherwise the totals are rebuilt first,
// because the refill of hit points reads the new maximum from them.
int SlgParam_SetLevelUp(int chara_id, int level) {
    if (!GrowLevel(chara_id, level)) return -1;
    SlgParam_SetEquipAddParamAll(chara_id);
    SlgData_SetNowHpParam(chara_id, SlgData_GetParam(chara_id, 0));
    return 1;
}

// Rebuilds the character from nothing, so the growth is rolled anew and two calls with the same
// level can give different values.
int SlgParam_SetLevelInit(int chara_id, int level) {
    const bool fixed = Slg_IsMonsterID(chara_id) && SlgMonster_CheckFlag(chara_id, MONSTER_FLAG_FIX_PARAM);
    for (int p = 0; p < SLG_PARAM_NUM; p++) {
        if (fixed) {
            SlgData_SetParamBase(chara_id, p, SlgMonster_GetFixParam(chara_id, p));
        } else {
            // Growth replays from 0: the facade's setter would keep it at 1.
            const int now = SlgData_GetParamBase(chara_id, p);
            if (now > 0) SlgData_AddParamBase(chara_id, p, -now);
        }
    }
    // The totals and the hit points each level would set are set again by
    // the next: only the last level's count, so they are made once, after it.
    bool grew = false;
    // GrowLevel stands first in the expression so that it runs for every level; behind `grew ||`
    // it would be skipped after the first success.
    for (int lv = 1; lv <= level; lv++) grew = GrowLevel(chara_id, lv) || grew;
    if (grew) SlgParam_SetEquipAddParamAll(chara_id);
    SlgData_SetNowHpParam(chara_id, SlgData_GetParam(chara_id, 0));
    return 1;
}

int SlgParam_SetEquipAddParamAll(int chara_id) {
    int e[SLG_PARAM_NUM] = {}, s[SLG_PARAM_NUM] = {}, b[SLG_PARAM_NUM];
    for (int slot = 0; slot < EQUIP_SLOT_NUM; slot++) {
        const int item = SlgData_GetEquipItem(chara_id, slot);
        // Empty slots and items without equipment data add nothing.
        const SLG_ITEM_EQUIP_DATA* d = item > 0 ? SlgItem_GetEquipItemPointer(item) : nullptr;
        if (!d) continue;
        for (int p = 0; p < SLG_PARAM_NUM; p++) e[p] += d->param[p];
    }
    for (int p = 0; p < SLG_PARAM_NUM; p++) b[p] = SlgData_GetParamBase(chara_id, p);
    bool has[3] = {false, false, false};   // spheres 44, 45, 38, each counted once
    for (int slot = 0; slot < SPHERE_SLOT_NUM; slot++) {
        const int sphere = SlgData_GetEquipSphere(chara_id, slot);
        has[0] = has[0] || sphere == SPHERE_DEFENCE_TO_ATTACK;
        has[1] = has[1] || sphere == SPHERE_PARAM6_TO_MAGIC;
        has[2] = has[2] || sphere == SPHERE_SPEED_UP;
    }
    if (has[0]) {
        // The shift is taken from the base alone, without equipment. A base of 31 moves 15,
        // leaving 16.
        s[1] += b[5] / 2;
        s[5] -= b[5] / 2;
    }
    if (has[1]) {
        s[3] += b[6] / 2;
        s[6] -= b[6] / 2;
    }
    if (has[2]) s[7] += b[7] / 5;
    // Equipment is left out of parameter 5 and stored apart below: a base of 30 with 12 from
    // equipment gives a total of 30 and an equipment defence of 12.
    for (int p = 0; p < SLG_PARAM_NUM; p++) SlgData_SetParam(chara_id, p, b[p] + s[p] + (p == 5 ? 0 : e[p]));
    const int max_hp = SlgData_GetParam(chara_id, 0);
    // Only ever lowers the current hit points to a smaller maximum; a larger one does not heal.
    if (SlgData_GetNowHpParam(chara_id) > max_hp) SlgData_SetNowHpParam(chara_id, max_hp);
    SlgData_SetEquipDefence(chara_id, e[5]);
    return 1;
}

// Gives the change in one parameter when an item is swapped; item 0 is an empty slot and counts as
// 0. Going from 10 to 14 gives 4, and taking the item off gives -10.
int SlgParam_GetCheckEquipItem(int, int before_item, int after_item, int param) {
    // 9 and 10 are further names for parameters 1 and 5; what is still out of range after that
    // answers 0.
    const int p = param == 9 ? 1 : (param == 10 ? 5 : param);
    if (p < 0 || p >= SLG_PARAM_NUM) return 0;
    const SLG_ITEM_EQUIP_DATA* before = before_item ? SlgItem_GetEquipItemPointer(before_item) : nullptr;
    const SLG_ITEM_EQUIP_DATA* after = after_item ? SlgItem_GetEquipItemPointer(after_item) : nullptr;
    return (after ? after->param[p] : 0) - (before ? before->param[p] : 0);
}

// Ranks outside 0 to 6 answer 0 instead of reading past the table.
float SlgParam_GetRuneAdvantagePer(int rank) { return rank >= 0 && rank <= 6 ? rune_advantage_table[rank] : 0.0f; }

// Nothing asks a magic's power from here: the damage formulas work it out
// themselves, so this answers 0.
float SlgParam_GetMagicPow(int, int) { return 0.0f; }
