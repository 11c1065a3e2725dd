/*
 * Gives the AI its view of the battlefield: relations between units, nearest units, defence
 * extremes and the cells or units worth considering. The relation test carries most of it, since
 * the scans sort units into friends and others by it. Lists of cells and indices are borrowed from
 * fixed pools in one static work and stay taken until handed back to the matching reset function.
 * The nearest-enemy table in the same work is filled for one unit's side and then read by the
 * getters until it is filled again.
 */
#include "src/game/slg/slg_ai_util.h"

#include <cstring>

#include "src/game/slg/slg_ai_data.h"
#include "src/game/slg/slg_game_check.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_area_make.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_catch.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/sys/slg_magic.h"

namespace {

// The pools and the distance table live here for all callers. SlgAIUtil_Init clears everything at
// once, which also invalidates lists still held.
SLGAIUTIL_WORK util_work;

// Hands out the first free entry, cleared and marked as taken; null once the twelve entries are in
// use.
SLGAIUTIL_GRIDLIST* _get_blank_gridwork() {
    for (SLGAIUTIL_GRIDLIST& g : util_work.gwork) {
        if (g.be) continue;
        std::memset(&g, 0, sizeof g);
        g.be = 1;
        return &g;
    }
    return nullptr;
}

SLGAIUTIL_INDEXLIST* _get_blank_indexwork() {
    for (SLGAIUTIL_INDEXLIST& l : util_work.iwork) {
        if (l.be) continue;
        std::memset(&l, 0, sizeof l);
        l.be = 1;
        return &l;
    }
    return nullptr;
}

// Only the mark and the count are reset. The old cells stay in memory until the entry is handed
// out again, so a list must not be read after its reset.
void _reset_gridwork(SLGAIUTIL_GRIDLIST* g) {
    g->be = 0;
    g->pos_nums = 0;
}

void _reset_indexwork(SLGAIUTIL_INDEXLIST* l) {
    l->be = 0;
    l->nums = 0;
}

SLGGRID_POS PosOf(int unit) {
    SLGGRID_POS p{};
    SlgUnit_GetPos(unit, &p);
    return p;
}

// Nearest scanned unit of the wanted relation (friends or not) to `pos`.
int NearDist(int unit_index, const SLGGRID_POS* pos, int* target_index, bool friends) {
    // The strict comparison below lets the lowest index win a tie. With nobody found the distance
    // is 9999 and the target -1. A search for non-friends also accepts units without a relation.
    int best = 9999, found = -1;
    for (int u = 0; u < SLG_AI_UNIT_SCAN_NUM; u++) {
        if (!SlgAIUtil_IsScanUnit(u) || (SlgAIUtil_IsFriendRelation(unit_index, u) != 0) != friends) continue;
        const SLGGRID_POS at = PosOf(u);
        const int d = SlgGrid_GetDist(pos, &at);
        if (d < best) {
            best = d;
            found = u;
        }
    }
    if (target_index) *target_index = found;
    return best;
}

int TotalDefense(int source_index, int* target_index, bool highest) {
    // The start values bound the search: a unit is named only if its defence beats 0 for the
    // highest or lies under 1000 for the lowest. If the best defence is 0, the highest search
    // therefore returns 0 with target -1.
    int best = highest ? 0 : 1000, found = -1;
    for (int u = 0; u < SLG_AI_UNIT_SCAN_NUM; u++) {
        if (!SlgAIUtil_IsScanUnit(u) || SlgAIUtil_IsFriendRelation(source_index, u)) continue;
        const int d = SlgUnit_GetParam(u, SLG_UNIT_PARAM_TOTAL_DEFENSE);
        if (highest ? d > best : d < best) {
            best = d;
            found = u;
        }
    }
    if (target_index) *target_index = found;
    return best;
}

// Compares addresses only and never reads through `g`, so a pointer from elsewhere can be tested.
bool IsPoolEntry(const SLGAIUTIL_GRIDLIST* g) {
    for (const SLGAIUTIL_GRIDLIST& e : util_work.gwork)
        if (&e == g) return true;
    return false;
}

// A cell of a long list is worth trying when the unit may enter it, its
// attribute does not hurt the unit, and it is every third cell or one whose
// attribute helps.
bool _eval_thin_grid(int unit_index, const SLGGRID_POS* pos, int i) {
    if (!SlgUnit_CheckEnableMove(unit_index, pos)) return false;
    const int type = SlgUnit_GetGridAttributeType(unit_index, pos);
    if (type == SU_GATR_TYPE_BAD) return false;
    // In a list of ten cells, indices 0, 3, 6 and 9 pass, and the others only if their attribute
    // helps the unit.
    return i % 3 == 0 || type == SU_GATR_TYPE_GOOD;
}

}  // namespace

void SlgAIUtil_Init() { std::memset(&util_work, 0, sizeof util_work); }
void SlgAIUtil_Quit() {}

// Player and NPC units form one side against the enemy type. Between two enemy units the AI groups
// decide: within one group they are friends only if that group cooperates, otherwise they have no
// relation; across groups the relation table is asked. A special object as target has no relation
// to anyone.
int SlgAIUtil_CheckRelation(int source_index, int target_index) {
    const int a = SlgUnit_GetUnitType(source_index), b = SlgUnit_GetUnitType(target_index);
    if (a < 0 || b < 0 || b == SLG_UNIT_TYPE_OBJ) return SLG_AI_GROUP_RELATION_NONE;
    if (a == SLG_UNIT_TYPE_FRIEND || a == SLG_UNIT_TYPE_NPC)
        return b == SLG_UNIT_TYPE_ENEMY ? SLG_AI_GROUP_RELATION_ENEMY : SLG_AI_GROUP_RELATION_FRIEND;
    if (a != SLG_UNIT_TYPE_ENEMY) return SLG_AI_GROUP_RELATION_NONE;
    if (b == SLG_UNIT_TYPE_FRIEND || b == SLG_UNIT_TYPE_NPC) return SLG_AI_GROUP_RELATION_ENEMY;
    const int ga = SlgAIData_GetGroupId(source_index), gb = SlgAIData_GetGroupId(target_index);
    if (ga == gb)
        return SlgAIData_IsGroupCooperate(ga) ? SLG_AI_GROUP_RELATION_FRIEND : SLG_AI_GROUP_RELATION_NONE;
    return SlgAIData_GetGroupRelation(ga, gb);
}

int SlgAIUtil_IsFriendRelation(int source_index, int target_index) {
    return SlgAIUtil_CheckRelation(source_index, target_index) == SLG_AI_GROUP_RELATION_FRIEND;
}

int SlgAIUtil_IsScanUnit(int unit_index) {
    if (!SlgUnit_GetUnitWork(unit_index) || SlgUnit_CheckStatus(unit_index, SLG_AI_STATUS_GONE)) return 0;
    const int type = SlgUnit_GetUnitType(unit_index);
    return type != SLG_UNIT_TYPE_OBJ && type != SLG_UNIT_TYPE_DUMMY;
}

int SlgAIUtil_CalcNearEnemyDist(int unit_index, const SLGGRID_POS* pos, int* target_index) {
    return NearDist(unit_index, pos, target_index, false);
}

int SlgAIUtil_CalcNearFriendDist(int unit_index, const SLGGRID_POS* pos, int* target_index) {
    return NearDist(unit_index, pos, target_index, true);
}

// Keeps the cells from which the nearest unit of the wanted sort is at most `dist` away, in area
// order and up to the list's capacity. Without an area the result is an empty list, which still
// occupies a pool entry and needs its reset.
SLGAIUTIL_GRIDLIST* SlgAIUtil_SetGridList(int unit_index, const SLGGRID_AREAINFO* move_area, int dist, int type) {
    SLGAIUTIL_GRIDLIST* g = _get_blank_gridwork();
    if (!g || !move_area) return g;
    for (int i = 0; i < move_area->pos_nums && i < SLGAIUTIL_GRIDLIST_POS_MAX; i++) {
        const SLGGRID_POS* p = &move_area->pos[i];
        int d;
        if (type == SLG_AI_UTIL_SEARCH_ENEMY) d = SlgAIUtil_CalcNearEnemyDist(unit_index, p, nullptr);
        else if (type == SLG_AI_UTIL_SEARCH_FRIEND) d = SlgAIUtil_CalcNearFriendDist(unit_index, p, nullptr);
        else {
            const int e = SlgAIUtil_CalcNearEnemyDist(unit_index, p, nullptr);
            const int f = SlgAIUtil_CalcNearFriendDist(unit_index, p, nullptr);
            // For both sorts the closer one counts: an enemy at 6 and a friend at 2 give 2.
            d = e < f ? e : f;
        }
        if (d <= dist) g->pos[g->pos_nums++] = *p;
    }
    return g;
}

SLGAIUTIL_GRIDLIST* SlgAIUtil_CopyGridList(const SLGGRID_AREAINFO* move_area) {
    SLGAIUTIL_GRIDLIST* g = _get_blank_gridwork();
    if (!g || !move_area) return g;
    for (int i = 0; i < move_area->pos_nums && i < SLGAIUTIL_GRIDLIST_POS_MAX; i++) g->pos[g->pos_nums++] = move_area->pos[i];
    return g;
}

// Shortens a list to save evaluation work. Fewer than five cells are copied whole, and the unit's
// own cell always survives if listed, so staying put remains an option. The source list is left as
// it is and needs its own reset.
SLGAIUTIL_GRIDLIST* SlgAIUtil_ThinGridList(int unit_index, const SLGAIUTIL_GRIDLIST* grid_list) {
    SLGAIUTIL_GRIDLIST* g = _get_blank_gridwork();
    if (!g || !grid_list) return g;
    const SLGGRID_POS own = PosOf(unit_index);
    for (int i = 0; i < grid_list->pos_nums; i++) {
        const SLGGRID_POS* p = &grid_list->pos[i];
        const bool is_own = p->v == own.v && p->h == own.h;
        if (grid_list->pos_nums < 5 || is_own || _eval_thin_grid(unit_index, p, i)) g->pos[g->pos_nums++] = *p;
    }
    return g;
}

void SlgAIUtil_ResetGridList(SLGAIUTIL_GRIDLIST* grid_list) {
    if (grid_list && IsPoolEntry(grid_list)) _reset_gridwork(grid_list);
}

// Lists the units standing on the area's cells, in cell order. There is no check for duplicates or
// for the gone status: an index reported at two cells is entered twice.
SLGAIUTIL_INDEXLIST* SlgAIUtil_MakeIndexListFromArea(const SLGGRID_AREAINFO* area, const SLGGRID_POS*) {
    SLGAIUTIL_INDEXLIST* l = _get_blank_indexwork();
    if (!l || !area) return l;
    for (int i = 0; i < area->pos_nums && l->nums < SLG_AI_UNIT_SCAN_NUM; i++) {
        const int u = SlgUnit_GetUnitIndex(&area->pos[i]);
        if (u < 0 || u >= 79) continue;
        const int type = SlgUnit_GetUnitType(u);
        if (type == SLG_UNIT_TYPE_OBJ || type == SLG_UNIT_TYPE_DUMMY) continue;
        l->index[l->nums++] = u;
    }
    return l;
}

void SlgAIUtil_ResetIndexList(SLGAIUTIL_INDEXLIST* index_list) {
    for (SLGAIUTIL_INDEXLIST& e : util_work.iwork)
        if (&e == index_list) _reset_indexwork(index_list);
}

// The order of the tests is a priority: a target attribute outranks both flags, and flag 0x80
// outranks 0x40.
int SlgAIUtil_MagicEfctAreaType(int magic_id) {
    if (gSlgMagicGetTargetAttribute(magic_id, 0)) return SLG_AI_MTYPE_ATRGRID;
    if (gSlgMagicCheckFlag(magic_id, 0x80)) return SLG_AI_MTYPE_SAME_NATTACK;
    if (gSlgMagicCheckFlag(magic_id, 0x40)) return SLG_AI_MTYPE_DIR;
    return SLG_AI_MTYPE_NORMAL;
}

// Finds the size of the effect without building the area, so nothing has to be released. Normal
// and directional magic share the default branch, which takes the count from the area data.
int SlgAIUtil_MagicEfctAreaPosNum(int unit_index, int magic_id) {
    switch (SlgAIUtil_MagicEfctAreaType(magic_id)) {
    case SLG_AI_MTYPE_ATRGRID: return SlgGrid_GetGridAttributeNums(gSlgMagicGetTargetAttribute(magic_id, 0));
    case SLG_AI_MTYPE_SAME_NATTACK: return 1;
    default: {
        int n = 0;
        SlgGrid_GetAreaDataTopAddress(SlgUnit_GetMagicArea(unit_index, magic_id, 1), &n);
        return n;
    }
    }
}

// Builds an area for the normal and attribute types only. The return value is the number of
// entries written, 0 or 1, and is what SlgAIUtil_ResetMagicEfctArea expects as `num`; at 0 the
// array is untouched.
int SlgAIUtil_MakeMagicEfctArea(int unit_index, int magic_id, int area_type, SLGGRID_AREAINFO** magic_area) {
    SLGGRID_AREAINFO* a = nullptr;
    if (area_type == SLG_AI_MTYPE_NORMAL) a = SlgGrid_MakeMagicEffectArea(unit_index, magic_id);
    else if (area_type == SLG_AI_MTYPE_ATRGRID) a = SlgGrid_MakeAttributeArea(gSlgMagicGetTargetAttribute(magic_id, 0));
    if (!a) return 0;
    magic_area[0] = a;
    return 1;
}

void SlgAIUtil_ResetMagicEfctArea(int, int num, SLGGRID_AREAINFO** magic_area) {
    for (int i = 0; i < num; i++) {
        if (magic_area[i]) SlgGrid_ResetAreaInfo(magic_area[i]);
        // Cleared so that a second reset of the same array finds nothing to release.
        magic_area[i] = nullptr;
    }
}

// Fills the table for friends of `unit_index`, each measured from its own cell to its own nearest
// enemy; the other scanned units keep 100. With no enemy around, an entry becomes 9999 while the
// minimum stays at 100, because only smaller values replace it.
void SlgAIUtil_MakeNearEnemyDistList(int unit_index) {
    SLGAIUTIL_DISTLIST& l = util_work.dwork[SLGAIUTIL_DIST_NEAR_ENEMY];
    l.min_dist = 100;
    for (int u = 0; u < SLG_AI_UNIT_SCAN_NUM; u++) {
        l.dist[u] = 100;
        if (!SlgAIUtil_IsScanUnit(u) || !SlgAIUtil_IsFriendRelation(unit_index, u)) continue;
        const SLGGRID_POS at = PosOf(u);
        l.dist[u] = SlgAIUtil_CalcNearEnemyDist(u, &at, nullptr);
        if (l.dist[u] < l.min_dist) l.min_dist = l.dist[u];
    }
}

int SlgAIUtil_GetNearEnemyDist(int unit_index) {
    if (unit_index < 0 || unit_index >= SLG_AI_UNIT_SCAN_NUM) return 100;
    return util_work.dwork[SLGAIUTIL_DIST_NEAR_ENEMY].dist[unit_index];
}

int SlgAIUtil_GetMinNearEnemyDist() { return util_work.dwork[SLGAIUTIL_DIST_NEAR_ENEMY].min_dist; }

// Looks up to four characters named by the check for `result` and returns the unit nearest to
// `unit_index`, or -1. Empty entries and characters without a unit are skipped.
int SlgAIUtil_GetNearCheckTarget(int unit_index, int result) {
    const SLGGRID_POS own = PosOf(unit_index);
    int best = 10000, found = -1;
    for (int i = 0; i < 4; i++) {
        const int chara = SlgGame_GetCheckTargetChara(result, i);
        if (chara < 0) continue;
        const int u = SlgUnit_GetUnitIndexFromCharaID(chara, 0);
        if (u < 0) continue;
        const SLGGRID_POS at = PosOf(u);
        const int d = SlgGrid_GetDist(&own, &at);
        if (d < best) {
            best = d;
            found = u;
        }
    }
    return found;
}

int SlgAIUtil_GetTotalDefenseMax(int source_index, int* target_index) {
    return TotalDefense(source_index, target_index, true);
}

int SlgAIUtil_GetTotalDefenseMin(int source_index, int* target_index) {
    return TotalDefense(source_index, target_index, false);
}
