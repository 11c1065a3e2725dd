// Directory listings (counted, allocated and into the caller's table) and the
// format of a card.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/mc_fixture.h"
#include "zu/sys/zu_memory.h"

using namespace mctest;

// Each test issues a request, which answers 1 when taken, then drives it with run(), whose return
// is the code the request ended with. The count, the table pointer and the status bits are read
// from the zuMcResult record only after that.
class McListing : public McTest {
protected:
    // Makes the directories straight on the host, so no save adds requests to the history. The
    // two-digit numbers make name order equal number order: the first of 24 is SAVE00 and the last
    // SAVE23.
    void make_dirs(int n) {
        for (int i = 0; i < n; i++) {
            char name[16];
            std::snprintf(name, sizeof name, "SAVE%02d", i);
            std::filesystem::create_directory(host(name));
        }
    }
};

TEST_F(McListing, TwentyFourMatchesTakeTwoCountingRequestsAndOneFinal) {
    make_dirs(24);
    // This name does not match the pattern, so a listing that ignored the pattern would give 25
    // entries, not 24.
    write_file(host("OTHER"), "x");
    int blocks = zuMemBlockCount();
    zuMcResult r{};
    ASSERT_EQ(zuMcGetDir("/SAVE*", SLOT0, &r), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    ASSERT_EQ(r.number, 24);
    // Bit 1 of the status marks a table allocated for this result, which the caller has to release
    // with zuMcFreeResult.
    EXPECT_EQ(r.status & 1, 1);
    const auto* table = static_cast<const sceMcTblGetDir*>(r.pointer);
    EXPECT_STREQ(table[0].EntryName, "SAVE00");
    EXPECT_STREQ(table[23].EntryName, "SAVE23");
    EXPECT_EQ(table[5].AttrFile & MC_ATTR_SUBDIR, MC_ATTR_SUBDIR);
    std::vector<std::pair<int, int>> listings;   // (mode, result)
    for (const McHostRecord& rec : McHostHistory())
        if (rec.func == MC_FUNC_GETDIR) listings.push_back({rec.mode, rec.result});
    // Mode 0 starts a listing and mode 1 goes on with it: the first request finds 24, the second
    // finds 0 more and so ends the count, and the third starts over to fill the table.
    EXPECT_EQ(listings, (std::vector<std::pair<int, int>>{{0, 24}, {1, 0}, {0, 24}}));
    EXPECT_EQ(zuMemBlockCount(), blocks + 1);
    zuMcFreeResult(&r);
    EXPECT_EQ(zuMemBlockCount(), blocks);
    EXPECT_EQ(r.number, 24) << "the count stays readable";
}

TEST_F(McListing, NoMatchMissingDirectoryAndCardFailures) {
    zuMcResult r{};
    ASSERT_EQ(zuMcGetDir("/SAVE*", SLOT0, &r), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    // A pattern without matches is a success with zero entries, while a path through a missing
    // directory, as in the next request, ends with ZU_MC_NOFILE.
    EXPECT_EQ(r.number, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.pointer, nullptr) << "the library's own table, nothing to release";

    ASSERT_EQ(zuMcGetDir("/SAVE00/icon.sys", SLOT0, &r), 1);
    EXPECT_EQ(run(r), ZU_MC_NOFILE);

    ASSERT_EQ(zuMcGetDir("/*", SLOT1, &r), 1);
    EXPECT_EQ(run(r), ZU_MC_NOCARD);

    ASSERT_EQ(McHostUnformat(0), 0);
    ASSERT_EQ(zuMcGetDir("/*", SLOT0, &r), 1);
    EXPECT_EQ(run(r), ZU_MC_UNFORMAT);
    EXPECT_EQ(zuMcInfoFormat(SLOT0), 2);
}

TEST_F(McListing, DirectoryChangingBetweenThePassesIsFatalAndTheTableStillOwned) {
    make_dirs(3);
    int blocks = zuMemBlockCount();
    McHostForceResult(MC_FUNC_GETDIR, 5, 1, 1);   // the final pass sees 5 entries
    zuMcResult r{};
    ASSERT_EQ(zuMcGetDir("/SAVE*", SLOT0, &r), 1);
    // Three entries were counted and the last pass reports 5, so the listing fails. The status bit
    // is set all the same: a caller must release the result after a failure too, or the block
    // leaks.
    EXPECT_EQ(run(r), ZU_MC_FATAL);
    EXPECT_EQ(r.status & 1, 1);
    zuMcFreeResult(&r);
    EXPECT_EQ(zuMemBlockCount(), blocks);

    // Without a result record nobody could release the table: the listing does.
    ASSERT_EQ(zuMcGetDir("/SAVE*", SLOT0, nullptr), 1);
    // With no record there is nothing to pass to run(), so frames are driven by hand until the
    // layer is idle. The block count is meaningful only after that.
    do frame();
    while (zuMcBusy());
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

TEST_F(McListing, CallerTableTakesAtMostItsCapacityAndCanContinue) {
    make_dirs(5);
    sceMcTblGetDir table[3];
    zuMcResult r{};
    ASSERT_EQ(zuMcGetDir2("/SAVE*", SLOT0, &r, 0, table, 3), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(r.number, 3);
    EXPECT_EQ(r.pointer, table);
    // The table belongs to the caller, so the status carries no release bit, unlike a listing that
    // allocates its own.
    EXPECT_EQ(r.status, 0);
    EXPECT_STREQ(table[2].EntryName, "SAVE02");
    // The flag goes on where the listing before it stopped: of five directories three were
    // delivered, so two remain and SAVE03 comes first. No other listing may come between the two
    // calls here.
    ASSERT_EQ(zuMcGetDir2("/SAVE*", SLOT0, &r, ZU_MC_IGNORE_NEXTFILE, table, 3), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(r.number, 2);
    EXPECT_STREQ(table[0].EntryName, "SAVE03");
    EXPECT_EQ(McHostCount(MC_FUNC_GETDIR), 2) << "no counting pass";

    // A null name lists the root: ".", "..", then the entries.
    ASSERT_EQ(zuMcGetDir2(nullptr, SLOT0, &r, 0, table, 3), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_STREQ(table[0].EntryName, ".");
    EXPECT_STREQ(table[1].EntryName, "..");
    EXPECT_STREQ(table[2].EntryName, "SAVE00");
}

TEST_F(McListing, FormatAUnformattedCardAndFailures) {
    ASSERT_EQ(McHostUnformat(0), 0);
    zuMcResult r{};
    ASSERT_EQ(zuMcSearchCard(SLOT0, &r), 1);
    run(r);
    // The change is asked for before the format, so that the zero status checked after it speaks
    // for the format alone.
    zuMcInfoChange(SLOT0);
    ASSERT_EQ(zuMcInfoFormat(SLOT0), 2);
    ASSERT_EQ(zuMcFormat(nullptr, SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(zuMcInfoFormat(SLOT0), 1);
    EXPECT_EQ(zuMcInfoAddress(SLOT0)->status, 0) << "change bits untouched";
    // The card is usable at once, and stays the same card.
    Set set("SAVE", {{"SAVE", 10}});
    EXPECT_EQ(save(set), ZU_MC_OK);
    EXPECT_EQ(zuMcInfoChange(SLOT0), 0);

    ASSERT_EQ(zuMcFormat(nullptr, SLOT1, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_NOCARD);
    // The sign of the card's answer decides: the negative -6 ends as ZU_MC_FATAL, the positive 5
    // below as ZU_MC_OK.
    McHostForceResult(MC_FUNC_FORMAT, -6);
    ASSERT_EQ(zuMcFormat(nullptr, SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_FATAL);
    McHostForceResult(MC_FUNC_FORMAT, 5);
    ASSERT_EQ(zuMcFormat(nullptr, SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_OK) << "a positive answer counts as success";
    EXPECT_TRUE(exists(host("SAVE/SAVE"))) << "the forced answers formatted nothing";

    // A slot directory that holds what no card holds is not wiped: the card
    // refuses.
    write_file(host(".profile"), "keep");
    ASSERT_EQ(zuMcFormat(nullptr, SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_NOPERMIT);
    EXPECT_EQ(read_file(host(".profile")), "keep");
    EXPECT_TRUE(exists(host("SAVE/SAVE")));
}
