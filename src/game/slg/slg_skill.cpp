/*
 * Answers questions about skills from a record table that is looked up again on each read, so no
 * pointer to it is cached here. Readers go through SlgSkill_GetData, which checks the index, and
 * turn a missing record into -1 for message ids or 0 for values and costs. SlgSkill_Init registers
 * the skill messages and SlgSkill_Quit removes them.
 */
#include "src/game/slg/slg_skill.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "src/game/g_message.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/sys/s_dar.h"

namespace {

constexpr int MSG_TYPE_SKILL = 17;
constexpr int SKILL_GROW_TYPE_NUM = 8;
constexpr int MAGIC_TYPE_RUNE = 1;
constexpr int MAGIC_TYPE_SUPPORT = 4;

// Percentages of the base cost, by the character's growth type of the skill
// and the skill level.
const s16 skill_point_rate[SKILL_GROW_TYPE_NUM][SLG_SKILL_LEVEL_NUM] = {
    {0, 0, 0, 0, 0, 0, 0},
    {0, 140, 140, 150, 160, 170, 180},
    {0, 120, 120, 125, 130, 135, 145},
    {0, 100, 100, 100, 100, 105, 110},
    {0, 80, 80, 80, 80, 85, 90},
    {0, 60, 60, 60, 60, 60, 65},
    {0, 60, 80, 100, 130, 150, 180},
    {0, 140, 120, 100, 90, 75, 70},
};

struct SkillWork {
    int reported;   // the refusal of the table has been printed
};
SkillWork skill_work;

void SkillTableShape(const void* head, int* count, int* stride) {
    // Copied out rather than read in place, so head need not be aligned for the header type.
    _SKILL_DATA_HEADER h;
    std::memcpy(&h, head, sizeof h);
    *count = h.data_nums;
    *stride = h.data_size;
}

// The table header when the records it announces lie inside the entry; a
// refusal is printed once, as the table is looked up on every read.
const _SKILL_DATA_HEADER* Table() {
    return static_cast<const _SKILL_DATA_HEADER*>(SlgMisc_FindRecordTable(
        SLG_SKILL_DATA_ID, sizeof(_SKILL_DATA_HEADER), sizeof(_SKILL_DATA), alignof(_SKILL_DATA), SkillTableShape,
        "SlgSkill", "skill table", &skill_work.reported));
}

}  // namespace

void SlgSkill_Init() {
    // Clears the reported mark too, so a bad table can be reported once more after a new Init.
    std::memset(&skill_work, 0, sizeof skill_work);
    gMessageSetDarAddress(MSG_TYPE_SKILL, SLG_SKILL_MSG_ID);
}

void SlgSkill_Quit() { gMessageDeleteDarAddress(MSG_TYPE_SKILL); }

_SKILL_DATA* SlgSkill_GetData(int skill_id) {
    const _SKILL_DATA_HEADER* h = Table();
    if (!h || skill_id < 0 || skill_id >= h->data_nums) return nullptr;
    const u8* base = reinterpret_cast<const u8*>(h) + sizeof *h;
    // Steps by the stride in the header, not by sizeof(_SKILL_DATA): with a stride of 96, skill 2
    // starts 16 + 2 * 96 = 208 bytes after the header. The result points into the table itself, so
    // a write through it alters the shared data.
    return const_cast<_SKILL_DATA*>(reinterpret_cast<const _SKILL_DATA*>(base + size_t(skill_id) * size_t(h->data_size)));
}

int SlgSkill_GetNameID(int skill_id) { return SlgSkill_GetData(skill_id) ? SlgSkill_GetData(skill_id)->msg_id : -1; }
int SlgSkill_GetExplainID(int skill_id) {
    return SlgSkill_GetData(skill_id) ? SlgSkill_GetData(skill_id)->explain_id : -1;
}

int SlgSkill_GetParam(int skill_id, int skill_lv, int param_type) {
    const _SKILL_DATA* d = SlgSkill_GetData(skill_id);
    // A refused argument gives 0, which a caller cannot tell from an effect value stored as 0.
    if (!d || skill_lv < 0 || skill_lv >= SLG_SKILL_LEVEL_NUM || param_type < 0 || param_type > 3) return 0;
    return d->data[skill_lv].param[param_type];
}

// Scales the level's base cost by the growth type's percentage and drops the fraction: growth type
// 2 at level 3 has rate 125, so a base of 50 gives 6250 / 100 = 62. Level 0 and growth type 0 have
// rate 0 and cost nothing.
int SlgSkill_GetPoint(int chara_id, int skill_id, int skill_lv) {
    const _SKILL_DATA* d = SlgSkill_GetData(skill_id);
    if (!d || skill_lv < 0 || skill_lv >= SLG_SKILL_LEVEL_NUM) return 0;
    const int g = SlgData_GetSkillGrowType(chara_id, skill_id);
    if (g < 0 || g >= SKILL_GROW_TYPE_NUM) return 0;
    // A damaged table can hold costs whose product leaves the int range: saturate.
    const long long p = static_cast<long long>(skill_point_rate[g][skill_lv]) * d->data[skill_lv].point / 100;
    return p > INT_MAX ? INT_MAX : p < INT_MIN ? INT_MIN : static_cast<int>(p);
}

// Runes are matched by attribute and support magic by its own id. The attribute numbers do not map
// in order: 3 gives 15 but 4 gives 14. Everything unmatched gives 0, which SlgSkill_GetData still
// accepts as an index, so test for 0 before reading a record.
int SlgSkill_MagicID2SkillID(int magic_id) {
    switch (gSlgMagicGetMagicType(magic_id)) {
    case MAGIC_TYPE_RUNE:
        switch (gSlgMagicGetAttribure(magic_id)) {
        case 1: return 11;
        case 2: return 13;
        case 3: return 15;
        case 4: return 14;
        case 5: return 12;
        case 8: return 16;
        case 9: return 17;
        default: return 0;
        }
    case MAGIC_TYPE_SUPPORT:
        switch (magic_id) {
        case 98: return 33;
        case 99: return 34;
        case 100: return 35;
        default: return 0;
        }
    default:
        return 0;
    }
}
