// Flank and element rules: from which side an attacker catches its target,
// and how a unit's own element relates to an element, including the
// element it stands on and the few kinds that carry their element along.
#pragma once
#include "src/game/slg/slg_grid.h"

enum {
    SLG_CATCH_INVALID = -1,
    SLG_CATCH_FRONT = 0,
    SLG_CATCH_SIDE = 1,
    SLG_CATCH_BACK = 2,
    SLG_CATCH_FRONT_SIDE = 3,
    SLG_CATCH_BACK_SIDE = 4,
};

// Relation of a unit's own element to an element.
enum { SU_GATR_TYPE_NONE = 0, SU_GATR_TYPE_GOOD = 1, SU_GATR_TYPE_BAD = 2 };

int SlgUnit_GetCatchDir(int source_index, int target_index);
int SlgUnit_GetCatchType(int source_index, int target_index);
int SlgUnit_GetCatchTypeByPos(int source_index, int target_index, const SLGGRID_POS* source_gpos,
                              const SLGGRID_POS* target_gpos, int target_dir);
int SlgUnit_GetAttributeAdvantage(int have_attribute, int attribute);
int SlgUnit_GetUnitAttributeType(int unit_index, int attribute);
int SlgUnit_GetGridAttributeType(int unit_index, const SLGGRID_POS* gpos);
int SlgUnit_GetGridAttributeTypeIgnoreAir(int unit_index, const SLGGRID_POS* gpos);
// The element that counts under the unit's footprint at `gpos`, 0 on a tie.
int SlgUnit_GetUnitGridAttribute(int unit_index, const SLGGRID_POS* gpos);
// The element the unit carries with it, 0 when none.
int SlgUnit_GetAutoChangeAttribute(int unit_index);
int SlgUnit_IsAirUnit(int unit_index);
int SlgUnit_GetMagicAttributeValue(int unit_index, int attribute, int is_defense);
int SlgUnit_GetDeadMagicID(int unit_index);
