// Unite attacks from the unite data file on a small scripted field: damaged
// files, the ride-on unites, formations and heights, forced directions, base
// cells by boot position type, points and learn flags.
#include <gtest/gtest.h>

#include <vector>

#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unite.h"
#include "src/sys/s_dar.h"
#include "tests/src/game/slg/unite/unite_fakes.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/slgunite_builder.h"

namespace {

// SetUp only prepares recs, indexed by unite id; a test edits the records it needs and then calls
// Load, so a test that never loads runs without a data file.
class Unite : public testing::Test {
protected:
    void* archive = nullptr;
    std::vector<SLG_UNITE_INFO_MAIN> recs;

    // The learn flags live in the game's own work area, not in uf, so UniteFakeReset does not
    // reach them and they are zeroed separately.
    void SetUp() override {
        DarInit();
        UniteFakeReset();
        SlgTask_Init();
        *SlgGameWork_GetUniteLearnFlagPointer() = 0;
        recs = mk::SampleUniteRecords();
    }
    void TearDown() override {
        SlgTask_Quit();
        DarFixtureRelease(archive);
        DarQuit();
    }
    // The previous file is released first, so a test can load several in turn under the same id. A
    // failed ASSERT here leaves only Load, and the calling test goes on.
    void Load(const std::vector<uint8_t>& bytes) {
        DarFixtureRelease(archive);
        archive = DarFixtureAdd({{SLG_UNITE_DATA_DAR_ID, 0, bytes}});
        ASSERT_NE(archive, nullptr);
    }
    // The bytes are built at this moment; later edits to recs take effect only after another Load.
    void Load() { Load(mk::UniteDataFile(recs)); }

    // Sets only character and cell, and creates the unit if needed. Mount, points and status of an
    // existing unit stay, unlike with a braced assignment, which resets them.
    static void Place(int unit, int chara, int v, int h) {
        uf.units[unit].chara = chara;
        uf.units[unit].v = v;
        uf.units[unit].h = h;
    }
};

// The file holds ids 0 to 34, so 35 is the first one outside. With the count raised to 40, id 35
// passes a check against the count and must still be refused because its record lies past the
// entry.
TEST_F(Unite, DamagedFilesAndMissingIdsGiveNoRecord) {
    EXPECT_EQ(SlgUnite_GetInfo(1), nullptr) << "no file";
    std::vector<SLG_UNITE_INFO_MAIN> bad_type = recs;
    const std::vector<uint8_t> whole = mk::UniteDataFile(recs);
    bad_type[3].unite_type = 6;
    struct Case {
        std::vector<uint8_t> file;
        int id;
    } cases[] = {
        {mk::UniteDataFile(recs), 0},
        {mk::UniteDataFile(recs), 35},                 // not below data_nums
        {mk::UniteDataFile(recs), -1},
        {mk::UniteDataFile(recs, 32), 1},              // records shorter than 36 bytes
        {mk::UniteDataFile(recs, 38), 1},              // records that would lie unaligned
        {mk::UniteDataFile(recs, 36, 40), 35},         // a count past the entry
        {mk::UniteDataFile(bad_type), 3},
        {std::vector<uint8_t>(whole.begin(), whole.begin() + 12), 1},
    };
    // The getters do not share one failure value: boot position type and member count give 0, the
    // others -1.
    for (const Case& c : cases) {
        Load(c.file);
        EXPECT_EQ(SlgUnite_GetInfo(c.id), nullptr) << c.id;
        EXPECT_EQ(SlgUnite_GetMagicID(c.id), -1);
        EXPECT_EQ(SlgUnite_GetBootPosType(c.id), 0);
        EXPECT_EQ(SlgUnite_GetFormationType(c.id), -1);
        EXPECT_EQ(SlgUnite_GetActionTurn(c.id), -1);
        EXPECT_EQ(SlgUnite_GetJoinCharaNums(c.id), 0);
    }
    // Records of 40 bytes are accepted although only 36 are needed, so the reader has to step by
    // the size the file gives: record 34 lies 34 * 40 = 1360 bytes after record 0, not 1224.
    Load(mk::UniteDataFile(recs, 40));
    ASSERT_NE(SlgUnite_GetInfo(34), nullptr);
    EXPECT_EQ(SlgUnite_GetMagicID(34), 434);
    EXPECT_EQ(SlgUnite_MagicID2UniteID(434), 34);
    EXPECT_EQ(SlgUnite_MagicID2UniteID(399), 0);
}

TEST_F(Unite, AUnitsUniteAttacksInMemberOrderAndTheRideOnRule) {
    recs[2].chara_id[0] = 7;   // character 1 is in unites 1, 3..34
    Load();
    Place(0, 1, 5, 5);
    Place(1, 2, 5, 6);
    EXPECT_EQ(SlgUnite_GetUniteAttackID(0, 0), 1);
    EXPECT_EQ(SlgUnite_GetUniteAttackID(0, 1), 3);
    EXPECT_EQ(SlgUnite_GetUniteAttackID(1, 1), 2);
    // Unites 1 and 3 to 34 are 33 at most, at positions 0 to 32, so position 33 is past the end
    // and gives 0.
    EXPECT_EQ(SlgUnite_GetUniteAttackIDByCharaID(1, 33), 0);

    // A mount of type 1 leaves the rider unite 14 alone, at position 0; the NotRideOn variant
    // still gives the list as it is on foot.
    uf.units[0].ride_type = 1;
    uf.units[0].partner = 77;
    EXPECT_EQ(SlgUnite_GetUniteAttackID(0, 0), 14);
    EXPECT_EQ(SlgUnite_GetUniteAttackID(0, 1), 0);
    EXPECT_EQ(SlgUnite_GetUniteAttackIDNotRideOn(0, 1), 3);
    uf.units[0].ride_type = 2;
    EXPECT_EQ(SlgUnite_GetUniteAttackID(0, 0), 15);
    Place(2, 0x10000005, 1, 1);   // a monster has none
    EXPECT_EQ(SlgUnite_GetUniteAttackID(2, 0), 0);
}

TEST_F(Unite, FormationHeightsAndTheMembersConditions) {
    recs[1] = mk::UniteRecord(1, 401, {1, 2}, 0, 1, 3);
    recs[15] = mk::UniteRecord(15, 415, {81, 82}, 0, 1, 3);
    Load();
    SlgUnite_SetLearnFlag(1, 1);
    Place(0, 1, 5, 5);
    Place(1, 2, 5, 6);   // right of unit 0: formation 1 in direction 3
    uf.units[0].points[0] = 3;
    uf.units[1].points[0] = 3;
    uf.heights[505] = 1;

    // Unit 0 stands at height 1, and a member may be up to 2 higher or lower: 3 and -1 pass, 4 and
    // -2 are a step of 3 and fail.
    struct Case {
        int height;
        int usable;
    } cases[] = {{3, 1}, {4, 0}, {-1, 1}, {-2, 0}};
    for (const Case& c : cases) {
        uf.heights[506] = c.height;
        EXPECT_EQ(SlgUnite_CheckUsableUniteAttack(0, 0), c.usable) << c.height;
    }
    // Level ground again, and a usable unite as the starting point; each change below is undone
    // before the next, so every 0 has a single cause.
    uf.heights[506] = 1;
    ASSERT_EQ(SlgUnite_CheckUsableUniteAttack(0, 0), 1);

    uf.units[1].points[0] = 2;
    EXPECT_EQ(SlgUnite_CheckUsableUniteAttack(0, 0), 0) << "a member short of points";
    uf.units[1].points[0] = 3;
    uf.units[1].status = 0x20000;
    EXPECT_EQ(SlgUnite_CheckUsableUniteAttack(0, 0), 0) << "a blocking status";
    uf.units[1].status = 0;
    uf.units[1].type = 2;
    EXPECT_EQ(SlgUnite_CheckUsableUniteAttack(0, 0), 0) << "an ally is no member";
    uf.units[1].type = 0;
    uf.units[1].h = 8;
    EXPECT_EQ(SlgUnite_CheckUsableUniteAttack(0, 0), 0) << "out of formation";
    uf.units[1].h = 6;
    SlgUnite_SetLearnFlag(1, 0);
    EXPECT_EQ(SlgUnite_CheckUsableUniteAttack(0, 0), 0) << "not learned";

    // The owl unite: riders on owls, the riders' ride characters' points,
    // and no height limit.
    UniteFakeReset();
    // The reset also dropped the height of cell (5,5), which now reads 0. The 9 set for (5,6)
    // would be far over the limit of 2 on foot.
    Place(0, 1, 5, 5);
    Place(1, 2, 5, 6);
    for (int u : {0, 1}) uf.units[u].ride_type = 2;
    uf.units[0].partner = 81;
    uf.units[1].partner = 82;
    uf.heights[506] = 9;
    // No learn flag is set for unite 15; flag 1 of characters 81 to 83 takes that role, as it does
    // for 77 to 79 and unite 14 in the LearnFlags test.
    for (int c : {81, 82, 83}) uf.chara_flags.insert(c * 10000L + 1);
    for (int c : {81, 82, 83}) uf.chara_points[c * 10L] = 3;
    EXPECT_EQ(SlgUnite_CheckUsableUniteAttack(0, 0), 1);
    // Key 830 is character 83, who is neither on the field nor in record 15, yet one point too few
    // there blocks the unite.
    uf.chara_points[830] = 2;
    EXPECT_EQ(SlgUnite_CheckUsableUniteAttack(0, 0), 0);
}

TEST_F(Unite, ForcedBootDirections) {
    recs[1] = mk::UniteRecord(1, 401, {1, 2}, 1, 1, 3);
    recs[1].fix_formation = 1;
    recs[1].fix_chara_id = 1;
    recs[2] = mk::UniteRecord(2, 402, {1, 2, 3}, 1, 2, 3);
    recs[2].fix_formation = 2;
    recs[2].fix_chara_id = 1;
    Load();
    Place(0, 1, 5, 5);
    Place(1, 2, 5, 6);
    Place(2, 3, 6, 5);
    // Character 2 stands at offset (0,1) from character 1, which formation 1 gives only for
    // direction 3. Formation 2 has the same cells in every direction, so all four fit and unite 2
    // is left free.
    EXPECT_EQ(SlgUnite_GetForceBootDir(1), 3) << "one direction fits";
    EXPECT_EQ(SlgUnite_GetForceBootDir(2), -1) << "a formation fitting every direction forces none";
    EXPECT_EQ(SlgUnite_GetForceBootDir(10), 0);
    EXPECT_EQ(SlgUnite_GetForceBootDir(28), 0);
    EXPECT_EQ(SlgUnite_GetForceBootDir(5), -1) << "no fixed formation";

    // A forced direction whose effect area is empty makes the unite unusable.
    SlgUnite_SetLearnFlag(1, 1);
    uf.units[0].points[0] = 3;
    uf.units[1].points[0] = 3;
    EXPECT_EQ(SlgUnite_CheckUsableUniteAttack(0, 0), 1);
    uf.effect_cells[1] = 0;
    EXPECT_EQ(SlgUnite_CheckUsableUniteAttack(0, 0), 0);
}

TEST_F(Unite, BaseCellsByBootPositionType) {
    recs[4] = mk::UniteRecord(4, 404, {1, 2}, 4, 1, 3);
    recs[3] = mk::UniteRecord(3, 403, {1, 2, 3}, 3, 1, 3);
    recs[7] = mk::UniteRecord(7, 407, {1, 2, 3}, 1, 1, 3);
    recs[8] = mk::UniteRecord(8, 408, {1, 2, 3}, 2, 1, 3);
    Load();
    Place(0, 1, 2, 5);
    Place(1, 2, 4, 3);
    // The members at (2,5) and (4,3) span v 2 to 4 and h 3 to 5. Directions 0 and 2 take the
    // smallest v and h, 1 and 3 the largest, though no member stands on either corner.
    struct Corner {
        int dir, v, h;
    } corners[] = {{0, 2, 3}, {1, 4, 5}, {2, 2, 3}, {3, 4, 5}};
    for (const Corner& c : corners) {
        SLGGRID_POS p{};
        SlgUnite_GetAttackAreaBasePos(&p, 4, c.dir);
        EXPECT_EQ(p.v, c.v) << c.dir;
        EXPECT_EQ(p.h, c.h) << c.dir;
    }
    SLGGRID_POS p{};
    // 9 is no direction, so the check can tell a written 0 from an untouched value.
    int dir = 9;
    SlgUnite_GetBasePos(&p, &dir, 4);
    EXPECT_EQ((std::vector<int>{p.v, p.h, dir}), (std::vector<int>{2, 3, 0}));

    // Type 3: the rounded average; 11 / 3 = 3 remainder 2 rounds up.
    Place(2, 3, 3, 3);
    // v is (2 + 4 + 3) / 3 = 3 exactly; h sums to 5 + 3 + 3 = 11. This type has no direction of
    // its own and writes -1.
    SlgUnite_GetBasePos(&p, &dir, 3);
    EXPECT_EQ((std::vector<int>{p.v, p.h, dir}), (std::vector<int>{3, 4, -1}));

    // Types 1 and 2: a row of members, or not.
    uf.units[0] = {1, 6, 2};
    uf.units[1] = {2, 6, 3};
    uf.units[2] = {3, 6, 4};
    dir = 9;
    SlgUnite_GetBasePos(&p, &dir, 7);
    EXPECT_EQ(dir, 0);
    SlgUnite_GetBasePos(&p, &dir, 8);
    EXPECT_EQ(dir, 2);
    // The middle member leaves the row, so type 1 changes from direction 0 to 2.
    uf.units[1].v = 7;
    SlgUnite_GetBasePos(&p, &dir, 7);
    EXPECT_EQ(dir, 2);
    // Unit 1 at (7,3) wins over unit 2 at (6,4), which is further right: the larger v decides
    // first.
    EXPECT_EQ(SlgUnite_GetBaseUnit(8, 1), 1) << "type 2 turned 1 starts at the bottom-right member";
    EXPECT_EQ(SlgUnite_GetBaseUnit(8, 0), 0);
}

TEST_F(Unite, ATypeThreeUniteWithoutMembersStartsOnTheUnitsOwnCell) {
    recs[3] = mk::UniteRecord(3, 403, {1, 2}, 3, 1, 3);
    Load();
    Place(5, 9, 7, 8);   // the acting unit; no member stands on the field
    // The average has no members to divide by, so the start falls back on unit 5's cell.
    // SlgUnite_GetBasePos is not given the acting unit and can only leave its outputs alone, as
    // the preset values below show.
    SlgUnite_Start(5, 3, nullptr, 0);
    ASSERT_EQ(uf.rune_cells.size(), 1u);
    EXPECT_EQ(uf.rune_cells[0].v, 7);
    EXPECT_EQ(uf.rune_cells[0].h, 8);
    SLGGRID_POS p{1, 1};
    int dir = 5;
    SlgUnite_GetBasePos(&p, &dir, 3);
    EXPECT_EQ((std::vector<int>{p.v, p.h, dir}), (std::vector<int>{1, 1, 5})) << "nothing written";
}

TEST_F(Unite, PointsGrowToAHundredAndResetClearsTheBalloon) {
    Load();
    Place(0, 1, 5, 5);
    Place(1, 2, 5, 6);
    uf.units[0].points[0] = 99;
    // Each call adds one point for each of the unit's unites: position 0 goes from 99 to 100 and
    // stays there, position 1 from 0 to 2.
    SlgUnite_UpdateUnitePoint(0);
    SlgUnite_UpdateUnitePoint(0);
    EXPECT_EQ(uf.units[0].points[0], 100);
    EXPECT_EQ(uf.units[0].points[1], 2);

    uf.units[1].points[0] = 5;
    uf.flags[41] = 1;   // unite 1's balloon
    SlgUnite_ResetUnitePoint(1);
    EXPECT_EQ(uf.units[0].points[0], 0);
    EXPECT_EQ(uf.units[1].points[0], 0);
    EXPECT_EQ(uf.flags[41], 0);

    // The maximum goes to the character data, not to the units on the field. Unite 2 is at
    // position 1 for both members, hence keys 11 and 21.
    SlgUnite_SetUnitePointMax(2);
    EXPECT_EQ(uf.chara_points[1 * 10 + 1], 3);
    EXPECT_EQ(uf.chara_points[2 * 10 + 1], 3);

    // A rider's mount gains its point for the ride-on unite too.
    uf.units[0].ride_type = 1;
    uf.units[0].partner = 77;
    recs[14] = mk::UniteRecord(14, 414, {77}, 0, 1, 3);
    // Needed again because record 14 was changed after the first Load; without it character 77
    // would not be read as its member.
    Load();
    SlgUnite_UpdateUnitePoint(0);
    EXPECT_EQ(uf.chara_points[770], 1);
}

TEST_F(Unite, LearnFlags) {
    SlgUnite_SetLearnFlag(33, 1);
    // The flags are one 64-bit word with the unite id as bit number, so 64 is just past the last
    // bit. Comparing the whole word shows that it was dropped and did not wrap round to bit 0.
    SlgUnite_SetLearnFlag(64, 1);
    EXPECT_EQ(*SlgGameWork_GetUniteLearnFlagPointer(), u64{1} << 33);
    EXPECT_EQ(SlgUnite_CheckLearnFlag(33), 1);
    EXPECT_EQ(SlgUnite_CheckLearnFlag(64), 0);
    SlgUnite_SetLearnFlag(33, 0);
    EXPECT_EQ(SlgUnite_CheckLearnFlag(33), 0);
    for (int c : {77, 78}) uf.chara_flags.insert(c * 10000L + 1);
    // Unite 14 does not use its bit in the word: it counts as learned once characters 77, 78 and
    // 79 all have flag 1, and two of the three are not enough.
    EXPECT_EQ(SlgUnite_CheckLearnFlag(14), 0);
    uf.chara_flags.insert(79 * 10000L + 1);
    EXPECT_EQ(SlgUnite_CheckLearnFlag(14), 1);
}

}  // namespace
