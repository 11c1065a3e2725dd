#include "src/game/slg/menu/slg_menu_equip.h"

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_item.h"

namespace {
constexpr int EQUIP_SLOT_NUM = 10;
}  // namespace

// Items whose stack in the sack is full stay equipped.
void SlgMenu_EquipAllRemove(int chara_id) {
    for (int slot = 0; slot < EQUIP_SLOT_NUM; slot++) {
        const int item = SlgData_GetEquipItem(chara_id, slot);
        if (item <= 0 || SlgItem_GetItemNum(item) + 1 > SlgItem_GetItemNumMax(item)) continue;
        SlgItem_AddItemSack(item, 1);
        SlgData_SetEquipItem(chara_id, slot, 0);
    }
}
