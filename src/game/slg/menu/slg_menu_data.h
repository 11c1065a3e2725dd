// Party menu data: the menu character list every party menu reads (built for
// the setup and party menus, hunter-guild quests, waiting members, item
// selling and the smith), the rule of who may take part in battle, window
// colours by side, equipped counts, the item sack window and the yes/no
// dialogs the menus share.
#pragma once
#include "src/game/menu/menu_window.h"

constexpr int SLG_MENU_CHARA_MAX = 143;

// Entry index's character id and flag; 0 for an index outside the list.
int SlgMenu_GetCharaData(int index);
int SlgMenu_GetCharaDataFlag(int index);
int SlgMenu_GetCharaMax();

// Builders: each empties the list first.
void slg_menu_data_init();
void slg_menu_hunterquest_init();
void slg_menu_taikimember_init();
void slg_menu_data_itemsell_init();
void slg_menu_smith_init();
// Characters on the battle map first, both groups in their previous order.
void slg_menu_taikimember_sort_active();

// 1 when the character may take part in battle.
int SlgMenu_CheckJoinBattle(int chara_id_);
// 1 for a positive id held by a unit that is not a character (a monster).
int SlgMenu_IsMonsterID(int chara_id);
// Colours the window by the side of the unit holding the character.
void SlgMenu_SetCharaRGBA(int chara_id, MenuWindowData* wd);
// Equipment slots (rune positions for a rune sphere) across the party that
// hold the item.
int SlgMenu_GetEquipItemNum(int item_id);
int SlgMenu_GetEquipRuneNum(int rune_id);

// The item sack list: type 0 every stack, 1 rune spheres only.
MenuWindowData* SlgMenu_FukuroInit(int type);
MenuWindowData* SlgMenu_FukuroRemake(MenuWindowData* item_w, int type);
// Yes/no dialogs (left button 1, right 2; they open on the right one): a
// message of up to three lines, of one line, or of two lines with an item's
// name.
MenuWindowData* SlgMenu_DialogInit(int msg_data, int msg_id);
MenuWindowData* SlgMenu_DialogInit2(int msg_data, int msg_id);
MenuWindowData* SlgMenu_DialogDropInit(int msg_data, int msg_id, int item_id);
// The two button plates for the current cursor column.
MenuWindowData* SlgMenu_DialogRemake(MenuWindowData* wd);
