// The pre-battle set-up menu and the rules its menus share: the placement
// cells, whether another unit fits, and the swap of two party units.
#pragma once
#include "src/game/slg/slg_grid.h"

// One frame of the set-up menu; nonzero once the player has confirmed.
int SlgMenu_SetupMain();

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
