// Stage data: the stage file read in place and checked, the stage's set-up
// (conditions, placement of the prepared party), random stages, the
// labyrinth's floors and the all-stages file's flags.
#include <algorithm>
#include <cstring>
#include <functional>

#include "src/game/g_flag.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_game_check.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_ruda_dungeon.h"
#include "src/game/slg/slg_stage_data.h"
#include "tests/src/game/slg/data/data_fixture.h"
#include "tests/src/game/slg/data/spine_fakes.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/stage_builder.h"

namespace {

constexpr int STAGE = 2000;
// The archive entry under which the file for STAGE has to be registered to be found.
constexpr u_int STAGE_ENTRY = 59001;
constexpr u_int CLEAR_FLAG = 200, ITEM_FLAG0 = 3001, ITEM_FLAG1 = 3002;   // item flags are byte flags

// Makes STAGE the current stage on a fresh spine, but registers no file: a test that reads stage
// data calls Load first.
class Stage : public Battle {
protected:
    void SetUp() override {
        Battle::SetUp();
        sfake = SpineFake{};
        SlgGameWork_SetStageID(STAGE);
    }
    void TearDown() override {
        // The stage data is read in place, so the stage code lets go of it before the archive that
        // holds it is released.
        SlgStage_Quit();
        DarFixtureRelease(stage_archive);
        SlgGameWork_SetStageID(0);
        Battle::TearDown();
    }
    // Registers the stage file and an all-stages file with the stage's flags.
    void Load(const std::vector<uint8_t>& file) {
        // Drops the archive of an earlier call and the stage code's hold on it, so that a test can
        // load file after file in a loop and each read sees the newest.
        DarFixtureRelease(stage_archive);
        SlgStage_DataFree();
        // The 5 is the title's message id, which a test reads back. The two item flags hold one
        // bit for each item, eight to a flag.
        STAGE_ALLDATA row{STAGE, 5, 6, 7, 0, CLEAR_FLAG, {ITEM_FLAG0, ITEM_FLAG1}, 0};
        stage_archive =
            DarFixtureAdd({{STAGE_ENTRY, 0, file}, {SLG_STAGE_ALLDATA_ID, 0, mk::BuildStageAllData({row})}});
    }
    // What TearDown releases. A test that registers an archive without Load stores it here too.
    void* stage_archive = nullptr;
};

TEST_F(Stage, ForcedMembersKeepTheirCellsAndTheRestFillTheFreeLayoutCellsInOrder) {
    mk::StageFile s = mk::SampleStage();
    // The forced units stand at h 11 and 13, on two of the six layout cells made below, which
    // leaves h 10, 12, 14 and 15 for the party.
    s.groups[0].units = {mk::StageUnit(75, 10, 11, 2), mk::StageUnit(9, 10, 13, 3)};
    s.groups[0].units[0].ride_chara_id = 77;
    s.groups[0].layout.clear();
    for (int i = 0; i < 6; i++) s.groups[0].layout.push_back(mk::StageLayoutCell(10, 10 + i, 1));
    Load(mk::BuildStageFile(s));
    // Eight members fill slots 0 to 7, so of the twelve slots 8 is the first empty one for the
    // forced characters.
    const int members[] = {76, 85, 2, 3, 5, 6, 7, 8};
    for (int i = 0; i < 8; i++) sfake.party[i].chara = members[i];

    SlgStage_Init();
    // The forced members took the first empty slots, on their own cells.
    EXPECT_EQ(sfake.party[8].chara, 75);
    EXPECT_EQ(sfake.party[8].mount, 77);
    EXPECT_EQ(sfake.party[8].pos.h, 11);
    // Facing 2 comes from the unit's own record; the layout cell under it faces 1.
    EXPECT_EQ(sfake.party[8].dir, 2);
    EXPECT_EQ(sfake.party[9].pos.h, 13);
    // The others take the remaining layout cells in layout order, with the
    // layout's facing, until six units stand; the rest are left out.
    const int expected_h[] = {10, 12, 14, 15};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(sfake.party[i].pos.v, 10) << i;
        EXPECT_EQ(sfake.party[i].pos.h, expected_h[i]) << i;
        EXPECT_EQ(sfake.party[i].dir, 1) << i;
        EXPECT_EQ(sfake.party[i].flags & 4, 0u) << i;
    }
    for (int i = 4; i < 8; i++) {
        // The mask 6 covers placed (2) and left out (4), so 4 means left out and never placed. Two
        // forced units and four members already make the six.
        EXPECT_EQ(sfake.party[i].flags & 6, 4u) << i;
    }
    const SLGGRID_POS cell{10, 12};
    EXPECT_EQ(SlgStage_GetUnitLayoutDirFromPos(STAGE, 0, &cell), 1);
}

TEST_F(Stage, StageZeroSetsUpConditionsButNoAreasAndNoPlacement) {
    // Stage 0 has no file here and is still a valid id, unlike 2001, but it does not count as a
    // main stage.
    EXPECT_EQ(SlgStage_IsValidID(0), 1);
    EXPECT_EQ(SlgStage_IsValidID(2001), 0);
    EXPECT_EQ(SlgStage_IsMainID(0), 0);
    EXPECT_EQ(SlgStage_IsMainID(STAGE), 1);
    EXPECT_EQ(SlgStage_IsFreeID(113100), 1);
    // SetUp has chosen STAGE, so the test switches before Init reads the current stage.
    SlgGameWork_SetStageID(0);
    sfake.party[0].chara = 76;
    SlgStage_Init();
    EXPECT_EQ(SlgGame_GetCheckType(0, 0), 4);
    EXPECT_EQ(SlgGame_GetCheckParam(0, 0, 0), 1);
    EXPECT_EQ(SlgGame_GetCheckType(1, 0), 4);
    // No flag at all: the member was neither placed nor left out, as the placement step did not
    // run.
    EXPECT_EQ(sfake.party[0].flags, 0u);
    // Nobody counted: the average level is 1.
    EXPECT_EQ(SlgStage_GetAverageLevel(), 1);
}

TEST_F(Stage, TheFileGivesHeaderValuesConditionsAndRankCriteria) {
    mk::StageFile s = mk::SampleStage();
    STAGE_GCONDITION_DATA e{};
    // The pairs give a condition's kind and its three parameters; the list after them gives the
    // relations by index. Relation 0 of this event is therefore 3.
    e.cond = mk::StageCondition({{23, {300, 1, 0}}, {32, {0, 0, 0}}}, {3});
    e.flag_id = 301;
    e.flag_type = 1;
    e.flag_value = 9;
    e.group_id = 2;
    e.group_auto_create = 1;
    // Two equal records, so that index 1 shows that later events are read as well and index 2 is
    // the first one past the end.
    s.events = {e, e};
    s.win = mk::StageCondition({{8, {75, mk::StagePosParam(3, 4), 2}}, {31, {0, 0, 0}}}, {3, 1});
    Load(mk::BuildStageFile(s));
    EXPECT_EQ(SlgStage_GetMapID(STAGE), 314);
    EXPECT_EQ(SlgStage_GetBasePotch(STAGE), 300);
    EXPECT_EQ(SlgStage_GetEnemyLevel(STAGE), 2);
    // A stage without data has enemy level 1, not an error value.
    EXPECT_EQ(SlgStage_GetEnemyLevel(3000), 1);
    EXPECT_EQ(SlgStage_GetGroupUnitNums(STAGE, 1), 1);
    EXPECT_EQ(SlgStage_GetUnitData(STAGE, 1, 0)->chara_id, 0x10000001);
    // Group 1 has a single unit, so index 1 is one past its end. A group the file lacks gives null
    // in the same way.
    EXPECT_EQ(SlgStage_GetUnitData(STAGE, 1, 1), nullptr);
    EXPECT_EQ(SlgStage_GetUnitData(STAGE, 2, 0), nullptr);
    EXPECT_EQ(SlgStage_GetUnitLayoutDir(STAGE, 0, 6), -1);
    EXPECT_EQ(SlgStage_GetItemKind(SlgStage_GetItemData(STAGE, 0), 0)->item_id, 11);

    // The getters above read the file directly. The conditions below are in the game check's work
    // only once Init has copied them there.
    SlgStage_Init();
    EXPECT_EQ(SlgGame_GetCheckType(0, 0), 8);
    EXPECT_EQ(SlgGame_GetCheckRelation(0, 1), 1);
    EXPECT_EQ(SlgGame_GetEventCheckType(1, 0), 23);
    EXPECT_EQ(SlgGame_GetEventCheckRelation(1, 0), 3);
    EXPECT_EQ(SlgGame_GetFlagId(1), 301u);
    EXPECT_EQ(SlgGame_GetGroup(1), 2);
    EXPECT_EQ(SlgGame_GetEventCheckType(2, 0), 0);
    EXPECT_EQ(SlgStage_GetRankInfoPointer(STAGE)->srank_item, 240);
}

TEST_F(Stage, ItemAndClearFlagsLiveInTheAllStagesFlags) {
    Load(mk::BuildStageFile(mk::SampleStage()));
    // The flags are global and outlast a test, so they are cleared before use.
    gFlagSetValue(ITEM_FLAG0, 0);
    gFlagSetValue(ITEM_FLAG1, 0);
    SlgStage_SetItemFlag(STAGE, 9, 1);
    // Item 9 is 9 / 8 = 1, the second flag, and 9 % 8 = 1, the bit of value 2. Item 1 has the same
    // bit in the first flag, so it must read as not taken.
    EXPECT_EQ(gFlagGetValue(ITEM_FLAG1), 2);
    EXPECT_EQ(SlgStage_CheckItemFlag(STAGE, 9), 1);
    EXPECT_EQ(SlgStage_CheckItemFlag(STAGE, 1), 0);
    // Two flags of eight bits hold items 0 to 15. Item 16 has no place and must change nothing,
    // which the zero of both flags shows once item 9 is cleared.
    SlgStage_SetItemFlag(STAGE, 16, 1);
    SlgStage_SetItemFlag(STAGE, 9, 0);
    EXPECT_EQ(gFlagGetValue(ITEM_FLAG0) | gFlagGetValue(ITEM_FLAG1), 0);
    SlgStage_SetClearFlag(STAGE, 5);
    // The flag was set to 5, but the check answers just 0 or 1.
    EXPECT_EQ(SlgStage_CheckClearFlag(STAGE), 1);
    EXPECT_EQ(SlgStage_CheckClearFlag(3000), 0);
    EXPECT_EQ(SlgStage_GetStageTitleMsgID(STAGE), 5);
    EXPECT_EQ(SlgStage_GetLoseConditionMsgID(3000), -1);
    gFlagSetValue(CLEAR_FLAG, 0);
}

TEST_F(Stage, TreasureBoxesAndCharacterFlagsOfTheCurrentStage) {
    mk::StageFile s = mk::SampleStage();
    s.groups[0].units[0].unit_flag = 1 | 4;
    Load(mk::BuildStageFile(s));
    gFlagSetValue(ITEM_FLAG0, 0);
    Grid(20, 20);
    const int finder = Unit(2, 12, 12, 0);
    // One cell beside the finder: a box is found only from the cell it is on.
    const int other = Unit(3, 12, 13, 0);
    ASSERT_NE(SlgStage_GetTreasureBoxItemData(finder), nullptr);
    EXPECT_EQ(SlgStage_GetTreasureBoxItemData(other), nullptr);
    SlgStage_SetTreasureBoxGetFlag(finder);
    EXPECT_EQ(SlgStage_CheckItemFlag(STAGE, 0), 1);
    // Still found once taken: whether it was taken is the caller's test.
    EXPECT_NE(SlgStage_GetTreasureBoxItemData(finder), nullptr);
    gFlagSetValue(ITEM_FLAG0, 0);

    // Set beforehand so that its removal can be seen: the call below has to clear 64 as well as
    // set 32 and 128.
    SlgData_SetCharaFlag(75, 64, 1);
    SlgStage_SetCharaFlagAll(0, 75);
    EXPECT_NE(SlgData_CheckCharaFlag(75, 32), 0);
    EXPECT_EQ(SlgData_CheckCharaFlag(75, 64), 0);
    EXPECT_NE(SlgData_CheckCharaFlag(75, 128), 0);
}

TEST_F(Stage, TheAverageLevelKeepsTheTwelveHighestJoinedFighters) {
    // Fourteen joined characters at levels 2..15, one not joined at 40 and
    // one away (flag 0x100) at 50: the twelve highest are 4..15.
    for (int i = 0; i < 14; i++) {
        SlgData_SetCharaFlag(2 + i, 1, 1);
        // Each 1000 points add a level to the first, so i = 0 has 1000 and level 2, and i = 13 has
        // level 15.
        SlgData_SetExp(2 + i, (i + 1) * 1000);
    }
    // Character 30 never gets flag 1, so its level 40 must not count.
    SlgData_SetExp(30, 39000);
    SlgData_SetCharaFlag(31, 1, 1);
    SlgData_SetCharaFlag(31, 0x100, 1);
    SlgData_SetExp(31, 49000);
    SlgStage_CalcFriendAvarageLevel();
    // The levels 4 to 15 add up to 114; divided by 12 that is 9.5, cut to 9.
    EXPECT_EQ(SlgStage_GetAverageLevel(), (4 + 15) * 12 / 2 / 12);
    // One of the kept wearing sphere 49 raises it by 2.
    SlgChara_SetEquipSphereForce(10, 1, 49);
    SlgStage_CalcFriendAvarageLevel();
    // Character 10 has level 10 and is among the twelve. The bonus goes on the finished average,
    // giving 11; 2 more on one level would be lost in the division.
    EXPECT_EQ(SlgStage_GetAverageLevel(), (4 + 15) * 12 / 2 / 12 + 2);
}

TEST_F(Stage, RandomStagesPickAmongTheirVariants) {
    // The draw (stream 1) indexes the variants of the id's base.
    struct Case {
        int id, draw, picked;
    } cases[] = {{99007, 0, 99000}, {99007, 9, 99009}, {99012, 1, 99011}, {113102, 3, 113103}, {1000, 0, 1000}};
    for (const Case& c : cases) {
        // The draw is added to the base of the id, not to the id itself: 99012 belongs to base
        // 99010, so a draw of 1 gives 99011. 113102 with 3 gives 113103, and 1000 has no variants
        // and stays.
        dfake.rand_value = c.draw;
        EXPECT_EQ(SlgStage_GetRandomStageID(c.id), c.picked) << c.id << " " << c.draw;
    }
    EXPECT_EQ(SlgStage_CheckBaseStageID(99007, 99001), 1);
    // 99010 begins the next set of variants, so it has another base than 99007.
    EXPECT_EQ(SlgStage_CheckBaseStageID(99007, 99010), 0);
}

TEST_F(Stage, TheLabyrinthFloorPicksItsStage) {
    // On floor 4 the second value switches between two stages, and floor 5 goes by the day of the
    // week. A day without a stage, one out of range, or a floor past 5 gives 0.
    struct Case {
        int floor, b5f, week, stage;
    } cases[] = {
        {0, 0, 1, 138100}, {3, 0, 1, 141100}, {4, 0, 1, 145100}, {4, 1, 1, 119100},
        {5, 0, 3, 146100}, {5, 0, 0, 0},      {5, 0, 9, 0},      {6, 0, 1, 0},
    };
    for (const Case& c : cases) {
        gFlagSetValue(2052, static_cast<u_char>(c.floor));
        gFlagSetValue(6803, static_cast<u_char>(c.b5f));
        sfake.week = c.week;
        EXPECT_EQ(SlgRudaDungeon_GetStageID(), c.stage) << c.floor << " " << c.b5f << " " << c.week;
    }
    gFlagSetValue(2052, 0);
    gFlagSetValue(6803, 0);
}

// Damaged stage files: each is refused as a whole with one message, or a
// count beyond what the battle keeps is clamped with one.
TEST_F(Stage, DamagedFilesAreRefusedOrClampedWithOneMessage) {
    mk::StageFile s = mk::SampleStage();
    STAGE_GCONDITION_DATA e{};
    e.cond = mk::StageCondition({{17, {99, 0, 0}}}, {1});
    // More events than the 64 the battle keeps, though all of them fit in the file. The undamaged
    // file therefore already gives one message, for the clamping.
    s.events.assign(70, e);
    // Filled by the builder with the offsets of its blocks and records, so that the cases can
    // damage a chosen field without fixed positions.
    mk::StageFileLayout at;
    const std::vector<uint8_t> good = mk::BuildStageFile(s, &at);
    // The offsets lead anywhere into a byte vector, so the value is copied bytewise. The low two
    // bytes come first on a little-endian machine.
    auto put16 = [](std::vector<uint8_t>& f, size_t o, int v) { std::memcpy(&f[o], &v, 2); };
    auto put32 = [](std::vector<uint8_t>& f, size_t o, int v) { std::memcpy(&f[o], &v, 4); };
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool refused;
    } cases[] = {
        {"unit block past the entry", [&](auto& f) { put32(f, 28, static_cast<int>(good.size()) + 64); }, true},
        {"unit block misaligned", [&](auto& f) { put32(f, 28, static_cast<int>(at.unit_block) + 2); }, true},
        {"short record stride", [&](auto& f) { put16(f, at.group_headers[1] + 4, 100); }, true},
        {"group count 30000", [&](auto& f) { put16(f, at.unit_block, 30000); }, true},
        {"layout cell off the grid", [&](auto& f) { f[at.layout_headers[0] + 8] = 90; }, true},
        {"item kinds 30000", [&](auto& f) { put16(f, at.item_records[0], 30000); }, true},
        {"rank info past the entry", [&](auto& f) { put32(f, 44, static_cast<int>(good.size()) - 8); }, true},
        {"event records 70 that fit", [&](auto&) {}, false},
        {"event records beyond the entry",
         [&](auto& f) { put32(f, at.condition_block + 12, static_cast<int>(good.size()) - 200); }, true},
        {"file shorter than its header", [&](auto& f) { f.resize(40); }, true},
    };
    for (const Case& c : cases) {
        // Every case damages its own copy, so the faults do not add up.
        std::vector<uint8_t> f = good;
        c.damage(f);
        Load(f);
        testing::internal::CaptureStderr();
        const void* data = SlgStage_GetStageData(STAGE);
        // Further reads inside the capture: a refusal or clamping must be reported once and not
        // again with each access.
        SlgStage_GetGroupUnitNums(STAGE, 1);
        SlgStage_GetItemNums(STAGE);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(data == nullptr, c.refused) << c.name;
        // Counts line ends, so one message means one line. A refused file must not report the
        // clamping of its 70 events on top.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
        if (c.refused) {
            // A refused file leaves the stage like one without data: level 1 and no units.
            EXPECT_EQ(SlgStage_GetEnemyLevel(STAGE), 1) << c.name;
            EXPECT_EQ(SlgStage_GetUnitData(STAGE, 0, 0), nullptr) << c.name;
        } else {
            EXPECT_EQ(SlgStage_GetEventConditionNums(STAGE), 64) << c.name;
        }
    }
}

// A win or lose condition that tests the result (kinds 40 to 42) would ask
// for itself: such a file is refused with one message. Event records may
// test the result.
TEST_F(Stage, WinOrLoseConditionsThatTestTheResultAreRefused) {
    // result 0 puts the tested kind in the win condition and 1 in the lose condition. Kinds 39 and
    // 43 are the neighbours on each side of the refused range and must pass.
    struct Case {
        int result, kind;
        bool refused;
    } cases[] = {{0, 40, true}, {1, 41, true}, {0, 42, true}, {1, 42, true}, {0, 39, false}, {1, 43, false}};
    for (const Case& c : cases) {
        mk::StageFile s = mk::SampleStage();
        (c.result ? s.lose : s.win) = mk::StageCondition({{4, {1 - c.result, 0, 0}}, {c.kind, {0, 0, 0}}}, {1, 2});
        STAGE_GCONDITION_DATA e{};
        // Each case carries this event, so the accepted files prove that kind 42 is allowed in an
        // event record.
        e.cond = mk::StageCondition({{42, {0, 0, 0}}}, {1});
        s.events = {e};
        Load(mk::BuildStageFile(s));
        testing::internal::CaptureStderr();
        const void* data = SlgStage_GetStageData(STAGE);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(data == nullptr, c.refused) << c.result << " " << c.kind;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.refused ? 1 : 0) << err;
        // Empties the check work, or the conditions of the case before could still be there and
        // hide a refusal.
        SlgGame_InitCheckWork();
        SlgStage_SetBattleCondition(STAGE);
        // The tested kind is the second of its condition, hence index 1. With a refused file
        // nothing is copied, so this and the event below read 0.
        EXPECT_EQ(SlgGame_GetCheckType(c.result, 1), c.refused ? 0 : c.kind) << c.result << " " << c.kind;
        EXPECT_EQ(SlgGame_GetEventCheckType(0, 0), c.refused ? 0 : 42);
    }
}

TEST_F(Stage, AnAllStagesFileWhoseRowsDoNotFitIsRefused) {
    std::vector<uint8_t> all = mk::BuildStageAllData(mk::SampleStageRows());
    const s16 many = 1000;
    // The row count is the 16-bit value at offset 2. It now claims 1000 rows, far more than the
    // entry holds.
    std::memcpy(&all[2], &many, 2);
    stage_archive = DarFixtureAdd({{SLG_STAGE_ALLDATA_ID, 0, all}});
    testing::internal::CaptureStderr();
    // The refused table answers as for a stage it does not list: no title and not cleared.
    EXPECT_EQ(SlgStage_GetStageTitleMsgID(STAGE), -1);
    EXPECT_EQ(SlgStage_CheckClearFlag(STAGE), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("58724"), std::string::npos);
}

}  // namespace
