// Stage data. Only what the battle field asks of it is here so far.
#pragma once
#include <cstddef>

#include "src/game/slg/slg_grid.h"

// Sets the stage's character flags of a group (nothing yet).
void SlgStage_SetCharaFlagAll(int group_index, int chara_id);
// The game flag recording the stage's clearing (no stage table yet: 0).
int SlgStage_CheckClearFlag(int stage_id);
struct SLGGRID_AREAINFO;
// Replaces the area's cells with the placement cells of unit layout `no` of
// the stage: 1, or 0 (area untouched) without such a layout (none yet).
int SlgStage_MakeUnitLayoutArea(int stage_id, int no, SLGGRID_AREAINFO* area);


// One unit of a stage's unit group, read in place from the stage data file.
struct _STAGE_UNIT_DATA {
    s32 chara_id;
    s32 ride_chara_id;   // mount, 0 or less none
    SLGGRID_POS gpos;
    u8 dir;
    u8 level;
    u8 level_type;       // 0 level as it stands, else added to the stage base level
    u8 unit_type;
    s16 ai_pattern;
    u8 attribute;
    u8 cpad[3];
    struct {
        s32 pattern, change_type, param0, param1;
    } AI_DATA[4];
    struct {
        s32 inst;
        s16 weight, weight_add;
        s32 param0, param1;
        struct {
            s32 state, param0, param1;
        } AI_INST_STATE_DATA[2];
    } AI_INST_DATA[4];
    struct {
        s16 item_id;
        u8 nums, probability;
    } DROP_ITEM[6];   // 0..3 drops, 4..5 to steal
    u32 unit_flag;
    s16 item_id[10];  // forced equipment
};
typedef _STAGE_UNIT_DATA STAGE_UNIT_DATA;
static_assert(sizeof(STAGE_UNIT_DATA) == 292);
static_assert(offsetof(STAGE_UNIT_DATA, ai_pattern) == 14);
static_assert(offsetof(STAGE_UNIT_DATA, AI_DATA) == 20);
static_assert(offsetof(STAGE_UNIT_DATA, AI_INST_DATA) == 84);
static_assert(offsetof(STAGE_UNIT_DATA, DROP_ITEM) == 244);
static_assert(offsetof(STAGE_UNIT_DATA, unit_flag) == 268);
static_assert(offsetof(STAGE_UNIT_DATA, item_id) == 272);

// A hidden item or treasure box of a stage (its item entries follow).
struct _STAGE_ITEM_DATA {
    s16 item_kind_nums;
    SLGGRID_POS gpos;
    u8 treasure_flag;   // nonzero for an item kept in a treasure box
    u8 dir;
    s16 spad;
};
typedef _STAGE_ITEM_DATA STAGE_ITEM_DATA;
static_assert(sizeof(STAGE_ITEM_DATA) == 8);

// The stage tables are not loaded yet: no groups, no units, no items.
int SlgStage_GetGroupUnitNums(int stage_id, int group_index);
STAGE_UNIT_DATA* SlgStage_GetUnitData(int stage_id, int group_index, int no);
int SlgStage_GetItemNums(int stage_id);
STAGE_ITEM_DATA* SlgStage_GetItemData(int stage_id, int no);
// 1 when the item was taken.
int SlgStage_CheckItemFlag(int stage_id, int item_no);
// The party's average level (0 before set-up).
int SlgStage_GetAverageLevel();
// The stage's enemy level, 1 when the stage is missing.
int SlgStage_GetEnemyLevel(int stage_id);

// Stage header values the battle flow reads (no stage tables yet: 0).
int SlgStage_GetBasePotch(int stage_id);
int SlgStage_GetBaseSkillPoint(int stage_id);
// The facing stage layout 0 gives a placement cell, 0 when not a layout cell.
int SlgStage_GetUnitLayoutDirFromPos(const SLGGRID_POS* gpos);

void SlgStage_DataLoad(int stage_id);
void SlgStage_Init();
void SlgStage_Quit();
void SlgStage_SetClearFlag(int stage_id, int onoff);
void SlgStage_ResultAreaDispSwitch(int onoff);
