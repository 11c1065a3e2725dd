// The game's update step and main machine over the whole system: the pad
// wait, boot, demo and title states, play with its mode protocol, the
// soft-reset mask and the play timer. The modes, boot, demo and title are
// scripted through the linker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_printf.h"
#include "src/game/g_exec.h"
#include "src/game/g_main.h"
#include "src/game/g_timer.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_main.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"

namespace {

// What a scripted mode does on one call, after its own first-step handling.
struct Act {
    int request = 0;          // gGameModeChange before returning, 0 none
    int request2 = 0;         // a second request in the same call
    bool back = false;        // gGameModeBack
    int result = GMODE_STAT_NOTHING;
};

std::map<int, std::deque<Act>> acts;   // per mode, one entry per call
struct Call {
    int mode;
    bool first_step;
};
std::vector<Call> calls;
std::deque<int> title_results;   // 0 (wait) once empty
int logo_calls, demo_calls, title_calls;
int loading_frames;   // gDataIsLoading answers busy for this many more frames

// The scripted mode stands in for the real one: it takes up its request in
// its first step and then runs on.
int run_mode(int mode, int (*)()) {
    StepLowerLevel();
    bool first = StepValue() == 0;
    if (first) {
        gGameModeChangeEnd();
        StepNextValue();
    }
    StepUpperLevel();
    calls.push_back({mode, first});
    int r = GMODE_STAT_NOTHING;
    std::deque<Act>& q = acts[mode];
    if (q.empty()) return r;
    Act a = q.front();
    q.pop_front();
    if (a.request) gGameModeChange(a.request);
    if (a.request2) gGameModeChange(a.request2);
    if (a.back) gGameModeBack();
    return a.result;
}

}  // namespace

#define WRAP_MODE(mangled, mode)                                          \
    extern "C" int __real_##mangled();                                    \
    extern "C" int __wrap_##mangled() { return run_mode(mode, __real_##mangled); }
WRAP_MODE(_Z13gGamePlayInitv, GMODE_INIT)
WRAP_MODE(_Z13gGamePlayQuitv, GMODE_QUIT)
WRAP_MODE(_Z17gGameChapterTitlev, GMODE_CHAPTERTITLE)
WRAP_MODE(_Z15gGameSimulationv, GMODE_SIMULATION)
WRAP_MODE(_Z10gGameMoviev, GMODE_MOVIE)

extern "C" int __real__Z14gDataIsLoadingv();
extern "C" int __wrap__Z14gDataIsLoadingv() {
    if (loading_frames > 0) return 1;
    return __real__Z14gDataIsLoadingv();
}

// The battle's resident data is not loaded here: the tests script how long
// start-up waits through gDataIsLoading.
extern "C" int __wrap__Z16SlgMain_DataLoadv() { return 0; }

extern "C" int __wrap__Z9gGameLogov() { return ++logo_calls, 1; }
extern "C" int __wrap__Z9gGameDemov() { return ++demo_calls, 1; }
extern "C" int __wrap__Z10gGameTitlev() {
    title_calls++;
    if (title_results.empty()) return 0;
    int r = title_results.front();
    title_results.pop_front();
    return r;
}

namespace {

class GameMain : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Init(); }
    static void TearDownTestSuite() { Tini(); }

    void SetUp() override {
        // The game restarts as after a soft reset.
        ResetFuncTini();
        ResetFuncInit();
        MiscInit();
        StepInit();
        gSetIPF(1);
        gExecInit();
        // The now-loading display queues its file; this program runs no loads.
        gDataLoadQuit();
        gDataLoadInit();
        acts.clear();
        calls.clear();
        title_results.clear();
        logo_calls = demo_calls = title_calls = 0;
        loading_frames = 0;
        EePrintfClear();
    }

    static void Frame(int n = 1) {
        for (int i = 0; i < n; i++) {
            StepDo();
            gExecAll();
            if (loading_frames > 0) loading_frames--;
        }
    }

    // Boots to play's first frame: GMODE_INIT has just been committed.
    void ToPlay() {
        title_results = {2};
        Frame(67);
        ASSERT_EQ(gGameModeGetCurrentMode(), GMODE_INIT);
        calls.clear();
        logo_calls = demo_calls = title_calls = 0;
    }

    static GameWork& W() { return *gGameGetWork(); }
};

TEST_F(GameMain, PadWaitThenBootDemoTitleAndPlayWithTheResetMask) {
    title_results = {1, 3};
    std::vector<int> reset_disabled;
    for (int f = 1; f <= 70; f++) {
        Frame();
        reset_disabled.push_back(ResetDisabledBy(0));
    }
    // No controller: the game waits 60 frames, the 61st clears the system
    // cause; start-up sets it again until play begins.
    EXPECT_EQ(reset_disabled[59], 1);
    EXPECT_EQ(reset_disabled[60], 0);
    EXPECT_EQ(reset_disabled[61], 1) << "start-up refuses the soft reset";
    // Start-up takes two frames (62, 63), logo 64, demo 65, title times out
    // at 66 and goes back to the demo (67), title 68 chooses continue, play
    // starts at 69.
    EXPECT_EQ(logo_calls, 1);
    EXPECT_EQ(demo_calls, 2);
    EXPECT_EQ(title_calls, 2);
    EXPECT_EQ(W().start_mode, START_MODE_CONTINUE);
    EXPECT_EQ(std::count(reset_disabled.begin() + 61, reset_disabled.begin() + 68, 1), 7);
    EXPECT_EQ(reset_disabled[68], 0) << "play accepts the soft reset";
    EXPECT_EQ(reset_disabled[69], 0);
    EXPECT_TRUE(ResetFuncIsAttached(gGameQuitSub));
    EXPECT_EQ(gGetIPF(), 2) << "modes run at two blanks per frame";
}

TEST_F(GameMain, StartUpWaitsForTheResidentDataAndHooksItsQuit) {
    Frame(62);   // start-up's first frame
    EXPECT_TRUE(ResetFuncIsAttached(gGameQuitSub));
    loading_frames = 5;
    Frame(5);
    EXPECT_EQ(logo_calls, 0);
    Frame(2);
    EXPECT_EQ(logo_calls, 1);
    ResetFuncTini();
    EXPECT_FALSE(ResetFuncIsAttached(gGameQuitSub)) << "the hook unregisters itself";
    EXPECT_EQ(ResetDisabledBy(0), 1);
}

TEST_F(GameMain, TitleTimeOutLeavesTheStartModeAlone) {
    title_results = {4};
    Frame(66);
    ASSERT_EQ(W().start_mode, START_MODE_LOAD);
    // Play ends back to the demo; the title times out, then waits.
    acts[GMODE_INIT] = {Act{.result = GMODE_STAT_QUIT}};
    title_results = {1};
    Frame(7);
    EXPECT_EQ(W().start_mode, START_MODE_LOAD);
    EXPECT_EQ(demo_calls, 3);
    EXPECT_EQ(title_calls, 3);
}

TEST_F(GameMain, ModeProtocol) {
    struct Step {
        const char* what;
        int mode;          // the mode that acts this frame
        Act act;
        int current, prev; // after the frame
        bool restarted;    // the acting mode's next call is its first step
    };
    const Step steps[] = {
        {"first request wins", GMODE_INIT,
         Act{.request = GMODE_CHAPTERTITLE, .request2 = GMODE_SIMULATION, .result = GMODE_STAT_MODECHANGE},
         GMODE_CHAPTERTITLE, GMODE_INIT, true},
        {"a pending request holds until the mode finishes", GMODE_CHAPTERTITLE,
         Act{.request = GMODE_SIMULATION}, GMODE_CHAPTERTITLE, GMODE_INIT, false},
        {"going back with a request pending does nothing", GMODE_CHAPTERTITLE,
         Act{.request = GMODE_MOVIE, .back = true, .result = GMODE_STAT_MODECHANGE}, GMODE_SIMULATION,
         GMODE_CHAPTERTITLE, true},
        {"a change to the current mode restarts it", GMODE_SIMULATION,
         Act{.request = GMODE_SIMULATION, .result = GMODE_STAT_MODECHANGE}, GMODE_SIMULATION, GMODE_CHAPTERTITLE,
         true},
        {"into the movie", GMODE_SIMULATION, Act{.request = GMODE_MOVIE, .result = GMODE_STAT_MODECHANGE},
         GMODE_MOVIE, GMODE_SIMULATION, true},
        {"back to where it came from", GMODE_MOVIE, Act{.back = true, .result = GMODE_STAT_MODECHANGE},
         GMODE_SIMULATION, GMODE_MOVIE, true},
        {"into the movie again", GMODE_SIMULATION, Act{.request = GMODE_MOVIE, .result = GMODE_STAT_MODECHANGE},
         GMODE_MOVIE, GMODE_SIMULATION, true},
        {"back once more", GMODE_MOVIE, Act{.back = true}, GMODE_MOVIE, 0, false},
        {"going back with nothing to go back to", GMODE_MOVIE, Act{.back = true}, GMODE_MOVIE, 0, false},
    };
    ToPlay();
    // Play's first frame committed GMODE_INIT; it starts at its first step.
    Frame();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].first_step);
    EXPECT_EQ(gGameIsModeChange(), 0) << "the first step took up the request";
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        calls.clear();
        acts[s.mode].push_back(s.act);
        Frame();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].mode, s.mode);
        EXPECT_EQ(gGameModeGetCurrentMode(), s.current);
        EXPECT_EQ(W().prev_mode, s.prev);
        calls.clear();
        Frame();
        EXPECT_EQ(calls[0].first_step, s.restarted);
    }
    // The movie went back to the simulation earlier; its pending request
    // survives the back call that found prev_mode used up.
    EXPECT_EQ(gGameIsModeChange(), GMODE_SIMULATION);
}

TEST_F(GameMain, FinishingWithNothingRequestedRestartsTheMode) {
    ToPlay();
    acts[GMODE_INIT] = {Act{}, Act{.result = GMODE_STAT_MODECHANGE}};
    Frame(2);
    EXPECT_EQ(gGameModeGetCurrentMode(), GMODE_INIT) << "no commit to the empty mode";
    ASSERT_FALSE(EePrintfLog().empty());
    EXPECT_NE(EePrintfLog().back().find("gGameModeChangeCurrentMode"), std::string::npos);
    calls.clear();
    Frame();
    EXPECT_TRUE(calls[0].first_step);
    // The same for a request outside the table.
    acts[GMODE_INIT] = {Act{.request = GMODE_MAX, .result = GMODE_STAT_MODECHANGE}};
    Frame();
    EXPECT_EQ(gGameModeGetCurrentMode(), GMODE_INIT);
}

TEST_F(GameMain, QuitReturnsToDemoOrTitleAndRefusesTheReset) {
    ToPlay();
    acts[GMODE_INIT] = {Act{.request = GMODE_QUIT, .result = GMODE_STAT_MODECHANGE}};
    acts[GMODE_QUIT] = {Act{.result = GMODE_STAT_QUIT}};
    Frame(2);   // play init asks for the quit mode, which asks to leave
    EXPECT_EQ(gGameIsModeChange(), 0);
    EXPECT_EQ(ResetDisabledBy(0), 0);
    Frame();    // leaving play refuses the reset again
    EXPECT_EQ(ResetDisabledBy(0), 1);
    EXPECT_EQ(demo_calls, 0);
    Frame();
    EXPECT_EQ(demo_calls, 1) << "play began at the start of a boot: back to the demo";

    // A mode that sends play back to the title.
    title_results = {2};
    Frame(2);   // title, play's first frame
    acts[GMODE_INIT] = {Act{.result = GMODE_STAT_QUIT}};
    W().back_to = BACK_TO_TITLE;
    Frame(2);
    int titles = title_calls;
    Frame();
    EXPECT_EQ(title_calls, titles + 1);
    EXPECT_EQ(demo_calls, 1);
}

TEST_F(GameMain, SwitchesKeepEachOther) {
    struct Case {
        void (*set)(int);
        int (*get)();
        int bit;
    };
    const Case cases[] = {
        {gGameSetContinueMode, gGameIsContinue, 1},
        {gGameSetNeverGiveupMode, gGameIsNeverGiveup, 2},
        {gGameSetNoBSetupMode, gGameIsNoBSetup, 4},
    };
    W().continue_flag = 0;
    for (const Case& c : cases) c.set(5);
    EXPECT_EQ(W().continue_flag, 7);
    for (const Case& c : cases) {
        c.set(0);
        EXPECT_EQ(c.get(), 0);
        EXPECT_EQ(W().continue_flag, 7 & ~c.bit);
        c.set(-1);
        EXPECT_EQ(c.get(), 1);
        EXPECT_EQ(W().continue_flag, 7);
    }
}

TEST_F(GameMain, PlayTimerCarriesFractionsAndMarksTheWrap) {
    gGameTimerInit();
    GTimerData* t = gGameTimerGetTruePlaytime();
    auto one_blank = [] {
        uint32_t v = EeVblankCount();
        while (EeVblankCount() == v) EeSpin();
        gSetDF();
    };
    gSetDF();
    one_blank();
    t->ftimer = 0.99f;
    gGameTimerAdd();
    EXPECT_EQ(gGameTimerGetSecond(), 1u);
    EXPECT_NEAR(t->ftimer, 0.99f + 1.0f / 59.94f - 1.0f, 1e-4);
    EXPECT_EQ(gGameTimerIsOverflow(), 0);
    t->sec = 0xFFFFFFFFu;
    t->ftimer = 0.999f;
    gGameTimerAdd();
    EXPECT_EQ(gGameTimerGetSecond(), 0u);
    EXPECT_EQ(gGameTimerIsOverflow(), 1);
}

TEST_F(GameMain, PlayTimerReducesARestoredFractionOfOneOrMoreInOneFrame) {
    // Fractions as a damaged save may hold them: whole seconds are counted
    // (as many as subtracting 1 while above 1 would), what is not a number,
    // infinite or negative restarts the second. From 2^24 on this frame's
    // time is below the float's precision.
    const struct {
        float restored;
        u_int seconds;
        float fraction;
        bool plus_dt;   // this frame's time added to the fraction
    } cases[] = {
        {1.0f, 1, 0.0f, true},
        {2.5f, 2, 0.5f, true},
        {33554432.0f, 33554431, 1.0f, false},               // 2^25
        {1099511627776.0f, 0xFFFFFFFFu, 1.0f, false},       // 2^40: seconds wrap
        {INFINITY, 0, 0.0f, true},
        {NAN, 0, 0.0f, true},
        {-3.0f, 0, 0.0f, true},
    };
    gSetDF();
    uint32_t v = EeVblankCount();
    while (EeVblankCount() == v) EeSpin();
    gSetDF();
    const float dt = gGetRealDT();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restored);
        gGameTimerInit();
        GTimerData* t = gGameTimerGetTruePlaytime();
        t->ftimer = c.restored;
        gGameTimerAdd();
        EXPECT_EQ(gGameTimerGetSecond(), c.seconds);
        EXPECT_NEAR(t->ftimer, c.fraction + (c.plus_dt ? dt : 0.0f), 1e-5);
    }
}

}  // namespace
