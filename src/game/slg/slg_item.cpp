#include "src/game/slg/slg_item.h"

int SlgItem_GetItemNum(int) { return 0; }
SLG_ITEM_DATA* SlgItem_GetItemPointer(int) { return nullptr; }
int SlgItem_SubItemSack(int, int) { return 0; }
int SlgItem_AddItemSack(int, int) { return 0; }
