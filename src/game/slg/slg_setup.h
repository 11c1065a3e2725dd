// Unit placement: the battle step that shows the placement cells, runs the
// set-up menu until the player confirms, then records who takes part.
#pragma once
#include "src/game/slg/slg_grid.h"
#include "zu/zu_types.h"

struct SLGGRID_AREAINFO;

struct SLG_SETUP_WORK {
    struct {
        int chara_id[3];
        SLGGRID_POS gpos;
        char dir;
        char unit_type;
        u_int flag;
    } INFO[12];
    SLGGRID_AREAINFO* setup_area;   // the cells where party units may stand, null when not shown
};

// Takes the set-up work (zero-filled) from the engine heap; Quit releases it.
void SlgSetUp_Init();
void SlgSetUp_Quit();
// The placement step, once per frame; 1 in the frame placement is over.
int SlgSetUp_Exec();
// The placement area, null when none is shown.
SLGGRID_AREAINFO* SlgSetUp_GetUnitSetArea();
// The facing the stage's layout gives a placement cell, 0 when not a layout cell.
int SlgSetUp_GetDefaultDir(const SLGGRID_POS* gpos);
