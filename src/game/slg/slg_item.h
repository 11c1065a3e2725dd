// Item table and item sack of the battle. Only what the game framework asks
// of it is here so far, answering as for an empty sack without a table.
#pragma once
#include "zu/zu_types.h"

// One record of the item table (stored format).
struct SLG_ITEM_DATA {
    u_short name_id;
    u_short explain_id;
    u_short pochi;
    u_char category;
    u_char limit;
    u_int trait_info;
    u_short use_data_no;
    u_short equip_data_no;
    u_short sort_id;
    u_short un_used;
};
static_assert(sizeof(SLG_ITEM_DATA) == 20);
static_assert(offsetof(SLG_ITEM_DATA, trait_info) == 8);

int SlgItem_GetItemNum(int item_id);
// Null for an id the table does not hold.
SLG_ITEM_DATA* SlgItem_GetItemPointer(int item_id);
int SlgItem_SubItemSack(int item_id, int num);

// One record of the equipment table (stored format).
struct SLG_ITEM_EQUIP_DATA {
    u32 equip;          // slot bits 0x1/0x2/0x4, class bits 0x1FF8, 0x2000 exclusive, 0x4000 once
    u8 status[3][2];    // status id, parameter id
    s8 param[9];
    u8 pad;
};
static_assert(sizeof(SLG_ITEM_EQUIP_DATA) == 20);
struct SLG_ITEM_USE_DATA;

// The equipment record of an item; null without one (no table yet: null).
SLG_ITEM_EQUIP_DATA* SlgItem_GetEquipItemPointer(int item_id);
// The use record of an item; null without one (no table yet: null).
SLG_ITEM_USE_DATA* SlgItem_GetUseItemPointer(int item_id);
int SlgItem_AddItemSack(int item_id, int num);
// Equipment statuses (no equipment table yet: none).
int SlgItem_GetEquipItemTotalParamPer(int chara_id, int status_id);
int SlgItem_CheckEquipItemStatus(int item_id, int status_id);
int SlgItem_IsEquipItemChangeStatus(int status_id);
int SlgItem_GetEquipItemStatus(int item_id, int no);
u64 SlgItem_EquipItemStatusID2Status(int status_id);
int SlgItem_GetEquipItemStatusParam(int item_id, int status_id);
int SlgItem_EquipItemStatusParamID2Atr(int param_id);
int SlgItem_GetEquipItemStatusSkillLv(int chara_id, int skill);
int SlgItem_RegistStatus2EquipItemStatusID(int no);
