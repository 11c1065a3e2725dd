/*
 * Runs the battle's turn order as a race of waits: an entry's time to its next turn is its wait
 * divided by its speed. Ending a turn charges new wait to the entry and raises turn_end, which
 * lets the update task pick the smallest time, move the clock on by it and take the same time off
 * the other entries. The preview table is rebuilt from the regular entries after each update.
 * Order previews charge a trial wait to the real entry, recompute, and put the entry back.
 */
#include "src/game/slg/slg_turn.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_menu.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "zu/libc/zu_libc.h"

namespace {

SLG_TURN_WORK turn_work;

constexpr float TURN_WAIT = 100.0f;       // the wait of one turn taken
constexpr float TURN_LIMIT = 10000.0f;    // turns at or beyond this are not chosen
// While SlgUnit_CheckStatus answers nonzero for this mask, an ordinary turn end does not break a
// chant.
constexpr u64 STATUS_KEEP_CHANT = 0x20000;

// Waits by the bit number of the acting unit's action word: moved, normal
// attack, rune, item, unite attack, talk, character change, ride, wait,
// support command.
constexpr float wait_time_list[SLG_TURN_ACTION_KIND_MAX] = {5, 10, 20, 10, 30, 0, 10, 10, 0, 10};

void ClearPrim(SLG_TURN_PRIM* p) {
    std::memset(static_cast<void*>(p), 0, sizeof(*p));
    // Free entries carry -1, since 0 is a valid unit index and zeroed memory alone would name unit
    // 0.
    p->unit_index = -1;
    p->unit_index_pair = -1;
}

bool IsValidUnit(int unit_index) { return unit_index >= 0 && unit_index < SLGUNIT_MAX; }

// The magic speed parameter as the chant formula takes it (hundredths, truncated).
float MagicSpeed(int unit_index) {
    return static_cast<float>(static_cast<int>(SlgTurn_GetMagicSpeedParam(unit_index) * 100)) * 0.01f;
}

// Depends on base_speed and geta_spd from the last SlgTurn_Update. With base_speed 1, an added
// speed of 50 and a magic speed of 50, a base of 10 gives 100 / 100 = 1.0.
float ChantTime(int unit_index, int base) {
    return static_cast<float>(base) * 10.0f /
           (turn_work.base_speed * MagicSpeed(unit_index) + turn_work.geta_spd);
}

// Used entries come before free ones, then the earlier turn, then the lower unit index. Two free
// entries compare as equal, which keeps the order strict.
bool SortLess(const SLG_TURN_PRIM& a, const SLG_TURN_PRIM& b) {
    const bool va = a.unit_index >= 0, vb = b.unit_index >= 0;
    if (va != vb) return va;
    if (!va) return false;
    if (a.turn != b.turn) return a.turn < b.turn;
    return a.unit_index < b.unit_index;
}

// Stable insertion sort in place: the tables are short and mostly in order
// already, and std::stable_sort would take a buffer from the heap every turn.
void StableSort(SLG_TURN_PRIM* p, int n) {
    for (int i = 1; i < n; ++i) {
        if (!SortLess(p[i], p[i - 1])) continue;
        // A copy is needed because the shift below overwrites p[i].
        const SLG_TURN_PRIM x = p[i];
        int j = i;
        for (; j > 0 && SortLess(x, p[j - 1]); --j) p[j] = p[j - 1];
        p[j] = x;
    }
}

void SortAll() {
    StableSort(turn_work.sort_prim, SLG_TURN_SORT_PRIM_MAX);
    int n = 0;
    while (n < SLG_TURN_SORT_PRIM_MAX && turn_work.sort_prim[n].unit_index >= 0) ++n;
    // Counts the second entries of chanting units too. The table's 124 places still fit in a char.
    turn_work.sort_turn_prim_num = static_cast<char>(n);
}

// Works on copies, so the changes of wait type here never reach the regular entries. Only prim is
// copied; sp_prim entries do not show in the preview.
void SortPrim() {
    for (SLG_TURN_PRIM& p : turn_work.sort_prim) ClearPrim(&p);
    std::memcpy(turn_work.sort_prim, turn_work.prim, sizeof(turn_work.prim));
    StableSort(turn_work.sort_prim, SLG_TURN_PRIM_MAX);
    int n = 0;
    for (const SLG_TURN_PRIM& p : turn_work.prim) n += p.unit_index >= 0;
    // After the sort the first n places are the used ones, so the extra entry of place i can go to
    // n + i. With 47 regular entries that is at most place 93 of the 124.
    for (int i = 0; i < n; ++i) {
        SLG_TURN_PRIM& p = turn_work.sort_prim[i];
        if (p.wait_type != 1) continue;
        // A chant that completes no later than the ordinary turn is shown as one completed entry.
        // Otherwise the unit appears twice: with turn 0.9 and chant_turn 2.0, once at 0.9 still
        // chanting and once at 2.0 as type 3.
        if (!SlgTurn_IsChantContinueTurn(&p)) {
            p.wait_type = 3;
        } else {
            SLG_TURN_PRIM& c = turn_work.sort_prim[n + i];
            c = p;
            c.wait_type = 3;
            c.turn = p.chant_turn;
        }
    }
    SortAll();
}

// The unit's first entry of a table, null when none.
SLG_TURN_PRIM* FindPrim(SLG_TURN_PRIM* table, int count, int unit_index) {
    // Without this check a search for -1 would match the first free entry.
    if (!IsValidUnit(unit_index)) return nullptr;
    for (int i = 0; i < count; ++i)
        if (table[i].unit_index == unit_index) return &table[i];
    return nullptr;
}

// The unit's regular entry if chanting or taking part in a chant.
SLG_TURN_PRIM* ChantPrim(int unit_index) {
    // Type 1 is the chanting unit, 2 its partner and 3 a chant that has completed.
    SLG_TURN_PRIM* p = FindPrim(turn_work.prim, SLG_TURN_PRIM_MAX, unit_index);
    return p && p->wait_type >= 1 && p->wait_type <= 3 ? p : nullptr;
}

// Does nothing unless SlgGame_GetMode answers 1, as SlgTurn_Update returns at once then.
void RecomputeOnly() {
    int recompute = 1;
    SlgTurn_Update(&recompute);
}

void SetChant(SLG_TURN_PRIM* p, int magic_id, int base, float c) {
    p->wait_type = 1;
    p->magic_id = static_cast<short>(magic_id);
    // Both start equal, so their ratio, the part of the chant still to go, begins at 1.
    // SlgTurn_Update keeps that ratio when speeds change.
    p->chant_turn = p->chant_turn_calc = c;
    p->chant_turn_base = static_cast<short>(base);
}

}  // namespace

void SlgTurn_Init() {
    std::memset(static_cast<void*>(&turn_work), 0, sizeof(turn_work));
    turn_work.disp_info_flag = 1;
    ClearPrim(&turn_work.current_prim);
    for (SLG_TURN_PRIM& p : turn_work.prim) ClearPrim(&p);
    for (SLG_TURN_PRIM& p : turn_work.sp_prim) ClearPrim(&p);
    for (SLG_TURN_PRIM& p : turn_work.sort_prim) ClearPrim(&p);
    SlgMenu_DispStart(4, 0);
    // The task list must be set up before this, since SlgTask_Init would wipe the task. Null data
    // means a full advance to the next turn.
    SlgTask_AddTurnEndTaskMain(0, SlgTurn_Update, nullptr, "SlgTurn_Update");
}

void SlgTurn_Quit() { std::memset(static_cast<void*>(&turn_work), 0, sizeof(turn_work)); }

void SlgTurn_AddUnit(int unit_index) {
    if (!IsValidUnit(unit_index)) return;
    const int type = SlgUnit_GetUnitType(unit_index);
    // Entries without unit work, or of object or dummy type, get in only if SlgAI_IsSpObj accepts
    // them and SlgUnit_IsMSHAUnit does not.
    if (!SlgUnit_GetUnitWork(unit_index) || type == SLG_UNIT_TYPE_OBJ || type == SLG_UNIT_TYPE_DUMMY) {
        if (!SlgAI_IsSpObj(unit_index) || SlgUnit_IsMSHAUnit(unit_index)) {
            zulibc::printf("is obj %d\n", unit_index);
            return;
        }
    }
    // Lookups stop at the first match, so a second entry for the unit would never be charged at a
    // turn end.
    if (FindPrim(turn_work.prim, SLG_TURN_PRIM_MAX, unit_index)) {
        zulibc::printf("turn prim : 二重登録不可\n");
        return;
    }
    SLG_TURN_PRIM* p = nullptr;
    for (SLG_TURN_PRIM& e : turn_work.prim)
        if (e.unit_index < 0) {
            p = &e;
            break;
        }
    if (!p) {
        zulibc::printf("turn prim 追加不可\n");
        return;
    }
    ClearPrim(p);
    p->unit_index = static_cast<short>(unit_index);
    p->wait_time = TURN_WAIT;
    // One more unit changes the total speed and with it the speed of every entry.
    RecomputeOnly();
}

// The remaining units keep their present speeds until the next SlgTurn_Update; only the preview is
// put in order again. The copy in current_prim is left as it is.
void SlgTurn_DeleteUnit(int unit_index) {
    if (!IsValidUnit(unit_index)) return;
    for (SLG_TURN_PRIM& p : turn_work.prim)
        if (p.unit_index == unit_index) ClearPrim(&p);
    for (SLG_TURN_PRIM& p : turn_work.sp_prim)
        if (p.unit_index == unit_index) ClearPrim(&p);
    for (SLG_TURN_PRIM& p : turn_work.sort_prim)
        if (p.unit_index == unit_index) ClearPrim(&p);
    SortAll();
}

void SlgTurn_SetCurrentTurnEnd(int unit_index, int magic_id) {
    SlgGameWork_UpdateStatus_TurnEnd();
    if (magic_id < 0) SlgTurn_SetTurnEnd(unit_index);
    else SlgTurn_SetChantTurn(unit_index, magic_id);
    SlgTurn_AddUnitTurnNum(unit_index, 1);
    // A count restored from a damaged suspend file may already stand at the top.
    if (turn_work.turn_num < INT_MAX) turn_work.turn_num++;
}

// The acting unit's wait was set to 0 when it was chosen. A turn with a move (5) and a normal
// attack (10) thus leaves it at 100 + 15 = 115.
void SlgTurn_SetTurnEnd(int unit_index) {
    const float add = SlgTurn_CalcAddWaitTime();
    SLG_TURN_PRIM* entries[2] = {FindPrim(turn_work.prim, SLG_TURN_PRIM_MAX, unit_index),
                                 FindPrim(turn_work.sp_prim, SLG_TURN_SP_PRIM_MAX, unit_index)};
    for (SLG_TURN_PRIM* p : entries) {
        if (!p) continue;
        const bool chant = p->wait_type == 1 || p->wait_type == 2;
        // A completed chant, type 3, is always reset here; types 1 and 2 survive only with the
        // status.
        if (!chant || !SlgUnit_CheckStatus(unit_index, STATUS_KEEP_CHANT)) p->wait_type = 0;
        p->wait_time += add + TURN_WAIT;
    }
    // Opens the condition of the turn-end tasks, so SlgTurn_Update runs when the task pass next
    // reaches it.
    turn_work.turn_end = 1;
}

void SlgTurn_SetChantTurn(int unit_index, int magic_id) { SlgTurn_SetChantTurn_Main(unit_index, -1, magic_id); }

void SlgTurn_SetMultiplyChantTurn(int unit_index, int unit_index_pair, int magic_id) {
    SlgTurn_SetChantTurn_Main(unit_index, unit_index_pair, magic_id);
}

// Charges the same wait as an ordinary turn end, so a long chant may be crossed by ordinary turns
// of the unit. A negative pair index means a chant without a partner.
void SlgTurn_SetChantTurn_Main(int unit_index, int unit_index_pair, int magic_id) {
    SLG_TURN_PRIM* p = FindPrim(turn_work.prim, SLG_TURN_PRIM_MAX, unit_index);
    if (p) {
        const int base = SlgUnit_GetMagicChantTurn(unit_index, magic_id);
        const float c = ChantTime(unit_index, base);
        SetChant(p, magic_id, base, c);
        p->unit_index_pair = static_cast<short>(unit_index_pair < 0 ? -1 : unit_index_pair);
        p->wait_time += SlgTurn_CalcAddWaitTime() + TURN_WAIT;
        if (SLG_TURN_PRIM* q = unit_index_pair >= 0 ? FindPrim(turn_work.prim, SLG_TURN_PRIM_MAX, unit_index_pair)
                                                    : nullptr) {
            SetChant(q, magic_id, base, c);
            // SetChant has just written type 1. With type 2 the partner is left out of the
            // countdown and of the preview's second entry, which both look for type 1. Its own
            // wait is not charged here.
            q->wait_type = 2;
            q->unit_index_pair = static_cast<short>(unit_index);
        }
    }
    turn_work.turn_end = 1;
}

// Resetting the type is enough, because the chant getters ignore the leftover magic and times of a
// type 0 entry. current_prim is a separate copy and has to be refreshed when it belongs to the
// same unit.
void SlgTurn_CancelChantTurn(int unit_index) {
    SLG_TURN_PRIM* p = FindPrim(turn_work.prim, SLG_TURN_PRIM_MAX, unit_index);
    if (!p) return;
    p->wait_type = 0;
    if (turn_work.current_prim.unit_index == unit_index) turn_work.current_prim = *p;
}

// Nonzero lets the turn-end tasks run and makes SlgTurn_AfterOrderSort_Main return without
// touching anything.
void SlgTurn_SetTurnEndFlag(int value) { turn_work.turn_end = static_cast<char>(value); }
int SlgTurn_GetTurnEndFlag() { return turn_work.turn_end; }

// Works in three steps: speeds from the regular entries, then each entry's time to its turn and
// the choice of the nearest, then the advance of all entries, which mode 1 skips. The preview is
// rebuilt in every mode.
int SlgTurn_Update(void* data) {
    if (SlgGame_GetMode() != 1) return 0;
    const int how = data ? *static_cast<const int*>(data) : 0;

    int valid = 0, fast = 0, slow = 0;
    float total = 0.0f;
    for (const SLG_TURN_PRIM& p : turn_work.prim) {
        if (p.unit_index < 0) continue;
        const int s = SlgTurn_GetSpeedParam(p.unit_index);
        total += static_cast<float>(s);
        if (!valid || s > fast) fast = s;
        if (!valid || s < slow) slow = s;
        ++valid;
    }
    if (!valid) return 0;
    turn_work.total_speed = total;
    // Speeds are scaled to a total of 100, then half the sum of the fastest and slowest is added
    // to each. Parameters 60 and 40 give 60 + 50 = 110 and 40 + 50 = 90, so the faster unit's lead
    // shrinks from 1.5 times to about 1.2.
    turn_work.base_speed = 100.0f / total;
    turn_work.geta_spd = static_cast<float>(fast + slow) * turn_work.base_speed * 0.5f;

    SLG_TURN_PRIM* chosen = nullptr;
    SLG_TURN_PRIM* earliest = nullptr;   // the fallback when every turn lies beyond the limit
    auto pass = [&](SLG_TURN_PRIM& p) {
        if (p.unit_index < 0) return;
        p.speed = turn_work.base_speed * static_cast<float>(SlgTurn_GetSpeedParam(p.unit_index)) + turn_work.geta_spd;
        // At speeds 110 and 90 a wait of 100 gives turns at about 0.909 and 1.111.
        p.turn = p.wait_time / p.speed;
        if (p.wait_type == 1) {
            // Carries the unfinished part over to the new speeds: 1.0 left of 2.0 is a half, so if
            // the whole chant now takes 3.0, 1.5 is left. A zero length counts as finished.
            const float r = p.chant_turn_calc > 0.0f ? p.chant_turn / p.chant_turn_calc : 0.0f;
            p.chant_turn_calc = ChantTime(p.unit_index, p.chant_turn_base);
            p.chant_turn = r * p.chant_turn_calc;
            // When the chant completes first, or at the same time, its completion is the unit's
            // next turn.
            if (!SlgTurn_IsChantContinueTurn(&p)) p.turn = p.chant_turn;
        }
        // The strict comparison keeps the first entry found on a tie, so regular entries win over
        // sp_prim ones.
        if (p.turn < TURN_LIMIT && (!chosen || p.turn < chosen->turn)) chosen = &p;
        if (!earliest || p.turn < earliest->turn) earliest = &p;
    };
    for (SLG_TURN_PRIM& p : turn_work.prim) pass(p);
    for (SLG_TURN_PRIM& p : turn_work.sp_prim) pass(p);
    if (!chosen) {
        // Left unchosen, the previous unit would act again: take the nearest turn.
        zulibc::printf("turn: no turn below %g, unit %d taken\n", TURN_LIMIT, earliest->unit_index);
        chosen = earliest;
    }

    if (how != 1) {
        // Copied out because the advance sets the chosen entry's turn to 0 while other entries
        // still need the value.
        const float t = chosen->turn;
        auto advance = [&](SLG_TURN_PRIM& p) {
            if (p.unit_index < 0) return;
            if (&p == chosen) {
                if (p.wait_type == 1) {
                    // Separates a turn that completes the chant from an ordinary turn taken during
                    // it. With turn 0.9 and chant_turn 2.0 the unit acts at 0.9 and has 1.1 of the
                    // chant left.
                    if (p.chant_turn <= t) {
                        p.chant_turn = 0.0f;
                        p.wait_type = 3;
                    } else {
                        p.chant_turn -= t;
                    }
                }
                p.wait_time = 0.0f;
                p.turn = 0.0f;
                return;
            }
            // Taking speed times t off the wait keeps it in step with turn: a wait of 100 at speed
            // 90 loses 81.8 over 0.909, and the 18.2 left makes 0.202, which is 1.111 - 0.909. The
            // floor at 0 catches rounding.
            p.wait_time = std::max(0.0f, p.wait_time - p.speed * t);
            p.turn = std::max(0.0f, p.turn - t);
            if (p.wait_type == 1) p.chant_turn = std::max(0.0f, p.chant_turn - t);
        };
        for (SLG_TURN_PRIM& p : turn_work.prim) advance(p);
        for (SLG_TURN_PRIM& p : turn_work.sp_prim) advance(p);
        turn_work.turn += t;
        turn_work.min_turn = t;
    }
    SortPrim();
    // Copied after the advance, so a chant that has just completed already reads as type 3 here.
    if (how == 0) turn_work.current_prim = *chosen;
    return 0;
}

// Points to a copy made at the turn change; writing through it does not alter the queue.
// SlgTurn_GetUnitTurnSource gives the entry that counts.
SLG_TURN_PRIM* SlgTurn_GetCurrentTurn() { return &turn_work.current_prim; }
int SlgTurn_GetCurrentUnitIndex() { return turn_work.current_prim.unit_index; }

// The pointer leads into the preview table, which is rewritten by each recompute, so it should not
// be kept across one.
SLG_TURN_PRIM* SlgTurn_GetTurn(int turn_no) {
    if (turn_no < 0 || turn_no >= SLG_TURN_SORT_PRIM_MAX) return nullptr;
    SLG_TURN_PRIM* p = &turn_work.sort_prim[turn_no];
    return p->unit_index >= 0 ? p : nullptr;
}

int SlgTurn_GetUnitIndex(int turn_no) {
    const SLG_TURN_PRIM* p = SlgTurn_GetTurn(turn_no);
    return p ? p->unit_index : -1;
}

// The table is sorted, so the first match is the unit's earliest coming turn; a second one may
// follow for its chant.
SLG_TURN_PRIM* SlgTurn_GetUnitTurn(int unit_index, int* turn_no) {
    SLG_TURN_PRIM* p = FindPrim(turn_work.sort_prim, SLG_TURN_SORT_PRIM_MAX, unit_index);
    if (p && turn_no) *turn_no = static_cast<int>(p - turn_work.sort_prim);
    return p;
}

SLG_TURN_PRIM* SlgTurn_GetUnitTurnSource(int unit_index) {
    return FindPrim(turn_work.prim, SLG_TURN_PRIM_MAX, unit_index);
}

int SlgTurn_GetUnitTurnNum(int unit_index) {
    const SLG_TURN_PRIM* p = SlgTurn_GetUnitTurnSource(unit_index);
    return p ? p->turn_num : 0;
}

void SlgTurn_AddUnitTurnNum(int unit_index, int num) {
    if (SLG_TURN_PRIM* p = SlgTurn_GetUnitTurnSource(unit_index)) p->turn_num = static_cast<short>(p->turn_num + num);
}

int SlgTurn_GetMagicID(int unit_index) {
    const SLG_TURN_PRIM* p = ChantPrim(unit_index);
    return p ? p->magic_id : 0;
}

float SlgTurn_GetChantTurn(int unit_index) {
    const SLG_TURN_PRIM* p = ChantPrim(unit_index);
    if (!p) return -1.0f;
    if (p->chant_turn_calc <= 0.0f) return 0.0f;
    // Scales the remaining part back to the magic's own base, free of unit speed: base 10 with
    // half the time left gives 5.
    return static_cast<float>(p->chant_turn_base) * (p->chant_turn / p->chant_turn_calc);
}

// A tie counts as completion, so the answer is then 0.
int SlgTurn_IsChantContinueTurn(const SLG_TURN_PRIM* prim) {
    return prim && prim->wait_type == 1 && prim->turn < prim->chant_turn ? 1 : 0;
}

int SlgTurn_GetTotalTurn() { return turn_work.turn_num; }
int SlgTurn_GetSortTurnPrimNum() { return turn_work.sort_turn_prim_num; }

// The flat 30 narrows the gap between units: 10 and 20 become 40 and 50.
int SlgTurn_GetSpeedParam(int unit_index) { return SlgUnit_GetParam(unit_index, 7) + 30; }
int SlgTurn_GetMagicSpeedParam(int unit_index) { return SlgUnit_GetParam(unit_index, 3) + 30; }

float SlgTurn_GetActionWaitTime(int kind) {
    return kind >= 0 && kind < SLG_TURN_ACTION_KIND_MAX ? wait_time_list[kind] : 0.0f;
}

float SlgTurn_CalcAddWaitTime() {
    float add = 0.0f;
    // Bit k of the action word matches place k of the list, so the two must keep the same order.
    for (int k = 0; k < SLG_TURN_ACTION_KIND_MAX; ++k)
        if (SlgPTurn_CheckUnitAction(1 << k)) add += wait_time_list[k];
    return add;
}

// Finds the place by comparison alone and changes nothing. With an added wait of 10 and speed 110,
// t is 1.0; against turns 0, 0.2 and 1.5 the result is 2. The unit's present entry is counted
// among those ahead.
int SlgTurn_GetAfterOrder_Main(int unit_index, int, float add_wait_time) {
    const SLG_TURN_PRIM* self = SlgTurn_GetUnitTurn(unit_index, nullptr);
    if (!self || self->speed <= 0.0f) return 0;
    const float t = (add_wait_time + TURN_WAIT) / self->speed;
    const SLG_TURN_PRIM* sp = turn_work.sort_prim;
    if (sp[0].unit_index < 0 || t < sp[0].turn) return 0;
    for (int i = 0; i < SLG_TURN_SORT_PRIM_MAX; ++i) {
        // Equal times go to the lower unit index, as in SortLess. The first free entry ends the
        // search, which puts the unit behind all others.
        if (sp[i].unit_index < 0 || sp[i].turn > t || (sp[i].turn == t && sp[i].unit_index > unit_index)) return i;
    }
    return 0;
}

int SlgTurn_GetAfterOrderPreCheck(int unit_index, int magic_id, float add_wait_time) {
    return SlgTurn_GetAfterOrder_Main(unit_index, magic_id, add_wait_time);
}

int SlgTurn_GetAfterOrderStatus(int magic_id) {
    return SlgTurn_GetAfterOrder_Main(turn_work.current_prim.unit_index, magic_id, SlgTurn_CalcAddWaitTime());
}

void SlgTurn_GetAfterOrderPreCheckSort(int magic_id, float add_wait_time) {
    SLG_TURN_PRIM* p = SlgTurn_GetUnitTurnSource(turn_work.current_prim.unit_index);
    if (!p) return;
    // The whole entry is saved because the recompute rewrites its speed, turn and chant times as
    // well as the trial wait. Putting it back leaves the preview table showing the trial order
    // until one of the reset functions rebuilds it.
    const SLG_TURN_PRIM saved = *p;
    SlgTurn_AfterOrderSort_Main(p, magic_id, add_wait_time + SlgTurn_CalcAddWaitTime());
    *p = saved;
}

void SlgTurn_GetAfterOrderStatusSort(int magic_id) { SlgTurn_GetAfterOrderPreCheckSort(magic_id, 0.0f); }

void SlgTurn_AfterOrderSort_Main(SLG_TURN_PRIM* prim, int magic_id, float add_wait_time) {
    // Once the turn has ended its wait is already charged, and a trial charge on top would count
    // it twice.
    if (turn_work.turn_end || !prim) return;
    const int base = magic_id ? SlgUnit_GetMagicChantTurn(prim->unit_index, magic_id) : 0;
    // A magic with a chant base of 0 is previewed like an ordinary action.
    if (base) {
        SetChant(prim, magic_id, base, ChantTime(prim->unit_index, base));
    } else {
        prim->magic_id = 0;
        prim->wait_type = 0;
    }
    prim->wait_time += add_wait_time + TURN_WAIT;
    RecomputeOnly();
}

// Rebuilds the preview from the restored entries, which drops the trial order.
void SlgTurn_GetAfterOrderSortReset() { RecomputeOnly(); }
void SlgTurn_GetAfterOrderStatusSortReset() { RecomputeOnly(); }

// Speeds and the preview are not saved, since SlgTurn_Update derives both from the entries.
void SlgTurn_MakeSuspendData() {
    SlgTurnSaveData* s = SlgSavedataGetTurn();
    std::memcpy(s->prim, turn_work.prim, sizeof(s->prim));
    std::memcpy(s->sp_prim, turn_work.sp_prim, sizeof(s->sp_prim));
    s->current_prim = turn_work.current_prim;
    s->turn = turn_work.turn;
    s->turn_num = turn_work.turn_num;
}

void SlgTurn_ResumeData() {
    const SlgTurnSaveData* s = SlgSavedataGetTurn();
    std::memcpy(turn_work.prim, s->prim, sizeof(s->prim));
    std::memcpy(turn_work.sp_prim, s->sp_prim, sizeof(s->sp_prim));
    turn_work.current_prim = s->current_prim;
    turn_work.turn = s->turn;
    turn_work.turn_num = s->turn_num;
    // The suspend file is outside input: an entry naming no unit, or with an
    // unknown wait type, would index the unit tables out of range.
    auto check = [](SLG_TURN_PRIM& p) {
        // A free entry is normal and passes without a message.
        if (p.unit_index == -1) return;
        if (!IsValidUnit(p.unit_index) || p.wait_type < 0 || p.wait_type > 3 || p.unit_index_pair < -1 ||
            p.unit_index_pair >= SLGUNIT_MAX) {
            zulibc::printf("turn: suspend entry of unit %d refused\n", p.unit_index);
            ClearPrim(&p);
        }
    };
    for (SLG_TURN_PRIM& p : turn_work.prim) check(p);
    for (SLG_TURN_PRIM& p : turn_work.sp_prim) check(p);
    check(turn_work.current_prim);
    // Recomputing without an advance leaves the restored clock and current unit as they were.
    RecomputeOnly();
}
