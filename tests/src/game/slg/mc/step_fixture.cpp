/*
 * Runs the memory card steps frame by frame against a card kept in a temporary host directory. The
 * linker sends the steps' calls to their neighbours to the __wrap_ functions here, which answer
 * from the global fakes or note the call in it; the message and card functions also pass on to
 * their __real_ originals. SetUp must build the scene, the step counters and the card before the
 * first step runs. Frame then feeds the pad through fakes, calls the step, tracks its counter and
 * runs the draw tasks and the card layer; RunTo and RunOut repeat it.
 */
#include "tests/src/game/slg/mc/step_fixture.h"

#include <algorithm>
#include <filesystem>

#include "platform/ee/ee_kernel.h"
#include "platform/mc/libmc.h"
#include "platform/mc/mc_host_dirs.h"
#include "src/game/slg/mc/slg_mc_step.h"
#include "src/sys/s_step.h"
#include "tests/support/host_disk.h"
#include "tests/support/wrap_real.h"
#include "zu/mc/zu_mc.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

StepFakes fakes;

extern "C" {
// A load is reported as taken and never in progress, so a step that polls gDataIsLoading has
// nothing to wait for.
int __wrap__Z9gDataLoadiij(int, int, u_int) { return 1; }
int __wrap__Z14gDataIsLoadingv() { return 0; }
int __wrap__Z9gDataFreej(u_int) { return 1; }
void __wrap__Z19zuGraphicFadeinTimef(float) {}
void __wrap__Z20zuGraphicFadeoutTimefiiii(float, int, int, int, int) { fakes.fadeouts++; }
// The sepia pass queues its table's release on the DMA task thread, which
// these tests do not run: only the table is kept.
void __wrap__Z24gRcConvertColorFromAlphaPFvPjPvES0_mj(void (*func)(u_int*, void*), void* data, u_long, u_int) {
    // Called at once, so data only has to live as long as the caller's own call.
    func(fakes.clut, data);
}
int __wrap__Z21zuGraphicIsFadeoutEndv() { return 1; }
void __wrap__Z10gSoundMutei(int) {}
void __wrap__Z12gSoundSECalli(int no) { fakes.sounds.push_back(no); }
// Flags other than 2048 read as 0. The chapter is cut to a byte, so 300 would read as 44.
u_char __wrap__Z13gFlagGetValuej(u_int id) { return id == 2048 ? static_cast<u_char>(fakes.chapter) : 0; }
void __wrap__Z17SetResetDisableByii(int, int flag) { fakes.reset_disabled = flag; }
void __wrap__Z26gGameTitleInitialSelectioni(int mode) { fakes.selections.push_back(mode); }
// The comma counts the call first and then returns the scripted answer.
int __wrap__Z18SlgMcRestoreStatusv() { return fakes.restores++, fakes.restore_answer; }
void __wrap__Z21SlgMcSetCurrentStatusi(int) { fakes.set_current++; }
SlgMcFileType* __wrap__Z12SlgMcDataGetv() { return fakes.live; }
u16 __wrap__Z8gPadPushi(int) { return fakes.push; }
int __wrap__Z9gPadPushFii(int, int func) { return func == 0 ? fakes.decide : func == 1 ? fakes.cancel : 0; }
// The same bits as gPadPush, so a direction is seen whether a screen reads pushes or repeats.
u16 __wrap__Z10gPadRepeati(int) { return fakes.push; }
int __wrap__Z21gMessageSetDarAddressii(int, int) { return 0; }
char* __real__Z9GMcMsgGeti(int id);
char* __wrap__Z9GMcMsgGeti(int id) {
    // Noted before the real lookup, so the screens still draw the real text while Shown can search
    // the ids.
    fakes.messages.push_back(id);
    return __real__Z9GMcMsgGeti(id);
}
int __real__Z10zuMcGetDirPKc9zuPadSlotP10zuMcResultj(const char*, zuPadSlot, zuMcResult*, u_int);
int __real__Z9zuMcLoad3PKcS0_9zuPadSlotP10zuMcResultPvii(const char*, const char*, zuPadSlot, zuMcResult*, void*, int,
                                                          int);
int __real__Z8zuMcSaveP8zuMcFile9zuPadSlotP10zuMcResultj(zuMcFile*, zuPadSlot, zuMcResult*, u_int);
int __wrap__Z10zuMcGetDirPKc9zuPadSlotP10zuMcResultj(const char* name, zuPadSlot slot, zuMcResult* result,
                                                      u_int ignore) {
    // Each refusal uses up one count and leaves result untouched. With refuse_search at 2, two
    // calls return 0 and the third reaches the card layer, so a test can check for 0 to prove that
    // the step asked again.
    if (fakes.refuse_search > 0) return fakes.refuse_search--, 0;
    return __real__Z10zuMcGetDirPKc9zuPadSlotP10zuMcResultj(name, slot, result, ignore);
}
int __wrap__Z9zuMcLoad3PKcS0_9zuPadSlotP10zuMcResultPvii(const char* dir, const char* file, zuPadSlot slot,
                                                          zuMcResult* result, void* to, int offset, int size) {
    if (fakes.refuse_load > 0) return fakes.refuse_load--, 0;
    return __real__Z9zuMcLoad3PKcS0_9zuPadSlotP10zuMcResultPvii(dir, file, slot, result, to, offset, size);
}
int __wrap__Z8zuMcSaveP8zuMcFile9zuPadSlotP10zuMcResultj(zuMcFile* file, zuPadSlot slot, zuMcResult* result,
                                                          u_int ignore) {
    if (fakes.refuse_write > 0) return fakes.refuse_write--, 0;
    return __real__Z8zuMcSaveP8zuMcFile9zuPadSlotP10zuMcResultj(file, slot, result, ignore);
}

// The replacements above do not call these originals; they are declared so that TEST_WRAP_REAL can
// name them.
int __real__Z9gDataLoadiij(int, int, u_int);
int __real__Z14gDataIsLoadingv();
int __real__Z9gDataFreej(u_int);
void __real__Z19zuGraphicFadeinTimef(float);
void __real__Z24gRcConvertColorFromAlphaPFvPjPvES0_mj(void (*)(u_int*, void*), void*, u_long, u_int);
void __real__Z20zuGraphicFadeoutTimefiiii(float, int, int, int, int);
int __real__Z21zuGraphicIsFadeoutEndv();
void __real__Z10gSoundMutei(int);
void __real__Z12gSoundSECalli(int);
u_char __real__Z13gFlagGetValuej(u_int);
void __real__Z17SetResetDisableByii(int, int);
void __real__Z26gGameTitleInitialSelectioni(int);
int __real__Z18SlgMcRestoreStatusv();
void __real__Z21SlgMcSetCurrentStatusi(int);
SlgMcFileType* __real__Z12SlgMcDataGetv();
u16 __real__Z8gPadPushi(int);
int __real__Z9gPadPushFii(int, int);
u16 __real__Z10gPadRepeati(int);
int __real__Z21gMessageSetDarAddressii(int, int);
}
TEST_WRAP_REAL(__real__Z9gDataLoadiij);
TEST_WRAP_REAL(__real__Z14gDataIsLoadingv);
TEST_WRAP_REAL(__real__Z9gDataFreej);
TEST_WRAP_REAL(__real__Z19zuGraphicFadeinTimef);
TEST_WRAP_REAL(__real__Z24gRcConvertColorFromAlphaPFvPjPvES0_mj);
TEST_WRAP_REAL(__real__Z20zuGraphicFadeoutTimefiiii);
TEST_WRAP_REAL(__real__Z21zuGraphicIsFadeoutEndv);
TEST_WRAP_REAL(__real__Z10gSoundMutei);
TEST_WRAP_REAL(__real__Z12gSoundSECalli);
TEST_WRAP_REAL(__real__Z13gFlagGetValuej);
TEST_WRAP_REAL(__real__Z17SetResetDisableByii);
TEST_WRAP_REAL(__real__Z26gGameTitleInitialSelectioni);
TEST_WRAP_REAL(__real__Z18SlgMcRestoreStatusv);
TEST_WRAP_REAL(__real__Z21SlgMcSetCurrentStatusi);
TEST_WRAP_REAL(__real__Z12SlgMcDataGetv);
TEST_WRAP_REAL(__real__Z8gPadPushi);
TEST_WRAP_REAL(__real__Z9gPadPushFii);
TEST_WRAP_REAL(__real__Z10gPadRepeati);
TEST_WRAP_REAL(__real__Z21gMessageSetDarAddressii);
TEST_WRAP_REAL(__real__Z9GMcMsgGeti);
TEST_WRAP_REAL(__real__Z10zuMcGetDirPKc9zuPadSlotP10zuMcResultj);
TEST_WRAP_REAL(__real__Z9zuMcLoad3PKcS0_9zuPadSlotP10zuMcResultPvii);
TEST_WRAP_REAL(__real__Z8zuMcSaveP8zuMcFile9zuPadSlotP10zuMcResultj);

// Fixing the arguments gives each step the plain int() shape that Frame, RunTo and RunOut take.
int SaveStep() { return SlgMcStepSaveLoadMain(1, 0, 0); }
int LoadStep() { return SlgMcStepSaveLoadMain(0, 0, 0); }
// The movie background needs the display's drawing pipeline, which the
// fixture does not start: these run with the fade only.
int TitleLoadStep() { return SlgMcStepSaveLoadMain(0, 0, 1); }
int ClearSaveStep() { return SlgMcStepSaveLoadMain(2, 0, 1); }

void CardStepTest::SetUp() {
    MenuTest::SetUp();
    // This must come before live is allocated, since the assignment sets every field back to its
    // default, live included.
    fakes = StepFakes{};
    fakes.live = static_cast<SlgMcFileType*>(zuCalloc(1, sizeof(SlgMcFileType)));
    auto* scene = static_cast<zuScene*>(zuCalloc(1, sizeof(zuScene)));
    zuInitSceneContext(scene);
    scene->width = 640;
    scene->height = 448;
    zuSetSceneContext(scene);
    scene_ = scene;
    StepInit();

    char tmpl[] = "/tmp/mc_step_XXXXXX";
    // mkdtemp writes the final name over the X's, so tmpl has to be a writable array and not a
    // pointer to a literal.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    tmp_ = tmpl;
    card_[0] = tmp_ + "/card0";
    card_[1] = tmp_ + "/card1";   // missing: no card in slot 2
    // Only slot 0 gets a directory, and it has to exist before McHostFormat runs on it.
    std::filesystem::create_directory(card_[0]);
    McHostSetSlotDir(0, card_[0]);
    McHostSetSlotDir(1, card_[1]);
    McHostReset();
    ASSERT_EQ(McHostFormat(0), 0);
    zuMcInit(2, 0);
    // One server pass per vertical blank until the start-up work is done, so that a test's first
    // request meets an idle card layer.
    do {
        zuMcServer();
        const uint32_t v = EeVblankCount();
        while (EeVblankCount() == v) EeSpin();
    } while (zuMcBusy());
}

void CardStepTest::TearDown() {
    HostDiskReset();
    // The card layer is stopped and the slots are unset before the directories under them are
    // removed.
    zuMcQuit();
    McHostReset();
    McHostSetSlotDir(0, "");
    McHostSetSlotDir(1, "");
    std::filesystem::remove_all(tmp_);
    // The context is cleared before the scene is freed, so it never points at freed memory.
    zuSetSceneContext(nullptr);
    zuFree(scene_);
    zuFree(fakes.live);
    MenuTest::TearDown();
}

void CardStepTest::DenyCardDirectory(int slot) {
    HostDiskDenyDirectory(card_[slot]);
    McHostReset();
}

bool CardStepTest::Shown(int message) {
    // Searches all ids since the list was last cleared, not just those of the current screen.
    // Clear fakes.messages first to ask about one run.
    return std::find(fakes.messages.begin(), fakes.messages.end(), message) != fakes.messages.end();
}

int CardStepTest::StepNow() {
    // The two level calls must stay paired, or the caller's counter would be left on the wrong
    // level.
    StepLowerLevel();
    const int v = StepValue();
    StepUpperLevel();
    return v;
}

int CardStepTest::Frame(Step step, u16 push, bool decide, bool cancel) {
    // The pad is set just for the call of the step and cleared before the draw tasks run, so one
    // press cannot be taken twice.
    fakes.push = push;
    fakes.decide = decide;
    fakes.cancel = cancel;
    last_result_ = step();
    fakes.push = 0;
    fakes.decide = fakes.cancel = false;
    if (last_result_) {
        // The caller moves its own step on, which clears the levels below.
        StepSetValue(StepValue() + 1);
        // -1 marks the end of a run. Calls that leave the counter at 0, 0, 4, 4 and then end are
        // stored as 0, 4, -1. Only the value left after a call is seen, not one passed within it.
        steps_.push_back(-1);
    } else if (steps_.empty() || steps_.back() != StepNow()) {
        steps_.push_back(StepNow());
    }
    // The screens draw and the card layer works after the step, so a request made in this frame is
    // served before the step is called again.
    Frames(1);
    zuMcServer();
    const uint32_t v = EeVblankCount();
    while (EeVblankCount() == v) EeSpin();
    return last_result_;
}

bool CardStepTest::RunTo(Step step, int value, int limit) {
    for (int i = 0; i < limit; i++) {
        // An ending step counts as a miss; its result stays in last_result_. At least one frame
        // runs before the counter is compared, even if it already holds value.
        if (Frame(step)) return false;
        if (StepNow() == value) return true;
    }
    return false;
}

int CardStepTest::RunOut(Step step, int limit) {
    for (int i = 0; i < limit; i++)
        if (int r = Frame(step)) return r;
    return 0;
}

void CardStepTest::PutSave(int slot, const mk::SaveOptions& save) {
    std::string error;
    // A failed assertion returns from this helper only: the calling test is marked as failed but
    // goes on.
    ASSERT_TRUE(mk::SaveWriteCard(card_[slot], save, error)) << error;
}
