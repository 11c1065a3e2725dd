/*
 * Holds the battle's unit table and answers who stands where, who may move, attack or talk, and
 * which model belongs to whom. unit_local_work owns the unit records and unit_map, whose cells
 * hold a unit index or -1. Position lookups read only that map, so it has to be rebuilt or patched
 * when a unit moves, appears or drops out. SlgUnit_Init comes first, then SlgUnit_SetUp for a new
 * battle or SlgUnit_ResumeData for a suspended one. Both register the task that runs SlgUnit_Exec,
 * and SlgUnit_Quit releases everything.
 */
#include "src/game/slg/slg_unit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/game/efct/efct_magic_control.h"
#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_monster.h"
#include "src/game/slg/slg_fukidashi_control.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_radar.h"
#include "src/game/slg/slg_stage_data.h"
#include "src/game/slg/slg_talk_unite.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_change.h"
#include "src/game/slg/slg_unit_color.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_damage.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/slg_unit_movecost.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/sys/g_dt.h"
#include "zu/libc/zu_libc.h"
#include "zu/sys/zu_memory.h"

// Null before SlgUnit_Init and after SlgUnit_Quit. The lookups test for that and return null or
// -1.
SLGUNIT_LOCALWORK* unit_local_work;

namespace {

// Indexed by unit type; SlgUnit_GetUnitMaxNums does the range check.
const s8 unit_max_nums[SLGUNIT_TYPE_NUM] = {12, 15, 10, 10, 5, 27};

// Used for the full rebuild. It has one state more than MAP_WRITE_BLOCK_MASK: a unit with
// SLG_STATUS_DEAD_CHANGED is left out of a rebuild, but SlgUnit_ChangeUnitMap may still write it.
constexpr u64 MAP_SKIP_MASK = SLG_STATUS_SUIKOMI | SLG_STATUS_DEAD | SLG_STATUS_FLOAT_AWAY | SLG_STATUS_DEAD_CHANGED;
constexpr u64 MAP_WRITE_BLOCK_MASK = SLG_STATUS_SUIKOMI | SLG_STATUS_DEAD | SLG_STATUS_FLOAT_AWAY;
constexpr u64 TALK_BLOCK_MASK =
    SLG_STATUS_CHANT | SLG_STATUS_SUIKOMI | SLG_STATUS_STUN | SLG_STATUS_SLEEP | SLG_STATUS_NO_UNITE;
// Limits how many move cost maps are being built at once; further units wait for a later frame.
constexpr int MAX_COSTMAP_TASKS = 3;
// Model states a resumed unit's model shows again (its look functions 0 and 1).
constexpr u64 MODEL_LOOK0_STATUS = 1ull << 35;
constexpr u64 MODEL_LOOK1_STATUS = 1ull << 34;
constexpr int MOTION_NEUTRAL = 16;
constexpr int PTURN_STEP_SPMOTION = 1;
constexpr int PTURN_STEP_NO_ANIME = 14;
// One past the last index: it is not negative and equals no unit, so UpdateSlots pauses every
// model.
constexpr int FOCUS_NONE = SLGUNIT_MAX;   // no unit animates
constexpr int CHARA_FLAG_NO_TALK = 1024;
constexpr int SPOBJ_GATE = 4;
constexpr int PARTY_NUM = 12;
constexpr int EVENT_CHECK_NUM = 64;
constexpr int FIRST_STAGE_GROUP = 1;
constexpr int EVENT_GROUP_MIN = 2, EVENT_GROUP_MAX = 15;

// The stage's own units: the party, stage group 1, the groups that battle
// events bring and the treasure boxes.
void CreateStageUnits() {
    for (int i = 0; i < PARTY_NUM; i++) {
        const int chara = SlgGameWork_GetUnitCharaID(i, 0);
        if (!chara) continue;
        const int unit = SlgUnit_UnitCreate(SLGUNIT_TYPE_PLAYER, chara, SlgGameWork_GetUnitCharaID(i, 1));
        if (unit < 0) continue;
        // Set afresh for each member, so a position left unfilled cannot carry over from the
        // member before.
        SLGGRID_POS pos = {0, 0};
        SlgGameWork_GetUnitPos(i, &pos);
        SlgUnit_SetPos(unit, &pos);
        SlgUnit_SetDir(unit, SlgGameWork_GetUnitDir(i));
        SlgUnit_UpdateGridStatus(&pos);
        SlgStage_SetCharaFlagAll(0, chara);
    }
    SlgUnit_UnitCreateStageGroup(FIRST_STAGE_GROUP, 0);
    for (int i = 0; i < EVENT_CHECK_NUM; i++) {
        if (!SlgGame_EventCheck(i, 1, 0)) continue;
        const int group = SlgGame_GetGroup(i);
        // Group 1 was already created above without a condition, so the lower limit keeps it from
        // being created twice.
        if (group >= EVENT_GROUP_MIN && group <= EVENT_GROUP_MAX) SlgUnit_UnitCreateStageGroup(group, 0);
    }
    SlgUnit_UnitCreateTreasureBox();
}

// A missing unit or status record reads as no bits set, so a unit in use without a status record
// counts as alive and unblocked.
u64 StatusBits(const SLGUNIT_WORK* w) { return (w && w->status) ? w->status->status : 0; }

inline bool OnMap(int v, int h) { return v >= 0 && v < SLGGRID_NUM && h >= 0 && h < SLGGRID_NUM; }

// Writes `value` on every footprint cell of the unit at `gpos` that lies on
// the map; erasing (`only_if` >= 0) clears only cells holding that unit.
void PutFootprint(int unit, const SLGGRID_POS& gpos, s8 value, int only_if) {
    const SLGUNIT_AREA* row = SlgUnit_GetUnitAreaDataFromIndex(unit);
    if (!row) return;
    for (int i = 0; i < row->grid_nums; i++) {
        // The area row lists offsets from the unit's own cell: at v 4, h 7 an offset of 0, 1 means
        // the cell v 4, h 8. Cells beyond the edge are dropped one by one, so a large unit at the
        // border keeps the rest of its footprint.
        const int v = gpos.v + row->gpos[i].v, h = gpos.h + row->gpos[i].h;
        if (!OnMap(v, h)) continue;
        s8& cell = unit_local_work->unit_map[v * SLGGRID_NUM + h];
        if (only_if < 0 || cell == only_if) cell = value;
    }
}

// Tests the whole footprint at the target cell, not only its origin. One cell held by another unit
// or one forbidden cell refuses the move; the height rule is applied at the end over all ground
// cells together.
int CheckEnableMoveMain(int unit, const SLGGRID_POS* gpos, int area_check_flag) {
    if (!gpos) return 0;
    if (area_check_flag && !SlgGrid_CheckAreaHitWithUnitAll(SlgUnit_GetMoveAreaInfo(unit), gpos, unit)) return 0;
    const SLGUNIT_AREA* row = SlgUnit_GetUnitAreaDataFromIndex(unit);
    if (!row) return 0;
    int lo = 0, hi = 0;
    bool any = false;
    for (int i = 0; i < row->grid_nums; i++) {
        const SLGGRID_POS p = {static_cast<s8>(gpos->v + row->gpos[i].v), static_cast<s8>(gpos->h + row->gpos[i].h)};
        const int other = SlgUnit_GetUnitIndex(&p);
        // The unit's own index is allowed, since a large unit that moves one cell overlaps the
        // place it stands on.
        if (other >= 0 && other != unit) return 0;
        if (SlgGrid_IsFlyUnitOnly(SlgGrid_GetGridKind(&p))) {
            if (!SlgUnit_IsAirUnit(unit)) return 0;
            // Such cells are left out of the height comparison, so they cannot make the ground
            // look uneven.
            continue;
        }
        const int height = static_cast<s16>(SlgGrid_GetHeight(&p));
        if (!any || height < lo) lo = height;
        if (!any || height > hi) hi = height;
        any = true;
    }
    // Ground cells may differ by one step at most: heights 3 and 4 pass, 3 and 5 do not. With no
    // ground cell at all there is nothing to compare and the move is allowed.
    return (!any || hi - lo < 2) ? 1 : 0;
}

// A null position means the unit's present one, so the same test answers both for now and for a
// planned move.
int CheckEnableAttackMain(int attack_index, int defence_index, const SLGGRID_POS* attack_gpos,
                          const SLGGRID_POS* defence_gpos) {
    if (attack_index == defence_index) return 0;
    const SLGUNIT_WORK* a = SlgUnit_GetUnitWork(attack_index);
    const SLGUNIT_WORK* d = SlgUnit_GetUnitWork(defence_index);
    if (!a || !d) return 0;
    const SLGGRID_POS apos = attack_gpos ? *attack_gpos : a->gpos;
    const SLGGRID_POS dpos = defence_gpos ? *defence_gpos : d->gpos;
    int count = 0;
    const SLGGRID_POS* shape = SlgGrid_GetAreaDataTopAddress(SlgUnit_GetAttackArea(attack_index), &count);
    const SLGUNIT_AREA* drow = SlgUnit_GetUnitAreaDataFromIndex(defence_index);
    if (!shape || !drow) return 0;
    bool reached = false;
    // Looks for one cell shared by the attack shape and the defender's footprint. An attacker at
    // 5, 5 with shape offset -1, 0 covers 4, 5; a defender at 3, 5 whose footprint has the offset
    // 1, 0 also covers 4, 5 and is reached.
    for (int i = 0; i < count && !reached; i++) {
        const int v = apos.v + shape[i].v;
        const int h = apos.h + shape[i].h;
        for (int j = 0; j < drow->grid_nums && !reached; j++)
            reached = v == dpos.v + drow->gpos[j].v && h == dpos.h + drow->gpos[j].h;
    }
    if (!reached) return 0;
    // Thrown weapons need only the reach; the height rule below does not apply to them.
    if (SlgUnit_IsThrowWeapon(attack_index)) return 1;
    if (d->sp_obj_type == SPOBJ_GATE && SlgGrid_GetDist(&d->gpos, &dpos) > 2) return 0;
    if (SlgGrid_IsSkyGrid(&apos) || SlgGrid_IsSkyGrid(&dpos)) return 1;
    // Up to two steps of height are allowed either way: heights 1 and 3 pass, 1 and 4 do not. A
    // sky cell on either side has already skipped this test.
    return std::abs(SlgGrid_GetHeight(&apos) - SlgGrid_GetHeight(&dpos)) > 2 ? 0 : 1;
}

// Gives back the place counted in UpdateCostMap; without it three finished tasks would block
// further cost maps. The work area may already be freed when a task is destroyed, hence the test.
int CostMapTaskDestructor(void* data) {
    SlgUnit_MoveCostWorkDestroy(data);
    if (unit_local_work) unit_local_work->make_costmap_nums--;
    return 1;
}

// Gives one of three answers to UpdateSlots: -1 lets all units animate, FOCUS_NONE pauses all, and
// an index lets only that unit animate. The index is the first unit that has a move area.
int FocusUnit() {
    if (SlgGame_GetMode() != 1) return -1;
    if (SlgRadar_GetDisplayFlag() || SlgPTurn_GetStep() == PTURN_STEP_NO_ANIME) return FOCUS_NONE;
    for (int i = 0; i < SLGUNIT_MAX; i++)
        if (SlgUnit_GetMoveAreaInfo(i)) return i;
    return -1;
}

// Starts at most one cost map task per unit, and only while building is allowed and fewer than
// three are running. The handle is cleared on a later pass once the task has ended, which lets the
// unit start another one after that.
void UpdateCostMap(SLGUNIT_WORK* w) {
    const int unit = w->unit_index;
    void* cost = SlgUnit_GetMoveCostWork(unit);
    if (!cost) return;
    if (!unit_local_work->is_costmap_stop && !w->mcost_task && SlgUnit_GetMoveCostWorkFlag(unit) &&
        SlgUnit_GetMoveCostAutoUpdateFlag(unit) && unit_local_work->make_costmap_nums < MAX_COSTMAP_TASKS) {
        w->mcost_task = SlgUnit_MakeMoveCostMap(unit, 8);
        if (w->mcost_task) {
            SlgTask_SetDestructor(w->mcost_task, CostMapTaskDestructor);
            unit_local_work->make_costmap_nums++;
        }
    } else if (w->mcost_task && !SlgTask_IsRunning(w->mcost_task)) {
        w->mcost_task = nullptr;
    }
}

// Runs one frame for the unit's models. The pause state is set again each frame, so models start
// moving again as soon as the focus changes.
void UpdateSlots(SLGUNIT_WORK* w, int focus, float dt) {
    const int unit = w->unit_index;
    const bool animate = focus < 0 || focus == unit;
    for (int slot = 2; slot >= 0; slot--) {
        SLGUNIT_CHARAWORK* c = &w->chara[slot];
        if (!c->scp) continue;
        SCAnimePauseSwitch(c->scp, animate ? 0 : 1);
        if ((focus == -1 || focus == unit) && c->bChangeNeutral) {
            // The return to the neutral motion waits until a looping motion has finished blending
            // in, or a motion that plays once has stopped, so nothing is cut short.
            if ((IsSCLoopAnime(c->scp) && !IsSCAnimeJointing(c->scp)) || !IsSCAnimeRunning(c->scp)) {
                // The wait counts only once the motion test above holds. With 0.5 left and frames
                // of 0.2 it goes 0.3, 0.1, -0.1, and the change comes on the third frame.
                if (c->neutral_wait_time > 0.0f) c->neutral_wait_time -= dt;
                if (c->neutral_wait_time <= 0.0f) {
                    SlgUnit_ChangeMotionForChara(unit, slot, MOTION_NEUTRAL, c->neutral_frame);
                    c->bChangeNeutral = 0;
                }
            }
        }
        if (c->bAlpha) _slgunit_alphaanime_exec(c, dt);
        // Slot 1 is the mount, handled in the pass of slot 0 and not on its own. Hidden models
        // stop here too, after their alpha step, so a fade still advances while the model is not
        // displayed.
        if (slot == 1 || !c->bDisp) continue;
        SLGUNIT_CHARAWORK* mount = &w->chara[1];
        if (slot == 0 && w->bRideOn && mount->scp) {
            SCAnimePauseSwitch(mount->scp, animate ? 0 : 1);
            // With the position cut on, the mount is updated and the rider stays where it is.
            // Otherwise the rider is moved to the ride position, which must happen before its own
            // update below.
            if (w->bRideOnPosCut) {
                SCUpdate(mount->scp);
            } else {
                zuFVec ride;
                _slgunit_get_ridepos(w, &ride);
                SCSetPos(c->scp, &ride);
            }
        }
        SCUpdate(c->scp);
    }
}

// Shared by a new and a resumed battle, so both get the same tasks. The map is also rebuilt at
// each turn end, which corrects patches that went astray.
void RegisterUnitTasks() {
    SlgTask_AddTurnEndTaskMain(0, SlgUnit_MakeUnitMap, nullptr, "SlgUnit_MakeUnitMap");
    SlgTask_AddTaskMain(SLG_TASK_PRI_UNIT, SlgUnit_Exec_TaskFunc, nullptr, "SlgUnit_Exec_TaskFunc");
    SlgTask_AddTaskMain(SLG_TASK_PRI_UNIT, SlgFukidashi_Control, nullptr, "SlgFukidashi_Control");
}

// A battle character id as a saved unit record may hold it: a character
// 1..142, or a monster kind with a work slot number of 0..26.
bool SavedCharaIDValid(s32 id) {
    if (Slg_IsCharaID(id)) return id > 0 && id < SLG_CHARA_NUM;
    // The first test allows only the low 29 bits and so also refuses negative numbers. The second
    // reads the slot number from bits 16 to 27: 0x00050012 gives 5.
    return (id & ~0x1FFFFFFF) == 0 && ((id >> 16) & 0xFFF) <= SLG_MONSTER_WORK_NUM;
}

// The records come from the memory card: a type, cell or facing the battle
// does not know, or a character id no table holds, would index past the
// unit tables, the grid or the character records.
bool SaveRecordValid(const SLGUNIT_SAVEDATA& r) {
    if (r.unit_type < SLGUNIT_TYPE_PLAYER || r.unit_type > SLGUNIT_TYPE_AI_DUMMY) return false;
    if (!OnMap(r.gpos.v, r.gpos.h) || r.dir < SLG_DIR_NORTH || r.dir > SLG_DIR_EAST) return false;
    // A dummy is accepted on type, cell and facing alone; its character ids are not looked at.
    if (r.unit_type == SLGUNIT_TYPE_AI_DUMMY) return true;
    // The second character is optional: 0 or less means there is none, and only a positive id is
    // checked.
    return SavedCharaIDValid(r.chara_id[0]) && (r.chara_id[1] <= 0 || SavedCharaIDValid(r.chara_id[1]));
}

}  // namespace

void SlgUnit_Init() {
    // Frees the block of an earlier call, so calling this twice does not leak it.
    if (unit_local_work) zuFree(unit_local_work);
    unit_local_work = static_cast<SLGUNIT_LOCALWORK*>(zuMalloc(sizeof(SLGUNIT_LOCALWORK)));
    std::memset(static_cast<void*>(unit_local_work), 0, sizeof(SLGUNIT_LOCALWORK));
    // The map needs its own fill, because the 0 left by the clear above is a valid unit index and
    // would put unit 0 on every cell.
    std::memset(unit_local_work->unit_map, -1, sizeof unit_local_work->unit_map);
    SlgUnit_AddDamageInit();
    SlgUnit_ResetSelectedStatus();
}

void SlgUnit_SetUp() {
    RegisterUnitTasks();
    if (SlgGameWork_GetStageID() != 0) CreateStageUnits();
    // Must follow the creation of the units, since it reads their final positions.
    SlgUnit_MakeUnitMap(nullptr);
    SlgUnit_SetAlphaIDAll(-1, nullptr);
}

void SlgUnit_Exec() {
    if (!unit_local_work) return;
    const float dt = gGetDT();
    const int focus = FocusUnit();
    // Special motions run only when no unit has the focus and none are paused.
    const bool sp_motion = focus == -1 && SlgPTurn_GetStep() == PTURN_STEP_SPMOTION;
    for (int i = 0; i < SLGUNIT_MAX; i++) {
        SLGUNIT_WORK* w = &unit_local_work->unit_work[i];
        if (!w->bUsed) continue;
        UpdateCostMap(w);
        if (sp_motion) SlgUnit_ControlSPMotion(i, dt);
        UpdateSlots(w, focus, dt);
    }
    SlgUnit_UpdateUnitColor();
}

int SlgUnit_Exec_TaskFunc(void*) {
    SlgUnit_Exec();
    return 0;
}

void SlgUnit_Quit() {
    SlgUnit_AddDamageQuit();
    if (!unit_local_work) return;
    // Units are deleted one by one while the table still exists, because SlgUnit_UnitDelete works
    // by index; only then is the block freed.
    for (int i = 0; i < SLGUNIT_MAX; i++) SlgUnit_UnitDelete(i);
    zuFree(unit_local_work);
    unit_local_work = nullptr;
}

// An index of 0 or more asks for exactly that record and fails when it is taken. A negative index
// takes the first free record in the range for the type. The record comes back zeroed and already
// marked as used.
SLGUNIT_WORK* _slgunit_get_blank_unitwork(int index, int unit_type) {
    if (!unit_local_work || index >= SLGUNIT_MAX) return nullptr;
    SLGUNIT_WORK* w = nullptr;
    if (index >= 0) {
        if (!unit_local_work->unit_work[index].bUsed) w = &unit_local_work->unit_work[index];
    } else {
        // Extra units lie from SLGUNIT_SAVE_MAX upwards, beyond the range SlgUnit_MakeSuspendData
        // writes, so they are not part of a suspended battle.
        const int first = unit_type == SLGUNIT_TYPE_EXTRA ? SLGUNIT_SAVE_MAX : 0;
        const int end = unit_type == SLGUNIT_TYPE_EXTRA ? SLGUNIT_MAX : SLGUNIT_SAVE_MAX;
        for (int i = first; i < end && !w; i++)
            if (!unit_local_work->unit_work[i].bUsed) w = &unit_local_work->unit_work[i];
    }
    if (!w) return nullptr;
    // The index is worked out from the address because a search does not know it beforehand, and
    // the clear below wipes the stored one.
    const int at = static_cast<int>(w - unit_local_work->unit_work);
    std::memset(static_cast<void*>(w), 0, sizeof *w);
    w->unit_index = at;
    w->bUsed = 1;
    return w;
}

// The common gate for unit access: a bad index, an unused record and a missing table all give
// null, so callers need only one test.
SLGUNIT_WORK* SlgUnit_GetUnitWork(int index) {
    if (!unit_local_work || index < 0 || index >= SLGUNIT_MAX) return nullptr;
    SLGUNIT_WORK* w = &unit_local_work->unit_work[index];
    return w->bUsed ? w : nullptr;
}

SLGUNIT_WORK* SlgUnit_GetAliveUnitWork(int index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    return (w && !(StatusBits(w) & SLGUNIT_NOT_ALIVE_MASK)) ? w : nullptr;
}

int SlgUnit_IsValidIndex(int index) { return SlgUnit_GetUnitWork(index) ? 1 : 0; }

SLGUNIT_CHARAWORK* SlgUnit_GetCharaWork(int unit, int slot) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (!w || slot < 0 || slot >= SLGUNIT_CHARA_SLOT) return nullptr;
    return &w->chara[slot];
}

SubCharacter* SlgUnit_GetSCP(int unit, int slot) {
    SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(unit, slot);
    return c ? c->scp : nullptr;
}

int SlgUnit_GetCharaID(int unit, int slot) {
    SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(unit, slot);
    return c ? c->chara_id : -1;
}

int SlgUnit_GetStatusEfctID(int unit) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    return w ? w->status_efct_id : -1;
}

// Skips units with SLG_STATUS_DEAD, so a character whose unit has fallen is reported as -1.
int SlgUnit_GetUnitIndexFromCharaID(int chara_id, int slot) {
    if (slot < 0 || slot >= SLGUNIT_CHARA_SLOT) return -1;
    for (int i = 0; i < SLGUNIT_MAX; i++) {
        const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(i);
        if (w && !(StatusBits(w) & SLG_STATUS_DEAD) && w->chara[slot].chara_id == chara_id) return i;
    }
    return -1;
}

int SlgUnit_GetUnitIndexFromCharaIDAll(int chara_id) {
    // Slot 0 is searched over all units before slot 1 is tried, so a main character wins over a
    // second one even at a higher index.
    const int u = SlgUnit_GetUnitIndexFromCharaID(chara_id, 0);
    return u >= 0 ? u : SlgUnit_GetUnitIndexFromCharaID(chara_id, 1);
}

// Compares the models in use instead of the ids, so two different character ids that share a model
// match each other.
int SlgUnit_GetUnitIndexCheckModelID(int chara_id, int slot) {
    if (slot < 0 || slot >= SLGUNIT_CHARA_SLOT) return -1;
    const int model = SlgData_GetModelIDNow(chara_id);
    for (int i = 0; i < SLGUNIT_MAX; i++) {
        const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(i);
        if (w && !(StatusBits(w) & SLG_STATUS_DEAD) && SlgData_GetModelIDNow(w->chara[slot].chara_id) == model)
            return i;
    }
    return -1;
}

int SlgUnit_GetUnitIndexCheckModelIDAll(int chara_id) {
    const int u = SlgUnit_GetUnitIndexCheckModelID(chara_id, 0);
    return u >= 0 ? u : SlgUnit_GetUnitIndexCheckModelID(chara_id, 1);
}

// Does not look at the status, so models of fallen units are found too. The destinations are
// written only on success, and either may be null.
int SlgUnit_GetUnitIndexFromSCP(SubCharacter* scp, int* dest_unit_index, int* dest_chara_type) {
    for (int i = 0; i < SLGUNIT_MAX; i++) {
        const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(i);
        if (!w) continue;
        for (int s = 0; s < SLGUNIT_CHARA_SLOT; s++) {
            if (w->chara[s].scp != scp) continue;
            if (dest_unit_index) *dest_unit_index = i;
            if (dest_chara_type) *dest_chara_type = s;
            return 1;
        }
    }
    return 0;
}

// Searches all slots and also fallen units, unlike SlgUnit_GetUnitIndexFromCharaID. The first
// match decides, so the result is null when that slot has no model yet.
SubCharacter* SlgUnit_GetSCPFromCharaID(int chara_id) {
    for (int i = 0; i < SLGUNIT_MAX; i++) {
        const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(i);
        if (!w) continue;
        for (int s = 0; s < SLGUNIT_CHARA_SLOT; s++)
            if (w->chara[s].chara_id == chara_id) return w->chara[s].scp;
    }
    return nullptr;
}

int SlgUnit_GetUnitIndex(const SLGGRID_POS* pos) {
    if (!unit_local_work || !pos) return -1;
    // The cast turns a negative coordinate into a large one, -1 into 255, so one comparison covers
    // both edges. CheckEnableMoveMain can therefore pass footprint cells beyond the edge and gets
    // -1 for them.
    const u8 v = static_cast<u8>(pos->v), h = static_cast<u8>(pos->h);
    if (v >= SLGGRID_NUM || h >= SLGGRID_NUM) return -1;
    return unit_local_work->unit_map[v * SLGGRID_NUM + h];
}

int SlgUnit_GetUnitIndexWithDir(const SLGGRID_POS* pos, int dir) {
    if (!pos) return -1;
    SLGGRID_POS n;
    SlgGrid_GetDirOffsetPos(&n, pos, dir);
    return SlgUnit_GetUnitIndex(&n);
}

s8* SlgUnit_GetUnitMap() { return unit_local_work ? unit_local_work->unit_map : nullptr; }

// Has the form of a task function so it can run at turn end; the argument is unused. Where
// footprints overlap, the unit with the higher index stays on the cell.
int SlgUnit_MakeUnitMap(void*) {
    if (!unit_local_work) return 0;
    std::memset(unit_local_work->unit_map, -1, sizeof unit_local_work->unit_map);
    unit_local_work->grid_nums_v = static_cast<s16>(SlgGrid_GetNumsV());
    unit_local_work->grid_nums_h = static_cast<s16>(SlgGrid_GetNumsH());
    for (int i = 0; i < SLGUNIT_MAX; i++) {
        const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(i);
        if (!w || (StatusBits(w) & MAP_SKIP_MASK) || SlgAI_IsSpObj(i)) continue;
        PutFootprint(i, w->gpos, static_cast<s8>(i), -1);
    }
    return 0;
}

// Patches the map for one unit at its stored position. Switching off has to come before the
// position changes, or the old cells keep the index until the next rebuild.
void SlgUnit_ChangeUnitMap(int unit, int onoff) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (!w || SlgAI_IsSpObj(unit) || w->unit_type == SLGUNIT_TYPE_AI_DUMMY) return;
    if (onoff) {
        if (StatusBits(w) & MAP_WRITE_BLOCK_MASK) return;
        PutFootprint(unit, w->gpos, static_cast<s8>(unit), -1);
    } else {
        // Clears only cells that still hold this unit, so another unit written there in the
        // meantime stays. No status test is made, so a fallen unit can be taken off.
        PutFootprint(unit, w->gpos, -1, unit);
    }
}

int SlgUnit_GetUnitNums(int unit_type) {
    int n = 0;
    for (int i = 0; i < SLGUNIT_MAX; i++)
        if (SlgUnit_GetAliveUnitWork(i) && SlgUnit_GetUnitType(i) == unit_type) n++;
    return n;
}

int SlgUnit_GetBattleUnitNums() {
    // Counts living units of three types only; treasure boxes, extras and dummies of other types
    // are not included.
    return SlgUnit_GetUnitNums(SLGUNIT_TYPE_PLAYER) + SlgUnit_GetUnitNums(SLGUNIT_TYPE_ENEMY) +
           SlgUnit_GetUnitNums(SLGUNIT_TYPE_ALLY);
}

int SlgUnit_GetUnitMaxNums(int unit_type) {
    if (unit_type < 0 || unit_type >= SLGUNIT_TYPE_NUM) return 0;
    return unit_max_nums[unit_type];
}

void SlgUnit_SetChantTask(int unit, SLGTASK* chant_task, int rune_id, int magic_id) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (!w) return;
    w->chant_task = chant_task;
    w->chant_rune_id = static_cast<s16>(rune_id);
    w->chant_magic_id = static_cast<s16>(magic_id);
}

SLGTASK* SlgUnit_GetChantTask(int unit) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    return w ? w->chant_task : nullptr;
}

void SlgUnit_SetChantPos(int unit, const SLGGRID_POS* gpos) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (w && gpos) w->chant_gpos = *gpos;
}

void SlgUnit_GetChantPos(int unit, SLGGRID_POS* dest_gpos) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (w && dest_gpos) *dest_gpos = w->chant_gpos;
}

void SlgUnit_SetCostMapMakeMode(int onoff) {
    // The stored flag has the opposite sense: 1 here clears the stop. Stopping only prevents new
    // tasks; one already running carries on.
    if (unit_local_work) unit_local_work->is_costmap_stop = onoff ? 0 : 1;
}

int SlgUnit_CheckEnableMove(int unit, const SLGGRID_POS* gpos) { return CheckEnableMoveMain(unit, gpos, 1); }
int SlgUnit_CheckEnableMove_NoCheckAreaHit(int unit, const SLGGRID_POS* gpos) {
    return CheckEnableMoveMain(unit, gpos, 0);
}

int SlgUnit_CheckEnableAttack(int attack_index, int defence_index) {
    return CheckEnableAttackMain(attack_index, defence_index, nullptr, nullptr);
}

int SlgUnit_CheckEnableAttackSpecifyPos(int attack_index, int defence_index, const SLGGRID_POS* attack_gpos,
                                        const SLGGRID_POS* defence_gpos) {
    return CheckEnableAttackMain(attack_index, defence_index, attack_gpos, defence_gpos);
}

int SlgUnit_CheckEnableAttackDir(int attack_index, int dir) {
    if (!SlgUnit_IsAttackCursorDirMode(attack_index)) return 0;
    // Has room for two units, so SlgUnit_GetBorderUnit must not report more than that for one
    // side.
    int list[2];
    const int n = SlgUnit_GetBorderUnit(attack_index, dir, list);
    for (int i = 0; i < n; i++)
        if (SlgUnit_CheckEnableAttack(attack_index, list[i])) return 1;
    return 0;
}

// The order of the tests matters: status, distance, height and character flags can only refuse,
// then an event talk is accepted for units of any type, and only after that do the rules for pairs
// of player units follow.
int SlgUnit_CheckEnableTalk(int source_index, int target_index, const SLGGRID_POS* source_gpos,
                            const SLGGRID_POS* target_gpos) {
    const SLGUNIT_WORK* s = SlgUnit_GetUnitWork(source_index);
    const SLGUNIT_WORK* t = SlgUnit_GetUnitWork(target_index);
    if (!s || !t) return 0;
    // The two status words are joined, so a blocking state on either unit is enough.
    if ((StatusBits(s) | StatusBits(t)) & TALK_BLOCK_MASK) return 0;
    const SLGGRID_POS* sp = source_gpos ? source_gpos : &s->gpos;
    const SLGGRID_POS* tp = target_gpos ? target_gpos : &t->gpos;
    if (SlgGrid_GetDist(sp, tp) != 1) return 0;
    // Adjacent cells may differ by two steps of height; three refuse, unless one of the cells is
    // sky.
    if (!SlgGrid_IsSkyGrid(sp) && !SlgGrid_IsSkyGrid(tp) && SlgGrid_GetHeightDiff(sp, tp) >= 3) return 0;
    if (SlgData_CheckCharaFlag(s->chara[0].chara_id, CHARA_FLAG_NO_TALK) ||
        SlgData_CheckCharaFlag(t->chara[0].chara_id, CHARA_FLAG_NO_TALK))
        return 0;
    if (SlgTalk_CheckEnableEventTalk(source_index, target_index)) return 1;
    if (s->unit_type != SLGUNIT_TYPE_PLAYER || t->unit_type != SLGUNIT_TYPE_PLAYER) return 0;
    // Comes before the talk-end test, so a unite event is still offered to a pair that has
    // finished talking.
    if (SlgTalk_UniteEventCheck(source_index, target_index)) return 1;
    // Asked in both directions, since the flag may be stored under either character first.
    if (SlgData_CheckTalkEndFlag(s->chara[0].chara_id, t->chara[0].chara_id) ||
        SlgData_CheckTalkEndFlag(t->chara[0].chara_id, s->chara[0].chara_id))
        return 0;
    const int point = SlgUnit_GetLovePoint(source_index, target_index);
    const int level = SlgUnit_GetLoveLevel(source_index, target_index);
    if (level == -1 || SlgUnit_GetLoveLevel(target_index, source_index) == -1) return 0;
    if (level == 5) return 0;
    if (point == 100) return 1;
    // Past this point only a first talk is left. Level 0 with 30 points gives 1, level 2 with 30
    // points gives 0, level 2 with 100 points was accepted above, and level 5 was refused even
    // with 100.
    return level == 0 ? 1 : 0;
}

// Record i always describes unit i, which lets SlgUnit_ResumeData put each unit back at its old
// index, so references by index stay valid.
void SlgUnit_MakeSuspendData() {
    SlgUnitSaveData* save = SlgSavedataGetUnit();
    for (int i = 0; i < SLGUNIT_SAVE_MAX; i++) {
        SLGUNIT_SAVEDATA& r = save->unit_data[i];
        const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(i);
        if (!w) {
            // Only the index is reset and the other fields keep their old contents, so a reader
            // has to test unit_index first.
            r.unit_index = -1;
            continue;
        }
        r.unit_index = static_cast<s16>(w->unit_index);
        r.unit_type = w->unit_type;
        r.gpos = w->gpos;
        r.dir = w->dir;
        r.chant_gpos = w->chant_gpos;
        r.chant_rune_id = w->chant_rune_id;
        r.chant_magic_id = w->chant_magic_id;
        for (int s = 0; s < SLGUNIT_CHARA_SLOT; s++) r.chara_id[s] = w->chara[s].chara_id;
    }
}

void SlgUnit_ResumeData() {
    RegisterUnitTasks();
    const SlgUnitSaveData* save = SlgSavedataGetUnit();
    int refused = 0;
    for (int i = 0; i < SLGUNIT_SAVE_MAX; i++) {
        const SLGUNIT_SAVEDATA& r = save->unit_data[i];
        if (r.unit_index < 0) continue;
        // Checked before anything is created from the record, so a refused one leaves no
        // half-built unit; the rest are still restored.
        if (!SaveRecordValid(r)) {
            refused++;
            continue;
        }
        const int chara = r.chara_id[0];
        // The monster's own data is restored before the unit that refers to it is created.
        if (Slg_IsMonsterID(chara)) SlgMonster_ResumeData(chara);
        // The record number is passed as the wanted index, because the calls below address the
        // unit as i.
        const int unit = SlgUnit_UnitResume(r.unit_type, chara, r.chara_id[1], i);
        if (unit != i) zulibc::printf("err resume unit\n");
        SlgUnit_SetPos(unit, &r.gpos);
        SlgUnit_SetDir(unit, r.dir);
        SlgUnit_ChangeMotion(unit, SLG_MOTION_NEUTRAL, 0);
        SubCharacter* scp = SlgUnit_GetSCP(i, 0);
        if (scp) SlgUnit_EquipBattle(scp, SlgUnit_GetCharaID(i, 0));
        if (scp && SlgUnit_CheckStatus(i, MODEL_LOOK0_STATUS)) EmcSlgModelSpecifiFuncExecMain(scp, 0);
        if (scp && SlgUnit_CheckStatus(i, MODEL_LOOK1_STATUS)) EmcSlgModelSpecifiFuncExecMain(scp, 1);
        if (SlgUnit_CheckStatus(i, SLG_STATUS_DEAD)) {
            // A unit that had fallen is brought straight to its end state. One that was only
            // carried off or swallowed keeps its record and merely has its models hidden.
            SlgUnit_DeadEnd(i);
        } else if (SlgUnit_CheckStatus2(i, SLG_STATUS_FLOAT_AWAY | SLG_STATUS_SUIKOMI)) {
            for (int s = 0; s < SLGUNIT_CHARA_SLOT; s++) SlgUnit_DispSwitch(i, s, 0);
        }
        SlgUnit_InitSpecialObj(i);
    }
    if (refused)
        std::fprintf(stderr, "SlgUnit: suspend data: %d unit records out of range not restored\n", refused);
    // Comes last because the map leaves out units by status and needs every position in place.
    SlgUnit_MakeUnitMap(nullptr);
}
