// The work shared by the magic, recover and grid-change agents: list the
// unit's means, group them into passes of small effect-area work, pick the
// standing cells of each pass, then try every aim of every means of a pass
// from a slice of those cells per frame. Each agent supplies a policy with
// its own rules (which magic counts, pass size, slice size, cell search,
// aim sampling, how a candidate is filled and kept).
#pragma once
#include "src/game/slg/slg_ai_data.h"
#include "src/game/slg/slg_ai_eval.h"
#include "src/game/slg/slg_ai_util.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_area_make.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_rune.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/sys/s_main.h"

namespace slg_ai_means {

// Must match the means and grid list arrays of the work structs. One size serves both, since each
// pass takes at least one means and there can be no more passes than means.
constexpr int MEANS_MAX = 12;
// Limit on the summed effect cells of a pass; only a means that forms a pass alone may exceed it.
constexpr int PASS_CELL_BUDGET = 10;
// Sphere id given to magic that comes from an item, which has no sphere of its own.
constexpr int ITEM_SPHERE = 58;
constexpr int SP_ATTACK_SPHERE = 56;

// Wait type 3 of the current turn means a chant has run out. Without a current turn the answer is
// false.
inline bool ChantCompleted() {
    const SLG_TURN_PRIM* t = SlgTurn_GetCurrentTurn();
    return t && t->wait_type == 3;
}

// Cells of the magic's effect area data, x4 for a directional magic.
inline int PassCells(int unit, int magic, bool directional) {
    // A directional magic is tried in four directions, so 3 cells count as 12 and already exceed
    // the budget of 10.
    int n = 0;
    SlgGrid_GetAreaDataTopAddress(SlgUnit_GetMagicArea(unit, magic, 1), &n);
    return directional && gSlgMagicCheckFlag(magic, 0x40) ? n * 4 : n;
}

// Without flag 0x20 there is no limit. With it, the aimed cell must lie within the stored distance
// of the centre that the attack-area instruction set.
inline bool InAttackArea(int unit, const SLGGRID_POS& cell) {
    if (!SlgAIData_CheckFlag(unit, 0x20)) return true;
    SLGGRID_POS centre{};
    SlgAIData_GetAttackPos(unit, &centre);
    return SlgGrid_GetDist(&cell, &centre) <= SlgAIData_GetAttackArea(unit);
}

// Holds no state itself: all progress between calls lives in the policy's Work. That struct must
// offer step, means_now_id, cpos_now and cpos_next, and P gives access to the rest.
template <class P>
struct Agent {
    using Work = typename P::Work;
    using Means = typename P::Means;
    using Cand = typename P::Cand;

    static void AddMeans(int unit, Work* w, int m, int sphere, int item, int pos, int no) {
        int& num = P::MeansNum(w);
        // Magic the policy does not count is dropped, and so is anything past twelve means, so
        // spheres, being listed first, go before items.
        if (!P::Counts(m) || num >= MEANS_MAX) return;
        Means& e = P::MeansOf(w)[num++];
        // The reset matters to later stages: means_id 0 marks the entry as ungrouped for Group,
        // and area_num 0 marks its effect areas as not built for CreateList.
        e = Means{};
        e.magic_id = m;
        e.sphere_id = sphere;
        e.item_id = item;
        e.pos = pos;
        e.no = no;
        e.turn = SlgUnit_GetMagicChantTurn(unit, m);
        // Filled only for policies whose Means has this field; the others compile without it.
        if constexpr (requires { e.source_efct_type; }) e.source_efct_type = gSlgMagicGetEfctType(m, 0);
        e.area_type = SlgAIUtil_MagicEfctAreaType(m);
    }

    static void ListOrdinary(int unit, Work* w) {
        for (int i = 0; i < 3; i++) {
            const int s = SlgUnit_GetEquipSphere(unit, i);
            if (s < 0) continue;
            for (int j = 0; j < 6; j++) {
                const int m = SlgUnit_GetMagicID(unit, s, j);
                if (!m || !P::StatusAllows(unit, m) || !SlgRune_CheckUsableMagicStatus(s, m, unit)) continue;
                // Magic of sphere 56 is listed by chance: it drops out when its probability is
                // below the roll. The roll is made once per listing, so the choice holds for all
                // later slices.
                if (s == SP_ATTACK_SPHERE && SlgData_GetSPAttackProbability(SlgUnit_GetCharaID(unit, 0), j) < Rand(100))
                    continue;
                AddMeans(unit, w, m, s, -1, i, j);
            }
        }
        for (int k = 2; k < 10; k++) {
            const int item = SlgUnit_GetEquipItem(unit, k);
            if (item <= 0) continue;
            bool seen = false;
            // An item already found in an earlier position is skipped, so two of the same item
            // yield one means and do not double the work.
            for (int e = 2; e < k && !seen; e++) seen = SlgUnit_GetEquipItem(unit, e) == item;
            const SLG_ITEM_USE_DATA* use = seen ? nullptr : SlgItem_GetUseItemPointer(item);
            if (use) AddMeans(unit, w, use->magic_id, ITEM_SPHERE, item, k, 0);
        }
    }

    // Groups the means into passes; returns one more than the last pass.
    static int Group(int unit, Work* w) {
        // First fit: each pass runs over the ungrouped means in order and takes whatever still
        // fits. Counts 6, 5, 3, 12 give pass 1 = 6 + 3, pass 2 = 5 and pass 3 = 12 alone, so the
        // result is 4. With no means the result is 1.
        const int num = P::MeansNum(w);
        Means* means = P::MeansOf(w);
        int p = 1;
        for (int left = num; left > 0; p++) {
            int sum = 0, joined = 0;
            for (int i = 0; i < num; i++) {
                Means& e = means[i];
                if (e.means_id) continue;
                const int n = PassCells(unit, e.magic_id, true);
                if (n + sum <= PASS_CELL_BUDGET && joined < P::PASS_MAX) {
                    // An oversized means is accepted only as the first of its pass. This also
                    // guarantees that each pass takes something, so the outer loop ends. Its count
                    // then blocks further means with cells, and large_flg slows the pass to one
                    // standing cell per call.
                    e.large_flg = 0;
                } else if (joined == 0) {
                    e.large_flg = 1;
                } else {
                    continue;
                }
                e.means_id = p;
                sum += n;
                joined++;
                left--;
            }
        }
        return p;
    }

    static void StandingCells(int unit, Work* w, SLGGRID_AREAINFO* move_area) {
        for (int p = 1; p < P::MaxId(w); p++) {
            // One cell list serves the whole pass, so it is built for the longest reach in it: use
            // range plus effect range, or plus 1 for magic that strikes like a normal attack.
            int d = 0;
            for (int i = 0; i < P::MeansNum(w); i++) {
                const Means& e = P::MeansOf(w)[i];
                if (e.means_id != p) continue;
                const int m = e.magic_id;
                const int reach = SlgGrid_GetAreaDataMaxDist(SlgUnit_GetMagicArea(unit, m, 0)) +
                                  (P::NATTACK_REACH_1 && e.area_type == SLG_AI_MTYPE_SAME_NATTACK
                                       ? 1
                                       : SlgGrid_GetAreaDataMaxDist(SlgUnit_GetMagicArea(unit, m, 1)));
                if (reach > d) d = reach;
            }
            SLGAIUTIL_GRIDLIST* all = SlgAIUtil_SetGridList(unit, move_area, d, P::SEARCH);
            // The thinned list is kept and the full one released. A missing list stays null, which
            // CreateList treats as a pass without cells.
            P::Lists(w)[p - 1] = all ? SlgAIUtil_ThinGridList(unit, all) : nullptr;
            SlgAIUtil_ResetGridList(all);
        }
    }

    static void MeansList(int unit, Work* w, SLGGRID_AREAINFO* move_area) {
        P::MeansNum(w) = 0;
        if (!ChantCompleted()) {
            ListOrdinary(unit, w);
            P::MaxId(w) = Group(unit, w);
            StandingCells(unit, w, move_area);
            return;
        }
        // The chant completed: only the chanted magic, from the cells of this turn's area, unthinned.
        const SLGUNIT_WORK* uw = SlgUnit_GetUnitWork(unit);
        const int m = SlgTurn_GetMagicID(unit);
        // The magic comes from the turn and its sphere from the unit's chant data; item -1,
        // position 0 and slot 0 are fixed values here.
        AddMeans(unit, w, m, uw ? uw->chant_rune_id : -1, -1, 0, 0);
        // Leaves MaxId and the lists unset; Main then goes to step 2 and does not read them.
        if (P::MeansNum(w) == 0) return;
        Means& e = P::MeansOf(w)[0];
        e.means_id = 1;
        e.large_flg = PassCells(unit, m, false) > PASS_CELL_BUDGET;
        // MaxId is one more than the last pass, so 2 stands for the single pass set up here.
        P::MaxId(w) = 2;
        // Needs a list of its own, because CreateList releases it at the end of the pass while the
        // area belongs to the caller.
        P::Lists(w)[0] = SlgAIUtil_CopyGridList(move_area);
    }

    // Sorts a unit into the friend or enemy list of the candidate. An empty cell's index falls
    // outside the range and is ignored, as are units past SLG_AI_UNIT_SCAN_NUM.
    static void _check_target(int src, int t, Cand* c) {
        if (t < 0 || t >= SLGUNIT_MAX) return;
        const int type = SlgUnit_GetUnitType(t);
        if (type == SLG_UNIT_TYPE_DUMMY || type == SLG_UNIT_TYPE_OBJ || !P::TargetAllowed(t, c)) return;
        // A unit of size 1 is listed once. Larger ones skip this search and are listed again for
        // each of their cells that is struck, so they weigh more in the lists.
        if (SlgUnit_GetUnitSize(t) == 1) {
            for (int i = 0; i < c->enemy_nums; i++)
                if (c->enemy_index[i] == t) return;
            for (int i = 0; i < c->friend_nums; i++)
                if (c->friend_index[i] == t) return;
        }
        const int rel = SlgAIUtil_CheckRelation(src, t);
        if (rel == SLG_AI_GROUP_RELATION_FRIEND && c->friend_nums < SLG_AI_UNIT_SCAN_NUM)
            c->friend_index[c->friend_nums++] = t;
        else if (rel == SLG_AI_GROUP_RELATION_ENEMY && c->enemy_nums < SLG_AI_UNIT_SCAN_NUM)
            c->enemy_index[c->enemy_nums++] = t;
    }

    static void Cell(int src, const SLGGRID_POS& cell, Cand* c) {
        P::OnCell(cell, c);
        _check_target(src, SlgUnit_GetUnitIndex(&cell), c);
    }

    // One aim: fills the candidate's lists from `cells` (offsets from `base`
    // when given) and hands it on when the magic may be used so.
    static void Aim(int src, Work* w, const Cand& base, SLGGRID_POS target, int dir, const SLGGRID_AREAINFO* cells,
                    const SLGGRID_POS* offset_base) {
        // Each aim works on its own copy, so the unit lists start empty and hits of one aim do not
        // leak into the next.
        Cand c = base;
        c.dir = dir;
        c.target_pos = target;
        // A negative direction means the magic has none; the check then gets 0, while the
        // candidate keeps the negative value.
        if (!SlgRune_CheckUsableMagic(c.sphere_id, c.magic_id, src, &target, dir < 0 ? 0 : dir)) return;
        if (cells) {
            for (int k = 0; k < cells->pos_nums; k++) {
                SLGGRID_POS cell = cells->pos[k];
                // With a base the cells are offsets: base {3, 5} and cell {-1, 1} give {2, 6}.
                // Without one they are already board positions.
                if (offset_base) cell = {static_cast<s8>(offset_base->v + cell.v), static_cast<s8>(offset_base->h + cell.h)};
                Cell(src, cell, &c);
            }
        } else {
            Cell(src, target, &c);
        }
        P::Add(w, &c, src);
    }

    // Tries all aims of one means from one standing cell. CreateList has already put the unit
    // there and built the effect areas this reads.
    static void _check_area(int src, Work* w, Means* e, const SLGGRID_POS* pos) {
        Cand base{};
        base.magic_id = e->magic_id;
        base.sphere_id = e->sphere_id;
        base.item_id = e->item_id;
        base.pos = *pos;
        P::Fill(&base, *e);
        const int m = e->magic_id;
        switch (e->area_type) {
        case SLG_AI_MTYPE_NORMAL: {
            SLGGRID_AREAINFO* use = SlgGrid_MakeMagicUseArea(src, m, pos, 0);
            if (!use) return;
            const SLGGRID_AREAINFO* efct = e->area_num > 0 ? e->magic_area[0] : nullptr;
            const bool all = P::AllAims(m, efct ? efct->pos_nums : 0);
            for (int k = 0; k < use->pos_nums; k++) {
                // With a step of 3 only cells 0, 3, 6 and so on are aimed at. The index is that of
                // the use area, so cells refused by InAttackArea still count.
                if (!all && k % P::AIM_STEP) continue;
                const SLGGRID_POS u = use->pos[k];
                if (P::ATTACK_AREA && !InAttackArea(src, u)) continue;
                if (efct) Aim(src, w, base, u, -1, efct, &u);
            }
            SlgGrid_ResetAreaInfo(use);
            break;
        }
        case SLG_AI_MTYPE_DIR: {
            SLGGRID_AREAINFO* area = nullptr;
            for (int d = 0; d < 4; d++) {
                // The area is made anew for each direction; the previous one is released first and
                // the last one after the loop.
                if (area) SlgGrid_ResetAreaInfo(area);
                area = SlgGrid_MakeMagicEffectRotateArea_ForDisp(src, m, d, pos);
                if (area) Aim(src, w, base, *pos, d, area, nullptr);
            }
            if (area) SlgGrid_ResetAreaInfo(area);
            break;
        }
        // The prepared areas are the directions here: the index of each goes into the candidate as
        // its direction, and the standing cell is the target.
        case SLG_AI_MTYPE_ATRGRID:
            for (int i = 0; i < e->area_num && i < 4; i++)
                if (e->magic_area[i]) Aim(src, w, base, *pos, i, e->magic_area[i], nullptr);
            break;
        // Takes its cells from the normal attack area, and each aim strikes just the cell aimed
        // at, hence no cell list for Aim.
        case SLG_AI_MTYPE_SAME_NATTACK: {
            if (!P::NATTACK_AIMS) break;
            SLGGRID_AREAINFO* area = SlgGrid_MakeAttackArea(pos, SlgUnit_GetMagicArea(src, m, 0), 0,
                                                            !SlgUnit_IsThrowWeapon(src), 0);
            if (!area) break;
            for (int k = 0; k < area->pos_nums; k++) {
                const SLGGRID_POS u = area->pos[k];
                if (P::ATTACK_AREA && !InAttackArea(src, u)) continue;
                Aim(src, w, base, u, -1, nullptr, nullptr);
            }
            SlgGrid_ResetAreaInfo(area);
            break;
        }
        default: break;
        }
    }

    // Magic of area type 3 builds and releases no effect area in the magic agent.
    static bool KeepsAreas(const Means& e) { return P::NATTACK_REACH_1 ? e.area_type != SLG_AI_MTYPE_SAME_NATTACK : true; }

    // Works through one slice of the current pass per call and returns nonzero once the last pass
    // is done. With 10 cells and a slice of 4, three calls cover 0-3, 4-7 and 8-9; the third also
    // moves on to the next pass.
    static int CreateList(int src, Work* w) {
        const int g = w->means_now_id;
        if (g < 1 || g > MEANS_MAX) return 1;
        SLGAIUTIL_GRIDLIST* list = P::Lists(w)[g - 1];
        const int count = list ? list->pos_nums : 0;
        Means* means = P::MeansOf(w);
        const int num = P::MeansNum(w);
        int first = -1;
        for (int i = 0; i < num && first < 0; i++)
            if (means[i].means_id == g) first = i;
        w->cpos_now = w->cpos_next;
        w->cpos_next += first >= 0 && means[first].large_flg ? 1 : P::SLICE;
        int end = w->cpos_next;
        bool pass_done = false, finished = false;
        // The end of the pass is settled before the work, but the last slice is still tried below,
        // now cut to the true count. With no list the count is 0 and the cell loop does not run.
        if (end >= count) {
            end = count;
            w->cpos_next = 0;
            w->means_now_id = g + 1;
            finished = P::MaxId(w) <= g + 1;
            pass_done = true;
        }
        // The unit is really moved to each cell, because checks such as SlgRune_CheckUsableMagic
        // receive only its index. The position must be put back before returning, or the unit
        // would stay on the last cell tried.
        SLGGRID_POS saved{};
        SlgUnit_GetPos(src, &saved);
        const bool chant = ChantCompleted();
        for (int i = 0; i < num; i++) {
            Means& e = means[i];
            if (e.means_id != g) continue;
            // Built at the first slice and kept across calls until the pass ends, so the areas are
            // not remade for each slice.
            if (KeepsAreas(e) && e.area_num == 0)
                e.area_num = SlgAIUtil_MakeMagicEfctArea(src, e.magic_id, e.area_type, e.magic_area);
            for (int k = w->cpos_now; k < end; k++) {
                SLGGRID_POS cell = list->pos[k];
                // After a chant the cells are taken as they are, without the test whether the unit
                // can move there.
                if (!chant && !SlgUnit_CheckEnableMove(src, &cell)) continue;
                SlgUnit_SetPos(src, &cell);
                _check_area(src, w, &e, &cell);
            }
            // Uses the same KeepsAreas test as the building above, so what was made is released
            // exactly once.
            if (pass_done && KeepsAreas(e)) {
                SlgAIUtil_ResetMagicEfctArea(e.area_type, e.area_num, e.magic_area);
                e.area_num = 0;
            }
        }
        SlgUnit_SetPos(src, &saved);
        if (pass_done) {
            SlgAIUtil_ResetGridList(list);
            P::Lists(w)[g - 1] = nullptr;
        }
        return finished;
    }

    // Advances one step per call and returns 1 when finished, and again on later calls. The cell
    // positions are not reset here, so the work must come in zeroed.
    static int Main(int unit, Work* w, SLGGRID_AREAINFO* move_area) {
        switch (w->step) {
        case 0:
            MeansList(unit, w, move_area);
            w->means_now_id = 1;
            w->step = P::MeansNum(w) > 0 ? 1 : 2;
            return 0;
        case 1:
            if (CreateList(unit, w)) w->step = 2;
            return 0;
        case 2: w->step = 3; return 1;
        case 3: return 1;
        default: return 0;
        }
    }
};

}  // namespace slg_ai_means
