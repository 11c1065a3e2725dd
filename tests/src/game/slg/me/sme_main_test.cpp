/*
 * Checks the event process behind the SMEMain functions, from Init through load, unit binding and
 * play to its end. Requests such as SMEMainLoad and SMEMainStart are followed by a call of
 * SMEMainRun, which carries them out and returns the new state, so the tests alternate the two.
 * Event data comes from a small archive built in SetUp. Wrappers record the display calls, answer
 * for the pad and put a lasting action into each event before the real engine is created. The last
 * test checks the event id tables on their own.
 */
#include <gtest/gtest.h>
#include <vector>
#include "src/game/slg/me/sme_dar_id.h"
#include "src/game/slg/me/sme_engine.h"
#include "src/game/slg/me/sme_main.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/sys/g_pad.h"
#include "src/nr/nr_main.h"
#include "src/sys/s_dar.h"
#include "tests/src/game/slg/me/sme_fixture.h"
#include "tests/support/dar_fixture.h"
#include "tests/support/wrap_real.h"
#include "zu/sys/zu_memory.h"

namespace {
struct DispCall {
    int unit, slot, on;
    // Lets whole vectors of calls be compared with EXPECT_EQ.
    bool operator==(const DispCall&) const = default;
};
std::vector<DispCall> g_disp;
// The pad's answer for whichever button is asked; nonzero counts as a press.
int g_cancel_press = 0;
}  // namespace

extern "C" void __real__Z18SlgUnit_DispSwitchiii(int, int, int);
TEST_WRAP_REAL(__real__Z18SlgUnit_DispSwitchiii);
extern "C" void __wrap__Z18SlgUnit_DispSwitchiii(int unit, int slot, int on) { g_disp.push_back({unit, slot, on}); }
extern "C" int __real__Z9gPadPushFii(int, int);
TEST_WRAP_REAL(__real__Z9gPadPushFii);
extern "C" int __wrap__Z9gPadPushFii(int, int) { return g_cancel_press; }
extern "C" bool __real__ZN3SME6Engine6CreateEPNS_8ExecDataE(SME::ExecData*);
TEST_WRAP_REAL(__real__ZN3SME6Engine6CreateEPNS_8ExecDataE);
// The extra action "L" can run for 1000 frames and may be cut short, so the event keeps playing
// until a test skips or cancels it. It has to go in before the real Create, which is still called.
// Null data and events without timelines pass through unchanged.
extern "C" bool __wrap__ZN3SME6Engine6CreateEPNS_8ExecDataE(SME::ExecData* d) {
    if (smetest::g_inject && d && !d->timeline_data.empty()) {
        auto* c = new SME::MapActionContainer();
        c->Add(new smetest::TestAction<SME::MapActionData>(smetest::Plan{"L", true, 1000, true, true}));
        d->timeline_data[0].containers.push_back(c);
    }
    return __real__ZN3SME6Engine6CreateEPNS_8ExecDataE(d);
}

namespace {

// The end word is missing here and is added in SetUp. This event has two unit records and
// SCRIPT_3_1 has one, so the record count tells a test which of them was loaded.
const char* const SCRIPT_0_999 =
    "version 1\nevent 0 999\n"
    "unit 0 0 0 0 1 0 -1\n"
    "unit 1 0 1 0 2 1 -1\n"
    "timeline 0\nmcontainer 0\nMACameraMode 0 1 0\n";
const char* const SCRIPT_3_1 = "version 1\nevent 3 1\nunit 0 0 0 0 1 0 -1\ntimeline 0\n";

class MainProcess : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before the archive is set up, so that its memory is part of the balance too.
        blocks_ = zuMemBlockCount();
        g_disp.clear();
        g_cancel_press = 0;
        smetest::g_inject = true;
        smetest::g_log.clear();
        DarInit();
        dar_ = DarFixtureAdd({
            {static_cast<uint32_t>(SME::DarID::GetMWCDataID({0, 999})), 0, mk::SmeBytes(smetest::Words(std::string(SCRIPT_0_999) + "end\n"))},
            {static_cast<uint32_t>(SME::DarID::GetMWCDataID({3, 1})), 0, mk::SmeBytes(smetest::Words(std::string(SCRIPT_3_1) + "end\n"))},
            // The end word lies outside this entry.
            {static_cast<uint32_t>(SME::DarID::GetMWCDataID({3, 2})), 0, mk::SmeBytes(smetest::Words("version 1\ntimeline 0\n"))},
        });
    }
    void TearDown() override {
        smetest::g_inject = false;
        // The tests leave the process in different states. A quit followed by four passes brings
        // each of them down to state 0 before the archive is released.
        SMEMainQuit();
        for (int i = 0; i < 4; ++i) SMEMainRun();
        EXPECT_EQ(SMEMainGetState(), 0);
        EXPECT_EQ(SME::Engine::GetInstance(), nullptr);
        NRMainInit();
        DarFixtureRelease(dar_);
        EXPECT_EQ(zuMemBlockCount(), blocks_);
    }
    // Up to the unit binding of event list number n.
    void LoadToBinding(int ev_list_no) {
        ASSERT_EQ(SMEMainInit(), 1);
        ASSERT_EQ(SMEMainRun(), SME_MAIN_STATE_INITIALIZED);
        ASSERT_NE(SMEMainLoad2(ev_list_no), 0);
        ASSERT_EQ(SMEMainRun(), SME_MAIN_STATE_PRE_START);
    }
    void* dar_ = nullptr;
    int blocks_ = 0;
};

TEST_F(MainProcess, PlaysAnEventFromLoadToSkip) {
    ASSERT_EQ(SMEMainInit(), 1);
    // There is one process at a time: a second Init is refused until the first has ended.
    EXPECT_EQ(SMEMainInit(), 0);
    EXPECT_EQ(SMEMainGetState(), 0);
    EXPECT_EQ(SMEMainLoad(0, 999), 0);   // not yet waiting for a load
    EXPECT_EQ(SMEMainRun(), SME_MAIN_STATE_INITIALIZED);
    // While the process waits for a load, start, skip and unit binding are refused without
    // changing the state.
    EXPECT_EQ(SMEMainStart(), 0);
    EXPECT_EQ(SMEMainSkip(), 0);
    EXPECT_EQ(SMEMainGetUnitInitDataNum(), -1);
    EXPECT_EQ(SMEMainSetGameUnitNo(0, 3), -1);
    EXPECT_EQ(SMEMainLoad2(1055), 0);   // not in the event list
    ASSERT_NE(SMEMainLoad2(5), 0);      // 0/999
    EXPECT_EQ(SMEMainRun(), SME_MAIN_STATE_PRE_START);
    EXPECT_EQ(SMEMainGetUnitInitDataNum(), 2);
    ASSERT_NE(SMEMainGetUnitInitData(1), nullptr);
    // Records start out unbound, as -1. Binding returns the battle unit it was given, or -1 when
    // the record index is out of range.
    EXPECT_EQ(SMEMainGetUnitInitData(1)->game_unit_no, -1);
    EXPECT_EQ(SMEMainGetUnitInitData(2), nullptr);
    EXPECT_EQ(SMEMainSkip(), 0);
    EXPECT_EQ(SMEMainSetGameUnitNo(0, 10), 10);
    EXPECT_EQ(SMEMainSetGameUnitNo(1, 11), 11);
    EXPECT_EQ(SMEMainSetGameUnitNo(2, 12), -1);
    ASSERT_NE(SMEMainStart(), 0);
    // This one pass applies the show or hide calls, creates the engine and plays its first frame.
    EXPECT_EQ(SMEMainRun(), SME_MAIN_STATE_RUN);
    // Shown or hidden by the record's deploy, both character slots.
    EXPECT_EQ(g_disp, (std::vector<DispCall>{{10, 0, 1}, {10, 1, 1}, {11, 0, 0}, {11, 1, 0}}));
    EXPECT_EQ(SMEMainGetUnitInitDataNum(), 2);
    // While the event plays, the records can still be read but no longer bound.
    EXPECT_EQ(SMEMainSetGameUnitNo(0, 4), -1);
    ASSERT_NE(SME::Engine::GetInstance(), nullptr);
    EXPECT_EQ(smetest::g_log, (std::vector<std::string>{"L.Init", "L.Run"}));
    // The cancel button cuts the running actions short.
    g_cancel_press = 1;
    smetest::g_log.clear();
    // Cancel and engine frame fall into the same pass: L quits without another Run, nothing is
    // left to play, and the process ends with the engine gone.
    EXPECT_EQ(SMEMainRun(), 0);
    EXPECT_EQ(smetest::g_log, (std::vector<std::string>{"L.Quit"}));
    EXPECT_EQ(SME::Engine::GetInstance(), nullptr);
}

TEST_F(MainProcess, SkipEndsThePlayingEventAtTheNextPass) {
    LoadToBinding(5);
    SMEMainSetGameUnitNo(0, 10);
    SMEMainSetGameUnitNo(1, 11);
    SMEMainStart();
    ASSERT_EQ(SMEMainRun(), SME_MAIN_STATE_RUN);
    // Skip only reports that it was accepted; the pass after it brings the state to 0.
    EXPECT_EQ(SMEMainSkip(), 1);
    EXPECT_EQ(SMEMainRun(), 0);
    EXPECT_EQ(SME::Engine::GetInstance(), nullptr);
}

TEST_F(MainProcess, AQuitBeforeTheFirstStepEndsTheProcess) {
    ASSERT_EQ(SMEMainInit(), 1);
    EXPECT_EQ(SMEMainQuit(), 1);
    EXPECT_EQ(SMEMainRun(), 0);
    // Init would return 0 if the old process were still there. TearDown ends this second one.
    EXPECT_EQ(SMEMainInit(), 1);   // the record is gone
}

TEST_F(MainProcess, TheLoadMessageCarriesStageAndNumber) {
    ASSERT_EQ(SMEMainInit(), 1);
    SMEMainRun();
    ASSERT_NE(SMEMainLoad(3, 1), 0);
    EXPECT_EQ(SMEMainRun(), SME_MAIN_STATE_PRE_START);
    // One record means that event 3/1 was loaded and not 0/999, which has two.
    EXPECT_EQ(SMEMainGetUnitInitDataNum(), 1);
}

// Events that end without playing: the state falls to 0 and nothing is shown.
TEST_F(MainProcess, EventsThatEndUnplayed) {
    struct Case {
        const char* name;
        int stage, no;
        int bind0, bind1;   // -2: the event ends at its load
    };
    const Case cases[] = {
        {"no word code", 0, 0, -2, -2},
        {"word code not loaded", 1, 1, -2, -2},
        {"not in the table", 5, 291, -2, -2},
        {"no end word inside the entry", 3, 2, -2, -2},
        {"a record left unbound", 0, 999, 10, -1},
        {"two records on one unit", 0, 999, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_disp.clear();
        // Being able to init again shows that the round before really ended its process.
        ASSERT_EQ(SMEMainInit(), 1);
        SMEMainRun();
        ASSERT_NE(SMEMainLoad(c.stage, c.no), 0);
        if (c.bind0 == -2) {
            EXPECT_EQ(SMEMainRun(), 0);
            continue;
        }
        ASSERT_EQ(SMEMainRun(), SME_MAIN_STATE_PRE_START);
        SMEMainSetGameUnitNo(0, c.bind0);
        SMEMainSetGameUnitNo(1, c.bind1);
        SMEMainStart();
        EXPECT_EQ(SMEMainRun(), 0);
        // Not even the injected action was initialised, so no engine frame was played.
        EXPECT_TRUE(smetest::g_log.empty());
    }
}

TEST(EventIds, TableLookups) {
    EXPECT_EQ(SME::DarID::Get({0, 0}), 2173);
    EXPECT_EQ(SME::DarID::GetMSBDataID({0, 0}), 9588);
    // Event 0/0 is in the table and has the other two ids but no word code, so one lookup can give
    // -1 while the others succeed.
    EXPECT_EQ(SME::DarID::GetMWCDataID({0, 0}), -1);
    EXPECT_EQ(SME::DarID::GetMWCDataID({0, 999}), 40220);
    EXPECT_EQ(SME::DarID::Get({180, 109}), 2342);
    EXPECT_EQ(SME::DarID::GetMWCDataID({180, 109}), 49315);
    for (const SME::EventNoData ev : {SME::EventNoData{5, 291}, SME::EventNoData{-1, 0}}) {
        EXPECT_EQ(SME::DarID::Get(ev), -1);
        EXPECT_EQ(SME::DarID::GetMSBDataID(ev), -1);
        EXPECT_EQ(SME::DarID::GetMWCDataID(ev), -1);
    }
    // Every event of the table can be asked for by its event-list number.
    for (const SME::IDTableType_& r : SME::ID_TABLE_) {
        bool listed = false;
        for (const EventListTableType_& e : EV_LIST_TBL_) listed = listed || (e.stage == r.stage && e.no == r.no);
        EXPECT_TRUE(listed) << r.stage << "/" << r.no;
    }
    // The number passed to SMEMainLoad2 is not a position in this table: number 5 loads event
    // 0/999, while the entry at position 5 belongs to stage 1.
    EXPECT_EQ(EV_LIST_TBL_[5].stage, 1);
    EXPECT_EQ(EV_LIST_TBL_[EV_LIST_TBL_NUM - 1].no, 747);
}

}  // namespace
