// The battle's choice screens (runes and spells, items, the item bag, unite
// attacks, the status screen, ride-on, member change). Each is built by its
// _Init, slides in (_Open: nonzero when open), answers per frame (0 while
// choosing, the chosen id, -1 for cancel), slides out (_Close) and is freed
// by _Quit once closed.
#pragma once
#include "src/game/menu/menu_window.h"
#include "src/game/slg/menu/slg_menu_equip.h"
#include "src/game/slg/menu/slg_menu_member.h"
#include "src/game/slg/menu/slg_menu_rune.h"
#include "src/game/slg/menu/slg_menu_status.h"
#include "src/game/slg/menu/slg_menu_unite.h"

// Ride-on selection: the mounts a unit may take, the unit on the map showing
// the mount under the cursor while the list is open.
enum {
    SLGMENU_SELECTRIDEON_STEP_INIT = 0,
    SLGMENU_SELECTRIDEON_STEP_OPEN = 1,
    SLGMENU_SELECTRIDEON_STEP_RIDE = 2,
    SLGMENU_SELECTRIDEON_STEP_SELECT = 3,
    SLGMENU_SELECTRIDEON_STEP_CANCEL = 4,
    SLGMENU_SELECTRIDEON_STEP_CLOSE = 5,
    SLGMENU_SELECTRIDEON_STEP_END = 6,
};

struct SlgMenu_SelectRideon_Data {
    MenuWindowData* menu_item;
    int rideon_id[8];        // mounts of the list rows, in list order
    int return_id;           // the chosen mount, -1 when cancelled
    int chara_id;            // the unit's slot-0 character
    int unit_index;
    short step;
    short cursor_no;         // the row last seen
    int chara_id_sub_bk;     // the mount at opening, 0 for none
    int chara_id_sub_now;    // the mount shown on the unit now, 0 for none
    int change;              // 1 on the frame a new mount was put on
};

// How many of the six ride characters exist and may be ridden by the unit.
int SlgMenu_GetRideonNum(int unit_index);
int SlgMenu_SelectRideon_GetRCharaNo(int rchara_no);
int SlgMenu_SelectRideon_GetRCharaID(int cursor);
// The list window of the unit's mounts; null when it may ride none.
MenuWindowData* SlgMenu_DispRideonInit(int unit_index, int dx, int dy);
// 1 when a list was built, 0 when the unit can ride nothing.
int SlgMenu_SelectRideon_Init(int unit_index);
int SlgMenu_SelectRideon_Open();
// Per frame: 0 choosing, the chosen mount, -1 cancelled with the opening
// mount back on the unit.
int SlgMenu_SelectRideon();
// 1 on the frame a new mount has been put on the unit.
int SlgMenu_SelectRideon_Change();
int SlgMenu_SelectRideon_Close();
// 0 while sliding out; then frees the list and returns the choice.
int SlgMenu_SelectRideon_Quit();
