// Unit creation, deletion and stage groups: unit records with their
// characters and scene characters, the units of a stage group placed on free
// cells, treasure boxes, automatic creation with appearance effects, the
// reserved groups, special-object kinds, death and deletion.
#pragma once
#include "src/game/slg/slg_grid.h"

struct _STAGE_UNIT_DATA;

// Special-object kinds of a unit of type 3.
enum {
    SUNIT_SPOBJ_NONE = 0,
    SUNIT_SPOBJ_NORMAL = 1,
    SUNIT_SPOBJ_NODISPOFF = 2,
    SUNIT_SPOBJ_TREAUSRE_BOX = 3,
    SUNIT_SPOBJ_GATE = 4,
    SUNIT_SPOBJ_BOAT = 5,
    SUNIT_SPOBJ_SWITCH = 6,
    SUNIT_SPOBJ_MAP = 7,
};

constexpr int SLGUNIT_RESERVE_GROUP_MAX = 16;
constexpr int SLG_TASK_PRI_AUTO_CREATE = 1280;

// Creation: the unit index, or -1 when no record was free, the type has its
// maximum of living units, or the main character could not be made.
int SlgUnit_UnitCreate(int unit_type, int chara_id, int ride_chara_id);
// The same; the main character's scene character comes later from a battle
// task, once its model has loaded.
int SlgUnit_UnitCreateNoModel(int unit_type, int chara_id, int ride_chara_id);
// Creates the unit in record `index`, taking its chant from the suspend data.
int SlgUnit_UnitResume(int unit_type, int chara_id, int ride_chara_id, int index);
int SlgUnit_UnitCreateMain(int unit_type, int chara_id, int ride_chara_id, int is_nomodel, int index, int is_resume);
// 1 when there is no unit or its deferred creation has finished.
int SlgUnit_IsCreateEnd(int unit_index);
// Puts a character with its scene character into a slot of a unit: 1, or 0.
int SlgUnit_CharaCreate(int unit_index, int chara_id, int slot);
int SlgUnit_CharaCreateMain(int unit_index, int chara_id, int slot, int is_nomodel, int is_resume);
void SlgUnit_CharaCreatePost(int unit_index, int chara_id, int slot);

// Stage groups and treasure boxes.
void SlgUnit_UnitCreateStageGroup(int group_index, int auto_create);
void SlgUnit_UnitCreateTreasureBox();
// 0 while automatic creation runs; else 1.
int SlgUnit_IsWaitAutoCreate();
// The auto-create task (data: the unit work area).
int _auto_unit_create(void* data);
// 1 when a unit of the character fits with its whole size layout at `cell`.
int _search_space_grid_check(const SLGGRID_POS* cell, int unit_index, int chara_id);
// Depth-first search for the nearest free cell; the steps taken to it, 10 or
// more when none lies within 9 steps (`dest` then stays untouched).
int _search_space_grid(SLGGRID_POS* dest, const SLGGRID_POS* start, int unit_index, int chara_id, int depth, int best,
                       int from_dir);

// Reserved groups, created later together.
void SlgUnit_ReserveUnitCreateGroup(int group_id);
void SlgUnit_ClearReserveUnitCreateGroup();
int SlgUnit_GetReserveUnitCreateGroupNum();
int SlgUnit_CreateReserveUnitGroup();
int SlgUnit_LoadModelReserveUnitGroup();

// Deletion and death.
void SlgUnit_UnitDelete(int unit_index);
int SlgUnit_CharaDelete(int unit_index, int slot);
void SlgUnit_DeadUnitDelete();
void SlgUnit_DeadStart(int unit_index);
void SlgUnit_DeadEnd(int unit_index);

// Special objects.
int SlgUnit_GetSpecialObjType(int unit_index);
int SlgUnit_GetSpecialObjTypeByModelID(int model_id);
void SlgUnit_ChangeMapObjUnit(int unit_index);
void SlgUnit_InitSpecialObj(int unit_index);
void SlgUnit_StartTreasureBoxEfct(int unit_index);
int SlgUnit_CheckTreasureBoxEfctEnd(int unit_index);
