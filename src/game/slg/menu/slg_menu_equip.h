// Equipment menus: the equipment window of a character's ten positions in
// its five variants, the equipment menu with the parameter comparison and
// the recommended equipment, the camp's party equipment screen, the battle's
// choice of an equipped item, and the removal of all equipment.
#pragma once
#include "src/game/menu/menu_window.h"

constexpr int SLG_EQUIP_POS_MAX = 10;

// Variants of the equipment window.
enum {
    SLG_EQUIP_DISP_BATTLE = 0,
    SLG_EQUIP_DISP_STATUS = 1,
    SLG_EQUIP_DISP_MENU = 2,
    SLG_EQUIP_DISP_PLAIN = 3,
    SLG_EQUIP_DISP_SELL = 4,
};

// Takes off all of a character's equipment into the item sack; items whose
// stack is full stay equipped.
void SlgMenu_EquipAllRemove(int chara_id);

MenuWindowData* SlgMenu_DispEquipInit(int dx, int dy, int cursor_flag, int type);
void SlgMenu_DispEquipRemake(MenuWindowData* wd, int chara_id, int cursor_flag, int type);
