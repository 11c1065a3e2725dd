// Battle units: records and their choice, counts, the unit map with sizes,
// placement, attack and talk checks, bordering units and the unit update.
#include <gtest/gtest.h>

#include <cstring>

#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "tests/src/game/slg/slg_fakes.h"
#include "tools/lib/mapelem_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

// Vertical coordinate first, then horizontal. Both are narrowed to s8, which still holds the edge
// values the tests use, such as -1, 79 and 80.
SLGGRID_POS P(int v, int h) { return {static_cast<s8>(v), static_cast<s8>(h)}; }

// Gives each test fresh fakes, an empty grid and an empty unit work. Tests place units with Add,
// which writes a record but not the unit map. A test that looks at cells therefore has to call
// SlgUnit_MakeUnitMap or SlgUnit_ChangeUnitMap first.
class Unit : public testing::Test {
protected:
    void SetUp() override {
        FakeReset();
        // Read before the two Init calls, so that after both Quit calls in TearDown the count must
        // be the same again. A block that a test or the modules fail to free shows up there.
        blocks = zuMemBlockCount();
        SlgGrid_Init();
        SlgUnit_Init();
        std::memset(status, 0, sizeof status);
    }
    void TearDown() override {
        // The scene characters here are stand-in addresses: deleting the
        // units must not delete them.
        for (SLGUNIT_WORK& w : unit_local_work->unit_work)
            for (SLGUNIT_CHARAWORK& c : w.chara) c.scp = nullptr;
        SlgUnit_Quit();
        SlgGrid_Quit();
        EXPECT_EQ(unit_local_work, nullptr);
        EXPECT_EQ(zuMemBlockCount(), blocks);
    }
    // A unit of `type` at `pos` in record `index` (-1: first free).
    int Add(int type, SLGGRID_POS pos, int index = -1, int size = 0) {
        // The record comes from the code under test, so a full range, a record in use or a bad
        // index ends here as -1. The status pointer leads into the fixture's array, which lets a
        // test kill or put a unit to sleep by writing status[index]. Character IDs are 100 plus
        // the index: record 40 holds character 140.
        SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(index, type);
        if (!w) return -1;
        w->unit_type = static_cast<s8>(type);
        w->gpos = pos;
        w->status = &status[w->unit_index];
        w->chara[0].chara_id = 100 + w->unit_index;
        fake.unit_size[w->unit_index] = size;
        return w->unit_index;
    }
    // Loads a w by h grid through the real loader. Cells are listed row by row, so (v, h) is
    // element v * w + h, and the first number of a cell is its height. The buffer is freed here so
    // that it doesn't upset the block count in TearDown.
    void Grid(int w, int h, const std::vector<mk::GridCell>& cells) {
        bytes = mk::GridFile(w, h, cells);
        void* data = zuMalloc(static_cast<int>(bytes.size()));
        std::memcpy(data, bytes.data(), bytes.size());
        MapGridInitMain(data, static_cast<u32>(bytes.size()));
        zuFree(data);
    }
    // Counts the map cells that hold this unit's index; 6400 is the full 80 by 80 map. A cell
    // shared by two units counts for the one written there last.
    int Cells(int unit) {
        int n = 0;
        for (int i = 0; i < 6400; i++) n += SlgUnit_GetUnitMap()[i] == unit;
        return n;
    }
    // Stands in for the status storage that the unit records point to; SetUp clears it.
    SLGUNIT_STATUS status[SLGUNIT_MAX];
    std::vector<uint8_t> bytes;
    int blocks = 0;
};

TEST_F(Unit, AFreshWorkHoldsNoUnit) {
    for (int v = 0; v < 80; v++)
        for (int h = 0; h < 80; h++) {
            const SLGGRID_POS p = P(v, h);
            ASSERT_EQ(SlgUnit_GetUnitIndex(&p), -1);
        }
    // 0 and 78 are the first and last records and are still blank; -1 and 79 lie just outside.
    // Blank and out of range must give the same answers.
    for (int i : {-1, 0, 78, 79}) {
        EXPECT_EQ(SlgUnit_GetUnitWork(i), nullptr);
        EXPECT_EQ(SlgUnit_GetCharaID(i, 0), -1);
        EXPECT_EQ(SlgUnit_GetStatusEfctID(i), -1);
    }
    for (SLGGRID_POS p : {P(-1, 0), P(0, -1), P(80, 0)}) EXPECT_EQ(SlgUnit_GetUnitIndex(&p), -1);
}

TEST_F(Unit, RecordsComeFromTheTypesRangeAndLivingUnitsAreCounted) {
    // The limits add up to the whole table: 12 + 15 + 10 + 10 + 5 = 52 for types 0 to 4, and 27
    // more for type 5 make 79, the records 0..78.
    const int want[] = {12, 15, 10, 10, 5, 27, 0, 0};
    for (int t = 0; t < 8; t++) EXPECT_EQ(SlgUnit_GetUnitMaxNums(t), want[t]);
    EXPECT_EQ(SlgUnit_GetUnitMaxNums(-1), 0);
    for (int i = 0; i < 12; i++) ASSERT_EQ(Add(0, P(0, i)), i);
    EXPECT_EQ(SlgUnit_GetUnitNums(0), SlgUnit_GetUnitMaxNums(0)) << "a 13th living player is over the limit";
    status[4].status = SLG_STATUS_DEAD;
    status[5].status = SLG_STATUS_FLOAT_AWAY;
    EXPECT_EQ(SlgUnit_GetUnitNums(0), 10) << "the dead and the floated away do not count";
    EXPECT_EQ(SlgUnit_GetAliveUnitWork(4), nullptr);
    EXPECT_NE(SlgUnit_GetUnitWork(4), nullptr);
    Add(1, P(1, 0));
    Add(2, P(1, 1));
    Add(3, P(1, 2));
    EXPECT_EQ(SlgUnit_GetBattleUnitNums(), 12);
    // Extra units never take a record below 52.
    for (int i = 52; i < 79; i++) ASSERT_EQ(Add(5, P(2, i - 52)), i);
    EXPECT_EQ(Add(5, P(3, 0)), -1) << "52..78 full while 0..51 has room";
    // Types 1, 2 and 3 took 12, 13 and 14 above, so 15 is next: these types draw on one shared
    // range. Records 4 and 5 are passed over although their units are dead or floated away,
    // because a lost unit keeps its record.
    EXPECT_EQ(Add(1, P(3, 0)), 15);
    EXPECT_EQ(Add(1, P(3, 1), 15), -1) << "a record in use";
    EXPECT_EQ(Add(1, P(3, 1), 79), -1);
    EXPECT_EQ(Add(1, P(3, 1), 40), 40) << "a resumed unit gets its old index";
    EXPECT_EQ(SlgUnit_GetCharaID(40, 3), -1);
    EXPECT_EQ(SlgUnit_GetCharaID(40, -1), -1);
    EXPECT_EQ(SlgUnit_GetCharaID(40, 0), 140);
}

TEST_F(Unit, LookUpsByCharacterAndSceneCharacter) {
    const int a = Add(0, P(0, 0)), b = Add(0, P(0, 1));
    SlgUnit_GetUnitWork(b)->chara[1].chara_id = 100 + a;   // b's mount has a's id
    auto* scp = reinterpret_cast<SubCharacter*>(uintptr_t{0x4000});
    SlgUnit_GetUnitWork(b)->chara[2].scp = scp;
    SlgUnit_GetUnitWork(b)->chara[2].chara_id = 7;
    EXPECT_EQ(SlgUnit_GetUnitIndexFromCharaIDAll(100 + a), a);
    status[a].status = SLG_STATUS_DEAD;
    // b carries the same ID, but in slot 1, and this search is limited to slot 0. With a dead it
    // finds nothing, while the search over all slots goes on to b.
    EXPECT_EQ(SlgUnit_GetUnitIndexFromCharaID(100 + a, 0), -1);
    EXPECT_EQ(SlgUnit_GetUnitIndexFromCharaIDAll(100 + a), b) << "then slot 1";
    int unit = -1, slot = -1;
    EXPECT_EQ(SlgUnit_GetUnitIndexFromSCP(scp, &unit, &slot), 1);
    EXPECT_EQ(unit, b);
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(SlgUnit_GetSCPFromCharaID(7), scp);
    EXPECT_EQ(SlgUnit_GetSCP(b, 3), nullptr);
}

TEST_F(Unit, TheMapFollowsSizesAndTheHigherIndexOwnsSharedCells) {
    // A big unit covers two by two cells from its anchor, here rows 5..6 and columns 5..6. The
    // gate covers seven rows of one column centred on its anchor, rows 7..13 of column 20. The
    // small unit has index 10 against 3, so it takes (6, 6) from the big one.
    const int big = Add(1, P(5, 5), 3, SLG_UNIT_SIZE_BIG);
    const int small = Add(1, P(6, 6), 10);
    const int gate = Add(3, P(10, 20), 20, SLG_UNIT_SIZE_GATE);
    SlgUnit_MakeUnitMap(nullptr);
    for (auto [p, u] : std::vector<std::pair<SLGGRID_POS, int>>{
             {P(5, 5), big}, {P(6, 5), big}, {P(5, 6), big}, {P(6, 6), small}, {P(7, 20), gate}, {P(13, 20), gate},
             {P(14, 20), -1}, {P(10, 21), -1}})
        EXPECT_EQ(SlgUnit_GetUnitIndex(&p), u) << int(p.v) << "," << int(p.h);
    EXPECT_EQ(Cells(gate), 7);
    // Erasing clears only the unit's own cells.
    SlgUnit_ChangeUnitMap(big, 0);
    EXPECT_EQ(Cells(big), 0);
    EXPECT_EQ(Cells(small), 1);
    // Dead units are not written; the death form is skipped by the rebuild
    // but written by hand.
    status[small].status = SLG_STATUS_DEAD_CHANGED;
    status[gate].status = SLG_STATUS_SUIKOMI;
    // The rebuild also has to clear what was there before: the small unit's cell and the gate's
    // seven cells are still in the map from the first build.
    SlgUnit_MakeUnitMap(nullptr);
    EXPECT_EQ(Cells(small), 0);
    EXPECT_EQ(Cells(gate), 0);
    // The two states part here. SLG_STATUS_DEAD_CHANGED can still be written by an explicit call,
    // whereas SLG_STATUS_SUIKOMI is refused by that call too.
    SlgUnit_ChangeUnitMap(small, 1);
    SlgUnit_ChangeUnitMap(gate, 1);
    EXPECT_EQ(Cells(small), 1);
    EXPECT_EQ(Cells(gate), 0);
    const int dummy = Add(4, P(30, 30));
    SlgUnit_ChangeUnitMap(dummy, 1);
    EXPECT_EQ(Cells(dummy), 0) << "AI dummies stay off the map";
}

TEST_F(Unit, LargeUnitsAtTheMapsEdgeWriteNothingOutside) {
    // Serves as a guard value: a write past the end of the map would change this field.
    const s16 nums_before = unit_local_work->grid_nums_v;
    // Of rows 79..80 and columns 79..80 only (79, 79) is on the map. The gate at row 1 spans rows
    // -2..4 and keeps five cells; the unit at row -1 keeps columns 40 and 41 of row 0.
    const int corner = Add(1, P(79, 79), 0, SLG_UNIT_SIZE_BIG);
    const int gate = Add(3, P(1, 0), 1, SLG_UNIT_SIZE_GATE);
    const int low = Add(1, P(-1, 40), 2, SLG_UNIT_SIZE_BIG);
    SlgUnit_MakeUnitMap(nullptr);
    EXPECT_EQ(Cells(corner), 1);
    EXPECT_EQ(Cells(gate), 5) << "rows 0..4 of the seven";
    EXPECT_EQ(Cells(low), 2) << "row 0 of a unit anchored above the map";
    EXPECT_EQ(unit_local_work->grid_nums_v, nums_before) << "the fields after the map are untouched";
    // Erasing and writing a single unit must clip at the edge just as the full rebuild does.
    SlgUnit_ChangeUnitMap(corner, 0);
    SlgUnit_ChangeUnitMap(corner, 1);
    EXPECT_EQ(Cells(corner), 1);
    EXPECT_EQ(unit_local_work->scp_alpha_middle, 0);
}

TEST_F(Unit, StandingNeedsFreeCellsOfNearlyEqualHeight) {
    // Row 0 heights 0, 2, 3, 4; row 1 the same; a water cell at (2, 0).
    std::vector<mk::GridCell> cells(12);
    const int heights[4] = {0, 2, 3, 4};
    for (int v = 0; v < 3; v++)
        for (int h = 0; h < 4; h++) cells[v * 4 + h] = {heights[h], 1, 0};
    cells[8] = {0, 5, 0};
    Grid(4, 3, cells);
    const int u = Add(0, P(0, 0), 0, SLG_UNIT_SIZE_BIG);
    // With the two by two size, (0, 0) spans heights 0 and 2 and is refused, while (0, 1) spans 2
    // and 3 and (0, 2) spans 3 and 4, a difference of one, and both pass. (1, 0) again spans 0 and
    // 2 and also touches the water at (2, 0).
    struct Case {
        SLGGRID_POS at;
        int want;
    } cases[] = {{P(0, 0), 0}, {P(0, 1), 1}, {P(0, 2), 1}, {P(1, 0), 0}};
    for (const Case& c : cases) EXPECT_EQ(SlgUnit_CheckEnableMove_NoCheckAreaHit(u, &c.at), c.want) << int(c.at.h);
    fake.unit_size[u] = 0;
    const SLGGRID_POS water = P(2, 0);
    EXPECT_EQ(SlgUnit_CheckEnableMove_NoCheckAreaHit(u, &water), 0);
    fake.air_unit[u] = 1;
    EXPECT_EQ(SlgUnit_CheckEnableMove_NoCheckAreaHit(u, &water), 1);
    // No move area was built for this unit, so the full check refuses the same cell that the check
    // without the area has just accepted.
    EXPECT_EQ(SlgUnit_CheckEnableMove(u, &water), 0) << "outside its move area";
    const int other = Add(1, P(0, 3), 1);
    // Add fills in the record alone; the rebuild is what makes (0, 3) an occupied cell.
    SlgUnit_MakeUnitMap(nullptr);
    const SLGGRID_POS taken = P(0, 3);
    EXPECT_EQ(SlgUnit_CheckEnableMove_NoCheckAreaHit(u, &taken), 0);
    EXPECT_EQ(SlgUnit_CheckEnableMove_NoCheckAreaHit(other, &taken), 1) << "its own cell";
    fake.unit_size[u] = 5;
    EXPECT_EQ(SlgUnit_CheckEnableMove_NoCheckAreaHit(u, &taken), 0) << "no size row";
}

TEST_F(Unit, AttacksReachByShapeAndHeight) {
    std::vector<mk::GridCell> cells(16, {0, 1, 0});
    cells[0 * 4 + 2] = {3, 1, 0};   // (0, 2) three levels up
    cells[3 * 4 + 1] = {5, 9, 0};   // (3, 1) sky
    Grid(4, 4, cells);
    // Shape: one cell north, then one cell two north.
    fake.attack_shape = {2, 0, 0, 0, 0xFF, 0x00, 0xFE, 0x00};
    const int a = Add(0, P(2, 2), 0), d = Add(1, P(1, 2), 1), high = Add(1, P(0, 2), 2);
    EXPECT_EQ(SlgUnit_CheckEnableAttack(a, d), 1);
    EXPECT_EQ(SlgUnit_CheckEnableAttack(a, high), 0) << "three levels apart";
    EXPECT_EQ(SlgUnit_CheckEnableAttack(a, a), 0);
    EXPECT_EQ(SlgUnit_CheckEnableAttack(d, a), 0) << "the shape points north";
    // The given cells replace the units' own positions. The target is one cell north of the
    // attacker, so the shape fits and the height rule alone is in question.
    const SLGGRID_POS from = P(4, 1), sky = P(3, 1);
    EXPECT_EQ(SlgUnit_CheckEnableAttackSpecifyPos(a, d, &from, &sky), 1) << "a sky cell ignores height";
    const int big = Add(1, P(0, 1), 3, SLG_UNIT_SIZE_BIG);   // covers (1, 2) too
    const SLGGRID_POS at = P(2, 2);
    // One cell north of (2, 2) is (1, 2), which the big unit covers although its anchor is at (0,
    // 1). Without a target cell the unit's own position is used.
    EXPECT_EQ(SlgUnit_CheckEnableAttackSpecifyPos(a, big, &at, nullptr), 1);
}

TEST_F(Unit, TalkRules) {
    std::vector<mk::GridCell> cells(4, {0, 1, 0});
    cells[3] = {3, 1, 0};
    Grid(2, 2, cells);
    // The declarations run left to right, so the indexes are 0, 1, 2 and 3. The cell of far, (1,
    // 1), is the raised one.
    const int a = Add(0, P(0, 0)), b = Add(0, P(0, 1)), far = Add(0, P(1, 1)), enemy = Add(1, P(1, 0));
    struct Case {
        int level, point, want;
    } cases[] = {{0, 0, 1}, {5, 100, 0}, {2, 100, 1}, {2, 99, 0}, {-1, 100, 0}};
    for (const Case& c : cases) {
        // The fake keys a pair as first unit times 100 plus second, so a's feeling for b and b's
        // for a are separate entries. Level 0 passes with no points, level 2 needs the full 100,
        // and levels 5 and -1 are refused even with 100.
        fake.love_level[a * 100 + b] = c.level;
        fake.love_point[a * 100 + b] = c.point;
        EXPECT_EQ(SlgUnit_CheckEnableTalk(a, b, nullptr, nullptr), c.want) << c.level << " " << c.point;
    }
    fake.love_level[a * 100 + b] = 0;
    fake.love_level[b * 100 + a] = -1;
    EXPECT_EQ(SlgUnit_CheckEnableTalk(a, b, nullptr, nullptr), 0) << "the partner's level counts too";
    EXPECT_EQ(SlgUnit_CheckEnableTalk(b, far, nullptr, nullptr), 0) << "three levels up";
    EXPECT_EQ(SlgUnit_CheckEnableTalk(a, far, nullptr, nullptr), 0) << "not adjacent";
    EXPECT_EQ(SlgUnit_CheckEnableTalk(a, enemy, nullptr, nullptr), 0) << "players only";
    status[a].status = SLG_STATUS_SLEEP;
    // Removes the -1 set above, which would refuse the talk by itself; now the partner's sleep is
    // the reason.
    fake.love_level.clear();
    EXPECT_EQ(SlgUnit_CheckEnableTalk(b, a, nullptr, nullptr), 0);
}

TEST_F(Unit, BorderUnitsAndRuneBaseCells) {
    // Covers rows 10..11 and columns 10..11, so its north border is (9, 10) and (9, 11) and its
    // east border (10, 12) and (11, 12). The unit called east stands on the second of these, which
    // gives a count of one.
    const int u = Add(1, P(10, 10), 0, SLG_UNIT_SIZE_BIG);
    const int north = Add(1, P(8, 10), 1, SLG_UNIT_SIZE_BIG);   // covers both north border cells
    const int east = Add(1, P(11, 12), 2);
    SlgUnit_MakeUnitMap(nullptr);
    int list[2] = {-1, -1};
    EXPECT_EQ(SlgUnit_GetBorderUnit(u, SLG_DIR_NORTH, list), 2);
    EXPECT_EQ(list[0], north);
    EXPECT_EQ(list[1], north) << "listed once per border cell";
    EXPECT_EQ(SlgUnit_GetBorderUnit(u, SLG_DIR_EAST, list), 1);
    EXPECT_EQ(list[0], east);
    EXPECT_EQ(SlgUnit_GetBorderUnit(u, 4, list), 0);
    EXPECT_EQ(SlgUnit_GetBorderUnit(u, SLG_DIR_NORTH, nullptr), 0);
    EXPECT_EQ(SlgUnit_GetBorderUnit(east, SLG_DIR_WEST, list), 1);
    EXPECT_EQ(list[0], u);
    fake.unit_size[u] = SLG_UNIT_SIZE_GATE;
    // The gate size has no border cells to search, so the count is 0. The big size is put back
    // afterwards because the base cell checks below depend on it.
    EXPECT_EQ(SlgUnit_GetBorderUnit(u, SLG_DIR_NORTH, list), 0);
    fake.unit_size[u] = SLG_UNIT_SIZE_BIG;
    SLGGRID_POS base = P(10, 10), out;
    // For a big unit the south base is one row below the anchor, (10, 10) to (11, 10). With no
    // base given, the bare offset comes back: (0, 1) for east.
    ASSERT_EQ(SlgUnit_GetMagicBasePos(u, &base, SLG_DIR_SOUTH, &out), 1);
    EXPECT_EQ(out.v, 11);
    EXPECT_EQ(out.h, 10);
    ASSERT_EQ(SlgUnit_GetMagicBasePos(u, nullptr, SLG_DIR_EAST, &out), 1);
    EXPECT_EQ(out.v, 0);
    EXPECT_EQ(out.h, 1);
    EXPECT_EQ(SlgUnit_GetMagicBasePos(u, &base, 4, &out), 0) << "no facing 4";
    EXPECT_EQ(SlgUnit_GetMagicBasePos(u, &base, -1, &out), 0);
    EXPECT_EQ(SlgUnit_GetMagicBasePos(u, &base, 0, nullptr), 0);
    EXPECT_EQ(SlgUnit_GetUnitAreaData(3), nullptr);
    EXPECT_EQ(SlgUnit_GetUnitAreaData(1)->center_func, SlgGrid_GetWorldPosOffset);
    EXPECT_EQ(SlgUnit_GetUnitAreaData(2)->center_func, SlgGrid_GetCenterWorldPosOffset);
}

TEST_F(Unit, TheUpdatePausesEveryUnitUnderTheRadarAndLimitsCostBuilds) {
    auto* scp = reinterpret_cast<SubCharacter*>(uintptr_t{0x4000});
    for (int i = 0; i < 5; i++) {
        const int u = Add(1, P(0, i));
        SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(u, 0);
        c->scp = scp;
        c->bDisp = 1;
        // A request for the neutral motion. It has to survive the paused updates and is cleared
        // once the motion starts.
        c->bChangeNeutral = 1;
        fake.cost_work[u] = true;
    }
    fake.game_mode = 1;
    fake.radar = 1;
    SlgUnit_Exec();
    EXPECT_EQ(fake.paused, 5);
    EXPECT_EQ(fake.unpaused, 0);
    EXPECT_TRUE(fake.sc_log.empty()) << "no neutral motion starts";
    EXPECT_EQ(fake.updates, 5);
    EXPECT_EQ(fake.cost_builds, (std::vector<int>{0, 1, 2})) << "at most three builds at once";
    EXPECT_EQ(unit_local_work->make_costmap_nums, 3);
    // Three builds are still under way, so this update may start no more and the list stays at
    // three entries.
    SlgUnit_Exec();
    EXPECT_EQ(fake.cost_builds.size(), 3u);

    fake.game_mode = 0;
    fake.radar = 0;
    // Leaving the radar releases the five units, and the motions held back during the pause all
    // start in this one update.
    SlgUnit_Exec();
    EXPECT_EQ(fake.unpaused, 5);
    EXPECT_EQ(fake.sc_log.size(), 5u);
    EXPECT_EQ(fake.sc_log[0], "motion 0/0 16");
    EXPECT_EQ(SlgUnit_GetCharaWork(0, 0)->bChangeNeutral, 0);

    SlgUnit_SetCostMapMakeMode(0);
    EXPECT_EQ(unit_local_work->is_costmap_stop, 1);
}

TEST_F(Unit, SetUpPlacesThePartyAndCreatesTheStagesGroups) {
    fake.stage_id = 3;
    // The entry with character 0 is skipped without leaving a gap: the third entry becomes unit 1.
    // The last three numbers of an entry are row, column and direction.
    fake.party = {{10, 0, 4, 5, 3}, {0, 0, 0, 0, 0}, {11, 44, 6, 7, 1}};
    // The second number is the group. Groups are created in ascending order, not in table order,
    // and 16 is left out, so 2, 16, 15 and 1 give 1, 2 and 15.
    fake.event_group = {{0, 2}, {5, 16}, {9, 15}, {63, 1}};
    SlgUnit_SetUp();
    EXPECT_EQ(fake.created, (std::vector<std::string>{"unit 10+0", "unit 11+44", "group 1", "group 2", "group 15",
                                                      "boxes"}));
    // The test doesn't rebuild the map itself, so the party must already be on it when
    // SlgUnit_SetUp returns.
    const SLGGRID_POS a = P(4, 5), b = P(6, 7);
    EXPECT_EQ(SlgUnit_GetUnitIndex(&a), 0);
    EXPECT_EQ(SlgUnit_GetUnitIndex(&b), 1);
    EXPECT_EQ(SlgUnit_GetUnitWork(0)->dir, 3);
    EXPECT_EQ(SlgUnit_GetUnitWork(1)->dir, 1);
    fake.created.clear();
    fake.stage_id = 0;
    SlgUnit_SetUp();
    EXPECT_TRUE(fake.created.empty()) << "stage 0 creates nothing";
}

TEST_F(Unit, ARiderIsPutOnItsMountUnlessThePositionIsCut) {
    auto* rider = reinterpret_cast<SubCharacter*>(uintptr_t{0x4000});
    auto* horse = reinterpret_cast<SubCharacter*>(uintptr_t{0x5000});
    const int u = Add(0, P(0, 0));
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(u);
    w->bRideOn = 1;
    // Clears what Add wrote to the slot, leaving just the fields set below.
    w->chara[0] = {};
    w->chara[0].scp = rider;
    w->chara[0].bDisp = 1;
    w->chara[0].pos = {250, 0, 0, 0};
    w->chara[1].scp = horse;
    SlgUnit_Exec();
    EXPECT_EQ(fake.updates, 2) << "the mount through the ride position, then the rider";
    EXPECT_EQ(fake.paused + fake.unpaused, 3) << "rider, mount in its slot and mount with the rider";
    // The mount is placed before its rider, and both get the rider's position. The size is
    // asserted first because the next lines index the list.
    ASSERT_EQ(fake.set_pos.size(), 2u);
    EXPECT_EQ(fake.set_pos[0], std::make_pair(uintptr_t{0x5000}, 250.0f));
    EXPECT_EQ(fake.set_pos[1], std::make_pair(uintptr_t{0x4000}, 250.0f));
    // Resets the counters and logs, so the numbers that follow belong to the next update alone.
    fake = {};
    w->bRideOnPosCut = 1;
    SlgUnit_Exec();
    EXPECT_EQ(fake.updates, 2);
    EXPECT_TRUE(fake.set_pos.empty());
    // The mount's own slot was never set to be displayed; its updates above came through the
    // rider. Hiding the rider therefore stops both.
    w->chara[0].bDisp = 0;
    fake = {};
    SlgUnit_Exec();
    EXPECT_EQ(fake.updates, 0) << "hidden slots and the mount alone are not updated";
}

// Uses no fixture, so SlgUnit_Init has not run, and TearDown of the other tests leaves the work
// pointer null. The last three calls have nothing to check except that they return.
TEST(UnitAbsent, EveryQueryAnswersEmptyWithoutAWorkArea) {
    const SLGGRID_POS p = P(0, 0);
    EXPECT_EQ(SlgUnit_GetUnitIndex(&p), -1);
    EXPECT_EQ(SlgUnit_GetUnitMap(), nullptr);
    EXPECT_EQ(SlgUnit_GetUnitWork(0), nullptr);
    EXPECT_EQ(SlgUnit_MakeUnitMap(nullptr), 0);
    SlgUnit_ChangeUnitMap(0, 1);
    SlgUnit_Exec();
    SlgUnit_Quit();
}

}  // namespace
