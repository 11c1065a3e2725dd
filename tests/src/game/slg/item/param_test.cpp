// Growth and totals: growth per level by type and segment, the level cap,
// replays on re-seeded streams, magic uses per battle, equipment and sphere
// totals; skill points and the skill of a rune.
#include <gtest/gtest.h>

#include <array>

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_param.h"
#include "tests/support/slg_tables.h"

namespace {

// Checks how base parameters grow with levels and how totals, hit points and magic uses follow
// from them, then how the skill and table lookups treat values out of range and malformed tables.
// Growth draws from random stream 0, which is shared state, so tests that compare two runs seed it
// again before each. Tests of totals plant base values directly and let an equipment change, a
// level-up or a recalculation carry them into the totals. Base and Uses gather one character's
// values into arrays that can be compared at once.
std::array<int, 9> Base(int id) {
    std::array<int, 9> b{};
    for (int p = 0; p < 9; p++) b[size_t(p)] = SlgChara_GetParamBase(id, p);
    return b;
}

std::array<int, 4> Uses(int id) {
    std::array<int, 4> u{};
    for (int lv = 0; lv < 4; lv++) {
        u[size_t(lv)] = SlgChara_GetMagicCountMax(id, lv);
        // The current count must equal the maximum, so a level-up is also expected to refill the
        // uses.
        EXPECT_EQ(SlgChara_GetMagicCount(id, lv), u[size_t(lv)]);
    }
    return u;
}

using Param = SlgTables;

TEST_F(Param, GrowthPerLevelBySegment) {
    struct Row {
        int type, level;
        float param, hp;
    };
    // The rows sit on both sides of each segment border. Where a value is a fraction, the divisor
    // matches the number of levels in the segment: type 9 gains 20 points over levels 1 to 7,
    // hence 20/7, and 20 over levels 8 to 30, hence 20/23. Types 0 and 13 and level 51 lie outside
    // the tables and give 0.
    const Row rows[] = {
        {1, 1, 0.4f, 3.5f},          {1, 10, 0.4f, 3.5f},         {1, 11, 0.4f, 67.0f / 20},
        {1, 30, 0.4f, 67.0f / 20},   {1, 31, 0.4f, 68.0f / 20},   {1, 50, 0.4f, 68.0f / 20},
        {9, 1, 20.0f / 7, 116.0f / 7}, {9, 7, 20.0f / 7, 116.0f / 7}, {9, 8, 20.0f / 23, 190.0f / 23},
        {9, 30, 20.0f / 23, 190.0f / 23}, {9, 31, 13.0f / 20, 0.5f}, {9, 50, 13.0f / 20, 0.5f},
        {10, 8, 33.0f / 23, 240.0f / 23}, {11, 10, 1.1f, 7.4f},     {11, 11, 1.6f, 7.0f},
        {12, 50, 59.0f / 20, 15.5f}, {8, 50, 35.0f / 20, 10.0f},  {0, 5, 0.0f, 0.0f},
        {13, 5, 0.0f, 0.0f},         {1, 51, 0.0f, 0.0f},
    };
    for (const Row& r : rows) {
        EXPECT_FLOAT_EQ(get_base_paramup(r.level, r.type), r.param) << r.type << " @" << r.level;
        EXPECT_FLOAT_EQ(get_base_hpup(r.level, r.type), r.hp) << r.type << " @" << r.level;
    }
}

TEST_F(Param, LevelCapAndTypeZero) {
    // One parameter without a growth type, next to others that have one, shows that it alone stays
    // at 0.
    charas[3].grow_type[4] = 0;
    Build();
    SlgChara_SetPreData(3);
    const SCharaData before = *SlgChara_GetCharaData(3);
    // Level 50 is the last one accepted. A refused level must leave the record untouched, which
    // the byte comparison checks.
    EXPECT_EQ(SlgParam_SetLevelUp(3, 51), -1);
    EXPECT_EQ(std::memcmp(&before, SlgChara_GetCharaData(3), sizeof before), 0);
    EXPECT_EQ(SlgParam_SetLevelUp(3, 50), 1);

    EXPECT_EQ(SlgParam_SetLevelInit(3, 40), 1);
    EXPECT_EQ(SlgChara_GetParamBase(3, 4), 0) << "no growth type: stays 0";
    EXPECT_GT(SlgChara_GetParamBase(3, 5), 0);
    // A replay ends with the hit points filled up to the new maximum.
    EXPECT_EQ(SlgChara_GetNowHpParam(3), SlgChara_GetParam(3, 0));
    // The base values are cleared before the first level is replayed, so level 0 leaves them all
    // at 0.
    SlgParam_SetLevelInit(3, 0);
    EXPECT_EQ(Base(3), (std::array<int, 9>{})) << "no level replayed";
}

TEST_F(Param, MonstersWithFixedParametersReplayFromThem) {
    constexpr int MONSTER = 0x10000000;
    // With this flag the grow_type fields hold the parameters themselves instead of growth types.
    monsters[5].flag = 0x8;
    const int fixed[9] = {200, 20, 30, 40, 50, 60, 70, 80, 90};
    for (int p = 0; p < 9; p++) monsters[5].grow_type[p] = static_cast<u16>(fixed[p]);
    Build();
    // Attaching returns the id to use from here on, or 0 on failure; the kind number only selects
    // the table record.
    const int fixed_id = SlgMonster_AttachData(MONSTER | 5);
    const int grower = SlgMonster_AttachData(MONSTER | 6);
    ASSERT_NE(fixed_id, 0);
    ASSERT_NE(grower, 0);
    SlgParam_SetLevelInit(fixed_id, 1);
    // A kind of fixed parameters has no growth types: nothing grows.
    for (int p = 0; p < 9; p++) EXPECT_EQ(SlgData_GetParamBase(fixed_id, p), fixed[p]) << p;
    SlgParam_SetLevelInit(grower, 10);
    // Type 1 adds at most one point a level, so ten levels from 0 cannot pass 10. Parameter 0, the
    // hit points, grows by other rules and is left out.
    for (int p = 1; p < 9; p++) EXPECT_LE(SlgData_GetParamBase(grower, p), 10) << "type 1 from 0: " << p;
    EXPECT_EQ(SlgData_GetNowHpParam(grower), SlgData_GetParam(grower, 0));
}

TEST_F(Param, LevelOneAddsTenToTwelveHitPoints) {
    for (u_int seed = 0; seed < 40; seed++) {
        // Each round starts from its own seed, so the bounds are tried on forty different draws.
        SlgInitRand(0, seed);
        SlgParam_SetLevelInit(3, 1);
        // Growth 3.5 plus a draw below 2: 3 to 5, then 10 to 12 more.
        EXPECT_GE(SlgChara_GetParamBase(3, 0), 13) << seed;
        // The sum stays below 5.5 and is cut to 5 at most, so the upper bound is 5 + 12 = 17 and
        // the lower one 3 + 10 = 13.
        EXPECT_LE(SlgChara_GetParamBase(3, 0), 17) << seed;
    }
}

TEST_F(Param, AReseededStreamReplaysTheSameGrowth) {
    SlgInitRand(0, 77);
    SlgParam_SetLevelInit(3, 30);
    const auto first = Base(3);
    // Without a new seed the stream runs on from where the first replay stopped.
    SlgParam_SetLevelInit(3, 30);
    EXPECT_NE(Base(3), first) << "a replay draws new numbers";
    SlgInitRand(0, 77);
    SlgParam_SetLevelInit(3, 30);
    EXPECT_EQ(Base(3), first);
    // Type 1 grows 0.4 a level: each level gives 0 or 1 point.
    for (int p = 1; p < 9; p++) EXPECT_LE(first[size_t(p)], 30) << p;
    EXPECT_EQ(SlgChara_GetExp(3), 0) << "a replay leaves the experience alone";
}

// A replay makes the totals once, after the last level: it must leave the
// record, the growth stream and the hit points as levels taken one by one
// from zero do, with equipment and spheres that change the totals.
TEST_F(Param, AReplayEndsAsLevelUpsOneByOne) {
    for (int id : {3, 57, 85}) {
        // Level 0 replays nothing, and 53 goes past the cap, where the levels above 50 must be
        // refused in the same way on both paths.
        for (int level : {0, 1, 9, 31, 50, 53}) {
            SlgChara_SetPreData(id);
            SlgChara_SetEquipItem(id, 0, 12);
            SlgChara_SetEquipSphereForce(id, 0, 44);
            SlgChara_SetEquipSphereForce(id, 2, 38);
            // A value far below the maximum, so that a path which forgets to refill the hit points
            // is caught.
            SlgChara_SetNowHpParam(id, 7);
            // Both paths start from this copy, equipment and spheres included.
            const SCharaData start = *SlgChara_GetCharaData(id);
            SlgInitRand(0, 5u + static_cast<u_int>(level));
            SlgParam_SetLevelInit(id, level);
            const SCharaData replayed = *SlgChara_GetCharaData(id);
            // The next number drawn tells whether both paths used up the same amount of the
            // stream, which equal records alone would not prove.
            const int next_draw = SlgRand(0, 1 << 20);

            *SlgChara_GetCharaData(id) = start;
            SlgInitRand(0, 5u + static_cast<u_int>(level));
            // Taking each base value off itself gives the zero start that the replay makes for
            // itself.
            for (int p = 0; p < 9; p++) SlgChara_AddParamBase(id, p, -SlgChara_GetParamBase(id, p));
            for (int lv = 1; lv <= level; lv++) SlgParam_SetLevelUp(id, lv);
            // The replay fills the hit points at its end, so the path by single levels has to do
            // it by hand before the records are compared.
            SlgChara_SetNowHpParam(id, SlgChara_GetParam(id, 0));
            EXPECT_EQ(std::memcmp(&replayed, SlgChara_GetCharaData(id), sizeof replayed), 0) << id << " to " << level;
            EXPECT_EQ(SlgRand(0, 1 << 20), next_draw) << id << " to " << level;
        }
    }
}

TEST_F(Param, MagicUsesFromTheThresholdRows) {
    // With no growth, the level-up below leaves the planted parameter as it is, and the uses
    // depend on that value alone.
    for (auto& c : charas) std::memset(c.grow_type, 0, sizeof c.grow_type);
    charas[3].wp_type = 7;
    Build();
    struct Row {
        int id, param, value;
        std::array<int, 4> uses;
    };
    // The uses depend on who counts and by which parameter: character 4 gets nothing from 40 in
    // parameter 3, and the same 40 in parameter 2 gives character 85 fewer uses than character 4.
    const Row rows[] = {
        {3, 3, 40, {7, 5, 2, 1}},   // staff: magic rows over parameter 3
        {3, 3, 10, {2, 1, 0, 0}},
        {57, 3, 40, {7, 5, 2, 1}},  // character 57 counts magic rows too
        {4, 2, 40, {5, 2, 1, 0}},   // others: skill rows over parameter 2
        {4, 2, 0, {0, 0, 0, 0}},
        {4, 3, 40, {0, 0, 0, 0}},
        {85, 2, 40, {3, 2, 1, 0}},
    };
    for (const Row& r : rows) {
        SlgChara_SetPreData(r.id);
        SlgChara_SetParamBase(r.id, r.param, r.value);
        // The level-up is what recomputes the uses, so it has to come after the parameter is set.
        EXPECT_EQ(SlgParam_SetLevelUp(r.id, 5), 1);
        EXPECT_EQ(Uses(r.id), r.uses) << r.id << " param " << r.param << " = " << r.value;
    }
}

TEST_F(Param, TotalsAddEquipmentAndSpheresOnce) {
    // Growth is switched off so that the totals below come from the planted base values, equipment
    // and spheres alone.
    for (auto& c : charas) std::memset(c.grow_type, 0, sizeof c.grow_type);
    Build();
    SlgChara_SetPreData(3);
    const int base[9] = {300, 10, 20, 30, 40, 41, 51, 77, 5};
    for (int p = 0; p < 9; p++) SlgChara_SetParamBase(3, p, base[p]);
    ASSERT_EQ(SlgChara_SetEquipItem(3, 0, 12), 12);   // defence +4, attack +2
    ASSERT_EQ(SlgChara_SetEquipItem(3, 2, 17), 17);   // defence +14, attack +3
    SlgChara_SetEquipSphereForce(3, 0, 44);
    SlgChara_SetEquipSphereForce(3, 1, 44);
    SlgChara_SetEquipSphereForce(3, 2, 38);
    // Sphere 44 moves half of parameter 5 to parameter 1, 41 / 2 = 20, and counts once although
    // two slots hold it. The 5 is the attack of both items, 2 + 3, and sphere 38 adds 15 to
    // parameter 7.
    const int want[9] = {300, 10 + 20 + 5, 20, 30, 40, 41 - 20, 51, 77 + 15, 5};
    for (int p = 0; p < 9; p++) EXPECT_EQ(SlgChara_GetParam(3, p), want[p]) << p;
    EXPECT_EQ(SlgChara_GetEquipDefence(3), 18) << "equipment defence is kept apart";

    // Sphere 45 replaces 38: half of parameter 6, 51 / 2 = 25, goes to parameter 3, and parameter
    // 7 drops back to its base of 77.
    SlgChara_SetEquipSphereForce(3, 2, 45);
    EXPECT_EQ(SlgChara_GetParam(3, 3), 30 + 25);
    EXPECT_EQ(SlgChara_GetParam(3, 6), 51 - 25);
    EXPECT_EQ(SlgChara_GetParam(3, 7), 77);

    SlgChara_SetNowHpParam(3, 999);
    // A base above the limit: the total must stop at 999 although the base holds 1200.
    SlgChara_SetParamBase(3, 0, 1200);
    SlgParam_SetEquipAddParamAll(3);
    EXPECT_EQ(SlgChara_GetParam(3, 0), 999);
    EXPECT_EQ(SlgChara_GetNowHpParam(3), 999);
    SlgChara_SetParamBase(3, 0, 250);
    SlgParam_SetEquipAddParamAll(3);
    EXPECT_EQ(SlgChara_GetNowHpParam(3), 250) << "HP above the new maximum comes down";
    // Recalculating only lowers hit points that exceed the maximum; 100 of 250 is not filled up.
    SlgChara_SetNowHpParam(3, 100);
    SlgParam_SetEquipAddParamAll(3);
    EXPECT_EQ(SlgChara_GetNowHpParam(3), 100);

    EXPECT_EQ(SlgParam_GetCheckEquipItem(3, 0, 12, 10), 4);
    // The result is the change in defence from the first item to the second: 14 - 4 = 10 here, and
    // 4 - 0 = 4 above.
    EXPECT_EQ(SlgParam_GetCheckEquipItem(99, 12, 17, 10), 10);
    // The change would be 4 - 14 = -10, more than the 9 passed in, and the result is -1 instead of
    // the plain difference.
    EXPECT_EQ(SlgParam_GetCheckEquipItem(3, 17, 12, 9), -1);
    EXPECT_EQ(SlgParam_GetCheckEquipItem(3, 12, 0, 5), -4);
    EXPECT_FLOAT_EQ(SlgParam_GetRuneAdvantagePer(0), 0.6f);
    EXPECT_FLOAT_EQ(SlgParam_GetRuneAdvantagePer(6), -2.0f);
    EXPECT_FLOAT_EQ(SlgParam_GetMagicPow(3, 5), 0.0f);
}

TEST_F(Param, SkillPointsAndTheSkillOfARune) {
    charas[3].skill_sense[5] = 8;
    charas[3].skill_sense[6] = 7;
    Build();
    struct Row {
        int skill, level, points;
    };
    // Levels 0, 7 and -1 fall outside the range and give no points, and neither does skill 40, one
    // past the last record.
    const Row rows[] = {{3, 0, 0}, {3, 2, 280}, {3, 6, 1080}, {3, 7, 0}, {3, -1, 0},
                        {4, 3, 0}, {5, 3, 0},   {6, 1, 140},  {6, 6, 420}, {40, 1, 0}};
    for (const Row& r : rows) EXPECT_EQ(SlgSkill_GetPoint(3, r.skill, r.level), r.points) << r.skill << "/" << r.level;
    EXPECT_EQ(SlgSkill_GetParam(3, 2, 1), 4);
    EXPECT_EQ(SlgSkill_GetParam(3, 7, 1), 0);
    EXPECT_EQ(SlgSkill_GetParam(3, 2, 4), 0);
    EXPECT_EQ(SlgSkill_GetNameID(39), 39);
    // With 40 records the last valid skill is 39; the id lookups answer 40 with -1.
    EXPECT_EQ(SlgSkill_GetExplainID(40), -1);

    // Each pair is a magic id and the skill expected for it, with 0 for magic that has no skill.
    const int magic_skill[][2] = {{9, 11}, {1, 13}, {2, 15}, {3, 14}, {4, 12}, {7, 16}, {8, 17},
                                  {5, 0},  {6, 0},  {98, 33}, {99, 34}, {100, 35}, {97, 0}, {61, 0}, {500, 0}};
    for (const auto& m : magic_skill) EXPECT_EQ(SlgSkill_MagicID2SkillID(m[0]), m[1]) << m[0];

    // The header stays as it was and still announces 40 records, while the data now ends after
    // ten.
    entries[SLG_SKILL_DATA_ID].resize(16 + 10 * sizeof(_SKILL_DATA));
    Build();
    testing::internal::CaptureStderr();
    // Record 0 is itself present, yet the whole table is refused, and the message names the
    // table's id.
    EXPECT_EQ(SlgSkill_GetData(0), nullptr) << "40 records announced, 10 present";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("52832"), std::string::npos);
}

// A record stride that is no multiple of the record's alignment would put
// every record after the first at a misaligned address: such tables are
// refused as tables whose records do not fit.
TEST_F(Param, TablesWithAMisalignedStrideAreRefused) {
    struct Case {
        u_int id;
        size_t stride_at;   // the header's data_size field
        size_t count_at;    // its record count field
        size_t record;
    };
    // The two headers hold stride and count in swapped places, so each case carries its own
    // offsets.
    const Case cases[] = {{SLG_SKILL_DATA_ID, 4, 2, sizeof(_SKILL_DATA)},
                          {SLG_MAGIC_DATA_ID, 2, 4, sizeof(_SLG_MAGIC_DATA)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<u8>& e = entries[c.id];
        s16 count = 0;
        std::memcpy(&count, e.data() + c.count_at, 2);
        // One byte more than the record: large enough to hold it, so only the alignment can be the
        // reason for refusal.
        const s16 stride = static_cast<s16>(c.record + 1);
        std::memcpy(e.data() + c.stride_at, &stride, 2);
        // The entry grows to fit every record at the new stride, so that the table is not refused
        // for being too short.
        e.resize(16 + size_t(count) * size_t(stride));
    }
    Build();
    testing::internal::CaptureStderr();
    EXPECT_EQ(SlgSkill_GetData(1), nullptr);
    EXPECT_EQ(gSlgMagicGetData(1), nullptr);
    // Fetching the text ends the capture, so it is kept here for both searches.
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("52832"), std::string::npos);
    EXPECT_NE(said.find("52596"), std::string::npos);

    // The shared finder of the character and monster tables.
    const u_int id = 9001;
    std::vector<u8> table(16 + 3 * 6);
    const s32 stride = 6;
    std::memcpy(table.data(), &stride, 4);
    entries[id] = table;
    Build();
    // Stands in for a table's own header reader: the count is fixed at 3, and the stride comes
    // from the first four bytes.
    const auto shape = [](const void* head, int* count, int* stride_out) {
        *count = 3;
        std::memcpy(stride_out, head, 4);
    };
    testing::internal::CaptureStderr();
    // The same table is tried with two alignments: 6 is no multiple of 4 and is refused, but it is
    // a multiple of 2 and is accepted.
    EXPECT_EQ(SlgMisc_FindRecordTable(id, 16, 6, 4, shape, "Test", "table"), nullptr);
    EXPECT_NE(SlgMisc_FindRecordTable(id, 16, 6, 2, shape, "Test", "table"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Test: table 9001"), std::string::npos);
    entries.erase(id);
}

}  // namespace
