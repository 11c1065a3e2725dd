/*
 * Works out from which side a source unit catches its target, and whether an element favours a
 * unit. The flank half looks for a row or column shared by cells of the two footprints, then sets
 * that direction against the target's facing. The element half first asks whether the unit carries
 * an element through its model or a status, falls back to the ground under its footprint, and
 * rates the result against the unit's own element. Nothing is cached here, so an answer holds
 * until a unit moves, turns or changes status.
 */
#include "src/game/slg/slg_unit_catch.h"

#include <cstdlib>

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"

namespace {

// Sizes both adverse_atr and the per-element counters, so an index into either has to stay below
// 12.
constexpr int ATTRIBUTE_COUNT_NUM = 12;
constexpr int TYPE_FLAG_AIR = 0x2000;

// The element unfavourable for each own element.
const s8 adverse_atr[ATTRIBUTE_COUNT_NUM] = {0, 5, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0};

// Monster models that carry an element with them, and the magic they leave.
struct ModelAtr {
    int model;
    int attribute;
    int dead_magic;
};
const ModelAtr model_atr[] = {
    {165, SLGGRID_ATTRIBUTE_TYPE_WIND, 186},    {166, SLGGRID_ATTRIBUTE_TYPE_EARTH, 185},
    {167, SLGGRID_ATTRIBUTE_TYPE_THUNDER, 184}, {168, SLGGRID_ATTRIBUTE_TYPE_FIRE, 182},
    {207, SLGGRID_ATTRIBUTE_TYPE_WATER, 183},
};

// Element bodies in the order they are tested.
const struct {
    u64 status;
    int attribute;
} body_atr[] = {
    {SLG_STATUS_BODY_FIRE, SLGGRID_ATTRIBUTE_TYPE_FIRE},
    {SLG_STATUS_BODY_WATER, SLGGRID_ATTRIBUTE_TYPE_WATER},
    {SLG_STATUS_BODY_WIND, SLGGRID_ATTRIBUTE_TYPE_WIND},
    {SLG_STATUS_BODY_THUNDER, SLGGRID_ATTRIBUTE_TYPE_THUNDER},
    {SLG_STATUS_BODY_EARTH, SLGGRID_ATTRIBUTE_TYPE_EARTH},
};

// Searches by the present model of the unit's character 0. The result points into the static
// table, so callers don't free it; an unlisted model gives nullptr.
const ModelAtr* ModelEntry(int unit_index) {
    const int model = SlgData_GetModelIDNow(SlgUnit_GetCharaID(unit_index, 0));
    for (const ModelAtr& m : model_atr)
        if (m.model == model) return &m;
    return nullptr;
}

int OwnAttribute(int unit_index) { return SlgData_GetHaveAttribute(SlgUnit_GetCharaID(unit_index, 0)); }

int Reverse(int dir) {
    switch (dir) {
    case SLG_DIR_NORTH: return SLG_DIR_SOUTH;
    case SLG_DIR_SOUTH: return SLG_DIR_NORTH;
    case SLG_DIR_WEST: return SLG_DIR_EAST;
    case SLG_DIR_EAST: return SLG_DIR_WEST;
    default: return SLG_DIR_INVALID;
    }
}

// Direction from source to target; not strict, the larger offset decides.
int get_catch_dir(const SLGGRID_POS* source_gpos, const SLGGRID_POS* target_gpos, int is_strict) {
    int dv = static_cast<s8>(target_gpos->v - source_gpos->v);
    int dh = static_cast<s8>(target_gpos->h - source_gpos->h);
    if (!is_strict) {
        // The smaller offset is dropped: dv -3 with dh 1 becomes a plain north. Equal offsets such
        // as 2 and 2 both survive and end as SLG_DIR_INVALID below.
        if (std::abs(dh) < std::abs(dv))
            dh = 0;
        else if (std::abs(dv) < std::abs(dh))
            dv = 0;
    }
    if (dv != 0) {
        // In strict mode a pair of cells sharing neither row nor column ends here, which tells
        // SlgUnit_GetCatchTypeByPos to try its next pair.
        if (dh != 0) return SLG_DIR_INVALID;
        return dv < 0 ? SLG_DIR_NORTH : SLG_DIR_SOUTH;
    }
    return dh > 0 ? SLG_DIR_EAST : SLG_DIR_WEST;
}

}  // namespace

// Compares the two base cells in the loose mode, so footprints play no part; an exact diagonal has
// no direction.
int SlgUnit_GetCatchDir(int source_index, int target_index) {
    const SLGUNIT_WORK* s = SlgUnit_GetUnitWork(source_index);
    const SLGUNIT_WORK* t = SlgUnit_GetUnitWork(target_index);
    if (!s || !t) return SLG_DIR_INVALID;
    return get_catch_dir(&s->gpos, &t->gpos, 0);
}

int SlgUnit_GetCatchType(int source_index, int target_index) {
    const SLGUNIT_WORK* s = SlgUnit_GetUnitWork(source_index);
    const SLGUNIT_WORK* t = SlgUnit_GetUnitWork(target_index);
    if (!s || !t) return SLG_CATCH_INVALID;
    return SlgUnit_GetCatchTypeByPos(source_index, target_index, &s->gpos, &t->gpos, t->dir);
}

int SlgUnit_GetCatchTypeByPos(int source_index, int target_index, const SLGGRID_POS* source_gpos,
                              const SLGGRID_POS* target_gpos, int target_dir) {
    if (!source_gpos || !target_gpos) return SLG_CATCH_INVALID;
    // A target without a usable facing counts as caught from behind wherever the source stands,
    // and target_dir is not looked at.
    if (SlgData_IsInvalidDir(SlgUnit_GetCharaID(target_index, 0))) return SLG_CATCH_BACK;
    const SLGUNIT_AREA* sa = SlgUnit_GetUnitAreaDataFromIndex(source_index);
    const SLGUNIT_AREA* ta = SlgUnit_GetUnitAreaDataFromIndex(target_index);
    int dir = SLG_DIR_INVALID;
    if (sa && ta && sa->grid_nums > 0) {
        // Tries each source cell against each target cell and stops at the first aligned pair.
        // With a source cell at (0,0) and a target based at (2,1) that also holds offset (0,-1),
        // the cell (2,0) lines up and gives south, though the bases are diagonal.
        for (int i = 0; i < sa->grid_nums && dir == SLG_DIR_INVALID; i++) {
            const SLGGRID_POS sp = {static_cast<s8>(source_gpos->v + sa->gpos[i].v),
                                    static_cast<s8>(source_gpos->h + sa->gpos[i].h)};
            for (int j = 0; j < ta->grid_nums && dir == SLG_DIR_INVALID; j++) {
                const SLGGRID_POS tp = {static_cast<s8>(target_gpos->v + ta->gpos[j].v),
                                        static_cast<s8>(target_gpos->h + ta->gpos[j].h)};
                dir = get_catch_dir(&sp, &tp, 1);
            }
        }
    }
    if (dir != SLG_DIR_INVALID) {
        // Has to come before the comparisons: a facing outside 0 to 3 would match neither of them
        // and pass as a side catch.
        if (target_dir < 0 || target_dir > 3) return SLG_CATCH_INVALID;
        // dir runs from source to target, so a target facing the opposite way looks at the source.
        // Source at v 5 and target at v 3 in one column give north; a target facing south is then
        // caught in front, one facing north from behind.
        if (target_dir == Reverse(dir)) return SLG_CATCH_FRONT;
        if (target_dir == dir) return SLG_CATCH_BACK;
        return SLG_CATCH_SIDE;
    }
    // No cells line up, so the base cells decide along the axis the target faces. For a target
    // facing north, dv > 0 puts the source on the north side of it, which is its front half.
    const int dv = target_gpos->v - source_gpos->v;
    const int dh = target_gpos->h - source_gpos->h;
    switch (target_dir) {
    case SLG_DIR_NORTH: return dv > 0 ? SLG_CATCH_FRONT_SIDE : SLG_CATCH_BACK_SIDE;
    case SLG_DIR_SOUTH: return dv > 0 ? SLG_CATCH_BACK_SIDE : SLG_CATCH_FRONT_SIDE;
    case SLG_DIR_WEST: return dh > 0 ? SLG_CATCH_FRONT_SIDE : SLG_CATCH_BACK_SIDE;
    case SLG_DIR_EAST: return dh > 0 ? SLG_CATCH_BACK_SIDE : SLG_CATCH_FRONT_SIDE;
    default: return SLG_CATCH_INVALID;
    }
}

int SlgUnit_GetAttributeAdvantage(int have_attribute, int attribute) {
    if (have_attribute <= 0 || have_attribute >= SLGGRID_ATTRIBUTE_TYPE_NUM) return SU_GATR_TYPE_NONE;
    if (have_attribute == attribute) return SU_GATR_TYPE_GOOD;
    // The first five elements form a ring in which each one's adverse element is the number before
    // it, and 1 wraps round to 5. Own element 3 is thus good with 3, bad with 2 and neutral to 1,
    // 4 and 5.
    if (adverse_atr[have_attribute] == attribute) return SU_GATR_TYPE_BAD;
    return SU_GATR_TYPE_NONE;
}

int SlgUnit_GetUnitAttributeType(int unit_index, int attribute) {
    if (SlgUnit_IsAirUnit(unit_index)) return SU_GATR_TYPE_NONE;
    return SlgUnit_GetAttributeAdvantage(OwnAttribute(unit_index), attribute);
}

int SlgUnit_GetGridAttributeType(int unit_index, const SLGGRID_POS* gpos) {
    if (SlgUnit_IsAirUnit(unit_index)) return SU_GATR_TYPE_NONE;
    return SlgUnit_GetGridAttributeTypeIgnoreAir(unit_index, gpos);
}

int SlgUnit_GetGridAttributeTypeIgnoreAir(int unit_index, const SLGGRID_POS* gpos) {
    // A carried element hides the ground: a unit with SLG_STATUS_BODY_FIRE is rated against fire
    // even when it stands on water cells.
    int e = SlgUnit_GetAutoChangeAttribute(unit_index);
    if (e == 0) e = SlgUnit_GetUnitGridAttribute(unit_index, gpos);
    return SlgUnit_GetAttributeAdvantage(OwnAttribute(unit_index), e);
}

int SlgUnit_GetUnitGridAttribute(int unit_index, const SLGGRID_POS* gpos) {
    int count[ATTRIBUTE_COUNT_NUM] = {};
    const SLGUNIT_AREA* a = SlgUnit_GetUnitAreaDataFromIndex(unit_index);
    if (a && gpos) {
        for (int i = 0; i < a->grid_nums; i++) {
            const SLGGRID_POS p = {static_cast<s8>(gpos->v + a->gpos[i].v), static_cast<s8>(gpos->h + a->gpos[i].h)};
            const int e = SlgGrid_GetGridAttribute(&p);
            // Stored attributes come from map data and suspend copies: count
            // only the values the table has room for.
            if (e >= 0 && e < ATTRIBUTE_COUNT_NUM) count[e]++;
        }
    }
    const int own = OwnAttribute(unit_index);
    int best = 0, result = 0;
    for (int e = 1; e < ATTRIBUTE_COUNT_NUM; e++) {
        // Cells that are neither good nor bad for the unit don't compete, so one good cell
        // outweighs several neutral ones.
        if (SlgUnit_GetAttributeAdvantage(own, e) == SU_GATR_TYPE_NONE) continue;
        // For own element 1, three cells of 1 and two of 5 give 1. Two of each set the result to 1
        // first, and the tie at 5 then clears it to 0.
        if (count[e] > best) {
            best = count[e];
            result = e;
        } else if (count[e] == best) {
            result = 0;
        }
    }
    return result;
}

int SlgUnit_GetAutoChangeAttribute(int unit_index) {
    // The model table wins over the body statuses, and among several statuses the first in
    // body_atr order counts.
    if (const ModelAtr* m = ModelEntry(unit_index)) return m->attribute;
    for (const auto& b : body_atr)
        if (SlgUnit_CheckStatus(unit_index, b.status)) return b.attribute;
    return 0;
}

int SlgUnit_IsAirUnit(int unit_index) {
    // A unit riding an owl is in the air whatever the type flags of its own character say.
    if (SlgRide_GetRideType(unit_index) == SRIDE_TYPE_OWL) return 1;
    return SlgData_CheckTypeFlag(SlgUnit_GetCharaID(unit_index, 0), TYPE_FLAG_AIR) ? 1 : 0;
}

int SlgUnit_GetMagicAttributeValue(int unit_index, int attribute, int is_defense) {
    if (!is_defense) return 100;
    // The attacking side is fixed at 100; on defence a resist of 0 gives 50 and a resist of 20
    // gives 100.
    return (5 * SlgData_GetMagicResist(SlgUnit_GetCharaID(unit_index, 0), attribute) + 100) / 2;
}

int SlgUnit_GetDeadMagicID(int unit_index) {
    // A model outside the table leaves no magic, reported as 0; model 168, for one, gives 182.
    const ModelAtr* m = ModelEntry(unit_index);
    return m ? m->dead_magic : 0;
}
