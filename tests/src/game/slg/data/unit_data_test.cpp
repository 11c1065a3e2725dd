// Unit data facade: parameters on the battlefield, HP changes at their
// limits, support ranges, magic lists through spheres, unit types, turn
// flags and experience records.
#include <string>
#include <vector>

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit_data.h"
#include "tests/src/game/slg/data/data_fixture.h"

namespace {

// Checks the figures a unit shows in battle: parameters under elements and statuses, HP changes,
// jump, rune areas, support and experience. Every test works on u, a fire character whose
// parameters 0 to 8 are all 50, so expected values can be worked out by hand. u starts on a cell
// without element and is moved onto fire or water when the element matters. Character values and
// dfake entries are set first, then the SlgUnit call is made and its result, or what it recorded,
// is read back.
class UnitData : public Battle {
protected:
    void SetUp() override {
        Battle::SetUp();
        chara[30].have_attribute = SLGGRID_ATTRIBUTE_TYPE_FIRE;
        chara[31].height_move_power = 1;
        chara[32].height_move_power = SLG_JPOWER_AIR;
        LoadTables(chara, monster);
        // Row 0 fire, row 1 water, the rest without element.
        std::vector<int> atr(64, 0);
        for (int h = 0; h < 8; h++) {
            // Cells are stored row by row, so with 8 columns row 0 is indices 0 to 7 and row 1 is
            // 8 to 15.
            atr[static_cast<size_t>(h)] = SLGGRID_ATTRIBUTE_TYPE_FIRE;
            atr[static_cast<size_t>(8 + h)] = SLGGRID_ATTRIBUTE_TYPE_WATER;
        }
        Grid(8, 8, atr);
        for (int p = 0; p < 9; p++) SlgChara_SetParam(30, p, 50);
        u = Unit(30, 4, 4);
    }
    // Moves u through SlgUnit_SetPos, so that parameters read afterwards use the element of the
    // new cell.
    void MoveTo(int v, int h) {
        const SLGGRID_POS to = P(v, h);
        SlgUnit_SetPos(u, &to);
    }
    int u = -1;
};

// A fire unit gains 40 percent on fire and loses 40 percent on water: 50 becomes 70 or 30.
// Parameters 0, 7 and 8 stay at 50 on either.
TEST_F(UnitData, TheElementUnderAUnitShiftsAllButHpSpeedAndLuck) {
    struct Case {
        int v, param, want;
    };
    for (const Case c : {Case{4, 1, 50}, Case{0, 1, 70}, Case{1, 1, 30}, Case{0, 2, 70}, Case{1, 6, 30},
                         Case{0, 0, 50}, Case{1, 7, 50}, Case{0, 8, 50}}) {
        MoveTo(c.v, 2);
        EXPECT_EQ(SlgUnit_GetParam(u, c.param), c.want) << "row " << c.v << " parameter " << c.param;
    }
    dfake.param_per[0x44] = 10;
    MoveTo(0, 2);
    // Both percentages are taken from the base 50, giving 50 + 20 + 5 = 75; applying 10 percent to
    // the raised 70 would give 77.
    EXPECT_EQ(SlgUnit_GetParam(u, 1), 50 + 50 * 40 / 100 + 5) << "equipment adds to the element's percent";
    dfake.param_per.clear();
    // A parameter never reads below 1; the totals carry the statuses unfloored.
    SlgChara_SetParam(30, 5, 1);
    MoveTo(1, 2);
    EXPECT_EQ(SlgUnit_GetParam(u, 5), 1);
    EXPECT_EQ(SlgUnit_GetParam(u, 10), SlgData_GetEquipDefence(30) + 1);
    SlgChara_SetParam(30, 5, 50);
    // Back to a cell without element, so that only the statuses change the totals below.
    MoveTo(4, 4);
    const int base = SlgData_GetWeaponAttackNow(30) + 50;
    SlgUnit_SetStatus(u, SLG_STATUS_ANGRY | SLG_STATUS_ATTACK_DOUBLE | SLG_STATUS_ATTACK_UP, 1);
    // The factors are applied one after another with integer division, so the order of this
    // expression decides the rounding.
    EXPECT_EQ(SlgUnit_GetParam(u, 9), base * 130 / 100 * 2 * 110 / 100);
    SlgUnit_SetStatus(u, SLG_STATUS_MAGIC_UP | SLG_STATUS_GUARD, 1);
    EXPECT_EQ(SlgUnit_GetParam(u, 3), 50 * 110 / 100);
    // Guard multiplies by 384 / 256, one and a half times, and covers equipment and parameter
    // together.
    EXPECT_EQ(SlgUnit_GetParam(u, 10), (SlgData_GetEquipDefence(30) + 50) * 384 / 256);
    EXPECT_EQ(SlgUnit_GetParam(u, 11), 0);
}

// With a maximum of 300 the pinch limit is 60, and 60 itself counts: 100 - 40 sets the condition,
// 60 + 1 clears it. Because the state carries over from case to case, both directions are tested.
TEST_F(UnitData, HpChangesStopAtTheLimitsAndMarkPinchAtAFifth) {
    SlgChara_SetParam(30, 0, 300);
    SlgData_SetNowHpParam(30, 200);
    SlgUnit_AddHP(u, 500);
    EXPECT_EQ(SlgUnit_GetHP(u), 300);
    EXPECT_EQ(SlgUnit_GetTurnRecover(u), 100) << "only what was restored";
    SlgData_SetNowHpParam(30, 80);
    // The flag is set by hand to show that a blow which leaves 0 HP takes it away.
    SlgUnit_SetTurnFlag(u, SLG_TURN_FLAG_HIDDEN_POWER, 1);
    SlgUnit_AddHP(u, -500);
    EXPECT_EQ(SlgUnit_GetHP(u), 0);
    EXPECT_EQ(SlgUnit_CheckStatus(u, SLG_STATUS_PINCH), 1);
    EXPECT_EQ(SlgUnit_CheckTurnFlag(u, SLG_TURN_FLAG_HIDDEN_POWER), 0);
    EXPECT_EQ(SlgUnit_GetTurnDamage(u), 500) << "the whole blow, beyond the HP that was left";
    // While locked, a blow does not add to the turn's damage, so the total stays at 500.
    SlgUnit_LockTurnDamage(u, 1);
    SlgUnit_AddHP(u, -10);
    EXPECT_EQ(SlgUnit_GetTurnDamage(u), 500);
    SlgUnit_LockTurnDamage(u, 0);
    struct Case {
        int hp, add, pinch;
    };
    for (const Case c : {Case{100, -40, 1}, Case{60, 1, 0}, Case{61, -1, 1}, Case{200, -139, 0}}) {
        SlgData_SetNowHpParam(30, c.hp);
        SlgUnit_AddHP(u, c.add);
        EXPECT_EQ(SlgUnit_CheckStatus(u, SLG_STATUS_PINCH), c.pinch) << c.hp << c.add;
    }
}

TEST_F(UnitData, AHeavyBlowCanWakeHiddenPowerThatRecoversLater) {
    SlgChara_SetParam(30, 0, 300);
    SlgChara_SetSkillForce(30, 24, 0);
    SlgChara_SetSkillLevel(30, 24, 2);
    // Keys are skill * 100 + level * 10 + value index, here 2420 for the chance and 2421 for the
    // recovery.
    dfake.skill_param[24 * 100 + 2 * 10 + 0] = 50;   // chance in percent
    dfake.skill_param[24 * 100 + 2 * 10 + 1] = 20;   // recovery in percent
    // The roll must be below the chance: 49 wakes the power at 50 percent, and the 50 used further
    // down does not.
    dfake.rand_value = 49;
    SlgData_SetNowHpParam(30, 100);
    SlgUnit_AddHP(u, -50);
    EXPECT_NE(SlgUnit_CheckTurnFlag(u, SLG_TURN_FLAG_HIDDEN_POWER), 0);
    SlgUnit_CallHiddenPowerRecover();
    // 20 percent of the maximum 300 is 60. The recovery also uses up the flag, so it is paid once.
    EXPECT_EQ(dfake.damage, std::vector<std::string>{std::to_string(u) + " 8 60 8"});
    EXPECT_EQ(SlgUnit_CheckTurnFlag(u, SLG_TURN_FLAG_HIDDEN_POWER), 0);
    dfake.rand_value = 50;
    SlgData_SetNowHpParam(30, 100);
    SlgUnit_AddHP(u, -50);
    EXPECT_EQ(SlgUnit_CheckTurnFlag(u, SLG_TURN_FLAG_HIDDEN_POWER), 0);
}

// One balloon changes nothing and two raise a jump of 1 to 3. The flier keeps its air value, so
// the balloon rule does not lower a better jump.
TEST_F(UnitData, AHalfDeflatedBalloonLiftsAWalkerToAJumpOfThree) {
    const int walker = Unit(31, 2, 2), flier = Unit(32, 2, 4);
    struct Case {
        int unit, balloons, jump;
    };
    for (const Case c : {Case{walker, 0, 1}, Case{walker, 1, 1}, Case{walker, 2, 3}, Case{flier, 2, SLG_JPOWER_AIR}}) {
        for (int i = 0; i < c.balloons; i++) SlgUnit_SetStatus(c.unit, SLG_STATUS_BALLOON, 1);
        EXPECT_EQ(SlgUnit_GetJumpPower(c.unit), c.jump) << c.unit << " with " << c.balloons;
        // Takes back as many levels as were given, so the next case with the same unit starts
        // without balloons.
        for (int i = 0; i < c.balloons; i++) SlgUnit_SetStatus(c.unit, SLG_STATUS_BALLOON, 0);
    }
}

TEST_F(UnitData, RuneAreasAndChantTurnsFollowTheRunesSkill) {
    // Rune 40 is levelled by skill 11 (level 2: area level 3, one turn
    // less); 41 has no skill; 5 and 93 reach like an attack.
    SlgChara_SetSkillForce(30, 11, 0);
    SlgChara_SetSkillLevel(30, 11, 2);
    dfake.skill_param[11 * 100 + 2 * 10 + 2] = 3;
    dfake.skill_param[11 * 100 + 2 * 10 + 1] = 1;
    dfake.magic_skill = {{40, 11}, {42, 11}};
    dfake.magic_flags = {{5, 0x80}, {93, 0x80}};
    dfake.chant_turn = {{40, 3}, {41, 2}, {42, 0}};
    struct Area {
        int unit, magic, range, want;
    };
    // An area code is rune * 100 + range * 10 + level: rune 40 with area level 3 gives 4003. With
    // range 1 the level is not added, hence 4010, and index 79, where no unit was placed, gets
    // level 0.
    for (const Area c : {Area{u, 40, 0, 4003}, Area{u, 40, 1, 4010}, Area{79, 40, 0, 4000}, Area{u, 41, 0, 4100},
                         Area{u, 93, 0, 9}, Area{u, 93, 1, 9310}, Area{u, 5, 0, SlgUnit_GetAttackArea(u)}})
        EXPECT_EQ(SlgUnit_GetMagicArea(c.unit, c.magic, c.range), c.want) << c.unit << " " << c.magic << " " << c.range;
    struct Chant {
        int unit, magic, want;
    };
    // The skill takes one turn off rune 40, 3 - 1 = 2. Rune 42 has the same skill but starts at 0,
    // and the result stops there instead of going to -1.
    for (const Chant c : {Chant{u, 40, 2}, Chant{79, 40, 3}, Chant{u, 41, 2}, Chant{u, 42, 0}})
        EXPECT_EQ(SlgUnit_GetMagicChantTurn(c.unit, c.magic), c.want) << c.unit << " " << c.magic;
}

// Of 300 HP, phase 1 changes at 200 and phase 2 at 100, with the limit itself included; one HP
// more changes nothing. The rune is then 190 plus the phase, so 191 or 192.
TEST_F(UnitData, APhasedUnitChangesItsRuneBelowEachPhasesHp) {
    SlgChara_SetParam(30, 0, 300);
    struct Case {
        int phase, hp_after, change;
    };
    for (const Case c : {Case{1, 201, 0}, Case{1, 200, 1}, Case{2, 101, 0}, Case{2, 100, 1}, Case{0, 10, 0}}) {
        // LASA_CHANGE would otherwise carry over from the case before and spoil the cases that
        // expect no change.
        SlgUnit_SetStatus(u, SLG_STATUS_LASA | SLG_STATUS_LASA_CHANGE, 0);
        if (c.phase) {
            SlgUnit_SetStatus(u, SLG_STATUS_LASA, 1);
            SlgUnit_SetLasaLevel(u, c.phase);
        }
        SlgData_SetNowHpParam(30, 300);
        SlgUnit_AddHP(u, c.hp_after - 300);
        EXPECT_EQ(SlgUnit_CheckStatus(u, SLG_STATUS_LASA_CHANGE), c.change) << c.phase << " at " << c.hp_after;
        EXPECT_EQ(SlgUnit_CheckChangeMagicUse(u), c.change ? 190 + c.phase : 0);
    }
    // Bit 38 without a phase level: no rune change.
    SlgUnit_SetStatus(u, SLG_STATUS_LASA, 1);
    SlgUnit_SetLasaLevel(u, 3);
    SlgUnit_SetStatus(u, SLG_STATUS_LASA_CHANGE, 1);
    EXPECT_EQ(SlgUnit_CheckChangeMagicUse(u), 0);
}

// Love level 1 or 2 reaches one cell, 3 reaches two, 4 and 5 reach three; 0 and -1 give no
// support.
TEST_F(UnitData, SupportReachesFurtherWithLove) {
    const int t = Unit(31, 4, 4 + 1);
    struct Case {
        int level, dist, usable;
    };
    for (const Case c : {Case{0, 1, 0}, Case{1, 1, 1}, Case{1, 2, 0}, Case{2, 1, 1}, Case{3, 2, 1}, Case{3, 3, 0},
                         Case{4, 3, 1}, Case{5, 3, 1}, Case{5, 4, 0}, Case{-1, 1, 0}}) {
        // The key is the supporter's character id * 1000 + the supported one's.
        dfake.love_level[30 * 1000 + 31] = c.level;
        const SLGGRID_POS at = P(4, 4 + c.dist);
        SlgUnit_SetPos(t, &at);
        EXPECT_EQ(SlgUnit_CheckUsableSupportAction(u, t, SLG_SACTION_BATTACK), c.usable) << c.level << "@" << c.dist;
        // u is the only possible supporter here, so asking from t's side must give the same
        // answer.
        EXPECT_EQ(SlgUnit_IsExistSupportUnit(t), c.usable);
    }
    // NO_UNITE on the supported unit bars support, and so does sleep on the supporter; each is
    // tested with the other one absent.
    SlgUnit_SetStatus(t, SLG_STATUS_NO_UNITE, 1);
    EXPECT_EQ(SlgUnit_CheckUsableSupportAction(u, t, SLG_SACTION_BATTACK), 0);
    SlgUnit_SetStatus(t, SLG_STATUS_NO_UNITE, 0);
    SlgUnit_SetStatus(u, SLG_STATUS_SLEEP, 1);
    EXPECT_EQ(SlgUnit_CheckUsableSupportAction(u, t, SLG_SACTION_BATTACK), 0);
    EXPECT_EQ(SlgUnit_ChangeUnitType(t, 1), 1);
    EXPECT_EQ(SlgUnit_IsPartner(u, t), 0);
    EXPECT_EQ(SlgUnit_ChangeUnitType(t, 4), 0) << "no unit becomes a dummy";
    EXPECT_EQ(SlgUnit_ChangeUnitType(t, -1), 0);
    // The two refused changes must leave the type from the last accepted one.
    EXPECT_EQ(SlgUnit_GetUnitType(t), 1);
    EXPECT_EQ(SlgUnit_ChangeUnitType(t, 2), 1);
    EXPECT_EQ(SlgUnit_IsPartner(u, t), 1) << "players and allies are partners";
}

// The list is read by sphere and position, while SlgUnit_GetMagicLevel takes the magic's id, 301,
// and gives -1 for a sphere the unit does not hold.
TEST_F(UnitData, AMonstersSpecialAttacksAreItsMagicListOnSphere56) {
    const int mon = Monster(9, 4);
    const int m = Unit(mon, 6, 6, 1);
    SlgMonster_SetEquipSphere(mon, 0, 56);
    EXPECT_EQ(SlgUnit_GetMagicID(m, 56, 0), 300);
    EXPECT_EQ(SlgUnit_GetMagicID(m, 56, 1), 301);
    EXPECT_EQ(SlgUnit_GetMagicCount(m, 56, 0), 2);
    EXPECT_EQ(SlgUnit_GetMagicCountMax(m, 56, 1), 9);
    EXPECT_EQ(SlgUnit_GetMagicLevel(m, 56, 301), 1);
    EXPECT_EQ(SlgUnit_GetMagicLevel(m, 57, 301), -1) << "no such sphere held";
    SlgUnit_DecMagicCount(m, 56, 0);
    EXPECT_EQ(SlgUnit_GetMagicCount(m, 56, 0), 1);
    // A character's sphere counts are its magic-level counts.
    SlgChara_SetMagicCount(30, 1, 1);
    SlgUnit_DecMagicCount(u, 56, 1);
    // The second use finds the count already at 0 and must leave it there.
    SlgUnit_DecMagicCount(u, 56, 1);
    EXPECT_EQ(SlgUnit_GetMagicCount(u, 56, 1), 0);
    EXPECT_EQ(SlgUnit_GetMagicID(u, 3, 4), 0);
}

// SlgUnit_InitTurnFlagAll resets the flags, the turn's damage and the attacked unit, whose empty
// value is -1 because 0 is a valid index.
TEST_F(UnitData, TurnRecordsAndExperiencePreview) {
    SlgUnit_SetStatus(u, SLG_STATUS_NO_UNITE, 1);
    SlgUnit_SetTurnFlag(u, SLG_TURN_FLAG_ACTED, 1);
    EXPECT_EQ(SlgUnit_CheckTurnFlag(u, SLG_TURN_FLAG_ACTED), 0) << "refused while unite is barred";
    SlgUnit_SetStatus(u, SLG_STATUS_NO_UNITE, 0);
    SlgUnit_SetTurnFlag(u, SLG_TURN_FLAG_ACTED, 1);
    EXPECT_NE(SlgUnit_CheckTurnFlag(u, SLG_TURN_FLAG_ACTED), 0);
    SlgUnit_AddTurnDamage(u, 30);
    SlgUnit_SetTurnAttackedUnit(u, 7);
    SlgUnit_InitTurnFlagAll();
    EXPECT_EQ(SlgUnit_CheckTurnFlag(u, 0xFFFF), 0);
    EXPECT_EQ(SlgUnit_GetTurnDamage(u), 0);
    EXPECT_EQ(SlgUnit_GetTurnAttackedUnit(u), -1);
    SlgData_SetExp(30, 1500);
    // A level takes 1000 points: 1500 + 400 stays below 2000, and the next 100 reaches it exactly,
    // which is enough.
    SlgUnit_AddTurnExp(u, 400);
    EXPECT_EQ(SlgUnit_IsLevelUp(u), 0);
    SlgUnit_AddTurnExp(u, 100);
    EXPECT_EQ(SlgUnit_IsLevelUp(u), 1);
    SlgUnit_AddExp(u, 2600);
    // 1500 + 2600 = 4100 passes 2000, 3000 and 4000, so three levels are gained.
    EXPECT_EQ(SlgUnit_GetUpLevel(u), 3);
    // Parameters run from 0 to 8, so 9 is out of range and gives -1.
    EXPECT_EQ(SlgUnit_GetUpParam(u, 9), -1);
    const int enemy = Unit(31, 6, 1, 1);
    SlgUnit_AddTurnExp(enemy, 400);
    EXPECT_EQ(SlgUnit_GetTurnExp(enemy), 0) << "only player units gather experience";
}

}  // namespace
