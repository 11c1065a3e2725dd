// Battle character facade: id decoding and dispatch, mount modifiers,
// parameter floors, skill levels with item bonuses, equipping and HP, own
// element, affection between kinds, level conversion and recruiting.
#include <cstring>

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_param.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "tests/src/game/slg/data/data_fixture.h"

namespace {

using Facade = Battle;

// Bit 28 marks a monster id, so K | 7 is 0x10000007, kind 7 without a work slot.
constexpr int K = SLG_MONSTER_ID_FLAG;

TEST_F(Facade, IdsDecodeByBit28AndDispatchToTheirRecords) {
    const int mon = Monster(7, 3);
    struct Case {
        int id, is_chara, real, name_type;
    };
    // The real id keeps the flag and the kind and drops what lies between them: 0x10FF0012 becomes
    // 0x10000012, and the live id of a kind 7 monster becomes K | 7. Character ids pass through
    // unchanged, 0 included.
    for (const Case c : {Case{0, 1, 0, 4}, Case{142, 1, 142, 4}, Case{K | 7, 0, K | 7, 5},
                         Case{mon, 0, K | 7, 5}, Case{static_cast<int>(0x10FF0012), 0, K | 0x12, 5}}) {
        EXPECT_EQ(Slg_IsCharaID(c.id), c.is_chara) << std::hex << c.id;
        EXPECT_EQ(Slg_IsMonsterID(c.id), 1 - c.is_chara);
        EXPECT_EQ(SlgData_ConvertRealCharaID(c.id), c.real);
        EXPECT_EQ(SlgData_GetCharaNameType(c.id), c.name_type);
    }
    // In the sample records character 3 has model 103 and monster kind 7 has model 207, so the two
    // results show which table was read.
    EXPECT_EQ(SlgData_GetModelIDNow(3), 103);
    EXPECT_EQ(SlgData_GetModelIDNow(mon), 207);
    EXPECT_EQ(SlgData_GetLevel(mon), 3);
    // One-sided operations answer their fixed value for the other kind.
    EXPECT_EQ(SlgData_GetExp(mon), 0);
    EXPECT_EQ(SlgData_GetStarNameID(mon), -1);
    EXPECT_EQ(SlgData_GetEquipSkillNums(mon), 8);
    EXPECT_EQ(SlgData_CheckEquipItem(mon, 0, 5), 1);
    // From here the mismatch also runs the other way: characters are asked for things that belong
    // to monsters, and the fixed answer is -1 or 0 depending on the call.
    EXPECT_EQ(SlgData_GetGroupIndex(3), -1);
    EXPECT_EQ(SlgData_SetStealItemFlag(3, 0, 1), -1);
    EXPECT_EQ(SlgData_GetDropPotch(3), 0);
    EXPECT_EQ(SlgData_GetMagicResist(3, 1), 20);
    EXPECT_EQ(SlgData_GetMagicResist(mon, 4), 4);
    EXPECT_EQ(SlgData_GetLoveLevel(3, mon), -1) << "affection only between characters";
    EXPECT_EQ(SlgData_GetLoveLevel(mon, 3), -1);
    EXPECT_EQ(SlgData_SetCharaFlag(mon, 1, 1), 0);
}

TEST_F(Facade, AMountScalesStrengthAvoidDefenceAndSpeedByItsRideType) {
    chara[60].model[0] = 44;   // normal horse; 4 (model 104) is armoured, 12 (112) an owl, 25 (125) armoured owl
    // The edited record takes effect only after a reload. The reload restarts the character
    // module, so the rider's parameters are set afterwards.
    LoadTables(chara, monster);
    const int rider = 2;
    for (int p = 0; p < 9; p++) SlgChara_SetParam(rider, p, 51);
    struct Case {
        int mount, str, avoid, def, speed;
    };
    // Scaled values are truncated. On the horse, strength is 51 * 1.5 = 76.5, stored as 76, avoid
    // 51 * 0.7 = 35.7 gives 35 and speed 51 * 1.1 = 56.1 gives 56. Armour brings the horse's
    // defence to 1.3 times, 66, and lifts the owl's from 0.7 to 0.9 times, 35 to 45, at the price
    // of the speed gain in both.
    for (const Case c : {Case{-1, 51, 51, 51, 51}, Case{60, 76, 35, 51, 56}, Case{4, 76, 35, 66, 51},
                         Case{12, 66, 66, 35, 66}, Case{25, 66, 66, 45, 51}}) {
        SlgChara_SetRideOnChara(rider, c.mount);
        // Mount -1 clears the flag as well, which makes the first case the unscaled rider on foot.
        SlgChara_SetFlag(rider, SLG_CHARA_FLAG_RIDE, c.mount >= 0);
        EXPECT_EQ(SlgData_GetParam(rider, SLG_PARAM_STR), c.str) << "mount " << c.mount;
        EXPECT_EQ(SlgData_GetParam(rider, SLG_PARAM_AVOID), c.avoid) << "mount " << c.mount;
        EXPECT_EQ(SlgData_GetParam(rider, SLG_PARAM_DEF), c.def) << "mount " << c.mount;
        EXPECT_EQ(SlgData_GetParam(rider, SLG_PARAM_SPEED), c.speed) << "mount " << c.mount;
        EXPECT_EQ(SlgData_GetParam(rider, SLG_PARAM_MAG), 51);
    }
    // Jump power on a mount: horse 1, owl 4.
    SlgChara_SetRideOnChara(rider, 80);
    // The ride flag is still set from the last case, so changing the mount is enough.
    EXPECT_EQ(SlgData_GetHeightMovePower(rider), 1);
    SlgChara_SetRideOnChara(rider, 81);
    EXPECT_EQ(SlgData_GetHeightMovePower(rider), SLG_JPOWER_AIR);
    EXPECT_EQ(SlgData_GetMovePower(rider), 4 + 4) << "the mount's own move power adds";
}

TEST_F(Facade, ParameterSettersStoreAtLeastOneButAddingHasNoFloor) {
    // The return value is what was stored, not what was asked for: 0 and -5 both become 1. Adding
    // goes its own way, and 3 - 3 remains 0.
    EXPECT_EQ(SlgData_SetParam(3, 1, 0), 1);
    EXPECT_EQ(SlgData_SetParamBase(3, 1, -5), 1);
    SlgData_SetParamBase(3, 2, 3);
    EXPECT_EQ(SlgData_AddParamBase(3, 2, -3), 0);
    const int mon = Monster(2, 1);
    EXPECT_EQ(SlgData_SetParam(mon, 1, 0), 1);
}

TEST_F(Facade, SkillLevelsTakeTheItemBonusWithin1To6AndAbsentSkillsGiveNothing) {
    struct Case {
        int level, bonus, want;
    };
    // The skill must sit in a slot before its level counts; slot 0 is used here.
    SlgChara_SetSkillForce(3, 5, 0);
    // 5 + 3 is cut to 6 and 1 - 2 is raised to 1. Level 0 means the skill is not learnt, and a
    // bonus of 3 does not create it.
    for (const Case c : {Case{5, 3, 6}, Case{1, -2, 1}, Case{3, 0, 3}, Case{0, 3, 0}}) {
        SlgChara_SetSkillLevel(3, 5, c.level);
        dfake.skill_lv_bonus[5] = c.bonus;
        EXPECT_EQ(SlgData_GetSkillLevel(3, 5), c.want) << c.level << "+" << c.bonus;
    }
    // The parameter is read at the level after the bonus: 4 + 2 = 6 finds this entry, whereas the
    // bare level 4 has none and would give 0.
    dfake.skill_param[5 * 100 + 6 * 10 + 0] = 77;
    // This is the entry a bonus of 3 on a missing skill would reach if the bonus were applied
    // without looking for the skill first.
    dfake.skill_param[9 * 100 + 3 * 10 + 0] = 55;
    SlgChara_SetSkillLevel(3, 5, 4);
    dfake.skill_lv_bonus[5] = 2;
    EXPECT_EQ(SlgData_GetSkillParam(3, 5, 0), 77);
    dfake.skill_lv_bonus[9] = 3;
    EXPECT_EQ(SlgData_GetSkillParam(3, 9, 0), 0) << "a skill in no slot gives nothing, whatever the items";
    // The move and jump skills always read level 1.
    SlgChara_SetSkillForce(3, 26, 1);
    SlgChara_SetSkillLevel(3, 26, 5);
    // Only level 1 has an entry. Using the stored level 5 would find nothing and leave the move
    // power at 4.
    dfake.skill_param[26 * 100 + 1 * 10 + 0] = 2;
    EXPECT_EQ(SlgData_GetMovePower(3), 4 + 2);
}

TEST_F(Facade, EquippingRefillsHpButRemovingAUsedItemDoesNot) {
    SlgData_SetParamBase(3, 0, 300);
    // Recalculates the current parameters from the new base, so that 300 is the maximum a refill
    // can reach.
    SlgParam_SetEquipAddParamAll(3);
    ASSERT_EQ(SlgData_GetParam(3, 0), 300);
    SlgData_SetNowHpParam(3, 40);
    // Using up an item leaves the wounded 40 alone, while the equip call after it brings HP up to
    // the full 300.
    SlgData_RemoveUseItem(3, 4);
    EXPECT_EQ(SlgData_GetNowHpParam(3), 40);
    SlgData_SetEquipItem(3, 4, 0);
    EXPECT_EQ(SlgData_GetNowHpParam(3), 300);
    const int mon = Monster(2, 1);
    SlgData_SetParamBase(mon, 0, 120);
    // The forced variant refills a monster too, up to its base of 120.
    SlgData_SetEquipItemForce(mon, 3, 0);
    EXPECT_EQ(SlgData_GetNowHpParam(mon), 120);
}

TEST_F(Facade, OwnElementComesFromStatusThenWeekdaySphereThenRecord) {
    Grid(4, 4);
    // The weekday feeds the sphere set further down, whose element comes out as 4 on this day.
    SlgSavedataGetWorldmap()->week = 4;
    const int mon = Monster(3, 1);
    EXPECT_EQ(SlgData_GetHaveAttribute(mon), 0) << "a fresh slot stores no element of its own";
    SlgMonster_SetHaveAttribute(mon, 1);
    EXPECT_EQ(SlgData_GetHaveAttribute(mon), 1);
    // The record still says 1, so the 4 shows the sphere taking precedence over it.
    SlgMonster_SetEquipSphere(mon, 1, 33);
    EXPECT_EQ(SlgData_GetHaveAttribute(mon), 4);
    const int unit = Unit(mon, 1, 1, 1);
    // Set through the unit but stored in the monster's own status work, which is why the query by
    // monster id sees it. Sphere and record are both still present, and the status beats them.
    SlgUnit_SetStatus(unit, SLG_STATUS_ATR_WATER, 1);
    EXPECT_EQ(SlgData_GetHaveAttribute(mon), 5);
}

TEST_F(Facade, ALevelConversionKindGivesItsCharactersExperience) {
    const int id = SlgMonster_AttachData(0x100000A0);
    // Setting the level triggers the conversion. Level 9 becomes (9 - 1) * 1000 = 8000 experience,
    // given to characters 28 and 29 alike, and the monster keeps its level.
    SlgData_SetPreData(id, 9);
    EXPECT_EQ(SlgData_GetExp(29), 8000);
    EXPECT_EQ(SlgData_GetExp(28), 8000);
    EXPECT_EQ(SlgData_GetLevel(id), 9);
    SlgData_SetPreData(Monster(3, 1), 20);
    EXPECT_EQ(SlgData_GetExp(20), 0) << "other kinds convert nothing";
}

TEST_F(Facade, RecruitingAMonsterCopiesItsLevelSkillsSpheresHpAndWholeStatus) {
    // Level 12 reappears below as 11000 experience, since a character's level is derived from
    // experience at 1000 a step starting from level 1.
    const int mon = Monster(6, 12);
    SlgMonster_SetParamBase(mon, 3, 44);
    SlgMonster_SetNowHpParam(mon, 17);
    SlgMonster_SetMagicCountMax(mon, 2, 5);
    SlgMonster_SetMagicCount(mon, 2, 3);
    SlgMonster_SetEquipSphere(mon, 0, 9);
    SlgMonster_SetSkillLevel(mon, 3, 4);
    SLGUNIT_STATUS* ms = SlgMonster_GetStatusWork(mon);
    // Filled directly, including fields outside the status mask, so the comparison at the end
    // notices a copy that transfers the mask alone.
    ms->status = SLG_STATUS_POISON | SLG_STATUS_ATTACK_UP;
    ms->status_param[2] = 3;
    ms->suikomi_index = 12;
    // The first id is the monster that joins and the second the character record that takes over
    // its values.
    EXPECT_EQ(SlgData_JoinInPartyInBattle(mon, 30), 1);
    EXPECT_EQ(SlgData_GetExp(30), 11000);
    EXPECT_EQ(SlgData_GetParamBase(30, 3), 44);
    EXPECT_EQ(SlgData_GetNowHpParam(30), 17);
    EXPECT_EQ(SlgData_GetMagicCountMax(30, 2), 5);
    EXPECT_EQ(SlgData_GetMagicCount(30, 2), 3);
    // The monster's skill 3 arrives in slot 0 of the character. Its level is read without item
    // bonuses, so it shows what was copied.
    EXPECT_EQ(SlgData_GetSkill(30, 0), 3);
    EXPECT_EQ(SlgData_GetSkillLevelNoEquipItem(30, 3), 4);
    // Compares the whole struct byte by byte, so a field added to it later is covered without
    // changing the test.
    EXPECT_EQ(std::memcmp(SlgData_GetStatusWork(30), ms, sizeof *ms), 0);
}

}  // namespace
