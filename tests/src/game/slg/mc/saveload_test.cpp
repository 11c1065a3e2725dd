// The save and load step on host cards: the port choice, the save list, a
// write into an empty slot at once and into a used one only after Yes, the
// load of a checked file after its confirmation and 30 frames, the cleared
// game's save, the notices of a missing or pulled card or a full host disk,
// requests the busy card layer does not take, and a save or a card that
// cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/mc/libmc.h"
#include "src/game/mc/g_mc2_file.h"
#include "src/game/mc/g_mc_msg.h"
#include "tests/src/game/slg/mc/step_fixture.h"
#include "tests/support/host_disk.h"
#include "tests/support/mc_fixture.h"

namespace {

constexpr u16 UP = 0x1000, DOWN = 0x4000;
const std::string SLOT00 = "DERAZI-68417-00/DERAZI-68417-00";

class SaveLoadStep : public CardStepTest {
protected:
    bool passed(int step) const { return std::find(steps_.begin(), steps_.end(), step) != steps_.end(); }
    // From the start to the list of the card in MEMORY CARD slot 1.
    void OpenList(Step step) {
        ASSERT_TRUE(RunTo(step, 3));
        Frame(step, 0, true);
        ASSERT_TRUE(RunTo(step, 9));
    }
    // Saves in slots 00 and 01 of the card in slot 1; the second's options.
    mk::SaveOptions PutTwoSaves() {
        mk::SaveOptions first, second;
        second.id = 1;
        second.seed = 8;
        PutSave(0, first);
        PutSave(0, second);
        return second;
    }
    void FillLive(int seed) {
        auto* p = reinterpret_cast<unsigned char*>(fakes.live);
        for (size_t i = 0; i < sizeof(SlgMcFileType); i++) p[i] = static_cast<unsigned char>(i * 3 + seed);
    }
    std::string LiveBody() const {
        return std::string(reinterpret_cast<const char*>(fakes.live) + 32, sizeof(SlgMcFileType) - 32);
    }
    // From the list: loads the slot under the cursor (Yes to the question)
    // and checks that the game now holds `save`'s data file.
    void LoadChosen(const mk::SaveOptions& save) {
        Frame(LoadStep, 0, true);
        ASSERT_TRUE(RunTo(LoadStep, 15));
        Frame(LoadStep, 0, true);
        ASSERT_TRUE(RunTo(LoadStep, 32));
        const std::vector<uint8_t> want = mk::SaveDataFile(save);
        EXPECT_EQ(std::memcmp(fakes.live, want.data(), want.size()), 0);
        Frame(LoadStep, 0, true);
        EXPECT_EQ(RunOut(LoadStep), 2);
    }
};

}  // namespace

TEST_F(SaveLoadStep, EmptySlotIsWrittenAtOnceAUsedOneOnlyAfterYes) {
    FillLive(1);
    OpenList(SaveStep);
    Frame(SaveStep, 0, true);
    ASSERT_TRUE(RunTo(SaveStep, 32));
    EXPECT_FALSE(passed(10)) << "an empty slot asks nothing";
    EXPECT_EQ(fakes.set_current, 1);
    const std::string file = mctest::read_file(Host(0, SLOT00));
    ASSERT_EQ(file.size(), sizeof(SlgMcFileType));
    EXPECT_TRUE(GMc2FileIsIntact(file.data(), static_cast<int>(file.size())));
    EXPECT_EQ(file.substr(32), LiveBody());
    EXPECT_EQ(std::filesystem::file_size(Host(0, "DERAZI-68417-00/icon.sys")), 964u);
    EXPECT_EQ(std::filesystem::file_size(Host(0, "DERAZI-68417-00/mox.ico")), 61738u);
    Frame(SaveStep, 0, true);
    EXPECT_EQ(RunOut(SaveStep), 2);
    EXPECT_EQ(fakes.reset_disabled, 0) << "soft reset allowed again";

    // Slot 00 is used now: No keeps the file, Yes overwrites it.
    FillLive(2);
    steps_.clear();
    OpenList(SaveStep);
    Frame(SaveStep, 0, true);
    ASSERT_TRUE(RunTo(SaveStep, 10));
    Frame(SaveStep, 0, true);   // the cursor starts on No
    ASSERT_TRUE(RunTo(SaveStep, 9));
    EXPECT_EQ(mctest::read_file(Host(0, SLOT00)), file);
    Frame(SaveStep, 0, true);
    ASSERT_TRUE(RunTo(SaveStep, 10));
    Frame(SaveStep, UP);
    Frame(SaveStep, 0, true);
    ASSERT_TRUE(RunTo(SaveStep, 32));
    EXPECT_EQ(mctest::read_file(Host(0, SLOT00)).substr(32), LiveBody());
    Frame(SaveStep, 0, false, true);
    EXPECT_EQ(RunOut(SaveStep), 2);
}

TEST_F(SaveLoadStep, CancelLeavesAndAMissingCardLeadsBackToThePorts) {
    ASSERT_TRUE(RunTo(TitleLoadStep, 3));
    Frame(TitleLoadStep, DOWN);
    Frame(TitleLoadStep, 0, true);   // slot 2 holds no card
    ASSERT_TRUE(RunTo(TitleLoadStep, 31));
    EXPECT_TRUE(passed(19));
    EXPECT_EQ(fakes.sounds.back(), 17);
    Frame(TitleLoadStep, 0, true);
    ASSERT_TRUE(RunTo(TitleLoadStep, 3)) << "back to the port choice";
    Frame(TitleLoadStep, 0, false, true);
    EXPECT_EQ(RunOut(TitleLoadStep), 1);
}

TEST_F(SaveLoadStep, ClearedGameAnnouncesThenOnlyYesLeavesWithoutSaving) {
    fakes.chapter = 25;
    ASSERT_TRUE(RunTo(ClearSaveStep, 31));
    EXPECT_FALSE(passed(3)) << "the announcement comes first";
    for (int i = 0; i < 60; i++) Frame(ClearSaveStep, 0, true);   // deaf for 1.5 s
    EXPECT_EQ(StepNow(), 31);
    while (StepNow() == 31) Frame(ClearSaveStep, 0, true);
    ASSERT_TRUE(RunTo(ClearSaveStep, 3));
    Frame(ClearSaveStep, 0, false, true);
    ASSERT_TRUE(RunTo(ClearSaveStep, 18));
    Frame(ClearSaveStep, 0, true);   // No: back to the ports
    ASSERT_TRUE(RunTo(ClearSaveStep, 3));
    Frame(ClearSaveStep, 0, false, true);
    ASSERT_TRUE(RunTo(ClearSaveStep, 18));
    Frame(ClearSaveStep, UP);
    Frame(ClearSaveStep, 0, true);
    EXPECT_EQ(RunOut(ClearSaveStep), 1);
}

TEST_F(SaveLoadStep, LoadTakesOnlyCheckedFilesAfterYesAndThirtyFrames) {
    mk::SaveOptions broken;
    broken.id = 0;
    broken.damage = 4000;
    mk::SaveOptions cleared;
    cleared.id = 1;
    cleared.seed = 9;
    cleared.chapter = 25;
    mk::SaveOptions plain;
    plain.id = 2;
    PutSave(0, broken);
    PutSave(0, cleared);
    PutSave(0, plain);
    FillLive(5);
    const std::string before = LiveBody();
    fakes.restore_answer = 1;
    OpenList(LoadStep);
    for (int i = 0; i < 120; i++) Frame(LoadStep);   // the background reads end

    // Slot 00 fails its check: deciding on it does nothing.
    const size_t refusals = std::count(fakes.sounds.begin(), fakes.sounds.end(), 15);
    Frame(LoadStep, 0, true);
    for (int i = 0; i < 5; i++) Frame(LoadStep);
    EXPECT_EQ(StepNow(), 9);
    EXPECT_EQ(std::count(fakes.sounds.begin(), fakes.sounds.end(), 15), static_cast<long>(refusals + 1));
    EXPECT_EQ(LiveBody(), before);

    Frame(LoadStep, DOWN);
    Frame(LoadStep, 0, true);
    ASSERT_TRUE(RunTo(LoadStep, 15));
    EXPECT_EQ(LiveBody(), before) << "nothing is taken before Yes";
    Frame(LoadStep, 0, true);
    int frames = 0;
    while (fakes.restores == 0 && frames < 100) Frame(LoadStep), frames++;
    EXPECT_EQ(frames, 30);
    const std::vector<uint8_t> want = mk::SaveDataFile(cleared);
    EXPECT_EQ(std::memcmp(fakes.live, want.data(), want.size()), 0);
    ASSERT_TRUE(StepNow() == 32 || RunTo(LoadStep, 32));
    Frame(LoadStep, 0, true);
    EXPECT_EQ(RunOut(LoadStep), 3) << "a restart asked by the restore";
}

TEST_F(SaveLoadStep, PulledCardDuringTheWriteOrTheSearchShowsItsNotice) {
    OpenList(SaveStep);
    Frame(SaveStep, 0, true);
    ASSERT_TRUE(RunTo(SaveStep, 12, 50));
    McHostPullCard(0);
    ASSERT_TRUE(RunTo(SaveStep, 31));
    EXPECT_TRUE(passed(28)) << "the failed save's notice";
    Frame(SaveStep, 0, true);
    ASSERT_TRUE(RunTo(SaveStep, 3));

    // The list's idle search notices a card that leaves.
    McHostInsertCard(0);
    ASSERT_EQ(McHostFormat(0), 0);
    steps_.clear();
    Frame(SaveStep, 0, true);
    ASSERT_TRUE(RunTo(SaveStep, 9));
    for (int i = 0; i < 10; i++) Frame(SaveStep);
    McHostPullCard(0);
    ASSERT_TRUE(RunTo(SaveStep, 31));
    EXPECT_TRUE(passed(19)) << "the no-card notice";
    EXPECT_FALSE(passed(28));
    Frame(SaveStep, 0, true);
    ASSERT_TRUE(RunTo(SaveStep, 3));
    Frame(SaveStep, 0, false, true);
    EXPECT_EQ(RunOut(SaveStep), 1);
}

TEST_F(SaveLoadStep, UnformattedCardIsFormattedOnceAfterYes) {
    ASSERT_EQ(McHostUnformat(0), 0);
    // Loading only tells.
    ASSERT_TRUE(RunTo(LoadStep, 3));
    Frame(LoadStep, 0, true);
    ASSERT_TRUE(RunTo(LoadStep, 31));
    EXPECT_TRUE(passed(23));
    Frame(LoadStep, 0, true);
    ASSERT_TRUE(RunTo(LoadStep, 3));
    Frame(LoadStep, 0, false, true);
    ASSERT_EQ(RunOut(LoadStep), 1);
    EXPECT_EQ(McHostCount(MC_FUNC_FORMAT), 0);

    // Saving asks; No formats nothing, Yes formats the card once.
    ASSERT_TRUE(RunTo(SaveStep, 3));
    Frame(SaveStep, 0, true);
    ASSERT_TRUE(RunTo(SaveStep, 24));
    Frame(SaveStep, 0, true);
    ASSERT_TRUE(RunTo(SaveStep, 3));
    EXPECT_EQ(McHostCount(MC_FUNC_FORMAT), 0);
    Frame(SaveStep, 0, true);
    ASSERT_TRUE(RunTo(SaveStep, 24));
    Frame(SaveStep, UP);
    // Yes while the question's own search is not running: the format starts
    // at once and is not asked for a second time.
    for (int i = 0; i < 100 && StepNow() == 24; i++) Frame(SaveStep, 0, !zuMcBusy());
    ASSERT_TRUE(RunTo(SaveStep, 9));
    EXPECT_EQ(McHostCount(MC_FUNC_FORMAT), 1);
    Frame(SaveStep, 0, false, true);
    ASSERT_TRUE(RunTo(SaveStep, 3));
    Frame(SaveStep, 0, false, true);
    EXPECT_EQ(RunOut(SaveStep), 1);
}

TEST_F(SaveLoadStep, AFullCardIsReadWholeAndItsLastSlotLoads) {
    // 52 saves: slot 30 damaged, slot 51 saved after the ending.
    for (int id = 0; id < 52; id++) {
        mk::SaveOptions s;
        s.id = id;
        s.seed = static_cast<uint8_t>(id);
        if (id == 30) s.damage = 100;
        if (id == 51) s.chapter = 25;
        PutSave(0, s);
    }
    OpenList(LoadStep);
    for (int i = 0; i < 600; i++) Frame(LoadStep);
    // Every save is read in the background.
    EXPECT_GE(McHostCount(MC_FUNC_READ), 52);
    Frame(LoadStep, UP);   // from slot 00 round to slot 51
    mk::SaveOptions last;
    last.id = 51;
    last.seed = 51;
    last.chapter = 25;
    LoadChosen(last);
}

TEST_F(SaveLoadStep, AWriteTheBusyCardLayerRefusesIsAskedAgain) {
    FillLive(3);
    OpenList(SaveStep);
    // The empty slot is chosen; when the step is about to write, the card
    // layer is kept busy with another listing.
    Frame(SaveStep, 0, true);
    ASSERT_TRUE(RunTo(SaveStep, 11));
    auto* other = static_cast<zuMcResult*>(zuCalloc(1, sizeof(zuMcResult)));
    ASSERT_EQ(zuMcGetDir("/*", mctest::SLOT0, other, 0), 1);
    ASSERT_TRUE(RunTo(SaveStep, 32));
    EXPECT_EQ(mctest::read_file(Host(0, SLOT00)).substr(32), LiveBody());
    zuMcFreeResult(other);
    zuFree(other);
    Frame(SaveStep, 0, true);
    EXPECT_EQ(RunOut(SaveStep), 2);
}

TEST_F(SaveLoadStep, RequestsTheCardLayerDoesNotTakeAreAskedAgain) {
    mk::SaveOptions save;
    save.seed = 4;
    PutSave(0, save);
    // The list's search, its first background read and the chosen load are
    // each refused twice before they are taken.
    ASSERT_TRUE(RunTo(LoadStep, 3));
    fakes.refuse_search = 2;
    fakes.refuse_load = 2;
    Frame(LoadStep, 0, true);
    ASSERT_TRUE(RunTo(LoadStep, 9, 100)) << "the search is asked for again";
    for (int i = 0; i < 60; i++) Frame(LoadStep);
    EXPECT_EQ(fakes.refuse_search + fakes.refuse_load, 0);
    fakes.refuse_load = 2;
    LoadChosen(save);   // slot 00 was read, not taken as broken
    EXPECT_FALSE(passed(31)) << "no broken-file notice";
    EXPECT_EQ(fakes.refuse_load, 0);
}

TEST_F(SaveLoadStep, AnUnreadableSaveIsShownBrokenAndTheOthersLoad) {
    const mk::SaveOptions second = PutTwoSaves();
    const std::string data = Host(0, SLOT00);
    struct Case {
        const char* what;
        void (*make)(const std::string& data);
    } cases[] = {
        // Slot 00's directory is one the player's account may not open.
        {"directory", [](const std::string&) { HostDiskDenyDirectory("DERAZI-68417-00"); }},
        // Slot 00's data file is a directory: the card refuses to read it.
        {"data file", [](const std::string& data) {
             HostDiskDenyDirectory("");
             std::filesystem::remove(data);
             std::filesystem::create_directory(data);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(data);
        steps_.clear();
        OpenList(LoadStep);
        for (int i = 0; i < 120; i++) Frame(LoadStep);
        EXPECT_EQ(StepNow(), 9) << "the list stays open";
        EXPECT_FALSE(passed(31));
        Frame(LoadStep, 0, true);   // slot 00 is broken: nothing happens
        for (int i = 0; i < 5; i++) Frame(LoadStep);
        EXPECT_EQ(StepNow(), 9);
        Frame(LoadStep, DOWN);
        LoadChosen(second);
    }
}

TEST_F(SaveLoadStep, AFullHostDiskFailsTheSaveForLackOfRoomAndKeepsTheEarlierSave) {
    FillLive(1);
    OpenList(SaveStep);
    Frame(SaveStep, 0, true);
    ASSERT_TRUE(RunTo(SaveStep, 32));
    Frame(SaveStep, 0, true);
    ASSERT_EQ(RunOut(SaveStep), 2);
    const std::string dir = Host(0, "DERAZI-68417-00");
    std::vector<std::string> earlier;
    for (const std::string& name : mctest::host_names(dir)) earlier.push_back(mctest::read_file(dir + "/" + name));
    auto leftovers = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(Host(0, "")))
            n += e.path().filename().string().rfind(".mcw", 0) == 0;
        return n;
    };

    // Over the save: the staged copies of its files do not all fit (with
    // 60 KB the data file's would, the icon's not); into an empty slot: the
    // disk has less room than the save needs, though the card has plenty.
    // Or the disk has room, and another program fills it as the last file
    // of the save begins, after the first two were written, or as the first
    // file's close writes the index.
    struct Case {
        long room;
        u16 move;           // to the slot: 00 (used, asks first) or 01 (empty)
        const char* fill;   // the disk fills when a file so named is created
    } cases[] = {{20000, 0, ""},        {60 * 1024, 0, ""},       {4096, DOWN, ""},
                 {64 * 1024, DOWN, ""}, {-1, 0, "icon.sys"},      {-1, DOWN, "icon.sys"},
                 {-1, 0, ".mccard.new"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.room) + " " + c.fill);
        FillLive(2);
        steps_.clear();
        HostDiskSetRoom(c.room);
        HostDiskFillOnCreate(c.fill);
        OpenList(SaveStep);
        if (c.room >= 0) {
            EXPECT_LE(zuMcInfoAddress(mctest::SLOT0)->free, c.room / 1024) << "the disk's free space";
        }
        if (c.move) Frame(SaveStep, c.move);
        Frame(SaveStep, 0, true);
        if (!c.move) {
            ASSERT_TRUE(RunTo(SaveStep, 10));
            Frame(SaveStep, UP);
            Frame(SaveStep, 0, true);
        }
        ASSERT_TRUE(RunTo(SaveStep, 31)) << c.room;
        EXPECT_TRUE(passed(27)) << c.room << ": the notice of a card without room";
        EXPECT_FALSE(passed(30)) << c.room << ": never the notice of a missing card";
        EXPECT_FALSE(passed(32)) << c.room;
        HostDiskReset();
        std::vector<std::string> now;
        for (const std::string& name : mctest::host_names(dir)) now.push_back(mctest::read_file(dir + "/" + name));
        EXPECT_TRUE(now == earlier) << c.room << ": the earlier save is whole";
        EXPECT_FALSE(mctest::exists(Host(0, "DERAZI-68417-01"))) << c.room << ": no part of a save";
        EXPECT_EQ(leftovers(), 0) << c.room;
        Frame(SaveStep, 0, true);
        ASSERT_TRUE(RunTo(SaveStep, 3));
        Frame(SaveStep, 0, false, true);
        EXPECT_EQ(RunOut(SaveStep), 1);
    }
}

TEST_F(SaveLoadStep, AFirstSaveIsWrittenAndListedWholeOrLeavesNothing) {
    // The room a first save takes on the host (its files and index copies in
    // the disk's blocks, more than the card's kilobyte clusters), measured;
    // then the save with less and a little more room than that, a KB apart:
    // refused at once, failing part way, or written.
    FillLive(1);
    const long plenty = 1L << 30;
    HostDiskSetRoom(plenty);
    OpenList(SaveStep);
    Frame(SaveStep, 0, true);
    ASSERT_TRUE(RunTo(SaveStep, 32));
    const long used = plenty - HostDiskRoom();
    Frame(SaveStep, 0, true);
    ASSERT_EQ(RunOut(SaveStep), 2);
    const std::string dir = Host(0, "DERAZI-68417-00");
    int written = 0, failed = 0;
    for (long room = used - 16 * 1024; room <= used + 1024; room += 1024) {
        SCOPED_TRACE(room);
        std::filesystem::remove_all(dir);
        HostDiskReset();
        const std::string index = mctest::read_file(Host(0, ".mccard"));
        steps_.clear();
        HostDiskSetRoom(room);
        OpenList(SaveStep);
        Frame(SaveStep, 0, true);
        for (int i = 0; i < 600 && !passed(31) && !passed(32); i++) Frame(SaveStep);
        HostDiskReset();
        const std::string now = mctest::read_file(Host(0, ".mccard"));
        if (passed(32)) {
            written++;
            EXPECT_EQ(std::filesystem::file_size(dir + "/DERAZI-68417-00"), sizeof(SlgMcFileType));
            EXPECT_EQ(std::filesystem::file_size(dir + "/mox.ico"), 61738u);
            EXPECT_EQ(std::filesystem::file_size(dir + "/icon.sys"), 964u);
            for (const char* line : {" DERAZI-68417-00\n", " DERAZI-68417-00/DERAZI-68417-00\n",
                                     " DERAZI-68417-00/mox.ico\n", " DERAZI-68417-00/icon.sys\n"})
                EXPECT_NE(now.find(line), std::string::npos) << "the index lists" << line;
        } else {
            failed++;
            EXPECT_TRUE(passed(27)) << "the notice of a card without room";
            EXPECT_FALSE(mctest::exists(dir)) << "nothing of the save is left";
            EXPECT_TRUE(now == index) << "the index as it was";
        }
        // Out of the step: past the final notice, or from the ports.
        Frame(SaveStep, 0, true);
        if (passed(32)) {
            EXPECT_EQ(RunOut(SaveStep), 2);
            continue;
        }
        ASSERT_TRUE(RunTo(SaveStep, 3));
        Frame(SaveStep, 0, false, true);
        EXPECT_EQ(RunOut(SaveStep), 1);
    }
    EXPECT_GT(written, 0);
    EXPECT_GT(failed, 0);
}

TEST_F(SaveLoadStep, ACardWhoseIndexCannotBeReadLoadsItsSavesAndRefusesWrites) {
    const mk::SaveOptions second = PutTwoSaves();
    HostDiskDenyFile(".mccard");
    OpenList(LoadStep);
    for (int i = 0; i < 120; i++) Frame(LoadStep);
    EXPECT_EQ(StepNow(), 9) << "the list of the saves on the card";
    Frame(LoadStep, DOWN);
    LoadChosen(second);

    // Over a save or into an empty slot: "could not access". Never the
    // notice of a missing card or of a full one, nor a question to format it.
    const std::string before = mctest::read_file(Host(0, SLOT00));
    for (bool empty_slot : {false, true}) {
        SCOPED_TRACE(empty_slot);
        steps_.clear();
        fakes.messages.clear();
        OpenList(SaveStep);
        if (empty_slot) {
            Frame(SaveStep, DOWN);
            Frame(SaveStep, DOWN);
        }
        Frame(SaveStep, 0, true);
        if (!empty_slot) {
            ASSERT_TRUE(RunTo(SaveStep, 10));
            Frame(SaveStep, UP);
            Frame(SaveStep, 0, true);
        }
        ASSERT_TRUE(RunTo(SaveStep, 31));
        EXPECT_TRUE(Shown(SLG_MC_MSG_SL_MENU_CANNOT_ACCESS));
        for (int step : {19, 23, 24, 27, 28, 30, 32}) EXPECT_FALSE(passed(step)) << step;
        Frame(SaveStep, 0, true);
        ASSERT_TRUE(RunTo(SaveStep, 3));
        Frame(SaveStep, 0, false, true);
        EXPECT_EQ(RunOut(SaveStep), 1);
    }
    HostDiskReset();
    EXPECT_EQ(mctest::read_file(Host(0, SLOT00)), before);
    EXPECT_FALSE(mctest::exists(Host(0, "DERAZI-68417-02")));
}

TEST_F(SaveLoadStep, ACardDirectoryTheHostWillNotOpenCannotBeAccessedAndIsNeverOfferedForFormatting) {
    mk::SaveOptions save;
    PutSave(0, save);
    DenyCardDirectory(0);
    // The list of the load and of the save: "could not access", never the
    // notice of a missing card nor the question to format it.
    for (Step step : {LoadStep, SaveStep}) {
        steps_.clear();
        fakes.messages.clear();
        ASSERT_TRUE(RunTo(step, 3));
        Frame(step, 0, true);
        ASSERT_TRUE(RunTo(step, 31));
        EXPECT_TRUE(Shown(SLG_MC_MSG_SL_MENU_CANNOT_ACCESS));
        EXPECT_FALSE(Shown(G_MC_MSG_SL_MENU_NOCARD_MENU_NOCARD));
        for (int s : {19, 22, 23, 24, 25, 30}) EXPECT_FALSE(passed(s)) << s;
        Frame(step, 0, true);
        ASSERT_TRUE(RunTo(step, 3));
        Frame(step, 0, false, true);
        EXPECT_EQ(RunOut(step), 1);
    }
    HostDiskReset();
    EXPECT_TRUE(mctest::exists(Host(0, SLOT00))) << "nothing wiped";
}
