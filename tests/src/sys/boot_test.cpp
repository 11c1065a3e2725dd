// The boot cycle with its later layers intercepted: the order of the calls,
// the first-pass steps, the soft reset, the drains and the heap between cycles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "boot_traced.h"
#include "platform/cdvd/cd_clock.h"
#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_sif.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_regs.h"
#include "platform/sound/sd_remote.h"
#include "src/sys/s_main.h"
#include "src/sys/s_memory.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_vsync.h"
#include "zu/sys/zu_memory.h"

namespace {

std::vector<std::string> trace;
void record(const char* name) { trace.emplace_back(name); }

// Behaviour of the intercepted stand-ins, set by each test.
int sound_busy_passes;       // Sd_CheckResetPermit reports work this many times
bool disc_busy;              // zuCdCheckBusy never clears
std::vector<u_int> disc_polls;
int frames_before_reset = -1;  // gMain asks for a soft reset after this many calls
int gmain_calls;
bool hold_cause_1;           // gMain keeps reset-disable cause 1 set
u16 pad_power[16];

int count(const std::string& name) { return static_cast<int>(std::count(trace.begin(), trace.end(), name)); }

std::vector<std::string> only(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& t : trace)
        if (std::find(names.begin(), names.end(), t) != names.end()) out.push_back(t);
    return out;
}


}  // namespace

#define DEFINE_WRAP(mangled, name)                \
    extern "C" void __real_##mangled();           \
    extern "C" void __wrap_##mangled() {          \
        record(#name);                            \
        __real_##mangled();                       \
    }
BOOT_TRACED_VOID(DEFINE_WRAP)

#define DEFINE_INT_WRAP(mangled, name)            \
    extern "C" int __real_##mangled();            \
    extern "C" int __wrap_##mangled() {           \
        record(#name);                            \
        return __real_##mangled();                \
    }
DEFINE_INT_WRAP(_Z15Sd_Init_EESoundv, Sd_Init_EESound)
DEFINE_INT_WRAP(_Z11Sd_MainFuncv, Sd_MainFunc)

extern "C" int __real__Z19Sd_CheckResetPermitv();
// The boot, the demo and the title end at once and start a new game: these
// tests are about the loop around them.
extern "C" int __wrap__Z9gGameLogov() { return 1; }
extern "C" int __wrap__Z9gGameDemov() { return 1; }
extern "C" int __wrap__Z10gGameTitlev() { return 2; }

extern "C" int __wrap__Z19Sd_CheckResetPermitv() {
    record("Sd_CheckResetPermit");
    if (sound_busy_passes > 0) {
        sound_busy_passes--;
        return 1;
    }
    return __real__Z19Sd_CheckResetPermitv();
}

extern "C" int __real__Z13zuCdCheckBusyv();
extern "C" int __wrap__Z13zuCdCheckBusyv() {
    disc_polls.push_back(VSyncGetCount());
    return disc_busy ? 1 : __real__Z13zuCdCheckBusyv();
}

extern "C" int __real__Z5gMainv();
extern "C" int __wrap__Z5gMainv() {
    gmain_calls++;
    if (hold_cause_1) SetResetDisableBy(1, gmain_calls < 10 ? 1 : 0);
    if (frames_before_reset >= 0 && gmain_calls >= frames_before_reset) SoftResetSetFlag(1);
    // The game's blocks and slots must not outlive the cycle.
    if (gmain_calls == 1) {
        zuMalloc(1000);
        MemoryAlloc(MEMORY_LOADING, 64);
    }
    return __real__Z5gMainv();
}

extern "C" void __real__Z8zuMcInitii(int, int);
extern "C" void __wrap__Z8zuMcInitii(int a, int b) {
    record("zuMcInit");
    __real__Z8zuMcInitii(a, b);
}

extern "C" u16* __real__Z10zuPadPoweri(int);
extern "C" u16* __wrap__Z10zuPadPoweri(int n) { return n == 0 ? pad_power : __real__Z10zuPadPoweri(n); }

class Boot : public ::testing::Test {
protected:
    void SetUp() override {
        trace.clear();
        sound_busy_passes = 0;
        disc_busy = false;
        disc_polls.clear();
        frames_before_reset = -1;
        gmain_calls = 0;
        hold_cause_1 = false;
        std::fill(std::begin(pad_power), std::end(pad_power), 0);
        // No pixel is checked here: nothing is drawn or recorded.
        GsDrawSetEnabled(false);
        GsRecordSetEnabled(false);
    }
    void TearDown() override {
        GsDrawSetEnabled(true);
        GsRecordSetEnabled(true);
    }
};

TEST_F(Boot, TwoCyclesRunFirstPassStepsOnceAndLeaveTheHeapEmpty) {
    const std::vector<std::string> init_order = {
        "zuInitHeap", "VSyncCallbackInit", "MiscInit", "ResetFuncInit", "gInitCameraContext", "zuGraphicInit",
        // The disc layer brings up the host device itself before Init does.
        "zuGifInit", "zuVif0Init", "Sd_Init_EESound", "zuHdInit", "zuHdInit", "zuMcInit", "gPadInit", "MemoryInit", "DataInit",
        "TexInit", "DarInit", "BufInit", "TaskInit", "StepInit", "gInitRefreshRate", "gDataLoadInit", "gExecInit",
        "gDrawInit", "_gl4zu_init", "GFontDataLoad"};
    const std::vector<std::string> tini_order = {
        "gSoundStopAll", "ResetFuncTini", "GFontDataFree", "gDrawQuit", "gExecQuit", "gDataLoadQuit",
        "gOverlayUnloadAll", "TaskQuit", "BufQuit", "DataTini", "DarQuit", "TexQuit", "MemoryTini", "MiscTini",
        "VSyncCallbackQuit", "zuFreeAll"};
    const std::vector<std::string> frame_order = {
        "gSetDF", "Sd_MainFunc", "gPadCheck", "TaskStart", "gDrawAll", "zuMcServer", "gDataLoadExec", "StepDo",
        "gExecAll", "TaskPause", "gDataFreeExec", "TaskStart", "zuGraphicSwapDoubleBuffer", "zuGraphicWaitVSync",
        "TaskPause"};

    int clock_reads = EeCdClockReads();
    // The first pass is the process's first Init: another test may have run one.
    const bool first_pass = clock_reads == 0;
    for (int cycle = 0; cycle < 2; cycle++) {
        trace.clear();
        gmain_calls = 0;
        frames_before_reset = 3;
        Init();
        EXPECT_EQ(only(init_order), cycle == 0 && first_pass ? init_order : [&] {
            std::vector<std::string> later;
            for (const std::string& s : init_order)
                if (s != "Sd_Init_EESound" && s != "zuHdInit" && s != "zuMcInit") later.push_back(s);
            return later;
        }());
        EXPECT_EQ(ResetDisabled(), 1) << "cause 0 is set from the start";
        trace.clear();
        MainLoop();
        // 60 frames of pad settling, one frame clearing cause 0, then gMain:
        // it asks for the reset from its third call on, but the game's
        // start-up sets cause 0 again until play begins (start-up over three
        // calls while the battle's resident data loads, boot, demo, title,
        // then play's first frame clears it); the next loop head leaves.
        EXPECT_EQ(gmain_calls, 7);
        EXPECT_EQ(count("gExecAll"), 68);
        std::vector<std::string> first_frame(trace.begin(), trace.begin() + 1);
        EXPECT_EQ(first_frame[0], "zuGraphicWaitOddField");
        EXPECT_EQ(std::vector<std::string>(trace.begin() + 1, trace.begin() + 1 + frame_order.size()), frame_order);
        EXPECT_EQ(ResetDisabledBy(0), 1) << "leaving the loop sets cause 0 again";
        EXPECT_GT(zuMemBlockCount(), 0);
        trace.clear();
        Tini();
        EXPECT_EQ(only(tini_order), tini_order);
        EXPECT_EQ(zuMemBlockCount(), 0);
        EXPECT_EQ(zuMemSize(), 0);
        EXPECT_EQ(MemoryNAllocated(), 0);
    }
    EXPECT_EQ(EeCdClockReads() - clock_reads, clock_reads == 0 ? 1 : 0) << "the clock seeds the first pass only";
    EXPECT_EQ(EeSdRemoteInitCount(), 1);
}

TEST_F(Boot, ResetFlagWaitsWhileACauseIsSet) {
    Init();
    // The flag is raised from gMain's first call on, but cause 1 stays set
    // until its tenth call: the loop goes on until then.
    frames_before_reset = 1;
    hold_cause_1 = true;
    MainLoop();
    EXPECT_EQ(gmain_calls, 10);
    Tini();
}

TEST_F(Boot, ResetButtonsMustAllReachTheHoldTime) {
    Init();
    SetResetDisableBy(0, 0);
    pad_power[2] = pad_power[3] = pad_power[8] = pad_power[11] = 60;
    EXPECT_EQ(CheckReset(), 0);
    pad_power[2] = pad_power[3] = pad_power[8] = 61;
    EXPECT_EQ(CheckReset(), 0);
    pad_power[11] = 61;
    EXPECT_EQ(CheckReset(), 1);
    SetResetDisableBy(3, 1);
    EXPECT_EQ(CheckReset(), 0);
    Tini();
}

TEST_F(Boot, SoundDrainEndsFivePassesAfterWorkStops) {
    Init();
    sound_busy_passes = 7;
    u_int before = VSyncGetCount();
    trace.clear();
    Tini();
    // Seven busy passes; the counter restarts at each, so four quiet passes follow.
    EXPECT_EQ(count("Sd_CheckResetPermit"), 11);
    EXPECT_EQ(count("Sd_MainFunc"), 11);
    EXPECT_GE(VSyncGetCount() - before, 11u);
}

TEST_F(Boot, DiscDrainGivesUpAfter1201Vsyncs) {
    Init();
    disc_busy = true;
    Tini();
    ASSERT_GE(disc_polls.size(), 2u);
    EXPECT_EQ(disc_polls.back() - disc_polls.front(), 1201u);
    EXPECT_EQ(zuMemBlockCount(), 0) << "the shutdown went on";
}
