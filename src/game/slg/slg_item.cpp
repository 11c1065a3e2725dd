#include "src/game/slg/slg_item.h"

int SlgItem_GetItemNum(int) { return 0; }
SLG_ITEM_DATA* SlgItem_GetItemPointer(int) { return nullptr; }
int SlgItem_SubItemSack(int, int) { return 0; }
SLG_ITEM_EQUIP_DATA* SlgItem_GetEquipItemPointer(int) { return nullptr; }
SLG_ITEM_USE_DATA* SlgItem_GetUseItemPointer(int) { return nullptr; }
int SlgItem_AddItemSack(int, int) { return 0; }
int SlgItem_GetEquipItemTotalParamPer(int, int) { return 0; }
int SlgItem_CheckEquipItemStatus(int, int) { return 0; }
int SlgItem_IsEquipItemChangeStatus(int) { return 0; }
int SlgItem_GetEquipItemStatus(int, int) { return 0; }
u64 SlgItem_EquipItemStatusID2Status(int) { return 0; }
int SlgItem_GetEquipItemStatusParam(int, int) { return 0; }
int SlgItem_EquipItemStatusParamID2Atr(int) { return 0; }
int SlgItem_GetEquipItemStatusSkillLv(int, int) { return 0; }
int SlgItem_RegistStatus2EquipItemStatusID(int) { return 0; }
