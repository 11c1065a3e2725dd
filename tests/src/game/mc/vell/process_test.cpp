// The earlier layer's card processes on a host card: the load's checks of
// icon sizes and header, the number searches and the listing of all saves,
// the card information on an unformatted card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "src/game/mc/g_mc_data.h"
#include "src/game/mc/g_mc_process.h"
#include "src/nr/nr_main.h"
#include "src/nr/nr_message.h"
#include "tests/src/game/mc/vell/vell_fixture.h"
#include "tests/support/dar_fixture.h"
#include "zu/sys/zu_memory.h"

namespace {

namespace P = GMc::Process;

// Runs each card process inside a short-lived framework and compares its outcome. Run stores a
// starter here, creates Caller and turns NRMain until it ends; Caller calls the starter, waits for
// the result message from process 0x101 and then destroys the root. The result is one int that P
// splits into an error code and a number. The three globals carry data between Run and Caller, so
// only one run can be under way at a time, and a process started under another id would never be
// heard.
std::function<bool()> g_start;
int g_result = 0;
bool g_got = false;

// The caller: starts the process under test in its first step, keeps its
// outcome and then ends the framework.
NRProcessStatType Caller(NRProcessType* p) {
    if (g_start) {
        EXPECT_TRUE(g_start());
        // Caller is entered again in each frame, so the starter is dropped after its first use to
        // create the process only once.
        g_start = nullptr;
    }
    NRMessageDataType_ m;
    while (NRProcessPopMessage(p, &m)) {
        // Messages of other types or senders are taken off and ignored, and the loop goes on until
        // the queue is empty.
        if (m.type != G_MC_PROCESS_MESSAGE || m.from != 0x101) continue;
        g_result = m.d.i;
        g_got = true;
    }
    if (!g_got) return NR_PROCESS_STAT_NORMAL;
    NRMessageUnionDataType w{};
    w.i = 1;
    // Destroying the root process makes NRMain return false, which ends the loop in Run.
    NRMessageSend(NR_MESSAGE_DESTROY, NR_ROOT_PROCESS_ID, &w);
    return NR_PROCESS_STAT_EXIT;
}

class VellProcessTest : public VellTest {
protected:
    // The outcome (error, no) of the process `start` creates with id 0x101.
    std::pair<int, int> Run(std::function<bool()> start) {
        g_start = std::move(start);
        // Tests call Run several times; a flag left from the previous run would end this one
        // before its result came.
        g_got = false;
        NRMainInit();
        NRProcessDataType_ data{};
        data.id = 0x100;
        data.priority = 10;
        EXPECT_NE(NRProcessCreate(&data, Caller), nullptr);
        // NRMain is true while the framework lives, and the lambda turns that round into 0 for
        // busy and 1 for done.
        RunUntilDone([] { return NRMain() ? 0 : 1; });
        EXPECT_TRUE(g_got);
        return {P::GetResultError(g_result), P::GetResultNo(g_result)};
    }
};

}  // namespace

TEST(VellResultWord, KeepsSignsOfBothHalves) {
    // Both values share one int, so the -1 must come back negative and leave the error code beside
    // it unchanged.
    const int r = P::SetResult(ZU_MC_NOFILE, -1);
    EXPECT_EQ(P::GetResultError(r), ZU_MC_NOFILE);
    EXPECT_EQ(P::GetResultNo(r), -1);
    EXPECT_EQ(P::GetResultError(P::SetResult(1, 79)), 1);
    EXPECT_EQ(P::GetResultNo(P::SetResult(1, 79)), 79);
}

TEST_F(VellProcessTest, LoadAcceptsOnlyIntactSavesOfTheRequestedNumber) {
    struct Case {
        const char* what;
        mk::VellSaveOptions save;
        int expect;
    };
    auto with = [](auto f) {
        mk::VellSaveOptions s;
        f(s);
        return s;
    };
    // A different version is accepted, but the number in the save must match the one asked for, so
    // a save of 3 in directory 4 counts as broken. The icon cases are one byte off the exact sizes
    // of 37764 and 964.
    const Case cases[] = {
        {"good", with([](auto& s) { s.no = 4; }), ZU_MC_OK},
        {"version changed", with([](auto& s) { s.no = 4, s.version = 7; }), ZU_MC_OK},
        {"copied from 3 into 4", with([](auto& s) { s.no = 3, s.dir_no = 4; }), ZU_MC_FILEBROKEN},
        {"damaged body", with([](auto& s) { s.no = 4, s.damage = 5000; }), ZU_MC_FILEBROKEN},
        {"short icon", with([](auto& s) { s.no = 4, s.icon_size = 37763; }), ZU_MC_FILEBROKEN},
        {"long icon.sys", with([](auto& s) { s.no = 4, s.icon_sys_size = 965; }), ZU_MC_FILEBROKEN},
    };
    auto* buf = static_cast<GMcFileType_*>(zuMalloc(sizeof(GMcFileType_)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The card is emptied and formatted for each case, so the only save on it is the one under
        // test.
        std::filesystem::remove_all(card[0]);
        std::filesystem::create_directory(card[0]);
        ASSERT_EQ(McHostFormat(0), 0);
        Put(c.save);
        // The fill keeps the bytes of an earlier good load from passing as this one's.
        std::memset(buf, 0xAA, sizeof(*buf));
        // Cleared after the save is put on the card, so that the count below holds only the load's
        // own reads.
        McHostClearHistory();
        // The number half is the requested 4 even when the save is broken.
        EXPECT_EQ(Run([buf] { return P::Load::To(buf, 0, 0x101, 11, 4); }), std::make_pair(c.expect, 4));
        // A directory whose icon files are wrong is refused before its data
        // file is read.
        const bool icons_bad = c.save.icon_size != 37764 || c.save.icon_sys_size != 964;
        // This holds in both directions: the damaged body and the wrong number must cause reads,
        // since they can only be found in the data file.
        EXPECT_EQ(McHostCount(MC_FUNC_READ) > 0, !icons_bad);
        if (c.expect == ZU_MC_OK) {
            const std::vector<uint8_t> file = mk::VellSaveDataFile(c.save);
            EXPECT_EQ(std::memcmp(buf, file.data(), file.size()), 0);
        }
    }
    zuFree(buf);
}

TEST_F(VellProcessTest, LoadRefusesNumbersOutsideTheRange) {
    auto* buf = static_cast<GMcFileType_*>(zuMalloc(sizeof(GMcFileType_)));
    NRMainInit();
    // Numbers 0 to 79 can be loaded, so 80 and -1 are the nearest ones refused. A refusal is a
    // false return at the start and creates no process, so no message will follow.
    EXPECT_FALSE(P::Load::To(buf, 0, 0x101, 11, 80));
    EXPECT_FALSE(P::Load::To(buf, 0, 0x101, 11, -1));
    EXPECT_FALSE(P::Load::To(nullptr, 0, 0x101, 11, 1));
    EXPECT_FALSE(NRProcessFind(0x101));
    zuFree(buf);
    NRMessageUnionDataType w{};
    w.i = 1;
    // Run is not used here, so the test itself must destroy the root and turn NRMain until the
    // framework has ended.
    NRMessageSend(NR_MESSAGE_DESTROY, NR_ROOT_PROCESS_ID, &w);
    while (NRMain()) {
    }
}

TEST_F(VellProcessTest, NumberSearches) {
    for (int no : {0, 3, 99}) {
        mk::VellSaveOptions s;
        s.no = no;
        Put(s);
    }
    EXPECT_EQ(Run([] { return P::Find::FirstExistNo(0, 0x101, 11); }), std::make_pair(1, 0));
    EXPECT_EQ(Run([] { return P::Find::NextExistNo(0, 0x101, 11, 0); }), std::make_pair(1, 3));
    EXPECT_EQ(std::string(P::Find::LastFoundFileMcTbl()->EntryName), "icon.sys");
    // 0 is taken, so the first free number is 1. After 79 there is none left to offer, and the
    // search ends with NOFILE and -1.
    EXPECT_EQ(Run([] { return P::Find::FirstFreeNo(0, 0x101, 11); }), std::make_pair(1, 1));
    EXPECT_EQ(Run([] { return P::Find::NextFreeNo(0, 0x101, 11, 79); }), std::make_pair(int{ZU_MC_NOFILE}, -1));
    EXPECT_EQ(Run([] { return P::Find::NextExistNo(0, 0x101, 11, 3); }), std::make_pair(int{ZU_MC_NOFILE}, -1));
    // The search after 3 went up to 79 and gave up there, so it did not reach the save 99.
    // Starting from 98, the next call does find it.
    EXPECT_EQ(P::Find::GetCheckingNo(), 79);
    EXPECT_EQ(Run([] { return P::Find::NextExistNo(0, 0x101, 11, 98); }), std::make_pair(1, 99));
    // No card: the card's code, number 0.
    EXPECT_EQ(Run([] { return P::Find::FirstExistNo(1, 0x101, 11); }).second, 0);
}

TEST_F(VellProcessTest, ListingOfAllSaves) {
    // An empty card is a success with 0 saves: for the listing, the number half of the result
    // carries the count.
    EXPECT_EQ(Run([] { return P::Find::All::Exec(0, 0x101, 11); }), std::make_pair(1, 0));
    for (int no : {7, 12}) {
        mk::VellSaveOptions s;
        s.no = no;
        Put(s);
    }
    EXPECT_EQ(Run([] { return P::Find::All::Exec(0, 0x101, 11); }), std::make_pair(1, 2));
    ASSERT_EQ(P::Find::All::ResultNum(), 2);
    // Two saves give the indexes 0 and 1; 2 and -1 return null. The results stay available after
    // the process has ended, until FreeResult drops them.
    EXPECT_NE(P::Find::All::Result(1), nullptr);
    EXPECT_EQ(P::Find::All::Result(2), nullptr);
    EXPECT_EQ(P::Find::All::Result(-1), nullptr);
    EXPECT_TRUE(P::Find::All::FreeResult());
    EXPECT_EQ(P::Find::All::ResultNum(), 0);
}

TEST_F(VellProcessTest, UnformattedCardIsSearchedThreeTimes) {
    ASSERT_EQ(McHostUnformat(0), 0);
    McHostClearHistory();
    zuMcInfo info{};
    // Capturing the local by reference works because Run returns only after the process has
    // reported.
    EXPECT_EQ(Run([&info] { return P::Check::CardInfo(0, 0x101, 11, &info); }).second, 0);
    EXPECT_EQ(info.type, ZU_MC_TYPE_MC2);
    EXPECT_EQ(info.format, ZU_MC_FORMAT_NO);
    // One request makes three queries to the card before the missing format is reported.
    EXPECT_EQ(McHostCount(MC_FUNC_GETINFO), 3);
}

TEST_F(VellProcessTest, RoomForASave) {
    NRMainInit();
    // The slots are 0 and 1, so 2 is refused before any process exists.
    EXPECT_FALSE(P::Check::SavePossibility(2, 0x101, 11));
    NRMessageUnionDataType w{};
    w.i = 1;
    NRMessageSend(NR_MESSAGE_DESTROY, NR_ROOT_PROCESS_ID, &w);
    while (NRMain()) {
    }
    // Slot 2 empty, slot 1 a roomy formatted card.
    EXPECT_EQ(Run([] { return P::Check::SavePossibility(0x101, 11); }), std::make_pair(1, 0));
    // This overload looks at the given slot only and returns its number with the error, where the
    // one without a slot looks at both.
    EXPECT_EQ(Run([] { return P::Check::SavePossibility(1, 0x101, 11); }), std::make_pair(int{ZU_MC_NOCARD}, 1));
    // Both cards too full for a save and without an earlier one to overwrite.
    std::filesystem::create_directory(card[1]);
    ASSERT_EQ(McHostFormat(1), 0);
    McHostInsertCard(1);
    for (int slot : {0, 1}) McHostSetCapacity(slot, 20);
    // With neither slot usable the number is 2, which is no slot, so a caller must look at the
    // error before using it.
    EXPECT_EQ(Run([] { return P::Check::SavePossibility(0x101, 11); }), std::make_pair(int{ZU_MC_NOFREE}, 2));
    // An earlier save on slot 1's card is room enough.
    Put({});
    EXPECT_EQ(Run([] { return P::Check::SavePossibility(0x101, 11); }), std::make_pair(1, 0));
    // The listing it made stays for its caller.
    EXPECT_EQ(P::Find::All::ResultNum(), 1);
    // The check leaves its listing allocated, so whoever ran it has to free it.
    P::Find::All::FreeResult();
}

TEST_F(VellProcessTest, SavedFilesLoadBack) {
    // The save process takes its icon from this archive entry; the 0x5A bytes are looked for again
    // in vell.ico below.
    CdDarEntry icon;
    icon.no = 20955;
    icon.bytes.assign(37764, 0x5A);
    void* dar = DarFixtureAdd({icon});
    auto* image = static_cast<GMcFileType_*>(GMcDataGet());
    // Multiplying by 5 gives a pattern that repeats only every 256 bytes, so data that was shifted
    // a little would not match.
    for (size_t i = 0; i < sizeof(image->data); i++) image->data[i] = static_cast<u_char>(i * 5);
    EXPECT_EQ(Run([] { return P::Save::Exec(0, 0x101, 11, 5, false); }), std::make_pair(1, 5));
    // A new file takes the first free number.
    EXPECT_EQ(Run([] { return P::Save::CreateNewFile(0, 0x101, 11); }), std::make_pair(1, 0));
    EXPECT_EQ(mctest::read_file(card[0] + "/BASLUS-68203vl05/vell.ico"), std::string(37764, 0x5A));
    auto* back = static_cast<GMcFileType_*>(zuMalloc(sizeof(GMcFileType_)));
    EXPECT_EQ(Run([back] { return P::Load::To(back, 0, 0x101, 11, 5); }), std::make_pair(1, 5));
    // The header is copied into a local of its own type, as the buffer holds it only as raw bytes.
    GMcHeadaerType_ header;
    std::memcpy(&header, back->header, sizeof(header));
    EXPECT_EQ(header.version, 6u);
    EXPECT_EQ(header.no, 5);
    // Only the data is compared with the image; the version and number in the header were filled
    // in by the save.
    EXPECT_EQ(std::memcmp(back->data, image->data, sizeof(image->data)), 0);
    zuFree(back);
    DarFixtureRelease(dar);
}

TEST(VellBuffer, IsClearedWhenAllocatedAndKeptUntilFreed) {
    auto* p = static_cast<unsigned char*>(GMcDataGet());
    EXPECT_EQ(GMcDataGet(), p);
    EXPECT_EQ(GMcDataGetSavedata(), p + 32);
    EXPECT_EQ(GMcDataGetSize(), 57952);
    std::memset(p, 0xEE, 57952);
    GMcDataFree();
    // The pointer is fetched again because the old one ended with the free; the 0xEE fill would
    // show if the block came back without being cleared.
    p = static_cast<unsigned char*>(GMcDataGet());
    EXPECT_TRUE(std::all_of(p, p + 57952, [](unsigned char c) { return c == 0; }));
    GMcDataFree();
}
