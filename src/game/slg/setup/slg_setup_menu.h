// The pre-battle set-up menu and the rules its menus share: the placement
// cells, whether another unit fits, and the swap of two party units.
#pragma once
#include "src/game/menu/menu_window.h"
#include "src/game/slg/slg_grid.h"

// Commands of a party unit's list, in list order.
enum {
    SLG_MENU_SETUP_CHARA_POS_CHANGE = 0,
    SLG_MENU_SETUP_CHARA_MEMBER_CHANGE = 1,
    SLG_MENU_SETUP_CHARA_EQUIP_CHANGE = 2,
    SLG_MENU_SETUP_CHARA_SKILL_CHANGE = 3,
    SLG_MENU_SETUP_CHARA_RIDEON = 4,
    SLG_MENU_SETUP_CHARA_RIDEOFF = 5,
    SLG_MENU_SETUP_CHARA_REMOVE = 6,
};

// One frame of the set-up; 1 on the frame it ends and the battle may start.
// Reads the grid cursor at the start of every frame.
int SlgMenu_SetupMain();
// One frame of the set-up main menu: 0 running, 1 start the battle, -1 back
// to the map.
int SlgMenu_FormationMain();
void SlgMenu_FormationMainmenuRemake(MenuWindowData* menu_command);
// Fills the command table and list window for the unit; the command count.
int SlgMenu_CharaSetupInit(MenuWindowData* menu_command, int unit_index);
// Row texts, the ride-on row grey without a mount to take and the get-off
// row grey without a rider.
void SlgMenu_CharaSetupRemake(MenuWindowData* menu_command, int unit_index);
// How many commands the unit would get (0: no command list).
int SlgMenu_CharaSetupCheck(int unit_index);
// A framed yes/no window centred on the screen.
MenuWindowData* SlgMenu_CreateDialog(int msg_data, int msg_id, int w, int h);

// Saved character flags the setup reads: may be moved, may be replaced.
constexpr int SLG_SETUP_FLAG_MOVE = 0x20, SLG_SETUP_FLAG_CHANGE = 0x40;

// How many characters 1..142 may join the battle.
int SlgSetup_GetUnitMaxNums(int dummy);
// Swaps the places and facings of two party units; 1 done, 0 refused.
int SlgMenu_UnitExchange(int index1, int index2);
// 1 when the position is a cell of the placement area.
int SlgMenu_CheckSetupPos(const SLGGRID_POS* pos);
// 1 when a free placement cell is left or a placed character of the menu
// character list may be replaced.
int SlgSetup_CheckSetupSpace();

// The facing choice over a unit: the directional buttons of this frame,
// turned to the camera, set its facing (sound 130 each); the facing
// indicator is drawn over it.
void SlgSetup_DirInput(int unit_index);
// One frame of the equipment (skills 0) or skill menu of a character; 1 on
// the frame it ends, the status screen refreshed.
int SlgSetup_PartyMenu(int chara_id, int skills);
