// Area builders: each takes a free area slot, fills its cells and flags for
// one of the battle's questions (where can this unit move, which cells can
// it attack, which cells does a rune reach, where may units be placed) and
// hands it to the caller, who gives it back with SlgGrid_ResetAreaInfo.
// Every builder answers null when no slot is free.
#pragma once
#include "src/game/slg/slg_grid_area.h"

// Area types whose attack shape ignores heights and carries a cost map.
constexpr int SLGGRID_AREA_TYPE_COSTMAP_A = 138;
constexpr int SLGGRID_AREA_TYPE_COSTMAP_B = 139;

SLGGRID_AREAINFO* SlgGrid_MakeMoveArea(const SLGGRID_POS* pos, int move_power);
SLGGRID_AREAINFO* SlgGrid_MakeMoveAreaUnit(int unit_index, const SLGGRID_POS* pos, int move_power);
SLGGRID_AREAINFO* SlgGrid_LimitMoveArea(const SLGGRID_AREAINFO* area, const SLGGRID_POS* pos, int dist);
SLGGRID_AREAINFO* SlgGrid_MakeAttackArea(const SLGGRID_POS* pos, int area_type, int follow_cursor, int height_check,
                                         int draw_type);
SLGGRID_AREAINFO* SlgGrid_MakeMagicEffectArea(int unit_index, int magic_id);
SLGGRID_AREAINFO* SlgGrid_MakeMagicEffectRotateAreaMain(int unit_index, int magic_id, int dir,
                                                        const SLGGRID_POS* base_gpos, int info_check);
SLGGRID_AREAINFO* SlgGrid_MakeMagicEffectRotateArea(int unit_index, int magic_id, int dir);
SLGGRID_AREAINFO* SlgGrid_MakeMagicEffectRotateArea_ForDisp(int unit_index, int magic_id, int dir,
                                                            const SLGGRID_POS* base_gpos);
SLGGRID_AREAINFO* SlgGrid_MakeMagicUseArea(int unit_index, int magic_id, const SLGGRID_POS* gpos, int add_calc_map);
SLGGRID_AREAINFO* SlgGrid_MakeUniteUseArea(int unit_index, const SLGGRID_AREAINFO* move_area);
int SlgGrid_UseAreaFixFormationCheck(int unit_index, int base_unit, int unite_id, int fix_formation,
                                     const SLGGRID_POS* blank_gpos);
SLGGRID_AREAINFO* SlgGrid_MakeUniteAttackEffectArea(int unit_index, int unite_id, const SLGGRID_POS* base_pos,
                                                    int area_type, int dir, int is_efct_area);
SLGGRID_AREAINFO* SlgGrid_MakeAttributeArea(int attribute);
SLGGRID_AREAINFO* SlgGrid_MakeGridKindArea(int type);
SLGGRID_AREAINFO* SlgGrid_MakeUnitSetUpArea();
SLGGRID_AREAINFO* SlgGrid_MakePointer(const SLGGRID_POS* pos_array, int num);
