// Support actions and bonds: who protects and who joins an attack, the
// protect record of an exchange, love points and levels, snapping,
// permanent death and chant cancel; then the experience formulas.
#include "tests/src/game/slg/calc/calc_fixture.h"

namespace {

constexpr u64 Bit(int n) { return 1ull << n; }

// Attacker 0 (player side 0) against 1 (enemy side 1); 2 loves the
// attacker, 3 loves the target.
class Support : public CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        CalcAddUnit(0, 0, 0);
        CalcAddUnit(1, 1, 1);
        Loves(CalcAddUnit(2, 0, 0), 2, 0, 1);
        Loves(CalcAddUnit(3, 1, 1), 3, 1, 1);
        rec.result = 1;
    }
    static void Loves(CalcUnit& u, int index, int loved, int level) {
        u.love_unit[0] = loved;
        cw.love_level[{index, loved}] = level;
    }
    SlgAttackResult rec{};
};

TEST_F(Support, ProtectFoundAfterSupportersWins) {
    cw.unit[2].equip[71] = 100;
    cw.unit[3].equip[70] = 100;
    SlgCalc_AttackWorkInit(1, -1);
    SlgCalc_GetSupportAction(&rec, 0, 1);
    EXPECT_EQ(rec.support_action, 1);
    EXPECT_EQ(rec.support_action_unit[0], 3);
    EXPECT_EQ(rec.support_action_unit_nums, 1);   // the supporter still counted
    EXPECT_EQ(cw.love_point[std::make_pair(2, 0)], 5);
    EXPECT_EQ(cw.love_point[std::make_pair(3, 1)], 5);
    // The same unit does not protect twice in one exchange, nor does a unit
    // that is itself attacked in it.
    SlgCalc_GetSupportAction(&rec, 0, 1);
    EXPECT_EQ(rec.support_action, 2);
    SlgCalc_AttackWorkInit(1, 3);
    SlgCalc_GetSupportAction(&rec, 0, 1);
    EXPECT_EQ(rec.support_action, 2);
    EXPECT_EQ(check_protect_unit(3), 1);
    EXPECT_EQ(check_protect_unit(2), 0);
}

TEST_F(Support, NoSupportForBlowsThatDidNotLand) {
    cw.unit[2].equip[71] = 100;
    cw.unit[3].equip[70] = 100;
    for (int result : {4, 5, 6, 7, 8, 10, 11}) {
        SlgCalc_AttackWorkInit(1, -1);
        rec.result = static_cast<short>(result);
        rec.support_action = 9;
        SlgCalc_GetSupportAction(&rec, 0, 1);
        EXPECT_EQ(rec.support_action, 0) << result;
    }
    for (int result : {1, 2, 3, 9, 12, 13, 14}) {
        SlgCalc_AttackWorkInit(1, -1);
        rec.result = static_cast<short>(result);
        SlgCalc_GetSupportAction(&rec, 0, 1);
        EXPECT_EQ(rec.support_action, 1) << result;
    }
}

TEST_F(Support, SupportAttackersSkipTheUnfit) {
    for (int u : {4, 5, 6, 7}) {
        Loves(CalcAddUnit(u, 0, 0), u, 0, 5);
        cw.unit[u].equip[71] = 100;
    }
    cw.unit[2].equip[71] = 100;
    cw.unit[4].can_attack = false;          // cannot reach the target
    cw.no_support.insert({5, 0});           // out of support range
    cw.kin.insert({cw.unit[6].chara, cw.unit[1].chara});
    SlgCalc_AttackWorkInit(1, -1);
    cw.unit[3].love_unit[0] = -1;           // no protector
    SlgCalc_GetSupportAction(&rec, 0, 1);
    EXPECT_EQ(rec.support_action, 2);
    ASSERT_EQ(rec.support_action_unit_nums, 2);
    EXPECT_EQ(rec.support_action_unit[0], 2);
    EXPECT_EQ(rec.support_action_unit[1], 7);
}

// Halved away from near death: 15 % at love level 1; draws 14 and 15.
TEST_F(Support, ProtectChanceHalvedUnlessNearDeath) {
    struct Row {
        int level, near_death, draw, protects;
    } rows[] = {
        {1, 0, 14, 1}, {1, 0, 15, 0}, {5, 0, 24, 1}, {5, 0, 25, 0}, {1, 1, 29, 1}, {1, 1, 30, 0}, {0, 1, 0, 0},
    };
    for (const Row& r : rows) {
        cw.love_level[{3, 1}] = r.level;
        cw.unit[1].status = r.near_death ? Bit(28) : 0;
        CalcScriptDraws({r.draw});
        EXPECT_EQ(SlgCalc_CheckSAProtectProb(3, 1, 0), r.protects) << r.level << " " << r.draw;
    }
    EXPECT_EQ(SlgCalc_CheckSAProtectProb(2, 1, 0), 0);   // no bond at all: no draw needed
    CalcScriptDraws({11});
    cw.unit[1].status = 0;
    EXPECT_EQ(SlgCalc_CheckSAProtectProb(0, 1, 1), 1);    // charm: 25, halved to 12
    CalcScriptDraws({12});
    EXPECT_EQ(SlgCalc_CheckSAProtectProb(0, 1, 1), 0);
}

TEST_F(Support, CharmDrawsANearbyFriend) {
    // Nobody loves either side; the target's friends: 3 too far, 9 asleep,
    // 10 an enemy of the target, 11 at distance 2.
    cw.unit[2].love_unit[0] = -1;
    cw.unit[3].love_unit[0] = -1;
    cw.unit[1].sphere[0] = 54;
    cw.unit[1].equip[72] = 100;   // every protect roll for the target succeeds
    cw.works[1].gpos = {5, 5};
    cw.works[3].gpos = {5, 8};
    CalcAddUnit(9, 1, 1).status = Bit(23);
    cw.works[9].gpos = {5, 6};
    CalcAddUnit(10, 0, 0);
    cw.works[10].gpos = {4, 5};
    CalcAddUnit(11, 1, 1);
    cw.works[11].gpos = {6, 6};
    SlgCalc_AttackWorkInit(1, -1);
    SlgCalc_GetSupportAction(&rec, 0, 1);
    EXPECT_EQ(rec.support_action, 1);
    EXPECT_EQ(rec.support_action_unit[0], 11);
    // Without the sphere nobody steps in.
    cw.unit[1].sphere[0] = 0;
    SlgCalc_AttackWorkInit(1, -1);
    SlgCalc_GetSupportAction(&rec, 0, 1);
    EXPECT_EQ(rec.support_action, 0);
}

TEST_F(Support, LovePointsAndLevelsCapped) {
    cw.love_point[{2, 0}] = 98;
    SlgCalc_AddLovePointAfterSupport(2, 0);
    EXPECT_EQ(cw.love_point[std::make_pair(2, 0)], 100);
    SlgCalc_LoveLevelUp(2, 0);
    EXPECT_EQ(cw.love_point[std::make_pair(2, 0)], 0);
    EXPECT_EQ(cw.love_level[std::make_pair(2, 0)], 2);
    SlgCalc_LoveLevelUp(2, 0);   // 0 points at level 2: nothing
    EXPECT_EQ(cw.love_level[std::make_pair(2, 0)], 2);
    // At the top level full points are still spent; the level stays 5.
    cw.love_level[{2, 0}] = 5;
    cw.love_point[{2, 0}] = 100;
    SlgCalc_LoveLevelUp(2, 0);
    EXPECT_EQ(cw.love_level[std::make_pair(2, 0)], 5);
    EXPECT_EQ(cw.love_point[std::make_pair(2, 0)], 0);
    // After a turn: +2 within support range, +3 more side by side.
    cw.love_level[{2, 0}] = 1;
    cw.love_point[{2, 0}] = 10;
    cw.works[0].gpos = {4, 4};
    cw.works[2].gpos = {4, 5};
    SlgCalc_AddLovePointAfterTurn(0);
    EXPECT_EQ(cw.love_point[std::make_pair(2, 0)], 15);
    cw.unit[2].status = Bit(29);
    SlgCalc_AddLovePointAfterTurn(2);
    EXPECT_EQ(cw.love_point[std::make_pair(2, 0)], 15);
    // Leave points: at most 100, reset to 0.
    cw.unit[0].leave = 99;
    SlgCalc_AddLeavePoint(0);
    SlgCalc_AddLeavePoint(0);
    EXPECT_EQ(cw.unit[0].leave, 100);
    SlgCalc_ResetLeavePoint(0);
    EXPECT_EQ(cw.unit[0].leave, 0);
}

TEST_F(Support, SnappingAfterAHurtNearDeath) {
    CalcUnit& t = cw.unit[1];
    EXPECT_EQ(SlgCalc_CheckKireru(1), 0);   // attacked by nobody
    t.attacked_by = 0;
    EXPECT_EQ(SlgCalc_CheckKireru(1), 1);   // not near death: nothing rolls
    EXPECT_EQ(cw.draw_count, 0);
    t.status = Bit(28);
    t.turn_damage = 5;
    t.angry = 1;
    cw.unit[3].angry = 4;
    CalcScriptDraws({49, 29});
    EXPECT_EQ(SlgCalc_CheckKireru(1), 1);
    EXPECT_EQ(t.turn_flags & 4, 4);
    EXPECT_EQ(cw.unit[3].turn_flags & 4, 4);
    EXPECT_TRUE(cw.draws.empty());
    EXPECT_EQ(SlgCalc_CheckKireru(78), 0);
    const int chance[] = {0, 50, 50, 50, 30, 10, 10, 10, 0};
    for (int type = 0; type <= 8; type++) {
        t.angry = type;
        EXPECT_EQ(SlgCalc_GetKireruProbability(1), chance[type]);
    }
}

// Survive = LUCK / 2 - level + 50, at least 1: only draw 0 survives at the floor.
TEST_F(Support, PermanentDeathKeepsASurvivalFloor) {
    CalcUnit& p = cw.unit[0];
    p.chara_flag1 = 1;
    p.level = 99;
    EXPECT_EQ(SlgCalc_CheckRealDead(0), 0);   // game flag 39 off
    cw.flags[39] = 1;
    CalcScriptDraws({0});
    EXPECT_EQ(SlgCalc_CheckRealDead(0), 0);
    CalcScriptDraws({1});
    EXPECT_EQ(SlgCalc_CheckRealDead(0), 1);
    p.level = 10;
    p.uparam[8] = 20;   // survive 50
    CalcScriptDraws({49});
    EXPECT_EQ(SlgCalc_CheckRealDead(0), 0);
    CalcScriptDraws({50});
    EXPECT_EQ(SlgCalc_CheckRealDead(0), 1);
    p.bflags16 = 1;
    EXPECT_EQ(SlgCalc_CheckRealDead(0), 0);
    EXPECT_EQ(SlgCalc_CheckRealDead(1), 0);   // enemies are never lost for good
}

TEST_F(Support, ChantCancel) {
    EXPECT_EQ(SlgCalc_CheckChantCancel(1), 0);
    cw.unit[1].status = Bit(17);
    for (int draw : {0, 99}) {
        CalcScriptDraws({draw});
        EXPECT_EQ(SlgCalc_CheckChantCancel(1), 1);
    }
    cw.unit[1].skill[18] = {40, 0};
    CalcScriptDraws({40});
    EXPECT_EQ(SlgCalc_CheckChantCancel(1), 0);
}

class Experience : public CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        CalcAddUnit(0, 0, 0).level = 20;
        CalcAddUnit(1, 1, 1, 50);
        CalcAddUnit(2, 0, 0);
    }
    int AttackExp(int target_level, int damage, int dead, int target = 1) {
        cw.unit[target].level = target_level;
        short s = -1, t = -1;
        SlgCalc_GetAttackExp(0, target, 1, damage, dead, &s, &t);
        EXPECT_EQ(t, 0);
        return s;
    }
};

TEST_F(Experience, AttackByLevelDifference) {
    EXPECT_EQ(AttackExp(5, 0, 0), 5);      // base 1, raised to 5
    EXPECT_EQ(AttackExp(20, 0, 0), 10);    // a miss still earns the base
    EXPECT_EQ(AttackExp(20, 40, 0), 14);   // + 40 × 10 %
    EXPECT_EQ(AttackExp(20, 999, 1), 10 + 5 + 40);   // damage capped at HP 50
    EXPECT_EQ(AttackExp(20, -30, 0), 13);  // a negative value counts as its size
    EXPECT_EQ(AttackExp(40, 0, 0), 630);
    EXPECT_EQ(AttackExp(34, 100, 1), 630 + 50 * 270 / 100 + 1550);
    EXPECT_EQ(AttackExp(21, 50, 1), 90 + 27 + 320);
    cw.unit[0].sphere[1] = 47;
    EXPECT_EQ(AttackExp(21, 50, 1), (90 + 27 + 320) * 130 / 100);
    EXPECT_EQ(AttackExp(60, 100, 1, 2), 100);   // a partner never gives more than 100
    EXPECT_EQ(SlgCalc_CheckExpLimit(20000), 10000);
    EXPECT_EQ(SlgCalc_CheckExpLimit(-3), 5);
    cw.unit[1].level = 22;
    EXPECT_EQ(SlgCalc_GetDiffLevelValue(0, 1, 5), 460);   // the magic kill table's order
    EXPECT_EQ(SlgCalc_GetDiffLevelValue(0, 1, 6), 0);
}

TEST_F(Experience, MagicItemsAndSupportCommands) {
    cw.average_enemy_level = 20;
    EXPECT_EQ(SlgCalc_GetSupportCommandExp(0, 1), 20);
    EXPECT_EQ(SlgCalc_GetSupportCommandExp(0, 0), 10);
    cw.average_enemy_level = 25;
    EXPECT_EQ(SlgCalc_GetSupportCommandExp(0, 0), 260 / 2);
    EXPECT_EQ(SlgCalc_GetMagicBaseExp(0, 20, 3, 0), 0);
    EXPECT_EQ(SlgCalc_GetMagicBaseExp(0, 20, 2, 3), 0);

    CalcMagic rune;   // rune magic, type 1
    cw.magic[1] = rune;
    SlgMagicResult s[2]{}, t[2]{};
    s[0].unit_index = 0;
    s[1].unit_index = 2;
    t[0].unit_index = 1;
    t[0].result = SLG_MAGIC_RESULT_DAMAGE;
    t[0].damage = 30;
    t[1].unit_index = 2;   // a partner hit: no damage experience
    t[1].result = SLG_MAGIC_RESULT_DAMAGE;
    t[1].damage = 30;
    cw.unit[1].level = 20;
    cw.unit[2].level = 20;
    cw.unit[0].magic_level = 1;
    cw.unit[2].magic_level = -1;   // no valid level: 0, and with the sphere 5
    cw.unit[2].sphere[0] = 47;
    SlgCalc_GetMagicExp(12, 1, s, 2, t, 2);
    EXPECT_EQ(s[0].exp, 20 + 30 * 10 / 100);
    EXPECT_EQ(s[1].exp, 5);
    // A kill, and a recovery that counts without a kill.
    t[0].damage = 50;
    t[1].result = SLG_MAGIC_RESULT_RECOVER;
    t[1].damage = 40;
    SlgCalc_GetMagicExp(12, 1, s, 1, t, 2);
    EXPECT_EQ(s[0].exp, 20 + 5 + 40 + 4);
    // Skills of level 3 have no base: without the sphere it stays 0.
    cw.magic[1].type = 2;
    cw.unit[0].magic_level = 3;
    t[0].damage = 0;
    t[1].damage = 0;
    SlgCalc_GetMagicExp(12, 1, s, 1, t, 2);
    EXPECT_EQ(s[0].exp, 0);
    // An item sphere: the first caster only, at the highest target level.
    cw.magic[1].type = 5;
    cw.unit[1].level = 21;
    s[1].exp = 77;
    SlgCalc_GetMagicExp(900, 1, s, 2, t, 2);
    EXPECT_EQ(s[0].exp, 130);
    EXPECT_EQ(s[1].exp, 77);
    // Attack-like magic: the attack base averaged over the targets.
    cw.magic[1].type = 3;
    SlgCalc_GetMagicExp(12, 1, s, 1, t, 2);
    EXPECT_EQ(s[0].exp, (90 + 10) / 2);
    cw.magic[1].type = 4;
    SlgCalc_GetMagicExp(12, 1, s, 1, t, 2);
    EXPECT_EQ(s[0].exp, 0);
}

}  // namespace
