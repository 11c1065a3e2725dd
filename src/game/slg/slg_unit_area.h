// Unit sizes and the areas a unit holds: the footprint table of the three
// unit sizes, bordering units and rune base cells; the switches that build,
// show and drop a unit's move, attack, rune, unite and talk areas, the
// cursor limits and first cursor positions that go with them, and the
// queries for the units standing in an area.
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

// Area display: 0 drops the area, nonzero builds it when none is held.
void SlgUnit_MoveAreaDispSwitch(int index, int onoff);
void SlgUnit_MoveAreaDispSwitch_ForRemove(int index, int onoff, int move_power);
void SlgUnit_MoveAreaDispSwitchMain(int index, int onoff, int move_power);
void SlgUnit_AttackAreaDispSwitch(int index, int onoff);
void SlgUnit_AttackAreaDispSwitchForPlay(int index, int onoff);
void SlgUnit_AttackAreaDispSwitchForAI(int source_index, int target_index, int onoff);
void SlgUnit_AttackAreaDispSwitchForAIByDir(int source_index, int dir, int onoff);
void SlgUnit_AttackAreaFollowCursorSwitch(int index, int onoff);
void SlgUnit_MagicUseAreaDispSwitch(int index, int magic_id, int onoff);
void SlgUnit_MagicEffectAreaDispSwitch(int index, int magic_id, int magic_dir, int onoff);
void SlgUnit_MagicEfctAreaFollowCursorSwitch(int index, int onoff);
void SlgUnit_MagicAreaChantModeSwitch(int index, int magic_id, int onoff);
void SlgUnit_UniteBootAreaDispSwitch(int index, int onoff);
void SlgUnit_UniteUseAreaDispSwitch(int unit_index, int unite_id, int onoff);
void SlgUnit_UniteEffectAreaDispSwitch(int unit_index, int unite_id, int dir, int onoff);
int SlgUnit_GetUniteEffectAreaGridNums(int unit_index, int unite_id, int dir);
void SlgUnit_TalkAreaDispSwitch(int unit_index, int onoff);
SLGGRID_AREAINFO* SlgUnit_GetMoveAreaInfo(int index);
SLGGRID_AREAINFO* SlgUnit_GetAttackAreaInfo(int index);

// Cursor limits (0 resets the cursor's offset mode and limit).
void SlgUnit_SetCursorLimitAttackArea(int unit_index, int onoff);
void SlgUnit_SetCursorLimitMagicUseArea(int unit_index, int magic_id, int onoff);
void SlgUnit_SetCursorLimitMagicEfctArea(int unit_index, int magic_id, int onoff);
void SlgUnit_SetCursorLimitUniteUseArea(int unit_index, int unite_id, int onoff);
void SlgUnit_SetCursorLimitUniteEfctArea(int unit_index, int unite_id, int onoff);

// First cursor positions.
void SlgUnit_SetAttackCursorInitPos(int unit_index);
void SlgUnit_SetMagicCursorInitPos(int unit_index, int magic_id);
void SlgUnit_SetUniteCursorInitPos(int unit_index, int unite_id);
// Points the offset cursor at the side of the best target of `unit_table`.
int SlgUnit_SetAttackAutoCursorMain(int unit_index, const int* unit_table, int unit_nums);

// Units in areas; `unit_table` has room for 79. check_type: 1 partners of
// the unit only, 2 non-partners only, else every unit.
int SlgUnit_GetAttackAreaUnit(int unit_index, const SLGGRID_POS* base_gpos, int* unit_table, int check_type);
int SlgUnit_GetAreaUnit(int unit_index, const SLGGRID_AREAINFO* area, int* unit_table, int check_type);
int SlgUnit_EfctAreaUnitCheck(int unit_index, int unite_id, int type);
int SlgUnit_IsUnitInArea(int unit_index, int type, int magic_id);
