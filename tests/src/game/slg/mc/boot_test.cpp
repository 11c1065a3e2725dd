// The boot-time card check: its verdict over the slots' contents and free
// space, the warnings and their answers, the title's preselection, a card
// that cannot be read, and a search the busy card layer does not take.
#include <gtest/gtest.h>

#include "platform/mc/libmc.h"
#include "src/game/slg/mc/slg_mc_boot.h"
#include "src/game/slg/mc/slg_mc_step.h"
#include "tests/src/game/slg/mc/step_fixture.h"
#include "tests/support/host_disk.h"

namespace {

using SlgMcBoot::SlgMcBootCardInfo;

int BootStep() { return SlgMcStepBootMain(); }

class BootCheck : public CardStepTest {};

}  // namespace

TEST(BootVerdict, RoomForTheSuspendSaveIsReservedFirst) {
    constexpr int SAVE = 100, SUSPEND = 300;
    const SlgMcBootCardInfo none = {0, 0, 0, -1};
    struct {
        const char* what;
        SlgMcBootCardInfo a, b;
        SlgMcBoot::CheckResult want;
    } cases[] = {
        {"a game save and room for the suspend save", {1, 1, 0, 0}, {1, 0, 0, SUSPEND}, SlgMcBoot::OK},
        {"exactly room for both", {1, 0, 0, SAVE + SUSPEND}, none, SlgMcBoot::OK},
        {"one KB short of both", {1, 0, 0, SAVE + SUSPEND - 1}, none, SlgMcBoot::FewCapacityBoth},
        {"a suspend save, no room for a game save", {1, 0, 1, SAVE - 1}, none, SlgMcBoot::FewCapacitySave},
        {"a game save, no room for the suspend save", {1, 1, 0, SUSPEND - 1}, none, SlgMcBoot::FewCapacitySuspend},
        {"no card", none, none, SlgMcBoot::NoCard},
        {"an unformatted card holds both", none, {1, 1, 1, 0}, SlgMcBoot::OK},
        {"room split over two cards", {1, 0, 0, SAVE}, {1, 0, 0, SUSPEND}, SlgMcBoot::OK},
    };
    for (auto& c : cases) {
        const SlgMcBootCardInfo cards[2] = {c.a, c.b};
        EXPECT_EQ(SlgMcBoot::Verdict(cards, SAVE, SUSPEND), c.want) << c.what;
    }
}

TEST_F(BootCheck, NoCardWarnsAndNoChecksAgain) {
    McHostPullCard(0);
    ASSERT_TRUE(RunTo(BootStep, 10));
    EXPECT_EQ(fakes.selections.back(), 2) << "nothing saved: New game";
    EXPECT_EQ(fakes.reset_disabled, 1);
    Frame(BootStep, 0, true);   // No (the cursor starts there)
    ASSERT_TRUE(RunTo(BootStep, 10)) << "checked again";
    Frame(BootStep, 0x1000);
    Frame(BootStep, 0, true);
    EXPECT_EQ(RunOut(BootStep), 2) << "Yes begins anyway";
    EXPECT_EQ(fakes.reset_disabled, 0);
}

TEST_F(BootCheck, SavesPassSilentlyAndTheNewestKindIsPreselected) {
    // The suspend save alone, plenty of room: no question, Continue.
    mk::SaveOptions suspend;
    suspend.suspend = true;
    PutSave(0, suspend);
    EXPECT_EQ(RunOut(BootStep), 2);
    EXPECT_EQ(fakes.selections.back(), 3);
    for (int s : steps_) EXPECT_NE(s, 10);

    // A game save of the same time: the game save, found first, is the
    // most recent: Load.
    mk::SaveOptions save;
    save.id = 4;
    PutSave(0, save);
    EXPECT_EQ(RunOut(BootStep), 2);
    EXPECT_EQ(fakes.selections.back(), 4);
}

TEST_F(BootCheck, AnUnformattedCardPassesWithoutAWarning) {
    ASSERT_EQ(McHostUnformat(0), 0);
    EXPECT_EQ(RunOut(BootStep), 2);
    for (int s : steps_) EXPECT_NE(s, 10);
}

TEST_F(BootCheck, ACardThatCannotBeReadIsThereAndTheSavesItListsArePreselected) {
    // Its directory refused: a card of unknown contents, as an unformatted
    // one; its index refused: its saves are listed, with unknown times, and
    // the newest kind found is still preselected. No question either way:
    // the load and save screens say what cannot be done.
    mk::SaveOptions save;
    save.id = 4;
    PutSave(0, save);
    struct Case {
        const char* what;
        bool directory;   // the slot directory refused, or the index
        int selection;
    } cases[] = {{"slot directory", true, 2}, {"index", false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        steps_.clear();
        fakes.selections.clear();
        if (c.directory) {
            DenyCardDirectory(0);
        } else {
            HostDiskDenyFile(".mccard");
            McHostReset();   // as at the start of a run: the card is read again
        }
        EXPECT_EQ(RunOut(BootStep), 2);
        for (int s : steps_) EXPECT_NE(s, 10) << "no question";
        ASSERT_FALSE(fakes.selections.empty());
        EXPECT_EQ(fakes.selections.back(), c.selection);
        HostDiskReset();
    }
}

TEST_F(BootCheck, ASearchTheCardLayerDoesNotTakeIsAskedAgain) {
    mk::SaveOptions save;
    save.id = 4;
    PutSave(0, save);
    fakes.refuse_search = 2;
    EXPECT_EQ(RunOut(BootStep), 2);
    EXPECT_EQ(fakes.refuse_search, 0);
    for (int s : steps_) EXPECT_NE(s, 10) << "no question: the card and its save were found";
    EXPECT_EQ(fakes.selections.back(), 4);
}
