// Items: the read-only item, use and equipment tables, the item sack (a sorted
// doubly linked list of stacks inside a fixed pool of the game-state block),
// the equipment-status vocabulary, quest and S-rank item lists, fixed
// equipment sets and the start-of-battle copy of the sack.
#pragma once
#include <cstddef>

#include "src/game/slg/sys/slg_savedata.h"
#include "zu/zu_types.h"

constexpr u_int SLG_ITEM_DATA_ID = 53192;
constexpr u_int SLG_ITEM_USE_DATA_ID = 53334;
constexpr u_int SLG_ITEM_EQUIP_DATA_ID = 53331;
constexpr u_int SLG_ITEM_MSG_ID = 53191;   // message table 6
constexpr int SLG_ITEM_NUM = 576;          // item ids 0..575
constexpr int SLG_ITEM_UNKNOWN = 0x1000;   // unidentified item: record of id - 4096
constexpr int SLG_ITEM_OBJ_NUM = 577;      // pool objects: head, 575 stacks, end marker
constexpr int SLG_ITEM_UNKNOWN_MAX = 50;

// One record of the item table (stored format).
struct SLG_ITEM_DATA {
    u_short name_id;
    u_short explain_id;
    u_short pochi;   // price in tens
    u_char category;
    u_char limit;    // most items one stack holds
    u_int trait_info;
    u_short use_data_no;
    u_short equip_data_no;
    u_short sort_id;
    u_short un_used;   // nonzero: the item does not exist
};
static_assert(sizeof(SLG_ITEM_DATA) == 20);
static_assert(offsetof(SLG_ITEM_DATA, trait_info) == 8);
static_assert(offsetof(SLG_ITEM_DATA, sort_id) == 16);

// One record of the use table (stored format).
struct SLG_ITEM_USE_DATA {
    u8 attribute;
    u8 use_info;
    u16 magic_id;
    u32 p_effect[2][2];
    u32 e_effect[2][2];
    s16 p_value[2];
    s16 e_value[2];
};
static_assert(sizeof(SLG_ITEM_USE_DATA) == 44);
static_assert(offsetof(SLG_ITEM_USE_DATA, e_effect) == 20);
static_assert(offsetof(SLG_ITEM_USE_DATA, p_value) == 36);

// One record of the equipment table (stored format).
struct SLG_ITEM_EQUIP_DATA {
    u32 equip;          // slot bits 0x1/0x2/0x4, class bits 0x1FF8, 0x2000 exclusive, 0x4000 once
    u8 status[3][2];    // status id, parameter id
    s8 param[9];
    u8 pad;
};
static_assert(sizeof(SLG_ITEM_EQUIP_DATA) == 20);
static_assert(offsetof(SLG_ITEM_EQUIP_DATA, param) == 10);

// Life cycle: message table 6.
int SlgItem_Init();
void SlgItem_Quit();

// Record lookups; null for an id without a record.
SLG_ITEM_DATA* SlgItem_GetItemPointer(int item_id);
SLG_ITEM_USE_DATA* SlgItem_GetUseItemPointer(int item_id);
SLG_ITEM_EQUIP_DATA* SlgItem_GetEquipItemPointer(int item_id);

// Item facts.
int SlgItem_GetItemNameID(int item_id);
int SlgItem_GetItemExplainID(int item_id);
int SlgItem_GetItemPochi(int item_id);
int SlgItem_GetItemNumMax(int item_id);
int SlgItem_CheckTraitInfo(int item_id, int flg);
int SlgItem_ChangeUnknown(int item_id);
int SlgItem_SphereToRuneID(int item_id);
int SlgItem_RuneToSphereID(int rune_id);
int SlgItem_IsHideItem(int item_id);
void SlgItem_SetHideItem(int item_id);
int SlgItem_IsSRankItem(int item_id);

// The sack.
void SlgItem_InitItemSack();
void SlgItem_QuitItemSack();
int SlgItem_AddItemSack(int item_id, int num);
int SlgItem_SubItemSack(int item_id, int num);
int SlgItem_GetItemStackNum();
SlgItemObject* SlgItem_GetItemSackInfo(int no);
SlgItemObject* SlgItem_GetItemSackInfoTop();
SlgItemObject* SlgItem_GetItemSackInfoNext(const SlgItemObject* pp);
int SlgItem_GetItemNum(int item_id);
int SlgItem_GetUnknownNum();
int SlgItem_CheckUnknownMax();

// Equipment statuses.
int SlgItem_CheckEquipItemStatus(int item_id, int status_id);
int SlgItem_GetEquipItemStatus(int item_id, int no);
int SlgItem_GetEquipItemStatusParam(int item_id, int status_id);
int SlgItem_EquipItemStatusParamID2Per(int param_id);
int SlgItem_EquipItemStatusParamID2Atr(int param_id);
int SlgItem_EquipItemStatusParamID2SkillLv(int param_id);
int SlgItem_RegistStatus2EquipItemStatusID(int no);
int SlgItem_Skill2EquipItemStatusID(int skill);
int SlgItem_IsEquipItemChangeStatus(int status_id);
u64 SlgItem_EquipItemStatusID2Status(int status_id);
int SlgItem_GetEquipItemTotalParamPer(int chara_id, int status_id);
int SlgItem_GetEquipItemStatusSkillLv(int chara_id, int skill);
int SlgItem_IsEquipItemStatus(int chara_id, int status_id);
int SlgItem_GetEquipItemNum(int item_id);

// Fixed equipment sets of slots 2-9.
void SlgItem_SetSpecifyItem(int unit_index, int no);
void SlgItem_RemoveSpecifyItem(int unit_index);

// Start-of-battle copy of the pool and the sack.
void SlgItem_SaveStartData();
void SlgItem_ReturnStartData();
