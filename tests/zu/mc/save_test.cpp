// Saving a file set: new, existing and damaged directories, the space checks
// and the need-block query, short writes, failures, and a card pulled in the
// middle of a save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "tests/support/mc_fixture.h"

using namespace mctest;

namespace {

// A save as the game makes it: an icon description, the data and one icon.
Set game_set(char fill = 'a') {
    Set set("SAVE", {{"icon.sys", 0}, {"SAVE", 3000}, {"icon_1", 100}}, fill);
    set.make_icon(0, "icon_1", "icon_1", "icon_1");
    return set;
}

}  // namespace

class McSave : public McTest {
protected:
    int free_now() {
        zuMcResult r{};
        EXPECT_EQ(zuMcSearchCard(SLOT0, &r), 1);
        run(r);
        return zuMcInfoFree(SLOT0);
    }
};

TEST_F(McSave, NewSetMakesItsDirectoryAndWritesEveryFile) {
    Set set = game_set();
    int before = free_now();
    McHostClearHistory();
    ASSERT_EQ(save(set), ZU_MC_OK);
    EXPECT_EQ(history_names(MC_FUNC_MKDIR), (std::vector<std::string>{"/SAVE"}));
    EXPECT_EQ(history_names(MC_FUNC_OPEN), (std::vector<std::string>{"/SAVE/icon.sys", "/SAVE/SAVE", "/SAVE/icon_1"}));
    EXPECT_EQ(history_modes(MC_FUNC_OPEN), (std::vector<int>{0x202, 0x202, 0x202}));
    for (size_t i = 0; i < 3; i++) EXPECT_EQ(read_file(host("SAVE/" + std::string(set.data[i].name))), set.content(i));
    // The card's space shrinks by exactly the blocks the set was said to need.
    EXPECT_EQ(before - free_now(), zuMcFileSizeWithType(&set.file, 2));

    // The listing shows the files in the order they were written.
    zuMcResult r{};
    ASSERT_EQ(zuMcGetDir("/SAVE/*", SLOT0, &r), 1);
    ASSERT_EQ(run(r), ZU_MC_OK);
    ASSERT_EQ(r.number, 5);
    const auto* t = static_cast<const sceMcTblGetDir*>(r.pointer);
    EXPECT_STREQ(t[2].EntryName, "icon.sys");
    EXPECT_STREQ(t[3].EntryName, "SAVE");
    EXPECT_EQ(t[3].FileSizeByte, 3000u);
    EXPECT_EQ(t[3].AttrFile & (MC_ATTR_FILE | MC_ATTR_SUBDIR), MC_ATTR_FILE);
    EXPECT_EQ(t[3]._Modify.Year, 2001);
    zuMcFreeResult(&r);
}

TEST_F(McSave, SetWithoutDataMakesOnlyTheDirectory) {
    Set set("EMPTY", {{"EMPTY", 0}, {"other", -1}});
    ASSERT_EQ(save(set), ZU_MC_OK);
    EXPECT_TRUE(std::filesystem::is_directory(host("EMPTY")));
    EXPECT_EQ(McHostCount(MC_FUNC_OPEN), 0);
    EXPECT_EQ(host_names(host("EMPTY")), std::vector<std::string>{});
}

TEST_F(McSave, ExistingDirectoryNeedsBitTwoAndKeepsCreateUnlessBit256) {
    Set set = game_set();
    ASSERT_EQ(save(set), ZU_MC_OK);
    EXPECT_EQ(save(set), ZU_MC_FILEEXIST);

    // Same sizes: nothing grows, so a full card takes it.
    McHostSetCapacity(0, 8000 - free_now());
    ASSERT_EQ(free_now(), 0);
    std::fill(set.bytes[1].begin(), set.bytes[1].end(), 'q');
    McHostClearHistory();
    ASSERT_EQ(save(set, ZU_MC_IGNORE_EXIST), ZU_MC_OK);
    EXPECT_EQ(McHostCount(MC_FUNC_MKDIR), 0);
    EXPECT_EQ(history_modes(MC_FUNC_OPEN), (std::vector<int>{0x202, 0x202, 0x202}));
    EXPECT_EQ(read_file(host("SAVE/SAVE")), set.content(1));
    McHostClearHistory();
    ASSERT_EQ(save(set, ZU_MC_IGNORE_EXIST | ZU_MC_IGNORE_NOCREATE), ZU_MC_OK);
    EXPECT_EQ(history_modes(MC_FUNC_OPEN), (std::vector<int>{2, 2, 2}));

    // A grown file needs the difference.
    set.data[1].size = 5000;
    set.bytes[1].assign(5000, 'g');
    set.data[1].data = set.bytes[1].data();
    EXPECT_EQ(save(set, ZU_MC_IGNORE_EXIST), ZU_MC_NOFREE);
    McHostSetCapacity(0, 8000);
    EXPECT_EQ(save(set, ZU_MC_IGNORE_EXIST), ZU_MC_OK);
    EXPECT_EQ(read_file(host("SAVE/SAVE")), std::string(5000, 'g'));
}

TEST_F(McSave, DamagedDirectoryFailsUnlessBitSixteen) {
    Set first = game_set();
    ASSERT_EQ(save(first), ZU_MC_OK);
    McHostClearHistory();
    struct Case {
        const char* what;
        std::function<void(Set&)> damage;
    } cases[] = {
        {"icon named by the description is nowhere", [](Set& s) { s.make_icon(0, "icon_1", "icon_9", "icon_1"); }},
        {"icon names without terminators",
         [](Set& s) {
             auto* icon = reinterpret_cast<sceMcIconSys*>(s.bytes[0].data());
             // Nothing up to the end of the record ends a name: an unbounded
             // read would run past the buffer.
             std::memset(icon->FnameView, 'A', sizeof icon->FnameView);
             std::memset(icon->FnameDel, 'D', sizeof icon->FnameDel);
             std::memset(icon->Reserve3, 'R', sizeof icon->Reserve3);
         }},
        {"main file missing on the card",
         [this](Set& s) {
             std::filesystem::remove(host("SAVE/SAVE"));
             s.data[1].size = 0;   // not written, so not found in the set either
         }},
    };
    for (Case& c : cases) {
        Set set = game_set('m');
        c.damage(set);
        EXPECT_EQ(save(set, ZU_MC_IGNORE_EXIST), ZU_MC_FILEBROKEN) << c.what;
        EXPECT_EQ(McHostCount(MC_FUNC_WRITE), 0) << c.what;
        // Accepted as damaged, every file is opened with create.
        McHostClearHistory();
        EXPECT_EQ(save(set, ZU_MC_IGNORE_EXIST | ZU_MC_IGNORE_BROKEN | ZU_MC_IGNORE_NOCREATE), ZU_MC_OK) << c.what;
        for (int mode : history_modes(MC_FUNC_OPEN)) EXPECT_EQ(mode, 0x202) << c.what;
        McHostClearHistory();
        std::filesystem::remove_all(host("SAVE"));
        ASSERT_EQ(save(first), ZU_MC_OK);
        McHostClearHistory();
    }
}

TEST_F(McSave, PathThatIsNoDirectoryIsRemovedAndSavedAsNew) {
    for (u_int extra : {0u, u_int(ZU_MC_IGNORE_NOCREATE)}) {
        write_file(host("SAVE"), "a plain file where the save belongs");
        Set set = game_set();
        McHostClearHistory();
        ASSERT_EQ(save(set, ZU_MC_IGNORE_EXIST | extra), ZU_MC_OK) << extra;
        EXPECT_EQ(history_names(MC_FUNC_DELETE), (std::vector<std::string>{"/SAVE"}));
        EXPECT_EQ(history_names(MC_FUNC_MKDIR), (std::vector<std::string>{"/SAVE"}));
        EXPECT_EQ(read_file(host("SAVE/SAVE")), set.content(1));
        std::filesystem::remove_all(host("SAVE"));
    }
}

TEST_F(McSave, NeedBlockIsTheSameWithOrWithoutFreeRootEntries) {
    Set set = game_set();
    int want = zuMcFileSizeWithType(&set.file, 2);
    zuMcResult r{};
    ASSERT_EQ(zuMcNeedBlock(&set.file, SLOT0, &r), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(r.number, want);
    std::filesystem::create_directory(host("OTHER"));   // the root now has a free entry
    ASSERT_EQ(zuMcNeedBlock(&set.file, SLOT0, &r), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(r.number, want);
    EXPECT_EQ(McHostCount(MC_FUNC_GETENTSPACE), 2);
    ASSERT_EQ(save(set), ZU_MC_OK);   // and for a set that is on the card already
    ASSERT_EQ(zuMcNeedBlock(&set.file, SLOT0, &r), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(r.number, want);
    EXPECT_EQ(McHostCount(MC_FUNC_WRITE), 3) << "queries write nothing";

    McHostSetCapacity(0, 10);
    // The save goes through the card, as a game removes it: the host layer
    // does not look for changes made behind it while the card stays in.
    for (const char* p : {"/SAVE/icon.sys", "/SAVE/SAVE", "/SAVE/icon_1", "/SAVE"}) {
        ASSERT_EQ(sceMcDelete(0, 0, p), 0);
        int cmd = 0, res = -1;
        ASSERT_EQ(sceMcSync(0, &cmd, &res), 1);
        ASSERT_EQ(res, 0) << p;
    }
    ASSERT_EQ(McHostEndOperation(0, 0, true), 0);
    ASSERT_EQ(zuMcNeedBlock(&set.file, SLOT0, &r), 1);
    EXPECT_EQ(run(r), ZU_MC_NOFREE);
    EXPECT_EQ(r.number, want);
    EXPECT_EQ(save(set), ZU_MC_NOFREE);
    EXPECT_FALSE(exists(host("SAVE")));
}

TEST_F(McSave, ShortWritesAreWrittenAgainUpToThreeTimes) {
    Set set = game_set();
    McHostShortTransfer(MC_FUNC_WRITE, 3);
    ASSERT_EQ(save(set), ZU_MC_OK);
    EXPECT_EQ(McHostCount(MC_FUNC_WRITE), 3 + 3);
    EXPECT_EQ(read_file(host("SAVE/icon.sys")), set.content(0));

    std::filesystem::remove_all(host("SAVE"));
    McHostClearHistory();
    McHostShortTransfer(MC_FUNC_WRITE, 4);
    EXPECT_EQ(save(set), ZU_MC_FATAL);
    EXPECT_EQ(McHostCount(MC_FUNC_WRITE), 4);
    EXPECT_EQ(McHostOpenFiles(), 0);
}

TEST_F(McSave, FailuresMapToTheirCodesAndLeaveNoFileOpen) {
    struct Case {
        int func;
        int result;
        int skip;
        int code;
    } cases[] = {
        {MC_FUNC_GETDIR, -2, 0, ZU_MC_UNFORMAT},   {MC_FUNC_GETDIR, -6, 0, ZU_MC_FATAL},
        {MC_FUNC_GETENTSPACE, -1, 0, ZU_MC_CHANGED}, {MC_FUNC_MKDIR, -3, 0, ZU_MC_NOFREE},
        {MC_FUNC_OPEN, -5, 1, ZU_MC_NOPERMIT},     {MC_FUNC_WRITE, -3, 1, ZU_MC_NOFREE},
        {MC_FUNC_WRITE, -5, 0, ZU_MC_NOPERMIT},    {MC_FUNC_CLOSE, -6, 2, ZU_MC_FATAL},
    };
    for (const Case& c : cases) {
        Set set = game_set();
        McHostForceResult(c.func, c.result, 1, c.skip);
        EXPECT_EQ(save(set), c.code) << c.func << " " << c.result;
        EXPECT_EQ(McHostOpenFiles(), 0) << c.func << " " << c.result;
        std::filesystem::remove_all(host("SAVE"));
        zuMcInfoAddress(SLOT0)->format = 1;   // forced answers said nothing true of the card
    }
    // Many failed saves in a row do not use up the card's descriptors.
    Set set = game_set();
    for (int i = 0; i < 12; i++) {
        McHostForceResult(MC_FUNC_WRITE, -5);
        ASSERT_EQ(save(set), ZU_MC_NOPERMIT);
        std::filesystem::remove_all(host("SAVE"));
    }
    EXPECT_EQ(save(set), ZU_MC_OK);
}

TEST_F(McSave, UnusableNamesEndTheSaveBeforeAnyRequest) {
    Set set = game_set();
    std::memset(set.file.name, 'N', sizeof set.file.name);   // no terminator
    EXPECT_EQ(save(set), ZU_MC_FATAL);
    Set set2 = game_set();
    std::memset(set2.data[2].name, 'F', sizeof set2.data[2].name);
    EXPECT_EQ(save(set2), ZU_MC_FATAL);
    zuMcResult r{};
    ASSERT_EQ(zuMcSave(nullptr, SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_FATAL);
    EXPECT_TRUE(McHostHistory().empty());
}

TEST_F(McSave, CardPulledMidSaveLeavesThePreviousSaveWholeAndReadable) {
    Set old_set = game_set('a');
    ASSERT_EQ(save(old_set), ZU_MC_OK);
    Set new_set = game_set('n');
    zuMcResult r{};
    ASSERT_EQ(zuMcSave(&new_set.file, SLOT0, &r, ZU_MC_IGNORE_EXIST | ZU_MC_IGNORE_BROKEN), 1);
    ASSERT_TRUE(run_until_pending(MC_FUNC_WRITE));
    McHostPullCard(0);
    EXPECT_EQ(run(r), ZU_MC_NOCARD);
    EXPECT_EQ(zuMcInfoFormat(SLOT0), -1);
    EXPECT_EQ(McHostOpenFiles(), 0);

    McHostInsertCard(0);
    Set back = game_set('?');
    back.fill(0);
    ASSERT_EQ(zuMcLoads(&back.file, SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    for (size_t i = 0; i < 3; i++) EXPECT_EQ(back.content(i), old_set.content(i)) << i;
    EXPECT_EQ(host_names(host("SAVE")), (std::vector<std::string>{"SAVE", "icon.sys", "icon_1"}));
}
