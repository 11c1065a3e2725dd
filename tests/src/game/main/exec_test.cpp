// The order of the game update's calls, with and without the pause, and of
// its start and end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/game/g_exec.h"
#include "src/sys/s_main.h"
#include "src/sys/s_step.h"

namespace {

// Off outside the test bodies, so calls made by Init(), Tini() and the clean-up leave no entries
// in the trace.
bool tracing;
std::vector<std::string> trace;

void record(const char* name) {
    if (tracing) trace.push_back(name);
}

}  // namespace

// Relies on the linker's wrap option: calls to the symbol land in __wrap_, and __real_ reaches the
// real function. The linker knows only mangled names, hence the two arguments. The name is
// recorded before the real call, so anything traced inside it comes after it.
#define TRACE_VOID(mangled, name)                 \
    extern "C" void __real_##mangled();           \
    extern "C" void __wrap_##mangled() {          \
        record(#name);                            \
        __real_##mangled();                       \
    }
TRACE_VOID(_Z15gNowLoadingDrawv, gNowLoadingDraw)
TRACE_VOID(_Z26EfctControlWorkEarlyUpdatev, EfctControlWorkEarlyUpdate)
TRACE_VOID(_Z16gApplyClearColorv, gApplyClearColor)
TRACE_VOID(_Z17SCExecFunctionAllv, SCExecFunctionAll)
TRACE_VOID(_Z13gMapSkyUpdatev, gMapSkyUpdate)
TRACE_VOID(_Z15SCExecDeleteAllv, SCExecDeleteAll)
TRACE_VOID(_Z13gEyeAnimeExecv, gEyeAnimeExec)
TRACE_VOID(_Z10gClothExecv, gClothExec)
TRACE_VOID(_Z22SCAnimeMatrixUpdateAllv, SCAnimeMatrixUpdateAll)
TRACE_VOID(_Z21EfctControlWorkUpdatev, EfctControlWorkUpdate)
TRACE_VOID(_Z10gSoundExecv, gSoundExec)
TRACE_VOID(_Z10gClothInitv, gClothInit)
TRACE_VOID(_Z13gEyeAnimeInitv, gEyeAnimeInit)
TRACE_VOID(_Z10gSoundInitv, gSoundInit)
TRACE_VOID(_Z15gNowLoadingInitv, gNowLoadingInit)
TRACE_VOID(_Z15gNowLoadingQuitv, gNowLoadingQuit)
TRACE_VOID(_Z10gSoundQuitv, gSoundQuit)
TRACE_VOID(_Z13gEyeAnimeQuitv, gEyeAnimeQuit)
TRACE_VOID(_Z10gClothQuitv, gClothQuit)

extern "C" void __real__Z14EeDmaCtrlWritej(uint32_t);
// Written out by hand because it takes an argument, which goes into the trace too: a different
// value written to the register fails the order test as well.
extern "C" void __wrap__Z14EeDmaCtrlWritej(uint32_t v) {
    record(("D_CTRL " + std::to_string(v)).c_str());
    __real__Z14EeDmaCtrlWritej(v);
}

namespace {

class Exec : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Init(); }
    static void TearDownTestSuite() { Tini(); }
    void SetUp() override {
        trace.clear();
        tracing = true;
    }
    void TearDown() override {
        // Tracing stops first, then the pause is lifted so that it cannot leak into the next test.
        tracing = false;
        gExecStart();
    }
};

TEST_F(Exec, UpdateOrderAndPause) {
    const std::vector<std::string> running = {
        "gNowLoadingDraw", "EfctControlWorkEarlyUpdate", "D_CTRL 3",     "gApplyClearColor",
        "SCExecFunctionAll", "gMapSkyUpdate",            "SCExecDeleteAll", "gEyeAnimeExec",
        "gClothExec",      "SCAnimeMatrixUpdateAll",     "EfctControlWorkUpdate", "gSoundExec",
    };
    StepDo();
    gExecAll();
    EXPECT_EQ(trace, running);

    gExecPause();
    EXPECT_EQ(gExecIsPaused(), 1);
    trace.clear();
    gExecAll();
    // The pause drops the six calls from SCExecFunctionAll to SCAnimeMatrixUpdateAll. Loading
    // display, effects and sound keep running, in the same order as before.
    const std::vector<std::string> paused = {"gNowLoadingDraw", "EfctControlWorkEarlyUpdate", "D_CTRL 3",
                                             "gApplyClearColor", "EfctControlWorkUpdate", "gSoundExec"};
    EXPECT_EQ(trace, paused);
    gExecStart();
    EXPECT_EQ(gExecIsPaused(), 0);
}

TEST_F(Exec, StartAndEndOrder) {
    // Pausing first gives the check below something to prove, since gExecInit() has to clear it.
    gExecPause();
    gExecInit();
    EXPECT_EQ(gExecIsPaused(), 0) << "the start clears the pause";
    gExecQuit();
    // The end mirrors the start: what was started last is ended first.
    const std::vector<std::string> want = {"gClothInit",      "gEyeAnimeInit", "gSoundInit",    "gNowLoadingInit",
                                           "gNowLoadingQuit", "gSoundQuit",    "gEyeAnimeQuit", "gClothQuit"};
    EXPECT_EQ(trace, want);
    tracing = false;
    // Starts the update again, untraced, so that later tests and Tini() do not run on a state that
    // has been ended.
    gExecInit();
}

}  // namespace
