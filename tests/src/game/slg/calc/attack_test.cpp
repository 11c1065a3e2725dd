// The normal attack exchange: results, chances, damage per hit and in total,
// counters, caps on kin and protected targets, thieves, support attacks,
// the spread of a total over hits, extra damage and steals.
#include <numeric>

#include "src/game/slg/slg_misc.h"
#include "tests/src/game/slg/calc/calc_fixture.h"

namespace {

constexpr u64 Bit(int n) { return 1ull << n; }

// Attacker 0 (player) against target 1 (enemy): 40 per hit at the front
// with the spread at its middle (attack 60 against defence 20, POW = DEF).
class Attack : public CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        CalcUnit& a = CalcAddUnit(0, 0, 0);
        CalcUnit& t = CalcAddUnit(1, 1, 1);
        a.uparam[9] = 60;
        a.uparam[1] = 30;
        t.uparam[10] = 20;
        t.uparam[5] = 30;
    }
    static int Sum(const SlgAttackResult& r) {
        return std::accumulate(r.target_damage, r.target_damage + r.hit_count, 0);
    }
    SlgAttackResult res[3]{};
};

TEST_F(Attack, DamageOfOneHitByResultAndSide) {
    cw.unit[1].heavy = true;   // armour guard of 50 % once skill 9 is set below
    struct Row {
        int result, catch_dir, armour, expected;
    } rows[] = {
        {1, 0, 0, 40},  {1, 1, 0, 50}, {1, 2, 0, 60},  {1, 3, 0, 44}, {1, 4, 0, 54}, {2, 0, 0, 80},
        {3, 0, 0, 20},  {9, 0, 0, 70}, {12, 0, 0, 40}, {1, 0, 50, 20}, {2, 0, 50, 40}, {14, 0, 50, 20},
        {12, 0, 50, 40},
    };
    SlgRand_SetAverageMode(1);
    for (const Row& r : rows) {
        cw.unit[1].skill[9] = {r.armour, 0};
        EXPECT_EQ(SlgCalc_GetNormalAttackDamage(0, 1, r.result, 0, r.catch_dir), r.expected)
            << "result " << r.result << " side " << r.catch_dir << " armour " << r.armour;
    }
    for (int result : {4, 5, 6, 7, 8, 10, 11}) EXPECT_EQ(SlgCalc_GetNormalAttackDamage(0, 1, result, 0, 0), 0);
    SlgRand_SetAverageMode(0);
}

TEST_F(Attack, PowerDifferenceRateAndMultipleAttacks) {
    SlgRand_SetAverageMode(1);
    cw.unit[0].uparam[1] = 30 + 31;   // POW - DEF = 31: the last real row, 130 %
    EXPECT_EQ(SlgCalc_GetNormalAttackDamage(0, 1, 1, 0, 0), 52);
    cw.unit[0].uparam[1] = 30 - 31;   // below every row's diff: 70 %
    EXPECT_EQ(SlgCalc_GetNormalAttackDamage(0, 1, 1, 0, 0), 28);
    EXPECT_EQ(SlgCalc_GetNormalAttackMaxRate(), 130);
    cw.unit[0].uparam[1] = 30;
    cw.unit[0].skill[7] = {50, 3};   // three attacks at 50 % each
    EXPECT_EQ(SlgCalc_GetNormalAttackCount(0, 1, 1, 0), 3);
    EXPECT_EQ(SlgCalc_GetNormalAttackTotalDamageAverage(0, 1, 0), 60);
    EXPECT_EQ(SlgCalc_GetCounterAttackTotalDamageAverage(0, 1, 0), 30);
    cw.unit[0].ride = true;   // a rider that does not throw strikes once
    EXPECT_EQ(SlgCalc_GetNormalAttackCount(0, 1, 1, 0), 1);
    SlgRand_SetAverageMode(0);
}

TEST_F(Attack, AveragePreviewsLeaveTheStreamAlone) {
    cw.unit[1].cparam[4] = 10;
    SlgInitRand(1, 9);
    EXPECT_EQ(SlgCalc_GetNormalAttackTotalDamageAverage(0, 1, 0), 40);
    const int after = SlgRand(1, 1000);
    SlgInitRand(1, 9);
    EXPECT_EQ(SlgRand(1, 1000), after);
    // The cell is put back after a preview from another cell.
    cw.works[0].gpos = {3, 4};
    const SLGGRID_POS elsewhere = {5, 5};
    EXPECT_EQ(SlgCalc_GetNormalAttackTotalDamageAverageWithPos(0, 1, &elsewhere), 40);
    EXPECT_EQ(cw.works[0].gpos.v, 3);
    EXPECT_EQ(cw.works[0].gpos.h, 4);
    EXPECT_EQ(SlgCalc_GetNormalAttackTotalDamageAverageWithPos(7, 1, &cw.works[0].gpos), 0);
}

TEST_F(Attack, HitAndAvoidChances) {
    CalcUnit &a = cw.unit[0], &t = cw.unit[1];
    a.cparam[2] = 20;               // TEC
    a.skill[20] = {5, 0};
    a.skill[6] = {3, 0};
    a.skill[30] = {2, 0};
    a.equip[65] = 10;
    EXPECT_EQ(SlgCalc_GetHitProbability(0), 140);
    a.status = Bit(7) | Bit(25);    // +10, then halved
    EXPECT_EQ(SlgCalc_GetHitProbability(0), 75);
    a.status = 0;
    t.cparam[4] = 40;               // AVOID
    t.cparam[8] = 21;               // LUCK
    t.skill[21] = {4, 0};
    t.equip[66] = 6;
    t.status = Bit(6);
    EXPECT_EQ(SlgCalc_GetAvoidProbability(1), 80 + 10 + 4 + 6 + 10);
    t.sphere[1] = 37;
    EXPECT_EQ(SlgCalc_GetAvoidProbability(1), 132);
    t.sphere[1] = 0;
    // 140 - 110 = 30 at the front; from behind the avoid is cut by 50, half
    // of that cancelled by skill 23.
    EXPECT_EQ(SlgCalc_GetAttackHitProbability(0, 1, 0), 30);
    EXPECT_EQ(SlgCalc_GetAttackHitProbability(0, 1, 2), 80);
    t.skill[23] = {50, 0};
    EXPECT_EQ(SlgCalc_GetAttackHitProbability(0, 1, 2), 55);
    t.cparam[4] = 100;
    EXPECT_EQ(SlgCalc_GetAttackHitProbability(0, 1, 0), 0);
}

// A target asleep, unbalanced or stunned cannot evade and cannot counter;
// a counter whose target the first blow put in such a state always hits.
TEST_F(Attack, HelplessTargetsAreAlwaysHitAndNeverCounter) {
    CalcUnit &a = cw.unit[0], &t = cw.unit[1];
    t.cparam[4] = 200;
    t.skill[1] = {100, 0};
    a.cparam[4] = 200;
    for (int bit : {20, 21, 23}) {
        t.status = Bit(bit);
        EXPECT_EQ(SlgCalc_GetAttackHitProbability(0, 1, 0), 100) << bit;
        EXPECT_EQ(SlgCalc_GetAttackCounterProbability(0, 1, 0, 0, nullptr, nullptr), 0) << bit;
        for (u32 seed = 1; seed <= 20; seed++) {
            SlgInitRand(1, seed);
            const int r = SlgCalc_GetCounterAttackResult(1, 0, Bit(bit));
            EXPECT_TRUE(r == 1 || r == 2 || r == 9) << "bit " << bit << " seed " << seed << " result " << r;
        }
    }
}

TEST_F(Attack, CounterIsNeverCounteredAndComesFromTheFront) {
    CalcUnit &a = cw.unit[0], &t = cw.unit[1];
    t.skill[1] = {100, 0};
    t.no_evade = true;
    a.skill[1] = {100, 0};
    // From the front the target cannot touch the attacker (hit 100 against
    // avoid 100); from behind it could.
    a.cparam[4] = 50;
    cw.catch_type[1 * 100 + 0] = 2;
    for (u32 seed = 1; seed <= 20; seed++) {
        SlgInitRand(1, seed);
        SlgCalc_GetAttackResult(res, 0, 1);
        ASSERT_EQ(res[0].result_counter, 1) << seed;
        ASSERT_EQ(res[1].be, 1);
        EXPECT_EQ(res[1].result, 6) << seed;
        EXPECT_EQ(res[1].result_counter, 0);
    }
    EXPECT_EQ(SlgCalc_GetAttackCounterProbability(1, 0, 0, 1, nullptr, nullptr), 0);
    // Partners, kin children and thieves draw no counter either.
    EXPECT_EQ(SlgCalc_GetAttackCounterProbability(0, 1, 0, 0, nullptr, nullptr), 100);
    t.child_kin = true;
    EXPECT_EQ(SlgCalc_GetAttackCounterProbability(0, 1, 0, 0, nullptr, nullptr), 0);
    t.child_kin = false;
    a.chara = 50;
    EXPECT_EQ(SlgCalc_GetAttackCounterProbability(0, 1, 0, 0, nullptr, nullptr), 0);
}

TEST_F(Attack, ResultRollInDrawOrder) {
    CalcUnit &a = cw.unit[0], &t = cw.unit[1];
    t.cparam[4] = 25;   // hit 100 - avoid 50 = 50
    a.skill[5] = {10, 0};   // crush
    t.skill[2] = {20, 0};   // parry
    t.skill[28] = {30, 0};  // guard
    struct Row {
        std::initializer_list<int> draws;
        int result;
    } rows[] = {
        {{50, 0}, 6},                                  // miss, then the counter draw
        {{49, 99, 9, 99, 99, 99, 99, 99}, 9},          // hit, sure-hit draw, crush, five defences
        {{49, 99, 10, 0, 19}, 8},                      // critical (chance 2) then parried
        {{49, 99, 10, 2, 20, 99, 99, 99, 29}, 3},      // guarded at the last defence
        {{49, 0, 10, 2, 99, 99, 99, 99, 99}, 1},       // the attacker's sure hit drops the defences
    };
    a.skill[20] = {0, 1};
    for (const Row& r : rows) {
        CalcScriptDraws(r.draws);
        EXPECT_EQ(SlgCalc_GetNormalAttackResult_Main(0, 1, 0, 0, nullptr, 0), r.result);
        EXPECT_TRUE(cw.draws.empty()) << r.result;
    }
    // A special object is hit without a draw.
    t.type = 3;
    cw.draw_count = 0;
    EXPECT_EQ(SlgCalc_GetNormalAttackResult(0, 1, nullptr), 1);
    EXPECT_EQ(cw.draw_count, 0);
}

TEST_F(Attack, KinAndProtectedTargetsStopAtOneHP) {
    CalcUnit &a = cw.unit[0], &t = cw.unit[1];
    t.no_evade = true;
    t.hp = 10;
    a.skill[7] = {100, 3};
    cw.kin.insert({a.chara, t.chara});
    for (u32 seed = 1; seed <= 10; seed++) {
        SlgInitRand(1, seed);
        SlgMisc_CSrand(seed);
        SlgCalc_GetAttackResult(res, 0, 1);
        EXPECT_EQ(res[0].target_total_damage, 9) << seed;
        EXPECT_EQ(Sum(res[0]), 9);
        EXPECT_EQ(res[0].is_trauma, 1);
        EXPECT_EQ(res[0].target_dead, 0);
    }
    cw.kin.clear();
    // A friend who always protects: damage halved and capped, never fatal.
    CalcUnit& p = CalcAddUnit(2, 1, 1);
    p.love_unit[0] = 1;
    cw.love_level[{2, 1}] = 5;
    p.equip[70] = 100;
    SlgCalc_AttackWorkInit(1, -1);
    SlgCalc_GetAttackResult(res, 0, 1);
    EXPECT_EQ(res[0].support_action, 1);
    EXPECT_EQ(res[0].support_action_unit[0], 2);
    EXPECT_EQ(res[0].target_total_damage, 9);
    EXPECT_EQ(res[0].target_dead, 0);
    EXPECT_EQ(res[0].is_trauma, 0);
    // Away from death the protected target takes half of every hit.
    t.hp = 1000;
    SlgCalc_AttackWorkInit(1, -1);
    SlgRand_SetAverageMode(1);
    SlgCalc_GetAttackResult(res, 0, 1);
    SlgRand_SetAverageMode(0);
    ASSERT_EQ(res[0].support_action, 1);
    EXPECT_EQ(res[0].hit_count, 3);
    EXPECT_EQ(res[0].target_total_damage, 60);
}

TEST_F(Attack, ThiefDealsNothingAndNeedsSomethingToSteal) {
    CalcUnit &a = cw.unit[0], &t = cw.unit[1];
    a.chara = 50;
    t.skill[1] = {100, 0};
    EXPECT_EQ(SlgCalc_GetNormalAttackTotalDamage(0, 1, 1, 0, 0), 0);
    EXPECT_EQ(SlgCalc_GetAttackHitProbability(0, 1, 0), 0);
    t.steal[1] = {7, 1, 10, 1};   // already stolen
    EXPECT_EQ(SlgCalc_GetAttackHitProbability(0, 1, 0), 0);
    t.steal[1].stolen = 0;
    EXPECT_EQ(SlgCalc_GetAttackHitProbability(0, 1, 0), 50);   // base 50 for the thief
    t.steal[1] = {};
    t.drop_potch = 300;
    EXPECT_EQ(SlgCalc_GetAttackHitProbability(0, 1, 0), 50);
    // In the exchange the target never counters the thief.
    t.no_evade = true;
    SlgCalc_GetAttackResult(res, 0, 1);
    EXPECT_EQ(res[0].result_counter, 0);
    EXPECT_EQ(res[1].be, 0);
}

TEST_F(Attack, SupportAttackersShareOfTheDamage) {
    cw.unit[1].no_evade = true;
    const int expected_rate[] = {50, 75, 100};
    for (int n = 1; n <= 3; n++) {
        for (int i = 0; i < n; i++) {
            CalcUnit& s = CalcAddUnit(2 + i, 0, 0);
            s.love_unit[0] = 0;
            cw.love_level[{2 + i, 0}] = 1;
            s.equip[71] = 100;
        }
        SlgCalc_AttackWorkInit(1, -1);
        SlgInitRand(1, n);
        SlgCalc_GetAttackResult(res, 0, 1);
        EXPECT_EQ(res[0].support_action, 2);
        EXPECT_EQ(res[0].support_action_unit_nums, n);
        ASSERT_EQ(res[2].be, 1);
        EXPECT_EQ(res[2].result, 1);
        EXPECT_EQ(res[2].target_total_damage, res[0].target_total_damage * expected_rate[n - 1] / 100) << n;
        EXPECT_EQ(cw.love_point[std::make_pair(2, 0)], 5 * n);
    }
    // A fatal first blow leaves the support attackers out.
    cw.unit[1].hp = 2;
    SlgCalc_GetAttackResult(res, 0, 1);
    EXPECT_EQ(res[0].target_dead, 1);
    EXPECT_EQ(res[2].be, 0);
    EXPECT_EQ(res[0].support_action, 0);
    // So does a first blow that dealt nothing (kin at 1 HP: capped to 0).
    cw.unit[1].hp = 1;
    cw.kin.insert({cw.unit[0].chara, cw.unit[1].chara});
    SlgCalc_GetAttackResult(res, 0, 1);
    EXPECT_EQ(res[0].target_total_damage, 0);
    EXPECT_EQ(res[0].target_dead, 0);
    EXPECT_EQ(res[2].be, 0);
    EXPECT_EQ(res[0].support_action, 0);
    cw.kin.clear();
    // A treasure box never brings support actions into the exchange.
    cw.unit[1].hp = 100;
    cw.unit[1].sp_obj = 3;
    SlgCalc_GetAttackResult(res, 0, 1);
    EXPECT_EQ(res[0].support_action, 0);
}

TEST_F(Attack, DrainAndDeathsOfTheExchange) {
    CalcUnit &a = cw.unit[0], &t = cw.unit[1];
    a.sphere[0] = 40;
    // Crit chance at most, no defences: every hit is a critical.
    a.cparam[2] = 1000;
    t.no_evade = true;
    SlgCalc_GetAttackResult(res, 0, 1);
    ASSERT_EQ(res[0].result, 2);
    EXPECT_EQ(res[0].source_recover, res[0].target_total_damage * 30 / 100);
    EXPECT_EQ(res[0].source_status_off & Bit(15), Bit(15));
    // A counter that reaches the attacker's HP kills it.
    t.skill[1] = {100, 0};
    t.uparam[9] = 1000;
    a.no_evade = true;
    a.hp = 5;
    a.sphere[0] = 0;
    SlgCalc_GetAttackResult(res, 0, 1);
    ASSERT_EQ(res[1].be, 1);
    EXPECT_EQ(res[1].target_dead, 1);
    EXPECT_EQ(res[0].target_dead, 0);
}

TEST_F(Attack, StatusesOfABlow) {
    CalcUnit &a = cw.unit[0], &t = cw.unit[1];
    t.status = Bit(23) | Bit(17);   // asleep and chanting: woken, chant lost
    SlgCalc_GetNormalAttackStatus(&res[0], 0, 1, 0, 9);
    EXPECT_EQ(res[0].target_status_off, Bit(23) | Bit(17));
    EXPECT_EQ(res[0].target_status_on, Bit(20));   // crush unbalances
    EXPECT_EQ(res[0].source_status_off, Bit(15));
    res[0] = {};
    t.type = 0;   // a player struck by a player is marked
    SlgCalc_GetNormalAttackStatus(&res[0], 0, 1, 0, 6);
    EXPECT_EQ(res[0].target_status_on, Bit(27));
    EXPECT_EQ(res[0].target_status_off, 0u);
    res[0] = {};
    SlgCalc_GetNormalAttackStatus(&res[0], 0, 1, 0, 10);
    EXPECT_EQ(res[0].target_status_off, Bit(9));
    // A parry unbalances the attacker at the target's skill 2 param 1 (base
    // 100 and more always sticks); a thrown weapon cannot be unbalanced.
    res[0] = {};
    t.skill[2] = {0, 100};
    SlgCalc_GetNormalAttackStatus(&res[0], 0, 1, 0, 8);
    EXPECT_EQ(res[0].source_status_on, Bit(20));
    res[0] = {};
    a.thrower = true;
    SlgCalc_GetNormalAttackStatus(&res[0], 0, 1, 0, 8);
    EXPECT_EQ(res[0].source_status_on, 0u);
    // A thrown weapon pops a balloon and never adds one.
    res[0] = {};
    t.type = 1;
    t.status = Bit(26);
    a.chara = 0x10000000 | 5;   // a monster whose blow adds a balloon (slot 8)
    a.attack_add[8] = 100;
    SlgCalc_GetNormalAttackStatus(&res[0], 0, 1, 0, 1);
    EXPECT_EQ(res[0].target_status_off & Bit(26), Bit(26));
    EXPECT_EQ(res[0].target_status_on & Bit(26), 0u);
    // Without the throw the monster's status sticks, unless resisted fully.
    res[0] = {};
    a.thrower = false;
    t.status = 0;
    SlgCalc_GetNormalAttackStatus(&res[0], 0, 1, 0, 1);
    EXPECT_EQ(res[0].target_status_on & Bit(26), Bit(26));
    res[0] = {};
    t.resist[8] = 100;
    SlgCalc_GetNormalAttackStatus(&res[0], 0, 1, 0, 1);
    EXPECT_EQ(res[0].target_status_on & Bit(26), 0u);
    EXPECT_EQ(SlgCalc_GetAttackAddStatusProbabilityAll(0, 1, 0), 0);
    t.resist[8] = 0;
    EXPECT_EQ(SlgCalc_GetAttackAddStatusProbabilityAll(0, 1, 0), 100);
}

TEST_F(Attack, DamageRelocationSpreadsEveryTotal) {
    short t[20];
    for (u32 seed = 1; seed <= 50; seed++) {
        SlgMisc_CSrand(seed);
        std::fill(t, t + 20, -7);
        SlgCalc_DamageValueRelocate(5, 3, t);
        EXPECT_EQ(t[0] + t[1] + t[2], 5);
        for (int i = 0; i < 3; i++) EXPECT_GE(t[i], 0);
        EXPECT_EQ(t[3], -7);
        SlgCalc_DamageValueRelocate(37, 6, t);
        EXPECT_EQ(std::accumulate(t, t + 6, 0), 37);
    }
    SlgCalc_DamageValueRelocate(2, 3, t);
    EXPECT_EQ(std::vector<short>(t, t + 3), (std::vector<short>{1, 1, 0}));
    // One entry takes the whole total; a count from effect data past the
    // largest table stops at 16 entries.
    SlgCalc_DamageValueRelocate(37, 1, t);
    EXPECT_EQ(t[0], 37);
    std::fill(t, t + 20, -7);
    SlgCalc_DamageValueRelocate(1000, 40, t);
    EXPECT_EQ(std::accumulate(t, t + 16, 0), 1000);
    EXPECT_EQ(t[16], -7);
    std::fill(t, t + 20, -7);
    SlgCalc_DamageValueRelocate(5, 0, t);
    EXPECT_EQ(t[0], -7);
}

TEST_F(Attack, ExtraDamageByElement) {
    CalcUnit& a = cw.unit[0];
    struct Row {
        u64 status;
        int skill29, attribute;
    } rows[] = {
        {Bit(10), 0, 1}, {Bit(11), 0, 5}, {Bit(12), 0, 2}, {Bit(13), 0, 4}, {Bit(14), 0, 3},
        {Bit(10) | Bit(11), 0, 1}, {Bit(12) | Bit(13), 0, 4}, {0, 20, 10}, {0, 0, 0},
    };
    for (const Row& r : rows) {
        a.status = r.status;
        a.skill[29] = {r.skill29, 0};
        EXPECT_EQ(SlgCalc_GetAddDamageAttribute(0), r.attribute) << r.status;
    }
    a.uparam[3] = 50;   // MAG
    a.skill[29] = {20, 0};
    SlgRand_SetAverageMode(1);
    EXPECT_EQ(SlgCalc_GetAddDamage(0, 1, 1, 1, 40), 50);
    for (int result : {5, 6, 7, 8, 10, 11}) EXPECT_EQ(SlgCalc_GetAddDamage(0, 1, result, 1, 40), 0);
    EXPECT_EQ(SlgCalc_GetAddDamage(0, 1, 1, 10, 40), 8);   // 20 % of 40
    a.skill[29] = {1, 0};
    EXPECT_EQ(SlgCalc_GetAddDamage(0, 1, 1, 10, 40), 1);   // rounds to 0, raised to 1
    EXPECT_EQ(SlgCalc_GetAddDamage(0, 1, 1, 10, 0), 0);
    SlgRand_SetAverageMode(0);
    EXPECT_EQ(DamageValue(0, 10), 0);
    EXPECT_EQ(DamageValue(5, 10), 1);
    EXPECT_EQ(DamageValue(250, 10), 25);
}

TEST_F(Attack, Steals) {
    CalcUnit& t = cw.unit[1];
    EXPECT_EQ(SlgCalc_GetStealResult(0, 1, 1), -1);
    t.steal[0] = {3, 1, 0, 1};   // stolen already
    t.steal[1] = {4, 2, 0, 0};
    EXPECT_EQ(SlgCalc_GetStealResult(0, 1, 1), 1);   // with is_nya the first left is taken
    t.cparam[4] = 200;                               // hit 0: only the item's own chance
    t.steal[1].prob = 30;
    CalcScriptDraws({29});
    EXPECT_EQ(SlgCalc_GetStealResult(0, 1, 0), 1);
    CalcScriptDraws({30});
    EXPECT_EQ(SlgCalc_GetStealResult(0, 1, 0), -1);
    t.drop_potch = 500;
    t.cparam[4] = 25;   // hit 50
    CalcScriptDraws({49});
    EXPECT_EQ(SlgCalc_GetStealPotchResult(0, 1), 500u);
    CalcScriptDraws({50});
    EXPECT_EQ(SlgCalc_GetStealPotchResult(0, 1), 0u);
}

TEST_F(Attack, DefenceChancesBySide) {
    CalcUnit &a = cw.unit[0], &t = cw.unit[1];
    t.skill[2] = {40, 0};
    t.skill[8] = {40, 0};
    t.skill[4] = {40, 0};
    t.skill[28] = {40, 0};
    t.skill[9] = {25, 30};
    a.skill[5] = {12, 0};
    t.shield = t.heavy = true;
    a.thrower = true;
    for (int side = 0; side < 5; side++) {
        const int base = 40 + (side == 0 ? 0 : side == 1 ? -25 : side == 2 ? -50 : side == 3 ? -10 : -35);
        const bool no_shield = side == 2 || side == 4;
        EXPECT_EQ(SlgCalc_GetParingProbability(0, 1, side), base);
        EXPECT_EQ(SlgCalc_GetShieldGuardProbability(0, 1, side), no_shield ? 0 : base);
        EXPECT_EQ(SlgCalc_GetSpinningShieldProbability(0, 1, side), no_shield ? 0 : base);
        EXPECT_EQ(SlgCalc_GetNormalGuardProbability(0, 1, side), base);
    }
    EXPECT_EQ(SlgCalc_GetArmorGuardProbability(0, 1, 0), 100);
    EXPECT_EQ(SlgCalc_GetCriticalGuardProbability(0, 1, 0), 30);
    // A rider or a target that cannot defend has no defence; crush stays.
    t.ride = true;
    EXPECT_EQ(SlgCalc_GetParingProbability(0, 1, 0) + SlgCalc_GetCriticalGuardProbability(0, 1, 0) +
                  SlgCalc_GetArmorGuardProbability(0, 1, 0),
              0);
    EXPECT_EQ(SlgCalc_GetCrushProbability(0, 1, 0), 12);
    // Critical: (256 TEC + 128 LUCK - 128 AVOID - 64 LUCK) / 1024, at least 2.
    a.cparam[2] = 40;
    a.cparam[8] = 16;
    t.cparam[4] = 8;
    t.cparam[8] = 32;
    EXPECT_EQ(SlgCalc_GetCriticalProbability(0, 1, 0), (256 * 40 + 128 * 16 - 128 * 8 - 64 * 32) / 4 / 256);
    a.skill[22] = {5, 0};
    a.sphere[2] = 36;
    EXPECT_EQ(SlgCalc_GetCriticalProbability(0, 1, 0), (9 + 5) * 120 / 100);
    a.cparam[2] = 0;
    a.skill[22] = {};
    a.sphere[2] = 0;
    EXPECT_EQ(SlgCalc_GetCriticalProbability(0, 1, 0), 2);
}

}  // namespace
