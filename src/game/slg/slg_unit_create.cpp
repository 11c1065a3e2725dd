/*
 * Creates units from character ids, places the units of a stage group, reveals them one after
 * another and takes them down again. A creation takes a blank record, fills its character slots
 * and then sets up the scene characters; without models that last part waits in a task until
 * loading ends. Stage groups go through the same creation, then get cell, level, AI and items, and
 * may be stacked in unit_local_work for the reveal task. Reserved groups are kept there too until
 * the caller creates and clears them. Deletion undoes the links to rides, turns, tasks and
 * characters before it wipes the record, because those calls still read it.
 */
#include "src/game/slg/slg_unit_create.h"

#include <cstdio>
#include <cstring>

#include "src/game/efct/efct_control.h"
#include "src/game/efct/slg/slg_btl_common_efct.h"
#include "src/game/efct/slg/slg_status_efct.h"
#include "src/game/g_eye.h"
#include "src/game/g_shadow.h"
#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_ai_data.h"
#include "src/game/slg/slg_ai_inst.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_fukidashi_control.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_monster.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_stage_data.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_support_command.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_catch.h"
#include "src/game/slg/slg_unit_change.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_model.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/slg_unit_move.h"
#include "src/game/slg/slg_unit_movecost.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_main.h"
#include "zu/libc/zu_libc.h"

namespace {

constexpr int MAIN_SLOT = 0, MOUNT_SLOT = 1, CHANGE_SLOT = 2;
constexpr int CHARA_FLAG_IN_BATTLE = 2;
constexpr int SEARCH_LIMIT = 10;   // a search result of 10 or more: no free cell
constexpr int TREASURE_BOX_CHARA = 0x10000026;
constexpr int SPEFCT_BOX_OPEN = 8;
constexpr int EFCT_APPEAR = 4;
constexpr int GRID_KIND_SHIP = 7;
constexpr int GRID_KIND_MAP_OBJ = 10;
constexpr int MODEL_EQUIP_ENTRY = 235;
constexpr int EQUIP_SET_ENTRY = 5;
constexpr float APPEAR_WAIT_GROUP = 0.3f, APPEAR_WAIT_NEXT_GROUP = 2.3f;
constexpr float APPEAR_CAMERA_TIME = 0.2f, APPEAR_MOUNT_FADE = 2.0f;

SLGUNIT_LOCALWORK* Work() { return unit_local_work; }

// Both creators are given this per-frame function: the unit update moves
// the characters itself.
void CharaFunc(SubCharacter*) {}

// Wipes memory only. Tasks, scene characters and move work the record points to have to be
// released before.
void ClearRecord(SLGUNIT_WORK* w) { std::memset(static_cast<void*>(w), 0, sizeof *w); }

bool IsMonster(int chara_id) { return !Slg_IsCharaID(chara_id); }

// The rider's and the mount's character ids as the ride-on records take them.
void SetRidePair(const SLGUNIT_WORK* w, int onoff) {
    // The ids are read from the slots, so this has to run after the slots are filled and, on
    // deletion, before they are cleared.
    SlgRide_SetRideOnFlag(w->chara[MAIN_SLOT].chara_id, w->chara[MOUNT_SLOT].chara_id, onoff);
}

void AddStatusMark(SLGUNIT_WORK* w) {
    w->status_efct_id = SlgStatusEfctWorkAdd(w->chara[MAIN_SLOT].scp);
    SlgStatus_InitEfctWork(w->unit_index);
}

// A unit created without models: its main scene character is made once the
// model has loaded.
int DeferredCreateTask(void* data) {
    // Returns 0 to be run again and 1 when done. The data is the unit record itself, which is why
    // SlgUnit_UnitDelete kills this task before it clears the record.
    SLGUNIT_WORK* w = static_cast<SLGUNIT_WORK*>(data);
    SLGUNIT_CHARAWORK* c = &w->chara[MAIN_SLOT];
    if (SlgUnit_IsModelLoading(c->chara_id)) return 0;
    SubCharacter* scp = SlgChara_Create(c->chara_id, CharaFunc);
    if (!scp) return 0;
    c->scp = scp;
    SlgUnit_CharaCreatePost(w->unit_index, c->chara_id, MAIN_SLOT);
    w->status_efct_id = SlgStatusEfctWorkAdd(scp);
    // The caller may have placed the unit while it had no scene character, so position and
    // direction are applied again for the new one.
    const SLGGRID_POS gpos = w->gpos;
    SlgUnit_SetPos(w->unit_index, &gpos);
    SlgUnit_SetDir(w->unit_index, w->dir);
    SlgStatus_InitEfctWork(w->unit_index);
    return 1;
}

void SetAIParam(int unit, const STAGE_UNIT_DATA* u) {
    SlgAIData_SetWeightDataNo(unit, u->ai_pattern);
    SlgAIData_SetWeightData(unit, u->ai_pattern);
    for (int i = 0; i < 4; i++) {
        SlgAIData_SetWeightDataNoSub(unit, i, u->AI_DATA[i].pattern);
        SlgAIData_SetWeightDataChangeType(unit, i, u->AI_DATA[i].change_type);
        SlgAIData_SetWeightDataChangeParam(unit, i, 0, u->AI_DATA[i].param0);
        SlgAIData_SetWeightDataChangeParam(unit, i, 1, u->AI_DATA[i].param1);
    }
    // Attribute, drops and equipment are stored by character id, not by unit, so they need the id
    // held in the slot after creation.
    SlgData_SetHaveAttribute(SlgUnit_GetCharaID(unit, MAIN_SLOT), static_cast<s8>(u->attribute));
    for (int i = 0; i < 4; i++) {
        const auto& inst = u->AI_INST_DATA[i];
        SlgAIInst_SetInst(unit, i, inst.inst, inst.param0, inst.param1, inst.weight, inst.weight_add);
        // Entry 0 holds the condition that starts the instruction, entry 1 the one that resets it.
        const auto& start = inst.AI_INST_STATE_DATA[0];
        const auto& reset = inst.AI_INST_STATE_DATA[1];
        SlgAIInst_SetInstStartFunc(unit, i, start.state, start.param0, start.param1);
        SlgAIInst_SetInstResetFunc(unit, i, reset.state, reset.param0, reset.param1);
    }
    SlgAIInst_AssignID(unit);
}

void SetItemParam(int unit, const STAGE_UNIT_DATA* u) {
    const int id = SlgUnit_GetCharaID(unit, MAIN_SLOT);
    for (int i = 0; i < 4; i++) {
        const auto& d = u->DROP_ITEM[i];
        SlgData_SetDropItemData(id, i, d.item_id, static_cast<s8>(d.nums), static_cast<s8>(d.probability));
    }
    for (int i = 0; i < 2; i++) {
        // The table has six entries: 0 to 3 are dropped, 4 and 5 can be stolen.
        const auto& d = u->DROP_ITEM[4 + i];
        SlgData_SetStealItemData(id, i, d.item_id, static_cast<s8>(d.nums), static_cast<s8>(d.probability));
    }
    // Forced equipment comes in two blocks: the first two slots and the rest.
    if (u->item_id[0] || u->item_id[1])
        for (int k = 0; k < 2; k++) SlgData_SetEquipItemForce(id, k, u->item_id[k]);
    // A block is written whole as soon as one of its entries is nonzero, its zeros included; a
    // block of zeros leaves the equipment alone.
    bool rest = false;
    for (int k = 2; k < 10; k++) rest = rest || u->item_id[k];
    if (rest)
        for (int k = 2; k < 10; k++) SlgData_SetEquipItemForce(id, k, u->item_id[k]);
}

// The level a stage monster starts at.
int StageLevel(const STAGE_UNIT_DATA* u, int base_level) {
    int level = static_cast<s8>(u->level);
    // With level_type set, the level is an offset from the base: base 12 and level -3 give 9,
    // while base 2 and level -5 give -3, which is raised to 1.
    if (u->level_type) level = static_cast<s8>(base_level + u->level);
    return level < 1 ? 1 : level;
}

// The cell of a stage unit: its wanted cell when it fits (a gate always
// takes it), else the nearest free cell; with none within 9 steps the
// wanted cell.
SLGGRID_POS StageUnitCell(int unit, const STAGE_UNIT_DATA* u) {
    SLGGRID_POS gpos = u->gpos;
    const int chara = u->chara_id;
    if (SlgUnit_GetSpecialObjType(unit) != SUNIT_SPOBJ_GATE && !_search_space_grid_check(&gpos, unit, chara)) {
        // The search writes its result into a copy, so the wanted cell is still there when nothing
        // is found.
        SLGGRID_POS found = gpos;
        if (_search_space_grid(&found, &u->gpos, unit, chara, 0, SEARCH_LIMIT, SLG_DIR_INVALID) >= SEARCH_LIMIT)
            zulibc::printf("don't create unit.\n");
        else
            gpos = found;
    }
    return gpos;
}

}  // namespace

// ---- Creation -------------------------------------------------------------------------------

int SlgUnit_UnitCreate(int unit_type, int chara_id, int ride_chara_id) {
    return SlgUnit_UnitCreateMain(unit_type, chara_id, ride_chara_id, 0, -1, 0);
}

int SlgUnit_UnitCreateNoModel(int unit_type, int chara_id, int ride_chara_id) {
    return SlgUnit_UnitCreateMain(unit_type, chara_id, ride_chara_id, 1, -1, 0);
}

int SlgUnit_UnitResume(int unit_type, int chara_id, int ride_chara_id, int index) {
    return SlgUnit_UnitCreateMain(unit_type, chara_id, ride_chara_id, 0, index, 1);
}

// Returns the unit's index, or -1 with the record wiped if a limit is reached or the main
// character cannot be made. With is_resume the character's status is not initialised again and the
// chant is taken from the save data. The order matters: the main character has to exist before the
// AI data, the turn list and the status mark refer to the unit.
int SlgUnit_UnitCreateMain(int unit_type, int chara_id, int ride_chara_id, int is_nomodel, int index,
                           int is_resume) {
    if (unit_type < 0 || unit_type >= SLGUNIT_TYPE_NUM) return -1;
    SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(index, unit_type);
    if (!w) return -1;
    const int unit = w->unit_index;
    w->turn_attacked = -1;
    w->status_efct_id = -1;
    w->unit_type = static_cast<s8>(unit_type);
    w->sp_obj_type = static_cast<s8>(SlgUnit_GetSpecialObjTypeByModelID(SlgData_GetModelIDNow(chara_id)));
    const bool mount = ride_chara_id > 0;
    w->bRideOn = mount ? 1 : 0;
    // The new record has no status yet: it counts as living.
    if (SlgUnit_GetUnitNums(unit_type) > SlgUnit_GetUnitMaxNums(unit_type)) {
        // The count already includes this unit, so with a maximum of 10 the tenth passes and the
        // eleventh is refused. No character or task exists yet, so wiping the record is enough.
        ClearRecord(w);
        return -1;
    }
    // A dummy has no character, AI data or place in the turn list. It counts as dead from the
    // start and has only its move work.
    if (unit_type == SLGUNIT_TYPE_AI_DUMMY) {
        SlgUnit_SetStatus(unit, SLG_STATUS_DEAD, 1);
        w->move_work = SlgUnit_MoveWorkCreate();
        return unit;
    }
    if (!SlgUnit_CharaCreateMain(unit, chara_id, MAIN_SLOT, is_nomodel, is_resume)) {
        ClearRecord(w);
        return -1;
    }
    if (unit_type == SLGUNIT_TYPE_SPOBJ) {
        // Only objects driven by the AI can move; they get move work, but their move cost is not
        // updated automatically.
        if (SlgAI_IsSpObj(unit)) {
            w->move_work = SlgUnit_MoveWorkCreate();
            SlgUnit_SetMoveCostAutoUpdateFlag(unit, 0);
        }
    } else {
        w->move_work = SlgUnit_MoveWorkCreate();
        // The mount is created with its model even when the main character's is deferred.
        if (mount && !SlgUnit_CharaCreateMain(unit, ride_chara_id, MOUNT_SLOT, 0, is_resume)) w->bRideOn = 0;
    }
    if (mount) SetRidePair(w, 1);
    w->color_ctrl.enable = 0;
    w->color_ctrl.base_color = 0;
    w->color_ctrl.counter = 0.0f;
    if (unit_type != SLGUNIT_TYPE_SPOBJ) SlgAIData_UnitCreate(unit, 1);
    SlgTurn_AddUnit(unit);
    // Objects are in the turn list but have no status mark and no chant to restore.
    if (unit_type == SLGUNIT_TYPE_SPOBJ) return unit;
    // The save data has entries only for the first SLGUNIT_SAVE_MAX units.
    if (is_resume && unit < SLGUNIT_SAVE_MAX) {
        const SLGUNIT_SAVEDATA& r = SlgSavedataGetUnit()->unit_data[unit];
        w->chant_gpos = r.chant_gpos;
        w->chant_rune_id = r.chant_rune_id;
        w->chant_magic_id = r.chant_magic_id;
    }
    // The status mark hangs on the scene character, so without a model the task adds it once the
    // character exists.
    if (!is_nomodel)
        AddStatusMark(w);
    else
        w->create_task = SlgTask_AddTaskMain(0, DeferredCreateTask, w, "_create_unit_task");
    return unit;
}

// Returns 1 for a missing unit and for one made with its model at once. The first call after the
// task has ended also drops the handle.
int SlgUnit_IsCreateEnd(int unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w || !w->create_task) return 1;
    if (SlgTask_IsRunning(w->create_task)) return 0;
    w->create_task = nullptr;
    return 1;
}

int SlgUnit_CharaCreate(int unit_index, int chara_id, int slot) {
    return SlgUnit_CharaCreateMain(unit_index, chara_id, slot, 0, 0);
}

// Fills one slot and returns 1 on success. A monster's id may be replaced by the id of its
// attached data, so callers have to read the id back from the slot afterwards.
int SlgUnit_CharaCreateMain(int unit_index, int chara_id, int slot, int is_nomodel, int is_resume) {
    SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(unit_index, slot);
    if (!c) return 0;
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    SubCharacter* scp = nullptr;
    bool attached = false;
    if (!IsMonster(chara_id)) {
        if (!is_nomodel) scp = SlgChara_Create(chara_id, CharaFunc);
    } else {
        // Main and incoming characters get data of their own, unless the id already stands for
        // attached data. A mount keeps the id it was given.
        if ((slot == MAIN_SLOT || slot == CHANGE_SLOT) && !SlgMonster_IsAttachData(chara_id)) {
            chara_id = SlgMonster_AttachData(chara_id);
            // Level 1 is only a start value; SlgUnit_UnitCreateStageGroup sets the stage's level
            // and initialises the unit a second time.
            SlgData_SetPreData(chara_id, 1);
            attached = true;
        }
        if (!is_nomodel) scp = SlgMonster_Create(chara_id, CharaFunc);
    }
    c->chara_id = chara_id;
    if (!is_nomodel && !scp) {
        // The work slot taken for it goes back: nothing else will free it.
        if (attached) SlgMonster_DetachData(chara_id);
        return 0;
    }
    c->scp = scp;
    SlgUnit_ModelLock(unit_index, slot);
    if (slot == MAIN_SLOT) {
        // The status pointer has to be set before SlgUnit_DataInit. A resumed unit skips that call
        // so that its restored values are not overwritten.
        w->status = SlgData_GetStatusWork(chara_id);
        if (!is_resume) SlgUnit_DataInit(unit_index);
    }
    SlgData_SetCharaFlag(chara_id, CHARA_FLAG_IN_BATTLE, 1);
    // With no scene character yet, DeferredCreateTask makes this call later.
    if (scp) SlgUnit_CharaCreatePost(unit_index, chara_id, slot);
    return 1;
}

void SlgUnit_CharaCreatePost(int unit_index, int chara_id, int slot) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(unit_index, slot);
    if (!w || !c || !c->scp) return;
    SubCharacter* scp = c->scp;
    SCDisplaySwitch(scp, 1);
    c->bDisp = 1;
    if ((slot == MAIN_SLOT || slot == CHANGE_SLOT) && SlgData_IsEquipShield(chara_id)) SCSetShieldDisp(scp, 1);
    const zuFVec ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    SCSetAmbientOffset(scp, &ambient);
    c->model_scale = SlgData_GetBaseModelScale(chara_id);
    // Units are also scaled by the camera's distance mode; special objects keep their base scale.
    SCSetScale(scp, w->unit_type == SLGUNIT_TYPE_SPOBJ
                        ? c->model_scale
                        : c->model_scale * SlgUnit_GetModelScaleRate(SlgCamera_GetDistMode()));
    c->charaSpEfctID = static_cast<s8>(EfctControlWorkAddSlgCharaSpecificEfct(scp));
    // A player unit on foot enters with equipment 0 and the entry motion, with neutral reserved to
    // follow. Others, riders included, start in neutral with their battle equipment.
    if (w->unit_type == SLGUNIT_TYPE_PLAYER && !w->bRideOn) {
        SCSetEquipment(scp, 0);
        SlgUnit_ChangeMotionForChara(unit_index, slot, SLG_MOTION_ENTRY, 0);
        SlgUnit_ReserveChangeNeutralMotion(unit_index, slot);
        if (SlgData_GetModelIDNow(chara_id) == MODEL_EQUIP_ENTRY) SCSetEquipment(scp, EQUIP_SET_ENTRY);
    } else {
        SlgUnit_ChangeMotionForChara(unit_index, slot, SLG_MOTION_NEUTRAL, 0);
        SlgUnit_EquipBattle(scp, chara_id);
    }
    // The rider's own shadow is switched off; the mount keeps its shadow.
    if (w->bRideOn && slot == MAIN_SLOT) gSetShadowDrawFlagSCID(scp, 0, 0);
    SlgUnit_SetShadowColor(unit_index, 0);
    if (slot == MAIN_SLOT && w->unit_type <= SLGUNIT_TYPE_ALLY) SlgFukidashi_SetUp(unit_index);
    // A random start keeps units created together from sharing one timer value.
    c->spmotion_timer = RandF(30.0f);
}

// ---- Stage groups -----------------------------------------------------------------------------

int _search_space_grid_check(const SLGGRID_POS* cell, int unit_index, int chara_id) {
    // The cell is the origin of the unit's footprint: each offset for the size type is added to
    // it, and a single cell that is unusable or occupied refuses the place. Cells for flying units
    // also need an air unit. A size without area data fits nowhere.
    const SLGUNIT_AREA* row = SlgUnit_GetUnitAreaData(SlgData_GetSizeType(chara_id));
    if (!row || !cell) return 0;
    for (int i = 0; i < row->grid_nums; i++) {
        const SLGGRID_POS p = {static_cast<s8>(cell->v + row->gpos[i].v), static_cast<s8>(cell->h + row->gpos[i].h)};
        if (!SlgGrid_CheckUse(&p) || SlgUnit_GetUnitIndex(&p) >= 0) return 0;
        if (SlgGrid_IsFlyUnitOnly(SlgGrid_GetGridKind(&p)) && !SlgUnit_IsAirUnit(unit_index)) return 0;
    }
    return 1;
}

int _search_space_grid(SLGGRID_POS* dest, const SLGGRID_POS* start, int unit_index, int chara_id, int depth, int best,
                       int from_dir) {
    const int d = depth + 1;
    // Cells 1 to 9 steps away are tried. Every further step triples the number of paths, since
    // each cell leads on in three directions, so the limit also bounds the cost.
    if (d >= SEARCH_LIMIT) return best;
    static const int reverse[4] = {SLG_DIR_SOUTH, SLG_DIR_NORTH, SLG_DIR_EAST, SLG_DIR_WEST};
    for (int dir = 0; dir < 4; dir++) {
        // The table gives the opposite of each direction, so the search does not step straight
        // back. A negative from_dir, as at the start, excludes nothing.
        if (from_dir >= 0 && dir == reverse[from_dir]) continue;
        SLGGRID_POS next;
        SlgGrid_GetDirOffsetPos(&next, start, dir);
        if (_search_space_grid_check(&next, unit_index, chara_id)) {
            // Only a nearer cell replaces the one found so far.
            if (d < best) {
                *dest = next;
                best = d;
            }
            // The other directions from here are at least as far away, so none of them could
            // improve on this result.
            return best;
        }
        // The search also passes through cells that do not fit. If direction 0 finds a cell 2
        // steps away and direction 1 then fits at 1 step, the nearer one replaces it.
        best = _search_space_grid(dest, &next, unit_index, chara_id, d, best, dir);
    }
    return best;
}

void SlgUnit_UnitCreateStageGroup(int group_index, int auto_create) {
    SLGUNIT_LOCALWORK* lw = Work();
    if (!lw) return;
    const int stage = SlgGameWork_GetStageID();
    int enemy_num = 0, friend_num = 0;
    if (stage) {
        int base_level = static_cast<s8>(SlgStage_GetAverageLevel());
        const int enemy_level = static_cast<s8>(SlgStage_GetEnemyLevel(stage));
        // The stage's enemy level only lowers the base: average 20 with enemy level 15 gives 15,
        // with 0 or 25 it stays 20.
        if (enemy_level > 0 && enemy_level < base_level) base_level = enemy_level;
        const int n = SlgStage_GetGroupUnitNums(stage, group_index);
        for (int i = 0; i < n; i++) {
            const STAGE_UNIT_DATA* u = SlgStage_GetUnitData(stage, group_index, i);
            if (!u) continue;
            const int unit_type = static_cast<s8>(u->unit_type);
            const int unit = SlgUnit_UnitCreate(unit_type, u->chara_id, u->ride_chara_id);
            if (unit < 0) continue;
            // Each unit is placed before the next one is created, so later members of the group
            // find the earlier ones' cells taken.
            const SLGGRID_POS gpos = StageUnitCell(unit, u);
            SlgStage_SetCharaFlagAll(group_index, u->chara_id);
            // Read back from the slot because a monster's id may have changed when its data was
            // attached.
            const int chara = SlgUnit_GetCharaID(unit, MAIN_SLOT);
            int level = 0;
            if (IsMonster(chara)) {
                level = StageLevel(u, base_level);
                SlgData_SetPreData(chara, level);
                // Creation initialised the unit at level 1; this repeats it with the stage level
                // just set.
                SlgUnit_DataInit(unit);
                if (u->ride_chara_id > 0) SetRidePair(SlgUnit_GetUnitWork(unit), 1);
                SlgData_SetGroupIndex(chara, group_index);
            }
            SlgUnit_SetPos(unit, &gpos);
            SlgUnit_SetDir(unit, static_cast<s8>(u->dir));
            SlgUnit_InitSpecialObj(unit);
            SetAIParam(unit, u);
            SetItemParam(unit, u);
            SlgUnit_InitGridStatus(unit);
            SlgAIData_SetGroupId(unit, SlgGame_IsAnotherPowerGroup(group_index) ? 1 : 0);
            if (auto_create) {
                // Both slots are hidden, and the unit goes on a stack that _auto_unit_create works
                // off. The group is stored with it to set the pause between groups.
                SlgUnit_DispSwitch(unit, MAIN_SLOT, 0);
                SlgUnit_DispSwitch(unit, MOUNT_SLOT, 0);
                if (lw->create_num < SLGUNIT_MAX) {
                    lw->create_unit[lw->create_num] = unit;
                    lw->create_unit_group[lw->create_num] = group_index;
                    lw->create_num++;
                }
            }
            if (unit_type == SLGUNIT_TYPE_ENEMY) {
                enemy_num++;
                SlgGameWork_AddTotalEnemyLevel(level);
            }
            // Player units of group 0 are not counted as friends joining.
            if (group_index != 0 && unit_type == SLGUNIT_TYPE_PLAYER) friend_num++;
            if (SlgUnit_IsShipUnit(unit)) {
                SLGGRID_POS ship;
                // A ship leaves the cell found above for its preset one. A negative direction
                // means there is no preset, and it stays.
                const int dir = SlgAI_GetShipPresetPos(unit, &ship);
                if (dir >= 0) {
                    SlgUnit_SetPos(unit, &ship);
                    SlgUnit_SetDir(unit, dir);
                    SlgGrid_SetGridKind(&ship, GRID_KIND_SHIP);
                    SlgAI_SetShipUnitWork(unit, &ship);
                }
            }
        }
        SlgGameWork_SetGroupCreateFlag(group_index);
    }
    // A handle left by an ended task (nobody has asked for its end yet) runs nothing.
    if (lw->create_num > 0 && !(lw->auto_create_task && SlgTask_IsRunning(lw->auto_create_task))) {
        // A time of 0 lets the first unit appear on the task's first frame. If the task is already
        // running, this block is skipped and the new units simply join its stack.
        lw->time = 0.0f;
        lw->auto_create_task = SlgTask_AddTaskMain(SLG_TASK_PRI_AUTO_CREATE, _auto_unit_create, lw, "_auto_unit_create");
        SlgCursor_DispSwitch(0);
        SlgCamera_SetViewCursorMode(0);
        SlgCamera_SetViewGrid(SlgCursor_GetPos());
        lw->create_efct_num = 0;
        for (int i = 0; i < SLGUNIT_MAX; i++) lw->efct_index[i] = -1;
    }
    SlgGameWork_AddTotalEnemyNum(enemy_num);
    SlgGameWork_AddTotalFriendNum(friend_num);
    int update = 1;
    SlgTurn_Update(&update);
}

void SlgUnit_UnitCreateTreasureBox() {
    const int stage = SlgGameWork_GetStageID();
    if (!stage) return;
    const int n = SlgStage_GetItemNums(stage);
    for (int i = 0; i < n; i++) {
        const STAGE_ITEM_DATA* item = SlgStage_GetItemData(stage, i);
        // Items that are not in a box, or whose flag is already set, get no box.
        if (!item || !item->treasure_flag || SlgStage_CheckItemFlag(stage, i)) continue;
        const int unit = SlgUnit_UnitCreate(SLGUNIT_TYPE_SPOBJ, TREASURE_BOX_CHARA, 0);
        if (unit < 0) continue;
        const SLGGRID_POS gpos = item->gpos;
        SlgUnit_SetPos(unit, &gpos);
        SlgUnit_SetDir(unit, static_cast<s8>(item->dir));
    }
}

// Reveals stacked units one at a time, each with an effect and a camera move. Returns 0 to go on
// and 1 once the stack is empty and the effects have ended.
int _auto_unit_create(void* data) {
    SLGUNIT_LOCALWORK* lw = static_cast<SLGUNIT_LOCALWORK*>(data);
    lw->time -= gGetDT();
    if (lw->time < 0.0f && lw->create_num > 0) {
        // The last unit pushed comes first, so units appear in the reverse order of their
        // creation.
        const int n = --lw->create_num;
        const int unit = lw->create_unit[n];
        const int group = lw->create_unit_group[n];
        // A unit deleted while it waited has nothing to show and no cell to
        // look at: the next one follows on the next frame.
        if (const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit)) {
            const int efct = SlgBtlCommonEfctStartEfct(EFCT_APPEAR);
            SlgBtlCommonEfctSetSourceChara(efct, SlgUnit_GetSCP(unit, MAIN_SLOT));
            if (w->bRideOn) SlgUnit_SetAlphaAnime(unit, MOUNT_SLOT, 0.0f, 1.0f, APPEAR_MOUNT_FADE);
            if (lw->create_efct_num < SLGUNIT_MAX) lw->efct_index[lw->create_efct_num++] = efct;
            SLGGRID_POS gpos;
            SlgUnit_GetPos(unit, &gpos);
            SlgCamera_SetViewGridByTime(&gpos, APPEAR_CAMERA_TIME);
            // Entry n - 1 is the next unit to appear. If it belongs to another group the wait is
            // 2.3 seconds, otherwise 0.3, also after the last unit.
            lw->time = (n > 0 && lw->create_unit_group[n - 1] != group) ? APPEAR_WAIT_NEXT_GROUP : APPEAR_WAIT_GROUP;
        }
    }
    bool running = false;
    for (int i = 0; i < lw->create_efct_num; i++) {
        if (lw->efct_index[i] < 0) continue;
        if (SlgBtlCommonEfctCheckEnd(lw->efct_index[i])) {
            SlgBtlCommonEfctStopEfct(lw->efct_index[i]);
            // Marked -1 so that an ended effect is not checked or stopped again; the list does not
            // shrink while the task runs.
            lw->efct_index[i] = -1;
        } else {
            running = true;
        }
    }
    if (lw->create_num > 0 || running) return 0;
    SlgCamera_SetViewCursorMode(1);
    return 1;
}

// Returns 1 when there is nothing left to wait for and 0 while the reveal task is running.
int SlgUnit_IsWaitAutoCreate() {
    SLGUNIT_LOCALWORK* lw = Work();
    if (!lw) return 1;
    if (lw->auto_create_task && SlgTask_IsRunning(lw->auto_create_task)) return 0;
    lw->auto_create_task = nullptr;
    return 1;
}

// ---- Reserved groups --------------------------------------------------------------------------

void SlgUnit_ReserveUnitCreateGroup(int group_id) {
    SLGUNIT_LOCALWORK* lw = Work();
    if (!lw) return;
    // Events checked between turns ask again for a group still waiting.
    for (int i = 0; i < lw->reserve_create_group_num; i++)
        if (lw->reserve_create_group[i] == group_id) return;
    // Room for 16 between two clears; a further group is refused.
    if (lw->reserve_create_group_num >= SLGUNIT_RESERVE_GROUP_MAX) {
        std::fprintf(stderr, "SlgUnit: reserved group %d refused, %d already reserved\n", group_id,
                     lw->reserve_create_group_num);
        return;
    }
    lw->reserve_create_group[lw->reserve_create_group_num++] = group_id;
}

void SlgUnit_ClearReserveUnitCreateGroup() {
    if (Work()) Work()->reserve_create_group_num = 0;
}

int SlgUnit_GetReserveUnitCreateGroupNum() { return Work() ? Work()->reserve_create_group_num : 0; }

// Creates the groups in the order they were reserved and returns their number. The list stays
// filled, so the caller has to clear it or the next call creates them again.
int SlgUnit_CreateReserveUnitGroup() {
    SLGUNIT_LOCALWORK* lw = Work();
    if (!lw) return 0;
    for (int i = 0; i < lw->reserve_create_group_num; i++) SlgUnit_UnitCreateStageGroup(lw->reserve_create_group[i], 1);
    return lw->reserve_create_group_num;
}

int SlgUnit_LoadModelReserveUnitGroup() {
    SLGUNIT_LOCALWORK* lw = Work();
    if (lw)
        for (int i = 0; i < lw->reserve_create_group_num; i++) SlgUnit_ModelLoadByStageGroup(lw->reserve_create_group[i]);
    return gDataLoadSyncSet(0);
}

// ---- Deletion and death -----------------------------------------------------------------------

int SlgUnit_CharaDelete(int unit_index, int slot) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(unit_index, slot);
    if (!c) return 1;
    if (c->scp) {
        if (IsMonster(c->chara_id)) {
            SlgMonster_Delete(c->scp);
            // The attached data goes back after the scene character made from its id has been
            // deleted.
            SlgMonster_DetachData(c->chara_id);
        } else {
            SlgChara_Delete(c->scp);
        }
        // The lock taken at creation is released before the model is freed.
        SlgUnit_ModelUnLock(unit_index, slot);
        SlgUnit_ModelFree(unit_index, slot);
        EfctControlWorkSlgCharaSpecificEfctDelEfct(c->charaSpEfctID);
        if (slot == MAIN_SLOT) {
            SlgStatusEfctWorkDelete(w->status_efct_id);
            w->status_efct_id = -1;
        }
    }
    // Cleared last, since the calls above still need the slot's character id and effect id.
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    return 1;
}

void SlgUnit_UnitDelete(int unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    // The ride records are undone while both slots still hold their character ids.
    if (w->bRideOn) SetRidePair(w, 0);
    SlgSupport_RneGridEfctAllDispOff(unit_index);
    SlgTurn_DeleteUnit(unit_index);
    SlgUnit_ChangeUnitMap(unit_index, 0);
    // The chant task stays: the chant ends on its own.
    SlgTask_KillTask(w->move_task);
    SlgTask_KillTask(w->mcost_task);
    SlgTask_KillTask(w->create_task);
    SlgTask_KillTask(w->motion_task);
    for (int slot = 0; slot < SLGUNIT_CHARA_SLOT; slot++) SlgUnit_CharaDelete(unit_index, slot);
    SlgAIData_UnitDelete(unit_index);
    SlgUnit_MoveWorkDestroy(w->move_work);
    ClearRecord(w);
}

void SlgUnit_DeadUnitDelete() {
    for (int i = 0; i < SLGUNIT_MAX; i++) {
        // A dead unit is kept until its movement has ended. Map objects, such as dead units turned
        // into objects, are passed over below and stay on the field.
        if (!SlgUnit_GetUnitWork(i) || !SlgUnit_CheckStatus2(i, SLGUNIT_NOT_ALIVE_MASK) || !SlgUnit_MoveEnd(i)) continue;
        if (SlgUnit_GetSpecialObjType(i) == SUNIT_SPOBJ_MAP) continue;
        SlgUnit_UnitDelete(i);
    }
}

// Death breaks off a chant; SlgUnit_DeadEnd does the rest once the caller's death sequence is
// over.
void SlgUnit_DeadStart(int unit_index) {
    if (SlgUnit_CheckStatus(unit_index, SLG_STATUS_CHANT)) SlgUnit_SetStatus(unit_index, SLG_STATUS_CHANT, 0);
}

void SlgUnit_DeadEnd(int unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    // A unit that became an object stays in view.
    if (!SlgUnit_CheckStatus(unit_index, SLG_STATUS_DEAD_CHANGED))
        for (int slot = 0; slot < SLGUNIT_CHARA_SLOT; slot++) SlgUnit_DispSwitch(unit_index, slot, 0);
    SlgStatusEfctWorkDelete(w->status_efct_id);
    // Set to -1 because the later deletion of the main character passes this id on again.
    w->status_efct_id = -1;
    w->bDeadEnd = 1;
}

// ---- Special objects --------------------------------------------------------------------------

int SlgUnit_GetSpecialObjType(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    return (w && w->unit_type == SLGUNIT_TYPE_SPOBJ) ? static_cast<int>(w->sp_obj_type) : 0;
}

// SlgUnit_UnitCreateMain takes the object type from here, so a new object model needs an entry;
// models not listed count as no special object.
int SlgUnit_GetSpecialObjTypeByModelID(int model_id) {
    switch (model_id) {
    case 46:
    case 52:
    case 218:
    case 219: return SUNIT_SPOBJ_NORMAL;
    case 185: return SUNIT_SPOBJ_TREAUSRE_BOX;
    case 215:
    case 216:
    case 217: return SUNIT_SPOBJ_BOAT;
    case 228:
    case 231:
    case 268: return SUNIT_SPOBJ_GATE;
    case 161:
    case 291: return SUNIT_SPOBJ_MAP;
    default: return SUNIT_SPOBJ_NONE;
    }
}

void SlgUnit_ChangeMapObjUnit(int unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    // The unit type has to change too, because SlgUnit_GetSpecialObjType reports an object type
    // only for units of this type.
    SlgUnit_ChangeUnitType(unit_index, SLGUNIT_TYPE_SPOBJ);
    w->sp_obj_type = SUNIT_SPOBJ_MAP;
}

// Has to run after the unit is placed, as it marks the cells counted from the unit's current
// position. Units other than map objects are left as they are.
void SlgUnit_InitSpecialObj(int unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    if (SlgUnit_CheckStatus(unit_index, SLG_STATUS_DEAD_CHANGED)) SlgUnit_ChangeMapObjUnit(unit_index);
    if (SlgUnit_GetSpecialObjType(unit_index) != SUNIT_SPOBJ_MAP) return;
    const SLGUNIT_AREA* row = SlgUnit_GetUnitAreaDataFromIndex(unit_index);
    for (int i = 0; row && i < row->grid_nums; i++) {
        // A unit at (5,5) with the offsets (0,0) and (0,1) marks the cells (5,5) and (5,6).
        const SLGGRID_POS p = {static_cast<s8>(w->gpos.v + row->gpos[i].v), static_cast<s8>(w->gpos.h + row->gpos[i].h)};
        SlgGrid_SetGridKind(&p, GRID_KIND_MAP_OBJ);
    }
    SlgUnit_SetShadowColor(unit_index, 1);
}

void SlgUnit_StartTreasureBoxEfct(int unit_index) {
    const SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(unit_index, MAIN_SLOT);
    if (c) EfctControlWorkStartCharaSPEfctByDirectID(c->charaSpEfctID, SPEFCT_BOX_OPEN);
}

// A missing unit gives 0, which a waiting caller reads as not yet ended.
int SlgUnit_CheckTreasureBoxEfctEnd(int unit_index) {
    const SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(unit_index, MAIN_SLOT);
    return c ? EfctControlWorkCheckCharaSPEfctEndByDirectID(c->charaSpEfctID, SPEFCT_BOX_OPEN) : 0;
}
