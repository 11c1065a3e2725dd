#include "src/game/slg/slg_item.h"

// Filled in with the battle tables; until then the sack is empty and no item
// has a record.

int SlgItem_GetItemNum(int) { return 0; }
SLG_ITEM_DATA* SlgItem_GetItemPointer(int) { return nullptr; }
