// The attack exchange over real unit records: the battle layer up through
// the battle fixture, 16 units of the sample characters on distinct cells,
// and every ordered pair run through SlgCalc_GetAttackResult with named
// seeds. What must hold for any numbers: each record's total is its hits
// plus the extra damage, deaths follow the totals, counters are never
// countered, support shares follow their count, and previews draw nothing.
#include <gtest/gtest.h>

#include <numeric>

#include "src/game/slg/slg_calc.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_catch.h"
#include "src/game/slg/slg_unit_data.h"
#include "tests/support/battle_fixture.h"

namespace {

constexpr int UNITS = 16;

class Exchange : public ::testing::Test {
protected:
    void SetUp() override {
        fx.Start(2000);
        SlgUnit_Init();   // the battle's set-up step brings the units up
        for (int i = 0; i < UNITS; i++) {
            const int type = i < UNITS / 2 ? 0 : 1;
            SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(-1, type);
            ASSERT_NE(w, nullptr);
            w->unit_type = static_cast<s8>(type);
            w->chara[0].chara_id = i;
            w->status = SlgData_GetStatusWork(i);
            w->gpos = {static_cast<s8>(2 + i / 4), static_cast<s8>(2 + i % 4)};
            w->dir = static_cast<s8>(i % 4);
            SlgUnit_DataInit(w->unit_index);
            unit[i] = w->unit_index;
        }
    }
    void TearDown() override {
        SlgUnit_Quit();
        fx.Stop();
    }
    static int Hits(const SlgAttackResult& r) {
        return std::accumulate(r.target_damage, r.target_damage + r.hit_count, 0);
    }
    BattleFixture fx;
    int unit[UNITS] = {};
};

TEST_F(Exchange, RecordsAgreeForEveryPair) {
    SlgAttackResultAll r;
    int hits = 0;
    for (u32 seed : {1u, 75u}) {
        SlgInitRand(1, seed);
        SlgMisc_CSrand(seed);
        for (int s : unit)
            for (int t : unit) {
                if (s == t) continue;
                SlgCalc_AttackWorkInit(t, -1);
                SlgCalc_GetAttackResult(r, s, t);
                SCOPED_TRACE(testing::Message() << "seed " << seed << " pair " << s << " " << t);
                ASSERT_EQ(r[0].source_index, s);
                ASSERT_EQ(r[0].target_index, t);
                EXPECT_GE(r[0].result, 1);
                EXPECT_LE(r[0].result, 11);
                EXPECT_LE(r[0].hit_count, SLG_ATTACK_HIT_MAX);
                EXPECT_EQ(r[0].target_total_damage, Hits(r[0]) + r[0].target_add_damage);
                EXPECT_EQ(r[0].target_dead, r[0].target_total_damage >= SlgUnit_GetHP(t) ? 1 : 0);
                if (r[0].target_total_damage > 0) hits++;
                if (r[1].be) {
                    EXPECT_EQ(r[1].source_index, t);
                    EXPECT_EQ(r[1].target_index, s);
                    EXPECT_EQ(r[1].result_counter, 0);
                    EXPECT_EQ(r[1].target_total_damage, Hits(r[1]) + r[1].target_add_damage);
                }
                if (r[2].be) {
                    const int n = r[0].support_action_unit_nums;
                    const int rate = n == 1 ? 50 : n == 2 ? 75 : 100;
                    EXPECT_EQ(r[2].target_total_damage, r[0].target_total_damage * rate / 100);
                }
                EXPECT_EQ(r[0].source_status_off & (1ull << 15), 1ull << 15);
            }
    }
    EXPECT_GT(hits, 0);
}

TEST_F(Exchange, PreviewsDrawNothing) {
    SlgInitRand(1, 11);
    int sum = 0;
    for (int s : unit)
        for (int t : unit)
            if (s != t) {
                sum += SlgCalc_GetNormalAttackTotalDamageAverage(s, t, SlgUnit_GetCatchType(s, t));
                sum += SlgCalc_GetCounterAttackTotalDamageAverage(t, s, 0);
            }
    EXPECT_GE(sum, 0);
    const int after = SlgRand(1, 1000);
    SlgInitRand(1, 11);
    EXPECT_EQ(SlgRand(1, 1000), after);
}

}  // namespace
