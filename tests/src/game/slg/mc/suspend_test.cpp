// The suspend and resume step on host cards: the cancel paths, a resume
// without a card, a suspend written and marked, a resume that rewrites the
// save as used so that it cannot be resumed twice, the screen picture's
// luminance, the overlay after a resume, requests the busy card layer does
// not take, and a card that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "src/game/mc/g_mc_msg.h"
#include "src/game/slg/mc/slg_mc_step.h"
#include "src/game/slg/slg_game.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_task.h"
#include "tests/src/game/slg/mc/step_fixture.h"
#include "tests/support/mc_fixture.h"
#include "zu/sys/zu_memory.h"

void _translate_CT32_to_monochrome(unsigned char* dst, unsigned int* src);
void _capture_screnn_shot_end();
int _callback_draw_overlap(void* image);
void _regist_overlap(float sec);

namespace {

constexpr u16 DOWN = 0x4000;
const std::string SUSPEND = "DERAZI-68417+99/DERAZI-68417+99";

int Resume() { return SlgMcStepSuspendResumeMain(0); }
int Suspend() { return SlgMcStepSuspendResumeMain(1); }

class SuspendStep : public CardStepTest {
protected:
    bool passed(int step) const { return std::find(steps_.begin(), steps_.end(), step) != steps_.end(); }
    void TearDown() override {
        // The overlay a resume leaves behind ends with the test.
        gTaskDel(2, 9, _callback_draw_overlap, SlgMcSuspendDataGet()->image);
        CardStepTest::TearDown();
    }
};

}  // namespace

TEST_F(SuspendStep, CancelAtThePortsFadesOnlyOnResume) {
    ASSERT_TRUE(RunTo(Suspend, 4));
    Frame(Suspend, 0, false, true);
    EXPECT_EQ(RunOut(Suspend), 1);
    EXPECT_EQ(fakes.reset_disabled, 0);
    EXPECT_EQ(fakes.fadeouts, 0);

    steps_.clear();
    ASSERT_TRUE(RunTo(Resume, 4));
    Frame(Resume, 0, false, true);
    EXPECT_EQ(RunOut(Resume), 1);
    EXPECT_EQ(fakes.fadeouts, 1);
}

TEST_F(SuspendStep, ResumeWithoutACardOrASaveShowsItsNotice) {
    for (const bool card : {false, true}) {
        steps_.clear();
        ASSERT_TRUE(RunTo(Resume, 4));
        if (!card) Frame(Resume, DOWN);   // slot 2 holds no card
        Frame(Resume, 0, true);
        ASSERT_TRUE(RunTo(Resume, 32));
        EXPECT_EQ(passed(19) || passed(31), !card);
        Frame(Resume, 0, true);   // the notice closes; the ports again
        ASSERT_TRUE(RunTo(Resume, 4));
        Frame(Resume, 0, false, true);
        EXPECT_EQ(RunOut(Resume), 1);
    }
}

TEST_F(SuspendStep, ACardDirectoryTheHostWillNotOpenCannotBeAccessed) {
    DenyCardDirectory(0);
    for (Step step : {Resume, Suspend}) {
        steps_.clear();
        fakes.messages.clear();
        ASSERT_TRUE(RunTo(step, 4));
        Frame(step, 0, true);
        ASSERT_TRUE(RunTo(step, 32));
        EXPECT_TRUE(Shown(SLG_MC_MSG_SL_MENU_CANNOT_ACCESS));
        EXPECT_FALSE(Shown(G_MC_MSG_SL_MENU_NOCARD_MENU_NOCARD)) << "never the notice of a missing card";
        Frame(step, 0, true);
        ASSERT_TRUE(RunTo(step, 4));
        Frame(step, 0, false, true);
        EXPECT_EQ(RunOut(step), 1);
    }
}

TEST_F(SuspendStep, SuspendWritesTheLiveImageAndAResumeIsOnlyOnce) {
    SlgMcSuspendFileType* live = SlgMcSuspendDataGet();
    std::memset(live->image, 0x5A, sizeof live->image);
    ASSERT_TRUE(RunTo(Suspend, 4));
    // No capture was drawn: the picture is black, not what the image held.
    EXPECT_EQ(std::count(live->image, live->image + sizeof live->image, 0), static_cast<long>(sizeof live->image));
    Frame(Suspend, 0, true);
    ASSERT_TRUE(RunTo(Suspend, 10));   // no suspend save yet: only the confirmation
    Frame(Suspend, 0, true);           // the cursor starts on Yes
    ASSERT_TRUE(RunTo(Suspend, 33));
    Frame(Suspend, 0, true);
    EXPECT_EQ(RunOut(Suspend), 2);
    std::string file = mctest::read_file(Host(0, SUSPEND));
    ASSERT_EQ(file.size(), sizeof(SlgMcSuspendFileType));

    // Resume: the summary, Yes, then the card copy is marked as resumed.
    std::memset(live, 0, sizeof *live);
    steps_.clear();
    ASSERT_TRUE(RunTo(Resume, 4));
    Frame(Resume, 0, true);
    ASSERT_TRUE(RunTo(Resume, 15));
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(live) + 32, file.data() + 32, file.size() - 32), 0);
    while (StepNow() == 15) Frame(Resume, 0, true);
    ASSERT_TRUE(RunTo(Resume, 33));
    Frame(Resume, 0, true);
    EXPECT_EQ(RunOut(Resume), 2);
    file = mctest::read_file(Host(0, SUSPEND));
    SlgMcSuspendFileType* copy = static_cast<SlgMcSuspendFileType*>(zuMalloc(sizeof(SlgMcSuspendFileType)));
    std::memcpy(copy, file.data(), sizeof *copy);
    EXPECT_EQ(copy->savedata.system.is_reloaded, 1);
    zuFree(copy);
    // The overlay of the resumed picture is running.
    EXPECT_EQ(gTaskCheck(2, 9, _callback_draw_overlap, live->image), GTASK_CHK_FOUND);
    EXPECT_EQ(fakes.clut[255], 0x80E1FFFFu) << "the summary drew the picture in sepia";

    steps_.clear();
    ASSERT_TRUE(RunTo(Resume, 4));
    Frame(Resume, 0, true);
    ASSERT_TRUE(RunTo(Resume, 32));
    EXPECT_TRUE(passed(21)) << "a resumed save cannot be resumed again";
    EXPECT_FALSE(passed(15));
    Frame(Resume, 0, true);
    ASSERT_TRUE(RunTo(Resume, 4));
    Frame(Resume, 0, false, true);
    EXPECT_EQ(RunOut(Resume), 1);
}

TEST(SuspendPicture, LuminanceOfCapturedPixels) {
    struct Case {
        unsigned int rgba;
        unsigned char want;
    };
    const Case cases[] = {{0x80FFFFFF, 254}, {0x800000FF, 75}, {0x80FF0000, 28}, {0x00000000, 0}};
    std::vector<unsigned int> src(320 * 224);
    std::vector<unsigned char> dst(320 * 224);
    for (size_t i = 0; i < src.size(); i++) src[i] = cases[i % 4].rgba;
    _translate_CT32_to_monochrome(dst.data(), src.data());
    for (size_t i = 0; i < 8; i++) EXPECT_EQ(dst[i], cases[i % 4].want) << i;
    EXPECT_EQ(dst.back(), cases[(src.size() - 1) % 4].want);
}

TEST_F(SuspendStep, OverlayIsOpaqueUntilTheBattleRunsThenFadesOverThreeSeconds) {
    gSetDT(0.5f);
    SlgGame_SetResumeWait(1);
    SlgGame_SetMode(0);
    _regist_overlap(3.0f);
    unsigned char* image = SlgMcSuspendDataGet()->image;
    for (int i = 0; i < 10; i++) ASSERT_EQ(_callback_draw_overlap(image), 0);
    SlgGame_SetMode(1);
    // 3 s at 0.5 s a frame: five more frames drawn, the sixth ends it.
    for (int i = 0; i < 5; i++) ASSERT_EQ(_callback_draw_overlap(image), 0) << i;
    EXPECT_EQ(SlgGame_IsResumeWait(), 1);
    EXPECT_EQ(_callback_draw_overlap(image), 1);
    EXPECT_EQ(SlgGame_IsResumeWait(), 0);
    SlgGame_SetMode(0);
}

TEST_F(SuspendStep, RequestsTheCardLayerDoesNotTakeAreAskedAgain) {
    // Resume: the search, the load and the rewrite that marks the save used
    // are each refused twice before they are taken.
    mk::SaveOptions saved;
    saved.suspend = true;
    saved.seed = 6;
    PutSave(0, saved);
    SlgMcSuspendFileType* live = SlgMcSuspendDataGet();
    std::memset(live, 0, sizeof *live);
    ASSERT_TRUE(RunTo(Resume, 4));
    fakes.refuse_search = fakes.refuse_load = 2;
    Frame(Resume, 0, true);
    ASSERT_TRUE(RunTo(Resume, 15, 100));
    EXPECT_EQ(fakes.refuse_search + fakes.refuse_load, 0);
    // The battle block and the picture (the restore settles the game
    // state's settings) are the card's.
    const std::vector<uint8_t> file = mk::SaveDataFile(saved);
    const size_t battle = sizeof(SlgMcFileType);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(live) + battle, file.data() + battle, file.size() - battle), 0)
        << "the card's save was resumed";
    fakes.refuse_write = 2;
    while (StepNow() == 15) Frame(Resume, 0, true);
    ASSERT_TRUE(RunTo(Resume, 33));
    EXPECT_EQ(fakes.refuse_write, 0);
    Frame(Resume, 0, true);
    EXPECT_EQ(RunOut(Resume), 2);
    const std::string now = mctest::read_file(Host(0, SUSPEND));
    ASSERT_EQ(now.size(), sizeof(SlgMcSuspendFileType));
    auto* copy = static_cast<SlgMcSuspendFileType*>(zuMalloc(sizeof(SlgMcSuspendFileType)));
    std::memcpy(copy, now.data(), sizeof *copy);
    EXPECT_EQ(copy->savedata.system.is_reloaded, 1) << "the success notice came after the rewrite";
    zuFree(copy);

    // Suspend onto a card without a suspend save: the search that lists the
    // new directory is refused too.
    std::filesystem::remove_all(Host(0, "DERAZI-68417+99"));
    steps_.clear();
    ASSERT_TRUE(RunTo(Suspend, 4));
    Frame(Suspend, 0, true);
    ASSERT_TRUE(RunTo(Suspend, 10));
    Frame(Suspend, 0, true);
    ASSERT_TRUE(RunTo(Suspend, 12));
    fakes.refuse_search = 2;
    ASSERT_TRUE(RunTo(Suspend, 33, 100));
    EXPECT_EQ(fakes.refuse_search, 0);
    Frame(Suspend, 0, true);
    EXPECT_EQ(RunOut(Suspend), 2);
}
