// Monster table and work slots: slot allocation and reuse, errors without a
// work record, filling a slot from the table, special-attack counts and
// skill growth.
#include "src/game/slg/slg_data.h"
#include "tests/src/game/slg/data/data_fixture.h"

namespace {

using MonsterSlots = Battle;

// Marks an id as a monster's. The kind sits in the low bits and the slot number plus one from bit
// 16 up: kind 5 in slot 0 is K | 0x10005. A zero there means a bare kind without a slot.
constexpr int K = SLG_MONSTER_ID_FLAG;

TEST_F(MonsterSlots, SlotsAreTakenLowestFirstAndAFreedOneIsReused) {
    int ids[SLG_MONSTER_WORK_NUM];
    for (int s = 0; s < SLG_MONSTER_WORK_NUM; s++) {
        ids[s] = SlgMonster_AttachData(K | 5);
        ASSERT_EQ(ids[s], K | 5 | ((s + 1) << 16));
    }
    EXPECT_EQ(SlgMonster_AttachData(K | 5), 0) << "a 27th monster has no slot";
    // ids[3] carries 4 in its slot part. The next attach gets that same 4 with the new kind 9,
    // since slot 3 is now the lowest free one.
    EXPECT_EQ(SlgMonster_DetachData(ids[3]), 1);
    EXPECT_EQ(SlgMonster_IsAttachData(ids[3]), 0);
    EXPECT_EQ(SlgMonster_AttachData(K | 9), K | 9 | (4 << 16));
    // The slot part is one more than the index, so 27 names index 26, just past the last of the 26
    // slots.
    EXPECT_EQ(SlgMonster_DetachData(K | 5 | (27 << 16)), 0) << "slot 26 does not exist";
}

TEST_F(MonsterSlots, DetachingASlotNeverAttachedClearsNoRecordButFreesIt) {
    // Index 5 is the record of the id below, whose slot part is 6. The reference looks straight
    // into the save data, past the slot functions.
    SMonsterData& rec = SlgSavedataGetMonster()->monster_work[5];
    rec.exp = 1234;
    const int id = K | 7 | (6 << 16);
    // The result is 1 although nothing was attached, so it does not tell whether a record was
    // cleared.
    EXPECT_EQ(SlgMonster_DetachData(id), 1);
    EXPECT_EQ(rec.exp, 1234u);
    // Attached and resumed slots are cleared on detach.
    SlgMonster_ResumeData(id);
    // 1234 points make level 2, as each 1000 adds a level to the first. Resuming therefore takes
    // the slot into use without wiping its record.
    EXPECT_EQ(SlgMonster_GetLevel(id), 2) << "a resumed slot finds its saved record";
    EXPECT_EQ(SlgMonster_DetachData(id), 1);
    EXPECT_EQ(rec.exp, 0u);
}

TEST_F(MonsterSlots, ABareKindReadsTheTableButNoWorkRecord) {
    const int bare = K | 12;
    EXPECT_EQ(SlgMonster_GetModelID(bare), 212);
    EXPECT_EQ(SlgMonster_GetMovePower(bare), 4);
    EXPECT_EQ(SlgMonster_GetSPAttackCountMax(bare, 1), 9);
    // From here on the values live in the work record. Without one, the calls answer with -1, 0 or
    // a null pointer, each in its own way.
    EXPECT_EQ(SlgMonster_GetLevel(bare), -1);
    EXPECT_EQ(SlgMonster_SetExp(bare, 5000), -1);
    EXPECT_EQ(SlgMonster_GetEquipDefence(bare), 0);
    EXPECT_EQ(SlgMonster_GetStatusWork(bare), nullptr);
    EXPECT_EQ(SlgMonster_GetDropPotch(bare), 0) << "valid reads need a slot";
    EXPECT_FLOAT_EQ(SlgMonster_GetBaseModelScale(bare), 0.65f);
    // Kinds past the table read nothing.
    EXPECT_EQ(SlgMonster_GetDataPre(K | 192), nullptr);
    EXPECT_EQ(SlgMonster_GetModelID(K | 192), -1);
}

TEST_F(MonsterSlots, ATableWhoseRecordsDoNotFitItsEntryIsRefused) {
    std::vector<SMonsterDataPre> few(3, mk::SampleMonster(0));
    LoadTables(chara, few);
    EXPECT_EQ(SlgMonster_GetDataNums(), 3);
    std::vector<uint8_t> bytes = mk::MonsterTable(few);
    // Byte 4 belongs to the table's count of kinds. It now claims 200 while the entry still holds
    // three records.
    bytes[4] = 200;   // more kinds than the entry holds
    LoadTableBytes(mk::CharaTable(chara), bytes);
    EXPECT_EQ(SlgMonster_GetDataNums(), 0);
    EXPECT_EQ(SlgMonster_GetModelID(K | 150), -1);
    // Kind 1 was among the three good records, yet it reads nothing either: the table is refused
    // as a whole, not cut down to what fits.
    EXPECT_EQ(SlgMonster_GetModelID(K | 1), -1);
}

TEST_F(MonsterSlots, FillingASlotTakesTheKindsLevelSkillsSpheresAndItems) {
    monster[95].sphere[0] = 3;
    // Skill 8 goes in the second place with base level 5 and growth row 4, beside skill 3, which
    // the sample already has.
    monster[95].skill[1] = 8;
    monster[95].skill_level[1] = 5;
    monster[95].skill_grow_type[1] = 4;
    LoadTables(chara, monster);
    const int id = Monster(95, 12);
    ASSERT_NE(id, 0);
    EXPECT_EQ(SlgMonster_GetLevel(id), 12);
    // The slot itself does hold experience: level 12 is 11000 points, which the sum of 41000
    // further down builds on.
    EXPECT_EQ(SlgData_GetExp(id), 0) << "monsters keep no experience for the facade";
    EXPECT_EQ(SlgMonster_GetSkill(id, 0), 3);
    EXPECT_EQ(SlgMonster_GetSkillLevel(id, 3), 0) << "row 1 at level 12 (band 2): 2 - 3, clamped to 0";
    EXPECT_EQ(SlgMonster_GetSkillLevel(id, 8), 5) << "row 4 at band 2: 5 + 0";
    EXPECT_EQ(SlgMonster_GetEquipSphere(id, 0), 3);
    EXPECT_EQ(SlgMonster_GetEquipSphere(id, 2), 59) << "kind 95 always carries sphere 59";
    EXPECT_EQ(SlgMonster_GetSPAttackCount(id, 0), 2);
    EXPECT_EQ(SlgMonster_GetDropItemID(id, 0), 40);
    EXPECT_EQ(SlgMonster_GetStealItemID(id, 0), 41);
    EXPECT_EQ(SlgMonster_GetStealItemNums(id, 0), 2);
    // The level scales the drop: 100 + 10 * 12 is 220.
    EXPECT_EQ(SlgMonster_GetDropPotch(id), 100 + 10 * 12);
    // Whole-number arithmetic: 50 * 2 * 12 is 1200, a hundredth of it 12, and with the base of 20
    // the attack is 32.
    EXPECT_EQ(SlgMonster_GetWeaponAttackNow(id), 20 + (50 * 2 * 12) / 100);
    EXPECT_EQ(SlgMonster_GetStatusWork(id)->suikomi_index, -1);
    EXPECT_EQ(SlgMonster_GetDropItemID(id, 4), -1) << "drops are 0..3";
    EXPECT_EQ(SlgMonster_GetStealItemID(id, 2), -1) << "steals are 0..1";
    // Steal item 1 is kept as bit 1, so both the setter and the check answer 2 and not 1.
    EXPECT_EQ(SlgMonster_SetStealItemFlag(id, 1, 1), 2);
    EXPECT_EQ(SlgMonster_CheckStealItemFlag(id, 1), 2);
    EXPECT_EQ(SlgMonster_SetDropItemData(id, 1, 0, 5, 5), 0) << "item 0 stores nothing";
    // Gaining levels regrows the skills from the table.
    EXPECT_EQ(SlgMonster_AddExp(id, 30000), 41000);
    // Growth starts from the table's base level 2, not from the level held before. That one was
    // clamped to 0 and would give only 1.
    EXPECT_EQ(SlgMonster_GetSkillLevel(id, 3), 3) << "row 1 at level 42 (band 8): 2 + 1";
}

TEST_F(MonsterSlots, SpecialAttackCountsRunDownToZeroUnlessUnlimited) {
    const int id = Monster(4, 1);
    for (int i = 0; i < 4; i++) {
        // Attack 1 still reads 9 after each decrement, so 9 acts as the unlimited count. Attack 0
        // starts at 2, and its decrements return what is left: 1, then 0, and no lower.
        EXPECT_EQ(SlgMonster_GetSPAttackCount(id, 1), 9);
        SlgMonster_DecSPAttackCount(id, 1);
    }
    EXPECT_EQ(SlgMonster_DecSPAttackCount(id, 0), 1);
    EXPECT_EQ(SlgMonster_DecSPAttackCount(id, 0), 0);
    EXPECT_EQ(SlgMonster_DecSPAttackCount(id, 0), 0);
    EXPECT_EQ(SlgMonster_GetSPAttackCount(id, 0), 0);
}

TEST_F(MonsterSlots, SkillGrowthFollowsTheRowAndBandAndStaysWithin0To6) {
    const int id = Monster(4, 1);
    struct Case {
        int level, grow_type, base, want;
    };
    // Row 4 takes 2 from base 5 at level 1, while row 0 leaves its base 4 alone. Results outside 0
    // to 6 are clamped, not refused.
    for (const Case c : {Case{50, 4, 5, 6}, Case{1, 4, 5, 3}, Case{1, 1, 2, 0}, Case{45, 7, 2, 6}, Case{20, 0, 4, 4}}) {
        // Level n starts at (n - 1) * 1000 points, so level 50 needs 49000.
        SlgMonster_SetExp(id, (c.level - 1) * 1000);
        EXPECT_EQ(SlgMonster_SetSkillLevelByGrow(id, 3, c.base, c.grow_type), c.want) << c.level << "/" << c.grow_type;
    }
    // -1 reports a refusal and cannot be mistaken for a level, as clamped levels end at 0.
    EXPECT_EQ(SlgMonster_SetSkillLevelByGrow(id, 3, 1, 8), -1) << "no row 8";
    EXPECT_EQ(SlgMonster_SetSkillLevelByGrow(id, 9, 1, 1), -1) << "no slot holds skill 9";
    EXPECT_EQ(SlgMonster_SetSkillLevel(id, 3, 9), 6);
    EXPECT_EQ(SlgMonster_SetSkillLevel(id, 3, -2), 0);
    EXPECT_EQ(SlgMonster_SetParam(id, 0, 1200), 999);
    // Only the current value is capped at 999; the base keeps 1200 as given.
    EXPECT_EQ(SlgMonster_SetParamBase(id, 0, 1200), 1200);
}

}  // namespace
