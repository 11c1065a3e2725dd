/*
 * Adapts the shared magic-means agent to healing: the policy tells the template which effects
 * count, whom a means may reach and where its lists sit in the recover work. The first three
 * public functions forward to that agent. Candidates come back through the policy's Add hook into
 * the last one, which scores them and hands them to the common keep routine.
 */
#include "src/game/slg/slg_ai_recover.h"

#include "src/game/slg/slg_ai_magic_internal.h"

namespace {

struct RecoverPolicy {
    using Work = SlgAIRecoverWork;
    using Means = SlgAIRecoverMeans;
    using Cand = SlgAIEvalRecoverWork;
    static constexpr int PASS_MAX = 4;
    static constexpr int SLICE = 4;
    static constexpr int SEARCH = SLG_AI_UTIL_SEARCH_FRIEND;
    static constexpr int AIM_STEP = 2;
    static constexpr bool NATTACK_REACH_1 = false;
    static constexpr bool NATTACK_AIMS = false;
    static constexpr bool ATTACK_AREA = false;
    static int& MeansNum(Work* w) { return w->re_means_num; }
    static Means* MeansOf(Work* w) { return w->re_means; }
    static int& MaxId(Work* w) { return w->means_max_id; }
    static SLGAIUTIL_GRIDLIST** Lists(Work* w) { return w->grid_list; }
    // The first effect decides: 3, 4 and 7 qualify at once, while 5 qualifies only if the second
    // effect is not 2.
    static bool Counts(int m) {
        const int t0 = gSlgMagicGetEfctType(m, 0);
        return t0 == 3 || t0 == 4 || t0 == 7 || (t0 == 5 && gSlgMagicGetEfctType(m, 1) != 2);
    }
    static bool StatusAllows(int, int) { return true; }
    // True for one or two cells; an area of three is already too large.
    static bool AllAims(int, int cells) { return cells < 3; }
    // A rune passes over units carrying status 0x100; an item reaches them.
    static bool TargetAllowed(int t, const Cand* c) { return c->sphere_id == -1 || !SlgUnit_CheckStatus(t, 0x100); }
    static void Fill(Cand*, const Means&) {}
    static void OnCell(const SLGGRID_POS&, Cand*) {}
    static void Add(Work* w, Cand* c, int src) { SlgAIRecover_AddEvalWork(w, c, src); }
};

using Agent = slg_ai_means::Agent<RecoverPolicy>;

}  // namespace

int SlgAIRecover_Main(int unit_index, SlgAIRecoverWork* re_work, SlgAIMoveWork*, SLGGRID_AREAINFO* move_area) {
    return Agent::Main(unit_index, re_work, move_area);
}

void SlgAIRecover_MeansList(int source_index, SlgAIRecoverWork* re_work, SLGGRID_AREAINFO* move_area) {
    Agent::MeansList(source_index, re_work, move_area);
}

int SlgAIRecover_CreateList(int source_index, SlgAIRecoverWork* re_work) {
    return Agent::CreateList(source_index, re_work);
}

void SlgAIRecover_AddEvalWork(SlgAIRecoverWork* re_work, SlgAIEvalRecoverWork* add_work, int source_index) {
    // A candidate that reaches no friend leaves before scoring, so it cannot take up one of the
    // work's candidate entries.
    if (add_work->friend_nums == 0) return;
    add_work->eval_head.isSkunk = 0;
    SlgAIEval_CalcMarks(&add_work->eval_head, source_index, SLG_AI_EVAL_KIND_RECOVER);
    SlgAIEval_KeepCandidate(re_work->work, &re_work->re_num, add_work, source_index, SLG_AI_EVAL_KIND_RECOVER, true);
}
