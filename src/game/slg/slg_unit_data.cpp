/*
 * Reads and changes the state of a battle unit, addressed by unit index. Character values come
 * from the SlgData functions through the unit's main character, and the battle adds its own
 * modifiers: the element of the cell, statuses, the ride and skills. What belongs to the battle
 * alone, such as cell, facing, turn flags and turn totals, lives in SLGUNIT_WORK. SlgUnit_AddHP is
 * where an HP change also updates statuses, turn flags and turn totals; a hidden-power flag raised
 * there is later turned into a damage queue entry by SlgUnit_CallHiddenPowerRecover. Moving a unit
 * goes through SlgUnit_SetPos, which keeps the unit map, the scene character and the move cost in
 * step.
 */
#include "src/game/slg/slg_unit_data.h"

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_skill.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_damage.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/slg_unit_movecost.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_sphere.h"

namespace {

constexpr int SPHERE_HALF_HP = 35;
constexpr int SPHERE_SP_ATTACK = 56;
constexpr int SKILL_NO_RIDE = 7;
constexpr int SKILL_HIDDEN_POWER = 24;
constexpr int MAGIC_FLAG_WEAPON_AREA = 0x80;
constexpr int MAGIC_SPECIAL_AREA = 93;
constexpr int AREA_SPECIAL = 9;
constexpr int AREA_AIR_THROW = 48;
constexpr int WEAPON_TYPE_STAFF = 7;
constexpr int LEVEL_MAX = 50;
constexpr int SKILL_SLOT_NUM = 8;
constexpr int SPHERE_SLOT_NUM = 3;
constexpr int EQUIP_SLOT_NUM = 10;
constexpr int EQUIP_STATUS_GRID_PARAM = 0x44;
constexpr int REAL_ID_JUMPER = 0x10000041;
// Differs from STATUS_NO_BATTACK in one bit, 0x80000, which rules out protecting but not
// SLG_SACTION_BATTACK.
constexpr u64 STATUS_NO_PROTECT = 0x8BF0000;
constexpr u64 STATUS_NO_BATTACK = 0x8B70000;
constexpr u64 STATUS_NO_ACTED = SLG_STATUS_ANGRY | SLG_STATUS_ANGRY_MAGIC | SLG_STATUS_NO_UNITE;

// Element effect on parameters by relation: {percent, fixed}.
const s8 grid_atr_efct_param[3][2] = {{0, 0}, {30, 5}, {-30, -5}};
// Support range by love level.
const s8 dist_table[6] = {0, 1, 1, 2, 3, 3};

// Slot 0 is the main character; the ride sits in slot 1 and is asked for explicitly where needed.
inline int Chara(int unit) { return SlgUnit_GetCharaID(unit, 0); }
inline int RealID(int unit) { return SlgData_ConvertRealCharaID(Chara(unit)); }

bool Valid(int unit) { return SlgUnit_GetUnitWork(unit) != nullptr; }

int WeaponType(int unit) { return SlgData_GetWeaponType(Chara(unit)); }

// Moves a single unit without its passenger; the caller makes sure that the unit exists.
void PlaceOne(int unit, const SLGGRID_POS* gpos) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (w->unit_type != SLGUNIT_TYPE_AI_DUMMY) {
        // The map entry is switched off while gpos still holds the old cell and on again once it
        // holds the new one. Both calls get only the unit index, so setting gpos earlier would
        // lose the cells to be freed.
        SlgUnit_ChangeUnitMap(unit, 0);
        w->gpos = *gpos;
        SlgUnit_ChangeUnitMap(unit, 1);
    } else {
        // A unit of this type gets its cell but is not entered in the unit map.
        w->gpos = *gpos;
    }
    // Without a scene character the stored world position is left as it was; only the cell
    // changes.
    if (w->chara[0].scp) {
        if (const SLGUNIT_AREA* a = SlgUnit_GetUnitAreaDataFromIndex(unit)) {
            a->center_func(&w->chara[0].pos, gpos, a->offset_gpos.v, a->offset_gpos.h);
            SCSetPos(w->chara[0].scp, &w->chara[0].pos);
        }
    }
    // Move costs belong to the old cell: a calculation still running is dropped, its handle
    // forgotten, and the work flag set again.
    SlgTask_KillTask(w->mcost_task);
    w->mcost_task = nullptr;
    SlgUnit_SetMoveCostWorkFlag(unit, 1);
}

}  // namespace

// ---- Forwarders ---------------------------------------------------------------------------

int SlgUnit_GetMovePower(int unit_index) { return SlgData_GetMovePower(Chara(unit_index)); }
int SlgUnit_GetParamBase(int unit_index, int param_type) {
    // Types from SLG_PARAM_NUM upwards have no base value and give 0.
    return param_type < SLG_PARAM_NUM ? SlgData_GetParamBase(Chara(unit_index), param_type) : 0;
}
int SlgUnit_GetEquipSphere(int unit_index, int pos) { return SlgData_GetEquipSphere(Chara(unit_index), pos); }
int SlgUnit_GetMagicCountMain(int unit_index, int level, int is_max) {
    return is_max ? SlgData_GetMagicCountMax(Chara(unit_index), level) : SlgData_GetMagicCount(Chara(unit_index), level);
}
int SlgUnit_GetMagicCountPure(int unit_index, int level) { return SlgUnit_GetMagicCountMain(unit_index, level, 0); }
int SlgUnit_GetMagicCountMaxPure(int unit_index, int level) { return SlgUnit_GetMagicCountMain(unit_index, level, 1); }
int SlgUnit_GetEquipItem(int unit_index, int pos) { return SlgData_GetEquipItem(Chara(unit_index), pos); }
int SlgUnit_RemoveUseItemByEquipPos(int unit_index, int equip_pos) {
    return SlgData_RemoveUseItem(Chara(unit_index), equip_pos);
}
int SlgUnit_GetUnitSize(int unit_index) { return SlgData_GetSizeType(Chara(unit_index)); }
int SlgUnit_GetHP(int unit_index) { return SlgData_GetNowHpParam(Chara(unit_index)); }
// Read straight from the character, without the cell element, which SlgUnit_GetParam does not
// apply to HP either.
int SlgUnit_GetMaxHP(int unit_index) { return SlgData_GetParam(Chara(unit_index), SLG_PARAM_HP); }
int SlgUnit_GetAttackAddStatus(int unit_index, int no) { return SlgData_GetAttackAddStatus(Chara(unit_index), no); }
int SlgUnit_GetResistStatus(int unit_index, int no) { return SlgData_GetResistStatus(Chara(unit_index), no); }
int SlgUnit_GetExp(int unit_index) { return SlgData_GetExp(Chara(unit_index)); }
int SlgUnit_GetLevel(int unit_index) { return SlgData_GetLevel(Chara(unit_index)); }
int SlgUnit_GetUnitePoint(int unit_index, int no) { return SlgData_GetUnitePoint(Chara(unit_index), no); }
int SlgUnit_SetUnitePoint(int unit_index, int no, int value) {
    return SlgData_SetUnitePoint(Chara(unit_index), no, value);
}
int SlgUnit_GetLeavePoint(int unit_index) { return SlgData_GetLeavePoint(Chara(unit_index)); }
int SlgUnit_SetLeavePoint(int unit_index, int value) { return SlgData_SetLeavePoint(Chara(unit_index), value); }
int SlgUnit_GetGroupIndex(int unit_index) { return SlgData_GetGroupIndex(Chara(unit_index)); }
int SlgUnit_SetGroupIndex(int unit_index, int group_index) {
    return SlgData_SetGroupIndex(Chara(unit_index), group_index);
}
int SlgUnit_SetLovePoint(int source_index, int target_index, int value) {
    return SlgData_SetLovePoint(Chara(source_index), Chara(target_index), value);
}
int SlgUnit_GetLoveLevel(int source_index, int target_index) {
    return SlgData_GetLoveLevel(Chara(source_index), Chara(target_index));
}
int SlgUnit_SetLoveLevel(int source_index, int target_index, int level) {
    return SlgData_SetLoveLevel(Chara(source_index), Chara(target_index), level);
}

// ---- Parameters -------------------------------------------------------------------------------

int SlgUnit_GetParam(int unit_index, int param_type) {
    // Plain parameters go through the cell element and then the statuses; the two totals call this
    // function again for strength or defense, so the element reaches them through that part only
    // and not through weapon or equipment.
    const int id = Chara(unit_index);
    if (param_type >= 0 && param_type < SLG_PARAM_NUM) {
        int v = SlgData_GetParam(id, param_type);
        if (param_type != SLG_PARAM_HP && param_type != SLG_PARAM_SPEED && param_type != SLG_PARAM_LUCK) {
            const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
            // With no unit, an off-map cell of -1, -1 is asked about instead of reading a missing
            // record.
            const SLGGRID_POS at = w ? w->gpos : SLGGRID_POS{-1, -1};
            const int rel = SlgUnit_GetGridAttributeType(unit_index, &at);
            if (rel != SU_GATR_TYPE_NONE) {
                const int per = SlgItem_GetEquipItemTotalParamPer(id, EQUIP_STATUS_GRID_PARAM);
                // The equipment percentage is added to the element's before multiplying. A value
                // of 100 becomes 135 in the second row and 65 in the third; with 10 percent from
                // equipment these are 145 and 75.
                v = v + v * (grid_atr_efct_param[rel][0] + per) / 100 + grid_atr_efct_param[rel][1];
            }
        }
        if (param_type == SLG_PARAM_MAG) {
            // The raises compound and each rounds down: 100 becomes 130 with the first status and
            // 143 with both.
            if (SlgUnit_CheckStatus(unit_index, SLG_STATUS_ANGRY_MAGIC)) v = v * 130 / 100;
            if (SlgUnit_CheckStatus(unit_index, SLG_STATUS_MAGIC_UP)) v = v * 110 / 100;
        } else if (param_type == SLG_PARAM_MDEF) {
            if (SlgUnit_CheckStatus(unit_index, SLG_STATUS_MDEFENSE_UP)) v = v * 110 / 100;
        }
        // A plain parameter never drops below 1, however strong the reduction.
        return v <= 0 ? 1 : v;
    }
    if (param_type == SLG_UNIT_PARAM_TOTAL_ATTACK) {
        int v = SlgData_GetWeaponAttackNow(id) + SlgUnit_GetParam(unit_index, SLG_PARAM_STR);
        // Order matters through rounding. All three statuses turn 100 into 130, then 260, then
        // 286.
        if (SlgUnit_CheckStatus(unit_index, SLG_STATUS_ANGRY)) v = v * 130 / 100;
        if (SlgUnit_CheckStatus(unit_index, SLG_STATUS_ATTACK_DOUBLE)) v *= 2;
        if (SlgUnit_CheckStatus(unit_index, SLG_STATUS_ATTACK_UP)) v = v * 110 / 100;
        return v;
    }
    if (param_type == SLG_UNIT_PARAM_TOTAL_DEFENSE) {
        int v = SlgData_GetEquipDefence(id) + SlgUnit_GetParam(unit_index, SLG_PARAM_DEF);
        // 384/256 is one and a half: 100 becomes 150 under guard, and 165 with the defense status
        // on top.
        if (SlgUnit_CheckStatus(unit_index, SLG_STATUS_GUARD)) v = v * 384 / 256;
        if (SlgUnit_CheckStatus(unit_index, SLG_STATUS_DEFENSE_UP)) v = v * 110 / 100;
        return v;
    }
    return 0;
}

int SlgUnit_GetJumpPower(int unit_index) {
    const int j = SlgData_GetHeightMovePower(Chara(unit_index));
    // In balloon state 2 the jump power is set to 3 whatever the character's own value, except for
    // characters that already have SLG_JPOWER_AIR.
    if (j != SLG_JPOWER_AIR && SlgUnit_CheckStatus(unit_index, SLG_STATUS_BALLOON) &&
        SlgUnit_GetStatusParam(unit_index, SLG_STATUS_BALLOON) == 2)
        return 3;
    return j;
}

// ---- Type and partners ----------------------------------------------------------------------

int SlgUnit_GetUnitType(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    return w ? w->unit_type : -1;
}

int SlgUnit_ChangeUnitType(int unit_index, int unit_type) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    // The dummy type and -1 are refused, so a unit cannot be turned into either by this call.
    if (!w || unit_type == SLG_UNIT_TYPE_DUMMY || unit_type == -1) return 0;
    w->unit_type = static_cast<s8>(unit_type);
    return 1;
}

int SlgUnit_IsPartner(int source_index, int target_index) {
    const int a = SlgUnit_GetUnitType(source_index);
    const int b = SlgUnit_GetUnitType(target_index);
    if (a == b) return 1;
    // Friend and NPC units count as one side in both directions; other types pair only with their
    // own.
    return (a == SLG_UNIT_TYPE_FRIEND && b == SLG_UNIT_TYPE_NPC) || (a == SLG_UNIT_TYPE_NPC && b == SLG_UNIT_TYPE_FRIEND)
               ? 1
               : 0;
}

// ---- Spheres and magic ----------------------------------------------------------------------

int SlgUnit_IsEquipSphere(int unit_index, int sphere_id) {
    if (!Valid(unit_index)) return 0;
    return SlgData_IsEquipSphere(Chara(unit_index), sphere_id);
}

namespace {
// For a monster, sphere 56 stands for its own list of special attacks; the magic functions below
// then read that list instead of the sphere.
bool SpAttackList(int unit_index, int sphere_id) {
    return sphere_id == SPHERE_SP_ATTACK && Slg_IsMonsterID(Chara(unit_index));
}
}  // namespace

int SlgUnit_GetMagicID(int unit_index, int sphere_id, int level) {
    if (SpAttackList(unit_index, sphere_id)) return SlgData_GetSPAttackID(Chara(unit_index), level);
    // A sphere holds levels 0 to 3; other levels give 0.
    return level >= 0 && level <= 3 ? gSlgSphereGetMagicID(sphere_id, level) : 0;
}

int SlgUnit_GetMagicCount(int unit_index, int sphere_id, int level) {
    if (SpAttackList(unit_index, sphere_id)) return SlgData_GetSPAttackCount(Chara(unit_index), level);
    // The sphere plays no part here: magic counts are kept per level, so spheres share the uses of
    // a level.
    return SlgUnit_GetMagicCountMain(unit_index, level, 0);
}

int SlgUnit_GetMagicCountMax(int unit_index, int sphere_id, int level) {
    if (SpAttackList(unit_index, sphere_id)) return SlgData_GetSPAttackCountMax(Chara(unit_index), level);
    return SlgUnit_GetMagicCountMain(unit_index, level, 1);
}

int SlgUnit_GetMagicLevel(int unit_index, int sphere_id, int magic_id) {
    // The special attack list is searched over six levels, a normal sphere over four. The sphere
    // must be in one of the three slots, else the result is -1.
    const int levels = sphere_id == SPHERE_SP_ATTACK ? 6 : 4;
    for (int slot = 0; slot < SPHERE_SLOT_NUM; slot++) {
        if (SlgUnit_GetEquipSphere(unit_index, slot) != sphere_id) continue;
        for (int level = 0; level < levels; level++)
            if (SlgUnit_GetMagicID(unit_index, sphere_id, level) == magic_id) return level;
    }
    return -1;
}

void SlgUnit_DecMagicCount(int unit_index, int sphere_id, int level) {
    if (SpAttackList(unit_index, sphere_id)) {
        SlgData_DecSPAttackCount(Chara(unit_index), level);
        return;
    }
    const int c = SlgData_GetMagicCount(Chara(unit_index), level);
    // An empty count stays at 0.
    if (c > 0) SlgData_SetMagicCount(Chara(unit_index), level, c - 1);
}

int SlgUnit_GetMagicArea(int unit_index, int magic_id, int range_type) {
    int level = 0;
    // Only range type 0 of a real unit is adapted. Magic with the weapon flag takes the unit's
    // attack area, except magic 93 with its fixed area 9; for the rest the matching skill supplies
    // the level. An index from SLGUNIT_MAX up gives the plain area.
    if (range_type == 0 && unit_index < SLGUNIT_MAX) {
        if (gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_WEAPON_AREA))
            return magic_id == MAGIC_SPECIAL_AREA ? AREA_SPECIAL : SlgUnit_GetAttackArea(unit_index);
        const int skill = SlgSkill_MagicID2SkillID(magic_id);
        if (skill >= 0) level = SlgUnit_GetSkillParam(unit_index, skill, 2);
    }
    return gSlgMagicGetArea(magic_id, range_type, level);
}

int SlgUnit_GetMagicChantTurn(int unit_index, int magic_id) {
    int turn = gSlgMagicGetChantTurn(magic_id);
    if (unit_index < SLGUNIT_MAX) {
        const int skill = SlgSkill_MagicID2SkillID(magic_id);
        // The skill shortens the chant: 5 turns with a skill value of 2 leave 3. The result is
        // floored at 0.
        if (skill >= 0) turn -= SlgUnit_GetSkillParam(unit_index, skill, 1);
    }
    return turn < 0 ? 0 : turn;
}

int SlgUnit_CheckChangeMagicUse(int unit_index) {
    // Answers only after SlgUnit_AddHP has raised the change status; the phase then picks the
    // number, and 0 means no change.
    if (!SlgUnit_CheckStatus(unit_index, SLG_STATUS_LASA_CHANGE)) return 0;
    switch (SlgUnit_GetLasaLevel(unit_index)) {
    case 1: return 191;
    case 2: return 192;
    default: return 0;
    }
}

// ---- Items ------------------------------------------------------------------------------------

void SlgUnit_RemoveUseItem(int unit_index, int item_id) {
    // Slots 0 and 1 are passed over, and only the first slot holding the item is used up, so
    // duplicates stay.
    for (int pos = 2; pos < EQUIP_SLOT_NUM; pos++) {
        if (SlgUnit_GetEquipItem(unit_index, pos) != item_id) continue;
        SlgData_RemoveUseItem(Chara(unit_index), pos);
        return;
    }
}

int SlgUnit_IsEquipItemStatus(int unit_index, int status_id) {
    for (int pos = 0; pos < EQUIP_SLOT_NUM; pos++)
        if (SlgItem_CheckEquipItemStatus(SlgUnit_GetEquipItem(unit_index, pos), status_id)) return 1;
    return 0;
}

// ---- HP ---------------------------------------------------------------------------------------

void SlgUnit_AddHP(int unit_index, int add) {
    if (!Valid(unit_index)) return;
    const int id = Chara(unit_index);
    const int max_hp = SlgData_GetParam(id, SLG_PARAM_HP);
    // The new HP is worked out locally and stored near the end, so the tests below use this value
    // and not the character's stored one.
    int hp = SlgData_GetNowHpParam(id) + add;
    int applied = add;
    if (hp > max_hp) {
        // Only the part that fits counts as recovery: 90 of 100 HP plus 30 gives 100 HP and an
        // applied value of 10.
        applied = add - (hp - max_hp);
        hp = max_hp;
    }
    // Tests the level reached and not the direction, so healing that still ends at or below half
    // also sets the flag.
    if (hp <= max_hp / 2 && SlgUnit_IsEquipSphere(unit_index, SPHERE_HALF_HP))
        SlgUnit_SetTurnFlag(unit_index, SLG_TURN_FLAG_HALF_HP, 1);
    // With a maximum of 100, 20 HP sets the pinch status and 21 clears it. The hidden power is
    // rolled only when damage led here and the unit survived.
    if (hp <= max_hp / 5) {
        if (add < 0 && hp > 0 && SlgRand(1, 100) < SlgUnit_GetSkillParam(unit_index, SKILL_HIDDEN_POWER, 0))
            SlgUnit_SetTurnFlag(unit_index, SLG_TURN_FLAG_HIDDEN_POWER, 1);
        SlgUnit_SetStatus(unit_index, SLG_STATUS_PINCH, 1);
    } else {
        SlgUnit_SetStatus(unit_index, SLG_STATUS_PINCH, 0);
    }
    if (hp <= 0) {
        // A unit at 0 HP must not recover, so a flag set earlier in the turn is withdrawn too.
        SlgUnit_SetTurnFlag(unit_index, SLG_TURN_FLAG_HIDDEN_POWER, 0);
        hp = 0;
    }
    if (SlgUnit_CheckStatus(unit_index, SLG_STATUS_LASA)) {
        const int phase = SlgUnit_GetLasaLevel(unit_index);
        // Phase 1 ends at two thirds and phase 2 at one third: with a maximum of 300 the change
        // status is set at 200 and at 100.
        if ((phase == 1 && hp <= 2 * max_hp / 3) || (phase == 2 && hp <= max_hp / 3))
            SlgUnit_SetStatus(unit_index, SLG_STATUS_LASA_CHANGE, 1);
    }
    SlgData_SetNowHpParam(id, hp);
    // Damage is recorded in full even beyond the HP left: 50 damage on 10 HP adds 50 to the turn
    // total.
    if (add >= 0)
        SlgUnit_AddTurnRecover(unit_index, applied);
    else
        SlgUnit_AddTurnDamage(unit_index, -add);
}

// ---- Position and facing ----------------------------------------------------------------------

int SlgUnit_GetMoveType(int unit_index) {
    // The ride decides first, so any unit on an owl flies, the jumper included.
    if (SlgRide_GetRideType(unit_index) == SRIDE_TYPE_OWL) return SLG_MOVE_TYPE_FLY;
    if (RealID(unit_index) == REAL_ID_JUMPER) return SLG_MOVE_TYPE_JUMP;
    return SLG_MOVE_TYPE_NORMAL;
}

int SlgUnit_IsRideOn(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    return w ? w->bRideOn : 0;
}

// Places the unit and whatever it has swallowed on the same cell, each with its own map entry,
// world position and move cost reset. A negative index from SlgUnit_GetSuikomiUnitIndex ends the
// walk.
void SlgUnit_SetPos(int index, const SLGGRID_POS* gpos) {
    if (!gpos) return;
    // A swallower carries its passenger; the walk stops at a unit already
    // placed, so a chain that loops on itself cannot run away.
    bool placed[SLGUNIT_MAX] = {};
    for (int u = index; u >= 0 && u < SLGUNIT_MAX && Valid(u) && !placed[u]; u = SlgUnit_GetSuikomiUnitIndex(u)) {
        placed[u] = true;
        PlaceOne(u, gpos);
    }
}

void SlgUnit_GetPos(int index, SLGGRID_POS* gpos) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    if (!w || !gpos) return;
    // A swallowed unit stands where its swallower stands.
    bool seen[SLGUNIT_MAX] = {};
    // Each step overwrites the result, so the outermost swallower's cell remains. A holder index
    // out of range, a missing holder or a loop ends the walk with the last cell found. With no
    // unit at the start, gpos is left untouched.
    for (int u = index; w && !seen[u];) {
        seen[u] = true;
        *gpos = w->gpos;
        if (!SlgUnit_CheckStatus(u, SLG_STATUS_SUIKOMI)) break;
        const int holder = SlgUnit_GetStatusParam(u, SLG_STATUS_SUIKOMI);
        if (holder < 0 || holder >= SLGUNIT_MAX) break;
        w = SlgUnit_GetUnitWork(holder);
        u = holder;
    }
}

void SlgUnit_GetWorldPos(int index, int chara_type, zuFVec* pos) {
    const SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(index, chara_type);
    if (c && pos) *pos = c->pos;
}

// Moves only the character in the world; the cell and the unit map stay, which SlgUnit_SetPos is
// there to change.
void SlgUnit_SetWorldPos(int index, int chara_type, const zuFVec* pos) {
    SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(index, chara_type);
    if (!c || !pos) return;
    c->pos = *pos;
    if (c->scp) SCSetPos(c->scp, &c->pos);
}

void SlgUnit_GetPosInArea(int index, SLGGRID_AREAINFO* area, SLGGRID_POS* gpos) {
    if (!area) {
        SlgUnit_GetPos(index, gpos);
        return;
    }
    if (!gpos) return;
    const int nums = area->pos_nums < 0 ? 0 : (area->pos_nums > SLGGRID_AREA_POS_MAX ? SLGGRID_AREA_POS_MAX : area->pos_nums);
    // A large unit may cover several cells of the area; the first in the area's own order is
    // returned. If it covers none, gpos keeps its old content, so the caller should preset it.
    for (int i = 0; i < nums; i++) {
        const SLGGRID_POS p = area->pos[i];
        if (SlgUnit_GetUnitIndex(&p) == index) {
            *gpos = p;
            return;
        }
    }
}

void SlgUnit_GetGridCenterWorldPos(int unit_index, zuFVec* pos) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    const SLGUNIT_AREA* a = SlgUnit_GetUnitAreaDataFromIndex(unit_index);
    if (!w || !a || !pos) return;
    // Uses the unit's own cell and size layout, without following a swallower as SlgUnit_GetPos
    // does.
    a->center_func(pos, &w->gpos, a->offset_gpos.v, a->offset_gpos.h);
}

// Sets the grid facing and turns the models to match; SlgUnit_SetWorldDir alone turns the models
// and leaves dir as it was.
void SlgUnit_SetDir(int index, int direction) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    if (!w || direction == SLG_DIR_INVALID) return;
    w->dir = static_cast<s8>(direction);
    SlgUnit_SetWorldDir(index, SlgUnit_GetDirRadian(direction));
}

void SlgUnit_SetWorldDir(int index, float rot_y) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    if (!w) return;
    // Characters in all slots are turned together, so rider and ride keep facing the same way.
    for (SLGUNIT_CHARAWORK& c : w->chara) {
        c.rot_y = rot_y;
        if (c.scp) SCSetRotY(c.scp, rot_y);
    }
}

void SlgUnit_BackUpPos(int index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    if (!w) return;
    w->gpos_bak = w->gpos;
    w->dir_bak = w->dir;
}

// Needs an earlier SlgUnit_BackUpPos. The way back runs through SlgUnit_SetPos, so the map, the
// move cost and a swallowed passenger follow.
void SlgUnit_ResetPos(int index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    if (!w) return;
    const SLGGRID_POS back = w->gpos_bak;
    SlgUnit_SetDir(index, w->dir_bak);
    SlgUnit_SetPos(index, &back);
    SlgUnit_UpdateGridStatus(&back);
}

int SlgUnit_GetGridDist(int unit_index0, int unit_index1) {
    const SLGUNIT_WORK* a = SlgUnit_GetUnitWork(unit_index0);
    const SLGUNIT_WORK* b = SlgUnit_GetUnitWork(unit_index1);
    // A missing unit gives -1, which callers have to tell apart from distance 0.
    return a && b ? SlgGrid_GetDist(&a->gpos, &b->gpos) : -1;
}

int SlgUnit_GetDir(int index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    return w ? w->dir : -1;
}

void SlgUnit_SwitchRideOnPosAdjust(int unit_index, int onoff) {
    // The stored flag means the opposite of the argument: switching the adjustment on clears
    // bRideOnPosCut.
    if (SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index)) w->bRideOnPosCut = onoff ? 0 : 1;
}

// ---- Attacks ---------------------------------------------------------------------------------

int SlgUnit_GetAttackArea(int unit_index) {
    const int wt = WeaponType(unit_index);
    // Weapon types 4 and 15 get the air throw area when used from an owl; other weapons keep their
    // usual area there.
    if ((wt == 4 || wt == 15) && SlgRide_GetRideType(unit_index) == SRIDE_TYPE_OWL) return AREA_AIR_THROW;
    return SlgData_GetAttackArea(Chara(unit_index));
}

// Maps the attack area to an extra cursor area, so it follows the owl's change of area as well; -1
// means none.
int SlgUnit_GetAttackAddCursorArea(int unit_index) {
    switch (SlgUnit_GetAttackArea(unit_index)) {
    case 48:
    case 10: return 78;
    case 11: return 79;
    case 44: return 81;
    default: return -1;
    }
}

int SlgUnit_IsAttackCursorDirMode(int unit_index) {
    const int a = SlgUnit_GetAttackArea(unit_index);
    return a == 9 || a == 12 || a == 44 ? 1 : 0;
}

int SlgUnit_IsThrowWeapon(int unit_index) {
    const int wt = WeaponType(unit_index);
    return wt == 4 || wt == 5 || wt == 6 || wt == 15 ? 1 : 0;
}

int SlgUnit_IsStaffWeapon(int unit_index) { return WeaponType(unit_index) == WEAPON_TYPE_STAFF ? 1 : 0; }

// ---- Skills -----------------------------------------------------------------------------------

int SlgUnit_GetSkill(int unit_index, int pos) { return Valid(unit_index) ? SlgData_GetSkill(Chara(unit_index), pos) : 0; }

int SlgUnit_GetSkillParam(int unit_index, int skill_id, int param_type) {
    // The -1 for a missing unit never wins a chance roll, but it is not 0, so code adding the
    // value must check the unit first.
    if (!Valid(unit_index)) return -1;
    // Skill 7 counts as absent while the unit is riding.
    if (skill_id == SKILL_NO_RIDE && SlgUnit_IsRideOn(unit_index)) return 0;
    return SlgData_GetSkillParam(Chara(unit_index), skill_id, param_type);
}

int SlgUnit_IsEquipSkill(int unit_index, int skill_id) {
    for (int pos = 0; pos < SKILL_SLOT_NUM; pos++)
        if (SlgUnit_GetSkill(unit_index, pos) == skill_id) return 1;
    return 0;
}

// ---- Love and support ---------------------------------------------------------------------------

int SlgUnit_GetLoveUnit(int unit_index, int pos) {
    const int id = Chara(unit_index);
    if (id == 0) return -1;
    const int loved = SlgData_GetLoveCharaID(id, pos);
    // Character 0 marks an empty place. A loved character without a unit in this battle is left to
    // the index lookup.
    if (loved == 0) return -1;
    return SlgUnit_GetUnitIndexFromCharaID(loved, 0);
}

// Walks the units that have a love level towards this one: count 0 gives the first, 1 the second,
// and -1 comes back when there are fewer. Masked-out units are not counted.
int SlgUnit_GetLoveMeUnit(int unit_index, int count) {
    for (int u = 0; u < SLGUNIT_MAX; u++) {
        if (!Valid(u) || SlgUnit_GetLoveLevel(u, unit_index) == -1 || SlgUnit_CheckStatus(u, SLG_STATUS_MASK_OUT)) continue;
        if (count-- == 0) return u;
    }
    return -1;
}

int SlgUnit_GetLovePoint(int source_index, int target_index) {
    if (SlgUnit_GetLoveLevel(target_index, source_index) == -1) return 0;
    return SlgData_GetLovePoint(Chara(source_index), Chara(target_index));
}

int SlgUnit_CheckUsableSupportAction(int source_index, int target_index, int support_type) {
    if (SlgUnit_CheckStatus(source_index, SLG_STATUS_NO_UNITE) || SlgUnit_CheckStatus(target_index, SLG_STATUS_NO_UNITE))
        return 0;
    if (support_type == SLG_SACTION_PROTECT) {
        // To protect, the source must be able to enter the target's cell, besides being free of
        // the blocking statuses.
        const SLGUNIT_WORK* t = SlgUnit_GetUnitWork(target_index);
        if (SlgUnit_CheckStatus(source_index, STATUS_NO_PROTECT) || !t || !SlgGrid_IsUnitEnter(source_index, &t->gpos))
            return 0;
    } else if (support_type == SLG_SACTION_BATTACK) {
        if (SlgData_IsSupport(Chara(source_index)) || SlgUnit_IsInvalidAttackStatus(source_index) ||
            SlgUnit_CheckStatus(source_index, STATUS_NO_BATTACK))
            return 0;
    }
    // The level is that of the source towards the target, so the answer can differ when the two
    // are swapped. Level 3 allows a distance of 2, level 4 a distance of 3.
    const int level = SlgUnit_GetLoveLevel(source_index, target_index);
    if (level < 1 || level > 5) return 0;
    const int dist = SlgUnit_GetGridDist(source_index, target_index);
    return dist >= 0 && dist <= dist_table[level] ? 1 : 0;
}

int SlgUnit_IsExistSupportUnit(int unit_index) {
    for (int u = 0; u < SLGUNIT_MAX; u++) {
        if (u == unit_index || !Valid(u) || !SlgUnit_IsPartner(u, unit_index)) continue;
        // One partner able to do either action is enough; the unit itself is left out.
        if (SlgUnit_CheckUsableSupportAction(u, unit_index, SLG_SACTION_PROTECT) ||
            SlgUnit_CheckUsableSupportAction(u, unit_index, SLG_SACTION_BATTACK))
            return 1;
    }
    return 0;
}

int SlgUnit_GetUnitePointRideUnit(int unit_index) {
    if (!SlgUnit_IsRideOn(unit_index)) return 0;
    // The unite point belongs to the ride's character in slot 1, entry 0, and not to the rider.
    return SlgData_GetUnitePoint(SlgUnit_GetCharaID(unit_index, 1), 0);
}

void SlgUnit_SetUnitePointRideUnit(int unit_index, int value) {
    if (SlgUnit_IsRideOn(unit_index)) SlgData_SetUnitePoint(SlgUnit_GetCharaID(unit_index, 1), 0, value);
}

// ---- Experience this turn -----------------------------------------------------------------------

void SlgUnit_SetTurnExp(int unit_index, int turn_exp) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    // Only friend units collect experience during a turn; for other types the call does nothing.
    if (w && w->unit_type == SLG_UNIT_TYPE_FRIEND) w->turn_exp = static_cast<s16>(turn_exp);
}

void SlgUnit_AddTurnExp(int unit_index, int turn_exp) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (w && w->unit_type == SLG_UNIT_TYPE_FRIEND) w->turn_exp = static_cast<s16>(w->turn_exp + turn_exp);
}

int SlgUnit_GetTurnExp(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    // A masked-out unit reads as 0, though its stored value is kept.
    if (!w || SlgUnit_CheckStatus(unit_index, SLG_STATUS_MASK_OUT)) return 0;
    return w->turn_exp;
}

void SlgUnit_AddExp(int unit_index, int exp) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    const int id = Chara(unit_index);
    // The values before the gain must be saved ahead of SlgData_AddExp, since the differences are
    // taken against them. They describe this one gain and are overwritten by the next call.
    for (int p = 0; p < SLG_PARAM_NUM; p++) w->base_param[p] = static_cast<u16>(SlgData_GetParamBase(id, p));
    w->base_level = static_cast<s8>(SlgData_GetLevel(id));
    SlgData_AddExp(id, exp);
    for (int p = 0; p < SLG_PARAM_NUM; p++)
        w->diff_param[p] = static_cast<u16>(SlgData_GetParamBase(id, p) - w->base_param[p]);
    w->diff_level = static_cast<s8>(SlgData_GetLevel(id) - w->base_level);
}

// The rise of a base parameter from the last SlgUnit_AddExp; 0 means no rise, -1 no unit or a bad
// type.
int SlgUnit_GetUpParam(int unit_index, int param_type) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w || param_type < 0 || param_type >= SLG_PARAM_NUM) return -1;
    return w->diff_param[param_type];
}

int SlgUnit_GetUpLevel(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    return w ? w->diff_level : -1;
}

int SlgUnit_IsLevelUp(int unit_index) {
    if (!Valid(unit_index) || Slg_IsMonsterID(Chara(unit_index))) return 0;
    // Looks ahead with the turn's experience added to the character's own, at 1000 points a level:
    // 2300 plus 800 gives level 4, so a unit at level 3 is about to rise. The cap keeps a unit at
    // 50 from being reported.
    int level = (SlgUnit_GetExp(unit_index) + SlgUnit_GetTurnExp(unit_index)) / 1000 + 1;
    if (level > LEVEL_MAX) level = LEVEL_MAX;
    return level != SlgUnit_GetLevel(unit_index) ? 1 : 0;
}

// ---- Per-turn records ---------------------------------------------------------------------------

void SlgUnit_InitTurnFlagAll() {
    // Clears the records of a turn, including a damage lock left on; turn_exp is not touched.
    for (int u = 0; u < SLGUNIT_MAX; u++) {
        SLGUNIT_WORK* w = SlgUnit_GetUnitWork(u);
        if (!w) continue;
        w->turn_flag = 0;
        w->turn_attacked = -1;
        w->turn_damage = 0;
        w->turn_recover = 0;
        w->bDeadTurn = 0;
        w->bTurnDamageLock = 0;
    }
}

void SlgUnit_SetTurnFlag(int unit_index, u16 flag, int onoff) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    if (!onoff) {
        w->turn_flag = static_cast<u16>(w->turn_flag & ~flag);
        return;
    }
    // The blocking statuses apply only to setting the acted flag, and only when it is passed
    // alone, since the whole argument is compared. Clearing always works.
    if (flag == SLG_TURN_FLAG_ACTED && SlgUnit_CheckStatus(unit_index, STATUS_NO_ACTED)) return;
    w->turn_flag = static_cast<u16>(w->turn_flag | flag);
}

int SlgUnit_CheckTurnFlag(int unit_index, u16 flag) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    // Returns the matching bits themselves, so test the result against 0 and not against 1.
    return w ? (w->turn_flag & flag) : 0;
}

void SlgUnit_SetTurnAttackedUnit(int unit_index, int attack_index) {
    if (SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index)) w->turn_attacked = static_cast<s16>(attack_index);
}

int SlgUnit_GetTurnAttackedUnit(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    return w ? w->turn_attacked : -1;
}

void SlgUnit_LockTurnDamage(int unit_index, int onoff) {
    if (SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index)) w->bTurnDamageLock = onoff ? 1 : 0;
}

int SlgUnit_AddTurnDamage(int unit_index, int value) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    // A locked call changes nothing but still returns the current total.
    if (w && !w->bTurnDamageLock) w->turn_damage = static_cast<s16>(w->turn_damage + value);
    return SlgUnit_GetTurnDamage(unit_index);
}

// Unlike damage, recovery is counted even while the lock is on.
int SlgUnit_AddTurnRecover(int unit_index, int value) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (w) w->turn_recover = static_cast<s16>(w->turn_recover + value);
    return SlgUnit_GetTurnRecover(unit_index);
}

int SlgUnit_GetTurnDamage(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    return w ? w->turn_damage : 0;
}

int SlgUnit_GetTurnRecover(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    return w ? w->turn_recover : 0;
}

// Turns pending flags into queue entries of kind 8. The entries are paused, so
// SlgUnit_StartDamageTask has to follow, as it does in SlgUnit_SortDamageTask.
void SlgUnit_CallHiddenPowerRecover() {
    for (int u = 0; u < SLGUNIT_MAX; u++) {
        if (!Valid(u) || !SlgUnit_CheckTurnFlag(u, SLG_TURN_FLAG_HIDDEN_POWER)) continue;
        const int per = SlgUnit_GetSkillParam(u, SKILL_HIDDEN_POWER, 1);
        if (per == 0) continue;
        // A maximum of 250 HP and a skill value of 20 percent give a recovery of 50.
        int value = SlgUnit_GetMaxHP(u) * per / 100;
        if (value < 0) value = 1;
        SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_HIDDEN_POWER, value, 8);
        // Cleared so that the same trigger does not queue a second recovery on the next call.
        SlgUnit_SetTurnFlag(u, SLG_TURN_FLAG_HIDDEN_POWER, 0);
    }
}

// ---- Special units -------------------------------------------------------------------------------

int SlgUnit_IsShipUnit(int unit_index) {
    if (!Valid(unit_index)) return 0;
    // Compared by converted character ID, so a character whose ID converts to one of these counts
    // too.
    const int r = RealID(unit_index);
    return r == 0x10000042 || r == 0x10000043 || r == 0x10000044 ? 1 : 0;
}

int SlgUnit_IsLRodUnit(int unit_index) { return Valid(unit_index) && RealID(unit_index) == 0x10000070 ? 1 : 0; }
int SlgUnit_IsAtrFloorUnit(int unit_index) { return Valid(unit_index) && RealID(unit_index) == 0x10000068 ? 1 : 0; }
int SlgUnit_IsMSHAUnit(int unit_index) { return Valid(unit_index) && RealID(unit_index) == 0x10000023 ? 1 : 0; }
