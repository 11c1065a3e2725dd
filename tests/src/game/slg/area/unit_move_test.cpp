// Unit move tasks run frame by frame on the virtual clock: walks along a
// path (timing, speed-up, foot steps, turning at corners), turns, stepping
// aside for a passing partner and back, being knocked aside, the protect
// leap, world-position moves, teleports, the warp jump and cancelling.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>

#include "src/game/g_bezier.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/slg_unit_move.h"
#include "src/game/slg/slg_unit_movecost.h"
#include "src/game/sys/g_dt.h"
#include "tests/src/game/slg/area/area_fakes.h"

namespace {

constexpr float DT = 0.01f;
constexpr float PI = std::numbers::pi_v<float>;

zuFVec Center(SLGGRID_POS p) {
    zuFVec c = {};
    SlgGrid_GetCenterWorldPos(&c, &p);
    return c;
}

class UnitMove : public Field {
protected:
    void SetUp() override {
        Field::SetUp();
        gInitRefreshRate();
        gSetDT(DT);
        Load();
    }
    // A unit with a scene character, placed on `pos` facing `dir`.
    int Unit(SLGGRID_POS pos, int type = 0, int dir = SLG_DIR_NORTH) {
        const int u = AddUnit(type, pos);
        scs.emplace_back();
        SLGUNIT_WORK* w = SlgUnit_GetUnitWork(u);
        w->chara[0].scp = &scs.back();
        SlgUnit_SetPos(u, &pos);
        SlgUnit_SetDir(u, dir);
        return u;
    }
    SLGUNIT_WORK* W(int u) { return SlgUnit_GetUnitWork(u); }
    SLGUNIT_CHARAWORK* C(int u) { return &W(u)->chara[0]; }
    // Runs frames until the unit's move has ended; the seconds it took.
    float RunUntilEnd(int u, int max_frames = 1000) {
        int frames = 0;
        while (!SlgUnit_MoveEnd(u) && frames < max_frames) {
            RunTaskFrame();
            frames++;
        }
        EXPECT_LT(frames, max_frames);
        return static_cast<float>(frames) * DT;
    }
    void Frames(int n) {
        for (int i = 0; i < n; i++) RunTaskFrame();
    }
    // A walk along `cells` from the unit's cell, as the path search starts it.
    void Walk(int u, std::vector<SLGGRID_POS> cells, float step = 0.2f, int mode = 0) {
        SLGUNIT_WORK* w = W(u);
        w->gpos_bak = w->gpos;
        SLGGRID_POS at = w->gpos;
        w->path_table_nums = static_cast<s32>(cells.size());
        for (size_t i = 0; i < cells.size(); i++) {
            w->path_table[i] = cells[i];
            w->dir_table[i] = static_cast<s8>(SlgGrid_GetPosDir(&at, &cells[i]));
            at = cells[i];
        }
        w->move_work->at_gpos = at;
        w->move_work->move_time = step;
        w->move_work->move_type = 2;
        w->move_work->move_mode = static_cast<s8>(mode);
        w->move_work->work_type = 1;
        w->move_task = SlgTask_AddTaskMain(SLG_TASK_PRI_MOVE, _move_route_func, w, "_move_route_func");
        SlgTask_SetDestructor(w->move_task, SlgUnit_MoveTaskDestructor);
    }
    std::deque<SubCharacter> scs;
};

TEST_F(UnitMove, WalkTakesItsStepTimeTimesTheCellsUnlessSpedUp) {
    struct Case {
        const char* what;
        int ai_speed, pad;
        float seconds;
    } cases[] = {
        {"3 cells at 0.2 s", 2, 0, 0.6f},
        {"AI speed 3: three times faster", 3, 0, 0.2f},
        // The held button speeds up only once the walk is 0.2 s along.
        {"button held", 2, 1, 0.2f + 0.4f / 3.0f},
    };
    for (const Case& c : cases) {
        const int me = Unit(P(5, 2), 0, SLG_DIR_SOUTH);
        af.ai_speed = c.ai_speed;
        af.pad_held = c.pad;
        af.foot_steps = 0;
        const SLGGRID_POS goal = P(5, 5);
        EXPECT_EQ(SlgUnit_MoveSet(me, &goal), 3) << c.what;
        TakeLog();
        const float t = RunUntilEnd(me);
        // The curve reaches its end, and the next frame ends the task.
        EXPECT_GE(t, c.seconds) << c.what;
        EXPECT_LE(t, c.seconds + 3 * DT) << c.what;
        // One foot step per 0.2 s of real time.
        EXPECT_EQ(af.foot_steps, static_cast<int>((t + 0.001f) / 0.2f)) << c.what;
        EXPECT_EQ(W(me)->gpos, goal);
        EXPECT_EQ(W(me)->dir, SLG_DIR_EAST);
        EXPECT_FLOAT_EQ(C(me)->pos.x, Center(goal).x);
        EXPECT_FLOAT_EQ(C(me)->pos.z, Center(goal).z);
        EXPECT_EQ(scs.back().pos.x, C(me)->pos.x);
        EXPECT_EQ(TakeLog(), "motion " + std::to_string(me) + " 17/5; motion " + std::to_string(me) +
                                 " 16/5; foot stop " + std::to_string(me))
            << c.what;
        const SLGUNIT_MOVEWORK* mw = W(me)->move_work;
        EXPECT_EQ(mw->work_type, 0);
        EXPECT_EQ(mw->pos_key, nullptr);
        EXPECT_EQ(mw->rot_key, nullptr);
        SlgUnit_UnitDelete(me);
    }
}

TEST_F(UnitMove, WalkTurnsAtMostAQuarterPerStepWithoutWrapping) {
    struct Case {
        int dir;
        std::vector<SLGGRID_POS> path;
        float degrees, step;
    } cases[] = {
        {SLG_DIR_NORTH, {P(4, 5), P(4, 4)}, -90.0f, 0.2f},   // 0 -> 270 turns by -90
        {SLG_DIR_WEST, {P(5, 4), P(4, 4)}, 360.0f, 0.2f},    // 270 -> 0 turns by +90
        {SLG_DIR_EAST, {P(5, 6), P(6, 6), P(6, 5)}, 270.0f, 0.2f},
        // The fastest event walk: keys 0.1 s apart, the facing stays a number.
        {SLG_DIR_NORTH, {P(4, 5), P(4, 4), P(3, 4)}, 0.0f, 0.1f},
    };
    for (const Case& c : cases) {
        const int me = Unit(P(5, 5), 0, c.dir);
        Walk(me, c.path, c.step, 1);
        // The turn travelled, frame by frame: the long way round would add
        // up to a different total.
        float travel = 0.0f, last = C(me)->rot_y;
        while (!SlgUnit_MoveEnd(me)) {
            RunTaskFrame();
            const float step = std::remainder(C(me)->rot_y - last, 2.0f * PI);
            ASSERT_LT(std::fabs(step), 0.3f) << c.degrees;
            travel += step;
            last = C(me)->rot_y;
        }
        const float start = static_cast<float>(SlgUnit_GetDirDegree(c.dir));
        EXPECT_NEAR(travel, (c.degrees - start) * 0.0174533f, 1e-4f) << c.degrees;
        // Placed on the goal, the unit faces the last step's direction.
        EXPECT_NEAR(std::remainder(C(me)->rot_y - c.degrees * 0.0174533f, 2.0f * PI), 0.0f, 1e-4f) << c.degrees;
        EXPECT_EQ(W(me)->dir, W(me)->dir_table[c.path.size() - 1]);
        SlgUnit_UnitDelete(me);
    }
}

TEST_F(UnitMove, TurnsStartATaskOnlyWhenThereIsSomethingToTurn) {
    struct Case {
        const char* what;
        float rot;
        int dir;
        float time;
        bool task;
    } cases[] = {
        {"already facing", 0.0f, SLG_DIR_NORTH, 0.2f, false},
        {"time 0", 0.0f, SLG_DIR_EAST, 0.0f, false},
        {"within 5e-6 rad", PI / 2 + 4e-6f, SLG_DIR_EAST, 0.2f, false},
        {"270 degrees is west", 270.0f * 0.0174533f, SLG_DIR_WEST, 0.2f, false},
        {"a quarter turn", 0.0f, SLG_DIR_EAST, 0.2f, true},
    };
    const int me = Unit(P(5, 5));
    for (const Case& c : cases) {
        af.tasks.clear();
        W(me)->move_task = nullptr;
        SlgUnit_SetDir(me, SLG_DIR_NORTH);
        C(me)->rot_y = c.rot;
        scs.back().rot.y = c.rot;
        SlgUnit_ChangeDir(me, c.dir, c.time);
        EXPECT_EQ(af.tasks.size(), c.task ? 1u : 0u) << c.what;
        if (!c.task) {
            EXPECT_EQ(W(me)->dir, c.dir) << c.what;
        }
    }
    // The quarter turn: the walking motion, 0.2 s, then the facing.
    EXPECT_EQ(W(me)->dir, SLG_DIR_NORTH);
    TakeLog();
    const float t = RunUntilEnd(me);
    EXPECT_NEAR(t, 0.2f + 2 * DT, 1.5f * DT);
    EXPECT_EQ(W(me)->dir, SLG_DIR_EAST);
    EXPECT_NEAR(C(me)->rot_y, PI / 2, 1e-6f);
    EXPECT_EQ(TakeLog(), "motion 0 8/5; motion 0 5/5");
    // Refused: no direction, stepping aside, another move running.
    SlgUnit_ChangeDir(me, SLG_DIR_INVALID, 0.2f);
    C(me)->bMoveAway = 1;
    SlgUnit_ChangeDir(me, SLG_DIR_WEST, 0.0f);
    C(me)->bMoveAway = 0;
    SlgUnit_ChangeDir(me, SLG_DIR_WEST, 0.2f);
    SlgUnit_ChangeDir(me, SLG_DIR_NORTH, 0.0f);
    EXPECT_EQ(W(me)->dir, SLG_DIR_EAST);
    // A battle turn to the back takes 0.2 s, to the side 0.1 s.
    SlgUnit_MoveCancel(me);
    EXPECT_EQ(W(me)->dir, SLG_DIR_WEST);
    SlgUnit_ChangeDirForBattle(me, SLG_DIR_EAST);
    EXPECT_FLOAT_EQ(W(me)->move_work->move_time, 0.2f);
    SlgUnit_MoveCancel(me);
    SlgUnit_ChangeDirForBattle(me, SLG_DIR_NORTH);
    EXPECT_FLOAT_EQ(W(me)->move_work->move_time, 0.1f);
}

TEST_F(UnitMove, TurningTowardsAPointGoesTheShortWay) {
    const int me = Unit(P(5, 5));
    // From 170 degrees to -170 degrees: through 180, not through 0.
    const float from = 170.0f * PI / 180.0f;
    C(me)->rot_y = from;
    scs.back().rot.y = from;
    const zuFVec s = {0, 0, 0, 0};
    const zuFVec t = {std::sin(-from), 0, std::cos(-from), 0};
    SlgUnit_ChangeDirAtUnitMain(me, -1, 0.2f, 3, &s, &t);
    Frames(11);
    EXPECT_NEAR(std::fabs(C(me)->rot_y), PI, 0.01f);
    RunUntilEnd(me);
    EXPECT_NEAR(C(me)->rot_y, -from, 0.005f);   // the fast arc tangent's precision
    EXPECT_EQ(W(me)->dir, SLG_DIR_NORTH);   // the grid facing stays
    EXPECT_EQ(TakeLog(), "");               // type 3 plays no motion
    // Towards a unit in battle: the grid facing follows the other's cell.
    const int other = Unit(P(5, 8));
    SlgUnit_ChangeDirAtUnitForBattle(me, other);
    RunUntilEnd(me);
    EXPECT_EQ(W(me)->dir, SLG_DIR_EAST);
    EXPECT_NEAR(C(me)->rot_y, PI / 2, 1e-3f);
    // Two units on one point give no direction: nothing changes.
    SlgUnit_ChangeDirAtUnitMain(me, -1, 0.2f, 3, &s, &s);
    EXPECT_TRUE(SlgUnit_MoveEnd(me));
    EXPECT_NEAR(C(me)->rot_y, PI / 2, 1e-3f);
}

TEST_F(UnitMove, PartnerOnThePathStepsAsideAndBack) {
    const int me = Unit(P(5, 4), 0, SLG_DIR_EAST);
    const int mate = Unit(P(5, 5));
    const int foe = Unit(P(5, 6), 1);
    const zuFVec home = C(mate)->pos;
    af.motion_busy[mate] = 1;
    Walk(me, {P(5, 5), P(5, 6), P(5, 7)});
    int frames = 0;
    while (!C(mate)->bAway && frames < 100) {
        RunTaskFrame();
        frames++;
    }
    ASSERT_TRUE(C(mate)->bMoveAway);
    EXPECT_NE(W(mate)->move_task, nullptr);
    EXPECT_EQ(TakeLog(), "motion 0 17/5; motion 1 26/0");
    // Half a cell towards row + 1, across the path; it stays aside while the
    // step-aside motion runs.
    Frames(30);
    EXPECT_FLOAT_EQ(C(mate)->pos.x, home.x);
    EXPECT_FLOAT_EQ(C(mate)->pos.z, home.z - 50.0f);
    EXPECT_TRUE(C(mate)->bMoveAway);
    af.motion_busy[mate] = 0;
    RunTaskFrame();
    EXPECT_FALSE(C(mate)->bAway);
    EXPECT_TRUE(C(mate)->bMoveAwayReset);
    EXPECT_EQ(TakeLog(), "motion 1 25/0; neutral 1");
    RunUntilEnd(mate);
    EXPECT_FLOAT_EQ(C(mate)->pos.z, home.z);
    EXPECT_FALSE(C(mate)->bMoveAwayReset);
    RunUntilEnd(me);
    // A foe is never asked; the mate is asked once.
    EXPECT_FALSE(C(foe)->bAway);
    EXPECT_EQ(W(mate)->gpos, P(5, 5));
}

TEST_F(UnitMove, StepAsideSides) {
    struct Case {
        const char* what;
        int size;
        SLGGRID_POS away, start;
        std::vector<SLGGRID_POS> path;
        float x, z;
        bool slow;
    } cases[] = {
        {"across a row", 0, P(5, 5), P(5, 4), {P(5, 5), P(5, 6)}, 0, -50, false},
        {"across a column", 0, P(5, 5), P(4, 5), {P(5, 5), P(6, 5)}, 50, 0, false},
        {"boxed in: the last free diagonal", 0, P(5, 5), P(5, 4),
         {P(5, 5), P(6, 5), P(6, 6), P(5, 6), P(4, 6), P(4, 5)}, -50, -50, true},
        {"boxed in without a free diagonal", 0, P(5, 5), P(5, 4),
         {P(5, 5), P(6, 5), P(6, 6), P(5, 6), P(4, 6), P(4, 5), P(4, 4), P(3, 3), P(6, 4)}, 0, -50, false},
        {"2x2 boxed in: towards row + 1", 1, P(4, 4), P(3, 4), {P(6, 4), P(4, 3), P(4, 6)}, 0, -50, false},
        {"2x2 crossed on column h", 1, P(4, 4), P(2, 4), {P(3, 4), P(4, 4), P(5, 4), P(6, 4)}, 50, 0, false},
        {"2x2 crossed on three cells", 1, P(4, 4), P(4, 3), {P(4, 4), P(4, 5), P(5, 4), P(6, 4)}, 50, -50, false},
    };
    for (const Case& c : cases) {
        const int me = Unit(c.start);
        const int mate = Unit(c.away);
        af.size[mate] = c.size;
        SlgUnit_SetPos(mate, &c.away);
        const zuFVec home = C(mate)->pos;
        Walk(me, c.path);
        af.motion_busy[mate] = 1;
        SlgUnit_MoveAwaySet(mate, me);
        EXPECT_EQ(static_cast<bool>(C(mate)->bMoveAwaySlow), c.slow) << c.what;
        // 10 frames at 59.94 Hz: 17 steps of 0.01 s.
        Frames(16);
        EXPECT_LT(std::fabs(C(mate)->pos.x - home.x) + std::fabs(C(mate)->pos.z - home.z),
                  std::fabs(c.x) + std::fabs(c.z) - 0.01f) << c.what;
        Frames(1);
        EXPECT_FLOAT_EQ(C(mate)->pos.x - home.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(C(mate)->pos.z - home.z, c.z) << c.what;
        if (c.slow) {
            // A diagonal step back waits 20 frames (34 steps) in the standing motion.
            af.motion_busy[mate] = 0;
            TakeLog();
            RunTaskFrame();
            EXPECT_EQ(TakeLog(), "motion 1 16/5; reserve 1 25/0 after 20 neutral 5/0") << c.what;
            Frames(33);
            EXPECT_FLOAT_EQ(C(mate)->pos.z - home.z, c.z) << c.what;
            Frames(2);
            EXPECT_NE(C(mate)->pos.z - home.z, c.z) << c.what;
        }
        SlgUnit_MoveCancel(me);
        SlgUnit_MoveCancel(mate);
        SlgUnit_UnitDelete(me);
        SlgUnit_UnitDelete(mate);
        af.tasks.clear();
    }
}

TEST_F(UnitMove, StepAsideRefusals) {
    const int me = Unit(P(5, 4));
    const int mate = Unit(P(5, 5));
    Walk(me, {P(5, 5), P(5, 6)});
    SlgUnit_MoveAwaySet(me, me);
    EXPECT_FALSE(C(me)->bAway);
    C(mate)->bMoveAway = 1;
    SlgUnit_MoveAwaySet(mate, me);
    EXPECT_TRUE(SlgUnit_MoveEnd(mate));
    C(mate)->bMoveAway = 0;
    SubCharacter* scp = C(mate)->scp;
    C(mate)->scp = nullptr;
    SlgUnit_MoveAwaySet(mate, me);
    EXPECT_FALSE(C(mate)->bAway);
    C(mate)->scp = scp;
    SlgUnit_MoveAwaySet(mate, me);
    EXPECT_TRUE(C(mate)->bAway);
    // Its move has not ended: a second request changes nothing.
    SLGTASK* task = W(mate)->move_task;
    C(mate)->bMoveAway = 0;
    SlgUnit_MoveAwaySet(mate, me);
    EXPECT_EQ(W(mate)->move_task, task);
}

TEST_F(UnitMove, KnockedAside) {
    struct Case {
        const char* what;
        SLGGRID_POS attacker;
        int thrown;
        float x, z;
    } cases[] = {
        {"attacked from the west", P(5, 4), 0, 50, 0},
        {"attacked from the north", P(4, 5), 0, 0, -50},
        {"not adjacent", P(5, 8), 0, 0, 0},
        {"a thrown weapon from the west: sideways", P(5, 2), 1, 0, 50},
    };
    for (const Case& c : cases) {
        const int me = Unit(P(5, 5));
        const int foe = Unit(c.attacker, 1);
        af.throw_weapon[foe] = c.thrown;
        const zuFVec home = C(me)->pos;
        SlgUnit_AttackAwaySet(me, foe, 1);
        EXPECT_TRUE(C(me)->bChangeMotionForce) << c.what;
        RunUntilEnd(me);
        EXPECT_NEAR(C(me)->pos.x - home.x, c.x, 1e-4f) << c.what;
        EXPECT_NEAR(C(me)->pos.z - home.z, c.z, 1e-4f) << c.what;
        EXPECT_TRUE(C(me)->bAway) << c.what;
        EXPECT_FALSE(C(me)->bMoveAway) << c.what;
        SlgUnit_UnitDelete(me);
        SlgUnit_UnitDelete(foe);
    }
    // With away_only the unit stays aside until told; a second knock while
    // it stands aside is ignored.
    const int me = Unit(P(5, 5));
    const int foe = Unit(P(5, 4), 1);
    af.throw_weapon.clear();
    const zuFVec home = C(me)->pos;
    TakeLog();
    SlgUnit_AttackAwaySet(me, foe, 1);
    EXPECT_EQ(TakeLog(), "motion 0 26/0; neutral 0");
    RunUntilEnd(me);
    Frames(20);
    SlgUnit_AttackAwaySet(me, foe, 1);
    EXPECT_TRUE(SlgUnit_MoveEnd(me));
    EXPECT_FLOAT_EQ(C(me)->pos.x, home.x + 50.0f);
    SlgUnit_MoveAwayReset(me);
    RunUntilEnd(me);
    EXPECT_FLOAT_EQ(C(me)->pos.x, home.x);
    EXPECT_FALSE(C(me)->bAway);
    // Without away_only it comes back by itself.
    SlgUnit_AttackAwaySet(me, foe, 0);
    RunUntilEnd(me);
    RunUntilEnd(me);
    EXPECT_FLOAT_EQ(C(me)->pos.x, home.x);
    EXPECT_FALSE(C(me)->bAway);
}

TEST_F(UnitMove, ProtectLeapAndBack) {
    const int guard = Unit(P(5, 5), 0, SLG_DIR_NORTH);
    const int ward = Unit(P(5, 6));
    const int foe = Unit(P(5, 7), 1);
    EXPECT_FALSE(SlgUnit_IsMoveProtect(guard));
    SlgUnit_MoveProtectPosReset(guard);
    EXPECT_EQ(TakeLog(), "");
    SlgUnit_MoveProtectPos(guard, foe, ward);
    EXPECT_TRUE(SlgUnit_IsMoveProtect(guard));
    EXPECT_EQ(TakeLog(), "protect 0.5; se 166");
    EXPECT_FLOAT_EQ(C(guard)->pos.x, Center(P(5, 6)).x);
    EXPECT_NEAR(C(guard)->rot_y, PI / 2, 1e-3f);   // facing the attacker, east
    SlgUnit_MoveProtectPos(guard, foe, ward);
    EXPECT_EQ(TakeLog(), "");
    const float t = RunUntilEnd(guard);
    EXPECT_NEAR(t, 0.5f + DT, 1.5f * DT);
    SlgUnit_MoveProtectPosReset(guard);
    EXPECT_FALSE(SlgUnit_IsMoveProtect(guard));
    EXPECT_FLOAT_EQ(C(guard)->pos.x, Center(P(5, 5)).x);
    EXPECT_NEAR(C(guard)->rot_y, 0.0f, 1e-6f);
    EXPECT_EQ(SlgUnit_IsMoveProtect(-1), 0);
    // A protect leap for a unit that is not there goes nowhere.
    SlgUnit_MoveProtectPos(guard, foe, 78);
    EXPECT_FALSE(SlgUnit_IsMoveProtect(guard));
}

TEST_F(UnitMove, WorldPositionMovesAndTeleports) {
    const int me = Unit(P(5, 5));
    const zuFVec from = C(me)->pos;
    const zuFVec to = {from.x + 100.0f, from.y, from.z - 200.0f, 0.0f};
    // Smooth start and stop: fastest at half time, at rest at both ends.
    zuFVec a, v;
    _get_inter_accele(&a, &from, &to, 0.5f);
    _get_inter_velocity(&v, &a, 0.5f, 0.25f);
    EXPECT_FLOAT_EQ(v.x, 400.0f);
    _get_inter_velocity(&v, &a, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(v.x, 0.0f);
    C(me)->bMove = 1;
    SlgUnit_MoveSetWorldPosByTime(me, &to, 0.5f);
    Frames(25);
    EXPECT_NEAR(C(me)->pos.x, from.x + 50.0f, 2.0f);
    const float t = RunUntilEnd(me);
    EXPECT_NEAR(t, 0.26f, 1.5f * DT);
    EXPECT_FLOAT_EQ(C(me)->pos.x, to.x);
    EXPECT_FLOAT_EQ(scs.back().pos.z, to.z);
    EXPECT_FALSE(C(me)->bMove);
    // No time: placed on the first step, with no division by zero.
    SlgUnit_MoveSetWorldPosByTime(me, &from, 0.0f);
    RunUntilEnd(me);
    EXPECT_FLOAT_EQ(C(me)->pos.x, from.x);
    EXPECT_FALSE(std::isnan(W(me)->move_work->accel.x));
    // Teleports: out hides the unit at the end, in shows it at once.
    TakeLog();
    SlgUnit_MoveSetWorldPos(me, &to, 0.3f, SLGUNIT_MOVE_WARP_OUT);
    EXPECT_EQ(TakeLog(), "se 119; warp out");
    Frames(30);
    EXPECT_EQ(TakeLog(), "");
    RunUntilEnd(me);
    EXPECT_EQ(TakeLog(), "disp 0/0 0");
    EXPECT_FLOAT_EQ(scs.back().pos.x, to.x);
    SlgUnit_MoveSetWorldPos(me, &from, 0.3f, SLGUNIT_MOVE_WARP_IN);
    EXPECT_EQ(TakeLog(), "se 120; warp in; disp 0/0 1");
    RunUntilEnd(me);
    EXPECT_FLOAT_EQ(scs.back().pos.x, from.x);
}

TEST_F(UnitMove, WarpJump) {
    const int me = Unit(P(5, 5));
    af.move_type[me] = 3;
    const SLGGRID_POS goal = P(2, 2);
    EXPECT_EQ(SlgUnit_MoveSet(me, &goal), 64);
    TakeLog();
    af.motion_busy[me] = 1;
    RunTaskFrame();
    EXPECT_EQ(TakeLog(), "motion 0 43/8");
    // 45 frames of take-off, then a fade out over 5 frames and 1 s hidden.
    Frames(74);
    EXPECT_EQ(TakeLog(), "");
    Frames(2);
    EXPECT_EQ(TakeLog(), "alpha 0/0 1.0->0.0 5 frames");
    Frames(110);
    EXPECT_EQ(TakeLog(), "");
    af.motion_busy[me] = 0;
    RunTaskFrame();
    EXPECT_EQ(TakeLog(), "alpha 0/0 0.0->1.0 15 frames; motion 0 44/8; neutral 0/0");
    EXPECT_EQ(W(me)->gpos, goal);
    RunTaskFrame();
    EXPECT_EQ(TakeLog(), "foot stop 0");
    EXPECT_TRUE(SlgUnit_MoveEnd(me));
}

TEST_F(UnitMove, CancelFinishesTheMoveAtOnce) {
    const int me = Unit(P(5, 2));
    Walk(me, {P(5, 3), P(5, 4), P(6, 4)});
    Frames(10);
    TakeLog();
    SlgUnit_MoveCancel(me);
    EXPECT_EQ(W(me)->gpos, P(6, 4));
    EXPECT_EQ(W(me)->dir, SLG_DIR_SOUTH);
    EXPECT_EQ(TakeLog(), "motion 0 16/5");
    EXPECT_TRUE(SlgUnit_MoveEnd(me));
    EXPECT_EQ(W(me)->move_work->pos_key, nullptr);
    // A turn by direction ends facing its target.
    SlgUnit_ChangeDir(me, SLG_DIR_WEST, 0.3f);
    Frames(5);
    SlgUnit_MoveCancel(me);
    EXPECT_EQ(W(me)->dir, SLG_DIR_WEST);
    EXPECT_EQ(W(me)->move_work->rot_key, nullptr);
    // Nothing runs: nothing to cancel.
    SlgUnit_MoveCancel(me);
    EXPECT_EQ(W(me)->dir, SLG_DIR_WEST);
    // A walk cancelled before its first step has no route yet: the unit stays
    // on its cell with its facing.
    const int other = Unit(P(2, 2));
    Walk(other, {P(2, 1), P(2, 0)});
    SlgUnit_MoveCancel(other);
    EXPECT_EQ(W(other)->gpos, P(2, 2));
    EXPECT_EQ(W(other)->dir, SLG_DIR_NORTH);
    EXPECT_TRUE(SlgUnit_MoveEnd(other));
}

TEST_F(UnitMove, WalkLeavesItsAttributeAndTheUndoWritesTheCellsBack) {
    const int me = Unit(P(5, 2));
    af.auto_attr[me] = 3;
    const SLGGRID_POS goal = P(5, 5);
    EXPECT_EQ(SlgUnit_MoveSet(me, &goal), 3);
    RunUntilEnd(me);
    const SLGUNIT_WORK* w = W(me);
    for (int i = 0; i < w->path_table_nums; i++)
        EXPECT_EQ(SlgGrid_GetGridAttributeInfo(&w->path_table[i])->type, 3) << w->path_table[i];
    // The move taken back: the unit returns and the cells get their records.
    SlgUnit_ResetPos(me);
    SlgUnit_ResetMoveGridAttributeChange(me);
    for (int i = 0; i < w->path_table_nums; i++)
        EXPECT_EQ(SlgGrid_GetGridAttributeInfo(&w->path_table[i])->type, w->move_work->grid_atr[i].type)
            << w->path_table[i];
    EXPECT_NE(w->move_work->grid_atr[0].type, 3);
}

TEST(CrossDir, DiagonalNeighboursOnly) {
    const SLGGRID_POS b = P(5, 5);
    struct Case {
        SLGGRID_POS at;
        int k;
    } cases[] = {{P(4, 4), 0}, {P(4, 6), 1}, {P(6, 4), 2}, {P(6, 6), 3},
                 {P(5, 5), -1}, {P(4, 5), -1}, {P(5, 6), -1}, {P(3, 3), -1}, {P(7, 6), -1}};
    for (const Case& c : cases) EXPECT_EQ(GetCrossDir(&b, &c.at), c.k) << c.at;
}

}  // namespace
