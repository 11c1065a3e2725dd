// What a magic does to a unit: damage and recovery, nullifying, flying
// immunity, kin, statuses and their chances, add mode, the caster's own
// record, battle-wide statuses and the previews.
#include <numeric>

#include "src/game/slg/slg_misc.h"
#include "tests/src/game/slg/calc/calc_fixture.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr u64 Bit(int n) { return 1ull << n; }

enum { FIRE_BOLT = 1, POTION = 2, SLEEP = 3, DEATH = 4, CURSE_ALL = 5, HAIL = 6 };

// Caster 0 (player, MAG 50) against enemy 1 (MDEF 0, HP 200).
class Magic : public CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        CalcAddUnit(0, 0, 0).uparam[3] = 50;
        CalcAddUnit(1, 1, 1, 200);
        CalcMagic bolt;   // any unit, damage with power 10
        bolt.attribute = 1;
        bolt.stat[0][0] = 4;
        bolt.stat[0][1] = 1;
        bolt.param[0] = 10;
        cw.magic[FIRE_BOLT] = bolt;
        CalcMagic potion;   // an item that heals 77
        potion.type = 5;
        potion.stat[0][0] = 4;
        potion.stat[0][1] = 2;
        potion.param[0] = 77;
        cw.magic[POTION] = potion;
        CalcMagic sleep;    // sleep (magic status 11) at base 100 for 3 turns
        sleep.stat[0][0] = 4;
        sleep.stat[0][1] = 11;
        sleep.stat[0][2] = 3;
        sleep.stat[0][3] = 100;
        cw.magic[SLEEP] = sleep;
        CalcMagic death = sleep;   // instant death (17)
        death.stat[0][1] = 17;
        cw.magic[DEATH] = death;
        CalcMagic curse = sleep;   // magic status 47 gives five statuses; twice gives ten
        curse.stat[0][1] = 47;
        curse.stat[1][0] = 4;
        curse.stat[1][1] = 47;
        curse.stat[1][2] = 2;
        curse.stat[1][3] = 100;
        cw.magic[CURSE_ALL] = curse;
        CalcMagic hail = bolt;     // a second hit in add mode (kind 28)
        hail.stat[0][0] = 28;
        cw.magic[HAIL] = hail;
    }
    SlgMagicResult r;
};

TEST_F(Magic, DamageFormulaAndRecovery) {
    SlgRand_SetAverageMode(1);
    // MAG 50 against no guard: 140 % of (50 + 10), spread at its middle.
    EXPECT_EQ(SlgCalc_GetMagicDamage(FIRE_BOLT, 0, 1, 0, 10), 84);
    cw.unit[1].uparam[6] = 40;   // MDEF 40, elemental value 50 % → guard 20, diff 30 → 129 %
    cw.unit[1].magic_attr_value = 50;
    EXPECT_EQ(SlgCalc_GetMagicDamage(FIRE_BOLT, 0, 1, 0, 10), 60 * 129 / 100 - 20);
    // Rune recovery ignores defence; an item heals exactly its parameter.
    EXPECT_EQ(SlgCalc_GetMagicDamage(FIRE_BOLT, 0, 1, 1, 10), 84);
    SlgRand_SetAverageMode(0);
    for (u32 seed = 1; seed < 5; seed++) {
        SlgInitRand(1, seed);
        EXPECT_EQ(SlgCalc_GetMagicDamage(POTION, 0, 1, 1, 77), 77);
    }
    SlgCalc_GetMagicResult_Target(&r, POTION, 0, 1, 0);
    EXPECT_EQ(r.result, SLG_MAGIC_RESULT_RECOVER);
    EXPECT_EQ(r.damage, 77);
    EXPECT_EQ(r.damage_count, 1);
    EXPECT_EQ(r.damage_table[0], 77);
}

// Each member brings the larger of POW and MAG; kind 41 meets DEF, others MDEF.
TEST_F(Magic, UniteAttackDamage) {
    CalcAddUnit(2, 0, 0);
    cw.unite_members = {0, 2};
    cw.unit[0].uparam[1] = 30;   // MAG 50 counts
    cw.unit[2].uparam[1] = 40;   // POW 40 counts
    cw.unit[2].uparam[3] = 40;
    cw.unit[1].uparam[5] = 20;
    cw.unit[1].uparam[6] = 60;
    SlgRand_SetAverageMode(1);
    EXPECT_EQ(SlgCalc_GetUniteAttackDamage(7, 1, 50, 10, 41), 90 * 150 / 100 - 20 + 10);
    EXPECT_EQ(SlgCalc_GetUniteAttackDamage(7, 1, 50, 10, 51), 90 * 150 / 100 - 60 + 10);
    cw.unit[1].uparam[6] = 500;
    EXPECT_EQ(SlgCalc_GetUniteAttackDamage(7, 1, 50, 10, 51), 1);
    SlgRand_SetAverageMode(0);
}

TEST_F(Magic, NullifiedByBit8ButNotForItems) {
    cw.unit[1].status = Bit(8) | Bit(23) | Bit(17);
    SlgCalc_GetMagicResult_Target(&r, FIRE_BOLT, 0, 1, 0);
    EXPECT_EQ(r.result, SLG_MAGIC_RESULT_DAMAGE);
    EXPECT_EQ(r.damage, 0);
    EXPECT_EQ(r.damage_table[0], 0);
    EXPECT_EQ(r.status_off, Bit(8));
    EXPECT_EQ(r.status_on_nums, 0);
    EXPECT_EQ(r.is_invalid_magic, 1);
    EXPECT_EQ(r.target_dead, 0);
    SlgCalc_GetMagicResult_Target(&r, POTION, 0, 1, 0);
    EXPECT_EQ(r.damage, 77);
    EXPECT_EQ(r.is_invalid_magic, 0);
    EXPECT_EQ(SlgCalc_GetMagicAddStatusProbabilityAll(0, 1, SLEEP, 0), 0);
}

TEST_F(Magic, FlyingUnitsImmune) {
    cw.magic[FIRE_BOLT].air_immune = true;
    cw.unit[1].air = true;
    SlgCalc_GetMagicResult_Target(&r, FIRE_BOLT, 0, 1, 0);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.is_invalid_air, 1);
    EXPECT_EQ(r.damage, 0);
    EXPECT_EQ(SlgCalc_GetMagicHitProbability(0, 1, 0, FIRE_BOLT), 0);
}

TEST_F(Magic, DamageMarksDeathWakesAndCancelsChant) {
    cw.unit[1].hp = 30;
    cw.unit[1].status = Bit(23) | Bit(17);
    SlgMisc_CSrand(3);
    SlgCalc_GetMagicResult_Target(&r, FIRE_BOLT, 0, 1, 0);
    EXPECT_GE(r.damage, 30);
    EXPECT_EQ(r.target_dead, 1);
    EXPECT_EQ(r.status_off, Bit(23) | Bit(17));
    // Player against player: marked for three turns.
    cw.unit[1].type = 0;
    SlgCalc_GetMagicResult_Target(&r, FIRE_BOLT, 0, 1, 0);
    ASSERT_EQ(r.status_on_nums, 1);
    EXPECT_EQ(r.status_on[0], Bit(27));
    EXPECT_EQ(r.status_on_time[0], 3);
    // Kin never kill each other: the damage stops at HP - 1.
    cw.kin.insert({cw.unit[0].chara, cw.unit[1].chara});
    SlgCalc_GetMagicResult_Target(&r, FIRE_BOLT, 0, 1, 0);
    EXPECT_EQ(r.damage, 29);
    EXPECT_EQ(r.is_trauma, 1);
    EXPECT_EQ(r.target_dead, 0);
    // Previews skip the kin check.
    SlgCalc_GetMagicResult_Target(&r, FIRE_BOLT, 0, 1, SLG_MAGIC_TFLAG_NO_KIN);
    EXPECT_EQ(r.target_dead, 1);
}

TEST_F(Magic, StatusesStickByChance) {
    SlgCalc_GetMagicResult_Target(&r, SLEEP, 0, 1, 0);
    EXPECT_EQ(r.result, SLG_MAGIC_RESULT_STATUS);
    ASSERT_EQ(r.status_on_nums, 1);
    EXPECT_EQ(r.status_on[0], Bit(23));
    EXPECT_EQ(r.status_on_time[0], 3);
    // Full resistance (slot 2 is sleep) keeps it off; base 0 never sticks.
    cw.unit[1].resist[2] = 100;
    SlgCalc_GetMagicResult_Target(&r, SLEEP, 0, 1, 0);
    EXPECT_EQ(r.status_on_nums, 0);
    cw.unit[1].resist[2] = 0;
    cw.magic[SLEEP].stat[0][3] = 0;
    SlgCalc_GetMagicResult_Target(&r, SLEEP, 0, 1, 0);
    EXPECT_EQ(r.status_on_nums, 0);
    // Instant death sticks without damage and marks the target dead.
    SlgCalc_GetMagicResult_Target(&r, DEATH, 0, 1, 0);
    EXPECT_EQ(r.damage, 0);
    EXPECT_EQ(r.status_on[0], Bit(29));
    EXPECT_EQ(r.target_dead, 1);
}

TEST_F(Magic, StatusChanceFormula) {
    CalcUnit &s = cw.unit[0], &t = cw.unit[1];
    s.cparam[3] = 41;   // MAG (rune magic)
    s.cparam[2] = 21;   // TEC (everything else)
    s.cparam[8] = 31;
    t.cparam[6] = 11;
    t.cparam[8] = 9;
    t.resist[2] = 7;
    // 41/2 + 31/2 - 11/2 - 9/2 - 7 + 40
    EXPECT_EQ(SlgCalc_GetStatusChangeProbability(0, 1, SLEEP, Bit(23), 40), 20 + 15 - 5 - 4 - 7 + 40);
    cw.magic[SLEEP].type = 2;
    EXPECT_EQ(SlgCalc_GetStatusChangeProbability(0, 1, SLEEP, Bit(23), 40), 10 + 15 - 5 - 4 - 7 + 40);
    EXPECT_EQ(SlgCalc_GetStatusChangeProbability(0, 1, 0, Bit(23), 40), 10 + 15 - 5 - 4 - 7 + 40);
    EXPECT_EQ(SlgCalc_GetStatusChangeProbability(0, 1, SLEEP, Bit(23), 0), 0);
    EXPECT_EQ(SlgCalc_GetStatusChangeProbability(0, 1, SLEEP, Bit(23), 1000), 1000);
    cw.magic[SLEEP].efct[1] = 8;   // fixed-chance effects keep the base
    EXPECT_EQ(SlgCalc_GetStatusChangeProbability(0, 1, SLEEP, Bit(23), 40), 40);
    t.cparam[6] = 500;
    EXPECT_EQ(SlgCalc_GetStatusChangeProbability(0, 1, 0, Bit(23), 40), 0);
    EXPECT_EQ(SlgCalc_GetResistStatusProbability(1, Bit(23)), 7);
    EXPECT_EQ(SlgCalc_GetResistStatusProbability(1, Bit(40)), 0);
}

// Each set bit appends an entry; the record holds eight.
TEST_F(Magic, MoreThanEightStatusesAreCapped) {
    SlgCalc_GetMagicResult_Target(&r, CURSE_ALL, 0, 1, 0);
    EXPECT_EQ(r.status_on_nums, 8);
    for (int i = 0; i < 5; i++) EXPECT_EQ(r.status_on_time[i], 3) << i;
    for (int i = 5; i < 8; i++) EXPECT_EQ(r.status_on_time[i], 2) << i;
    EXPECT_EQ(r.status_off, 0u);
    EXPECT_EQ(r.is_trauma, 0);
}

TEST_F(Magic, StatusTablesByElement) {
    struct Row {
        int status, attribute;
        u64 bits;
    } rows[] = {
        {32, 1, Bit(10)}, {32, 2, Bit(12)}, {32, 3, Bit(14)}, {32, 4, Bit(13)}, {32, 5, Bit(11)}, {32, 0, 0},
        {50, 1, Bit(40)}, {50, 5, Bit(41)}, {50, 9, 0},       {18, 0, Bit(0)},  {99, 0, 0},
        {47, 0, Bit(22) | Bit(23) | Bit(24) | Bit(25) | Bit(27)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(_change_magicstatus2unitstatus(row.status, row.attribute), row.bits) << row.status;
    EXPECT_EQ(_change_magicstatus2gamestatus(35), 16u);
    EXPECT_EQ(_change_magicstatus2gamestatus(34), 0u);
}

TEST_F(Magic, SpreadAndAddMode) {
    cw.unit[1].hp = 1000;
    for (u32 seed = 1; seed <= 10; seed++) {
        SlgMisc_CSrand(seed);
        SlgCalc_GetMagicResult_Target(&r, FIRE_BOLT, 0, 1, 0);
        SlgCalc_DamageValueRelocate(37, 3, r.damage_table);
        EXPECT_EQ(r.damage_table[0] + r.damage_table[1] + r.damage_table[2], 37);
    }
    // Add mode: only kinds 28 and 29 apply, and each adds a hit.
    SlgCalc_GetMagicResult_Target(&r, HAIL, 0, 1, SLG_MAGIC_TFLAG_RANDOM);
    const int first = r.damage;
    EXPECT_EQ(r.damage_count, 1);
    SlgCalc_GetMagicResult_Target(&r, HAIL, 0, 1, SLG_MAGIC_TFLAG_ADD);
    EXPECT_EQ(r.damage_count, 2);
    EXPECT_GT(r.damage, first);
    EXPECT_EQ(std::accumulate(r.damage_table, r.damage_table + 2, 0), r.damage);
    const int both = r.damage;
    SlgCalc_GetMagicResult_Target(&r, FIRE_BOLT, 0, 1, SLG_MAGIC_TFLAG_ADD);
    EXPECT_EQ(r.damage, both);
}

TEST_F(Magic, TargetKinds) {
    CalcAddUnit(2, 0, 0);   // a partner of the caster
    cw.unit[2].air = true;
    struct Row {
        int kind, flag, on_self, on_enemy, on_partner;
    } rows[] = {
        {2, 0, 0, 1, 0},  {3, 0, 1, 0, 1},  {4, 0, 1, 1, 1},  {13, 0, 1, 1, 0}, {14, 0, 1, 0, 0},
        {15, 0, 0, 0, 1}, {16, 0, 0, 1, 1}, {25, 2, 1, 1, 1}, {25, 0, 0, 0, 0}, {26, 0, 1, 1, 1},
        {27, 0, 0, 1, 1}, {28, 4, 1, 1, 1}, {28, 0, 0, 0, 0}, {29, 8, 1, 1, 0}, {4, 4, 0, 0, 0},
        {2, 1, 0, 0, 0},  {0, 0, 0, 0, 0},  {30, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SlgCalc_CheckMagicStatusData(0, 0, FIRE_BOLT, row.kind, row.flag), row.on_self) << row.kind;
        EXPECT_EQ(SlgCalc_CheckMagicStatusData(0, 1, FIRE_BOLT, row.kind, row.flag), row.on_enemy) << row.kind;
        EXPECT_EQ(SlgCalc_CheckMagicStatusData(0, 2, FIRE_BOLT, row.kind, row.flag), row.on_partner) << row.kind;
    }
    // Attribute cells: the enemy stands on water (5), the magic aims at it.
    cw.magic[FIRE_BOLT].target_attr[1] = 5;
    cw.cell_attr[cw.unit[1].pos.v * 256 + cw.unit[1].pos.h] = 5;
    EXPECT_EQ(SlgCalc_CheckMagicStatusData(0, 1, FIRE_BOLT, 17, 1), 1);
    EXPECT_EQ(SlgCalc_CheckMagicStatusData(0, 1, FIRE_BOLT, 18, 1), 0);
    EXPECT_EQ(SlgCalc_CheckMagicStatusData(0, 2, FIRE_BOLT, 19, 1), 0);
    EXPECT_EQ(SlgCalc_CheckMagicStatusData(0, 1, FIRE_BOLT, 17, 0), 0);
}

TEST_F(Magic, CasterAndBattleRecords) {
    CalcMagic& m = cw.magic[FIRE_BOLT];
    m.source_status = 11;   // the caster falls asleep for 2 (+1) turns
    m.source_status_time = 2;
    m.source_damage = 25;
    m.efct[1] = 2;
    SlgCalc_GetMagicResult_Source(&r, FIRE_BOLT, 0, 1);
    EXPECT_EQ(r.unit_index, 0);
    EXPECT_EQ(r.status_on_nums, 1);
    EXPECT_EQ(r.status_on[0], Bit(23));
    EXPECT_EQ(r.status_on_time[0], 3);
    EXPECT_EQ(r.status_off, Bit(15));
    EXPECT_EQ(r.result, SLG_MAGIC_RESULT_DAMAGE | SLG_MAGIC_RESULT_STATUS);
    EXPECT_EQ(r.damage, 25);
    cw.unit[0].resist[2] = 100;   // a caster that resists its own status fully
    SlgCalc_GetMagicResult_Source(&r, FIRE_BOLT, 0, 1);
    EXPECT_EQ(r.status_on_nums, 0);
    m.source_status = 49;
    SlgCalc_GetMagicResult_Source(&r, FIRE_BOLT, 0, 1);
    EXPECT_EQ(r.is_lasa_level, 2);
    // Battle-wide: magic status 35 at chance 60.
    CalcMagic storm;
    storm.stat[2][1] = 35;
    storm.stat[2][2] = 4;
    storm.stat[2][3] = 60;
    cw.magic[9] = storm;
    for (int draw : {59, 60}) {
        SlgMagicResult g{};
        // Entries with kind 0 draw nothing; entry 2 draws once.
        CalcScriptDraws({draw});
        SlgCalc_GetMagicResult_Game(&g, 9);
        EXPECT_TRUE(cw.draws.empty());
        EXPECT_EQ(g.status_on_nums, draw < 60 ? 1 : 0);
        if (draw < 60) {
            EXPECT_EQ(g.status_on[0], 16u);
            EXPECT_EQ(g.status_on_time[0], 4);
        }
    }
}

TEST_F(Magic, PreviewsOverTheEffectArea) {
    // The caster's effect area: two cells fixed at (0,0)+offsets, no use area.
    auto* area = static_cast<SLGGRID_AREAINFO*>(zuCalloc(1, sizeof(SLGGRID_AREAINFO)));
    area->pos_nums = 2;
    area->pos[0] = cw.unit[1].pos;
    area->pos[1] = {7, 7};
    cw.works[0].magic_effect_area = area;
    SlgRand_SetAverageMode(1);
    EXPECT_EQ(SlgCalc_GetMagicHitProbability(0, 1, 0, FIRE_BOLT), 100);
    EXPECT_EQ(SlgCalc_GetMagicTotalDamageAverage(0, 1, FIRE_BOLT), 84);
    CalcAddUnit(3, 1, 1);
    EXPECT_EQ(SlgCalc_GetMagicHitProbability(0, 3, 0, FIRE_BOLT), 0);
    EXPECT_EQ(SlgCalc_GetMagicTotalDamageAverage(0, 3, FIRE_BOLT), 0);
    SlgRand_SetAverageMode(0);
    EXPECT_EQ(SlgCalc_GetMagicAddStatusProbabilityAll(0, 1, SLEEP, 0), 100);
    EXPECT_EQ(SlgCalc_GetChangeStatus(0, 1, SLEEP, 0), Bit(23));
    EXPECT_EQ(SlgCalc_GetRecoverStatus(SLEEP), 0u);
    cw.magic[SLEEP].stat[3][1] = 37;
    cw.magic[SLEEP].stat[2][1] = 6;
    EXPECT_EQ(SlgCalc_GetRecoverStatus(SLEEP), 0x0FF80000ull);
    // A magic that hurts its caster previews the caster's own loss on itself.
    cw.magic[FIRE_BOLT].flags = 128;
    EXPECT_EQ(SlgCalc_GetMagicTotalDamage(0, 0, FIRE_BOLT, 0), 0);
    cw.magic[FIRE_BOLT].source_damage = 25;
    EXPECT_EQ(SlgCalc_GetMagicTotalDamage(0, 0, FIRE_BOLT, 0), 25);
    cw.works[0].magic_effect_area = nullptr;
    zuFree(area);
    EXPECT_EQ(SlgCalc_GetMagicHitProbability(0, 1, 0, FIRE_BOLT), 0);
}

}  // namespace
