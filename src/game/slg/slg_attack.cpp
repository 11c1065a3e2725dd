/*
 * Plays an exchange of blows between units as a chain of task steps working on one pooled record.
 * The start functions decide the outcome beforehand and store it: result 0 is the attack, 1 the
 * counter, 2 the support attack. The steps then loop over the blows, show added damage and the
 * total, and either swap the pair for the counter, start the supporters or finish. Motions, marks,
 * numbers and reactions are scheduled by frame numbers from the attack data, and sub-tasks must
 * end before the chain goes on. SlgAttack_Init has to come before a start, which otherwise returns
 * null.
 */
#include "src/game/slg/slg_attack.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "src/game/efct/slg/slg_btl_common_efct.h"
#include "src/game/slg/slg_attack_se.h"
#include "src/game/slg/slg_bashi_mark.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_fukidashi_control.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_number.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_sound.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_str.h"
#include "src/game/slg/slg_sword_image.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/slg_unit_move.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_main.h"
#include "zu/sys/zu_memory.h"

// The pool of attack works, null outside Init and Quit. A work is taken while its `be` is set.
SLG_ATTACK_WORK* local_attack_work = nullptr;

namespace {

constexpr int TASK_PRIORITY = 4096;
constexpr float PUSH_MIN_TIME = 0.29999998f;
constexpr float BALLOON_TIME = 1.5f;
constexpr int TURN_FLAG_TRAUMA = 256;
constexpr int TURN_FLAG_PROTECTED = 128;
constexpr int TURN_FLAG_DIR_SAVED = 512;
constexpr u_long STATUS_DEAD = 1ul << 29;
constexpr u_long STATUS_UNBALANCE = 1ul << 20;
constexpr int MOTION_ATTACK = 18;
constexpr int SLG_STRWIN_TYPE_UNBALANCE = 19;
constexpr int SLG_STRWIN_TYPE_PROTECT = 20;
constexpr int SLG_STRWIN_TYPE_SUPPORT = 21;
// The slot of a double hit's second blow may not pass the last motion slot,
// and no sequence deals more hits than a record holds.
constexpr int PARAM_SLOT_LAST = SLG_ATTACK_INFO_PARAM_NUM - 1;

// One approach: wait start_time, travel for start_move_time, return once end_time has run from the
// departure, with end_move_time for the way back. is_middle stops the unit halfway to the target.
struct ATTACK_MOVE_INFO {
    int model_id;
    short hit_count;
    short is_middle;
    float start_time, start_move_time, end_time, end_move_time;
};
// hit_count is compared with the hits counted so far, including the attack being started. Rows
// with 3 match the attack that brings the count to exactly 3; a double hit going from 2 to 4
// passes them by.
const ATTACK_MOVE_INFO move_info_table[10] = {
    {29, 3, 1, 0.5f, 0.29999998f, 0.79999995f, 0.39999998f},
    {181, 3, 1, 0.5f, 0.29999998f, 0.79999995f, 0.39999998f},
    {133, 3, 1, 0.5f, 0.29999998f, 0.79999995f, 0.39999998f},
    {223, 3, 1, 0.5f, 0.29999998f, 0.79999995f, 0.39999998f},
    {116, 3, 1, 0.5f, 0.29999998f, 0.79999995f, 0.39999998f},
    {270, 3, 1, 0.5f, 0.29999998f, 0.79999995f, 0.39999998f},
    {77, 1, 0, 0.5f, 0.59999996f, 0.59999996f, 0.44999999f},
    {107, 1, 0, 0.5f, 0.59999996f, 0.59999996f, 0.44999999f},
    {106, 1, 0, 0.5f, 0.59999996f, 0.59999996f, 0.44999999f},
    {124, 1, 0, 1.1999999f, 0.29999998f, 0.099999994f, 0.39999998f},
};

struct ResultPair {
    short attack_result;
    short value;
};
// The three mark tables differ only for results 1 and 2, which give 1 and 2 here, 6 and 8 in the
// next table, 7 and 9 in the third. A result without a row, such as 12, gets the caller's default.
const ResultPair bashi_table_normal[13] = {{0, 0},  {1, 1}, {2, 2},  {3, 3},  {4, 17},  {5, 4},  {6, 0},
                                           {7, 0},  {8, 5}, {9, 18}, {10, 0}, {11, 21}, {13, 19}};
const ResultPair bashi_table_uma[13] = {{0, 0},  {1, 6}, {2, 8},  {3, 3},  {4, 17},  {5, 4},  {6, 0},
                                        {7, 0},  {8, 5}, {9, 18}, {10, 0}, {11, 21}, {13, 19}};
const ResultPair bashi_table_owl[13] = {{0, 0},  {1, 7}, {2, 9},  {3, 3},  {4, 17},  {5, 4},  {6, 0},
                                        {7, 0},  {8, 5}, {9, 18}, {10, 0}, {11, 21}, {13, 19}};
const ResultPair bashi_table_add[6] = {{1, 10}, {2, 14}, {3, 12}, {4, 11}, {5, 13}, {10, 20}};
const ResultPair str_status_table[11] = {{2, 11}, {3, 14}, {4, 17}, {5, 13}, {6, 15}, {7, 15},
                                         {13, 12}, {8, 16}, {9, 10}, {11, 18}, {16, 15}};

template <size_t N>
int Lookup(const ResultPair (&table)[N], int key, int none) {
    for (const ResultPair& p : table)
        if (p.attack_result == key) return p.value;
    return none;
}

// Codes of a reaction sub-task, kept in its signal.
enum : int { REACT_SECOND = 0x10, REACT_LAST = 0x20, REACT_ADD = 0x40 };

SLG_ATTACK_WORK* W(void* data) { return static_cast<SLG_ATTACK_WORK*>(data); }
// The record being played, chosen by attack_mode: 0 for the attack, 1 for the counter. An
// out-of-range mode falls back to record 0.
SlgAttackResult& Rec(SLG_ATTACK_WORK* w) { return w->result[w->attack_mode < 3 ? w->attack_mode : 0]; }
void Change(SlgTaskFunc f) { SlgTask_ChangeFuncMain(f, nullptr); }
void Next(SlgTaskFunc f) {
    Change(f);
    SlgTask_SetContinue(1);
}

// Slot 0 is the unit's own character, slot 1 its mount. An empty slot gives -1, for which the
// attack data lookup settles on its first record.
int ModelNow(int unit, int slot) {
    const int chara = SlgUnit_GetCharaID(unit, slot);
    return chara < 0 ? -1 : SlgData_GetModelIDNow(chara);
}
int RideType(int unit) { return SlgUnit_IsRideOn(unit) ? SlgRide_GetRideType(unit) : SRIDE_TYPE_NONE; }
// A mounted unit with a throwing weapon does not count as a rider: it is timed by its own record
// and keeps its own series of blows.
bool Rider(int unit) { return RideType(unit) != SRIDE_TYPE_NONE && !SlgUnit_IsThrowWeapon(unit); }

// The record a unit's blows are timed by: the mount's for a rider that
// does not throw, else its own.
void UnitInfo(int unit, SLG_ATTACK_INFO_PRIM* dest) {
    _slgunit_get_attackinfo(ModelNow(unit, Rider(unit) ? 1 : 0), dest);
}

// Counts the double hits among the attacks before number `before`, bit i of the flag marking
// attack i. A flag of binary 101 gives 1 for `before` 2 and 2 for `before` 3.
int DoubleHits(const SLG_ATTACK_INFO_PRIM& info, int before) {
    int n = 0;
    for (int i = 0; i < before && i < 3; i++) n += (info.flag >> i) & 1;
    return n;
}

// The unit struck by the record: its protector, else its target.
int DamageUnit(const SlgAttackResult& r) {
    return r.support_action == SLG_SACTION_PROTECT ? r.support_action_unit[0] : r.target_index;
}

// Task handles outlive their tasks (a freed slot is taken by the next task
// added), so a handle counts only while its slot still runs for this work.
bool SubRunning(SLG_ATTACK_WORK* w, SLGTASK* t) {
    return t && t != w->task && SlgTask_IsRunning(t) && SlgTask_GetData(t) == w;
}
// The main task of an attack work (a partner's, a supporter's) still runs.
bool WorkTaskRunning(SLGTASK* t) {
    if (!t || !SlgTask_IsRunning(t) || !local_attack_work) return false;
    // The task's data is matched against the pool's addresses before it is read, because the slot
    // may by now run a task whose data is no attack work. The work must also name this very task
    // as its own.
    for (int i = 0; i < SLG_ATTACK_WORK_MAX; i++)
        if (SlgTask_GetData(t) == &local_attack_work[i]) return local_attack_work[i].be && local_attack_work[i].task == t;
    return false;
}
bool DamageTasksRunning(SLG_ATTACK_WORK* w) {
    for (SLGTASK* t : w->damage_task)
        if (SubRunning(w, t)) return true;
    return SubRunning(w, w->away_task);
}

// Stores the handle in the first slot whose task is over. If all slots are busy the task still
// runs, but nothing waits for it.
void AddDamageTask(SLG_ATTACK_WORK* w, SLGTASK* t) {
    if (!t) return;
    for (SLGTASK*& slot : w->damage_task)
        if (!SubRunning(w, slot)) {
            slot = t;
            return;
        }
}
// Adds a delayed helper task on the same work. The delay is in frames, with negative values taken
// as 0; the signal and the unit index serve as the helper's arguments.
SLGTASK* AddSub(SlgTaskFunc f, SLG_ATTACK_WORK* w, int frame, int signal, int unit) {
    SLGTASK* t = SlgTask_AddTaskMain_WaitTime(TASK_PRIORITY, f, w, nullptr, gGetFtoT(frame > 0 ? frame : 0));
    SlgTask_SetSignal(t, signal);
    SlgTask_SetUnitIndex(t, unit);
    return t;
}

// A balloon stays for at least 0.3, can then be dismissed by a button, and goes by itself at 1.5.
bool PushedAfter(float timer) { return timer >= BALLOON_TIME || (timer >= PUSH_MIN_TIME && gPadPushF(0, 0)); }

// The partners of a two-target attack meet before every attack (1) and
// before they finish (2). A partner that is gone no longer holds this one.
bool MeetPartner(SLG_ATTACK_WORK* w, int signal) {
    // Each side signals the other's task once, with signal_sent preventing repeats, and then waits
    // for the same bit on its own task. On meeting, both marks are cleared so that the bit can
    // serve the next attack. Calling this successfully uses the signal up.
    if (!WorkTaskRunning(w->sub_task)) return true;
    if (!(w->signal_sent & signal)) {
        SlgTask_AddSignal(w->sub_task, signal);
        w->signal_sent = static_cast<short>(w->signal_sent | signal);
    }
    if (!(SlgTask_GetSignal() & signal)) return false;
    SlgTask_SetSignal(w->task, SlgTask_GetSignal() & ~signal);
    w->signal_sent = static_cast<short>(w->signal_sent & ~signal);
    return true;
}

// Puts the collected status bits on the current pair, setting before clearing, and records who
// attacked the target this turn.
void ApplyStatus(SLG_ATTACK_WORK* w) {
    const int s = w->source_index, t = w->target_index;
    SlgUnit_SetTurnAttackedUnit(t, s);
    if (w->source_status_on) {
        SlgUnit_SetStatus(s, w->source_status_on, 1);
        if (w->source_status_on & STATUS_UNBALANCE) SlgStr_StatusStart(s, 0, SLG_STRWIN_TYPE_UNBALANCE, 0);
    }
    if (w->source_status_off) SlgUnit_SetStatus(s, w->source_status_off, 0);
    if (w->target_status_on) SlgUnit_SetStatus(t, w->target_status_on, 1);
    if (w->target_status_off) SlgUnit_SetStatus(t, w->target_status_off, 0);
    // Emptied because the pair may be swapped next: bits left over from the attack would land on
    // the wrong units when the counter's are applied.
    w->source_status_on = w->source_status_off = w->target_status_on = w->target_status_off = 0;
}

// Clearing the work also clears `be`, which returns it to the pool. The caller must not use it
// afterwards.
void FreeWork(SLG_ATTACK_WORK* w) { std::memset(w, 0, sizeof(*w)); }

void AddExp(int source, int target, const SlgAttackResult& r, int damage, int dead) {
    short se = 0, te = 0;
    SlgCalc_GetAttackExp(source, target, r.result, damage, dead, &se, &te);
    SlgUnit_AddTurnExp(source, se);
    SlgUnit_AddTurnExp(target, te);
}

SLGTASK* StartTask(SLG_ATTACK_WORK* w);

// The pair a work starts with and the attack data of their models.
void SetPair(SLG_ATTACK_WORK* w, int source, int target) {
    UnitInfo(source, &w->source_info);
    UnitInfo(target, &w->target_info);
    // The `_org` indices keep the original pair, since the counter swaps the plain ones and
    // support replaces the source.
    w->source_index = w->source_index_org = static_cast<short>(source);
    w->target_index = w->target_index_org = static_cast<short>(target);
}

// Record 0 of an exchange not computed by the formulas: the work's pair.
SlgAttackResult& OwnRecord(SLG_ATTACK_WORK* w) {
    // The remaining fields of the record stay zero from the cleared work, so there is no counter
    // and no support action.
    SlgAttackResult& r = w->result[0];
    r.be = 1;
    r.source_index = w->source_index;
    r.target_index = w->target_index;
    return r;
}

}  // namespace

// Task steps.
int _slgattack_set_pre(void* data);
int _slgattack_fukidashi_wait(void* data);
int _slgattack_set(void* data);
int _slgattack_wait(void* data);
int _slgattack_add_damage(void* data);
int _slgattack_add_damage_wait(void* data);
int _slgattack_last_damage(void* data);
int _slgattack_end_pre(void* data);
int _slgattack_end(void* data);
int _slgattack_counter_pre(void* data);
int _slgattack_support_set(void* data);
int _slgattack_support_fukidashi_wait(void* data);
int _slgattack_support_wait(void* data);
int _slgattack_support_wait2(void* data);
int _slgattack_support_wait3(void* data);
int _slgattack_end2(void* data);
int _slgattack_damage(void* data);
int _slgattack_awayreset(void* data);
int _slgattack_callvoice(void* data);
int _slgattack_move_init(void* data);
int _slgattack_move_start(void* data);
int _slgattack_move_end(void* data);
int _slgattack_move_wait(void* data);

void SlgAttack_Init() {
    // A repeated call keeps the existing pool, and with it the works in progress.
    if (!local_attack_work)
        local_attack_work =
            static_cast<SLG_ATTACK_WORK*>(zuCalloc(SLG_ATTACK_WORK_MAX, sizeof(SLG_ATTACK_WORK)));
}

void SlgAttack_Quit() {
    if (local_attack_work) zuFree(local_attack_work);
    local_attack_work = nullptr;
}

SLG_ATTACK_WORK* SlgAttack_GetBlankWork() {
    if (!local_attack_work) return nullptr;
    for (int i = 0; i < SLG_ATTACK_WORK_MAX; i++) {
        SLG_ATTACK_WORK* w = &local_attack_work[i];
        if (w->be) continue;
        FreeWork(w);
        w->be = 1;
        // Unit 0 is a valid protector, so the cleared value must become -1 to mean "none".
        w->protect_index = -1;
        return w;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Attack data.

void _slgunit_get_attackinfo(int model_id, SLG_ATTACK_INFO_PRIM* dest) {
    // With missing or unsuitable data the caller gets an all-zero record rather than stale
    // contents.
    std::memset(dest, 0, sizeof(*dest));
    const u8* file = static_cast<const u8*>(DarDataAddress(SLG_ATTACK_INFO_DATA_ID));
    if (!file) return;
    const u_int size = DarDataSize(SLG_ATTACK_INFO_DATA_ID);
    if (size < sizeof(SLG_ATTACK_INFO_HEADER)) return;
    SLG_ATTACK_INFO_HEADER h;
    // Copied out instead of read in place, so the data needs no particular alignment. The records
    // below are treated the same way.
    std::memcpy(&h, file, sizeof(h));
    // Records are read inside the entry only, at a stride that holds one.
    if (h.version != SLG_ATTACK_INFO_VERSION || h.data_size < static_cast<short>(sizeof(SLG_ATTACK_INFO_PRIM)))
        return;
    if (h.chara_data_num < 0 || h.monster_data_num < 0) return;
    long count = static_cast<long>(h.chara_data_num) + h.monster_data_num;
    // The header's count is cut to what the data can hold: a claim of 100 records with room for 60
    // leaves 60.
    const long fit = (static_cast<long>(size) - static_cast<long>(sizeof(h))) / h.data_size;
    if (count > fit) count = fit;
    if (count <= 0) return;
    const u8* records = file + sizeof(h);
    // The first record is the fallback for a model without an entry, and for model -1, which the
    // loop never matches.
    std::memcpy(dest, records, sizeof(*dest));
    for (long i = 0; i < count; i++) {
        SLG_ATTACK_INFO_PRIM r;
        std::memcpy(&r, records + i * h.data_size, sizeof(r));
        if (model_id >= 0 && SlgData_GetModelID(r.chara_id, r.model_type) == model_id) {
            *dest = r;
            return;
        }
    }
}

// Sorts the attack by the attacker's mount and weapon. The target's mount matters only for an owl
// rider who does not throw: owl against owl is OWL1, owl against anything else OWL0. The steal
// mode overrides all of this.
int _slgattack_get_attacktype(SLG_ATTACK_WORK* w) {
    if (w->mode == MODE_NOA) return ATTACK_TYPE_NOA;
    const int s = w->source_index;
    const int ride = RideType(s);
    const bool thrown = SlgUnit_IsThrowWeapon(s) != 0;
    if (ride == SRIDE_TYPE_UMA) return thrown ? ATTACK_TYPE_UMA_THROW : ATTACK_TYPE_UMA;
    if (ride == SRIDE_TYPE_OWL) {
        if (thrown) return ATTACK_TYPE_OWL_THROW;
        return RideType(w->target_index) == SRIDE_TYPE_OWL ? ATTACK_TYPE_OWL1 : ATTACK_TYPE_OWL0;
    }
    return ATTACK_TYPE_NORMAL;
}

// Reads one timing or offset value for a blow. Slots are numbered by hit: if attack 0 is a double,
// it uses slots 0 and 1, attack 1 then uses 0+1+1 = 2 and attack 2 uses 3. Riders do not run
// through a series: they use slot 0, or slot 1 for owl against owl.
int _slgattack_getparam(SLG_ATTACK_WORK* w, int attack_count, int kind, int is_second) {
    const int s = w->source_index;
    int slot;
    if (!Rider(s)) {
        slot = attack_count + DoubleHits(w->source_info, attack_count) + (is_second ? 1 : 0);
    } else if (RideType(s) == SRIDE_TYPE_OWL) {
        slot = RideType(w->target_index) == SRIDE_TYPE_OWL ? 1 : 0;
    } else {
        slot = 0;
    }
    if (slot < 0) slot = 0;
    if (slot > PARAM_SLOT_LAST) slot = PARAM_SLOT_LAST;
    const SLG_ATTACK_INFO_PARAM& p = w->source_info.PARAM[slot];
    int v;
    switch (kind) {
        case PARAM_MOTION_FRAME: return p.motion_frame;
        case PARAM_SWORD_START: v = p.sword_start; break;
        case PARAM_SWORD_FRAME: return p.sword_frame;
        case PARAM_BASHI_FRAME:
        case PARAM_NUMBER_FRAME:
        case PARAM_DAMAGE_FRAME: v = p.damage_frame; break;
        case PARAM_SE_FRAME: v = p.se_frame; break;
        case PARAM_VOICE_FRAME: v = p.voice_frame; break;
        // The away frame is stored relative to the damage frame: damage at 12 and away at 8 give
        // 20.
        case PARAM_AWAY_FRAME: v = p.damage_frame + p.away_frame; break;
        case PARAM_BASHI_X: return p.bashi_x;
        case PARAM_BASHI_Y: return p.bashi_y;
        case PARAM_BASHI_Z: return p.bashi_z;
        default: return 0;
    }
    // Two mount models bring the events forward by 10 or 4 frames. This touches only the values
    // that left the switch by break, not durations and offsets. A damage frame of 6 on model 178
    // becomes -4 and is returned as 0.
    if (SlgUnit_IsRideOn(s)) {
        const int mount = ModelNow(s, 1);
        if (mount == 178) v -= 10;
        else if (mount == 88) v -= 4;
    }
    return v < 0 ? 0 : v;
}

// Picks the mark for a result. A steal knows only success and failure; mounted and owl blows have
// their own tables, while throwers and owl against owl share the normal one.
int _slgattack_get_bashitype(int attack_result, int attack_type) {
    if (attack_type == ATTACK_TYPE_NOA) return attack_result == SLG_ATTACK_RESULT_STEAL_OK ? 23 : 24;
    if (attack_type == ATTACK_TYPE_UMA) return Lookup(bashi_table_uma, attack_result, 0);
    if (attack_type == ATTACK_TYPE_OWL0) return Lookup(bashi_table_owl, attack_result, 0);
    return Lookup(bashi_table_normal, attack_result, 0);
}

int _slgattack_get_add_bashitype(int attribute) { return Lookup(bashi_table_add, attribute, 0); }

// -1 means that the result has no text; _slgattack_set then shows none.
int _slgattack_get_strstatus_type(int attack_result) { return Lookup(str_status_table, attack_result, -1); }

// A mounted unit never strikes twice in one attack. Otherwise bit `attack_count` of its own record
// decides, with attacks numbered from 0 to 2.
int SlgAttack_IsDoubleHit(int unit_index, int attack_count) {
    if (attack_count < 0 || attack_count > 2 || SlgUnit_IsRideOn(unit_index)) return 0;
    SLG_ATTACK_INFO_PRIM info;
    _slgunit_get_attackinfo(ModelNow(unit_index, 0), &info);
    return (info.flag >> attack_count) & 1;
}

// Converts a number of attacks into the hits they deal. With a double on the first attack, 3
// attacks make 2+1+1 = 4 hits. A rider's attack is one hit whatever the count.
int SlgAttack_AttackCount2HitCount(int unit_index, int attack_count) {
    if (Rider(unit_index)) return 1;
    int hits = 0;
    for (int a = 0; a < attack_count; a++) hits += 1 + SlgAttack_IsDoubleHit(unit_index, a);
    return hits > SLG_ATTACK_HIT_MAX ? SLG_ATTACK_HIT_MAX : hits;
}

// Finds the attack to which a hit, numbered from 0, belongs. With a double on the first attack,
// hits 0 and 1 lie in attack 0, hit 2 in attack 1 and hit 3 in attack 2.
int SlgAttack_HitCount2AttackCount(int unit_index, int hit_count) {
    if (Rider(unit_index)) return 1;
    int hits = 0;
    for (int a = 0; a < 3; a++) {
        hits += 1 + SlgAttack_IsDoubleHit(unit_index, a);
        if (hit_count < hits) return a;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Facing.

void SlgAttack_ChangeDir(int source_index, int target_index, int is_reverse) {
    // The facing is saved only on the first turn; a later turn in the same exchange would
    // otherwise replace the original with an already changed one. SlgAttack_ResetDir ends this
    // state.
    if (!SlgUnit_CheckTurnFlag(source_index, TURN_FLAG_DIR_SAVED)) {
        SlgUnit_SetTurnFlag(source_index, TURN_FLAG_DIR_SAVED, 1);
        SlgUnit_BackUpPos(source_index);
    }
    // The weapon of the attacking side decides, and is_reverse names the target as that side. A
    // thrower may stand anywhere, so the source turns straight at the target.
    if (SlgUnit_IsThrowWeapon(is_reverse ? target_index : source_index)) {
        SlgUnit_ChangeDirAtUnitForBattle(source_index, target_index);
        return;
    }
    // In close combat the source faces the side on which the target borders it. If the target
    // borders no side, the facing stays.
    for (int dir = 0; dir < 4; dir++) {
        int border[4] = {-1, -1, -1, -1};
        const int n = SlgUnit_GetBorderUnit(source_index, dir, border);
        for (int i = 0; i < n && i < 4; i++)
            if (border[i] == target_index) SlgUnit_ChangeDirForBattle(source_index, dir);
    }
}

void SlgAttack_ResetDir(int unit_index) {
    // Without a saved facing nothing happens, so resetting a unit twice, or one that never turned,
    // does no harm.
    if (!SlgUnit_CheckTurnFlag(unit_index, TURN_FLAG_DIR_SAVED)) return;
    SlgUnit_SetTurnFlag(unit_index, TURN_FLAG_DIR_SAVED, 0);
    const SLGUNIT_WORK* u = SlgUnit_GetUnitWork(unit_index);
    if (u) SlgUnit_ChangeDirForBattle(unit_index, u->dir_bak);
}

// ---------------------------------------------------------------------------
// Starts.

SLGTASK* SlgAttack_Start(int source_index, int target_index) {
    // Both set-ups come before SlgAttack_StartMain, which queues voice data and computes the
    // results. The -1 says that there is no second target.
    SlgSound_InitVoiceDataTrans();
    SlgCalc_AttackWorkInit(target_index, -1);
    return SlgAttack_StartMain(source_index, target_index, 0);
}

// Attacks whatever borders the source on one side. One attackable unit gives an ordinary attack,
// two give a pair of works played in step; none or more than two give null.
SLGTASK* SlgAttack_StartByDir(int source_index, int dir) {
    if (!SlgUnit_IsAttackCursorDirMode(source_index)) return nullptr;
    int border[4] = {-1, -1, -1, -1};
    const int n = SlgUnit_GetBorderUnit(source_index, dir, border);
    int targets[2] = {-1, -1}, found = 0;
    for (int i = 0; i < n && i < 4; i++) {
        if (border[i] < 0 || !SlgUnit_CheckEnableAttack(source_index, border[i])) continue;
        if (found < 2) targets[found] = border[i];
        // Counts past the two stored targets, so that a third one is noticed and rejected below.
        found++;
    }
    if (found < 1 || found > 2) return nullptr;
    SlgSound_InitVoiceDataTrans();
    SlgCalc_AttackWorkInit(targets[0], targets[1]);
    if (found == 1) return SlgAttack_Start(source_index, targets[0]);
    SLGTASK* a = SlgAttack_StartMain(source_index, targets[0], 0);
    SLGTASK* b = a ? SlgAttack_StartMain(source_index, targets[1], 1) : nullptr;
    // Without a second free work the first target's attack plays alone.
    if (!a || !b) return a;
    SLG_ATTACK_WORK* wa = W(SlgTask_GetData(a));
    SLG_ATTACK_WORK* wb = W(SlgTask_GetData(b));
    // The link is set only now because both tasks must exist. Each work then waits for the other
    // in MeetPartner.
    wa->sub_task = b;
    wb->sub_task = a;
    SlgAttackResult& ca = wa->result[1];
    SlgAttackResult& cb = wb->result[1];
    // Two counters may kill together where neither does alone: with 50 HP, counters of 30 and 25
    // add up to 55. Both are then marked deadly and the experience is worked out again for a kill.
    if (ca.be && cb.be && ca.target_total_damage + cb.target_total_damage >= SlgUnit_GetHP(source_index)) {
        ca.target_dead = 1;
        cb.target_dead = 1;
        for (SlgAttackResult* c : {&ca, &cb}) {
            short se = 0, te = 0;
            SlgCalc_GetAttackExp(c->source_index, c->target_index, c->result, c->target_total_damage, 1, &se, &te);
            SlgUnit_SetTurnExp(c->source_index, se);
            SlgUnit_SetTurnExp(c->target_index, te);
        }
    }
    return a;
}

// Decides the complete exchange before anything is shown: it computes the three records, books
// experience, sets the trauma flags and queues the voices needed. The task started at the end only
// plays the records back. Returns null if no work or task is free.
SLGTASK* SlgAttack_StartMain(int source_index, int target_index, int is_sub) {
    SLG_ATTACK_WORK* w = SlgAttack_GetBlankWork();
    if (!w) return nullptr;
    // The second work of a pair shares its attacker with the first. This mode keeps it from
    // calling the attacker's voice a second time.
    if (is_sub) w->mode = MODE_NORMAL_SUB;
    SetPair(w, source_index, target_index);
    SlgCalc_GetAttackResult(w->result, source_index, target_index);
    SlgAttackResult& r0 = w->result[0];
    SlgAttackResult& r1 = w->result[1];
    SlgAttackResult& r2 = w->result[2];
    // Holds the attacks still to come after the current one, so 3 attacks start at 2 and 0 means
    // the last is playing.
    w->attack_count = static_cast<char>(r0.attack_count - 1);
    w->attack_counter = 0;
    if (r0.is_trauma) SlgUnit_SetTurnFlag(source_index, TURN_FLAG_TRAUMA, 1);
    AddExp(r0.source_index, r0.target_index, r0, r0.target_total_damage, r0.target_dead);
    if (r1.be) {
        AddExp(r1.source_index, r1.target_index, r1, r1.target_total_damage, r1.target_dead);
        if (SlgUnit_GetUnitType(r1.source_index) == SLGUNIT_TYPE_PLAYER) SlgGameWork_AddTotalAttackNum(1);
        if (r1.is_trauma) SlgUnit_SetTurnFlag(r1.source_index, TURN_FLAG_TRAUMA, 1);
    }
    SlgSound_StartVoiceDataTrans(source_index);
    SlgSound_StartVoiceDataTrans(target_index);
    if (r2.be && r0.support_action == SLG_SACTION_BATTACK) {
        // Support can take no more than the attack has left: 40 HP less 25 leaves 15, even if the
        // support is worth 30. Three supporters are then credited with 5 each for their
        // experience.
        int damage = SlgUnit_GetHP(target_index) - r0.target_total_damage;
        if (r2.target_total_damage < damage) damage = r2.target_total_damage;
        const int n = r0.support_action_unit_nums > 3 ? 3 : r0.support_action_unit_nums;
        for (int i = 0; i < n; i++) {
            const int u = r0.support_action_unit[i];
            short se = 0, te = 0;
            SlgCalc_GetAttackExp(u, target_index, r2.result, n ? damage / n : 0, r2.target_dead, &se, &te);
            SlgUnit_AddTurnExp(u, se);
            SlgSound_StartVoiceDataTrans(u);
        }
    }
    return StartTask(w);
}

// Plays blows whose total damage the caller has already fixed, with no counter or support. With no
// magic id the work stays in MODE_ETC, which shows no numbers; the support attack relies on that
// and shows one total itself.
SLGTASK* SlgAttack_StartForMagic(int source_index, int target_index, int magic_id, int attack_count,
                                 int total_damage, int add_damage, int is_invalid_magic) {
    SLG_ATTACK_WORK* w = SlgAttack_GetBlankWork();
    if (!w) return nullptr;
    w->mode = MODE_ETC;
    SetPair(w, source_index, target_index);
    SlgAttackResult& r = OwnRecord(w);
    r.result = SLG_ATTACK_RESULT_HIT;
    r.is_invalid_magic = static_cast<char>(is_invalid_magic);
    // A count of 0 or less asks the formulas for the usual number of attacks. Either way at most
    // three are played.
    const int count = attack_count > 0 ? attack_count : SlgCalc_GetNormalAttackCount(source_index, target_index, 1, 0);
    r.attack_count = static_cast<char>(count > 3 ? 3 : count);
    int hits = SlgAttack_AttackCount2HitCount(source_index, r.attack_count);
    if (hits < 1) hits = 1;
    r.hit_count = static_cast<char>(hits);
    // The total is spread over the hits, so that each blow has its own value to show.
    SlgCalc_DamageValueRelocate(total_damage, hits, r.target_damage);
    // A magic sword's extra damage keeps its own attribute, which makes _slgattack_add_damage play
    // it as a separate blow after the normal ones.
    if (magic_id && gSlgMagicIsMagicSword(magic_id)) {
        r.target_add_damage = static_cast<short>(add_damage);
        r.target_add_damage_atr = static_cast<short>(gSlgMagicGetAttribure(magic_id));
        r.target_total_damage = static_cast<short>(total_damage + add_damage);
        w->mode = MODE_NORMAL;
    } else if (magic_id) {
        w->mode = MODE_NORMAL;
    }
    w->attack_count = static_cast<char>(r.attack_count - 1);
    return StartTask(w);
}

// Plays a steal attempt as a single blow. Success is the caller's decision; the formulas only
// supply the status changes that go with the result.
SLGTASK* SlgAttack_StartForNoa(int source_index, int target_index, int is_success) {
    SLG_ATTACK_WORK* w = SlgAttack_GetBlankWork();
    if (!w) return nullptr;
    SlgSound_StartVoiceDataTrans(source_index);
    SlgSound_StartVoiceDataTrans(target_index);
    w->mode = MODE_NOA;
    SetPair(w, source_index, target_index);
    SlgAttackResult& r = OwnRecord(w);
    r.result = is_success ? SLG_ATTACK_RESULT_STEAL_OK : SLG_ATTACK_RESULT_STEAL_NG;
    r.hit_count = 1;
    r.attack_count = 1;
    SlgCalc_GetNormalAttackStatus(&r, source_index, target_index, 0, r.result);
    return StartTask(w);
}

namespace {
SLGTASK* StartTask(SLG_ATTACK_WORK* w) {
    w->task = SlgTask_AddTaskMain(TASK_PRIORITY, _slgattack_set_pre, w, nullptr);
    // Without a task nobody would ever free the work, so it goes back to the pool at once and the
    // caller receives null.
    if (!w->task) FreeWork(w);
    return w->task;
}
}  // namespace

// ---------------------------------------------------------------------------
// The playback.

int _slgattack_set_pre(void* data) {
    // Entry to both attack and counter, since _slgattack_counter_pre leads back here with the pair
    // swapped. If the blow is intercepted, the protector's balloon opens and its timer starts.
    SLG_ATTACK_WORK* w = W(data);
    const SlgAttackResult& r = Rec(w);
    if (r.support_action == SLG_SACTION_PROTECT) {
        SlgFukidashi_SetSerifu(r.support_action_unit[0], w->target_index, 0, BALOON_DISP_KABAU);
        w->timer = 0;
    }
    Next(_slgattack_fukidashi_wait);
    return 0;
}

// Holds the exchange until the voice data has arrived and both units stand still. With a protector
// it also waits for the balloon, then sends the protector in and the target aside.
int _slgattack_fukidashi_wait(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    if (!SlgSound_IsVoiceDataTransEnd() || !SlgUnit_MoveEnd(w->source_index) || !SlgUnit_MoveEnd(w->target_index))
        return 0;
    const SlgAttackResult& r = Rec(w);
    if (r.support_action == SLG_SACTION_PROTECT) {
        w->timer += gGetDT();
        if (!PushedAfter(w->timer)) return 0;
        const int p = r.support_action_unit[0];
        SlgUnit_MoveProtectPos(p, w->source_index, w->target_index);
        // Remembered for two later uses: _slgattack_set waits for the protector to arrive, and
        // _slgattack_awayreset sends it back.
        w->protect_index = static_cast<short>(p);
        SlgStr_StatusStart(p, 0, SLG_STRWIN_TYPE_PROTECT, 3);
        SlgUnit_AttackAwaySet(w->target_index, w->source_index, 1);
        SlgFukidashi_ResetSerifu(p);
    } else {
        w->protect_index = -1;
    }
    Next(_slgattack_set);
    return 0;
}

// Starts one attack of the series. Motion, voice, sword, marks, numbers and reactions are all
// launched here with their own delays, then _slgattack_wait takes over. It runs once per attack,
// with attack_counter selecting the timing.
int _slgattack_set(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    // Must stand before the meeting: a successful MeetPartner uses up the signal, and returning
    // afterwards to wait for the protector would lose it.
    if (w->protect_index >= 0 && !SlgUnit_MoveEnd(w->protect_index)) return 0;
    if (!MeetPartner(w, 1)) return 0;
    const SlgAttackResult& r = Rec(w);
    const int a = w->attack_counter;
    const int s = w->source_index;
    const int struck = DamageUnit(r);
    const int type = _slgattack_get_attacktype(w);
    const int se_type = w->source_info.se_type;
    const bool last = w->attack_count <= 0;
    const bool owl = type == ATTACK_TYPE_OWL0 || type == ATTACK_TYPE_OWL1;
    const int motion_frame = _slgattack_getparam(w, a, PARAM_MOTION_FRAME, 0);

    if (type == ATTACK_TYPE_OWL0) {
        SlgUnit_ChangeMotion(s, 19, 0);
    } else if (type == ATTACK_TYPE_NOA) {
        SlgUnit_ChangeMotionForChara(s, 0, 32, 4);
        SlgUnit_ChangeMotionReserve(s, 33, 0, motion_frame, 0, 0, 0);
        // A steal has two calls: voice 6 at the start, then at the voice frame 7 for success or 8
        // for failure.
        AddDamageTask(w, AddSub(_slgattack_callvoice, w, 0, 6, s));
        AddDamageTask(w, AddSub(_slgattack_callvoice, w, _slgattack_getparam(w, a, PARAM_VOICE_FRAME, 0),
                                r.result == SLG_ATTACK_RESULT_STEAL_OK ? 7 : 8, s));
    } else if (type != ATTACK_TYPE_OWL1) {
        // Attacks 0, 1 and 2 use motions 18, 19 and 20. Only the first passes m0_frame; the
        // following ones pass 0.
        SlgUnit_ChangeMotionForChara(s, 0, MOTION_ATTACK + a, a == 0 ? w->source_info.m0_frame : 0);
    }
    if (type != ATTACK_TYPE_NOA && w->mode != MODE_NORMAL_SUB)
        AddDamageTask(w, AddSub(_slgattack_callvoice, w, _slgattack_getparam(w, a, PARAM_VOICE_FRAME, 0), a, s));
    if (last && type != ATTACK_TYPE_NOA) {
        // Only the last attack reserves the return to neutral; earlier ones are followed directly
        // by the next attack motion.
        SlgUnit_ChangeMotionReserve(s, SLG_MOTION_NEUTRAL, 0, motion_frame, 0, 0, 0);
        if (SlgUnit_IsThrowWeapon(s) && SlgUnit_IsRideOn(s)) SlgUnit_CancelChangeNeutralMotion(s, 1);
    }
    // The mount's motion is started with the first attack only.
    if (a == 0 && SlgUnit_IsRideOn(s)) {
        if (type == ATTACK_TYPE_UMA_THROW || type == ATTACK_TYPE_OWL1)
            SlgUnit_ChangeMotionForChara(s, 1, 19, 0);
        else if (type == ATTACK_TYPE_UMA || type == ATTACK_TYPE_OWL0)
            SlgUnit_ChangeMotionForChara(s, 1, 18, 0);
    }
    SlgSword_Start(s, struck, _slgattack_getparam(w, a, PARAM_SWORD_START, 0),
                   _slgattack_getparam(w, a, PARAM_SWORD_FRAME, 0));

    // Owl blows and steals are single whatever the data says. A double runs the loop twice with
    // the timing of two neighbouring slots.
    const int hits = (!owl && SlgAttack_IsDoubleHit(s, a) && w->mode != MODE_NOA) ? 2 : 1;
    w->bashi_type = static_cast<char>(_slgattack_get_bashitype(r.result, type));
    for (int second = 0; second < hits; second++) {
        const zuFVec offset = {static_cast<float>(_slgattack_getparam(w, a, PARAM_BASHI_X, second)),
                               static_cast<float>(_slgattack_getparam(w, a, PARAM_BASHI_Y, second)),
                               static_cast<float>(_slgattack_getparam(w, a, PARAM_BASHI_Z, second)), 0.0f};
        const int bashi_frame = _slgattack_getparam(w, a, PARAM_BASHI_FRAME, second);
        SlgBashi_Start(s, struck, bashi_frame, &offset, w->bashi_type, w->hit_counter);
        SlgAttack_SECallTypeBashi(s, se_type, r.result, bashi_frame);
        // In these two modes hit_counter stays at 0, so SlgAttack_SetMove finds no row for them
        // either.
        if (w->mode != MODE_ETC && w->mode != MODE_NOA) {
            const int frame = _slgattack_getparam(w, a, PARAM_NUMBER_FRAME, second);
            const int value = w->hit_counter < SLG_ATTACK_HIT_MAX ? r.target_damage[w->hit_counter] : 0;
            // A negative value is healing and is shown as positive in the recovery style. A single
            // hit without added damage is already the total; otherwise the part style is used and
            // _slgattack_last_damage shows the sum.
            const int ntype = value < 0                                         ? SLG_NUMBER_TYPE_RECOVER
                              : (r.hit_count <= 1 && !r.target_add_damage_atr) ? SLG_NUMBER_TYPE_DAMAGE
                                                                                : SLG_NUMBER_TYPE_DAMAGE_F;
            SlgNumber_Start(r.target_index, value < 0 ? -value : value, ntype, frame);
            // The text for the result appears once per exchange half, together with the very first
            // hit.
            if (a == 0 && !second) {
                const int str = _slgattack_get_strstatus_type(r.result);
                if (str >= 0) SlgStr_StatusStart(r.target_index, 0, str, frame);
            }
            if (w->hit_counter < SLG_ATTACK_HIT_MAX) w->hit_counter++;
        }
        SlgAttack_SECall(s, se_type, 0, _slgattack_getparam(w, a, PARAM_SE_FRAME, second));
        // Packs the reaction's facts into the task signal: the low four bits hold the attack
        // number, the higher ones the flags. The second hit of a final attack 2 gives 2 + 0x10 +
        // 0x20 = 0x32.
        const int code = a | (second ? REACT_SECOND : 0) | (last && second == hits - 1 ? REACT_LAST : 0);
        AddDamageTask(w, AddSub(_slgattack_damage, w, _slgattack_getparam(w, a, PARAM_DAMAGE_FRAME, second), code,
                                struck));
    }
    // Has to follow the loop, since the row is looked up by the hit count including this attack.
    SlgAttack_SetMove(w);
    Change(_slgattack_wait);
    return 0;
}

// Waits for the attack to end and goes back to _slgattack_set while attacks remain. After the last
// one the mount returns to rest and the chain moves on to the added damage.
int _slgattack_wait(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    const int s = w->source_index;
    // Between attacks the source's motion must have run out. After the last one this test is
    // skipped, as the neutral motion was reserved then.
    if (w->attack_count > 0 && SlgUnit_IsMotion(s, 0)) return 0;
    if (Rider(s) && SlgUnit_IsMotion(s, 1)) return 0;
    if (DamageTasksRunning(w)) return 0;
    if (w->attack_count > 0) {
        // One counts down while the other counts up: three attacks pass through 2/0, 1/1 and 0/2.
        w->attack_count--;
        w->attack_counter++;
        Next(_slgattack_set);
        return 0;
    }
    const int type = _slgattack_get_attacktype(w);
    if (type == ATTACK_TYPE_UMA || type == ATTACK_TYPE_OWL0 || type == ATTACK_TYPE_OWL1) {
        SlgUnit_ChangeMotionForChara(s, 1, SLG_MOTION_NEUTRAL,
                                     _slgattack_getparam(w, w->attack_counter, PARAM_MOTION_FRAME, 0));
    } else if (type == ATTACK_TYPE_UMA_THROW) {
        SlgUnit_ChangeMotionForChara(s, 1, 20, 0);
        SlgUnit_ReserveChangeNeutralJointMotionWaitFrame(s, 1, 0, 8);
    }
    SlgTask_SetWaitTime(PUSH_MIN_TIME);
    Change(_slgattack_add_damage);
    return 0;
}

// Plays the magic sword's extra damage as a blow of its own; without an attribute it passes
// straight on. The mark falls on the protector if there is one, while the number appears at the
// target.
int _slgattack_add_damage(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    const SlgAttackResult& r = Rec(w);
    if (!r.target_add_damage_atr) {
        Next(_slgattack_last_damage);
        return 0;
    }
    const int struck = DamageUnit(r);
    SlgNumber_Start(r.target_index, r.target_add_damage, SLG_NUMBER_TYPE_DAMAGE_F, 10);
    const int bashi = _slgattack_get_add_bashitype(r.target_add_damage_atr);
    const zuFVec zero = {0, 0, 0, 0};
    SlgBashi_Start(w->source_index, struck, 10, &zero, bashi, w->hit_counter);
    SlgAttack_SECallTypeAddDamage(bashi, 10);
    // Flagged as last too, because the normal blows put off the step back while added damage was
    // still due.
    AddDamageTask(w, AddSub(_slgattack_damage, w, 10, REACT_ADD | REACT_LAST, struck));
    Change(_slgattack_add_damage_wait);
    return 0;
}

int _slgattack_add_damage_wait(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    if (DamageTasksRunning(w)) return 0;
    SlgTask_SetWaitTime(PUSH_MIN_TIME);
    Change(_slgattack_last_damage);
    return 0;
}

int _slgattack_last_damage(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    const SlgAttackResult& r = Rec(w);
    // The total is shown only where the damage came in parts. The absolute value covers healing,
    // which is stored as negative.
    if (w->mode != MODE_ETC && w->mode != MODE_NOA && (r.hit_count > 1 || r.target_add_damage_atr))
        SlgNumber_Start(r.target_index, std::abs(r.target_total_damage), SLG_NUMBER_TYPE_DAMAGE, 0);
    Next(_slgattack_end_pre);
    return 0;
}

int _slgattack_end_pre(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    w->kabaware_serifu = 0;
    const SlgAttackResult& r = Rec(w);
    if (w->attack_mode == 0 && r.support_action == SLG_SACTION_PROTECT) {
        // The target's thanks wait until its damage number is gone. The step is simply called
        // again until then.
        if (SlgNumber_IsDisp(w->target_index)) return 0;
        SlgFukidashi_SetSerifu(w->target_index, r.support_action_unit[0], 0, BALOON_DISP_KABAWARETA);
        SlgUnit_SetTurnFlag(w->target_index, TURN_FLAG_PROTECTED, 1);
        w->kabaware_serifu = 1;
        w->timer = 0;
    }
    Next(_slgattack_end);
    return 0;
}

// Closes one half of the exchange and chooses what follows: the counter if record 1 is filled,
// else the support attack if there is one, else the end. Support can thus follow either the attack
// or the counter.
int _slgattack_end(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    if (w->kabaware_serifu) {
        w->timer += gGetDT();
        if (w->timer <= PUSH_MIN_TIME || !PushedAfter(w->timer)) return 0;
        SlgFukidashi_ResetSerifu(w->target_index);
        w->kabaware_serifu = 0;
    }
    const SlgAttackResult& r = Rec(w);
    if (r.source_recover) {
        SlgNumber_Start(w->source_index, r.source_recover, SLG_NUMBER_TYPE_RECOVER, 4);
        const int e = SlgBtlCommonEfctStartEfct(20);
        SlgBtlCommonEfctSetSourceChara(e, SlgUnit_GetSCP(w->source_index, 0));
    }
    // Status changes are gathered here and applied by ApplyStatus, so a death shows only after the
    // blows have been played.
    w->source_status_on |= r.source_status_on;
    w->source_status_off |= r.source_status_off;
    w->target_status_on |= r.target_status_on;
    w->target_status_off |= r.target_status_off;
    if (r.target_dead) w->target_status_on |= STATUS_DEAD;
    // Both halves use the same counters; left over values would make the counter start in the
    // middle of a series.
    w->attack_count = 0;
    w->attack_counter = 0;
    w->hit_counter = 0;
    const SlgAttackResult& r0 = w->result[0];
    if (w->attack_mode == 0 && w->result[1].be) {
        // Applied before the swap, while source and target still name the units for which the bits
        // were collected.
        ApplyStatus(w);
        w->attack_mode = 1;
        w->source_index = w->target_index_org;
        w->target_index = w->source_index_org;
        w->attack_count = static_cast<char>(w->result[1].attack_count - 1);
        // The timing data belongs to the units' roles, so it is loaded again for the swapped pair.
        UnitInfo(w->source_index, &w->source_info);
        UnitInfo(w->target_index, &w->target_info);
        Change(_slgattack_counter_pre);
        return 0;
    }
    if (w->attack_mode <= 1 && r0.support_action == SLG_SACTION_BATTACK && w->result[2].be) {
        ApplyStatus(w);
        w->source_index = r0.support_action_unit[0];
        w->target_index = w->target_index_org;
        Next(_slgattack_support_set);
        return 0;
    }
    if (w->attack_mode == 1) SlgTask_SetWaitTime(1.0f);
    Change(_slgattack_end2);
    return 0;
}

// The unit about to strike back must have finished its reaction and any step aside before it
// turns. The usual chain then runs again, now reading record 1.
int _slgattack_counter_pre(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    if (SlgUnit_IsMotion(w->source_index, 0) || !SlgUnit_MoveEnd(w->source_index)) return 0;
    if (SubRunning(w, w->away_task)) return 0;
    SlgAttack_ChangeDir(w->source_index, w->target_index, 0);
    Next(_slgattack_set_pre);
    return 0;
}

namespace {
// The same limit of three as in SlgAttack_StartMain, applied to each loop over the supporters.
int Supporters(const SLG_ATTACK_WORK* w) {
    const int n = w->result[0].support_action_unit_nums;
    return n > 3 ? 3 : n;
}
}  // namespace

int _slgattack_support_set(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    if (SlgNumber_IsDispAll()) return 0;
    const int n = Supporters(w);
    const SlgAttackResult& r0 = w->result[0];
    // One supporter, drawn at random, speaks for all. The check keeps Rand from being asked for a
    // choice among none.
    if (n > 0) SlgFukidashi_SetSerifu(r0.support_action_unit[Rand(n)], w->source_index_org, 0, BALOON_DISP_OTASUKE);
    // Turning saves each supporter's facing; _slgattack_support_wait3 restores it.
    for (int i = 0; i < n; i++) SlgAttack_ChangeDir(r0.support_action_unit[i], w->target_index_org, 0);
    w->timer = 0;
    Change(_slgattack_support_fukidashi_wait);
    return 0;
}

// Once the balloon has had its time, record 2's damage is divided among the supporters and each
// starts an attack work of its own.
int _slgattack_support_fukidashi_wait(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    w->timer += gGetDT();
    if (!PushedAfter(w->timer)) return 0;
    const int n = Supporters(w);
    const SlgAttackResult& r0 = w->result[0];
    short share[SLG_ATTACK_HIT_MAX] = {};
    SlgCalc_DamageValueRelocate(w->result[2].target_total_damage, n > 0 ? n : 1, share);
    bool riding = false;
    for (int i = 0; i < n; i++) {
        const int u = r0.support_action_unit[i];
        // Magic id 0 and one attack put the new work in MODE_ETC: it plays the blow but shows no
        // number. The handle is kept so that the following steps can wait for it.
        w->support_task[i] = SlgAttack_StartForMagic(u, w->target_index_org, 0, 1, share[i], 0, 0);
        SlgStr_StatusStart(u, 0, SLG_STRWIN_TYPE_SUPPORT, 3);
        SlgFukidashi_ResetSerifu(u);
        if (SlgUnit_IsRideOn(u)) riding = true;
    }
    if (riding) SlgTask_SetWaitTime(0.79999995f);
    Change(_slgattack_support_wait);
    return 0;
}

int _slgattack_support_wait(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    const SlgAttackResult& r0 = w->result[0];
    // Only supporters on foot hold back the total. Mounted ones may still be playing when it
    // appears; the next step waits for them all.
    for (int i = 0; i < Supporters(w); i++)
        if (!SlgUnit_IsRideOn(r0.support_action_unit[i]) && WorkTaskRunning(w->support_task[i])) return 0;
    SlgNumber_Start(w->target_index_org, w->result[2].target_total_damage, SLG_NUMBER_TYPE_DAMAGE, 5);
    Change(_slgattack_support_wait2);
    return 0;
}

int _slgattack_support_wait2(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    for (int i = 0; i < Supporters(w); i++)
        if (WorkTaskRunning(w->support_task[i])) return 0;
    SlgTask_SetWaitTime(0.5f);
    Change(_slgattack_support_wait3);
    return 0;
}

// Ends the whole exchange on the support path. The statuses of attack and counter were applied in
// _slgattack_end, so only a death caused by the support remains to be set.
int _slgattack_support_wait3(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    for (int i = 0; i < Supporters(w); i++) SlgAttack_ResetDir(w->result[0].support_action_unit[i]);
    if (w->result[2].target_dead) SlgUnit_SetStatus(w->target_index_org, STATUS_DEAD, 1);
    FreeWork(w);
    return 1;
}

int _slgattack_end2(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    if (!MeetPartner(w, 2)) return 0;
    // In MODE_ETC the facing is left alone: supporters are turned back by the exchange that
    // started them, which may still be running.
    if (w->mode != MODE_ETC) {
        SlgAttack_ResetDir(w->source_index);
        SlgAttack_ResetDir(w->target_index);
    }
    ApplyStatus(w);
    FreeWork(w);
    return 1;
}

// ---------------------------------------------------------------------------
// Sub-tasks.

int _slgattack_callvoice(void*) {
    // The unit and the voice number arrive as the task's unit index and signal, so the work itself
    // is not read.
    SlgSound_CallVoice(SlgTask_GetUnitIndex(), SlgTask_GetSignal());
    return 1;
}

// Brings the target back to its place once it stands still, and the protector with it. Clearing
// the handle marks the step back as done, which _slgattack_counter_pre waits for.
int _slgattack_awayreset(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    const int u = SlgTask_GetUnitIndex();
    if (!SlgUnit_MoveEnd(u)) return 0;
    SlgUnit_MoveAwayReset(u);
    if (w->protect_index >= 0) SlgUnit_MoveProtectPosReset(w->protect_index);
    w->away_task = nullptr;
    return 1;
}

namespace {
// Plans the return for the away frame of attack `a`. Callers first make sure that none is running,
// or that this is the added blow.
void ScheduleAway(SLG_ATTACK_WORK* w, int a) {
    w->away_task = AddSub(_slgattack_awayreset, w, _slgattack_getparam(w, a, PARAM_AWAY_FRAME, 0), 0,
                          w->target_index);
}
}  // namespace

// Lets the struck unit react at the moment a blow lands. What to do follows from the record's
// result and from the code packed by _slgattack_set or _slgattack_add_damage.
int _slgattack_damage(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    const SlgAttackResult& r = Rec(w);
    const int code = SlgTask_GetSignal();
    const int a = code & 0xF;
    const bool add = (code & REACT_ADD) != 0;
    const bool last = (code & REACT_LAST) != 0;
    const int u = SlgTask_GetUnitIndex();
    const bool protect = r.support_action == SLG_SACTION_PROTECT;
    const bool no_extra = !r.target_add_damage_atr;
    const int res = r.result;
    if (res == SLG_ATTACK_RESULT_GUARD || res == SLG_ATTACK_RESULT_SHIELD || res == SLG_ATTACK_RESULT_SPINNING ||
        (res == SLG_ATTACK_RESULT_STEAL_NG && !add) || protect) {
        // Guarding uses motion 27, and so does a protector whatever the result, unless it is a
        // shield (62) or spinning (63).
        int motion = 27;
        if (res == SLG_ATTACK_RESULT_SHIELD) motion = 62;
        else if (res == SLG_ATTACK_RESULT_SPINNING) motion = 63;
        // Shield and spinning turn towards the attacker, but only on the first attack.
        if (motion != 27 && a == 0 && !add) SlgUnit_ChangeDirAtUnitForBattle(u, w->source_index);
        SlgUnit_ChangeMotionForChara(u, 0, motion, 0);
        if (last || add)
            SlgUnit_ReserveChangeNeutralJointMotionWaitFrame(u, 0, 0,
                                                             w->target_info.guard_frame_pre +
                                                                 w->target_info.guard_frame_post);
        // The step back is planned once, after the final blow. If added damage is still due, the
        // last normal hit leaves it to the added one, so that the protector does not walk off too
        // early.
        if (protect && last && (add || (!SubRunning(w, w->away_task) && no_extra))) ScheduleAway(w, a);
    } else if (res == SLG_ATTACK_RESULT_MISS || res == SLG_ATTACK_RESULT_MISS_CROSS) {
        SlgUnit_AttackAwaySet(w->target_index, w->source_index, 1);
        // The same rule for a dodge: the target returns after the last blow, or after the added
        // damage if there is any.
        if (last && !SubRunning(w, w->away_task) && (add || no_extra)) ScheduleAway(w, a);
    } else if (res == SLG_ATTACK_RESULT_PARRY) {
        if (a == 0 && !add) SlgUnit_ChangeDirAtUnitForBattle(u, w->source_index);
        // Weapon type 1 parries with motion 20 and recovers after 8 frames, the others with motion
        // 19 after 5.
        const bool sword = SlgData_GetWeaponType(SlgUnit_GetCharaID(u, 0)) == 1;
        SlgUnit_ChangeMotionForChara(u, 0, sword ? 20 : 19, 0);
        SlgUnit_ReserveChangeNeutralJointMotionWaitFrame(u, 0, 0, sword ? 8 : 5);
    } else if (res == SLG_ATTACK_RESULT_FULLDEF) {
        // A full defence does not move.
    } else if (!r.is_invalid_magic) {
        SlgUnit_ChangeMotionForChara(u, 0, SLG_MOTION_DAMAGE, 0);
        // Picks voice 3 or 4 at random.
        SlgSound_CallVoice(u, Rand(2) + 3);
        if (last) SlgUnit_ReserveChangeNeutralMotion(u, 0);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Approach moves.

namespace {
// Both model and hit count must match. Null means no approach, which is the case for models
// without a row.
const ATTACK_MOVE_INFO* MoveRow(int model, int hit) {
    for (const ATTACK_MOVE_INFO& m : move_info_table)
        if (m.model_id == model && m.hit_count == hit) return &m;
    return nullptr;
}
// Found again in each step from the task's own unit and signal. The signal keeps the hit count
// from the start, while the work's counter may have changed since.
const ATTACK_MOVE_INFO* MoveRowOf() {
    return MoveRow(ModelNow(SlgTask_GetUnitIndex(), 0), SlgTask_GetSignal());
}
// Taken from the grid cell, not from where the unit is currently drawn, so it also gives the way
// home for a unit that has moved forward.
void CellCentre(int unit, zuFVec* dest) {
    SLGGRID_POS p;
    SlgUnit_GetPos(unit, &p);
    SlgGrid_GetWorldPos(dest, &p);
}
}  // namespace

// Adds the approach to the tracked tasks, so _slgattack_wait does not let the next step begin
// before the unit is back.
void SlgAttack_SetMove(SLG_ATTACK_WORK* w) {
    if (!MoveRow(ModelNow(w->source_index, 0), w->hit_counter)) return;
    SLGTASK* t = SlgTask_AddTaskMain(TASK_PRIORITY, _slgattack_move_init, w, nullptr);
    SlgTask_SetSignal(t, w->hit_counter);
    SlgTask_SetUnitIndex(t, w->source_index);
    AddDamageTask(w, t);
}

int _slgattack_move_init(void*) {
    const ATTACK_MOVE_INFO* m = MoveRowOf();
    if (!m) return 1;
    SlgTask_SetWaitTime(m->start_time);
    Change(_slgattack_move_start);
    return 0;
}

int _slgattack_move_start(void* data) {
    SLG_ATTACK_WORK* w = W(data);
    const ATTACK_MOVE_INFO* m = MoveRowOf();
    if (!m) return 1;
    const int s = SlgTask_GetUnitIndex();
    zuFVec from, to;
    CellCentre(s, &from);
    CellCentre(w->target_index, &to);
    // Halfway between the two cells: x of 2 and 6 gives 4. Rows without is_middle go all the way
    // to the target's cell.
    if (m->is_middle) {
        to.x = (from.x + to.x) * 0.5f;
        to.y = (from.y + to.y) * 0.5f;
        to.z = (from.z + to.z) * 0.5f;
    }
    SlgUnit_MoveSetWorldPos(s, &to, m->start_move_time, 0);
    // The wait runs alongside the movement: with 0.3 for the way and 0.8 here, the unit stands in
    // front for about 0.5 before turning back.
    SlgTask_SetWaitTime(m->end_time);
    Change(_slgattack_move_end);
    return 0;
}

int _slgattack_move_end(void*) {
    const ATTACK_MOVE_INFO* m = MoveRowOf();
    const int s = SlgTask_GetUnitIndex();
    if (!m) return 1;
    // Covers rows whose wait is shorter than the way, such as 0.1 against 0.3; without it the
    // return would cut the approach short.
    if (!SlgUnit_MoveEnd(s)) return 0;
    zuFVec home;
    CellCentre(s, &home);
    SlgUnit_MoveSetWorldPos(s, &home, m->end_move_time, 0);
    Change(_slgattack_move_wait);
    return 0;
}

// Ends the task only when the unit is home, which is what releases the waiting chain.
int _slgattack_move_wait(void*) { return SlgUnit_MoveEnd(SlgTask_GetUnitIndex()) ? 1 : 0; }
