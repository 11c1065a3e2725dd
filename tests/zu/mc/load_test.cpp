// Loading files and file sets, deleting a save and renaming it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/mc_fixture.h"

using namespace mctest;

// The tests save a set through the layer or put files on the host directly, load, delete or rename
// through the layer, then compare buffers, host files and the recorded card requests. A request
// that is bound to fail is still taken with 1; its failure shows only in what run() returns.
class McLoad : public McTest {
protected:
    Set three() { return Set("DATA", {{"one", 1500}, {"two", 700}, {"three", 2100}}, 'a'); }
};

TEST_F(McLoad, MissingFileOfASetIsSkippedOnlyWithBit64) {
    Set set = three();
    ASSERT_EQ(save(set), ZU_MC_OK);
    std::filesystem::remove(host("DATA/two"));
    Set back = three();
    // The buffers are zeroed before each load, so a file that was not read shows as zeros and
    // cannot pass for one that was.
    back.fill(0);
    zuMcResult r{};
    ASSERT_EQ(zuMcLoads(&back.file, SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_NOFILE);
    EXPECT_EQ(back.content(0), set.content(0)) << "files read before keep their data";
    // The load stops at the missing second file, so the third is never read although it exists.
    EXPECT_EQ(back.content(2), std::string(2100, '\0'));

    back.fill(0);
    ASSERT_EQ(zuMcLoads(&back.file, SLOT0, &r, ZU_MC_IGNORE_NOFILE), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(back.content(0), set.content(0));
    EXPECT_EQ(back.content(1), std::string(700, '\0'));
    EXPECT_EQ(back.content(2), set.content(2));

    // Part of a set: files 1 and 2 only.
    back.fill(0);
    write_file(host("DATA/two"), set.content(1));
    // The last two arguments are the first index and the number of files: 1 and 2 read indexes 1
    // and 2 and leave the buffer of file 0 alone.
    ASSERT_EQ(zuMcLoads2(&back.file, SLOT0, &r, 0, 1, 2), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(back.content(0), std::string(1500, '\0'));
    EXPECT_EQ(back.content(1), set.content(1));
    EXPECT_EQ(back.content(2), set.content(2));
    // A range outside the set reads nothing.
    McHostClearHistory();
    // Starting at 2, two files would reach index 3, but a set of three ends at index 2. The whole
    // range is refused, not cut down to the one file that exists, and the empty history shows that
    // the card was not asked.
    ASSERT_EQ(zuMcLoads2(&back.file, SLOT0, &r, 0, 2, 2), 1);
    EXPECT_EQ(run(r), ZU_MC_FATAL);
    ASSERT_EQ(zuMcLoad(&back.file, SLOT0, &r, 3), 1);
    EXPECT_EQ(run(r), ZU_MC_FATAL);
    EXPECT_TRUE(McHostHistory().empty());
}

TEST_F(McLoad, OffsetSeeksFirstAndZeroDoesNot) {
    Set set("DATA", {{"one", 1000}});
    // A period of 251 gives each of the first 251 bytes its own value, so data read from the wrong
    // offset is noticed: byte 100 holds 100, byte 0 holds 0.
    for (int i = 0; i < 1000; i++) set.bytes[0][static_cast<size_t>(i)] = static_cast<char>(i % 251);
    ASSERT_EQ(save(set), ZU_MC_OK);
    McHostClearHistory();
    std::vector<char> buf(50);
    zuMcResult r{};
    ASSERT_EQ(zuMcLoad3("DATA", "one", SLOT0, &r, buf.data(), 100, 50), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(std::string(buf.data(), 50), set.content(0).substr(100, 50));
    ASSERT_EQ(McHostCount(MC_FUNC_SEEK), 1);
    for (const McHostRecord& rec : McHostHistory()) {
        if (rec.func == MC_FUNC_SEEK) {
            // For a seek the record's size field holds the offset.
            EXPECT_EQ(rec.size, 100);
        }
    }
    ASSERT_EQ(zuMcLoad3("DATA", "one", SLOT0, &r, buf.data(), 0, 50), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    // The history was not cleared since the first load, so a count still at 1 means that the load
    // from offset 0 made no seek of its own.
    EXPECT_EQ(McHostCount(MC_FUNC_SEEK), 1);
    EXPECT_EQ(std::string(buf.data(), 50), set.content(0).substr(0, 50));

    // Whole file of a set, into its own buffer.
    set.fill(0);
    ASSERT_EQ(zuMcLoad(&set.file, SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    // 250 % 251 is 250, the largest value of the pattern. The buffer was zeroed before, so this
    // byte can only come from the card.
    EXPECT_EQ(set.bytes[0][250], static_cast<char>(250));
}

TEST_F(McLoad, PlainFileNamedAsTheDirectoryIsReadFromTheRoot) {
    write_file(host("ROOTFILE"), "root data");
    std::vector<char> buf(9);
    zuMcResult r{};
    ASSERT_EQ(zuMcLoad3("ROOTFILE", "ROOTFILE", SLOT0, &r, buf.data(), 0, 9), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(std::string(buf.data(), 9), "root data");
    // When the directory and file names are equal and the entry is a plain file, the path opened
    // is "/ROOTFILE", not "/ROOTFILE/ROOTFILE".
    EXPECT_EQ(history_names(MC_FUNC_OPEN), (std::vector<std::string>{"/ROOTFILE"}));

    ASSERT_EQ(zuMcLoad3("NODIR", "x", SLOT0, &r, buf.data(), 0, 9), 1);
    EXPECT_EQ(run(r), ZU_MC_NOFILE);
    std::string long_dir(31, 'D');   // "/" and 31 characters do not fit the 32-byte name
    ASSERT_EQ(zuMcLoad3(long_dir.c_str(), "x", SLOT0, &r, buf.data(), 0, 9), 1);
    EXPECT_EQ(run(r), ZU_MC_FATAL);
}

TEST_F(McLoad, ShortReadsAreReadAgainUpToThreeTimes) {
    Set set("DATA", {{"one", 4000}});
    ASSERT_EQ(save(set), ZU_MC_OK);
    std::vector<char> buf(4000);
    zuMcResult r{};
    // Three reads come back short and the fourth is whole, which is the last one the layer makes:
    // one read and three repeats.
    McHostShortTransfer(MC_FUNC_READ, 3);
    ASSERT_EQ(zuMcLoad3("DATA", "one", SLOT0, &r, buf.data(), 0, 4000), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(std::string(buf.data(), 4000), set.content(0));

    McHostClearHistory();
    // One more short read uses up the fourth attempt as well, so the load gives up. The history is
    // cleared just before, so the count of 4 belongs to this load alone, and the file must be
    // closed on this path too.
    McHostShortTransfer(MC_FUNC_READ, 4);
    ASSERT_EQ(zuMcLoad3("DATA", "one", SLOT0, &r, buf.data(), 0, 4000), 1);
    EXPECT_EQ(run(r), ZU_MC_FILEBROKEN);
    EXPECT_EQ(McHostCount(MC_FUNC_READ), 4);
    EXPECT_EQ(McHostOpenFiles(), 0);

    // Asking more than the file holds can never be read in full.
    ASSERT_EQ(zuMcLoad3("DATA", "one", SLOT0, &r, buf.data(), 100, 3950), 1);
    EXPECT_EQ(run(r), ZU_MC_FILEBROKEN);
}

class McDelete : public McTest {};

TEST_F(McDelete, DirectoryFilesFirstThenTheDirectory) {
    Set set("GONE", {{"GONE", 10}, {"icon", 10}});
    ASSERT_EQ(save(set), ZU_MC_OK);
    McHostClearHistory();
    zuMcResult r{};
    ASSERT_EQ(zuMcDelete(&set.file, SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    // The files go before the directory that holds them, and the directory's own entry is the last
    // request.
    EXPECT_EQ(history_names(MC_FUNC_DELETE), (std::vector<std::string>{"/GONE/GONE", "/GONE/icon", "/GONE"}));
    EXPECT_FALSE(exists(host("GONE")));

    write_file(host("PLAIN"), "x");
    // A set without files still names an entry. Here that is a plain file in the root, so a single
    // deletion is enough, and repeating it finds nothing.
    Set plain("PLAIN", {});
    McHostClearHistory();
    ASSERT_EQ(zuMcDelete(&plain.file, SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(history_names(MC_FUNC_DELETE), (std::vector<std::string>{"/PLAIN"}));
    ASSERT_EQ(zuMcDelete(&plain.file, SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_NOFILE);
}

TEST_F(McDelete, LongestEntryNameDoesNotOverrunTheDirectoryName) {
    std::string name(31, 'L');
    std::filesystem::create_directory(host(name));
    write_file(host(name + "/f"), "x");
    // The pattern is short, but the entry it matches has 31 characters. With "/" before it and the
    // terminator after it that makes 33 bytes, so the deletion is refused before anything is
    // removed.
    Set pattern("LLLL*", {});
    zuMcResult r{};
    ASSERT_EQ(zuMcDelete(&pattern.file, SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_FATAL);
    EXPECT_TRUE(exists(host(name + "/f")));
    EXPECT_EQ(McHostCount(MC_FUNC_DELETE), 0);
}

// A deletion that fails part way puts back what it had removed: the save
// stays whole, never a part of one.
TEST_F(McDelete, FailedDeletionLeavesTheSaveWhole) {
    Set set("GONE", {{"GONE", 10}, {"b", 10}, {"c", 10}});
    ASSERT_EQ(save(set), ZU_MC_OK);
    // The first deletion, of GONE/GONE, goes through and the second is answered -5. The content
    // check below therefore covers a file that had already been removed and was put back with its
    // bytes.
    McHostForceResult(MC_FUNC_DELETE, -5, 1, 1);
    zuMcResult r{};
    ASSERT_EQ(zuMcDelete(&set.file, SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_NOPERMIT);
    EXPECT_EQ(read_file(host("GONE/GONE")), set.content(0));
    EXPECT_TRUE(exists(host("GONE/b")));
    EXPECT_TRUE(exists(host("GONE/c")));
    EXPECT_EQ(host_names(host("GONE")), (std::vector<std::string>{"GONE", "b", "c"}));
}

class McRename : public McTest {};

TEST_F(McRename, FileNamedLikeItsDirectoryIsRenamedThenTheDirectory) {
    Set set("D", {{"D", 10}, {"x", 5}});
    ASSERT_EQ(save(set), ZU_MC_OK);
    zuMcResult r{};
    // The arguments are directory, file and new name. Since the first two are equal, D/D becomes
    // D/N and then D becomes N; the other file keeps its name and moves along to N/x.
    ASSERT_EQ(zuMcRename("D", "D", "N", SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(read_file(host("N/N")), set.content(0));
    EXPECT_TRUE(exists(host("N/x")));
    EXPECT_FALSE(exists(host("D")));

    // With bit 128 only the file; a different file name renames the file only.
    ASSERT_EQ(zuMcRename("N", "N", "M", SLOT0, &r, ZU_MC_IGNORE_FILEONLY), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_TRUE(exists(host("N/M")));
    ASSERT_EQ(zuMcRename("N", "x", "y", SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_TRUE(exists(host("N/y")));
    // No file name: the directory only.
    ASSERT_EQ(zuMcRename("N", nullptr, "P", SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    // M and y are the names left by the two file renames above, so renaming the directory alone
    // changed nothing inside it.
    EXPECT_EQ(host_names(host("P")), (std::vector<std::string>{"M", "y"}));
}

TEST_F(McRename, FailedDirectoryRenameUndoesTheFileRename) {
    Set set("D", {{"D", 10}});
    ASSERT_EQ(save(set), ZU_MC_OK);
    std::filesystem::create_directory(host("N"));   // the new name is taken
    McHostClearHistory();
    zuMcResult r{};
    ASSERT_EQ(zuMcRename("D", "D", "N", SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_NOFILE);
    EXPECT_EQ(read_file(host("D/D")), set.content(0));
    EXPECT_FALSE(exists(host("D/N")));
    std::vector<std::pair<std::string, int>> renames;
    for (const McHostRecord& rec : McHostHistory())
        if (rec.func == MC_FUNC_RENAME) renames.push_back({rec.name, rec.result});
    // The file rename succeeds, the directory rename is answered -4 because N exists, and a third
    // request renames D/N back to D/D. The code returned is that of the failed step, not of the
    // successful undo.
    EXPECT_EQ(renames, (std::vector<std::pair<std::string, int>>{{"/D/D", 0}, {"/D", -4}, {"/D/N", 0}}));

    // Other failures end at once; names that do not fit are refused.
    McHostForceResult(MC_FUNC_RENAME, -6);
    ASSERT_EQ(zuMcRename("D", "D", "Q", SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_FATAL);
    // 32 characters leave no room for the terminator in a 32-byte name. The refusal comes before
    // the first rename request, so the save keeps its old names.
    std::string long_name(32, 'Z');
    McHostClearHistory();
    ASSERT_EQ(zuMcRename("D", "D", long_name.c_str(), SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_FATAL);
    EXPECT_EQ(McHostCount(MC_FUNC_RENAME), 0);
    EXPECT_TRUE(exists(host("D/D")));
}
