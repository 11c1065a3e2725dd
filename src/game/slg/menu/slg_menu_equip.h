// Equipment menus: the equipment window of a character's ten positions in
// its five variants, the equipment menu with the parameter comparison and
// the recommended equipment, the camp's party equipment screen, the battle's
// choice of an equipped item, and the removal of all equipment.
#pragma once
#include "src/game/menu/menu_window.h"
#include "zu/zu_types.h"

constexpr int SLG_EQUIP_POS_MAX = 10;

// Variants of the equipment window.
enum {
    SLG_EQUIP_DISP_BATTLE = 0,
    SLG_EQUIP_DISP_STATUS = 1,
    SLG_EQUIP_DISP_MENU = 2,
    SLG_EQUIP_DISP_PLAIN = 3,
    SLG_EQUIP_DISP_SELL = 4,
};


enum {
    SLG_DIALOG_MENU_EQUIP_EQUIP = 0,
    SLG_DIALOG_MENU_EQUIP_REMOVE = 1,
};

enum {
    SLGMENU_SELECTEQUIPITEM_STEP_INIT = 0,
    SLGMENU_SELECTEQUIPITEM_STEP_OPEN = 1,
    SLGMENU_SELECTEQUIPITEM_STEP_SELECT = 2,
    SLGMENU_SELECTEQUIPITEM_STEP_CLOSE = 3,
    SLGMENU_SELECTEQUIPITEM_STEP_END = 4,
};

struct _SlgMenu_SelectEquipItem_Data {
    MenuWindowData* menu_item;
    int item_id;     // in the highlighted position
    int return_id;   // the choice, -1 before one and after cancel
    int chara_id;
    short step;
    short cursor_no;   // the highlighted position
};

// Takes off all of a character's equipment into the item sack; items whose
// stack is full stay equipped.
void SlgMenu_EquipAllRemove(int chara_id);

MenuWindowData* SlgMenu_DispEquipInit(int dx, int dy, int cursor_flag, int type);
void SlgMenu_DispEquipRemake(MenuWindowData* wd, int chara_id, int cursor_flag, int type);

// The battle's choice of an equipped item to use.
int SlgMenu_SelectEquipItem_Init(int chara_id);
// 1 once slid in.
int SlgMenu_SelectEquipItem_Open();
// 0 while undecided, the chosen item, -1 when cancelled.
int SlgMenu_SelectEquipItem();
int SlgMenu_SelectEquipItem_GetItemID();
int SlgMenu_SelectEquipItem_GetCursorNo();
// 1 once slid out.
int SlgMenu_SelectEquipItem_Close();
// Slides out and frees the window: the choice on that frame, 0 before.
int SlgMenu_SelectEquipItem_Quit();

// Recommended equipment of positions 0 and 1: the wearable sack item with
// the best defence bonus (not below 0; ties to the higher item id).
void SlgCamp_EquipOsusume(int chara_id);
MenuWindowData* SlgCamp_PartyEquip_OsusumeInit(int dx, int dy);
// The equip/remove window of a position.
MenuWindowData* SlgMenu_EquipMenuInit(int chara_id, int no);
void SlgMenu_EquipMenuRemake(MenuWindowData* wd, int chara_id, int no);
// The sack items that fit a position; Remake gives the number of stacks.
MenuWindowData* SlgCamp_ItemListInit(int chara_id, int equip_pos);
int SlgCamp_ItemListRemake(MenuWindowData* item_w, int chara_id, int equip_pos);
// One frame of a character's equipment menu; 1 on the frame it has closed.
int SlgMenu_Equip(int chara_id, int dx, int dy);
// One frame of the camp's party equipment screen; 1 once closed.
int SlgCamp_PartyEquip();
