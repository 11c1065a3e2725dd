// Unit sizes and the areas a unit holds: the footprint table of the three
// unit sizes, bordering units and rune base cells.
#pragma once
#include "src/game/slg/slg_grid.h"

typedef void (*CenterPosFunc)(zuFVec* dest, const SLGGRID_POS* pos, int v_offset, int h_offset);

enum { SLG_UNIT_SIZE_NORMAL = 0, SLG_UNIT_SIZE_BIG = 1, SLG_UNIT_SIZE_GATE = 2, SLG_UNIT_SIZE_NUM = 3 };

struct _SLGUNIT_AREAINFO {
    CenterPosFunc center_func;
    SLGGRID_POS offset_gpos;
    s32 grid_nums;
    SLGGRID_POS gpos[7];
    SLGGRID_POS dir_base[4];
    s32 border_nums;
    SLGGRID_POS border_pos[4][2];
};
typedef _SLGUNIT_AREAINFO SLGUNIT_AREA;

const SLGUNIT_AREA* SlgUnit_GetUnitAreaData(int unit_size);
const SLGUNIT_AREA* SlgUnit_GetUnitAreaDataFromIndex(int unit_index);
// The units bordering the unit on side `dir` (room for 2 in `dest_table`).
int SlgUnit_GetBorderUnit(int unit_index, int dir, int* dest_table);
int SlgUnit_GetMagicBasePos(int unit_index, const SLGGRID_POS* base_gpos, int dir, SLGGRID_POS* dest_gpos);

SLGGRID_AREAINFO* SlgUnit_GetMoveAreaInfo(int index);
SLGGRID_AREAINFO* SlgUnit_GetAttackAreaInfo(int index);
// Area displays of a unit (not built yet: nothing).
void SlgUnit_MoveAreaDispSwitch(int index, int onoff);
void SlgUnit_AttackAreaDispSwitch(int index, int onoff);
void SlgUnit_MagicUseAreaDispSwitch(int index, int magic_id, int onoff);
void SlgUnit_UniteUseAreaDispSwitch(int unit_index, int unite_id, int onoff);
void SlgUnit_UniteEffectAreaDispSwitch(int unit_index, int unite_id, int dir, int onoff);
