/*
 * Checks how units enter a battle and leave it: landing cells, levels, delayed appearance,
 * reserved groups, failed creation, deletion, death, special objects, late models and the values
 * taken from stage records. The tests put stage data into cfake, often through CreateGroup, call
 * the creation code and read the result back from the unit and character getters or from the call
 * log. Appearances and late models need Frames, since they happen while the task list runs. The
 * log is not cleared within a test, and the tests that create units case by case restart the unit
 * module for each case.
 */
#include <cstring>

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_movecost.h"
#include "tests/src/game/slg/create/create_fixture.h"
#include "tests/support/slg_task_fake.h"

namespace {

constexpr int STAGE = 1010;
constexpr int GROUP = 2;

// Creates group GROUP of the stage with the records given; the units made.
std::vector<int> CreateGroup(const std::vector<STAGE_UNIT_DATA>& records, int auto_create = 0, int group = GROUP) {
    cfake.stage_id = STAGE;
    cfake.groups[group] = records;
    // New units are found by comparing the occupied records before and after the call, so the
    // result comes in record order and leaves out units made earlier.
    std::vector<int> before;
    for (int i = 0; i < SLGUNIT_MAX; i++)
        if (SlgUnit_GetUnitWork(i)) before.push_back(i);
    SlgUnit_UnitCreateStageGroup(group, auto_create);
    std::vector<int> made;
    for (int i = 0; i < SLGUNIT_MAX; i++)
        if (SlgUnit_GetUnitWork(i) && std::find(before.begin(), before.end(), i) == before.end()) made.push_back(i);
    return made;
}

// Also false for a unit without a scene character, so a hidden unit and one without a model look
// alike here.
bool Shown(int unit, int slot = 0) {
    const SubCharacter* scp = SlgUnit_GetSCP(unit, slot);
    return scp && (scp->status & SCB_DISPLAY);
}

SLGGRID_POS PosOf(int unit) {
    // Starts outside the grid, so a lookup that writes nothing cannot pass for a real cell.
    SLGGRID_POS p{-1, -1};
    SlgUnit_GetPos(unit, &p);
    return p;
}

}  // namespace

// Where a stage unit lands when cells around its wanted cell (5, 5) stand
// under other units.
TEST_F(Create, StageUnitsTakeTheNearestFreeCellFirstMetInDirectionOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> taken;
        int kind;   // monster kind: 3 plain, 0x30 a gate (a special object)
        SLGGRID_POS want;
    };
    // Steps are counted along rows and columns. With (5, 5) and (4, 5) taken, (3, 5) is two steps
    // off but (6, 5) only one, so (6, 5) wins. With all four neighbours and (7, 5) taken, (3, 5)
    // is reached before other free two-step cells such as (4, 4).
    const std::vector<Case> cases = {
        {"wanted cell free", {}, 3, P(5, 5)},
        {"row - 1 beats row + 1", {{5, 5}}, 3, P(4, 5)},
        {"one step beats two", {{5, 5}, {4, 5}}, 3, P(6, 5)},
        // A deeper cell met later must not replace the two-step cell found first.
        {"nearest kept", {{5, 5}, {4, 5}, {6, 5}, {7, 5}, {5, 4}, {5, 6}}, 3, P(3, 5)},
        {"a gate takes its taken cell", {{5, 5}}, 0x30, P(5, 5)},
    };
    for (const Case& c : cases) {
        // Restarting the unit module drops the unit and the blocked cells of the case before, so
        // each case meets only its own taken cells.
        SlgUnit_Quit();
        SlgUnit_Init();
        for (auto [v, h] : c.taken) Block(v, h);
        const int type = c.kind == 0x30 ? SLGUNIT_TYPE_SPOBJ : SLGUNIT_TYPE_ENEMY;
        const std::vector<int> made = CreateGroup({StageUnit(MonsterKind(c.kind), type, 5, 5)});
        ASSERT_EQ(made.size(), 1u) << c.what;
        const SLGGRID_POS at = PosOf(made[0]);
        EXPECT_EQ(at.v, c.want.v) << c.what;
        EXPECT_EQ(at.h, c.want.h) << c.what;
        // The map has to agree with the unit's own position. For the gate this also shows that its
        // index replaced the 78 on the cell.
        EXPECT_EQ(SlgUnit_GetUnitIndex(&at), made[0]) << c.what;
    }
}

TEST_F(Create, WithNoFreeCellWithinNineStepsTheUnitStaysOnItsWantedCell) {
    // From (0, 0) a cell is v + h steps away, so the nearest free cells, such as (0, 11) and (5,
    // 6), are 11 steps off and out of the search's reach.
    for (int v = 0; v < 12; v++)
        for (int h = 0; h < 12; h++)
            if (v + h < 11) Block(v, h);   // (11, 11) and its neighbours lie 10 or more steps away
    const std::vector<int> made = CreateGroup({StageUnit(MonsterKind(3), SLGUNIT_TYPE_ENEMY, 0, 0, 2)});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(PosOf(made[0]).v, 0);
    EXPECT_EQ(PosOf(made[0]).h, 0);
    EXPECT_EQ(SlgUnit_GetDir(made[0]), 2);
    SLGGRID_POS dest = P(-1, -1);
    const SLGGRID_POS start = P(0, 0);
    // A result of 10 or more means that no cell was found. The output is not written then, so a
    // caller has to look at the result before using the position.
    EXPECT_GE(_search_space_grid(&dest, &start, made[0], MonsterKind(3), 0, 10, SLG_DIR_INVALID), 10);
    EXPECT_EQ(dest.v, -1) << "the output stays unset";
}

TEST_F(Create, MonsterLevelsComeFromTheStageBaseLevel) {
    struct Case {
        int average, enemy, level_type, level, want;
    };
    // With level type 1 the record's level is added to the enemy level, 7 + 3 = 10. If the enemy
    // level is 0 or above the average, the average is the base instead: 10 + 3 = 13. With type 0
    // the level is taken as it stands, 25 giving 25, except that 0 becomes 1.
    for (const Case& c : std::vector<Case>{{10, 7, 1, 3, 10}, {10, 0, 1, 3, 13}, {10, 12, 1, 3, 13}, {10, 7, 0, 0, 1},
                                           {10, 7, 0, 25, 25}}) {
        SlgUnit_Quit();
        SlgUnit_Init();
        cfake.average_level = c.average;
        cfake.enemy_level = c.enemy;
        STAGE_UNIT_DATA u = StageUnit(MonsterKind(3), SLGUNIT_TYPE_ENEMY, 2, 2);
        u.level_type = static_cast<u8>(c.level_type);
        u.level = static_cast<u8>(c.level);
        const std::vector<int> made = CreateGroup({u});
        ASSERT_EQ(made.size(), 1u);
        const int id = SlgUnit_GetCharaID(made[0], 0);
        // The stage record names only the monster's kind; attaching a work slot gives the unit an
        // id of its own, and the level is read through that id.
        EXPECT_NE(id, MonsterKind(3)) << "a work slot was attached";
        EXPECT_EQ(SlgData_GetLevel(id), c.want) << c.average << " " << c.enemy << " " << c.level;
    }
}

TEST_F(Create, AutoCreatedUnitsAppearLastQueuedFirstWithGroupPauses) {
    CreateGroup({StageUnit(MonsterKind(3), SLGUNIT_TYPE_ENEMY, 1, 1), StageUnit(MonsterKind(4), SLGUNIT_TYPE_ENEMY, 1, 3)},
                1, 2);
    // The second group joins the task the first one started. The queue then holds units 0, 1, 2
    // and is worked off from its end.
    CreateGroup({StageUnit(MonsterKind(5), SLGUNIT_TYPE_ENEMY, 3, 3)}, 1, 3);
    ASSERT_EQ(slgtaskfake::Count("_auto_unit_create"), 1) << "one task for both groups";
    for (int u : {0, 1, 2}) EXPECT_FALSE(Shown(u)) << "hidden until it appears";
    // The result runs against the name: 0 while units still wait to appear, 1 once the queue is
    // done.
    EXPECT_EQ(SlgUnit_IsWaitAutoCreate(), 0);
    // Frames of 1/16 s: a unit appears on the first frame after its pause
    // (0.3 s within a group: 5 frames; 2.3 s before another group: 37).
    Frames(60, 0.0625f);
    // Unit 2 appears in frame 1, unit 1 in frame 38 (38 / 16 = 2.3750) and unit 0 in frame 43 (43
    // / 16 = 2.6875). Sixteenths are exact in a float, so the texts can be compared digit for
    // digit.
    EXPECT_EQ(Log("appear"),
              (std::vector<std::string>{"appear 2 at 0.0625", "appear 1 at 2.3750", "appear 0 at 2.6875"}));
    // One pair of calls for three units in two groups: the camera mode is switched per queue, not
    // per unit.
    EXPECT_EQ(Log("camera"), (std::vector<std::string>{"camera follow 0", "camera follow 1"}));
    EXPECT_EQ(slgtaskfake::Count("_auto_unit_create"), 0);
    EXPECT_EQ(SlgUnit_IsWaitAutoCreate(), 1);
}

// A group created after the last appearances have played starts its own task,
// whether or not anybody asked for the end of the one before.
TEST_F(Create, AnAutoCreatedGroupAfterAnEndedOneStillAppears) {
    CreateGroup({StageUnit(MonsterKind(3), SLGUNIT_TYPE_ENEMY, 1, 1)}, 1, 2);
    // Twenty frames are 1.25 s, enough for the single unit to appear, its three-frame effect to
    // run out and the task to end.
    Frames(20, 0.0625f);
    ASSERT_EQ(slgtaskfake::Count("_auto_unit_create"), 0);
    CreateGroup({StageUnit(MonsterKind(4), SLGUNIT_TYPE_ENEMY, 3, 3)}, 1, 3);
    EXPECT_EQ(slgtaskfake::Count("_auto_unit_create"), 1);
    Frames(20, 0.0625f);
    // The line of the first group is still in the log, so two lines mean one appearance for each
    // group.
    EXPECT_EQ(Log("appear").size(), 2u);
    EXPECT_EQ(SlgUnit_IsWaitAutoCreate(), 1);
}

// A queued unit deleted before its turn to appear is passed over.
TEST_F(Create, AQueuedUnitDeletedBeforeItAppearsIsPassedOver) {
    const std::vector<int> made = CreateGroup(
        {StageUnit(MonsterKind(3), SLGUNIT_TYPE_ENEMY, 1, 1), StageUnit(MonsterKind(4), SLGUNIT_TYPE_ENEMY, 1, 3)}, 1);
    ASSERT_EQ(made.size(), 2u);
    // made[1] was queued last and is therefore due first. Frame 1 goes to the missing unit, and
    // unit 0 follows in frame 2, at 2 / 16 = 0.1250, without the 0.3 s pause.
    SlgUnit_UnitDelete(made[1]);
    Frames(20, 0.0625f);
    // The next unit comes on the next frame.
    EXPECT_EQ(Log("appear"), (std::vector<std::string>{"appear 0 at 0.1250"}));
    EXPECT_EQ(slgtaskfake::Count("_auto_unit_create"), 0);
}

TEST_F(Create, ReservedGroupsAreCreatedTogetherAndASeventeenthIsRefused) {
    cfake.stage_id = STAGE;
    // Only groups 4 and 5 get records. Groups 6 to 19 just fill the list; the stage reports 0
    // units for them, so they create nothing.
    cfake.groups[4] = {StageUnit(MonsterKind(3), SLGUNIT_TYPE_ENEMY, 1, 1)};
    cfake.groups[5] = {StageUnit(MonsterKind(4), SLGUNIT_TYPE_ENEMY, 2, 2)};
    SlgUnit_ReserveUnitCreateGroup(4);
    SlgUnit_ReserveUnitCreateGroup(5);
    for (int i = 0; i < 14; i++) SlgUnit_ReserveUnitCreateGroup(6 + i);
    // Entries 0 to 15 now hold groups 4 to 19, which makes this the seventeenth request.
    SlgUnit_ReserveUnitCreateGroup(30);
    EXPECT_EQ(SlgUnit_GetReserveUnitCreateGroupNum(), 16);
    EXPECT_EQ(unit_local_work->reserve_create_group[15], 19) << "the 17th was not written past the list";
    // The result counts groups, not units: all 16 are worked through, though only two have
    // records.
    EXPECT_EQ(SlgUnit_CreateReserveUnitGroup(), 16);
    EXPECT_EQ(SlgUnit_GetUnitNums(SLGUNIT_TYPE_ENEMY), 2);
    EXPECT_EQ(unit_local_work->create_num, 2) << "both wait to appear";
    SlgUnit_ClearReserveUnitCreateGroup();
    EXPECT_EQ(SlgUnit_GetReserveUnitCreateGroupNum(), 0);
}

TEST_F(Create, CreationFailuresLeaveTheRecordFree) {
    // The type's maximum of living units (15 enemies).
    for (int i = 0; i < 15; i++) ASSERT_GE(SlgUnit_UnitCreate(SLGUNIT_TYPE_ENEMY, MonsterKind(3), 0), 0);
    // The refused attempt must not occupy record 15, which the next successful creation takes.
    EXPECT_EQ(SlgUnit_UnitCreate(SLGUNIT_TYPE_ENEMY, MonsterKind(3), 0), -1);
    EXPECT_EQ(SlgUnit_GetUnitWork(15), nullptr);
    // A dead enemy no longer counts.
    SlgUnit_SetStatus(0, SLG_STATUS_DEAD, 1);
    // Unit 0 is dead but keeps its record until it is removed, so the new enemy goes into record
    // 15 and not into 0.
    EXPECT_EQ(SlgUnit_UnitCreate(SLGUNIT_TYPE_ENEMY, MonsterKind(3), 0), 15);
    // A main character without scene character: no unit; a failed mount: no ride.
    cfake.no_scene = {6, 77, 0x10110004};
    EXPECT_EQ(SlgUnit_UnitCreate(SLGUNIT_TYPE_PLAYER, 6, 0), -1);
    EXPECT_EQ(SlgUnit_GetUnitWork(16), nullptr);
    // A monster without scene character gives back the work slot it took (17).
    EXPECT_EQ(SlgUnit_UnitCreate(SLGUNIT_TYPE_ALLY, MonsterKind(4), 0), -1);
    // In 0x10110004 the 0x11 is work slot 17 and the 4 is the kind. The sixteen enemies made above
    // hold the slots before it.
    EXPECT_EQ(SlgMonster_IsAttachData(0x10110004), 0);
    const int rider = SlgUnit_UnitCreate(SLGUNIT_TYPE_PLAYER, 5, 77);
    ASSERT_GE(rider, 0);
    EXPECT_FALSE(SlgUnit_GetUnitWork(rider)->bRideOn);
}

TEST_F(Create, DeletingARiderClearsTheRideAndARunningCostBuildGivesBackItsCount) {
    const int rider = SlgUnit_UnitCreate(SLGUNIT_TYPE_PLAYER, 5, 77);
    ASSERT_GE(rider, 0);
    EXPECT_TRUE(SlgUnit_GetUnitWork(rider)->bRideOn);
    const SLGGRID_POS at = P(3, 3);
    // Puts the rider on the unit map, so that the lookup at the end can show that deletion cleared
    // the cell.
    SlgUnit_SetPos(rider, &at);
    SlgUnit_Exec();   // starts the unit's move-cost build
    ASSERT_NE(SlgUnit_GetUnitWork(rider)->mcost_task, nullptr);
    EXPECT_EQ(unit_local_work->make_costmap_nums, 1);
    // Deletion has to end the cost task and lower make_costmap_nums itself; a count left behind
    // would stand for a build that no longer runs.
    SlgUnit_UnitDelete(rider);
    EXPECT_EQ(unit_local_work->make_costmap_nums, 0);
    EXPECT_EQ(slgtaskfake::Count(), 0);
    EXPECT_EQ(Log("ride"), (std::vector<std::string>{"ride on 5 77", "ride off 5 77"}));
    // Rider and mount each have a scene character, and both are given back, the rider's first.
    EXPECT_EQ(cfake.deleted, (std::vector<int>{5, 77}));
    EXPECT_EQ(SlgUnit_GetUnitIndex(&at), -1);
    EXPECT_EQ(SlgUnit_GetUnitWork(rider), nullptr);
}

TEST_F(Create, DeathHidesTheUnitUnlessItBecameAnObjectAndTheDeadAreRemoved) {
    const int a = SlgUnit_UnitCreate(SLGUNIT_TYPE_ENEMY, MonsterKind(3), 0);
    const int b = SlgUnit_UnitCreate(SLGUNIT_TYPE_ENEMY, MonsterKind(4), 0);
    const int obj = SlgUnit_UnitCreate(SLGUNIT_TYPE_SPOBJ, MonsterKind(0x31), 0);
    ASSERT_GE(obj, 0);
    // A chant in progress has to end as soon as death starts, before SlgUnit_DeadEnd is called.
    SlgUnit_SetStatus(a, SLG_STATUS_CHANT, 1);
    SlgUnit_DeadStart(a);
    EXPECT_FALSE(SlgUnit_CheckStatus(a, SLG_STATUS_CHANT));
    for (int u : {a, b, obj}) SlgUnit_SetStatus(u, SLG_STATUS_DEAD, 1);
    // This flag marks b as turned into an object, and so SlgUnit_DeadEnd finishes its death
    // without hiding it.
    SlgUnit_SetStatus(b, SLG_STATUS_DEAD_CHANGED, 1);
    SlgUnit_DeadEnd(a);
    SlgUnit_DeadEnd(b);
    EXPECT_TRUE(SlgUnit_GetUnitWork(a)->bDeadEnd);
    EXPECT_FALSE(Shown(a));
    EXPECT_TRUE(SlgUnit_GetUnitWork(b)->bDeadEnd);
    EXPECT_TRUE(Shown(b)) << "an object stays in view";
    EXPECT_EQ(SlgUnit_GetUnitWork(a)->status_efct_id, -1);
    EXPECT_EQ(SlgUnit_GetSpecialObjType(obj), SUNIT_SPOBJ_MAP);
    // A unit still on its way (its fall, a knock) is removed once it has arrived.
    SLGTASK* fall = SlgTask_AddTaskMain(4096, [](void*) { return 0; }, nullptr, "fall");
    // A running task in move_task holds back the removal of this unit only; b has none and goes in
    // the same pass.
    SlgUnit_GetUnitWork(a)->move_task = fall;
    SlgUnit_DeadUnitDelete();
    EXPECT_NE(SlgUnit_GetUnitWork(a), nullptr);
    EXPECT_EQ(SlgUnit_GetUnitWork(b), nullptr);
    // The test does not reset move_task, so the second pass has to notice by itself that the task
    // is gone.
    SlgTask_KillTask(fall);
    SlgUnit_DeadUnitDelete();
    EXPECT_EQ(SlgUnit_GetUnitWork(a), nullptr);
    EXPECT_EQ(SlgUnit_GetUnitWork(b), nullptr);
    EXPECT_NE(SlgUnit_GetUnitWork(obj), nullptr) << "map objects stay";
}

TEST_F(Create, SpecialObjectKindsAndTreasureBoxes) {
    // Each pair is a model id and the kind expected for it. 230 checks an edge: it gives 0, while
    // the next id, 231, gives 4.
    for (auto [model, kind] : std::vector<std::pair<int, int>>{
             {46, 1}, {219, 1}, {185, 3}, {216, 5}, {231, 4}, {268, 4}, {161, 7}, {291, 7}, {0, 0}, {230, 0}})
        EXPECT_EQ(SlgUnit_GetSpecialObjTypeByModelID(model), kind) << model;
    cfake.stage_id = STAGE;
    // The third value is 1 for a box to be shown and 0 for the hidden one; the fourth is the
    // facing, read back below as 3.
    STAGE_ITEM_DATA box{1, P(2, 3), 1, 3, 0};
    STAGE_ITEM_DATA hidden{1, P(4, 4), 0, 0, 0};
    STAGE_ITEM_DATA taken{1, P(6, 6), 1, 0, 0};
    cfake.items = {box, hidden, taken};
    // Items are numbered from 0 in list order, so 2 means the third one, and the first box is the
    // only one left to create.
    cfake.items_taken = {2};
    SlgUnit_UnitCreateTreasureBox();
    EXPECT_EQ(SlgUnit_GetUnitNums(SLGUNIT_TYPE_SPOBJ), 1);
    const SLGGRID_POS at = P(2, 3);
    const int unit = SlgUnit_GetUnitIndex(&at);
    ASSERT_GE(unit, 0);
    EXPECT_EQ(SlgUnit_GetDir(unit), 3);
    EXPECT_EQ(SlgUnit_GetSpecialObjType(unit), SUNIT_SPOBJ_TREAUSRE_BOX);
    EXPECT_EQ(SlgUnit_GetUnitType(unit), SLGUNIT_TYPE_SPOBJ);
    // A map object marks its cells.
    SlgUnit_ChangeMapObjUnit(unit);
    SlgUnit_InitSpecialObj(unit);
    EXPECT_EQ(SlgGrid_GetGridKind(&at), 10);
}

TEST_F(Create, UnitsWithoutModelsGetTheirSceneCharacterOnceItHasLoaded) {
    cfake.loading = {5};
    const int unit = SlgUnit_UnitCreateNoModel(SLGUNIT_TYPE_PLAYER, 5, 0);
    ASSERT_GE(unit, 0);
    // Written directly instead of through SlgUnit_SetPos, so the late creation itself has to enter
    // the unit into the map, as the last check shows.
    SlgUnit_GetUnitWork(unit)->gpos = P(4, 2);
    EXPECT_EQ(SlgUnit_GetSCP(unit, 0), nullptr);
    Frames(3);
    EXPECT_EQ(SlgUnit_IsCreateEnd(unit), 0);
    cfake.loading.clear();
    // One frame after the model has loaded is enough; the three frames before it must leave the
    // unit unfinished.
    Frames(1);
    EXPECT_EQ(SlgUnit_IsCreateEnd(unit), 1);
    ASSERT_NE(SlgUnit_GetSCP(unit, 0), nullptr);
    EXPECT_TRUE(SlgUnit_GetCharaWork(unit, 0)->bDisp);
    const SLGGRID_POS at = P(4, 2);
    EXPECT_EQ(SlgUnit_GetUnitIndex(&at), unit);
}

TEST_F(Create, StageRecordsGiveDropsStealsEquipmentAttributeAndGroup) {
    STAGE_UNIT_DATA u = StageUnit(MonsterKind(3), SLGUNIT_TYPE_ENEMY, 2, 2);
    u.attribute = 3;
    // Entry i gets id 10 + i, count 1 + i and probability 20 + i. Entries 0 to 3 become the drops
    // and the last two the steals, so steal 1 is entry 5, with id 15 and count 6.
    for (int i = 0; i < 6; i++) u.DROP_ITEM[i] = {static_cast<s16>(10 + i), static_cast<u8>(1 + i), static_cast<u8>(20 + i)};
    u.item_id[1] = 31;   // the first block is applied whole
    STAGE_UNIT_DATA plain = StageUnit(MonsterKind(4), SLGUNIT_TYPE_ENEMY, 3, 3);
    plain.item_id[5] = 32;   // only the second block
    // Group 6 differs from the default group, so the group index read back must come from the
    // group asked for.
    const std::vector<int> made = CreateGroup({u, plain}, 0, 6);
    ASSERT_EQ(made.size(), 2u);
    const int a = SlgUnit_GetCharaID(made[0], 0), b = SlgUnit_GetCharaID(made[1], 0);
    EXPECT_EQ(SlgData_GetHaveAttribute(a), 3);
    EXPECT_EQ(SlgData_GetGroupIndex(a), 6);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(SlgData_GetDropItemID(a, i), 10 + i);
        EXPECT_EQ(SlgData_GetDropItemNums(a, i), 1 + i);
        EXPECT_EQ(SlgData_GetDropItemProbability(a, i), 20 + i);
    }
    EXPECT_EQ(SlgData_GetStealItemID(a, 1), 15);
    EXPECT_EQ(SlgData_GetStealItemNums(a, 1), 6);
    // Slot 0 reads 0 because the one item in slot 1 makes the whole first block apply, its zeros
    // included.
    EXPECT_EQ(SlgData_GetEquipItem(a, 0), 0);
    EXPECT_EQ(SlgData_GetEquipItem(a, 1), 31);
    const int before = SlgData_GetEquipItem(b, 0);
    EXPECT_EQ(SlgData_GetEquipItem(b, 5), 32);
    EXPECT_EQ(SlgData_GetEquipItem(b, 0), before) << "the first block was left alone";
}
