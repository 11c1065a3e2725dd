/*
 * Supplies the attack magic rules to the shared means agent and keeps the candidates it produces.
 * The public functions pass straight to that agent, which calls back through MagicPolicy::Add into
 * SlgAIMagic_AddEvalWork for each usable aim. Scored candidates end up in the work's short list,
 * apart from the skunk ones, which compete for a single place of their own.
 */
#include "src/game/slg/slg_ai_magic.h"

#include "src/game/slg/slg_ai_magic_internal.h"

namespace {

// Compile-time rules for slg_ai_means::Agent: up to 3 means in a pass, 4 standing cells per call,
// and every third aim when aims are sampled.
struct MagicPolicy {
    using Work = SlgAIMagicWork;
    using Means = SlgAIMagicMeans;
    using Cand = SlgAIEvalMagicWork;
    static constexpr int PASS_MAX = 3;
    static constexpr int SLICE = 4;
    static constexpr int SEARCH = SLG_AI_UTIL_SEARCH_ENEMY;
    static constexpr int AIM_STEP = 3;
    static constexpr bool NATTACK_REACH_1 = true;   // like a normal attack: range plus the one cell struck
    static constexpr bool NATTACK_AIMS = true;
    static constexpr bool ATTACK_AREA = true;
    static int& MeansNum(Work* w) { return w->mg_means_num; }
    static Means* MeansOf(Work* w) { return w->mg_means; }
    static int& MaxId(Work* w) { return w->means_max_id; }
    static SLGAIUTIL_GRIDLIST** Lists(Work* w) { return w->grid_list; }
    static bool Counts(int m) {
        const int t1 = gSlgMagicGetEfctType(m, 1);
        return t1 == 2 || (t1 == 6 && gSlgMagicGetEfctType(m, 0) != 5);
    }
    // Element magic 87 to 91 is left alone while the unit carries an element status.
    static bool StatusAllows(int unit, int m) { return !(m >= 87 && m <= 91 && SlgUnit_CheckStatus(unit, 0x7C00)); }
    // Magic 27 and 15, and areas under 6 cells, try every aim; others are sampled by AIM_STEP.
    static bool AllAims(int m, int cells) { return m == 27 || m == 15 || cells < 6; }
    static bool TargetAllowed(int, const Cand*) { return true; }
    static void Fill(Cand* c, const Means& e) {
        c->rune_pos = e.pos;
        c->rune_lv = e.no;
    }
    static void OnCell(const SLGGRID_POS&, Cand*) {}
    static void Add(Work* w, Cand* c, int src) { SlgAIMagic_AddEvalWork(w, c, src); }
};

using Agent = slg_ai_means::Agent<MagicPolicy>;

}  // namespace

int SlgAIMagic_Main(int unit_index, SlgAIMagicWork* mg_work, SlgAIMoveWork*, SLGGRID_AREAINFO* move_area) {
    return Agent::Main(unit_index, mg_work, move_area);
}

void SlgAIMagic_MeansList(int source_index, SlgAIMagicWork* mg_work, SLGGRID_AREAINFO* move_area) {
    Agent::MeansList(source_index, mg_work, move_area);
}

int SlgAIMagic_CreateList(int source_index, SlgAIMagicWork* mg_work) { return Agent::CreateList(source_index, mg_work); }

// Aims that hit no enemy are dropped.
void SlgAIMagic_AddEvalWork(SlgAIMagicWork* mg_work, SlgAIEvalMagicWork* add_work, int source_index) {
    if (add_work->enemy_nums == 0) return;
    // Only a sole enemy with sphere 41 equipped makes a skunk candidate; with a second enemy
    // listed it is scored as usual.
    if (add_work->enemy_nums == 1 && SlgUnit_IsEquipSphere(add_work->enemy_index[0], 41)) {
        SlgAIEval_CalcMarks(&add_work->eval_head, source_index, SLG_AI_EVAL_KIND_MAGIC);
        add_work->eval_head.isSkunk = 1;
        // The first one is taken whatever its marks; later ones must score strictly higher.
        if (!mg_work->skunk_work.eval_head.isEvaluated || mg_work->skunk_work.eval_head.marks < add_work->eval_head.marks)
            mg_work->skunk_work = *add_work;
        return;
    }
    add_work->eval_head.isSkunk = 0;
    SlgAIEval_CalcMarks(&add_work->eval_head, source_index, SLG_AI_EVAL_KIND_MAGIC);
    SlgAIEval_KeepCandidate(mg_work->work, &mg_work->mg_num, add_work, source_index, SLG_AI_EVAL_KIND_MAGIC, true);
}
