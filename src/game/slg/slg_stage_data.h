// Stage data: the compiled stage table, the all-stages file (titles, texts,
// clear and item flags of every stage), the per-stage data file (rewards,
// unit groups and their placement layouts, items, conditions, clear-rank
// criteria), the stage's set-up at the start of a battle and the choice of
// random variants. Layouts in docs/battle-field.md.
//
// Both files are read in place, so every offset, count and stride in them is
// checked against the entry's size before use: a file that does not hold
// together is refused as a whole (the stage reads as missing) with one
// message; counts beyond what the battle keeps are clamped with one message.
#pragma once
#include <cstddef>

#include "src/game/slg/slg_grid.h"

struct SLGGRID_AREAINFO;

// Stage ids: the last decimal digit is a variant; ids from 100000 are free
// stages; 0 is no stage.
constexpr int SLG_STAGE_FREE_ID = 100000;
constexpr int SLG_STAGE_GROUP_MAX = 16;   // unit groups a stage may hold
constexpr int SLG_STAGE_EVENT_MAX = 64;   // event condition records the battle keeps

constexpr u_int SLG_STAGE_ALLDATA_ID = 58724;   // the all-stages file
constexpr u_int SLG_STAGE_MSG_ID = 58753;       // the stage messages
constexpr int SLG_STAGE_MSG_SLOT = 18;          // bound while a stage is set up

// One row of the compiled stage table.
struct STAGE_TABLE {
    int stage_id;
    short map_id;
    u_short sdata_id;   // data id of the stage's package (0: none to load)
    u_short idata_id;   // archive entry of the stage data file
    short pad;
    const char* name;
};

struct RANDOM_STAGE_TABLE {
    int nums;   // variants in `table`
    int base;
    int table[10];
};
static_assert(sizeof(RANDOM_STAGE_TABLE) == 48);

// The all-stages file: a header, then `stage_nums` rows `data_size` bytes
// apart from `header_size`.
struct STAGE_ALLDATA_HEADER {
    s16 version;
    s16 stage_nums;
    s16 header_size;
    s16 data_size;
    s32 pad[2];
};
static_assert(sizeof(STAGE_ALLDATA_HEADER) == 16);

struct STAGE_ALLDATA {
    s32 stage_id;
    s16 name_msg;
    s16 win_msg;
    s16 lose_msg;
    s16 spad;
    u16 clear_flag;     // game flag marking the stage cleared, 0 none
    u16 item_flag[2];   // game flags of items 0..7 and 8..15, 0 none
    s16 spad2;
};
static_assert(sizeof(STAGE_ALLDATA) == 20);
static_assert(offsetof(STAGE_ALLDATA, clear_flag) == 12);

// The per-stage data file. Offsets count from the file's start; 0 is none.
struct STAGE_DATA_COMMON {
    s32 size;
    s32 map_id;
    u8 party_min;
    u8 party_max;
    u8 enemy_level;
    u8 cpad;
    s32 potch;
    s32 skill_point;
    s32 bgm_id;
    s32 ipad;
    s32 unit_bheader_pos;
    s32 item_bheader_pos;
    s32 evarea_bheader_pos;
    s32 bcondition_bheader_pos;
    s32 rank_info_pos;
    s32 graphics_info_pos;
};
static_assert(sizeof(STAGE_DATA_COMMON) == 52);
static_assert(offsetof(STAGE_DATA_COMMON, unit_bheader_pos) == 28);
static_assert(offsetof(STAGE_DATA_COMMON, graphics_info_pos) == 48);

// Followed by 2 x group_nums offsets: the group headers, then the layouts.
struct STAGE_UNIT_BLOCK_HEADER {
    s16 group_nums;
    s16 spad;
};
static_assert(sizeof(STAGE_UNIT_BLOCK_HEADER) == 4);

struct STAGE_UNIT_GROUP_HEADER {
    s16 nums;
    s16 header_size;   // from this header to the first record
    s16 data_size;     // record stride
    s16 spad;
};
static_assert(sizeof(STAGE_UNIT_GROUP_HEADER) == 8);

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

struct STAGE_UNIT_LAYOUT_HEADER {
    s16 pos_nums;
    s16 header_size;
    s16 data_size;
    s16 pad;
};
static_assert(sizeof(STAGE_UNIT_LAYOUT_HEADER) == 8);

struct STAGE_LAYOUT_DATA {
    SLGGRID_POS gpos;
    u8 dir;
    u8 priority;
};
static_assert(sizeof(STAGE_LAYOUT_DATA) == 4);

// Followed by item_nums offsets of the item records.
struct STAGE_ITEM_BLOCK_HEADER {
    s16 item_nums;
    s16 spad;
};
static_assert(sizeof(STAGE_ITEM_BLOCK_HEADER) == 4);

// A hidden item or treasure box of a stage; item_kind_nums entries follow.
struct _STAGE_ITEM_DATA {
    s16 item_kind_nums;
    SLGGRID_POS gpos;
    u8 treasure_flag;   // nonzero for an item kept in a treasure box
    u8 dir;
    s16 spad;
};
typedef _STAGE_ITEM_DATA STAGE_ITEM_DATA;
static_assert(sizeof(STAGE_ITEM_DATA) == 8);

struct STAGE_ITEM_KIND {
    s16 item_id;
    s16 item_nums;
};
static_assert(sizeof(STAGE_ITEM_KIND) == 4);

// Not read by the battle.
struct STAGE_EVENT_AREA_BLOCK_HEADER {
    s16 area_nums;
    s16 header_size;
};

struct STAGE_BCONDITION_BLOCK_HEADER {
    s16 game_conditon_nums;   // event records, one after the other from address[2]
    s16 spad0;
    s32 address[3];           // win record, lose record, first event record
};
static_assert(sizeof(STAGE_BCONDITION_BLOCK_HEADER) == 16);

struct STAGE_CONDITION {
    s32 type;
    s32 param[3];
};

// The win and the lose record.
struct STAGE_BCONDITION_DATA {
    s8 relation[4];
    STAGE_CONDITION CONDITION[4];
};
static_assert(sizeof(STAGE_BCONDITION_DATA) == 68);

// An event record.
struct STAGE_GCONDITION_DATA {
    STAGE_BCONDITION_DATA cond;
    s32 flag_id;
    s32 flag_type;
    s32 flag_value;
    s32 group_id;
    s32 group_auto_create;
};
static_assert(sizeof(STAGE_GCONDITION_DATA) == 88);

struct STAGE_RANK_INFO {
    s32 clear_turn;
    s32 total_damage;
    s32 attribute_count;
    s32 srank_item;
    s32 check_type;
    s32 check_param;
    s32 item_id;
    s32 damage_efficiency;
};
static_assert(sizeof(STAGE_RANK_INFO) == 32);

// Not read by the battle.
struct STAGE_GRAPHICS_INFO {
    u8 edge_color[4];
    u8 area_color[4];
};
static_assert(sizeof(STAGE_GRAPHICS_INFO) == 8);

// The compiled tables (their rows and counts).
extern const STAGE_TABLE stage_file_table[];
extern const int stage_file_table_num;
extern const RANDOM_STAGE_TABLE random_stage_table[];
extern const int random_stage_table_num;
const STAGE_TABLE* SlgStage_GetStageTable(int stage_id);

// Loading.
void SlgStage_DataLoad(int stage_id);
void SlgStage_DataFree();
void* SlgStage_GetStageData(int stage_id);

// Header values, 0 when the stage or its data is missing (enemy level 1).
int SlgStage_GetMapID(int stage_id);
int SlgStage_GetBasePotch(int stage_id);
int SlgStage_GetBaseSkillPoint(int stage_id);
int SlgStage_GetBGMID(int stage_id);
int SlgStage_GetEnemyLevel(int stage_id);

// Units and layouts: null, 0 or -1 for a missing stage, group or record.
STAGE_UNIT_BLOCK_HEADER* SlgStage_GetUnitBlockHeader(int stage_id);
STAGE_UNIT_GROUP_HEADER* SlgStage_GetUnitGroupHeader(int stage_id, int group_index);
STAGE_UNIT_LAYOUT_HEADER* SlgStage_GetUnitLayoutHeader(int stage_id, int group_index);
STAGE_UNIT_DATA* SlgStage_GetUnitData(int stage_id, int group_index, int no);
int SlgStage_GetGroupUnitNums(int stage_id, int group_index);
// Replaces the area's cells with the layout cells of the group: 1, or 0
// (area untouched) without such a layout or area.
int SlgStage_MakeUnitLayoutArea(int stage_id, int group_index, SLGGRID_AREAINFO* area);
int SlgStage_GetUnitLayoutDir(int stage_id, int group_index, int pos_no);
int SlgStage_GetUnitLayoutDirFromPos(int stage_id, int group_index, const SLGGRID_POS* gpos);
// Copies unit_flag bits 1, 2 and 4 of the character's records in the group
// of the current stage into its character flags 32, 64 and 128.
void SlgStage_SetCharaFlagAll(int group_index, int chara_id);

// Items and flags.
STAGE_ITEM_BLOCK_HEADER* SlgStage_GetItemBlockHeader(int stage_id);
int SlgStage_GetItemNums(int stage_id);
STAGE_ITEM_DATA* SlgStage_GetItemData(int stage_id, int no);
// Entry `kind` of an item record, null outside it.
const STAGE_ITEM_KIND* SlgStage_GetItemKind(const STAGE_ITEM_DATA* item, int kind);
STAGE_ITEM_DATA* SlgStage_GetTreasureBoxItemData(int unit_index);
void SlgStage_SetTreasureBoxGetFlag(int unit_index);
void SlgStage_SetItemFlag(int stage_id, int item_no, int onoff);
int SlgStage_CheckItemFlag(int stage_id, int item_no);
void SlgStage_SetClearFlag(int stage_id, int onoff);
int SlgStage_CheckClearFlag(int stage_id);
int SlgStage_GetStageTitleMsgID(int stage_id);
int SlgStage_GetWinConditionMsgID(int stage_id);
int SlgStage_GetLoseConditionMsgID(int stage_id);
// The all-stages row of a stage, null when absent or the file is refused.
const STAGE_ALLDATA* SlgStage_GetAllData(int stage_id);
int SlgStage_IsValidID(int stage_id);
int SlgStage_IsMainID(int stage_id);
int SlgStage_IsFreeID(int stage_id);

// Set-up and display.
void SlgStage_Init();
void SlgStage_Quit();
STAGE_BCONDITION_BLOCK_HEADER* SlgStage_GetBConditionBlockHeader(int stage_id);
// The event records the battle reads (at most 64), 0 without a block.
int SlgStage_GetEventConditionNums(int stage_id);
void SlgStage_SetBattleCondition(int stage_id);
STAGE_RANK_INFO* SlgStage_GetRankInfoPointer(int stage_id);
void SlgStage_RankInfoInit();
void SlgStage_InitItemFlag(int stage_id);
void SlgStage_CalcFriendAvarageLevel();
int SlgStage_GetAverageLevel();
void SlgStage_ResultAreaDispSwitch(int onoff);
void SlgStage_SetDebugFlag(int stage_id);

// Stage choice.
int SlgStage_GetRandomStageID(int stage_id);
int SlgStage_CheckBaseStageID(int stage_id0, int stage_id1);
