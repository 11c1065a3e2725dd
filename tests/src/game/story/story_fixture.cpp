/*
 * Boots the system on a disc written to the temp directory and drives it frame by frame with one
 * screen function standing where gMain would run. StoryBoot comes first; StoryRun then clears the
 * event log, restarts the game clock and takes the heap count that StoryExpectReleased compares
 * with later. The __wrap_ functions at the end are where the frame loop reaches the screen and
 * where calls to tasks, streams, movies and pen positions are logged. They share the global story
 * record and the file's own clock and running flag.
 */
#include "tests/src/game/story/story_fixture.h"


#include "platform/cdvd/cd_host_dirs.h"
#include "platform/cdvd/cd_packfile.h"
#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_draw.h"
#include "platform/pad/libpad.h"
#include "src/sys/s_pad.h"
#include "src/game/g_ctrl2d.h"
#include "src/game/g_draw.h"
#include "src/game/g_event.h"
#include "src/game/g_event_load.h"
#include "src/game/g_exec.h"
#include "src/game/g_flag.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/game/sys/g_task.h"
#include "src/movie/movie_mpeg.h"
#include "src/sound/sound_main.h"
#include "src/sys/s_main.h"
#include "src/sys/s_step.h"
#include "src/sys/s_task.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/story_builder.h"
#include "zu/cd/zu_filesect.h"
#include "zu/graph/zu_graphic.h"
#include "tests/support/main_frame.h"
#include "zu/mc/zu_mc.h"
#include "zu/sys/zu_memory.h"

StoryRecord story;

namespace {

// Stamped on each event. It is advanced after a frame, so an event carries the time at which its
// frame began, and it keeps its last value when a run ends.
double seconds;
// True only inside StoryRun's loop. Draw task events are logged under it; stream, movie and pen
// events are logged at any time.
bool running;
int blocks_before;
constexpr int PAL_START_MODE = 4;

void note(const char* what, void* func, int a, int b, void* data = nullptr) {
    story.events.push_back({what, func, a, b, seconds, data});
}

void frame() { TestMainFrame(); }

}  // namespace

void* StoryFn(int (*f)(void*)) { return reinterpret_cast<void*>(f); }

void StoryBoot(bool pal, bool demo_disc) {
    GsDrawSetEnabled(false);
    std::string dir = testing::TempDir() + (demo_disc ? "demo_disc" : "story_disc");
    std::string error;
    // A disc is only read: one of each per run of the program is enough.
    static bool written[2] = {};
    if (!written[demo_disc]) {
        if (demo_disc) {
            // The demo map's hit element is built in the engine heap.
            zuInitHeap();
            ASSERT_TRUE(mk::WriteDemoDisc(dir, error)) << error;
        } else {
            std::vector<std::pair<int, CdPackEntry>> files;
            ASSERT_TRUE(mk::BuildStoryFiles(files, error)) << error;
            ASSERT_TRUE(CdPackWriteTestDisc(dir, error, files)) << error;
        }
        // A failed ASSERT returns before this line, so the next boot tries to write the disc
        // again.
        written[demo_disc] = true;
    }
    ASSERT_TRUE(CdPackLoadTable(dir, error)) << error;
    CdHostSetDiscDir(dir);
    // The file sectors are the table's, taken again for a disc that differs
    // from the one an earlier suite used.
    zuCdFileSectInit();
    if (pal) zuGraphicSetStartMode(PAL_START_MODE);
    PadQuit();
    PadHostReset();
    Init();
    PadScript script;
    ASSERT_TRUE(PadScriptParse("0 0 plug analog\n", script, error)) << error;
    PadHostSetScript(script, EeVblankCount());
    zuGraphicWaitOddField();
    TaskSetAcceptFlag(1);
    // The main machine's controller wait, then play's own services.
    story.screen = nullptr;
    // With no screen set, the wrapped gMain returns 0 without doing anything during these frames.
    for (int i = 0; i < 70; i++) frame();
    gFlagInit();
    gEventInit();
    gEventSubInit();
}

// Takes the services down in the reverse order of StoryBoot, then puts the start mode, the clock
// and drawing back, since a PAL boot would otherwise leak into the next suite.
void StoryShutdown() {
    gEventSubQuit();
    gEventQuit();
    gFlagQuit();
    TaskSetAcceptFlag(0);
    Tini();
    PadQuit();
    PadHostReset();
    zuGraphicSetStartMode(0);
    EeClockSetPal(false);
    GsDrawSetEnabled(true);
}

double StorySeconds() { return seconds; }

// Each pass calls on_frame, runs a frame, adds the frame time and then looks at the result. While
// story.dt is 0 the clock stands still, and only a nonzero result ends the loop.
int StoryRun(int (*screen)(), double max_sec, const std::vector<std::pair<double, const char*>>& presses) {
    story.events.clear();
    story.result = 0;
    seconds = 0.0;
    // Counted before the screen's first step, so whatever the screen allocates and keeps shows up
    // as a difference.
    blocks_before = zuMemBlockCount();
    StepInit();
    story.screen = screen;
    // Presses become a pad script from now, at the rate of the blanks to come.
    std::string text = "0 0 plug analog\n";
    for (const auto& [sec, button] : presses) {
        // Rounds to the nearest blank: 3.0 s gives 180 at 59.94 Hz (179.82 + 0.5, cut) and 150 at
        // 50 Hz. The release follows four blanks later, at 184 or 154. The script counts blanks
        // while the loop adds up gGetDT(), so a forced story.dt can move the two apart.
        const long vb = static_cast<long>(sec * gGetRefreshRate() + 0.5);
        text += std::to_string(vb) + " 0 hold " + button + "\n";
        text += std::to_string(vb + 4) + " 0 release " + button + "\n";
    }
    PadScript script;
    std::string error;
    // EXPECT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(PadScriptParse(text, script, error)) << error;
    PadHostSetScript(script, EeVblankCount());
    running = true;
    while (seconds < max_sec) {
        if (story.on_frame) story.on_frame(seconds);
        frame();
        seconds += gGetDT();
        if (story.result) break;
    }
    running = false;
    // Cleared before the extra frames, which would otherwise call the finished screen again and
    // overwrite story.result.
    story.screen = nullptr;
    // Files are freed at the end of the frame that asks; give it two more.
    frame();
    frame();
    return story.result;
}

// Runs nothing for zero or a negative n. Neither on_frame nor the game clock takes part.
void StoryFrames(int n) {
    while (n-- > 0) frame();
}

// A null func matches any task. The pointer goes into story.events, so it is good only until
// another event is logged or the next run clears the list.
const StoryEvent* StoryFirst(const std::string& what, void* func) {
    for (const StoryEvent& e : story.events)
        if (e.what == what && (!func || e.func == func)) return &e;
    return nullptr;
}

const StoryEvent* StoryLast(const std::string& what, void* func) {
    const StoryEvent* last = nullptr;
    for (const StoryEvent& e : story.events)
        if (e.what == what && (!func || e.func == func)) last = &e;
    return last;
}

std::vector<int> StoryStreams(int ch) {
    std::vector<int> v;
    for (const StoryEvent& e : story.events)
        if (e.what == "standby" && e.a == ch) v.push_back(e.b);
    return v;
}

// Asks the task list about each logged add instead of pairing adds with "del" events, because a
// task can also leave the list by finishing. Call it after a StoryRun, once the caller has freed
// what it loaded itself, or the block count will differ.
void StoryExpectReleased() {
    for (const StoryEvent& e : story.events) {
        if (e.what != "add") continue;
        EXPECT_EQ(gTaskCheck(TID_2D, e.a, reinterpret_cast<int (*)(void*)>(e.func), e.data), GTASK_CHK_NOT_FOUND)
            << "a draw task added at " << e.sec << " s is still registered";
    }
    EXPECT_EQ(MovieGetDarID(), 0u) << "the movie is still there";
    EXPECT_EQ(zuMemBlockCount(), blocks_before) << "engine heap blocks left";
}

// The linker's wrap option sends calls of gMain here under its mangled name. The real gMain is not
// called, and the screen's result goes to story.result, not to the caller.
extern "C" int __wrap__Z5gMainv() {
    if (!story.screen) return 0;
    story.result = story.screen();
    return 0;
}

typedef int (*TaskFunc)(void*);
extern "C" int __real__Z8gTaskAddiiPFiPvES_(int, int, TaskFunc, void*);
// Logged before the real call and whatever it returns, so a refused add is in the list too.
extern "C" int __wrap__Z8gTaskAddiiPFiPvES_(int id, int level, TaskFunc f, void* data) {
    if (running && id == TID_2D) note("add", reinterpret_cast<void*>(f), level, 0, data);
    return __real__Z8gTaskAddiiPFiPvES_(id, level, f, data);
}
extern "C" int __real__Z8gTaskDeliiPFiPvES_(int, int, TaskFunc, void*);
// Logged after the real call, and only when the task was in fact removed.
extern "C" int __wrap__Z8gTaskDeliiPFiPvES_(int id, int level, TaskFunc f, void* data) {
    const int r = __real__Z8gTaskDeliiPFiPvES_(id, level, f, data);
    if (running && id == TID_2D && r == GTASK_NOERROR) note("del", reinterpret_cast<void*>(f), level, 0, data);
    return r;
}
extern "C" void __real__Z19gSoundStreamStandbyii(int, int);
extern "C" void __wrap__Z19gSoundStreamStandbyii(int ch, int id) {
    note("standby", nullptr, ch, id);
    __real__Z19gSoundStreamStandbyii(ch, id);
}
extern "C" void __real__Z17gSoundStreamStarti(int);
extern "C" void __wrap__Z17gSoundStreamStarti(int ch) {
    note("start", nullptr, ch, 0);
    __real__Z17gSoundStreamStarti(ch);
}
extern "C" void __real__Z18MovieCreateByDarIDi(int);
extern "C" void __wrap__Z18MovieCreateByDarIDi(int id) {
    note("movie", nullptr, id, 0);
    __real__Z18MovieCreateByDarIDi(id);
}
extern "C" void __real__Z31GCtrl2DSingleSetObjectOffsetPosP16GCtrl2DSingleObjii(GCtrl2DSingleObj*, int, int);
extern "C" void __wrap__Z31GCtrl2DSingleSetObjectOffsetPosP16GCtrl2DSingleObjii(GCtrl2DSingleObj* o, int x, int y) {
    note("pen", nullptr, x, y);
    __real__Z31GCtrl2DSingleSetObjectOffsetPosP16GCtrl2DSingleObjii(o, x, y);
}
extern "C" float __real__Z6gGetDTv();
// Zero counts as a forced frame time; only a negative story.dt gives the real one.
extern "C" float __wrap__Z6gGetDTv() { return story.dt >= 0.0f ? story.dt : __real__Z6gGetDTv(); }
