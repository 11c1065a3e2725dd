#include "src/game/slg/slg_item.h"

int SlgItem_GetItemNum(int) { return 0; }
SLG_ITEM_DATA* SlgItem_GetItemPointer(int) { return nullptr; }
int SlgItem_SubItemSack(int, int) { return 0; }
SLG_ITEM_EQUIP_DATA* SlgItem_GetEquipItemPointer(int) { return nullptr; }
SLG_ITEM_USE_DATA* SlgItem_GetUseItemPointer(int) { return nullptr; }
