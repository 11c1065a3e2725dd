#include "src/game/slg/menu/slg_menu_equip.h"

#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_rune.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_item.h"

namespace {

constexpr int TEX_LEFT = 16679, TEX_LEFT_BG = 16680, TEX_RIGHT = 16442, TEX_RIGHT_BG = 16443;
constexpr int TEX_ARROW_L = 16455, TEX_ARROW_R = 16456;
constexpr int MSG_COMMON = 9, MSG_EMPTY = 18, MSG_ITEM = 6;
constexpr u32 TRAIT_UNSELLABLE = 0x10, TRAIT_HIDDEN = 0x200;
constexpr int EQUIP_TYPE_FIXED = 0x8000;

bool LaidLeft(int type) { return type == SLG_EQUIP_DISP_BATTLE || type == SLG_EQUIP_DISP_MENU || type == SLG_EQUIP_DISP_SELL; }

bool Hidden(int item) {
    const SLG_ITEM_DATA* d = item > 0 ? SlgItem_GetItemPointer(item) : nullptr;
    return !d || (d->trait_info & TRAIT_HIDDEN);
}

bool GreyRow(int chara_id, int pos, int item, int type) {
    const bool none = item <= 0 || Hidden(item);
    switch (type) {
    case SLG_EQUIP_DISP_BATTLE:
        return none || !SlgItem_GetUseItemPointer(item);
    case SLG_EQUIP_DISP_STATUS:
        return none;
    case SLG_EQUIP_DISP_MENU:
        return (SlgData_GetEquipType(chara_id, pos) & EQUIP_TYPE_FIXED) != 0;
    case SLG_EQUIP_DISP_SELL:
        return none || SlgData_CheckEquipItem(chara_id, pos, item) < 1 ||
               (SlgItem_GetItemPointer(item)->trait_info & TRAIT_UNSELLABLE);
    default:
        return false;
    }
}

}  // namespace

void SlgMenu_EquipAllRemove(int chara_id) {
    for (int pos = 0; pos < SLG_EQUIP_POS_MAX; pos++) {
        const int item = SlgData_GetEquipItem(chara_id, pos);
        if (item <= 0 || SlgItem_GetItemNum(item) + 1 > SlgItem_GetItemNumMax(item)) continue;
        SlgItem_AddItemSack(item, 1);
        SlgData_SetEquipItem(chara_id, pos, 0);
    }
}

MenuWindowData* SlgMenu_DispEquipInit(int dx, int dy, int cursor_flag, int type) {
    MenuWindowData* w = LaidLeft(type) ? SlgMenu_CreateTexWindow(TEX_LEFT, dx, dy + 96, true)
                                       : SlgMenu_CreateTexWindow(TEX_RIGHT, dx + 344, dy + 160, false);
    if (cursor_flag) {
        w->cursor_x_num = 1;
        w->cursor_x_max = 1;
        w->cursor_y_num = SLG_EQUIP_POS_MAX;
        w->cursor_y_max = SLG_EQUIP_POS_MAX;
        MenuWindowSetCursorOn(w, WINCUR_CURSOR);
    }
    MenuWindowSetSE(w, 1);
    return w;
}

void SlgMenu_DispEquipRemake(MenuWindowData* wd, int chara_id, int, int type) {
    if (!wd) return;
    SlgMenu_SetCharaRGBA(chara_id, wd);
    MenuWindowChildPartsFree(wd);
    MenuWindowSetTextureAuto(wd, type == SLG_EQUIP_DISP_BATTLE || type == SLG_EQUIP_DISP_MENU ? TEX_LEFT_BG : TEX_RIGHT_BG, 0,
                             0);
    if (chara_id > 0) {
        const int x = type == SLG_EQUIP_DISP_BATTLE || type == SLG_EQUIP_DISP_MENU ? 78 : 70;
        for (int pos = 0; pos < SLG_EQUIP_POS_MAX; pos++) {
            const int y = 9 + 24 * pos;
            const int item = SlgData_GetEquipItem(chara_id, pos);
            MenuWindowDataStr* s =
                item > 0 && !Hidden(item)
                    ? MenuWindowSetMessageID(wd, MSG_ITEM, SlgItem_GetItemNameID(item), static_cast<short>(x), static_cast<short>(y))
                    : MenuWindowSetMessageID(wd, MSG_COMMON, MSG_EMPTY, static_cast<short>(x), static_cast<short>(y));
            MenuWindowDataCur* c = MenuWindowCreateCursor(wd, 0, static_cast<s8>(pos), static_cast<short>(x - 2),
                                                          static_cast<short>(y - 1), 212, 24);
            c->tex_type = 2;
            if (GreyRow(chara_id, pos, item, type)) SlgMenu_SetStrGrey(s);
        }
    }
    if (type == SLG_EQUIP_DISP_STATUS) {
        MenuWindowSetTextureAuto(wd, TEX_ARROW_L, -8, 116);
        MenuWindowSetTextureAuto(wd, TEX_ARROW_R, 280, 116);
    }
}
