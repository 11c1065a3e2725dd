/*
 * Plugs the grid-change agent into the shared agent template: a policy struct supplies its work
 * fields, constants and hooks, and the public entry points forward to that template. As cells are
 * passed to the policy, they are tallied by present attribute in the candidate. The add function
 * relies on that tally, so it must be complete before a candidate is handed over. Candidates with
 * some use are then scored, and at most four stay in the work.
 */
#include "src/game/slg/slg_ai_gridchange.h"

#include "src/game/slg/slg_ai_magic_internal.h"
#include "src/game/slg/slg_grid_attr.h"

namespace {

// Counts the cell's present attribute, unless its terrain takes none (none,
// paths, sky and event cells).
void _check_grid_kind(SLGGRID_POS* pos, SlgAIEvalGridChangeWork* gc_tmp_work) {
    const int kind = SlgGrid_GetGridKind(pos);
    if (kind == 0 || kind == 8 || kind == 9 || kind == 10 || kind == 12) return;
    const int a = SlgGrid_GetGridAttribute(pos);
    // The range test keeps an attribute outside 0-5 from writing past the six counters.
    if (a >= 0 && a < 6) gc_tmp_work->attribute_nums[a]++;
}

struct GridChangePolicy {
    using Work = SlgAIGridChangeWork;
    using Means = SlgAIGridChangeMeans;
    using Cand = SlgAIEvalGridChangeWork;
    static constexpr int PASS_MAX = 2;
    static constexpr int SLICE = 2;
    static constexpr int SEARCH = SLG_AI_UTIL_SEARCH_BOTH;
    static constexpr int AIM_STEP = 3;
    static constexpr bool NATTACK_REACH_1 = false;
    static constexpr bool NATTACK_AIMS = false;
    static constexpr bool ATTACK_AREA = true;
    // Returned by reference, so the template can change the count in the work itself.
    static int& MeansNum(Work* w) { return w->gc_means_num; }
    static Means* MeansOf(Work* w) { return w->gc_means; }
    static int& MaxId(Work* w) { return w->means_max_id; }
    static SLGAIUTIL_GRIDLIST** Lists(Work* w) { return w->grid_list; }
    static bool Counts(int m) { return gSlgMagicGetEfctType(m, 1) == 10; }
    static bool StatusAllows(int, int) { return true; }
    static bool AllAims(int, int cells) { return cells < 3; }
    static bool TargetAllowed(int, const Cand*) { return true; }
    static void Fill(Cand* c, const Means& e) { c->attribute = gSlgMagicGetAttributeChange(e.magic_id); }
    static void OnCell(const SLGGRID_POS& cell, Cand* c) {
        // Copied because the counter takes a non-const pointer while the cell arrives const.
        SLGGRID_POS p = cell;
        _check_grid_kind(&p, c);
    }
    static void Add(Work* w, Cand* c, int src) { SlgAIGridChange_AddEvalWork(w, c, src); }
};

using Agent = slg_ai_means::Agent<GridChangePolicy>;

}  // namespace

int SlgAIGridChange_Main(int unit_index, SlgAIGridChangeWork* gc_work, SlgAIMoveWork*, SLGGRID_AREAINFO* move_area) {
    return Agent::Main(unit_index, gc_work, move_area);
}

void SlgAIGridChange_MeansList(int source_index, SlgAIGridChangeWork* gc_work, SLGGRID_AREAINFO* move_area) {
    Agent::MeansList(source_index, gc_work, move_area);
}

int SlgAIGridChange_CreateList(int source_index, SlgAIGridChangeWork* gc_work) {
    return Agent::CreateList(source_index, gc_work);
}

void SlgAIGridChange_AddEvalWork(SlgAIGridChangeWork* gc_work, SlgAIEvalGridChangeWork* add_work, int source_index) {
    const int own = gSlgMagicGetAttribure(add_work->magic_id);
    bool changes = false;
    for (int a = 0; a < 6; a++)
        if (a != own && add_work->attribute_nums[a] > 0) changes = true;
    // With no enemy caught, at least one counted cell must differ from the magic's own attribute;
    // an enemy alone is enough to keep the candidate.
    if (add_work->enemy_nums == 0 && !changes) return;
    add_work->eval_head.isSkunk = 0;
    SlgAIEval_CalcMarks(&add_work->eval_head, source_index, SLG_AI_EVAL_KIND_GRIDCHANGE);
    // Scoring has to come first, since the marks are compared here. The lowest mark is truncated:
    // with 40.7, 50, 60 and 70 held, a new 40.5 beats 40 and replaces the 40.7.
    SlgAIEval_KeepCandidate(gc_work->work, &gc_work->gc_num, add_work, source_index, SLG_AI_EVAL_KIND_GRIDCHANGE, true);
}
