/*
 * Runs the bridge between a battle and its events against a faked battle held in globals. A test
 * fills g_units with the map's units, Script puts an event into the archive, and PlayToRun calls
 * SlgEvent_Init and then SlgEvent_Exec once a frame until the event plays. SlgEvent_Quit then has
 * to put borrowed units back, delete created ones and settle the sounds. The fakes change g_units
 * and log text in g_calls, so both the state and the calls can be checked.
 */
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include "src/game/slg/me/sme_dar_id.h"
#include "src/game/slg/me/sme_engine.h"
#include "src/game/slg/me/sme_main.h"
#include "src/game/slg/slg_event.h"
#include "src/game/slg/slg_grid.h"
#include "src/nr/nr_main.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_reset_func.h"
#include "tests/src/game/slg/me/sme_fixture.h"
#include "tests/support/dar_fixture.h"
#include "tests/support/wrap_real.h"
#include "zu/sys/zu_memory.h"

struct _SLGUNIT_STATUS;
struct SLGGRID_AREAINFO;
struct SLGTASK;

namespace {

// The battle as the bridge sees it.
struct Unit {
    // Slot 0, the unit's own character; it also serves as the model id, since the model fake
    // returns the character id unchanged.
    int chara;
    int ride;   // slot-1 character, 0 when not riding
    SLGGRID_POS pos;
    int dir;
};
std::map<int, Unit> g_units;
std::map<int, int> g_flags;
int g_nums[6];
int g_max[6];
// Index given to the next created unit. It starts at 50, clear of the map unit the tests place at
// 3.
int g_next_created;
u16 g_pad;
std::vector<std::string> g_calls;

void Call(const std::string& s) { g_calls.push_back(s); }
std::string S(int v) { return std::to_string(v); }

// Compares whole strings and ignores order and count, so Delete 5 does not match Delete 50. Tests
// clear g_calls before the step whose calls they want to see.
bool Called(const std::string& s) {
    for (const std::string& c : g_calls)
        if (c == s) return true;
    return false;
}

}  // namespace

// Setters log the unit number even when it is unknown, which lets a test catch a call for unit -1.
// A created unit starts at the default position and direction 0. Lookup by model walks a map in
// key order and returns the lowest matching index, without regard to whether the event already
// uses that unit. An unset flag reads as 0. A few fakes log into smetest::g_calls instead, and the
// fade logs into both lists.
WRAP(void, _Z12gSoundSECalli, (int se), { Call("SECall " + S(se)); })
WRAP(void, _Z12gSoundSEStopi, (int se), { Call("SEStop " + S(se)); })
WRAP(u_char, _Z13gFlagGetValuej, (unsigned int f), { return static_cast<u_char>(g_flags[static_cast<int>(f)]); })
WRAP(void, _Z13gFlagSetValuejh, (unsigned int f, u_char v), { g_flags[static_cast<int>(f)] = v; })
WRAP(int, _Z14SlgUnit_GetDiri, (int u), { return g_units.count(u) ? g_units[u].dir : 0; })
WRAP(void, _Z14SlgUnit_GetPosiP11SLGGRID_POS, (int u, SLGGRID_POS* p), {
    if (g_units.count(u)) *p = g_units[u].pos;
})
WRAP(void, _Z14SlgUnit_SetDirii, (int u, int d), {
    Call("SetDir " + S(u) + " " + S(d));
    if (g_units.count(u)) g_units[u].dir = d;
})
WRAP(void, _Z14SlgUnit_SetPosiPK11SLGGRID_POS, (int u, const SLGGRID_POS* p), {
    Call("SetPos " + S(u));
    if (g_units.count(u)) g_units[u].pos = *p;
})
WRAP(int, _Z14gDataIsLoadingv, (), { return 0; })
WRAP(int, _Z15SlgGame_GetModev, (), { return 1; })
WRAP(void, _Z15SlgGame_SetModei, (int m), { Call("SetMode " + S(m)); })
WRAP(int, _Z15Slg_IsMonsterIDi, (int c), { return c >= 0x10000000 ? 1 : 0; })
WRAP(int, _Z15gPadActClearAllv, (), {
    Call("PadActClearAll");
    return 1;
})
WRAP(void, _Z16SlgSound_StopBGMif, (int t, float), { Call("StopBGM " + S(t)); })
WRAP(int, _Z16SlgUnit_IsRideOni, (int u), { return g_units.count(u) && g_units[u].ride ? 1 : 0; })
WRAP(void, _Z17SlgUnit_RideQuickiii, (int u, int c, int on), {
    Call("Ride " + S(u) + " " + S(c) + " " + S(on));
    if (g_units.count(u)) g_units[u].ride = on ? c : 0;
})
WRAP(void, _Z17SlgUnit_SetStatusimi, (int, unsigned long, int), {})
WRAP(void, _Z18SlgSound_CallMapSEi, (int mode), { smetest::g_calls.push_back("CallMapSE " + S(mode)); })
WRAP(SLGTASK*, _Z18SlgSound_ChangeBGMiif, (int t, int id, float), {
    Call("ChangeBGM " + S(t) + " " + S(id));
    return nullptr;
})
WRAP(void, _Z18SlgStatus_InitWorkiP15_SLGUNIT_STATUS, (int, _SLGUNIT_STATUS*), {})
WRAP(int, _Z18SlgUnit_GetCharaIDii, (int u, int slot), {
    if (!g_units.count(u)) return -1;
    return slot == 0 ? g_units[u].chara : g_units[u].ride;
})
WRAP(void, _Z18SlgUnit_MoveCanceli, (int), {})
WRAP(int, _Z18SlgUnit_UnitCreateiii, (int type, int chara, int ride), {
    Call("Create " + S(type) + " " + S(chara) + " " + S(ride));
    g_units[g_next_created] = Unit{chara, ride, {}, 0};
    return g_next_created++;
})
WRAP(void, _Z18SlgUnit_UnitDeletei, (int u), {
    Call("Delete " + S(u));
    g_units.erase(u);
})
WRAP(int, _Z18gEventIsBgmStopPrei, (int), { return 0; })
WRAP(void, _Z18gSoundMapSEFadeOutif, (int se, float), { Call("SEFadeOut " + S(se)); })
WRAP(void, _Z19SlgMenu_SetSkipIconi, (int on), { Call("SkipIcon " + S(on)); })
WRAP(void, _Z19SlgSound_SetBGMModei, (int), {})
WRAP(int, _Z19SlgUnit_GetUnitNumsi, (int t), { return g_nums[t]; })
WRAP(void, _Z20SlgCamera_LockSwitchi, (int), {})
WRAP(void, _Z20SlgCursor_DispSwitchi, (int), {})
WRAP(int, _Z20SlgUnit_IsValidIndexi, (int u), { return g_units.count(u) ? 1 : 0; })
WRAP(int, _Z20gEventIsEnvSEStopPrei, (int), { return 1; })
WRAP(void, _Z20zuGraphicFadeoutTimefiiii, (float sec, int type, int r, int g, int b), {
    Call("Fadeout " + S(r));
    smetest::g_calls.push_back("Fadeout " + std::to_string(sec) + " " + S(type) + " " + S(r) + " " + S(g) + " " + S(b));
})
WRAP(void, _Z20zuGraphicSetFadeRatef, (float), {})
WRAP(int, _Z21SlgData_GetModelIDNowi, (int c), { return c; })
WRAP(void, _Z21SlgSound_FadeOutMapSEi, (int), {})
WRAP(void, _Z21SlgUnit_SetAlphaIDAlliP16SLGGRID_AREAINFO, (int, SLGGRID_AREAINFO*), {})
WRAP(int, _Z21gEventIsStartStageBgmi, (int), { return 0; })
WRAP(int, _Z21zuGraphicIsFadeoutEndv, (), { return smetest::g_fade_end; })
WRAP(void, _Z22SlgSound_SetReserveBGMii, (int, int), {})
WRAP(int, _Z22SlgUnit_GetUnitMaxNumsi, (int t), { return g_max[t]; })
WRAP(int, _Z22gEventDataGetEventTypei, (int), { return 0; })
WRAP(void, _Z23gSoundStreamFadeoutTimeif, (int, float), {})
WRAP(void, _Z25SlgSound_LoadMapSoundDatav, (), {})
WRAP(void, _Z26SlgUnit_ChangeEventModeAllv, (), {})
WRAP(void, _Z26SlgUnit_DispSwitchAllForcei, (int), {})
WRAP(void, _Z26SlgUnit_ModelLockByModelIDi, (int), {})
WRAP(int, _Z26gMapSceneGetEventGroupFlagi, (int), { return -1; })
WRAP(void, _Z26gMapSceneSetEventGroupFlagii, (int no, int on), { smetest::g_calls.push_back("Group " + S(no) + " " + S(on)); })
WRAP(void, _Z27SlgUnit_ChangeBattleModeAllv, (), {})
WRAP(void, _Z28SlgGame_SupprtItemDispSwitchi, (int), {})
WRAP(int, _Z30SlgSound_IsLoadindMapSoundDatav, (), { return 0; })
WRAP(void, _Z32SlgSound_InitEnemyVoiceDataTransv, (), {})
WRAP(int, _Z32SlgUnit_GetUnitIndexCheckModelIDii, (int chara, int), {
    for (const auto& [u, unit] : g_units)
        if (unit.chara == chara) return u;
    return -1;
})
WRAP(void, _Z33gMapSceneSetEventGroupFlagDefaultv, (), {})
WRAP(int, _Z34SlgRide_GetRideTypeFromRideCharaIDi, (int c), { return c >= 77 ? 1 : 0; })
WRAP(void, _Z35SlgUnit_ModelLoadFixAddressWithLockii, (int, int), {})
WRAP(void, _Z38SlgMap_DispOffAttributeFloorForTSLG032v, (), {})
WRAP(u16, _Z8gPadPushi, (int), { return g_pad; })

namespace {

constexpr int EVENT = 5;   // event list number of stage 0, number 999
constexpr u16 START = 0x800;

class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before the rest of the setup so that TearDown can compare the heap with the state
        // before the test.
        blocks_ = zuMemBlockCount();
        ResetFuncInit();
        DarInit();
        g_units.clear();
        g_flags.clear();
        g_calls.clear();
        g_pad = 0;
        g_next_created = 50;
        for (int t = 0; t < 6; ++t) {
            g_nums[t] = 0;
            g_max[t] = 10;
        }
        g_flags[85] = 1;   // skipping allowed
        smetest::g_inject = true;
        smetest::g_log.clear();
        SlgEvent_ReserveSEWorkInit();
    }
    void TearDown() override {
        smetest::g_inject = false;
        SlgEvent_Quit();
        // Further frames let the event main finish shutting down before the blocks are counted.
        for (int i = 0; i < 4; ++i) SMEMainRun();
        NRMainInit();
        ResetFuncTini();
        // Null when the test added no script or released it itself.
        DarFixtureRelease(dar_);
        EXPECT_EQ(zuMemBlockCount(), blocks_);
    }
    // The event 0/999 with these unit records (no, need, side, ride, chara, deploy).
    void Script(const std::string& units) {
        // The event has one timeline with an empty container. Its numbers 0 and 999 appear both in
        // the text and in the archive id and have to agree with the event that EVENT selects.
        const std::string text = "version 1\nevent 0 999\n" + units + "timeline 0\nmcontainer 0\nend\n";
        dar_ = DarFixtureAdd({{static_cast<uint32_t>(SME::DarID::GetMWCDataID({0, 999})), 0,
                               mk::SmeBytes(smetest::Words(text))}});
    }
    // Frames until the event plays (state 4); false if it ended first.
    bool PlayToRun() {
        SlgEvent_Init(EVENT);
        // Loading and unit setup take several frames; the limit of ten turns a stuck load into a
        // failed test instead of an endless loop.
        for (int i = 0; i < 10; ++i) {
            if (!SlgEvent_Exec()) return false;
            if (SMEMainGetState() == SME_MAIN_STATE_RUN) return true;
        }
        return false;
    }
    void* dar_ = nullptr;
    int blocks_ = 0;
};

TEST_F(Bridge, ExecWithoutAnEventEndsAtOnce) { EXPECT_EQ(SlgEvent_Exec(), 0); }

TEST_F(Bridge, BorrowsTheMapsUnitThenCreatesOneForTheSameModelAndRestoresBoth) {
    g_units[3] = Unit{7, 0, {4, 5}, 2};
    // Both records ask for character 7. The first takes map unit 3; the second finds it in use, so
    // a unit of type 1, its side, is created and gets index 50.
    Script("unit 0 0 0 0 7 0 -1\nunit 1 0 1 0 7 0 -1\n");
    ASSERT_TRUE(PlayToRun());
    EXPECT_TRUE(Called("Create 1 7 0"));
    EXPECT_EQ(SMEMainGetUnitInitData(0)->game_unit_no, 3);
    EXPECT_EQ(SMEMainGetUnitInitData(1)->game_unit_no, 50);
    // Plays the part of an event that moved the unit, so that restoring it to 4, 5 and direction 2
    // can be seen.
    g_units[3].pos = {9, 9};
    g_units[3].dir = 0;
    // START skips; the next frame ends the event.
    g_pad = START;
    EXPECT_EQ(SlgEvent_Exec(), 1);
    EXPECT_EQ(SlgEvent_GetWork()->skip_flag, 1);
    EXPECT_TRUE(Called("Fadeout 0"));
    g_pad = 0;
    EXPECT_EQ(SlgEvent_Exec(), 0);
    g_calls.clear();
    SlgEvent_Quit();
    EXPECT_TRUE(Called("Delete 50"));
    EXPECT_EQ(g_units[3].pos.v, 4);
    EXPECT_EQ(g_units[3].pos.h, 5);
    EXPECT_EQ(g_units[3].dir, 2);
    EXPECT_TRUE(Called("SetMode 1"));
    EXPECT_TRUE(Called("PadActClearAll"));
    EXPECT_EQ(SlgEvent_GetWork(), nullptr);
    EXPECT_EQ(SlgEvent_Exec(), 0);
}

TEST_F(Bridge, ABorrowedRiderGetsTheEventsMountAndItsOwnBackAfterwards) {
    g_units[3] = Unit{7, 78, {1, 2}, 1};
    Script("unit 0 0 0 80 7 0 -1\n");
    ASSERT_TRUE(PlayToRun());
    // The mount's id is 0x10000027 + (80 - 77) = 0x1000002A, while the table keeps the old mount
    // 78 for the way back.
    EXPECT_EQ(g_units[3].ride, 0x10000027 + 3);   // mount 80
    EXPECT_EQ(SlgEvent_GetWork()->ride_chara_table[0], 78);
    g_units[3].pos = {6, 6};
    SlgEvent_Quit();
    EXPECT_EQ(g_units[3].ride, 78);
    EXPECT_EQ(g_units[3].pos.v, 1);
    EXPECT_EQ(g_units[3].dir, 1);
}

TEST_F(Bridge, UnitTypesFallBackToFiveWhenFull) {
    SlgEvent_Init(EVENT);
    SMEUnitInitData rec{0, 0, 2, 0, 7, 0, -1};
    EXPECT_EQ(SlgEvent_GetUnitType(&rec), 2);
    g_nums[0] = 6;
    // 6 + 4 reaches the limit of 10 in g_max[0], although type 2 alone would have room.
    g_nums[2] = 4;   // types 0 and 2 share the slots of type 0
    EXPECT_EQ(SlgEvent_GetUnitType(&rec), 5);
    rec.side = 3;
    SlgEvent_GetWork()->unit_type_nums[3] = 10;   // pending creations count too
    EXPECT_EQ(SlgEvent_GetUnitType(&rec), 5);
    rec.side = 0;
    rec.chara_id = 0x10000001;   // a monster goes to type 1
    // Type 0 is still full here, but the character id decides before the side does, and type 1 has
    // room.
    EXPECT_EQ(SlgEvent_GetUnitType(&rec), 1);
    // Mount numbers become 0x10000027 plus their distance from 77, so 84 gives + 7 = 0x1000002E; 0
    // and 90 lie outside and come back unchanged.
    EXPECT_EQ(SlgEvent_GetRideChara(0), 0);
    EXPECT_EQ(SlgEvent_GetRideChara(77), 0x10000027);
    EXPECT_EQ(SlgEvent_GetRideChara(84), 0x1000002E);
    EXPECT_EQ(SlgEvent_GetRideChara(90), 90);
}

TEST_F(Bridge, SkippingPlaysUnplayedReservedSoundsAndStopsStartedOnes) {
    Script("unit 0 0 0 0 7 0 -1\n");
    ASSERT_TRUE(PlayToRun());
    SlgEvent_ReserveSE(101);
    SlgEvent_ReserveSE(102);
    SlgEvent_CallSE(102);   // reserved, played
    SlgEvent_CallSE(200);   // started, still sounding
    SlgEvent_CallSE(201);
    SlgEvent_StopSE(201);
    g_pad = START;
    SlgEvent_Exec();
    g_pad = 0;
    SlgEvent_Exec();
    // Playing and stopping sounds above may have logged the same strings, so the log is cleared to
    // leave what Quit does. Sound 200 is started and not stopped, and 101 is reserved and not yet
    // played; 102 and 201 are already settled.
    g_calls.clear();
    SlgEvent_Quit();
    EXPECT_TRUE(Called("SEStop 200"));
    EXPECT_FALSE(Called("SEStop 201"));
    EXPECT_TRUE(Called("SECall 101"));
    EXPECT_FALSE(Called("SECall 102"));
}

TEST_F(Bridge, ReservedSilenceStopsTheMusicWithOrWithoutSkip) {
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        // Script overwrites dar_, so the first pass's entry has to be released before the second;
        // on the first pass it is null.
        DarFixtureRelease(dar_);
        Script("unit 0 0 0 0 7 0 -1\n");
        g_calls.clear();
        ASSERT_TRUE(PlayToRun());
        // 0 reserves silence, while a work without a reservation holds -1, so the two must stay
        // distinct.
        SlgEvent_ReserveBGM(0);
        if (skip) {
            g_pad = START;
            SlgEvent_Exec();
            g_pad = 0;
        }
        SMEMainQuit();
        EXPECT_EQ(SlgEvent_Exec(), 0);
        SlgEvent_Quit();
        EXPECT_TRUE(Called("StopBGM 3"));
        EXPECT_EQ(Called("PadActClearAll"), skip);
    }
}

// A reset while the units are set up restores only units borrowed from the
// map; records still waiting for a created unit have none.
TEST_F(Bridge, AResetBetweenUnitStepsRestoresOnlyBorrowedUnits) {
    g_units[3] = Unit{7, 0, {4, 5}, 2};
    // Character 8 is not on the map, so the second record needs a created unit, which a later step
    // makes.
    Script("unit 0 0 0 0 7 0 -1\nunit 1 0 1 0 8 0 -1\n");
    SlgEvent_Init(EVENT);
    SlgEvent_Exec();   // load request
    SlgEvent_Exec();   // loaded; unit step 0
    ASSERT_EQ(SlgEvent_GetWork()->init_step, 1);
    g_calls.clear();
    ResetFuncTini();   // the soft reset runs SlgEvent_Quit
    EXPECT_EQ(SlgEvent_GetWork(), nullptr);
    EXPECT_TRUE(Called("SetPos 3"));
    EXPECT_FALSE(Called("SetPos -1"));
    EXPECT_FALSE(Called("SetDir -1 0"));
    // TearDown runs ResetFuncTini again, so the reset functions have to be set up anew.
    ResetFuncInit();
}

TEST_F(Bridge, ASoftResetWhilePlayingReleasesEverything) {
    g_units[3] = Unit{7, 0, {4, 5}, 2};
    Script("unit 0 0 0 0 7 0 -1\n");
    ASSERT_TRUE(PlayToRun());
    ResetFuncTini();
    EXPECT_EQ(SlgEvent_GetWork(), nullptr);
    EXPECT_EQ(SMEMainGetState(), 0);
    EXPECT_EQ(SME::Engine::GetInstance(), nullptr);
    // Released here so that the count below covers what the bridge and the engine hold; the null
    // keeps TearDown from releasing it twice.
    DarFixtureRelease(dar_);
    dar_ = nullptr;
    EXPECT_EQ(zuMemBlockCount(), blocks_);
    ResetFuncInit();
}

TEST_F(Bridge, InitOnALiveWorkStartsItAfresh) {
    Script("unit 0 0 0 0 7 0 -1\n");
    SlgEvent_Init(EVENT);
    LOCAL_EVENT_WORK* w = SlgEvent_GetWork();
    // The fields are changed by hand to look like a used work; the second Init has to bring each
    // back to its start value.
    w->skip_flag = 1;
    w->init_step = 3;
    w->call_se[0] = 200;
    w->unit_table[0] = 4;
    SlgEvent_Init(EVENT);
    // Fetched again, since Init may put the work at another address.
    w = SlgEvent_GetWork();
    EXPECT_EQ(w->skip_flag, 0);
    EXPECT_EQ(w->init_step, 0);
    EXPECT_EQ(w->call_se[0], 0);
    EXPECT_EQ(w->unit_table[0], -1);
    EXPECT_EQ(w->reserve_bgm, -1);
}

}  // namespace
