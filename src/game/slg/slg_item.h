// Items and the item sack.
#pragma once
#include "zu/zu_types.h"

// One record of the item table (20 bytes).
struct SLG_ITEM_DATA {
    u16 name_id;
    u16 explain_id;
    u16 pochi;
    u8 category;
    u8 limit;          // most items one stack holds
    u32 trait_info;
    u16 use_data_no;
    u16 equip_data_no;
    u16 sort_id;
    u16 un_used;
};
static_assert(sizeof(SLG_ITEM_DATA) == 20);

int SlgItem_GetItemNum(int item_id);
SLG_ITEM_DATA* SlgItem_GetItemPointer(int item_id);
