/*
 * Keeps the conditions of battle units as bits of a 64-bit mask, with a count and a flag byte
 * beside each bit. Changes go through SlgUnit_SetStatus, which hands the mask to GiveStatus or
 * RemoveStatus; these work bit by bit, switch the visible effects and may call SlgUnit_SetStatus
 * again for conditions that follow from the first. The turn functions count conditions down and
 * queue damage, recovery and clearing as tasks. Further parts derive conditions from the ground
 * under a unit, link a swallower with its victim, and fill a record from model and equipment.
 */
#include "src/game/slg/slg_status.h"

#include <cstring>

#include "src/game/efct/slg/slg_btl_common_efct.h"
#include "src/game/efct/slg/slg_status_efct.h"
#include "src/game/slg/slg_chant.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_catch.h"
#include "src/game/slg/slg_unit_change.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_damage.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/slg_unit_move.h"
#include "src/game/slg/slg_unit_movecost.h"

namespace {

constexpr int BIT_NUM = 64;
constexpr int DEFAULT_TURNS = 3;
// Reaching this level makes SlgUnit_SetStatusParam give SLG_STATUS_FLOAT_AWAY.
constexpr int BALLOON_MAX = 3;
constexpr int WEAPON_TYPE_STAFF = 7;
constexpr int MODEL_NO_MAGIC_MARK = 268;
constexpr int LASA_KIND = 0x1000004C;
constexpr int SPHERE_REGENERATE = 0x27;
constexpr int EQUIP_STATUS_REGENERATE = 0x20;
constexpr int EQUIP_STATUS_GRID = 0x45;
constexpr int EQUIP_SLOT_NUM = 10;
constexpr int EFCT_SUIKOMI_RELEASE = 15;
constexpr int MOTION_TREASURE_OPEN = 0x1D;
constexpr int MOTION_FLOAT_AWAY = 0x11;
constexpr float FLOAT_AWAY_RISE = 1000.0f;
constexpr float FLOAT_AWAY_TIME = 20.0f;
constexpr int SPOBJ_TREASURE_BOX = 3;

// Countdown and kind of each condition bit.
struct ST_TURN_INFO {
    // A set is_turn_pre counts the condition down at the unit's turn start, a set is_turn_post at
    // its turn end. With neither, the condition stays until something removes it.
    u8 is_turn_pre;
    u8 is_turn_post;
    u8 type;
};
constexpr ST_TURN_INFO G = {0, 1, STATUS_GOOD};   // good, counted down at turn end
constexpr ST_TURN_INFO g = {0, 0, STATUS_GOOD};
constexpr ST_TURN_INFO B = {0, 1, STATUS_BAD};
constexpr ST_TURN_INFO b = {0, 0, STATUS_BAD};
constexpr ST_TURN_INFO n = {0, 0, STATUS_NONE};
// The index is the bit number in the status mask, so an entry must not move. Bits 16 and 20 are
// the two counted at turn start.
const ST_TURN_INFO st_turn_info[BIT_NUM] = {
    G, G, G, G, G, G, G, G, g, g,                                          // 0-9
    G, G, G, G, G, g, {1, 0, STATUS_GOOD}, g, b, B,                        // 10-19
    {1, 0, STATUS_BAD}, B, b, B, B, b, b, B, n, b,                         // 20-29
    g, b, g, b, b, b, b, n, n, n,                                          // 30-39
    G, G, G, G, G, n, n, n, n, n,                                          // 40-49
    n, n, n, n, n, n, n, n, n, n, n, n, n, n,                              // 50-63
};

// Own-element statuses in the order they are searched.
const struct {
    u64 status;
    int attribute;
} change_atr_status[5] = {
    {SLG_STATUS_ATR_FIRE, SLGGRID_ATTRIBUTE_TYPE_FIRE},       {SLG_STATUS_ATR_WATER, SLGGRID_ATTRIBUTE_TYPE_WATER},
    {SLG_STATUS_ATR_THUNDER, SLGGRID_ATTRIBUTE_TYPE_THUNDER}, {SLG_STATUS_ATR_EARTH, SLGGRID_ATTRIBUTE_TYPE_EARTH},
    {SLG_STATUS_ATR_WIND, SLGGRID_ATTRIBUTE_TYPE_WIND},
};

// Conditions a model always has.
const struct {
    int model;
    u64 status;
} innate_status[] = {
    {101, SLG_STATUS_BODY_FIRE}, {208, SLG_STATUS_BODY_WIND},       {209, SLG_STATUS_BODY_EARTH},
    {210, SLG_STATUS_BODY_THUNDER}, {211, SLG_STATUS_BODY_WATER},   {228, SLG_STATUS_MAGIC_INVALID},
    {231, SLG_STATUS_MAGIC_INVALID}, {268, SLG_STATUS_MAGIC_INVALID},
};

inline u64 Bit(int n) { return 1ull << n; }
inline bool IsUnitIndex(int i) { return i >= 0 && i < SLGUNIT_MAX; }

// Null stands for a missing unit as well as for a unit without a record, so callers need one test
// for both.
SLGUNIT_STATUS* Rec(int unit) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    return w ? w->status : nullptr;
}

int BattleChara(int unit) { return SlgUnit_GetCharaID(unit, 0); }

// The unit's status-effect slot (-1 without a unit).
int EfctId(int unit) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    return w ? w->status_efct_id : -1;
}

// Removes or queues the removal of a condition whose count ran out.
void CountOut(int unit, int n_bit) {
    // Good and bad conditions are not cleared here directly: a clearing task is queued and the bit
    // is then handed over for it.
    switch (st_turn_info[n_bit].type) {
    case STATUS_BAD:
        SlgUnit_AddDamageTask(unit, SUNIT_TASKTYPE_BADSTATUS_CLEAR, 0, 0);
        SlgUnit_AddDamageTaskClearStatus(unit, 1, Bit(n_bit));
        break;
    case STATUS_GOOD:
        SlgUnit_AddDamageTask(unit, SUNIT_TASKTYPE_GOODSTATUS_CLEAR, 0, 0);
        SlgUnit_AddDamageTaskClearStatus(unit, 2, Bit(n_bit));
        break;
    default:
        SlgUnit_SetStatus(unit, Bit(n_bit), 0);
        break;
    }
}

// A count of 3 becomes 2 and the condition stays; a count of 1 or 0 becomes 0 and the condition
// runs out. The count never goes below 0 here.
void CountDown(int unit, SLGUNIT_STATUS* s, int n_bit) {
    const int count = s->status_param[n_bit] - 1;
    if (count >= 1) {
        s->status_param[n_bit] = static_cast<s16>(count);
        return;
    }
    s->status_param[n_bit] = 0;
    CountOut(unit, n_bit);
}

// Takes a dying or departing unit out of the map and its move-cost work.
void LeaveField(int unit, SLGUNIT_WORK* w) {
    SlgUnit_ChangeUnitMap(unit, 0);
    SlgUnit_DeadStart(unit);
    SlgTask_KillTask(w->mcost_task);
    // The pointer is dropped with the task, so later code cannot reach a killed task through it.
    w->mcost_task = nullptr;
    SlgUnit_SetMoveCostAutoUpdateFlag(unit, 0);
}

void GiveDead(int unit, SLGUNIT_WORK* w, SLGUNIT_STATUS* s) {
    // A treasure box opens with its own motion and effect instead of the usual death, and its
    // move-cost task is left alone.
    if (SlgUnit_GetSpecialObjType(unit) == SPOBJ_TREASURE_BOX) {
        SlgUnit_ChangeMotion(unit, MOTION_TREASURE_OPEN, 0);
        SlgUnit_StartTreasureBoxEfct(unit);
        SlgUnit_ChangeUnitMap(unit, 0);
        w->bDeadTurn = 1;
        return;
    }
    if (s->status & SLG_STATUS_SUIKOMI) {
        // The parameter of a swallowed unit is the index of its swallower, written by
        // SlgUnit_SuikomiSet. When the victim dies inside, the swallower must forget it and go
        // back to its neutral motion.
        const int holder = s->status_param[18];
        if (IsUnitIndex(holder)) {
            if (SLGUNIT_STATUS* hs = Rec(holder)) hs->suikomi_index = -1;
            SlgUnit_ReserveChangeNeutralMotion(holder, 0);
        }
    }
    LeaveField(unit, w);
    w->bDeadTurn = 1;
}

// Sends the unit 1000 along negative y and takes it out of the turn order and off the map at once,
// while the movement still runs. Unlike GiveDead it does not set bDeadTurn.
void GiveFloatAway(int unit, SLGUNIT_WORK* w) {
    zuFVec pos;
    SlgUnit_GetWorldPos(unit, 0, &pos);
    pos.y -= FLOAT_AWAY_RISE;
    SlgUnit_MoveSetWorldPosByTime(unit, &pos, FLOAT_AWAY_TIME);
    SlgUnit_ChangeMotion(unit, MOTION_FLOAT_AWAY, 10);
    SlgUnit_DeadStart(unit);
    SlgTurn_DeleteUnit(unit);
    SlgUnit_ChangeUnitMap(unit, 0);
    SlgTask_KillTask(w->mcost_task);
    w->mcost_task = nullptr;
    SlgUnit_SetMoveCostAutoUpdateFlag(unit, 0);
}

void GiveOther(int unit, SLGUNIT_STATUS* s, int n_bit, int active) {
    const u64 bit = Bit(n_bit);
    if (bit & SLG_STATUS_MASK_BODY) {
        // Body conditions exclude one another, so the others held are removed when a new one
        // comes. With no other held the mask is 0 and SlgUnit_SetStatus does nothing. One marked
        // permanent stays, because RemoveStatus skips it.
        SlgUnit_SetStatus(unit, (s->status & ~bit) & SLG_STATUS_MASK_BODY, 0);
        SlgUnit_UpdateGridStatusByUnit(unit);
    }
    if (bit & SLG_STATUS_MASK_ATR) SlgUnit_SetStatus(unit, (s->status & ~bit) & SLG_STATUS_MASK_ATR, 0);
    // A condition from this mask breaks off a running chant; RemoveStatus then stops the chant
    // task and cancels its turn.
    if ((bit & SLG_STATUS_MASK_CHANT_STOP) && (s->status & SLG_STATUS_CHANT)) SlgUnit_SetStatus(unit, SLG_STATUS_CHANT, 0);
    // The active unit gets one turn more, because the end of its current turn already takes one
    // off: it is given 4 and still has 3 after that turn end, like a unit hit outside its turn.
    if (st_turn_info[n_bit].is_turn_post)
        s->status_param[n_bit] = static_cast<s16>(DEFAULT_TURNS + (unit == active ? 1 : 0));
    else if (st_turn_info[n_bit].is_turn_pre)
        s->status_param[n_bit] = DEFAULT_TURNS;
}

// Sets the whole mask first and then handles its bits from the lowest up, so a bit can be checked
// against others given in the same call. Bits refused on the way are taken out of the status
// again.
void GiveStatus(int unit, u64 mask) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    SLGUNIT_STATUS* s = Rec(unit);
    if (!s) return;
    const int active = static_cast<s16>(SlgPTurn_GetActiveUnit());
    // The earlier mask is kept because bit 45 must tell a new condition from one already held.
    const u64 old = s->status;
    // A unit that dies from the same hit gets no balloon.
    if ((mask & SLG_STATUS_BALLOON) && (mask & SLG_STATUS_DEAD)) mask &= ~SLG_STATUS_BALLOON;
    s->status |= mask;
    for (u64 rest = mask; rest; rest &= rest - 1) {
        int n_bit = SlgTzc_ULong(rest);
        // For a unit with a staff, anger is swapped for its magic form. n_bit moves from 0 to 1 as
        // well, so that the block flag, effect and count are those of the magic form.
        if (n_bit == 0 && SlgUnit_IsStaffWeapon(unit)) {
            s->status &= ~SLG_STATUS_ANGRY;
            s->status |= SLG_STATUS_ANGRY_MAGIC;
            n_bit = 1;
        }
        if (s->status_flag[n_bit] & SLG_STATUS_FLAG_BLOCK) {
            s->status &= ~Bit(n_bit);
            continue;
        }
        // The balloon is left out because SlgUnit_SetStatusParam switches its effect once for each
        // level step.
        if (n_bit != 26) SlgStatus_SwitchEfct(unit, EfctId(unit), Bit(n_bit), 1);
        switch (n_bit) {
        case 29: GiveDead(unit, w, s); break;
        case 26:
            // A unit riding an owl cannot hold the balloon. For others the level rises by one:
            // from 2 it goes to 3, which also gives SLG_STATUS_FLOAT_AWAY, and from 3 the value 4
            // is refused.
            if (SlgRide_GetRideType(unit) == SRIDE_TYPE_OWL)
                s->status &= ~SLG_STATUS_BALLOON;
            else
                SlgUnit_SetStatusParam(unit, SLG_STATUS_BALLOON, static_cast<s8>(s->status_param[26] + 1));
            break;
        case 0:
        case 1:
            // The length comes from the character's anger type, with the extra turn for the active
            // unit as in GiveOther. It is written directly because SlgUnit_SetStatusParam refuses
            // both anger bits.
            s->status_param[n_bit] = static_cast<s16>(SlgUnit_GetAngryTurn(unit) + (unit == active ? 1 : 0));
            break;
        case 28: break;
        case 34:
        case 35:
            // Bits 34 and 35 together amount to no attack. The bit is set directly, so it gets no
            // effect and no count of its own.
            if ((s->status & Bit(34)) && (s->status & Bit(35))) s->status |= SLG_STATUS_NO_ATTACK;
            break;
        case 31: GiveFloatAway(unit, w); break;
        case 45:
            // The effects are hidden just when the condition is new; a second giving would
            // otherwise take them away twice.
            if (!(old & SLG_STATUS_EFCT_OFF)) SlgStatus_DispSwitchStatusEfct(unit, 0);
            break;
        default: GiveOther(unit, s, n_bit, active); break;
        }
    }
}

// Clears the bits of the mask from the lowest up. Permanent conditions are passed over, so their
// flag has to be cleared before the condition can go.
void RemoveStatus(int unit, u64 mask) {
    SLGUNIT_STATUS* s = Rec(unit);
    if (!s) return;
    const u64 old = s->status;
    for (u64 rest = mask; rest; rest &= rest - 1) {
        const int n_bit = SlgTzc_ULong(rest);
        if (s->status_flag[n_bit] & SLG_STATUS_FLAG_PERMANENT) continue;
        if (n_bit == 28) SlgUnit_ReserveChangeNeutralMotion(unit, 0);
        // Removing the balloon takes off one level, not the whole condition: level 2 becomes 1 and
        // the bit stays, level 1 becomes 0 and SlgUnit_SetStatusParam clears the bit.
        if (n_bit == 26) {
            SlgUnit_SetStatusParam(unit, SLG_STATUS_BALLOON, static_cast<s8>(static_cast<s8>(s->status_param[26]) - 1));
        } else {
            s->status &= ~Bit(n_bit);
            SlgStatus_SwitchEfct(unit, EfctId(unit), Bit(n_bit), 0);
        }
        if (n_bit == 17) {
            // The chant has a running task and a place in the turn order; both must end with the
            // condition.
            if (SLGTASK* chant = SlgUnit_GetChantTask(unit)) {
                SlgTask_SetSignal(chant, 1);
                SlgTask_SetLoopFlag(chant, 0);
            }
            SlgTurn_CancelChantTurn(unit);
        }
        // The effects come back just when they were hidden before this call, so they are not added
        // a second time.
        if (n_bit == 45 && (old & SLG_STATUS_EFCT_OFF)) SlgStatus_DispSwitchStatusEfct(unit, 1);
    }
}

// The status bit an equipment status entry gives, 0 when none.
u64 EquipStatusBit(int item_id, int no, bool staff) {
    const int sid = SlgItem_GetEquipItemStatus(item_id, no);
    if (!SlgItem_IsEquipItemChangeStatus(sid)) return 0;
    u64 bit = SlgItem_EquipItemStatusID2Status(sid);
    // Adding 1 to the complement isolates the lowest bit: 1100 has the complement 0011, plus 1 is
    // 0100, and the AND leaves 0100. One entry thus gives at most one condition.
    bit &= ~bit + 1;   // its lowest bit
    if (bit == SLG_STATUS_ANGRY && staff) bit = SLG_STATUS_ANGRY_MAGIC;
    return bit;
}

int MaxHp(int unit) { return SlgUnit_GetParam(unit, 0); }

}  // namespace

// ---- Queries -------------------------------------------------------------------------

int SlgUnit_CheckStatus(int unit_index, u64 status_type) { return SlgUnit_CheckStatus2(unit_index, status_type) ? 1 : 0; }

// Returns the matching bits in full width. SlgUnit_CheckStatus turns them into 1 or 0, because a
// plain conversion to int would lose bits from 32 up.
u64 SlgUnit_CheckStatus2(int unit_index, u64 status_type) {
    const SLGUNIT_STATUS* s = Rec(unit_index);
    return s ? (s->status & status_type) : 0;
}

int SlgUnit_GetStatusParam(int unit_index, u64 status_type) {
    const SLGUNIT_STATUS* s = Rec(unit_index);
    // If the mask holds several bits, the lowest one chooses the parameter. The range test keeps a
    // result of 64 or more from reading past the array.
    const int n_bit = SlgTzc_ULong(status_type);
    return s && n_bit < BIT_NUM ? s->status_param[n_bit] : 0;
}

// Writes the parameter directly except for the balloon, whose value is a level that moves by
// single steps and pulls effects and further conditions along. Anger is refused, so its count
// cannot be changed this way.
void SlgUnit_SetStatusParam(int unit_index, u64 status_type, s8 param) {
    SLGUNIT_STATUS* s = Rec(unit_index);
    const int n_bit = SlgTzc_ULong(status_type);
    if (!s || n_bit >= BIT_NUM || (status_type & (SLG_STATUS_ANGRY | SLG_STATUS_ANGRY_MAGIC))) return;
    if (status_type != SLG_STATUS_BALLOON) {
        s->status_param[n_bit] = param;
        return;
    }
    // A step is accepted when it is exactly one up or down within 0 to 3. From level 1 the values
    // 2 and 0 are taken, while 3 changes nothing.
    const int level = static_cast<s8>(s->status_param[26] & 0xFF);
    if (param >= 1 && param <= BALLOON_MAX && param == level + 1) {
        s->status |= SLG_STATUS_BALLOON;
        s->status_param[26] = param;
        SlgStatus_SwitchEfct(unit_index, EfctId(unit_index), SLG_STATUS_BALLOON, 1);
        if (param == BALLOON_MAX) SlgUnit_SetStatus(unit_index, SLG_STATUS_FLOAT_AWAY, 1);
    } else if (param >= 0 && param <= BALLOON_MAX - 1 && param == level - 1) {
        s->status_param[26] = param;
        SlgStatus_SwitchEfct(unit_index, EfctId(unit_index), SLG_STATUS_BALLOON, 0);
        // Stepping down to 2 or less also takes back the condition that level 3 brought.
        SlgUnit_SetStatus(unit_index, SLG_STATUS_FLOAT_AWAY, 0);
    }
    // Runs after refused steps too, so a balloon bit without a level does not stay set.
    if (static_cast<s8>(s->status_param[26] & 0xFF) <= 0) {
        s->status_param[26] = 0;
        s->status &= ~SLG_STATUS_BALLOON;
    }
}

u8 SlgUnit_CheckStatusFlag(int unit_index, u64 status_type, u8 status_flag) {
    const SLGUNIT_STATUS* s = Rec(unit_index);
    const int n_bit = SlgTzc_ULong(status_type);
    return s && n_bit < BIT_NUM ? static_cast<u8>(s->status_flag[n_bit] & status_flag) : 0;
}

void SlgUnit_SetStatusFlag(int unit_index, u64 status_type, u8 status_flag, int onoff) {
    SLGUNIT_STATUS* s = Rec(unit_index);
    const int n_bit = SlgTzc_ULong(status_type);
    if (!s || n_bit >= BIT_NUM) return;
    if (onoff)
        s->status_flag[n_bit] = static_cast<u8>(s->status_flag[n_bit] | status_flag);
    else
        s->status_flag[n_bit] = static_cast<u8>(s->status_flag[n_bit] & ~status_flag);
}

void SlgUnit_SetStatus(int unit_index, u64 status_type, int onoff) {
    // An empty mask is a normal case: GiveOther passes one when there is no competing condition to
    // remove.
    if (!Rec(unit_index) || !status_type) return;
    if (onoff)
        GiveStatus(unit_index, status_type);
    else
        RemoveStatus(unit_index, status_type);
}

// ---- Turn countdowns ----------------------------------------------------------------------

void SlgUnit_UpdateStatus_TurnStart(int unit_index) {
    SLGUNIT_STATUS* s = Rec(unit_index);
    if (!s) return;
    for (int n_bit = 0; n_bit < BIT_NUM; n_bit++) {
        if (!(s->status & Bit(n_bit)) || !st_turn_info[n_bit].is_turn_pre) continue;
        if (s->status_flag[n_bit] & SLG_STATUS_FLAG_PERMANENT) continue;
        // This condition ends at the next turn start whatever its count says, so it goes to the
        // clearing task without a countdown.
        if (Bit(n_bit) == SLG_STATUS_OFF_GUARD) {
            SlgUnit_AddDamageTask(unit_index, SUNIT_TASKTYPE_BADSTATUS_CLEAR, 0, 0);
            SlgUnit_AddDamageTaskClearStatus(unit_index, 1, SLG_STATUS_OFF_GUARD);
            continue;
        }
        CountDown(unit_index, s, n_bit);
    }
}

void SlgUnit_UpdateStatus_TurnEnd(int unit_index) {
    SLGUNIT_STATUS* s = Rec(unit_index);
    if (!s) return;
    const int max_hp = MaxHp(unit_index);
    // Enemy turn damage is locked while the tasks are queued; the unlock at the end runs for all
    // unit types.
    if (SlgUnit_GetUnitType(unit_index) == SLG_UNIT_TYPE_ENEMY) SlgUnit_LockTurnDamage(unit_index, 1);
    int wait = 0;
    for (int n_bit = 0; n_bit < BIT_NUM; n_bit++) {
        if (!(s->status & Bit(n_bit))) continue;
        if (st_turn_info[n_bit].is_turn_post && !(s->status_flag[n_bit] & SLG_STATUS_FLAG_PERMANENT))
            CountDown(unit_index, s, n_bit);
        // Poison takes a tenth of the maximum and being swallowed 30 percent: 250 hit points give
        // 25 and 75. The last wait value set in this loop is also used for the regeneration task
        // below.
        if (Bit(n_bit) == SLG_STATUS_POISON) {
            wait = 8;
            SlgUnit_AddDamageTask(unit_index, SUNIT_TASKTYPE_POISON, max_hp / 10, wait);
        } else if (Bit(n_bit) == SLG_STATUS_SUIKOMI) {
            wait = 0;
            SlgUnit_AddDamageTask(unit_index, SUNIT_TASKTYPE_SUIKOMI, 30 * max_hp / 100, wait);
        }
    }
    // Sphere and equipment add up: with 250 hit points the sphere gives 12, and 10 percent from
    // equipment adds 25, together 37. A share that rounds down to 0 still heals 1.
    int regen = 0;
    bool applies = false;
    if (SlgUnit_IsEquipSphere(unit_index, SPHERE_REGENERATE)) {
        regen = max_hp / 20;
        applies = true;
    }
    const int per = SlgItem_GetEquipItemTotalParamPer(BattleChara(unit_index), EQUIP_STATUS_REGENERATE);
    if (per > 0) {
        regen += max_hp * per / 100;
        applies = true;
    }
    if (applies) SlgUnit_AddDamageTask(unit_index, SUNIT_TASKTYPE_SUN_LIGHT, regen ? regen : 1, wait);
    SlgUnit_LockTurnDamage(unit_index, 0);
}

// Goes over the units in the field, not just the one whose turn ends. Others are affected through
// their turn flags, while the ending unit is also affected by its grid condition alone. Damage is
// tested first and wins if both apply.
void SlgUnit_GridAttribute_TurnEnd(int unit_index) {
    const int per = SlgItem_GetEquipItemTotalParamPer(BattleChara(unit_index), EQUIP_STATUS_GRID);
    for (int u = 0; u < SLGUNIT_MAX; u++) {
        if (!SlgUnit_GetUnitWork(u) || SlgUnit_CheckStatus(u, SLG_STATUS_MASK_OUT)) continue;
        int type;
        if (SlgUnit_CheckTurnFlag(u, SLG_TURN_FLAG_GRID_DAMAGE) ||
            (u == unit_index && SlgUnit_CheckStatus(u, SLG_STATUS_GRID_BAD)))
            type = SUNIT_TASKTYPE_GRID_DAMAGE;
        else if (SlgUnit_CheckTurnFlag(u, SLG_TURN_FLAG_GRID_RECOVER) ||
                 (u == unit_index && SlgUnit_CheckStatus(u, SLG_STATUS_GRID_GOOD)))
            type = SUNIT_TASKTYPE_GRID_RECOVER;
        else
            continue;
        // The percentage is 20 plus the equipment bonus of the unit whose turn ends: 200 hit
        // points with a bonus of 10 give 60. The result is at least 1.
        int value = MaxHp(u) * (20 + per) / 100;
        if (value < 1) value = 1;
        SlgUnit_AddDamageTask(u, type, value, 0);
    }
}

// ---- Grid statuses -------------------------------------------------------------------------

namespace {

// Sets bits 32/33 for relation `rel`; `changed` marks grid damage or recovery due.
void ApplyGridStatus(int unit, int rel, bool changed) {
    // Both flags are cleared first, so one from an earlier ground state cannot remain when the
    // relation has turned or no change is due.
    SlgUnit_SetTurnFlag(unit, SLG_TURN_FLAG_GRID_RECOVER, 0);
    SlgUnit_SetTurnFlag(unit, SLG_TURN_FLAG_GRID_DAMAGE, 0);
    if (rel == SU_GATR_TYPE_GOOD) {
        SlgUnit_SetStatus(unit, SLG_STATUS_GRID_GOOD, 1);
        SlgUnit_SetStatus(unit, SLG_STATUS_GRID_BAD, 0);
        if (changed) SlgUnit_SetTurnFlag(unit, SLG_TURN_FLAG_GRID_RECOVER, 1);
    } else if (rel == SU_GATR_TYPE_BAD) {
        SlgUnit_SetStatus(unit, SLG_STATUS_GRID_GOOD, 0);
        SlgUnit_SetStatus(unit, SLG_STATUS_GRID_BAD, 1);
        if (changed) SlgUnit_SetTurnFlag(unit, SLG_TURN_FLAG_GRID_DAMAGE, 1);
    } else {
        SlgUnit_SetStatus(unit, SLG_STATUS_GRID_GOOD | SLG_STATUS_GRID_BAD, 0);
    }
}

}  // namespace

void SlgUnit_UpdateGridStatus(const SLGGRID_POS* gpos) {
    if (!gpos) return;
    const int unit = SlgUnit_GetUnitIndex(gpos);
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (!w) return;
    // The unit is looked up by gpos, but its relation and area are taken from its own position,
    // since the area offsets count from there.
    const SLGGRID_POS at = w->gpos;
    const int rel = SlgUnit_GetGridAttributeType(unit, &at);
    bool changed = false;
    const SLGUNIT_AREA* area = SlgUnit_GetUnitAreaDataFromIndex(unit);
    const int own = SlgData_GetHaveAttribute(BattleChara(unit));
    // Looks for one covered cell whose attribute was changed and matters to the unit's element,
    // and stops at the first. From position 5, 5 an offset of 1, -1 tests cell 6, 4.
    for (int i = 0; area && i < area->grid_nums && !changed; i++) {
        const SLGGRID_POS p = {static_cast<s8>(at.v + area->gpos[i].v), static_cast<s8>(at.h + area->gpos[i].h)};
        changed = SlgGrid_GetGridAttributeChangeFlag(&p) &&
                  SlgUnit_GetAttributeAdvantage(own, SlgGrid_GetGridAttribute(&p)) != SU_GATR_TYPE_NONE;
    }
    ApplyGridStatus(unit, rel, changed);
    // Comes last because it can alter the ground attribute that the steps above have to read.
    SlgGrid_ChangeGridAttributeByUnit(unit, gpos);
}

void SlgUnit_UpdateGridStatusByUnit(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    const SLGGRID_POS at = w->gpos;
    SlgUnit_UpdateGridStatus(&at);
}

void SlgUnit_InitGridStatus(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    const SLGGRID_POS at = w->gpos;
    // Passes false, so the starting ground gives its condition but no damage or recovery is marked
    // as due. The cell's change flag is then cleared so that the first update does not count it.
    ApplyGridStatus(unit_index, SlgUnit_GetGridAttributeType(unit_index, &at), false);
    SlgGrid_ChangeGridAttributeByUnit(unit_index, &at);
    SlgGrid_SetGridAttributeChangeFlag(&at, 0);
}

// ---- Swallowing ---------------------------------------------------------------------------

void SlgUnit_SuikomiSet(int source_index, int target_index) {
    SLGUNIT_STATUS* s = Rec(source_index);
    if (!s) return;
    // The link is held on both sides: the swallower stores the victim's index, and the victim's
    // parameter stores the swallower's. A target outside the unit range is still stored, but
    // nothing more is done with it.
    s->suikomi_index = static_cast<s16>(target_index);
    if (!IsUnitIndex(target_index)) return;
    SlgUnit_SetStatus(target_index, SLG_STATUS_SUIKOMI, 1);
    SlgUnit_SetStatusParam(target_index, SLG_STATUS_SUIKOMI, static_cast<s8>(source_index));
    // The victim stands on no ground while inside, so its grid conditions go and it leaves the
    // unit map.
    SlgUnit_SetStatus(target_index, SLG_STATUS_GRID_GOOD | SLG_STATUS_GRID_BAD, 0);
    SlgUnit_DispSwitch(target_index, 0, 0);
    SlgUnit_DispSwitch(target_index, 1, 0);
    SlgUnit_ChangeUnitMap(target_index, 0);
}

void SlgUnit_SuikomiReset(int unit_index) {
    const int target = SlgUnit_GetSuikomiUnitIndex(unit_index);
    if (IsUnitIndex(target)) {
        const int efct = SlgBtlCommonEfctStartEfct(EFCT_SUIKOMI_RELEASE);
        if (SubCharacter* scp = SlgUnit_GetSCPFromCharaID(BattleChara(target))) SlgBtlCommonEfctSetSourceChara(efct, scp);
        // The released unit comes out where its swallower stood: shown again.
        SlgUnit_DispSwitch(target, 0, 1);
        SlgUnit_DispSwitch(target, 1, 1);
        if (SlgUnit_IsRideOn(target)) SlgUnit_SetAlphaAnime(target, 1, 0.0f, 1.0f, 2.0f);
        SlgUnit_SetStatus(target, SLG_STATUS_SUIKOMI, 0);
        // With -1 the parameter no longer names a swallower; 0 would be a valid unit index.
        SlgUnit_SetStatusParam(target, SLG_STATUS_SUIKOMI, -1);
        if (const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index)) {
            const SLGGRID_POS at = w->gpos;
            SlgUnit_SetPos(target, &at);
        }
    }
    // Done even when no valid victim was found, so the swallower always ends up without one.
    if (SLGUNIT_STATUS* s = Rec(unit_index)) s->suikomi_index = -1;
}

int SlgUnit_GetSuikomiUnitIndex(int unit_index) {
    const SLGUNIT_STATUS* s = Rec(unit_index);
    return s ? s->suikomi_index : -1;
}

void SlgUnit_SetSuikomiUnitIndex(int source_index, int target_index) {
    // Changes the swallower's side of the link alone; the victim's condition and parameter stay as
    // they are.
    if (SLGUNIT_STATUS* s = Rec(source_index)) s->suikomi_index = static_cast<s16>(target_index);
}

// ---- Small queries ---------------------------------------------------------------------------

int SlgUnit_IsInvalidAttackStatus(int unit_index) { return SlgUnit_CheckStatus(unit_index, SLG_STATUS_MASK_INVALID_ATTACK); }

int SlgUnit_GetLasaLevel(int unit_index) {
    return SlgUnit_CheckStatus(unit_index, SLG_STATUS_LASA) ? SlgUnit_GetStatusParam(unit_index, SLG_STATUS_LASA) : 0;
}

void SlgUnit_SetLasaLevel(int unit_index, int level) {
    if (SlgUnit_CheckStatus(unit_index, SLG_STATUS_LASA))
        SlgUnit_SetStatusParam(unit_index, SLG_STATUS_LASA, static_cast<s8>(level));
}

int SlgUnit_GetStatusAttribute(int unit_index) {
    if (!SlgUnit_CheckStatus(unit_index, SLG_STATUS_MASK_ATR)) return 0;
    // If several element conditions are held, the first in table order decides.
    for (const auto& c : change_atr_status)
        if (SlgUnit_CheckStatus(unit_index, c.status)) return c.attribute;
    return 0;
}

// Length of anger in turns by the character's anger type; types outside 1 to 7 give 0. GiveStatus
// adds the turn for the active unit.
int SlgUnit_GetAngryTurn(int unit_index) {
    switch (SlgData_GetAngryType(BattleChara(unit_index))) {
    case 1:
    case 4:
    case 7: return 3;
    case 2:
    case 5: return 5;
    case 3:
    case 6: return 1;
    default: return 0;
    }
}

// ---- Records ----------------------------------------------------------------------------------

void SlgStatus_InitWork(int id_, SLGUNIT_STATUS* swork) {
    // Builds the record directly, without SlgUnit_SetStatus, so no effects start and no follow-up
    // conditions are given. The clearing must come first, as the later steps add bits to it.
    if (!swork) return;
    std::memset(swork, 0, sizeof *swork);
    swork->suikomi_index = -1;
    if (SlgData_ConvertRealCharaID(id_) == LASA_KIND) {
        swork->status = SLG_STATUS_LASA;
        swork->status_param[37] = 1;
    }
    const int model = SlgData_GetModelIDNow(id_);
    for (const auto& in : innate_status) {
        if (in.model != model) continue;
        swork->status |= in.status;
        // The permanent flag keeps both the turn countdown and RemoveStatus from ending a
        // condition that belongs to the model.
        swork->status_flag[SlgTzc_ULong(in.status)] = SLG_STATUS_FLAG_PERMANENT;
    }
    const bool staff = SlgData_GetWeaponType(id_) == WEAPON_TYPE_STAFF;
    // Looks at three entries in each of the ten slots. Equipment conditions are marked permanent
    // too, and SlgStatus_DelStatusFromEquipItem lifts that mark again.
    for (int slot = 0; slot < EQUIP_SLOT_NUM; slot++) {
        const int item = SlgData_GetEquipItem(id_, slot);
        for (int no = 0; no < 3; no++) {
            const u64 bit = EquipStatusBit(item, no, staff);
            if (!bit) continue;
            swork->status |= bit;
            swork->status_flag[SlgTzc_ULong(bit)] |= SLG_STATUS_FLAG_PERMANENT;
        }
    }
}

void SlgUnit_DataInit(int unit_index) {
    if (!SlgUnit_GetUnitWork(unit_index)) return;
    const int id = BattleChara(unit_index);
    SlgStatus_InitWork(id, SlgData_GetStatusWork(id));
}

void SlgStatus_InitEfctWork(int unit_index) {
    SlgStatus_DispSwitchStatusEfct(unit_index, 1);
    SlgUnit_SetStatus(unit_index, SLG_STATUS_EFCT_OFF, 0);
}

void SlgStatus_SwitchEfct(int unit_index, int efct_id, u64 status, int onoff) {
    // This model holds the condition from the start, but its effect is neither added nor removed.
    if (status == SLG_STATUS_MAGIC_INVALID && SlgData_GetModelIDNow(BattleChara(unit_index)) == MODEL_NO_MAGIC_MARK)
        return;
    if (onoff)
        SlgStatusEfctWorkAddStatus(static_cast<s8>(efct_id), status);
    else
        SlgStatusEfctWorkDelStatus(static_cast<s8>(efct_id), status);
}

// Adds or removes the effects of the conditions held without changing the condition bits. It is
// what hides and restores the effects when bit 45 is given or removed.
void SlgStatus_DispSwitchStatusEfct(int unit_index, int onoff) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    const SLGUNIT_STATUS* s = Rec(unit_index);
    if (!s) return;
    for (int n_bit = 0; n_bit < BIT_NUM; n_bit++) {
        if (!(s->status & Bit(n_bit))) continue;
        if (n_bit == 26) {
            // The balloon effect is switched once per level, matching the single steps in
            // SlgUnit_SetStatusParam: level 2 makes two calls.
            for (int level = static_cast<s8>(s->status_param[26] & 0xFF); level > 0; level--)
                SlgStatus_SwitchEfct(unit_index, EfctId(unit_index), SLG_STATUS_BALLOON, onoff);
            continue;
        }
        if (n_bit == 17) {
            // Hiding kills the chant task although the chant condition remains; showing starts it
            // again from the rune and magic ids kept in the unit's work.
            if (onoff) {
                SlgChant_StartResume(unit_index, w->chant_rune_id, w->chant_magic_id);
            } else {
                SlgTask_KillTask(w->chant_task);
                w->chant_task = nullptr;
            }
        }
        SlgStatus_SwitchEfct(unit_index, EfctId(unit_index), Bit(n_bit), onoff);
    }
}

void SlgStatus_AddStatusFromEquipItem(int unit_index, int item_id) {
    if (!IsUnitIndex(unit_index) || !Rec(unit_index)) return;
    const bool staff = SlgUnit_IsStaffWeapon(unit_index);
    for (int no = 0; no < 3; no++) {
        const u64 bit = EquipStatusBit(item_id, no, staff);
        if (!bit) continue;
        // A condition already held is not given again, which would restart its count or effect,
        // but it still becomes permanent.
        if (!SlgUnit_CheckStatus(unit_index, bit)) SlgUnit_SetStatus(unit_index, bit, 1);
        SlgUnit_SetStatusFlag(unit_index, bit, SLG_STATUS_FLAG_PERMANENT, 1);
    }
}

void SlgStatus_DelStatusFromEquipItem(int unit_index, int item_id) {
    if (!IsUnitIndex(unit_index) || !Rec(unit_index)) return;
    const bool staff = SlgUnit_IsStaffWeapon(unit_index);
    for (int no = 0; no < 3; no++) {
        const u64 bit = EquipStatusBit(item_id, no, staff);
        if (!bit || !SlgUnit_CheckStatus(unit_index, bit)) continue;
        // The flag has to go first, because RemoveStatus skips permanent conditions and would
        // leave the bit set.
        SlgUnit_SetStatusFlag(unit_index, bit, SLG_STATUS_FLAG_PERMANENT, 0);
        SlgUnit_SetStatus(unit_index, bit, 0);
    }
}
