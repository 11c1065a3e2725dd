/*
 * Plays short text scripts through the event engine and checks which sound, fade and group calls
 * come out, in what order and at what local time. The WRAP functions log calls to
 * smetest::g_calls, and the fade queries answer with smetest::g_fade_end, so a test decides when a
 * fade is over. Log, flag and engine are global, which is why MapActions resets them between tests
 * and cases. The factory tests build actions directly and compare the memory block count before
 * and after.
 */
#include <gtest/gtest.h>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>
#include "src/game/slg/me/action/sme_action_list.h"
#include "src/game/slg/me/action/sme_sound_action.h"
#include "tests/src/game/slg/me/sme_fixture.h"
#include "tests/support/wrap_real.h"

// The bridge's sound calls are logged and still made, so that the bridge's
// own tests see them.
namespace {

// A call with the local time of the timeline it came in.
void Log(const std::string& s) {
    char t[32];
    // Without an engine the stamp is -1.00, so a call made outside a running event is still logged
    // and no null instance is read.
    std::snprintf(t, sizeof t, " @%.2f", SME::Engine::GetInstance() ? SME::Engine::GetInstance()->GetTimeline().local_time : -1.0f);
    smetest::g_calls.push_back(s + t);
}
std::string S(int v) { return std::to_string(v); }
std::string F(float v) {
    char t[32];
    std::snprintf(t, sizeof t, "%.1f", v);
    return t;
}

}  // namespace

// The mangled name must agree with the parameter list: 18 is the length of SlgEvent_ChangeBGM, and
// "if" stands for int, float. The SlgEvent wrappers go on to the real function; those from the
// volume change down only log or return g_fade_end.
WRAP(void, _Z18SlgEvent_ChangeBGMif, (int id, float t), {
    Log("ChangeBGM " + S(id) + " " + F(t));
    __real__Z18SlgEvent_ChangeBGMif(id, t);
})
WRAP(void, _Z16SlgEvent_StopBGMf, (float t), {
    Log("StopBGM " + F(t));
    __real__Z16SlgEvent_StopBGMf(t);
})
WRAP(void, _Z15SlgEvent_CallSEi, (int id), {
    Log("CallSE " + S(id));
    __real__Z15SlgEvent_CallSEi(id);
})
WRAP(void, _Z15SlgEvent_StopSEi, (int id), {
    Log("StopSE " + S(id));
    __real__Z15SlgEvent_StopSEi(id);
})
WRAP(void, _Z18SlgEvent_FadeOutSEif, (int id, float t), {
    Log("FadeOutSE " + S(id) + " " + F(t));
    __real__Z18SlgEvent_FadeOutSEif(id, t);
})
WRAP(void, _Z19SlgEvent_ReserveBGMi, (int id), {
    Log("ReserveBGM " + S(id));
    __real__Z19SlgEvent_ReserveBGMi(id);
})
WRAP(void, _Z18SlgEvent_ReserveSEi, (int id), {
    Log("ReserveSE " + S(id));
    __real__Z18SlgEvent_ReserveSEi(id);
})
WRAP(void, _Z20gSoundSEChangeVolumeii, (int id, int vol), { Log("Volume " + S(id) + " " + S(vol)); })
WRAP(void, _Z25SlgSound_FadeOutMapSETimeif, (int mode, float t), { Log("FadeOutMapSE " + S(mode) + " " + F(t)); })
WRAP(void, _Z19zuGraphicFadeinTimef, (float t), { Log("Fadein " + F(t)); })
WRAP(int, _Z20zuGraphicIsFadeinEndv, (), { return smetest::g_fade_end; })
WRAP(void, _Z18gGraphicFadeinTimef, (float t), { Log("3dFadein " + F(t)); })
WRAP(void, _Z19gGraphicFadeoutTimefiiii, (float t, int type, int r, int g, int b), {
    Log("3dFadeout " + F(t) + " " + S(type) + " " + S(r) + " " + S(g) + " " + S(b));
})
WRAP(int, _Z19gGraphicIsFadeinEndv, (), { return smetest::g_fade_end; })
WRAP(int, _Z20gGraphicIsFadeoutEndv, (), { return smetest::g_fade_end; })

namespace {

using Calls = std::vector<std::string>;

class MapActions : public smetest::Play {
protected:
    void SetUp() override {
        Play::SetUp();
        // Fades count as ended unless a test sets this to 0, so only tests that do so are held up
        // by one.
        smetest::g_fade_end = 1;
    }
    void TearDown() override {
        smetest::g_fade_end = 1;
        Play::TearDown();
    }
    // Starts a fresh script within one test. The engine is destroyed before the event data it was
    // started with is freed, and the log is cleared after that, so calls made while shutting down
    // do not show up in the next case.
    void Restart(const std::string& text) {
        if (SME::Engine::GetInstance()) SME::Engine::GetInstance()->Destroy();
        smetest::Free(ed_);
        ed_ = nullptr;
        smetest::g_calls.clear();
        Start(text);
    }
    // Frames until the engine has nothing more to play (at most 40).
    int PlayOut() {
        // Counts calls of Frame, including the last one, which returns false: an event that is
        // over in its first frame gives 1, and two true frames before the false one give 3. A
        // result of 40 can also mean that the limit was reached.
        int n = 1;
        while (Frame() && n < 40) ++n;
        return n;
    }
};

TEST_F(MapActions, AWaitEndsInTheFirstFrameItsTimeHasPassed) {
    // Quarter-second frames; the wait of 1.0 starts at local 2.0.
    Start("timeline 0\nmcontainer 0\nMAWait 0 2.0\nMAWait 0 1.0\nMASoundCall 0 4\nMAWait 0 0.0\nMASoundCall 0 5\n");
    PlayOut();
    // The second wait runs from 2.0 to 3.0 and sound 4 starts in the frame that ends it. The wait
    // of 0.0 ends at once, so sound 5 has the same stamp.
    EXPECT_EQ(smetest::g_calls, (Calls{"CallSE 4 @3.00", "CallSE 5 @3.00"}));
}

TEST_F(MapActions, FadesCallTheirFadeAndLastUntilItEnds) {
    struct Case {
        const char* action;
        const char* call;
    };
    // Entries without an "@" stamp, such as the one for MAFadeOut, are not written by Log above
    // and so have a format of their own.
    const Case cases[] = {
        {"MAFadeIn 0 0.5 0", "Fadein 0.5 @0.00"},
        {"MAFadeOut 0 1.5 255 16 8 0", "Fadeout 1.500000 0 255 16 8"},
        {"MAFade3dIn 0 0.5 0", "3dFadein 0.5 @0.00"},
        {"MAFade3dOut 0 1.5 255 16 8 0", "3dFadeout 1.5 0 255 16 8 @0.00"},
    };
    for (const Case& c : cases) {
        smetest::g_fade_end = 0;
        Restart(std::string("timeline 0\nmcontainer 0\n") + c.action + "\nMASoundCall 0 4\n");
        // Not waiting: the next action starts in the same frame.
        EXPECT_TRUE(Frame());
        EXPECT_EQ(smetest::g_calls, (Calls{c.call, "CallSE 4 @0.00"})) << c.action;
        EXPECT_TRUE(Frame()) << c.action;
        // The flag ends the fade, not its duration: this third frame is at local 0.50, yet the
        // fade-outs of 1.5 seconds are over too.
        smetest::g_fade_end = 1;
        EXPECT_FALSE(Frame()) << c.action;
    }
    // Waiting: the next action starts once the fade has ended.
    smetest::g_fade_end = 0;
    Restart("timeline 0\nmcontainer 0\nMAFadeIn 0 0.5 1\nMASoundCall 0 4\n");
    Frame();
    Frame();
    // Two frames, at 0.00 and 0.25, have passed and only the fade is logged; the sound follows in
    // the frame at 0.50, after the flag is set.
    EXPECT_EQ(smetest::g_calls.size(), 1u);
    smetest::g_fade_end = 1;
    Frame();
    EXPECT_EQ(smetest::g_calls.back(), "CallSE 4 @0.50");
}

TEST_F(MapActions, GroupDisplayPassesAnyNonzeroAsShown) {
    // Groups outside 0 to 99 are passed on; the map scene ignores them.
    Start("timeline 0\nmcontainer 0\nMAGroupDisp 0 3 2\nMAGroupDisp 0 4 0\nMAGroupDisp 0 100 1\nMAGroupDisp 0 -1 1\n");
    EXPECT_FALSE(Frame());
    // The 2 given for group 3 arrives as 1, while the group numbers 100 and -1 arrive unchanged.
    EXPECT_EQ(smetest::g_calls, (Calls{"Group 3 1", "Group 4 0", "Group 100 1", "Group -1 1"}));
}

TEST(MapActionFactory, AWaitNeedsAMapContainerAFadeAnyAndDefaultsHold) {
    const int blocks = zuMemBlockCount();
    SME::UnitActionContainer* u = NR::ZuMallocNew<SME::UnitActionContainer>(0);
    SME::ActionArgData args[5];
    // The same container and arguments serve both factories, so the null results below come from
    // the wait's demand for a map container, not from the argument type.
    args[0].type = SME::ARG_REAL;
    EXPECT_EQ(SMEMAWaitCreate(u, args), nullptr);
    EXPECT_EQ(SMEMAWaitCreate(nullptr, args), nullptr);
    EXPECT_EQ(SMEMAWaitCreateDefault(u), nullptr);
    SME::ActionData* f = SMEMAFadeOutCreate(u, args);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetType(), 8);
    EXPECT_TRUE(SMEMAFadeOutDestroy(f));
    // Only this type differs from the call that succeeded above: an int where the fade-out takes
    // its real time is refused.
    args[0].type = SME::ARG_INT;
    EXPECT_EQ(SMEMAFadeOutCreate(u, args), nullptr);
    SME::ActionData* d = SMEMAFade3dOutCreateDefault(nullptr);
    EXPECT_EQ(d->GetType(), 10);
    EXPECT_FLOAT_EQ(d->Arg(0)->d.r, 1.0f);
    EXPECT_EQ(d->Arg(4)->d.i, 1);
    EXPECT_EQ(d->Arg(5), nullptr);
    EXPECT_TRUE(d->IsNeedWait());
    EXPECT_TRUE(SMEMAFade3dOutDestroy(d));
    // A wait is not cancelable by the engine, yet a direct cancel ends it.
    SME::MapActionContainer* m = NR::ZuMallocNew<SME::MapActionContainer>();
    SME::ActionData* w = SMEMAWaitCreateDefault(m);
    ASSERT_NE(w, nullptr);
    w->Init(0.0f, 0.0f);
    EXPECT_FALSE(w->IsCancelable());
    EXPECT_TRUE(w->Cancel());
    EXPECT_TRUE(w->IsEnd());
    EXPECT_TRUE(SMEMAWaitDestroy(w));
    // ZuMallocNew builds the object in zu memory, so it is torn down by an explicit destructor
    // call and zuFree rather than delete.
    m->~MapActionContainer();
    zuFree(m);
    u->~UnitActionContainer();
    zuFree(u);
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

TEST(SoundVolume, PercentScalesTo127Truncated) {
    // 150 * 127 / 100 is 190.5 and gives 190; 50 gives 63 from 63.5. The large negative case gives
    // -1090883711.04, cut towards zero, although its product with 127 does not fit in 32 bits.
    // Results outside the int range stop at INT_MAX or INT_MIN.
    const std::pair<int, int> cases[] = {{100, 127}, {150, 190}, {50, 63}, {1, 1}, {0, 0},
                                       {-858963552, -1090883711}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}};
    for (auto [in, want] : cases) EXPECT_EQ(SME::SoundVolumeScale(in), want) << in;
}

using SoundActions = MapActions;

TEST_F(SoundActions, InstantActionsCallOnceAndNeverHoldTheNext) {
    Start(
        "unit 0 0 0 0 1 0 -1\ntimeline 0\nmcontainer 0\nucontainer 0 0\n"
        "MABgmStart 0 12\nMABgmReserve 0 13\nMASoundCall 0 1\nMASoundStop 0 2\nMASoundCallSP 0 3\n"
        "MASoundStopSP 0 4\nMASoundReserve 0 5\nMASoundReserveSP 0 6\n"
        "UASoundCall 0 0 7\nUASoundStop 0 0 8\nUASoundCallSP 0 0 9\nUASoundStopSP 0 0 10\n");
    // All twelve actions finish in a single frame, in container order: the map's eight, then the
    // unit's four. The SP forms make the same calls as the plain ones.
    EXPECT_FALSE(Frame());
    EXPECT_EQ(smetest::g_calls,
              (Calls{"ChangeBGM 12 0.5 @0.00", "ReserveBGM 13 @0.00", "CallSE 1 @0.00", "StopSE 2 @0.00",
                     "CallSE 3 @0.00", "StopSE 4 @0.00", "ReserveSE 5 @0.00", "ReserveSE 6 @0.00", "CallSE 7 @0.00",
                     "StopSE 8 @0.00", "CallSE 9 @0.00", "StopSE 10 @0.00"}));
}

// Each timed action, then a call that shows when the next action starts;
// frames count until the event has nothing more to play.
TEST_F(SoundActions, TimedActionsHoldTheNextOnlyWhenTheyWait) {
    struct Case {
        const char* action;
        const char* call;
        const char* next;   // the next action's start
        int frames;
    };
    // With quarter-second frames, a time of 2.0 ends in frame 9 (2.0 / 0.25 + 1) and 3.0 in frame
    // 13. The wait flag is the last argument; with a time of 0.0 even a waiting action is over in
    // frame 1. For the environment sound, 5 starts a map sound and 0 fades it out.
    const Case cases[] = {
        {"MASoundFadeOut 0 3 2.0 0", "FadeOutSE 3 2.0 @0.00", "CallSE 4 @0.00", 1},
        {"MASoundFadeOut 0 3 2.0 1", "FadeOutSE 3 2.0 @0.00", "CallSE 4 @2.00", 9},
        {"MASoundFadeOutSP 0 3 2.0 1", "FadeOutSE 3 2.0 @0.00", "CallSE 4 @2.00", 9},
        {"MABgmStop 0 0.0 1", "StopBGM 0.0 @0.00", "CallSE 4 @0.00", 1},
        {"MABgmStop 0 1.0 0", "StopBGM 1.0 @0.00", "CallSE 4 @0.00", 1},
        {"MABgmStop 0 1.0 1", "StopBGM 1.0 @0.00", "CallSE 4 @1.00", 5},
        // A volume change holds its container for its time even when it does not wait.
        {"MASoundChangeVolume 0 3 150 3.0 0", "Volume 3 190 @0.00", "CallSE 4 @0.00", 13},
        {"MASoundChangeVolumeSP 0 3 50 1.0 1", "Volume 3 63 @0.00", "CallSE 4 @1.00", 5},
        {"MAEnvironmentSound 0 5 1.0 1", "CallMapSE 1", "CallSE 4 @1.00", 5},
        {"MAEnvironmentSound 0 0 2.0 0", "FadeOutMapSE 1 2.0 @0.00", "CallSE 4 @0.00", 1},
    };
    for (const Case& c : cases) {
        Restart(std::string("timeline 0\nmcontainer 0\n") + c.action + "\nMASoundCall 0 4\n");
        EXPECT_EQ(PlayOut(), c.frames) << c.action;
        EXPECT_EQ(smetest::g_calls, (Calls{c.call, c.next})) << c.action;
    }
    // The unit form of the fade-out.
    Restart("unit 0 0 0 0 1 0 -1\ntimeline 0\nucontainer 0 0\nUASoundFadeOut 0 0 3 0.5 1\nUASoundCall 0 0 4\n");
    EXPECT_EQ(PlayOut(), 3);
    EXPECT_EQ(smetest::g_calls, (Calls{"FadeOutSE 3 0.5 @0.00", "CallSE 4 @0.50"}));
}

TEST(SoundActionFactory, UnitFormsNeedAUnitContainerDefaultsHold) {
    const int blocks = zuMemBlockCount();
    SME::ActionArgData args[4];
    EXPECT_EQ(SMEUASoundCallCreate(nullptr, args), nullptr);
    SME::MapActionContainer* m = NR::ZuMallocNew<SME::MapActionContainer>();
    // A map container is refused just as a null one is, while the MA factories below accept null.
    EXPECT_EQ(SMEUASoundFadeOutCreateDefault(m), nullptr);
    SME::ActionData* v = SMEMASoundChangeVolumeCreateDefault(nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Arg(1)->d.i, 100);
    EXPECT_FLOAT_EQ(v->Arg(2)->d.r, 1.0f);
    EXPECT_EQ(v->Arg(3)->d.i, 0);
    EXPECT_FALSE(v->IsCancelable());
    EXPECT_TRUE(SMEMASoundChangeVolumeDestroy(v));
    SME::ActionData* s = SMEMASoundFadeOutSPCreateDefault(nullptr);
    EXPECT_EQ(s->GetType(), 57);
    EXPECT_FLOAT_EQ(s->Arg(1)->d.r, 1.0f);
    EXPECT_TRUE(SMEMASoundFadeOutSPDestroy(s));
    // Argument 1 is the time, the 1.0 in "MAEnvironmentSound 0 5 1.0 1", so it has to be real
    // before the factory accepts the set.
    args[1].type = SME::ARG_REAL;
    SME::ActionData* e = SMEMAEnvironmentSoundCreate(nullptr, args);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetType(), 64);
    EXPECT_TRUE(SMEMAEnvironmentSoundDestroy(e));
    m->~MapActionContainer();
    zuFree(m);
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

}  // namespace
