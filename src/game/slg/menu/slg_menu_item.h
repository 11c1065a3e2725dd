// Item lists: filtered views of the item sack (stacks that fit an equipment
// slot; all stacks or rune spheres only) and the battle's item bag, a
// scrolling list of the sack from which the player picks an item to use.
#pragma once
#include "src/game/menu/menu_window.h"
#include "src/game/slg/sys/slg_savedata.h"

// Walks in sack order; item_no counts from 0; null past the end.
SlgItemObject* SlgMenu_GetItemSackInfo_Equip(int equip_pos, int item_no);
int SlgMenu_GetItemStackNum_Equip(int equip_pos);
// Type 0 every stack, type 1 rune spheres only; other types none.
SlgItemObject* SlgMenu_GetItemSackInfo_Assort(int type, int item_no);
int SlgMenu_GetItemStackNum_Assort(int type);

enum {
    SLGMENU_SELECTITEMFUKURO_STEP_INIT = 0,
    SLGMENU_SELECTITEMFUKURO_STEP_OPEN = 1,
    SLGMENU_SELECTITEMFUKURO_STEP_SELECT = 2,
    SLGMENU_SELECTITEMFUKURO_STEP_CLOSE = 3,
    SLGMENU_SELECTITEMFUKURO_STEP_END = 4,
};

struct _SlgMenu_SelectItemFukuro_Data {
    MenuWindowData* menu_item;
    int item_id;     // of the highlighted stack, 0 on an empty row
    int return_id;   // the choice, -1 before one and after cancel
    short step;
    short cursor_no;   // sack index of the highlighted row
};

MenuWindowData* SlgMenu_ItemListInit();
// Refills the list; the number of stacks in the sack.
int SlgMenu_ItemListRemake(MenuWindowData* item_w);
int SlgMenu_SelectItemFukuro_Init();
// 1 once slid in.
int SlgMenu_SelectItemFukuro_Open();
// 0 while undecided, the chosen item id, or -1 when cancelled.
int SlgMenu_SelectItemFukuro();
int SlgMenu_SelectItemFukuro_GetItemID();
// 1 once slid out.
int SlgMenu_SelectItemFukuro_Close();
// Slides out and frees the list: the choice on that frame, 0 before.
int SlgMenu_SelectItemFukuro_Quit();

// The answer of a battle item choice to one frame's input: on confirm the
// item when it has a use record (confirm sound), else 0 (error sound); -1 on
// cancel (cancel sound); 0 without input. Confirm and cancel set *return_id.
int SlgMenu_ItemChoiceAnswer(MenuWindowData* w, int result, int item_id, int* return_id);

// Shared by the item lists of the menus: one row of a stack (its name at
// (16, 17 + 24 row) and its count of `figure` figures at (320, 20 + 24 row),
// in the unavailable colour when `grey`), and the scroll markers of a list
// of ten rows.
void SlgMenu_ItemListSetRow(MenuWindowData* w, int row, int item_id, int num, int figure, bool grey);
void SlgMenu_ItemListSetCell(MenuWindowData* w, int row);
void SlgMenu_ItemListSetMarkers(MenuWindowData* w);
void SlgMenu_ItemListSetGrid(MenuWindowData* w, int stacks);
