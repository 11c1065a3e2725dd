// Attack playback: the attack data records by model, refused starts, the
// applied totals, double hits at the record's end, a two-target attack
// without a second work, and the support attack after the counter.
#include <cstring>

#include "tests/src/game/slg/attack/attack_fixture.h"

namespace {

// Plays attacks through the shared Attack fixture and checks what reaches the units, the number
// calls and the balloons. A started attack is a task whose data is its SLG_ATTACK_WORK, taken from
// a pool of SLG_ATTACK_WORK_MAX; its results are already filled in when the start call returns.
// Tests that need fixed outcomes therefore push result triples into af.results before starting,
// then let Play() run the attack and compare af.numbers or Applied(). Tests of the attack data
// call Begin with a file of their own.
TEST_F(Attack, AttackDataRecordsByModel) {
    SLG_ATTACK_INFO_PRIM r;
    _slgunit_get_attackinfo(SlgData_GetModelID(1, 0), &r);
    EXPECT_EQ(r.chara_id, 1);
    EXPECT_EQ(r.flag, 1u);
    // A model without a record is timed by the first record.
    _slgunit_get_attackinfo(999, &r);
    EXPECT_EQ(r.chara_id, 0);
    EXPECT_EQ(r.PARAM[0].damage_frame, 8);
    EXPECT_EQ(SlgAttack_IsDoubleHit(enemy, 0), 1);
    EXPECT_EQ(SlgAttack_IsDoubleHit(enemy, 3), 0);
    EXPECT_EQ(SlgAttack_AttackCount2HitCount(enemy, 2), 3);
    EXPECT_EQ(SlgAttack_HitCount2AttackCount(enemy, 1), 0);
    EXPECT_EQ(SlgAttack_HitCount2AttackCount(enemy, 2), 1);
}

// The empty SetUp leaves the world unstarted, so each test body has to call Begin itself with the
// file it wants. The framework still calls TearDown once after the body, on top of the calls the
// body makes.
class AttackData : public Attack {
protected:
    void SetUp() override {}
};

TEST_F(AttackData, BadFilesGiveAZeroRecord) {
    const std::vector<SLG_ATTACK_INFO_PRIM> recs = {mk::SampleAttackInfo(0, 0, 0), mk::SampleAttackInfo(1, 0, 1)};
    std::vector<uint8_t> truncated = mk::AttackInfoFile(recs, 2);
    // The two bytes are a little-endian 64 written over the count at offset 4, while the file
    // still holds two records. The header-only case reuses the first 16 bytes of this same buffer.
    std::memcpy(truncated.data() + 4, "\x40\x00", 2);   // claims 64 characters
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        int chara_of_model_1;   // -1: an all-zero record
    } cases[] = {
        {"wrong version", mk::AttackInfoFile(recs, 2, 2), -1},
        {"records too short", mk::AttackInfoFile(recs, 2, 1, 100), -1},
        {"header only", std::vector<uint8_t>(truncated.begin(), truncated.begin() + 16), -1},
        {"more records claimed than held", truncated, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Begin(c.file);
        SLG_ATTACK_INFO_PRIM r;
        _slgunit_get_attackinfo(SlgData_GetModelID(1, 0), &r);
        if (c.chara_of_model_1 < 0) {
            SLG_ATTACK_INFO_PRIM zero{};
            // The record r was never initialised, so the lookup itself has to clear it for a
            // compare over its full size to hold.
            EXPECT_EQ(std::memcmp(&r, &zero, sizeof r), 0);
        } else {
            EXPECT_EQ(r.chara_id, c.chara_of_model_1);
        }
        TearDown();
    }
}

TEST_F(Attack, FifthAttackIsRefused) {
    const int hp = SlgUnit_GetHP(enemy);
    for (int i = 0; i < SLG_ATTACK_WORK_MAX; i++)
        ASSERT_NE(SlgAttack_StartForMagic(player, enemy, 0, 1, 1, 0, 0), nullptr);
    // The loop has used up the pool, and both entry points must report that by returning null,
    // leaving the running works to play out below.
    EXPECT_EQ(SlgAttack_Start(player, enemy), nullptr);
    EXPECT_EQ(SlgAttack_StartForNoa(player, enemy, 1), nullptr);
    EXPECT_GT(Play(), 0);
    // Support attackers' works show no numbers and change no HP themselves.
    EXPECT_TRUE(af.numbers.empty());
    EXPECT_EQ(SlgUnit_GetHP(enemy), hp);
}

TEST_F(Attack, NormalAttackAppliesItsTotalOnce) {
    const int hp_enemy = SlgUnit_GetHP(enemy), hp_player = SlgUnit_GetHP(player);
    SLGTASK* t = SlgAttack_Start(player, enemy);
    ASSERT_NE(t, nullptr);
    // The work is copied because the results are read after playback, when the task and its record
    // may be gone; r0 refers to this copy.
    const SLG_ATTACK_WORK w = *static_cast<SLG_ATTACK_WORK*>(SlgTask_GetData(t));
    ASSERT_GT(Play(), 0);
    const SlgAttackResult& r0 = w.result[0];
    int to_enemy = 0, to_player = 0;
    for (const NumberCall& n : Applied()) (n.unit == enemy ? to_enemy : to_player) += n.value;
    EXPECT_EQ(to_enemy, r0.target_total_damage);
    // HP stops at 0 while the number keeps the full total: 12 damage on 10 HP shows 12 and leaves
    // 0.
    EXPECT_EQ(SlgUnit_GetHP(enemy), std::max(0, hp_enemy - r0.target_total_damage));
    // Slot 1 is the counter and counts only when its be flag is set, so an attack without a
    // counter skips this check.
    if (w.result[1].be) {
        EXPECT_EQ(to_player, w.result[1].target_total_damage);
    }
    EXPECT_LE(SlgUnit_GetHP(player), hp_player);
    // Numbers can outlast the attack, so both task lists keep running until none is shown; the
    // limit of 90 frames stops a stuck number from hanging the test.
    for (int f = 0; f < 90 && SlgNumber_IsDispAll(); f++) {
        SlgTask_Exec();
        gTaskExec(2);
    }
    EXPECT_EQ(SlgNumber_IsDispAll(), 0);
}

TEST_F(Attack, TripleDoubleHitsStayInsideTheRecord) {
    SLG_ATTACK_INFO_PRIM r = mk::SampleAttackInfo(0, 0, 7);
    // A value of its own in the last slot shows below that a blow past the end is timed by slot 4.
    r.PARAM[4].damage_frame = 77;
    // The world that SetUp began is closed before a second Begin; the framework's own TearDown
    // then closes the second one.
    TearDown();
    Begin(mk::AttackInfoFile({r}, 1));
    // Three attacks that are all double would make 3 x 2 = 6 blows, so the count has to be cut to
    // the limit.
    EXPECT_EQ(SlgAttack_AttackCount2HitCount(player, 3), SLG_ATTACK_HIT_MAX);
    SLGTASK* t = SlgAttack_StartForMagic(player, enemy, 0, 3, 60, 0, 0);
    ASSERT_NE(t, nullptr);
    SLG_ATTACK_WORK* w = static_cast<SLG_ATTACK_WORK*>(SlgTask_GetData(t));
    EXPECT_EQ(w->result[0].hit_count, SLG_ATTACK_HIT_MAX);
    // Attack 2's second blow would be slot 5, past the record's last slot.
    EXPECT_EQ(_slgattack_getparam(w, 2, PARAM_DAMAGE_FRAME, 1), 77);
    EXPECT_GT(Play(), 0);
}

TEST_F(Attack, TwoTargetsWithoutASecondWorkPlayTheFirstAlone) {
    const int second = AddUnit(1, 3, 3, 2);
    af.border[0] = {enemy, second};
    // One work is left free: the first target's attack takes it and the second target finds none.
    for (int i = 0; i < SLG_ATTACK_WORK_MAX - 1; i++) ASSERT_NE(SlgAttack_GetBlankWork(), nullptr);
    const int hp_second = SlgUnit_GetHP(second);
    SLGTASK* t = SlgAttack_StartByDir(player, 0);
    ASSERT_NE(t, nullptr);
    SLG_ATTACK_WORK* w = static_cast<SLG_ATTACK_WORK*>(SlgTask_GetData(t));
    EXPECT_EQ(w->sub_task, nullptr);
    int f = 1;
    // The loop watches this attack's own be flag, because the works reserved above belong to no
    // attack that could finish.
    for (; f <= 900 && w->be; f++) SlgTask_Exec();
    EXPECT_FALSE(w->be) << "the first target's attack waited for a partner that never started";
    EXPECT_EQ(SlgUnit_GetHP(second), hp_second);
}

TEST_F(Attack, SupportAttackFollowsTheCounterAndShowsItsTotalOnce) {
    const int friend_unit = AddUnit(0, 2, 1, 3);
    // The slots are the opening blow, the counter and the support attack, and they play in that
    // order.
    std::array<SlgAttackResult, 3> r = {Blow(player, enemy, 3), Blow(enemy, player, 0), Blow(player, enemy, 4)};
    r[0].support_action = SLG_SACTION_BATTACK;
    r[0].support_action_unit_nums = 1;
    r[0].support_action_unit[0] = static_cast<short>(friend_unit);
    r[1].hit_count = 2;   // the counter's double hit: two shown blows, one applied total
    r[1].target_damage[0] = r[1].target_damage[1] = 1;
    r[1].target_total_damage = 2;
    af.results.push_back(r);
    ASSERT_NE(SlgAttack_Start(player, enemy), nullptr);
    ASSERT_GT(Play(), 0);
    const std::vector<NumberCall> expected = {{enemy, 3, 0}, {player, 2, 0}, {enemy, 4, 0}};
    EXPECT_EQ(Applied(), expected);
    // The supporter's own work shows no per-hit number of its share.
    const std::vector<NumberCall> all = {{enemy, 3, 0}, {player, 1, 1}, {player, 1, 1}, {player, 2, 0}, {enemy, 4, 0}};
    // The third field tells a number that is only shown (1) from one that is applied (0), so the
    // counter gives 1 and 1 for its blows and then 2, the only one of them to take HP.
    EXPECT_EQ(af.numbers, all);
}

TEST_F(Attack, ProtectedTargetThanksOnlyAfterTheNumberHasGone) {
    const int protector = AddUnit(1, 3, 2, 4);
    af.balloon_target = enemy;
    // The empty second and third results keep a counter and a support attack out of this playback.
    std::array<SlgAttackResult, 3> r = {Blow(player, enemy, 2), {}, {}};
    r[0].support_action = SLG_SACTION_PROTECT;
    r[0].support_action_unit[0] = static_cast<short>(protector);
    af.results.push_back(r);
    ASSERT_NE(SlgAttack_Start(player, enemy), nullptr);
    ASSERT_GT(Play(), 0);
    const std::vector<std::tuple<int, int, bool>> expected = {{protector, 13, false}, {enemy, 15, false}};
    EXPECT_EQ(af.balloons, expected);
}

TEST_F(Attack, TwoCountersThatTogetherKillTheAttackerBothKill) {
    const int second = AddUnit(1, 3, 3, 2);
    af.border[0] = {enemy, second};
    const int hp = SlgUnit_GetHP(player);
    ASSERT_GT(hp, 1);
    // Results are queued in the order of the border targets, one triple for each. With 20 HP each
    // counter takes 20 / 2 + 1 = 11: one would leave 9, both add up to 22.
    for (int target : {enemy, second}) {
        // Neither counter alone reaches the attacker's HP; both together do.
        af.results.push_back({Blow(player, target, 1), Blow(target, player, hp / 2 + 1), {}});
    }
    SLGTASK* t = SlgAttack_StartByDir(player, 0);
    ASSERT_NE(t, nullptr);
    SLG_ATTACK_WORK* a = static_cast<SLG_ATTACK_WORK*>(SlgTask_GetData(t));
    ASSERT_TRUE(SlgTask_IsRunning(a->sub_task));
    SLG_ATTACK_WORK* b = static_cast<SLG_ATTACK_WORK*>(SlgTask_GetData(a->sub_task));
    // Both works must already carry the death before a frame is played, so the outcome rests on
    // the sum of the counters and not on which lands first.
    EXPECT_EQ(a->result[1].target_dead, 1);
    EXPECT_EQ(b->result[1].target_dead, 1);
    ASSERT_GT(Play(), 0);
    EXPECT_EQ(SlgUnit_GetHP(player), 0);
    EXPECT_TRUE(SlgUnit_CheckStatus(player, 1ull << 29));
}

}  // namespace

