// Special stage objects: the ship table, ships waiting for their next cell
// and for a landing cell, the attribute floor's turn, and the suspend record
// with its checks on resume.
#include <gtest/gtest.h>

#include <cstring>

#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/sys/g_dt.h"
#include "tests/src/game/slg/area/ai_fixture.h"

extern "C" {
// The area tests script ship answers for the grid; these tests ask the real table.
int __real__Z22SlgAI_GetShipUnitIndexPK11SLGGRID_POS(const SLGGRID_POS*);
// The __real_ prefix is the linker's --wrap convention: calls to the plain mangled name go to a
// wrapper, and this name still reaches the wrapped function. What follows the prefix is the
// mangled signature, so a changed name or parameter type must be carried over here by hand.
int __real__Z22SlgAI_IsShipUnitDispOni(int);
}

namespace {

// SlgAI_GetTypeSpObj answers 1 for a unit added with this value and 3 for one added with FLOOR.
constexpr int SHIP = 0x10000042;
constexpr int FLOOR = 0x10000068;

// Loading is left to Up() instead of SetUp(), so that a test can still change cells before the
// field is loaded, as the attribute floor test does.
class AISpObj : public AIField {
protected:
    void SetUp() override {
        AIField::SetUp();
        w = 24;   // the routes run along rows 8 and 9 to column 19, landing cells reach row 23
        h = 24;
        // The list must hold w x h cells, here 24 x 24 = 576. It is refilled after the base
        // set-up, so that the base cannot put its own size back.
        cells.assign(static_cast<size_t>(w) * h, mk::GridCell{});
    }
    // The ship table, map ID and cursor position are held outside the fixture and would carry over
    // into the next test. They are reset before the base tears the field down.
    void TearDown() override {
        SlgAI_QuitSpObjWork();
        SlgAI_InitShipUnitWork();
        SlgGameWork_SetMapID(0);
        const SLGGRID_POS origin = P(0, 0);   // the objects move the grid cursor
        SlgCursor_SetPos(&origin);
        AIField::TearDown();
    }
    void Up() {
        LoadAI(FlatWeights(50, 50));
        SlgAI_InitSpObjWork();
    }
    // Adds the unit and registers it in the ship table. The route point is derived from the cell
    // given: (8, 4) becomes point 1 and (8, 17) point 4, so `at` should be a cell on a route.
    int Ship(SLGGRID_POS at) {
        const int s = AddUnit(3, at, SHIP);
        SlgAI_SetShipUnitWork(s, &at);
        return s;
    }
};

TEST_F(AISpObj, ShipTableRegistersFourAndPresetsTheirStarts) {
    Up();
    struct Case {
        SLGGRID_POS start;
        int dir;
    } presets[] = {{P(8, 4), 3}, {P(9, 10), 2}, {P(8, 17), 3}, {P(9, 0), 2}};
    int ships[4];
    for (int i = 0; i < 4; i++) {
        const int s = AddUnit(3, P(0, i), SHIP);
        SLGGRID_POS at{};
        // At pass i exactly i ships are registered, and the i-th preset is expected. The question
        // therefore has to come before SlgAI_SetShipUnitWork adds this ship.
        EXPECT_EQ(SlgAI_GetShipPresetPos(s, &at), presets[i].dir) << i;
        EXPECT_EQ(at, presets[i].start) << i;
        SlgAI_SetShipUnitWork(s, &at);
        SlgUnit_SetPos(s, &at);
        ships[i] = s;
    }
    EXPECT_EQ(SlgAI_GetShipUnitPosIndex(ships[0]), 1);
    EXPECT_EQ(SlgAI_GetShipUnitPosIndex(ships[3]), 3);
    EXPECT_EQ(SlgAI_GetShipUnitPosNS(ships[1]), 1);
    EXPECT_EQ(__real__Z22SlgAI_GetShipUnitIndexPK11SLGGRID_POS(&presets[2].start), ships[2]);
    // A fifth ship has no start and no slot; a deleted slot does not lower the count.
    const int fifth = AddUnit(3, P(1, 0), SHIP);
    SLGGRID_POS at = P(1, 0);
    EXPECT_EQ(SlgAI_GetShipPresetPos(fifth, &at), -1);
    SlgAI_DeleteShipUnitWork(ships[0]);
    SlgAI_SetShipUnitWork(fifth, &at);
    EXPECT_EQ(SlgAI_GetShipUnitWork(fifth), nullptr);
    EXPECT_EQ(__real__Z22SlgAI_IsShipUnitDispOni(ships[0]), 0);
    // No call has shown this ship: registering it is enough to make it count as displayed.
    EXPECT_EQ(__real__Z22SlgAI_IsShipUnitDispOni(ships[1]), 1);

    struct Max {
        // `no` is the route point and `ns` the route. Route 0 ends at point 4 and route 1 at point
        // 3, so point 3 is the end on one route but not on the other.
        int no, ns, max;
    } maxes[] = {{3, 0, 0}, {4, 0, 1}, {2, 1, 0}, {3, 1, 1}};
    for (const Max& m : maxes) EXPECT_EQ(SlgAI_IsShipMoveIndexMax(m.no, m.ns), m.max) << m.no << "/" << m.ns;
    SLGGRID_POS p{};
    // Point 5 lies one past the end of route 0, and routes are numbered 0 and 1. Numbers out of
    // range and a null output pointer are all answered with 0.
    EXPECT_EQ(SlgAI_GetShipMovePos(5, 0, &p), 0);
    EXPECT_EQ(SlgAI_GetShipMovePos(0, 2, &p), 0);
    EXPECT_EQ(SlgAI_GetShipMovePos(-1, 0, &p), 0);
    EXPECT_EQ(SlgAI_GetShipMovePos(4, 0, nullptr), 0);
}

TEST_F(AISpObj, SecondShipWaitsWhileTheFirstHoldsItsNextCell) {
    Up();
    const int first = Ship(P(8, 4)), second = Ship(P(8, 0));
    ASSERT_EQ(SlgAI_GetTypeSpObj(first), 1);
    EXPECT_EQ(SlgAI_PreActionSpObj(second), 0);
    // Only the table entry moves to point 2; the first unit itself still stands on (8, 4). The
    // wait therefore goes by the recorded points, not by who occupies the cell.
    SlgAI_SetShipUnitPosIndex(first, 2);
    EXPECT_EQ(SlgAI_PreActionSpObj(second), 1);
    const SLGGRID_POS next = P(8, 4);
    EXPECT_EQ(SlgGrid_GetGridKind(&next), 7);
    // A hidden first ship blocks nothing.
    SlgAI_SetShipUnitPosIndex(first, 1);
    SlgAI_SetShipUnitDisp(first, 0);
    EXPECT_EQ(SlgAI_PreActionSpObj(second), 1);
}

TEST_F(AISpObj, RiderBlocksOnOccupiedCellsUnlessItFlies) {
    Up();
    const int ship = Ship(P(8, 4)), rider = AddUnit(0, P(8, 4));
    AddUnit(1, P(8, 10));   // stands on the next point
    EXPECT_EQ(SlgAI_PreActionSpObj(ship), 0);
    // The rider is recorded even though the ship was told to wait.
    EXPECT_EQ(SlgAI_GetWork()->ride_unit_index, rider);
    aif.air[rider] = 1;   // an air unit is no rider: the ship sails on
    EXPECT_EQ(SlgAI_PreActionSpObj(ship), 1);
    EXPECT_EQ(SlgAI_GetWork()->ride_unit_index, -1);
}

TEST_F(AISpObj, ShipAtTheEndWaitsForAFreeLandingCell) {
    Up();
    const int ship = Ship(P(8, 17));
    ASSERT_EQ(SlgAI_GetShipUnitPosIndex(ship), 4);
    AddUnit(0, P(8, 17));
    // The order matters to the rest of the test: blockers[i] stands on landing[i], so blockers[0]
    // is on (7, 17) and blockers[1] on (6, 17).
    const SLGGRID_POS landing[] = {{7, 17}, {6, 17}, {7, 16}, {7, 18}, {5, 17}, {6, 16}, {6, 18}, {7, 15},
                                   {4, 17}, {5, 16}, {6, 15}, {7, 14}, {5, 18}, {3, 17}, {4, 16}, {5, 15},
                                   {6, 14}, {7, 13}, {4, 18}, {3, 19}, {2, 17}, {3, 16}, {4, 15}, {5, 14},
                                   {6, 13}, {7, 12}, {2, 18}, {4, 20}, {2, 16}};
    std::vector<int> blockers;
    for (SLGGRID_POS c : landing) blockers.push_back(AddUnit(1, c));
    EXPECT_EQ(SlgAI_PreActionSpObj(ship), 0);
    const SLGGRID_POS gone = P(20, 20);   // (6,17) frees up, but enemies wall it off; then (7,17)
    SlgUnit_SetPos(blockers[1], &gone);
    EXPECT_EQ(SlgAI_PreActionSpObj(ship), 0);
    const SLGGRID_POS gone2 = P(21, 21);
    SlgUnit_SetPos(blockers[0], &gone2);
    EXPECT_EQ(SlgAI_PreActionSpObj(ship), 1);
    EXPECT_EQ(SlgAI_GetWork()->ride_unit_after_pos, P(7, 17));
}

TEST_F(AISpObj, ShipSailsOutAndEntersAgainAtItsRouteStart) {
    Up();
    const int ship = Ship(P(8, 17));
    AI_WORK* w = SlgAI_GetWork();
    // No pre-action has run, so the empty rider slot is set by hand. -1 means no rider; 0 would
    // name a unit index.
    w->ride_unit_index = -1;
    SlgAI_PostActionSpObj(ship);   // at the last point: hidden, recorded on the end cell
    EXPECT_EQ(__real__Z22SlgAI_IsShipUnitDispOni(ship), 0);
    SLGGRID_POS at{};
    SlgAI_GetShipUnitPos(ship, &at);
    EXPECT_EQ(at, P(8, 19));
    EXPECT_EQ(SlgAI_GetShipUnitPosIndex(ship), 4);
    EXPECT_EQ(SlgAI_PreActionSpObj(ship), 1);   // enters at point 0
    SlgAI_PostActionSpObj(ship);
    EXPECT_EQ(__real__Z22SlgAI_IsShipUnitDispOni(ship), 1);
    EXPECT_EQ(SlgAI_GetShipUnitPosIndex(ship), 0);
    SlgUnit_GetPos(ship, &at);
    EXPECT_EQ(at, P(8, 0));
}

TEST_F(AISpObj, ShipSailsOnePointAndCarriesItsRider) {
    Up();
    const int ship = Ship(P(8, 4)), rider = AddUnit(0, P(8, 4));
    ASSERT_EQ(SlgAI_PreActionSpObj(ship), 1);
    AI_WORK* w = SlgAI_GetWork();
    w->ride_unit_index = -1;   // as the step machine leaves it: the action finds the rider again
    w->sp_step = 0;
    SLG_AI_RESULT_WORK res{};
    const float dt = gGetDT();
    // Two seconds at 0.1 a frame need 20 frames, the lower bound checked below. The time step is
    // global, hence the saved value put back after the loop. The limit of 400 ends the loop if the
    // ship does not arrive.
    gSetDT(0.1f);
    int frames = 0;
    while (!SlgAI_ActionSpObj(&res, ship) && frames < 400) {
        SlgUnit_Exec();
        RunTaskFrame();
        frames++;
    }
    gSetDT(dt);
    EXPECT_GE(frames, 20);   // two seconds of sailing
    ASSERT_LT(frames, 400);
    EXPECT_EQ(res.action_num, 1);
    EXPECT_EQ(res.wait_dir, 3);
    EXPECT_EQ(w->ride_unit_index, rider);
    SlgAI_PostActionSpObj(ship);
    SLGGRID_POS at{};
    SlgUnit_GetPos(ship, &at);
    EXPECT_EQ(at, P(8, 10));
    SlgUnit_GetPos(rider, &at);
    EXPECT_EQ(at, P(8, 10));
    EXPECT_EQ(SlgAI_GetShipUnitPosIndex(ship), 2);
    const SLGGRID_POS left = P(8, 4);
    EXPECT_EQ(SlgGrid_GetGridKind(&left), 5);
}

TEST_F(AISpObj, AttributeFloorAlwaysTakesAnotherAttribute) {
    for (int v = 2; v < 4; v++)
        for (int hh = 2; hh < 4; hh++) Set(v, hh, 0, 13);
    LoadAI(FlatWeights(50, 50));
    SlgAI_InitSpObjWork();
    SlgGameWork_SetMapID(345);
    const int floor = AddUnit(3, P(5, 5), FLOOR);
    ASSERT_EQ(SlgAI_GetTypeSpObj(floor), 3);
    SlgAI_GetWork()->sp_step = 0;
    SLG_AI_RESULT_WORK res{};
    int seen[6] = {};
    // The present attribute is reached through the suspend record: save, overwrite now_atr with 5,
    // resume. Step 0 makes the action begin a new turn, its first call draws next_atr, and a
    // second save makes the draw readable. If the five other values are equally likely, one is
    // missing from 60 draws in fewer than 1 of 100,000 runs.
    for (int i = 0; i < 60; i++) {
        SlgAISpObjData* d = SlgSavedataGetAISpObjData();
        SlgAI_MakeSuspendData();
        d->a_work.now_atr = 5;
        SlgAI_ResumeData();
        SlgAI_GetWork()->sp_step = 0;
        ASSERT_EQ(SlgAI_ActionSpObj(&res, floor), 0);
        SlgAI_MakeSuspendData();
        seen[d->a_work.next_atr]++;
        SlgAI_QuitAtrFloorWork();
    }
    EXPECT_EQ(seen[5], 0);
    for (int a = 0; a < 5; a++) EXPECT_GT(seen[a], 0) << a;

    // One whole turn: the floor cells take the new attribute and it becomes the present one.
    SlgAI_InitSpObjWork();
    ASSERT_EQ(SlgAI_PreActionSpObj(floor), 1);
    AI_WORK* w = SlgAI_GetWork();
    w->sp_step = 0;
    int frames = 0;
    while (!SlgAI_ActionSpObj(&res, floor) && frames < 20) {
        RunTaskFrame();
        frames++;
    }
    EXPECT_LT(frames, 20);
    EXPECT_EQ(res.action_num, 1);
    EXPECT_EQ(res.action[0], SLG_AI_ACTION_WAIT);
    SlgAI_MakeSuspendData();
    const int now = SlgSavedataGetAISpObjData()->a_work.now_atr;
    // The init above put the present attribute back to 0, so a turn that must change it cannot end
    // on 0.
    EXPECT_NE(now, 0);
    const SLGGRID_POS c = P(3, 3);
    EXPECT_EQ(SlgGrid_GetGridAttribute(&c), now);
}

TEST_F(AISpObj, SuspendRecordDropsPointersAndResumeRefusesOutOfRange) {
    Up();
    const int ship = Ship(P(9, 10));
    SlgAI_SetShipUnitDisp(ship, 1);
    SlgAIShipUnitWork* s = SlgAI_GetShipUnitWork(ship);
    ASSERT_NE(s, nullptr);
    SlgAI_MakeSuspendData();
    SlgAISpObjData* d = SlgSavedataGetAISpObjData();
    EXPECT_EQ(d->s_work.ship_num, 1);
    EXPECT_EQ(d->s_work.s_unit[0].gpos_no, 1);
    EXPECT_EQ(d->a_work.atr_area.addr, 0u);
    EXPECT_EQ(d->a_work.fade_in_task.addr, 0u);

    // The limits tested: four ships at most, points 0 to 4, unit index 79 already out, attributes
    // 0 to 5. "unit 79" sits in slot 2 although one ship is registered, so unused slots are
    // checked too. "stale handles" is accepted, but its handle and fade step do not survive.
    struct Case {
        const char* what;
        void (*spoil)(SlgAISpObjData*);
        bool kept;
    } cases[] = {
        {"as saved", [](SlgAISpObjData*) {}, true},
        {"four ships", [](SlgAISpObjData* r) { r->s_work.ship_num = 4; }, true},
        {"five ships", [](SlgAISpObjData* r) { r->s_work.ship_num = 5; }, false},
        {"point 5", [](SlgAISpObjData* r) { r->s_work.s_unit[0].gpos_no = 5; }, false},
        {"unit 79", [](SlgAISpObjData* r) { r->s_work.s_unit[2].unit_index = 79; }, false},
        {"attribute 6", [](SlgAISpObjData* r) { r->a_work.now_atr = 6; }, false},
        {"stale handles", [](SlgAISpObjData* r) { r->a_work.atr_area.addr = 0x1234; r->a_work.fade_in_step = 3; }, true},
    };
    const SlgAISpObjData good = *d;
    for (const Case& c : cases) {
        *d = good;
        // A non-zero attribute tells the outcomes apart: an accepted record keeps 2, a refused one
        // leaves the 0 of a fresh work.
        d->a_work.now_atr = 2;
        c.spoil(d);
        SlgAI_ResumeData();
        SlgAI_MakeSuspendData();
        EXPECT_EQ(d->s_work.s_unit[0].unit_index, c.kept ? ship : -1) << c.what;
        EXPECT_EQ(d->a_work.now_atr, c.kept ? 2 : 0) << c.what;
        EXPECT_EQ(d->a_work.fade_in_step, 0) << c.what;
        EXPECT_EQ(d->a_work.atr_area.addr, 0u) << c.what;
    }
    // A shown ship marks its cell on resume.
    *d = good;
    SlgAI_ResumeData();
    const SLGGRID_POS at = P(9, 10);
    EXPECT_EQ(SlgGrid_GetGridKind(&at), 7);
    SlgAI_QuitSpObjWork();
}

}  // namespace
