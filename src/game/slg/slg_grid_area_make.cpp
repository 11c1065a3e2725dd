/*
 * Builds areas for movement, attacks, magic, unite attacks and stage cells. A builder claims a
 * blank slot, fills its list from a shape, a calculation or a grid scan, sets display fields and
 * hands the slot to the caller, who must give it back; null means no slot was free or, for the
 * limited move area, nothing was left. An empty list is otherwise a normal result. The unite use
 * area is the most involved: it first marks cells that complete a formation, then moves the unit
 * onto them for a trial and puts it back.
 */
#include "src/game/slg/slg_grid_area_make.h"

#include <cstring>

#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_stage_data.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_movecost.h"
#include "src/game/slg/slg_unite.h"
#include "src/game/slg/sys/slg_magic.h"
#include "zu/sys/zu_memory.h"

namespace {

// Used with `<`, for height differences and for the distance test on gates alike: 2 passes, 3 does
// not.
constexpr int HEIGHT_LIMIT = 3;
constexpr int SPOBJ_GATE = 4;
constexpr int UNITE_SLOTS = 4;
constexpr int BOOT_POS_BASE = 3, BOOT_POS_ATTACK_AREA = 4;

inline SLGGRID_POS Add(SLGGRID_POS a, SLGGRID_POS b) {
    return {static_cast<s8>(a.v + b.v), static_cast<s8>(a.h + b.h)};
}
// The cast turns negative coordinates into values from 128 up (-1 becomes 255), so one comparison
// covers both ends as long as SLGGRID_NUM is at most 128.
inline bool OnGrid(const SLGGRID_POS& p) {
    return static_cast<u8>(p.v) < SLGGRID_NUM && static_cast<u8>(p.h) < SLGGRID_NUM;
}

// Cells beyond the list's capacity are dropped without notice, so callers need no bounds check of
// their own.
void Append(SLGGRID_AREAINFO* area, SLGGRID_POS p) {
    if (area->pos_nums < SLGGRID_AREA_POS_MAX) area->pos[area->pos_nums++] = p;
}

// Calculation maps that only outline the area: 0 on listed cells, -1 else.
void OutlineCostMap(SLGGRID_AREAINFO* area) {
    // Run this after the list is filled, since later cells would not reach the map.
    SlgGrid_AddCalcMap(area);
    std::memset(area->cost_map, -1, SLGGRID_NUM * SLGGRID_NUM);
    // List entries may lie off the grid, and an unchecked one would write outside the map.
    for (int i = 0; i < area->pos_nums; i++)
        if (OnGrid(area->pos[i])) area->cost_map[area->pos[i].v * SLGGRID_NUM + area->pos[i].h] = 0;
}

// The maps are attached before SlgGrid_MakeMoveAreaMain gets the area, and its result is passed on
// unchanged. An index of -1 stands for no particular unit.
SLGGRID_AREAINFO* MoveArea(int unit_index, const SLGGRID_POS* pos, int move_power) {
    SLGGRID_AREAINFO* area = SlgGrid_GetBlankAreaInfo();
    if (!area) return nullptr;
    SlgGrid_AddCalcMap(area);
    return SlgGrid_MakeMoveAreaMain(unit_index, area, pos, move_power, 0);
}

// Whether a member unit of the table stands on `p`.
bool MemberOn(const int* members, int n, SLGGRID_POS p) {
    // The `u >= 0` test keeps an empty cell from ever matching a table entry.
    const int u = SlgUnit_GetUnitIndex(&p);
    for (int i = 0; i < n; i++)
        if (u >= 0 && members[i] == u) return true;
    return false;
}

// The units of a unite attack's joining characters other than `skip_a` and
// `skip_b` (characters) or `skip_unit`.
int MemberUnits(int unite_id, int skip_a, int skip_b, int skip_unit, int* members) {
    // The table must have room for SLGUNIT_MAX entries. Pass -1 for a skip that is not wanted.
    // Characters without a unit are left out, so the result can be smaller than the number of
    // joining characters.
    int n = 0;
    const int join = SlgUnite_GetJoinCharaNums(unite_id);
    for (int j = 0; j < join && n < SLGUNIT_MAX; j++) {
        const int id = SlgUnite_GetJoinCharaID(unite_id, j);
        if (id == skip_a || id == skip_b) continue;
        const int u = SlgUnit_GetUnitIndexFromCharaIDAll(id);
        if (u >= 0 && u != skip_unit) members[n++] = u;
    }
    return n;
}

}  // namespace

SLGGRID_AREAINFO* SlgGrid_MakeMoveArea(const SLGGRID_POS* pos, int move_power) {
    return MoveArea(-1, pos, move_power);
}

SLGGRID_AREAINFO* SlgGrid_MakeMoveAreaUnit(int unit_index, const SLGGRID_POS* pos, int move_power) {
    return MoveArea(unit_index, pos, move_power);
}

// Works on a copy, so the given area keeps its full list. The copy has no calculation maps. The
// limit is inclusive: with `dist` 3, a cell at distance 3 stays.
SLGGRID_AREAINFO* SlgGrid_LimitMoveArea(const SLGGRID_AREAINFO* area, const SLGGRID_POS* pos, int dist) {
    if (!area || !pos) return nullptr;
    SLGGRID_AREAINFO* out = SlgGrid_CopyAreaInfo(area);
    if (!out) return nullptr;
    int n = 0;
    for (int i = 0; i < out->pos_nums; i++)
        if (SlgGrid_GetDist(&out->pos[i], pos) <= dist) out->pos[n++] = out->pos[i];
    out->pos_nums = n;
    // SlgGrid_ResetAreaInfo could hold the slot back here, because the copy also takes over the
    // draw type.
    if (n == 0) {
        // Freed at once: an empty area has nothing to fade out.
        _reset_gridwork(out);
        return nullptr;
    }
    return out;
}

SLGGRID_AREAINFO* SlgGrid_MakeAttackArea(const SLGGRID_POS* pos, int area_type, int follow_cursor, int height_check,
                                         int draw_type) {
    SLGGRID_AREAINFO* area = SlgGrid_GetBlankAreaInfo();
    if (!area) return nullptr;
    // The two cost map types skip the height rule and get an outline map once their list is
    // complete.
    const bool cost_type = area_type == SLGGRID_AREA_TYPE_COSTMAP_A || area_type == SLGGRID_AREA_TYPE_COSTMAP_B;
    const bool height = height_check && !cost_type;
    const SLGGRID_POS b = pos ? *pos : SLGGRID_POS{0, 0};
    int n = 0;
    const SLGGRID_POS* shape = SlgGrid_GetAreaDataTopAddress(area_type, &n);
    // A following area stores the raw offsets. Grid, unit and height tests need real cells, so
    // they are left to the placed case.
    if (shape && follow_cursor) {
        for (int i = 0; i < n; i++) Append(area, shape[i]);
        area->base_pos = {0, 0};
    } else if (shape) {
        area->base_pos = b;
        const bool air = SlgGrid_IsSkyGrid(&b) != 0;
        for (int i = 0; i < n; i++) {
            const SLGGRID_POS p = Add(b, shape[i]);
            if (!SlgGrid_CheckCursorMove(&p)) continue;
            const int u = SlgUnit_GetUnitIndex(&p);
            bool keep;
            // For a gate, the rule measures the distance from the cell to the gate's own position
            // instead of the height: a cell 2 away stays, one 3 away is dropped.
            if (SlgUnit_IsValidIndex(u) && SlgUnit_GetSpecialObjType(u) == SPOBJ_GATE) {
                SLGGRID_POS own = p;
                SlgUnit_GetPos(u, &own);
                keep = !height || SlgGrid_GetDist(&p, &own) < HEIGHT_LIMIT;
            } else {
                // Height counts only when neither end is a sky cell.
                keep = !height || air || SlgGrid_IsSkyGrid(&p) || SlgGrid_GetHeightDiff(&b, &p) < HEIGHT_LIMIT;
            }
            if (keep) Append(area, p);
        }
    } else {
        // A type without shape data falls back to the usable cells next to the base in the four
        // directions.
        for (int d = 0; d < 4; d++) {
            SLGGRID_POS p;
            SlgGrid_GetDirOffsetPos(&p, &b, d);
            if (SlgGrid_CheckUse(&p)) Append(area, p);
        }
    }
    if (cost_type) OutlineCostMap(area);
    area->bFollowCursor = follow_cursor ? 1 : 0;
    area->bHeightCheck = height ? 1 : 0;
    area->draw_type = static_cast<u16>(draw_type & 15);
    return area;
}

// Lists the offsets as stored, without facing or base. Missing shape data gives an empty area, not
// null.
SLGGRID_AREAINFO* SlgGrid_MakeMagicEffectArea(int unit_index, int magic_id) {
    SLGGRID_AREAINFO* area = SlgGrid_GetBlankAreaInfo();
    if (!area) return nullptr;
    int n = 0;
    const SLGGRID_POS* shape = SlgGrid_GetAreaDataTopAddress(SlgUnit_GetMagicArea(unit_index, magic_id, 1), &n);
    for (int i = 0; shape && i < n; i++) Append(area, shape[i]);
    return area;
}

// With `info_check` the list holds grid positions already tested against cursor range, units and
// height; without it, turned offsets with no base added.
SLGGRID_AREAINFO* SlgGrid_MakeMagicEffectRotateAreaMain(int unit_index, int magic_id, int dir,
                                                        const SLGGRID_POS* base_gpos, int info_check) {
    SLGGRID_AREAINFO* area = SlgGrid_GetBlankAreaInfo();
    if (!area) return nullptr;
    const int type = SlgUnit_GetMagicArea(unit_index, magic_id, 1);
    const bool through = gSlgMagicIsThrough(magic_id) != 0;
    int n = 0;
    SLGGRID_POS* cells = info_check
                             ? SlgGrid_GetReverseAreaDataInfoCheck(type, &n, unit_index, magic_id, dir, base_gpos)
                             : SlgGrid_GetReverseAreaData(type, &n, dir);
    for (int i = 0; cells && i < n; i++) {
        Append(area, cells[i]);
        // The checked array has already been cut at the first unit, so no second stop is needed.
        if (info_check || through) continue;
        const int u = SlgUnit_GetUnitIndex(&cells[i]);
        if (u >= 0 && u < SLGUNIT_MAX) break;
    }
    SlgGrid_DestroyRotateAreaData(cells);
    area->dir = static_cast<s8>(dir);
    return area;
}

SLGGRID_AREAINFO* SlgGrid_MakeMagicEffectRotateArea(int unit_index, int magic_id, int dir) {
    return SlgGrid_MakeMagicEffectRotateAreaMain(unit_index, magic_id, dir, nullptr, 0);
}

SLGGRID_AREAINFO* SlgGrid_MakeMagicEffectRotateArea_ForDisp(int unit_index, int magic_id, int dir,
                                                            const SLGGRID_POS* base_gpos) {
    SLGGRID_AREAINFO* area = SlgGrid_MakeMagicEffectRotateAreaMain(unit_index, magic_id, dir, base_gpos, 1);
    if (!area) return nullptr;
    area->base_pos = base_gpos ? *base_gpos : SLGGRID_POS{0, 0};
    area->draw_type = SLGGRID_DRAW_TYPE_EDGE;
    return area;
}

// With `gpos` the list holds grid positions the cursor can reach; without it, the untested
// offsets.
SLGGRID_AREAINFO* SlgGrid_MakeMagicUseArea(int unit_index, int magic_id, const SLGGRID_POS* gpos, int add_calc_map) {
    SLGGRID_AREAINFO* area = SlgGrid_GetBlankAreaInfo();
    if (!area) return nullptr;
    int n = 0;
    const SLGGRID_POS* shape = SlgGrid_GetAreaDataTopAddress(SlgUnit_GetMagicArea(unit_index, magic_id, 0), &n);
    for (int i = 0; shape && i < n; i++) {
        if (!gpos) {
            Append(area, shape[i]);
            continue;
        }
        const SLGGRID_POS p = Add(*gpos, shape[i]);
        if (SlgGrid_CheckCursorMove(&p)) Append(area, p);
    }
    if (add_calc_map) OutlineCostMap(area);
    area->draw_type = SLGGRID_DRAW_TYPE_EDGE;
    return area;
}

// Asks whether the fixed formation would be complete in some facing if `unit_index` stood on
// `blank_gpos`. The other members are taken where they stand now.
int SlgGrid_UseAreaFixFormationCheck(int unit_index, int base_unit, int unite_id, int fix_formation,
                                     const SLGGRID_POS* blank_gpos) {
    if (!blank_gpos) return 0;
    int members[SLGUNIT_MAX];
    const int m = MemberUnits(unite_id, -1, -1, unit_index, members);
    SLGGRID_POS base = *blank_gpos;
    // If the unit is itself the base, the formation is anchored on the blank cell; otherwise on
    // the base unit's present position.
    if (base_unit != unit_index) SlgUnit_GetPos(base_unit, &base);
    for (int dir = 0; dir < 4; dir++) {
        int n = 0;
        SLGGRID_POS* shape = SlgGrid_GetRotateAreaData(fix_formation, &n, dir);
        if (!shape) continue;
        bool fits = true;
        // Cell 0 is not tested. With no other members found, the loop is skipped and any facing
        // with shape data fits.
        for (int k = 1; k < n && fits && m > 0; k++) {
            const SLGGRID_POS p = Add(base, shape[k]);
            // With the base at (5, 5), a shape cell (0, 1) and the blank at (5, 6), that cell
            // counts as filled by the moving unit.
            const bool blank = base_unit != unit_index && p.v == blank_gpos->v && p.h == blank_gpos->h;
            fits = blank || MemberOn(members, m, p);
        }
        SlgGrid_DestroyRotateAreaData(shape);
        if (fits) return 1;
    }
    return 0;
}

SLGGRID_AREAINFO* SlgGrid_MakeUniteUseArea(int unit_index, const SLGGRID_AREAINFO*) {
    SLGGRID_AREAINFO* area = SlgGrid_GetBlankAreaInfo();
    if (!area) return nullptr;
    // Both characters of the unit are left out of the member table, so its present cell does not
    // count as filled.
    const int c0 = SlgUnit_GetCharaID(unit_index, 0), c1 = SlgUnit_GetCharaID(unit_index, 1);
    // One mark per grid cell merges repeats, as the same cell can be found through several slots,
    // shapes, facings and members.
    s8* mark = static_cast<s8*>(zuCalloc(SLGGRID_NUM * SLGGRID_NUM, 1));
    int members[SLGUNIT_MAX];
    for (int slot = 0; slot < UNITE_SLOTS; slot++) {
        const int u = SlgUnite_GetUniteAttackID(unit_index, slot);
        if (!SlgUnite_CheckLearnFlag(u) || !SlgUnite_CheckUsableUnitePoint(u) || u == 0 ||
            !SlgUnite_CheckMemberAll(u) || !SlgUnite_CheckMemberStatus(u))
            continue;
        const int types[2] = {SlgUnite_GetFormationType(u), SlgUnite_GetSubFormationType(u)};
        const int fix_base = SlgUnite_GetFixBaseUnit(u);
        const bool fixed = fix_base >= 0 && fix_base < SLGUNIT_MAX;
        const int fix_type = fixed ? SlgUnite_GetFixFormationType(u) : -1;
        const int m = MemberUnits(u, c0, c1, -1, members);
        for (int type : types) {
            if (type < 0) continue;
            for (int dir = 0; dir < 4; dir++) {
                int n = 0;
                SLGGRID_POS* shape = SlgGrid_GetRotateAreaData(type, &n, dir);
                if (!shape) continue;
                // Each member in turn is taken as the shape's origin, since any of them may fill
                // that place.
                for (int k = 0; k < m; k++) {
                    SLGGRID_POS at = {0, 0};
                    SlgUnit_GetPos(members[k], &at);
                    int free_cells = 0;
                    SLGGRID_POS c = at;
                    for (int i = 0; i < n; i++) {
                        const SLGGRID_POS p = Add(at, shape[i]);
                        if (MemberOn(members, m, p)) continue;
                        free_cells++;
                        c = p;
                    }
                    // Exactly one gap means the unit alone is missing. For shape (0, 0), (0, 1),
                    // (0, 2) and members at (5, 5) and (5, 7), origin (5, 5) leaves just (5, 6),
                    // which is marked; origin (5, 7) leaves two gaps and is passed over.
                    if (free_cells != 1 || !OnGrid(c)) continue;
                    if (fixed && !SlgGrid_UseAreaFixFormationCheck(unit_index, fix_base, u, fix_type, &c)) continue;
                    mark[c.v * SLGGRID_NUM + c.h] = 1;
                }
                SlgGrid_DestroyRotateAreaData(shape);
            }
        }
    }
    // Each candidate is tried with the unit standing on it.
    SlgUnit_BackUpPos(unit_index);
    for (int v = 0; v < SLGGRID_NUM; v++) {
        for (int h = 0; h < SLGGRID_NUM; h++) {
            if (!mark[v * SLGGRID_NUM + h]) continue;
            const SLGGRID_POS c = {static_cast<s8>(v), static_cast<s8>(h)};
            if (!SlgGrid_IsUnitEnter(unit_index, &c)) continue;
            // Looked up before SlgUnit_SetPos puts the unit on this cell, while the index still
            // tells who stood there.
            const int other = SlgUnit_GetUnitIndex(&c);
            const bool moved_other = SlgUnit_IsValidIndex(other) && other != unit_index;
            if (moved_other) SlgUnit_BackUpPos(other);
            SlgUnit_SetPos(unit_index, &c);
            bool usable = false;
            // One usable slot is enough to list the cell.
            for (int slot = 0; slot < UNITE_SLOTS && !usable; slot++)
                usable = SlgUnite_CheckUsableUniteAttack(unit_index, slot) != 0;
            if (usable) Append(area, c);
            if (moved_other) SlgUnit_ResetPos(other);
        }
    }
    // One restore suffices for the unit, because each trial sets its position afresh. It must come
    // after the last trial, or the unit would stay on a candidate cell.
    SlgUnit_ResetPos(unit_index);
    zuFree(mark);
    return area;
}

SLGGRID_AREAINFO* SlgGrid_MakeUniteAttackEffectArea(int unit_index, int unite_id, const SLGGRID_POS*, int area_type,
                                                    int dir, int is_efct_area) {
    SLGGRID_AREAINFO* area = SlgGrid_GetBlankAreaInfo();
    if (!area) return nullptr;
    SLGGRID_POS b = {0, 0};
    // Two boot types compute their own base; the rest start from the position of the base unit for
    // this facing.
    switch (SlgUnite_GetBootPosType(unite_id)) {
    case BOOT_POS_BASE: {
        int base_dir = -1;
        SlgUnite_GetBasePos(&b, &base_dir, unite_id);
        break;
    }
    case BOOT_POS_ATTACK_AREA: SlgUnite_GetAttackAreaBasePos(&b, unite_id, dir); break;
    default: SlgUnit_GetPos(SlgUnite_GetBaseUnit(unite_id, dir), &b); break;
    }
    int n = 0;
    SLGGRID_POS* cells;
    if (is_efct_area || SlgUnite_IsUseAreaHeightCheck(unite_id)) {
        cells = SlgGrid_GetReverseAreaDataInfoCheck(area_type, &n, unit_index, SlgUnite_GetMagicID(unite_id), dir,
                                                    &b);
        // The checked array already includes the base. With base (6, 4) and offset (1, 0) it holds
        // (7, 4), and adding the base again below would give (13, 8).
        b = {0, 0};
    } else {
        cells = SlgGrid_GetReverseAreaData(area_type, &n, dir);
    }
    for (int i = 0; cells && i < n; i++) {
        const SLGGRID_POS p = Add(b, cells[i]);
        if (SlgGrid_CheckCursorMove(&p)) Append(area, p);
    }
    SlgGrid_DestroyRotateAreaData(cells);
    area->dir = static_cast<s8>(dir);
    area->draw_type = SLGGRID_DRAW_TYPE_EDGE;
    return area;
}

// Attribute 0 gives an empty area without a scan.
SLGGRID_AREAINFO* SlgGrid_MakeAttributeArea(int attribute) {
    SLGGRID_AREAINFO* area = SlgGrid_GetBlankAreaInfo();
    if (!area || attribute == 0) return area;
    const int nz = SlgGrid_GetNumsV(), nx = SlgGrid_GetNumsH();
    // Limited by both the stage size and SLGGRID_NUM, which the scan never exceeds even if the
    // stage reports more.
    for (int v = 0; v < nz && v < SLGGRID_NUM; v++) {
        for (int h = 0; h < nx && h < SLGGRID_NUM; h++) {
            const SLGGRID_POS p = {static_cast<s8>(v), static_cast<s8>(h)};
            const SLGGRID_ATR* atr = SlgGrid_GetGridAttributeInfo(&p);
            if (atr && atr->type == attribute) Append(area, p);
        }
    }
    return area;
}

SLGGRID_AREAINFO* SlgGrid_MakeGridKindArea(int type) {
    SLGGRID_AREAINFO* area = SlgGrid_GetBlankAreaInfo();
    if (!area) return nullptr;
    const int nz = SlgGrid_GetNumsV(), nx = SlgGrid_GetNumsH();
    // Here h is the outer loop, so cells are listed column by column, unlike the row order of
    // SlgGrid_MakeAttributeArea.
    for (int h = 0; h < nx && h < SLGGRID_NUM; h++) {
        for (int v = 0; v < nz && v < SLGGRID_NUM; v++) {
            const SLGGRID_POS p = {static_cast<s8>(v), static_cast<s8>(h)};
            if (SlgGrid_GetGridKind(&p) == type) Append(area, p);
        }
    }
    return area;
}

SLGGRID_AREAINFO* SlgGrid_MakeUnitSetUpArea() {
    SLGGRID_AREAINFO* area = SlgGrid_GetBlankAreaInfo();
    if (area) SlgStage_MakeUnitLayoutArea(SlgGameWork_GetStageID(), 0, area);
    return area;
}

// A null array or negative count gives an empty pointer area, and a longer list is cut to the
// capacity. The cells are copied as given, without a grid check.
SLGGRID_AREAINFO* SlgGrid_MakePointer(const SLGGRID_POS* pos_array, int num) {
    SLGGRID_AREAINFO* area = SlgGrid_GetBlankAreaInfo();
    if (!area) return nullptr;
    // The list holds at most one entry per grid cell.
    const int n = !pos_array || num < 0 ? 0 : (num > SLGGRID_AREA_POS_MAX ? SLGGRID_AREA_POS_MAX : num);
    if (n > 0) std::memcpy(area->pos, pos_array, sizeof(SLGGRID_POS) * n);
    area->pos_nums = n;
    area->draw_type = SLGGRID_DRAW_TYPE_POINT;
    return area;
}
