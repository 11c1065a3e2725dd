/*
 * Boots the system from a demo disc, steps it on virtual time and intercepts chosen game
 * functions, so a test can watch and steer the boot and the modes. The `__wrap_` functions stand
 * in for the game's own by the linker's --wrap option. Many log an event in the shared `flow`;
 * some then pass the call to the `__real_` function, others answer from the queues and fields a
 * test has set. A run goes FlowMakeDisc, FlowStart, frames, FlowStop.
 */
#include "tests/src/game/boot/flow_fixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <set>

#include "platform/cdvd/cd_host_dirs.h"
#include "platform/cdvd/cd_packfile.h"
#include "platform/ee/ee_kernel.h"
#include "platform/pad/libpad.h"
#include "src/game/g_2d.h"
#include "src/game/g_draw.h"
#include "src/game/g_main.h"
#include "src/game/g_exec.h"
#include "src/game/g_title.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/sound/sound_main.h"
#include "src/sys/s_main.h"
#include "src/sys/s_pad.h"
#include "src/sys/s_step.h"
#include "src/sys/s_task.h"
#include "zu/graph/zu_graphic.h"
#include "tests/support/main_frame.h"
#include "tools/lib/pss_builder.h"
#include "zu/mc/zu_mc.h"

FlowScript flow;

namespace {
// The blank count at the last FlowStart. It stays 0 in tests that never call FlowStart, so their
// event times count from the start of the clock.
uint32_t origin;
// The game's clock: its video mode stays NTSC, so its frame time counts
// 59.94 blanks a second whichever rate the blanks come at.
constexpr double rate = 59.94;
// Each answer is used once and the last one is not repeated: {0, 2} gives 0, 2, then 1 from there
// on.
int answer(std::deque<int>& q) {
    if (q.empty()) return 1;
    int r = q.front();
    q.pop_front();
    return r;
}
void note(const char* what, void* func, int value) { flow.events.push_back({what, func, value, FlowSeconds()}); }
}  // namespace

// On the PAL clock 50 blanks, one second of real display, read as 50 / 59.94 = 0.83 s.
double FlowSeconds() { return (EeVblankCount() - origin) / rate; }

void FlowMakeDisc(const std::string& name, int movie_frames) {
    std::string dir = testing::TempDir() + name;
    std::string error;
    // The demo disc is only read: each is written once per run of the
    // program; its movie file is written again.
    static std::set<std::string> written;
    if (!written.count(name)) {
        ASSERT_TRUE(CdPackWriteTestDisc(dir, error)) << error;
        written.insert(name);
    }
    std::string movie_dir = dir + "/MOVIE";
    mkdir(movie_dir.c_str(), 0755);
    // Removed first, so that -1 frames leaves no movie even when an earlier call wrote one.
    std::remove((movie_dir + "/OP001E.PSS").c_str());
    if (movie_frames >= 0) {
        std::FILE* f = std::fopen((movie_dir + "/OP001E.PSS").c_str(), "wb");
        ASSERT_TRUE(f);
        mk::MovieDesc desc;
        desc.w = 64;
        desc.h = 32;
        desc.pictures = movie_frames;
        const mk::PssAudioDesc audio[2] = {{1, 440}, {0, 0}};
        const mk::Bytes b = mk::PssBuild(desc, audio);
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
    }
    // Done on every call, also for a disc already written, because another disc may have been
    // selected since.
    ASSERT_TRUE(CdPackLoadTable(dir, error)) << error;
    CdHostSetDiscDir(dir);
}

// The origin is taken after Init, so a script's times and the event times count from the same
// blank and leave Init out. Only the events are cleared: answers and refusals a test put into
// `flow` beforehand stay in force for the run.
void FlowStart(bool pal, const std::string& pad_script) {
    EeClockSetPal(pal);
    PadQuit();
    PadHostReset();
    Init();
    PadScript script;
    std::string error;
    ASSERT_TRUE(PadScriptParse(pad_script, script, error)) << error;
    origin = EeVblankCount();
    PadHostSetScript(script, origin);
    flow.events.clear();
    zuGraphicWaitOddField();
    TaskSetAcceptFlag(1);
}

// The recorded events stay readable after the stop, and the clock goes back to NTSC for the next
// test.
void FlowStop() {
    TaskSetAcceptFlag(0);
    Tini();
    PadQuit();
    PadHostReset();
    EeClockSetPal(false);
}

void FlowFrame() { TestMainFrame(); }

// When it does play the boot it ends by resetting `flow`, so a test sets its answers after this
// call, not before.
void FlowBootOnce() {
    if (gGameLogoIsBooted()) return;
    FlowStart(false, "0 0 plug analog\n");
    ASSERT_TRUE(FlowRunUntil([] { return FlowCount("add", reinterpret_cast<void*>(gScreenModeSelectDraw)) > 0; }, 5.0));
    PadScript script;
    std::string error;
    ASSERT_TRUE(PadScriptParse("0 0 plug analog\n30 0 hold cross\n34 0 release cross\n", script, error)) << error;
    // The lines count from the current blank: cross goes down 30 / 59.94 = 0.5 s after the page
    // has come up.
    PadHostSetScript(script, EeVblankCount());
    ASSERT_TRUE(FlowRunUntil([] { return gGameLogoIsBooted() != 0; }, 30.0));
    FlowStop();
    flow = FlowScript{};
}

double FlowFirst(const std::string& what, void* func, int from) {
    for (size_t i = static_cast<size_t>(from); i < flow.events.size(); i++)
        if (flow.events[i].what == what && (!func || flow.events[i].func == func)) return flow.events[i].sec;
    return -1.0;
}

int FlowValue(const std::string& what) {
    // A recorded value of -1 looks the same as no event; FlowCount tells them apart.
    for (const FlowEvent& e : flow.events)
        if (e.what == what) return e.value;
    return -1;
}

int FlowCount(const std::string& what, void* func) {
    int n = 0;
    for (const FlowEvent& e : flow.events)
        if (e.what == what && (!func || e.func == func)) n++;
    return n;
}

typedef int (*TaskFunc)(void*);
// --wrap works on symbol names, so these are the mangled C++ names, and extern "C" keeps them from
// being mangled again. Changing a wrapped function's parameter types changes its symbol, and the
// names here must follow.
extern "C" int __real__Z8gTaskAddiiPFiPvES_(int, int, TaskFunc, void*);
extern "C" int __wrap__Z8gTaskAddiiPFiPvES_(int id, int level, TaskFunc f, void* data) {
    note("add", reinterpret_cast<void*>(f), level);
    return __real__Z8gTaskAddiiPFiPvES_(id, level, f, data);
}
extern "C" int __real__Z8gTaskDeliiPFiPvES_(int, int, TaskFunc, void*);
extern "C" int __wrap__Z8gTaskDeliiPFiPvES_(int id, int level, TaskFunc f, void* data) {
    note("del", reinterpret_cast<void*>(f), level);
    return __real__Z8gTaskDeliiPFiPvES_(id, level, f, data);
}
extern "C" int __wrap__Z17SlgMcStepBootMainv() { return note("card", nullptr, 0), 1; }
// The new game's options menu has tests of its own: here the player leaves
// it at once.
extern "C" int __wrap__Z14SlgMenu_Optionv() { return note("option", nullptr, 0), 1; }
extern "C" int __wrap__Z20SlgMcStepInheritMainv() {
    // An empty queue means 2 here, not 1: a new game goes on with 2 and is abandoned with 1.
    int r = flow.inherit.empty() ? 2 : answer(flow.inherit);
    return note("inherit", nullptr, r), r;
}
extern "C" int __wrap__Z26SlgMcStepSuspendResumeMaini(int) {
    int r = answer(flow.resume);
    return note("resume", nullptr, r), r;
}
extern "C" int __wrap__Z21SlgMcStepSaveLoadMainiii(int mode, int, int) {
    int r = answer(flow.saveload);
    return note(mode == 0 ? "load" : "save", nullptr, r), r;
}
extern "C" void __real__Z26gGraphicModeSetDisplayTypei(int);
extern "C" void __wrap__Z26gGraphicModeSetDisplayTypei(int t) {
    note("display", nullptr, t);
    __real__Z26gGraphicModeSetDisplayTypei(t);
}
extern "C" int __real__Z7PssMaini(int);
extern "C" int __wrap__Z7PssMaini(int mode) {
    // Noted before the movie plays, so the value tells whether tasks ran on entry; "movie end"
    // follows once the real call has returned.
    note("movie start", nullptr, TaskIsRunning());
    int r = __real__Z7PssMaini(mode);
    note("movie end", nullptr, r);
    return r;
}
extern "C" void __real__Z17gEventLoadEventIDi(int);
extern "C" void __wrap__Z17gEventLoadEventIDi(int id) {
    note("event", nullptr, id);
    __real__Z17gEventLoadEventIDi(id);
}
// The event flow stays out: what an event requests is its own tests' matter.
extern "C" int __wrap__Z11gEventChecki(int run) {
    note("event check", nullptr, run);
    return flow.event_check_result;
}
extern "C" int __wrap__Z9gGameOverv() { return answer(flow.gameover); }
extern "C" int __wrap__Z18gPrologueNarrationv() { return ++flow.prologue, 1; }
extern "C" int __wrap__Z13gChapterTitlev() { return ++flow.chapter, 1; }
extern "C" int __wrap__Z18gEpilogueNarrationv() { return ++flow.epilogue, 1; }
extern "C" int __real__Z12SlgMain_Execv();
extern "C" int __wrap__Z12SlgMain_Execv() {
    // An empty script runs the real battle. With {0, 0, 1} two calls go on, and the third requests
    // GMODE_QUIT and returns 1.
    if (flow.slg_exec.empty()) return __real__Z12SlgMain_Execv();
    // A scripted battle that ends has asked to quit, as its closing event would.
    const int r = answer(flow.slg_exec);
    if (r) gGameModeChange(GMODE_QUIT);
    return r;
}
extern "C" void __wrap__Z17SlgMain_DataLoad2v() { flow.data_load2++; }
extern "C" void __real__Z26gGameTitleInitialSelectioni(int);
extern "C" void __wrap__Z26gGameTitleInitialSelectioni(int mode) {
    flow.title_selection = mode;
    __real__Z26gGameTitleInitialSelectioni(mode);
}
extern "C" int __real__Z9gDataLoadiij(int, int, u_int);
extern "C" int __wrap__Z9gDataLoadiij(int kind, int pri, u_int file) {
    // With three refusals the first three requests for the file get 0 and leave no event; the
    // fourth reaches the real queue.
    if (file == flow.refused_file && flow.refusals > 0) return --flow.refusals, 0;
    const int r = __real__Z9gDataLoadiij(kind, pri, file);
    if (r) note("load", nullptr, static_cast<int>(file));
    return r;
}
extern "C" int __real__Z14gDataIsLoadingv();
extern "C" int __wrap__Z14gDataIsLoadingv() { return flow.loading >= 0 ? flow.loading : __real__Z14gDataIsLoadingv(); }
extern "C" float __real__Z6gGetDTv();
extern "C" float __wrap__Z6gGetDTv() { return flow.dt >= 0.0f ? flow.dt : __real__Z6gGetDTv(); }
extern "C" int __wrap__Z20gEventDataGetMovieIDi(int) { return flow.event_movie; }
extern "C" void __real__Z20gObject2d_MakePacketP10OBJECT2D_WP13sceVif1Packet(OBJECT2D_W*, sceVif1Packet*);
extern "C" void __wrap__Z20gObject2d_MakePacketP10OBJECT2D_WP13sceVif1Packet(OBJECT2D_W* obj, sceVif1Packet* pk) {
    if (obj && obj->tinfo.tex_id == 17914) flow.skip_marks++;
    __real__Z20gObject2d_MakePacketP10OBJECT2D_WP13sceVif1Packet(obj, pk);
}
