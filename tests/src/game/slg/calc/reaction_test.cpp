// What the effect's callbacks do to the battle: hits, recoveries, statuses
// and the neutral answers to effects the battle did not start.
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_unit.h"
#include "tests/src/game/slg/calc/rune_fixture.h"

namespace {

constexpr int SPHERE = 10, BOLT = 7, HEAL = 8, GULP = 9;

// Each test casts from unit 0 while a script plays the part of the effect: At queues what the
// effect does on a given frame, Play runs the cast to its end, and the checks then read what the
// battle left in rw and cw.
class Reaction : public RuneTest {
protected:
    void SetUp() override {
        RuneTest::SetUp();
        AddCaster();
        AddMagic(BOLT, 2, 1, 10, 2, {{1, 0}});   // damage on anyone not a partner
        AddMagic(HEAL, 1, 2, 50, 3, {{1, 0}});   // recovery on a partner
    }
    // Starts a cast on the cell (1, 0) and plays it with the script.
    int Play(int magic) {
        const SLGGRID_POS aim = {1, 0};
        w = SlgRune_SetStartInfo(SPHERE, magic, 0, &aim, -1);
        if (!w) return -1;
        // The task carries the cast on frame by frame. RunRune gives -1 at the cap and 0 if no
        // task was running, so callers insist on a result above 0.
        SlgTask_AddTaskMain(SLG_RUNE_TASK_PRI, SlgRune_TaskStart, w, "rune");
        return RunRune(600);
    }
    void At(int frame, std::function<void(EfctMagicControl*)> f) { rw.script.at.insert({frame, std::move(f)}); }
    SLG_RUNE_WORK* w = nullptr;
};

// Partial hits appear at once as type 1, the sum as type 0 with a wait of 20. The fixture lowers
// HP for type 0 alone, so the damage is taken once although four numbers are shown.
TEST_F(Reaction, ThreeHitsShowPartialsThenTheTotalLater) {
    CalcAddUnit(1, 1, 1, 200);
    cw.works[1].gpos = {1, 0};
    At(0, [](EfctMagicControl* mc) { SlgAccess_SetTargetDamageNums(mc->slg_index, 3); });
    for (int f = 1; f <= 3; f++) At(f, [](EfctMagicControl* mc) { SlgAccess_StartDamage(mc->slg_index, &rw.sc[1]); });
    // The hits fall on frames 1 to 3, before the release on 5 and the end on 6. A callback queued
    // after the end frame would not run.
    rw.script.release_frame = 5;
    rw.script.end_frame = 6;
    ASSERT_GT(Play(BOLT), 0);
    ASSERT_EQ(rw.numbers.size(), 4u);
    int sum = 0;
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(rw.numbers[i].type, 1) << i;
        EXPECT_EQ(rw.numbers[i].wait, 0) << i;
        sum += rw.numbers[i].value;
    }
    EXPECT_EQ(rw.numbers[3].type, 0);
    EXPECT_EQ(rw.numbers[3].wait, 20);
    EXPECT_EQ(rw.numbers[3].value, sum);
    EXPECT_EQ(cw.unit[1].hp, 200 - sum);
    EXPECT_EQ(cw.unit[1].attacked_by, 0);
}

// The effect asks for 40 hits, but the count is cut to the table size. Hits beyond it show
// nothing, which leaves one number per table entry plus the total.
TEST_F(Reaction, HitCountFromEffectDataIsKeptToTheTable) {
    CalcAddUnit(1, 1, 1, 200);
    cw.works[1].gpos = {1, 0};
    At(0, [](EfctMagicControl* mc) {
        SlgAccess_SetTargetDamageNums(mc->slg_index, 40);
        EXPECT_EQ(SlgRune_GetWork(0)->target_result[0].damage_count, SLG_MAGIC_DAMAGE_TABLE_MAX);
        for (int i = 0; i < 40; i++) SlgAccess_StartDamage(mc->slg_index, &rw.sc[1]);
    });
    ASSERT_GT(Play(BOLT), 0);
    ASSERT_EQ(rw.numbers.size(), SLG_MAGIC_DAMAGE_TABLE_MAX + 1u);
    int sum = 0;
    for (int i = 0; i < SLG_MAGIC_DAMAGE_TABLE_MAX; i++) sum += rw.numbers[i].value;
    // Cutting the count must not lose damage: the partials that fit still add up to the total.
    EXPECT_EQ(rw.numbers.back().value, sum);
}

TEST_F(Reaction, EffectsTheBattleDidNotStartChangeNothing) {
    CalcAddUnit(1, 1, 1, 200);
    cw.works[1].gpos = {1, 0};
    At(0, [](EfctMagicControl* mc) {
        const int stale[] = {-1, 0, 0xFFFF, 0x10005, mc->slg_index | 1};
        for (int idx : stale) {
            SlgAccess_StartDamage(idx, &rw.sc[1]);
            SlgAccess_StatusChange(idx, &rw.sc[1]);
            // The neutral answers differ: 1 tells the effect that the attack is over, so it need
            // not wait for it, while 0 reports no status change.
            EXPECT_EQ(SlgAccess_CheckNormalAttackEnd(idx, &rw.sc[1]), 1) << idx;
            EXPECT_EQ(SlgAccess_IsStatusChange(idx, &rw.sc[1]), 0) << idx;
        }
        // A character that belongs to no entry.
        SlgAccess_StartDamage(mc->slg_index, &rw.sc[40]);
    });
    ASSERT_GT(Play(BOLT), 0);
    EXPECT_TRUE(rw.numbers.empty());
    EXPECT_EQ(cw.unit[1].hp, 200);
}

TEST_F(Reaction, RecoveryOfHalfTheMaximumSaysThanks) {
    At(0, [](EfctMagicControl* mc) {
        SlgAccess_StartRecover(mc->slg_index, &rw.sc[1]);
        SlgAccess_EndRecover(mc->slg_index, &rw.sc[1]);
    });
    // The recovery is 140 here: exactly half of 280 says thanks, of 282 not.
    for (int max_hp : {280, 282}) {
        // Starting at 40 HP leaves room for the whole recovery under both maxima: 40 + 140 = 180.
        CalcAddUnit(1, 0, 0, max_hp).hp = 40;
        cw.works[1].gpos = {1, 0};
        // The callbacks stay in the script for the second pass, but the records must be emptied or
        // the counts below would include the first pass.
        rw.numbers.clear();
        rw.serifu.clear();
        ASSERT_GT(Play(HEAL), 0);
        ASSERT_EQ(rw.numbers.size(), 1u);
        EXPECT_EQ(rw.numbers[0].type, 2);
        // MAG 50 plus power 50 at 140 % gives 140, with the spread held at its middle by
        // AddCaster.
        EXPECT_EQ(rw.numbers[0].value, 140);
        EXPECT_EQ(rw.serifu.size(), max_hp == 280 ? 1u : 0u) << max_hp;
        EXPECT_EQ((cw.unit[1].turn_flags & 8) != 0, max_hp == 280) << max_hp;
    }
}

// The aim is the caster's own cell, which Play cannot choose, so the cast is set up by hand.
// EndRecover alone is enough to bring up the number.
TEST_F(Reaction, CasterHealingItselfSaysNothing) {
    cw.unit[0].hp = 40;
    rw.magic[HEAL].select = 4;
    rw.magic[HEAL].cells = {{0, 0}};
    At(0, [](EfctMagicControl* mc) { SlgAccess_EndRecover(mc->slg_index, &rw.sc[0]); });
    const SLGGRID_POS self = {0, 0};
    w = SlgRune_SetStartInfo(SPHERE, HEAL, 0, &self, -1);
    ASSERT_TRUE(w);
    SlgTask_AddTaskMain(SLG_RUNE_TASK_PRI, SlgRune_TaskStart, w, "rune");
    ASSERT_GT(RunRune(600), 0);
    ASSERT_EQ(rw.numbers.size(), 1u);
    EXPECT_TRUE(rw.serifu.empty());
}

// Swallowing has its own call, with source 0 and target 1. The fixture merely records it, so bit
// 18 would appear on the target if the battle also set it as an ordinary status.
TEST_F(Reaction, SwallowMaskNeverSetsAStatus) {
    CalcAddUnit(1, 1, 1, 200);
    cw.works[1].gpos = {1, 0};
    AddMagic(GULP, 2, 39, 0, 2, {{1, 0}});   // magic status 39 swallows (unit status bit 18)
    // AddMagic does not fill in the chance, so it is set here; a base of 100 lets the effect
    // stick.
    cw.magic[GULP].stat[0][3] = 100;
    At(0, [](EfctMagicControl* mc) { SlgAccess_StatusChange(mc->slg_index, &rw.sc[1]); });
    ASSERT_GT(Play(GULP), 0);
    EXPECT_EQ(rw.swallowed, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(cw.unit[1].status & (1ull << 18), 0u);
}

TEST_F(Reaction, CharacterCallbacksWithoutARideOnPartner) {
    CalcAddUnit(2, 2, 0).hp = 0;   // an ally at 0 HP
    EXPECT_EQ(SlgAccess_CheckRideOnMotionEnd(&rw.sc[2]), 1);
    EXPECT_EQ(SlgAccess_GetRideOnChara(&rw.sc[2]), nullptr);
    EXPECT_EQ(SlgAccess_CheckDeadChara(&rw.sc[2]), 0);
    rw.sc[2].pos = zuFVec{1.0f, 2.0f, 3.0f, 1.0f};
    zuFVec to = {9.0f, 9.0f, 9.0f, 1.0f};
    // With 1 as the second argument the position stays as it was; with 0 it is overwritten.
    SlgAccess_SetCharaPos(&rw.sc[2], 1, &to);
    EXPECT_EQ(rw.sc[2].pos.x, 1.0f);
    SlgAccess_SetCharaPos(&rw.sc[2], 0, &to);
    EXPECT_EQ(rw.sc[2].pos.x, 9.0f);
    // A character of no unit.
    EXPECT_EQ(SlgAccess_GetStatusEfctID(&rw.sc[50]), -1);
    // SetUp links character 50 to a record, but no unit was added there, so the look-ups have to
    // answer for nobody.
    EXPECT_EQ(SlgAccess_CheckRideOnMotionEnd(&rw.sc[50]), 1);
    SLGGRID_POS g;
    EXPECT_EQ(SlgAccess_GetCharaGridPos(&rw.sc[50], &g), 0);
}

}  // namespace
