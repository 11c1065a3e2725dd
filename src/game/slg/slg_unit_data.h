// Unit data facade: what a unit is on the battlefield, asked by unit index.
// Most answers come through the unit's battle character (character slot 0)
// from the character facade; the unit-level rules live here: status and
// element modifiers on parameters, the side effects of HP changes, placing
// a unit with its swallowed passenger, spheres as magic lists, support
// ranges by love level, experience previews and the per-turn records.
#pragma once
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_unit_catch.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

// Unit types as the battle rules name them.
enum {
    SLG_UNIT_TYPE_FRIEND = 0,
    SLG_UNIT_TYPE_ENEMY = 1,
    SLG_UNIT_TYPE_NPC = 2,
    SLG_UNIT_TYPE_OBJ = 3,
    SLG_UNIT_TYPE_DUMMY = 4,
    SLG_UNIT_TYPE_EVENT = 5,
};

// Parameters known only at unit level (after the nine of the records).
enum { SLG_UNIT_PARAM_TOTAL_ATTACK = 9, SLG_UNIT_PARAM_TOTAL_DEFENSE = 10 };

// Turn flags.
enum {
    SLG_TURN_FLAG_HALF_HP = 0x02,
    SLG_TURN_FLAG_ACTED = 0x04,
    SLG_TURN_FLAG_GRID_RECOVER = 0x10,
    SLG_TURN_FLAG_GRID_DAMAGE = 0x20,
    SLG_TURN_FLAG_HIDDEN_POWER = 0x40,
};

enum { SLG_SACTION_NONE = 0, SLG_SACTION_PROTECT = 1, SLG_SACTION_BATTACK = 2 };
enum { SLG_MOVE_TYPE_NORMAL = 0, SLG_MOVE_TYPE_TELEPORT = 1, SLG_MOVE_TYPE_FLY = 2, SLG_MOVE_TYPE_JUMP = 3 };

// Forwarders to the character facade.
int SlgUnit_GetMovePower(int unit_index);
int SlgUnit_GetParamBase(int unit_index, int param_type);
int SlgUnit_GetEquipSphere(int unit_index, int pos);
int SlgUnit_GetMagicCountMain(int unit_index, int level, int is_max);
int SlgUnit_GetMagicCountPure(int unit_index, int level);
int SlgUnit_GetMagicCountMaxPure(int unit_index, int level);
int SlgUnit_GetEquipItem(int unit_index, int pos);
int SlgUnit_RemoveUseItemByEquipPos(int unit_index, int equip_pos);
// 0 one cell, 1 two by two, 2 seven in a column.
int SlgUnit_GetUnitSize(int unit_index);
int SlgUnit_GetHP(int unit_index);
int SlgUnit_GetMaxHP(int unit_index);
int SlgUnit_GetAttackAddStatus(int unit_index, int no);
int SlgUnit_GetResistStatus(int unit_index, int no);
int SlgUnit_GetExp(int unit_index);
int SlgUnit_GetLevel(int unit_index);
int SlgUnit_GetUnitePoint(int unit_index, int no);
int SlgUnit_SetUnitePoint(int unit_index, int no, int value);
int SlgUnit_GetLeavePoint(int unit_index);
int SlgUnit_SetLeavePoint(int unit_index, int value);
int SlgUnit_GetGroupIndex(int unit_index);
int SlgUnit_SetGroupIndex(int unit_index, int group_index);
int SlgUnit_SetLovePoint(int source_index, int target_index, int value);
int SlgUnit_GetLoveLevel(int source_index, int target_index);
int SlgUnit_SetLoveLevel(int source_index, int target_index, int level);

// Parameters on the battlefield.
int SlgUnit_GetParam(int unit_index, int param_type);
int SlgUnit_GetJumpPower(int unit_index);

// Type and partners.
int SlgUnit_GetUnitType(int unit_index);
int SlgUnit_ChangeUnitType(int unit_index, int unit_type);
int SlgUnit_IsPartner(int source_index, int target_index);

// Spheres and magic.
int SlgUnit_IsEquipSphere(int unit_index, int sphere_id);
int SlgUnit_GetMagicID(int unit_index, int sphere_id, int level);
int SlgUnit_GetMagicCount(int unit_index, int sphere_id, int level);
int SlgUnit_GetMagicCountMax(int unit_index, int sphere_id, int level);
int SlgUnit_GetMagicLevel(int unit_index, int sphere_id, int magic_id);
void SlgUnit_DecMagicCount(int unit_index, int sphere_id, int level);
int SlgUnit_GetMagicArea(int unit_index, int magic_id, int range_type);
int SlgUnit_GetMagicChantTurn(int unit_index, int magic_id);
int SlgUnit_CheckChangeMagicUse(int unit_index);

// Items.
void SlgUnit_RemoveUseItem(int unit_index, int item_id);
int SlgUnit_IsEquipItemStatus(int unit_index, int status_id);

// HP.
void SlgUnit_AddHP(int unit_index, int add);

// Position and facing.
int SlgUnit_GetMoveType(int unit_index);
int SlgUnit_IsRideOn(int unit_index);
void SlgUnit_SetPos(int index, const SLGGRID_POS* gpos);
void SlgUnit_GetPos(int index, SLGGRID_POS* gpos);
void SlgUnit_GetWorldPos(int index, int chara_type, zuFVec* pos);
void SlgUnit_SetWorldPos(int index, int chara_type, const zuFVec* pos);
void SlgUnit_GetPosInArea(int index, SLGGRID_AREAINFO* area, SLGGRID_POS* gpos);
void SlgUnit_GetGridCenterWorldPos(int unit_index, zuFVec* pos);
void SlgUnit_SetDir(int index, int direction);
void SlgUnit_SetWorldDir(int index, float rot_y);
void SlgUnit_BackUpPos(int index);
void SlgUnit_ResetPos(int index);
int SlgUnit_GetGridDist(int unit_index0, int unit_index1);
int SlgUnit_GetDir(int index);
void SlgUnit_SwitchRideOnPosAdjust(int unit_index, int onoff);

// Attacks.
int SlgUnit_GetAttackArea(int unit_index);
int SlgUnit_GetAttackAddCursorArea(int unit_index);
int SlgUnit_IsAttackCursorDirMode(int unit_index);
int SlgUnit_IsThrowWeapon(int unit_index);
int SlgUnit_IsStaffWeapon(int unit_index);

// Skills.
int SlgUnit_GetSkill(int unit_index, int pos);
int SlgUnit_GetSkillParam(int unit_index, int skill_id, int param_type);
int SlgUnit_IsEquipSkill(int unit_index, int skill_id);

// Love and support.
int SlgUnit_GetLoveUnit(int unit_index, int pos);
int SlgUnit_GetLoveMeUnit(int unit_index, int count);
int SlgUnit_GetLovePoint(int source_index, int target_index);
int SlgUnit_CheckUsableSupportAction(int source_index, int target_index, int support_type);
int SlgUnit_IsExistSupportUnit(int unit_index);
int SlgUnit_GetUnitePointRideUnit(int unit_index);
void SlgUnit_SetUnitePointRideUnit(int unit_index, int value);

// Experience this turn.
void SlgUnit_SetTurnExp(int unit_index, int turn_exp);
void SlgUnit_AddTurnExp(int unit_index, int turn_exp);
int SlgUnit_GetTurnExp(int unit_index);
void SlgUnit_AddExp(int unit_index, int exp);
int SlgUnit_GetUpParam(int unit_index, int param_type);
int SlgUnit_GetUpLevel(int unit_index);
int SlgUnit_IsLevelUp(int unit_index);

// Per-turn records.
void SlgUnit_InitTurnFlagAll();
void SlgUnit_SetTurnFlag(int unit_index, u16 flag, int onoff);
int SlgUnit_CheckTurnFlag(int unit_index, u16 flag);
void SlgUnit_SetTurnAttackedUnit(int unit_index, int attack_index);
int SlgUnit_GetTurnAttackedUnit(int unit_index);
void SlgUnit_LockTurnDamage(int unit_index, int onoff);
int SlgUnit_AddTurnDamage(int unit_index, int value);
int SlgUnit_AddTurnRecover(int unit_index, int value);
int SlgUnit_GetTurnDamage(int unit_index);
int SlgUnit_GetTurnRecover(int unit_index);
void SlgUnit_CallHiddenPowerRecover();

// Special units by their battle character's real id.
int SlgUnit_IsShipUnit(int unit_index);
int SlgUnit_IsLRodUnit(int unit_index);
int SlgUnit_IsAtrFloorUnit(int unit_index);
int SlgUnit_IsMSHAUnit(int unit_index);
