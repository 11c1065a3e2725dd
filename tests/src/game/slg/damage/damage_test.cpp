// The turn damage display queue: queuing, the fixed order, the floor of grid
// damage, the numbers and totals each unit shows, the hidden-power roll and
// the time-out, played on the tests' battle task list frame by frame.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_number.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_damage.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/sys/g_dt.h"
#include "tests/support/slg_task_fake.h"
#include "zu/sys/zu_memory.h"

namespace {

// Answers and recordings behind the wrapped functions below. SetUp assigns a fresh one before each
// test, so the defaults hold unless a test changes them. A unit missing from a map reads as 0,
// because operator[] inserts a zero.
struct Fakes {
    std::map<int, int> hp, max_hp, size, grid_attr, skill24;   // by unit (grid_attr: unit cell element)
    std::map<int, int> cell_attr;                               // v * 80 + h -> element
    int rand_value = 99, motion_busy = 0, next_efct = 0;
    // Holds each recorded call in one sequence, so a test can check the order of numbers, motions,
    // effects and status changes against each other. The numbers list repeats the number calls
    // with their wait, which the log leaves out.
    std::vector<std::string> log;
    std::vector<std::string> numbers;   // "unit value type wait"
    std::vector<int> locked_at_number;   // bTurnDamageLock seen by each number
};
Fakes fx;

std::string Str(std::initializer_list<int> v) {
    std::string s;
    for (int x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
    return s;
}

}  // namespace

extern "C" {
// The linker's wrap option sends calls for a symbol to the function with the __wrap_ prefix. The
// rest of each name is the mangled C++ name, parameter types included, so it must change with the
// real signature. The extern "C" block keeps these names from being mangled a second time.
int __wrap__Z13SlgUnit_GetHPi(int u) { return fx.hp[u]; }
int __wrap__Z16SlgUnit_GetMaxHPi(int u) { return fx.max_hp[u]; }
int __wrap__Z21SlgUnit_GetSkillParamiii(int u, int skill, int) { return skill == 24 ? fx.skill24[u] : 0; }
int __wrap__Z19SlgUnit_GetUnitSizei(int u) { return fx.size[u]; }
int __wrap__Z28SlgUnit_GetUnitGridAttributeiPK11SLGGRID_POS(int u, const SLGGRID_POS*) { return fx.grid_attr[u]; }
int __wrap__Z24SlgGrid_GetGridAttributePK11SLGGRID_POS(const SLGGRID_POS* p) {
    // Counting first keeps a lookup from adding cells to the map; a cell no test has set has
    // element 0. The key for cell (10, 20) is 10 * 80 + 20 = 820.
    return fx.cell_attr.count(p->v * 80 + p->h) ? fx.cell_attr[p->v * 80 + p->h] : 0;
}
// Only records the call. The unit's status field stays as it was, so a test that needs a status
// bit set writes it into the status itself.
void __wrap__Z17SlgUnit_SetStatusimi(int u, u64 bits, int onoff) {
    fx.log.push_back("status " + std::to_string(u) + " " + std::to_string(bits) + " " + std::to_string(onoff));
}
void __wrap__Z27SlgUnit_ChangeMotionReserveiiiiiii(int u, int m, int jf, int wf, int tn, int njf, int nwf) {
    fx.log.push_back("motion " + Str({u, m, jf, wf, tn, njf, nwf}));
}
int __wrap__Z16SlgUnit_IsMotionii(int, int) { return fx.motion_busy; }
// The requested range is ignored, so a test that sets rand_value must pick a roll that suits the
// caller.
int __wrap__Z7SlgRandii(int, int) { return fx.rand_value; }
int __wrap__Z22SlgData_GetModelHeighti(int) { return 80; }
// Stands in for the number display and for its effect on HP. Just the two types named below move
// the faked HP; the tests also see types 1 and 3 for entries of a larger batch, and HP is not
// clamped at zero.
void __wrap__Z15SlgNumber_Startiiii(int u, int value, int type, int wait) {
    fx.numbers.push_back(Str({u, value, type, wait}));
    fx.log.push_back("number " + Str({u, value, type}));
    // Read while the number is being started, since the lock may be off again by the time the test
    // looks.
    fx.locked_at_number.push_back(SlgUnit_GetUnitWork(u)->bTurnDamageLock);
    if (type == SLG_NUMBER_TYPE_DAMAGE) fx.hp[u] -= value;
    if (type == SLG_NUMBER_TYPE_RECOVER) fx.hp[u] += value;
}
int __wrap__Z25SlgBtlCommonEfctStartEfcti(int id) {
    fx.log.push_back("efct " + std::to_string(id));
    // Handles count up from 0 in starting order. The "at" and "on" log lines carry them, which
    // ties each placement to the effect started before it.
    return fx.next_efct++;
}
void __wrap__Z26SlgBtlCommonEfctSetGridPosiii(int index, int v, int h) {
    fx.log.push_back("at " + Str({index, v, h}));
}
void __wrap__Z27SlgBtlCommonEfctSetWorldPosiPK6zuFVec(int index, const zuFVec* p) {
    // Coordinates are cut to whole numbers so the log can be compared as text.
    fx.log.push_back("at " + Str({index, static_cast<int>(p->x), static_cast<int>(p->y), static_cast<int>(p->z)}));
}
void __wrap__Z30SlgBtlCommonEfctSetSourceCharaiP12SubCharacter(int index, SubCharacter* sc) {
    fx.log.push_back("on " + Str({index, sc ? static_cast<int>(sc->id) : -1}));
}
// The hidden power answers a unit whose turn flag 64 is set with a recovery
// of a fifth of its maximum HP.
void __wrap__Z30SlgUnit_CallHiddenPowerRecoverv() {
    fx.log.push_back("hidden power");
    for (int u = 0; u < SLGUNIT_MAX; u++)
        if (SlgUnit_GetUnitWork(u) && SlgUnit_CheckTurnFlag(u, SLG_TURN_FLAG_HIDDEN_POWER)) {
            SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_HIDDEN_POWER, fx.max_hp[u] / 5, 8);
            // Cleared once answered, so a later call in the same batch does not grant the recovery
            // again.
            SlgUnit_SetTurnFlag(u, SLG_TURN_FLAG_HIDDEN_POWER, 0);
        }
}
}

namespace {

constexpr float DT = 1.0f / 30.0f;

class Damage : public testing::Test {
protected:
    // The block count is taken before SlgUnit_Init, so whatever the unit layer allocates from here
    // on has to be given back by the end of TearDown.
    void SetUp() override {
        fx = Fakes{};
        slgtaskfake::Reset();
        blocks = zuMemBlockCount();
        gSetDT(DT);
        SlgUnit_Init();
    }
    // The order matters: the characters are detached before SlgUnit_Quit can reach them, the
    // statuses are freed once no unit uses them, and the block count is compared last.
    void TearDown() override {
        for (int u = 0; u < SLGUNIT_MAX; u++) Forget(u);
        SlgUnit_Quit();
        for (SLGUNIT_STATUS* s : statuses) zuFree(s);
        EXPECT_EQ(zuMemBlockCount(), blocks);
    }
    // A unit at (v, h) with its HP, maximum HP and scene character id.
    int Unit(int index, int type, int hp, int max_hp = 100, int v = 5, int h = 5) {
        SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(index, type);
        w->unit_type = static_cast<s8>(type);
        w->gpos = {static_cast<s8>(v), static_cast<s8>(h)};
        // World x is 100 * h and z is -100 * v, so the default cell (5, 5) lies at (500, -50,
        // -500).
        w->chara[0].pos = {100.0f * h, -50.0f, -100.0f * v, 1.0f};
        auto* st = static_cast<SLGUNIT_STATUS*>(zuMalloc(sizeof(SLGUNIT_STATUS)));
        std::memset(static_cast<void*>(st), 0, sizeof *st);
        // After the memset this field would be 0, which is a valid unit index, so it is set to -1.
        st->suikomi_index = -1;
        // The fixture owns the status and frees it in TearDown, even when the test has already
        // deleted the unit.
        statuses.push_back(st);
        w->status = st;
        scs.emplace_back();
        std::memset(static_cast<void*>(&scs.back()), 0, sizeof(SubCharacter));
        // The id is 100 plus the unit index, so "on 0 102" in the log means effect 0 follows unit
        // 2.
        scs.back().id = static_cast<u32>(100 + w->unit_index);
        w->chara[0].scp = &scs.back();
        fx.hp[w->unit_index] = hp;
        fx.max_hp[w->unit_index] = max_hp;
        return w->unit_index;
    }
    // The test's scene characters are not the character layer's to delete.
    static void Forget(int u) {
        if (SLGUNIT_WORK* w = SlgUnit_GetUnitWork(u)) w->chara[0].scp = nullptr;
    }
    static void Delete(int u) {
        Forget(u);
        SlgUnit_UnitDelete(u);
    }
    // Runs the task list a frame at a time while the queues play (at most
    // `limit` seconds); the seconds it took.
    float Play(float limit = 60.0f) {
        float t = 0.0f;
        while (SlgUnit_IsRunningDamageTask() && t < limit) {
            Frame();
            t += DT;
        }
        return t;
    }
    static void Frame() { slgtaskfake::Frame(); }
    std::vector<std::string> Only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& s : fx.log)
            if (s.compare(0, prefix.size(), prefix) == 0) out.push_back(s);
        return out;
    }
    std::vector<SLGUNIT_STATUS*> statuses;
    // A deque, because units keep pointers to these elements and emplace_back on a vector could
    // move them.
    std::deque<SubCharacter> scs;
    int blocks = 0;
};

using V = std::vector<std::string>;

TEST_F(Damage, NumbersTotalsAndTheGridFloorByQueue) {
    struct Case {
        const char* name;
        int hp;
        std::vector<std::pair<int, int>> queue;   // kind, value
        V numbers;                                 // "value type" in order
        bool dead;
    };
    // A lone entry and a total show type 0 for damage or 2 for recovery; entries of a larger batch
    // show 1 or 3. In the fourth case grid damage plays first although queued second, and the
    // total is 10 - 4 = 6. After the floor, 29 + 3 = 32 exceeds the 30 HP, so that unit dies.
    const std::vector<Case> cases = {
        {"single damage", 30, {{SUNIT_TASKTYPE_POISON, 7}}, {"7 0"}, false},
        {"single recovery", 30, {{SUNIT_TASKTYPE_SUN_LIGHT, 4}}, {"4 2"}, false},
        {"grid damage cannot kill", 30, {{SUNIT_TASKTYPE_GRID_DAMAGE, 50}}, {"29 0"}, false},
        {"damage then recovery, total", 30, {{SUNIT_TASKTYPE_SUN_LIGHT, 4}, {SUNIT_TASKTYPE_GRID_DAMAGE, 10}},
         {"10 1", "4 3", "6 0"}, false},
        {"recovery beats damage", 30, {{SUNIT_TASKTYPE_GRID_RECOVER, 9}, {SUNIT_TASKTYPE_POISON, 2}},
         {"2 1", "9 3", "7 2"}, false},
        {"poison still kills after the floor", 30, {{SUNIT_TASKTYPE_POISON, 3}, {SUNIT_TASKTYPE_GRID_DAMAGE, 50}},
         {"29 1", "3 1", "32 0"}, true},
        {"single damage kills", 5, {{SUNIT_TASKTYPE_POISON, 5}}, {"5 0"}, true},
        {"a clear alone shows nothing", 30, {{SUNIT_TASKTYPE_BADSTATUS_CLEAR, 0}}, {}, false},
        {"a clear does not make a total", 30, {{SUNIT_TASKTYPE_POISON, 3}, {SUNIT_TASKTYPE_GOODSTATUS_CLEAR, 0}},
         {"3 0"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reuses unit slot 3, so the queues and recordings of the case before are
        // dropped first and the unit is deleted at the end.
        SlgUnit_AddDamageWorkInit();
        fx.numbers.clear();
        fx.log.clear();
        const int u = Unit(3, SLGUNIT_TYPE_PLAYER, c.hp);
        for (auto [kind, value] : c.queue) SlgUnit_AddDamageTask(u, kind, value, 0);
        SlgUnit_SortDamageTask();
        EXPECT_LT(Play(), 20.0f);
        V got;
        // Strips the unit and the wait: "3 7 0 16" becomes "7 0". The fixed offset of 2 relies on
        // the unit index having one digit.
        for (const std::string& n : fx.numbers) got.push_back(n.substr(2, n.rfind(' ') - 2));
        EXPECT_EQ(got, c.numbers);
        const bool dead = !Only("status 3 " + std::to_string(SLG_STATUS_DEAD) + " 1").empty();
        EXPECT_EQ(dead, c.dead);
        Delete(u);
    }
}

// The second poison entry is dropped and the first value, 5, stays. One task and a number of type
// 0 show that the refused calls were not counted as entries either.
TEST_F(Damage, OneEntryPerKindAndOnlyKindsThatPlay) {
    const int u = Unit(0, SLGUNIT_TYPE_PLAYER, 30);
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_POISON, 5, 0);
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_POISON, 9, 0);
    // Kinds that would never be sorted into play hold nothing up.
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_NONE, 1, 0);
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_MAX, 1, 0);
    SlgUnit_AddDamageTask(u, -1, 1, 0);
    SlgUnit_AddDamageTask(40, SUNIT_TASKTYPE_POISON, 5, 0);   // no such unit
    EXPECT_EQ(slgtaskfake::Count(), 1);
    SlgUnit_SortDamageTask();
    const float t = Play();
    EXPECT_EQ(fx.numbers, V{"0 5 0 16"});
    EXPECT_LT(t, 2.0f) << "the queue drains once its one entry has played";
}

TEST_F(Damage, ClearsComeFirstAndRemoveTheirStatuses) {
    const int u = Unit(2, SLGUNIT_TYPE_PLAYER, 30);
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_POISON, 3, 0);
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_GOODSTATUS_CLEAR, 0, 0);
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_BADSTATUS_CLEAR, 0, 0);
    SlgUnit_AddDamageTaskClearStatus(u, SUNIT_TASKTYPE_BADSTATUS_CLEAR, SLG_STATUS_STUN);
    SlgUnit_AddDamageTaskClearStatus(u, SUNIT_TASKTYPE_BADSTATUS_CLEAR, SLG_STATUS_SLEEP);
    SlgUnit_AddDamageTaskClearStatus(u, SUNIT_TASKTYPE_GOODSTATUS_CLEAR, SLG_STATUS_GUARD);
    SlgUnit_AddDamageTaskClearStatus(u, SUNIT_TASKTYPE_POISON, SLG_STATUS_POISON);   // not a clearing kind
    SlgUnit_SortDamageTask();
    Play();
    // The clears were queued last, yet play first, bad statuses before good ones. The bits added
    // for one kind are joined into a single status call, and the bits given for poison appear
    // nowhere. Poison is the only entry with a number, so it shows type 0 and no total follows.
    const V want = {
        "efct 22",
        "on 0 102",
        "status 2 " + std::to_string(SLG_STATUS_STUN | SLG_STATUS_SLEEP) + " 0",
        "efct 21",
        "on 1 102",
        "status 2 " + std::to_string(SLG_STATUS_GUARD) + " 0",
        "number 2 3 0",
        "motion 2 21 8 8 1 5 0",
        "efct 2",
        "at 2 500 -90 -500",
    };
    V got;
    for (const std::string& s : fx.log)
        if (s != "hidden power") got.push_back(s);
    EXPECT_EQ(got, want);
}

TEST_F(Damage, EffectsAndMotionsByKind) {
    // A 2 x 2 unit on a fire cell whose other cells are fire, water, fire.
    const int u = Unit(0, SLGUNIT_TYPE_PLAYER, 90, 100, 10, 20);
    fx.size[u] = SLG_UNIT_SIZE_BIG;
    fx.grid_attr[u] = 1;
    const SLGUNIT_AREA* big = SlgUnit_GetUnitAreaData(SLG_UNIT_SIZE_BIG);
    ASSERT_EQ(big->grid_nums, 4);
    // The cell at index 2 gets element 5 and the others 1, the unit's own element, so one cell of
    // the four differs.
    for (int i = 0; i < 4; i++) fx.cell_attr[(10 + big->gpos[i].v) * 80 + 20 + big->gpos[i].h] = i == 2 ? 5 : 1;
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_GRID_DAMAGE, 5, 0);
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_HIDDEN_POWER, 5, 0);
    SlgUnit_SortDamageTask();
    Play();
    V want = {"number 0 5 1", "motion 0 21 8 8 1 5 0", "efct 6", "at 0 10 20"};
    int extra = 1;
    // Builds the expected effects from the area table: the unit's own cell is already in the list,
    // and the cell with the other element gets none. The counter ends as the handle of the next
    // effect, the one for the hidden power.
    for (int i = 0; i < 4; i++) {
        const int v = 10 + big->gpos[i].v, h = 20 + big->gpos[i].h;
        if ((v == 10 && h == 20) || i == 2) continue;
        want.push_back("efct 6");
        want.push_back("at " + Str({extra++, v, h}));
    }
    for (const char* s : {"number 0 5 3", "motion 0 39 8 8 1 8 12", "efct 17"}) want.push_back(s);
    want.push_back("on " + std::to_string(extra) + " 100");
    // Damage 5 and recovery 5 cancel out, and the total is still shown, as 0 with the damage type.
    want.push_back("number 0 0 0");
    V got;
    for (const std::string& s : fx.log)
        if (s != "hidden power") got.push_back(s);
    EXPECT_EQ(got, want);

    // Without an element under it grid recovery starts no effect; a
    // swallowed unit plays no reaction and its swallower shows the effect.
    SlgUnit_AddDamageWorkInit();
    fx.log.clear();
    const int holder = Unit(1, SLGUNIT_TYPE_ENEMY, 50);
    fx.grid_attr[u] = 0;
    // Written directly because the wrapped status call only records. Parameter 18 names the
    // swallower, so the effect is expected on character 101, unit 1, and not on 100.
    SlgUnit_GetUnitWork(u)->status->status = SLG_STATUS_SUIKOMI;
    SlgUnit_GetUnitWork(u)->status->status_param[18] = static_cast<s16>(holder);
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_SUIKOMI, 8, 0);
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_GRID_RECOVER, 3, 0);
    SlgUnit_SortDamageTask();
    const float t = Play();
    got.clear();
    for (const std::string& s : fx.log)
        if (s != "hidden power") got.push_back(s);
    // No motion line is expected for either entry, and the total is 8 - 3 = 5. Effect handles were
    // not reset after the first half, so the expected one is taken from the counter once play has
    // ended.
    EXPECT_EQ(got, (V{"number 0 8 1", "efct 16", "on " + std::to_string(fx.next_efct - 1) + " 101", "number 0 3 3",
                      "number 0 5 0"}));
    EXPECT_GT(t, 3.0f) << "being swallowed shows for two seconds, the others for one";
}

TEST_F(Damage, UnitsPlayTogetherAndEnemiesLockTheirTurnDamage) {
    const int a = Unit(0, SLGUNIT_TYPE_PLAYER, 50);
    const int b = Unit(12, SLGUNIT_TYPE_ENEMY, 50);
    SlgUnit_AddDamageTask(a, SUNIT_TASKTYPE_POISON, 1, 0);
    SlgUnit_AddDamageTask(b, SUNIT_TASKTYPE_POISON, 2, 0);
    SlgUnit_AddDamageTask(b, SUNIT_TASKTYPE_SUN_LIGHT, 3, 0);
    SlgUnit_SortDamageTask();
    Frame();
    EXPECT_EQ(fx.numbers, (V{"0 1 0 16", "12 2 1 16"})) << "every unit's first entry starts at once";
    Play();
    // Unit 12 has two entries and gets a total of 3 - 2 = 1 as recovery, with wait 8 where entries
    // have 16. Unit 0 has one entry and gets none.
    EXPECT_EQ(fx.numbers, (V{"0 1 0 16", "12 2 1 16", "12 3 3 16", "12 1 2 8"}));
    EXPECT_EQ(fx.locked_at_number, (std::vector<int>{0, 1, 1, 0})) << "locked around the entries' numbers only";
    EXPECT_EQ(SlgUnit_GetUnitWork(b)->bTurnDamageLock, 0);
}

// SlgUnit_AddDamageWorkInit is deliberately not called between the batches. Were the first batch
// still counted, the second total would not be 5 + 3 = 8, and the lone 5 at the end would show
// type 1 followed by a total.
TEST_F(Damage, ABatchQueuedAfterTheLastPlayedOutCountsAfresh) {
    const int u = Unit(12, SLGUNIT_TYPE_ENEMY, 50);
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_POISON, 2, 0);
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_SUN_LIGHT, 3, 0);
    SlgUnit_SortDamageTask();
    Play();
    fx.numbers.clear();
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_GRID_DAMAGE, 5, 0);
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_POISON, 3, 0);
    SlgUnit_SortDamageTask();
    EXPECT_LT(Play(), 5.0f);
    EXPECT_EQ(fx.numbers, (V{"12 5 1 16", "12 3 1 16", "12 8 0 8"}));
    fx.numbers.clear();
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_POISON, 5, 0);
    SlgUnit_SortDamageTask();
    EXPECT_LT(Play(), 2.0f);
    EXPECT_EQ(fx.numbers, V{"12 5 0 16"}) << "one entry: its own number, no total";
}

TEST_F(Damage, HiddenPowerRollsWhenTheNetDamageLeavesLessThanAFifth) {
    struct Case {
        int hp, max_hp, damage, recover, chance, roll;
        bool awakens;
    };
    // The HP left is hp - (damage - recover), compared with a fifth of the maximum, 40 here. It
    // must be above zero and below that, the net damage must be positive, and the roll must be
    // below the chance.
    const Case cases[] = {
        {30, 200, 10, 0, 50, 49, true},    // 20 left, below 40
        {30, 200, 10, 0, 50, 50, false},   // the roll is not below the chance
        {60, 200, 20, 0, 100, 0, false},   // 40 left: not below a fifth
        {30, 200, 30, 0, 100, 0, false},   // nothing left
        {30, 200, 12, 4, 100, 0, true},    // net 8: 22 left
        {30, 200, 4, 4, 100, 0, false},    // net 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str({c.hp, c.max_hp, c.damage, c.recover, c.chance, c.roll}));
        SlgUnit_AddDamageWorkInit();
        fx.numbers.clear();
        const int u = Unit(1, SLGUNIT_TYPE_PLAYER, c.hp, c.max_hp);
        fx.skill24[u] = c.chance;
        fx.rand_value = c.roll;
        SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_POISON, c.damage, 0);
        if (c.recover) SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_SUN_LIGHT, c.recover, 0);
        SlgUnit_SortDamageTask();
        Play();
        bool recovered = false;
        // The awakening is seen through its result: the flag makes the wrapped call queue max_hp /
        // 5, which shows as 40 with type 3 because poison is in the same batch.
        for (const std::string& n : fx.numbers) recovered |= n == Str({u, c.max_hp / 5, 3, 16});
        EXPECT_EQ(recovered, c.awakens);
        Delete(u);
    }
}

TEST_F(Damage, TheWaitGivesUpAfterThirtySecondsAndStartsAgainForTheNextBatch) {
    const int u = Unit(0, SLGUNIT_TYPE_PLAYER, 30);
    EXPECT_EQ(SlgUnit_IsRunningDamageTask(), 0);
    fx.motion_busy = 1;   // a reaction that never ends keeps the queue up
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_POISON, 3, 0);
    SlgUnit_SortDamageTask();
    // The limit of 100 seconds lies well past the time-out, so a result near 30 shows that the
    // queue itself stopped reporting as running. Two frames of slack cover the summed float time
    // and the frame edges.
    const float t = Play(100.0f);
    EXPECT_NEAR(t, 30.0f, 2 * DT);
    EXPECT_EQ(SlgUnit_IsRunningDamageTask(), 0);

    SlgUnit_AddDamageWorkInit();
    EXPECT_EQ(slgtaskfake::Count(), 0) << "the old entry's task is killed";
    // Must be cleared before the next batch, or its reaction would also hold the queue until the
    // time-out.
    fx.motion_busy = 0;
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_POISON, 4, 0);
    SlgUnit_SortDamageTask();
    EXPECT_EQ(SlgUnit_IsRunningDamageTask(), 1);
    Play();
    EXPECT_EQ(fx.numbers.back(), "0 4 0 16");
}

TEST_F(Damage, DeletingAQueueKillsItsTasks) {
    const int u = Unit(0, SLGUNIT_TYPE_PLAYER, 30);
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_POISON, 3, 0);
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_SUN_LIGHT, 3, 0);
    SlgUnit_DeleteDamageTask(u);
    // Indices just outside the unit range are accepted and change nothing.
    SlgUnit_DeleteDamageTask(-1);
    SlgUnit_DeleteDamageTask(SLGUNIT_MAX);
    EXPECT_EQ(slgtaskfake::Count(), 0);
    EXPECT_EQ(SlgUnit_IsRunningDamageTask(), 0);
    // Poison was queued before the deletion, so showing 6 proves that the old entry no longer
    // blocks its kind, and type 0 that the deleted entries are not counted.
    SlgUnit_AddDamageTask(u, SUNIT_TASKTYPE_POISON, 6, 0);
    SlgUnit_SortDamageTask();
    Play();
    EXPECT_EQ(fx.numbers, V{"0 6 0 16"});
}

}  // namespace
