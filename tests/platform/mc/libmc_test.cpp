// The host card library: the asynchronous request contract, card states,
// confined names, staged writes, the index of attributes and times, the space
// rule and the entry operations.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cdvd/cd_clock.h"
#include "platform/ee/ee_kernel.h"
#include "platform/mc/libmc.h"
#include "platform/mc/mc_host_dirs.h"
#include "tests/support/host_disk.h"

namespace {

namespace fs = std::filesystem;

// Gives an empty string when the file cannot be opened, because the stream then yields no
// characters. A comparison with known contents therefore also proves that the file is there.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening for output cuts an existing file to nothing and fills it again in place, so its
// directory entry stays the same. OperationsReadAgainOnlyWhatTheHostChanged relies on this to
// change contents without changing the directory. The stream closes on return, so the bytes are
// written out before the next card request.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The iterator's order is unspecified, hence the sort; names with a leading dot come before
// letters. It shows the host's view, so the library's own entries such as .mccard appear here
// although list() does not return them.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Collects the registered request, waiting for it.
int done() {
    int cmd = 0, result = 0;
    // Mode 0 waits for the request to end, where mode 1 just polls. The answer 1 means that a
    // request ended and was collected; with none registered the answer is -1, so calling this
    // without a request issued fails the test.
    EXPECT_EQ(sceMcSync(0, &cmd, &result), 1);
    return result;
}

// Turns an issued request into its result. A nonzero `issued` means the library did not take the
// request, so there is nothing to wait for: the failure is recorded and that code is returned in
// place of a result.
int req(int issued, const char* what) {
    EXPECT_EQ(issued, 0) << what;
    return issued == 0 ? done() : issued;
}

// The expression is evaluated once, as the argument, and its text names the request in a failure
// message. Tests that expect a request to be refused call the function directly, since a refusal
// here is a failure.
#define REQ(expr) req((expr), #expr)

// Gives each test its own temporary directory with two slot directories below it, and drives the
// library through request-and-wait helpers. Tests compare two views: what the library answers,
// through list() and info(), and what is on the host, through names_in() and read_file().
class HostCard : public testing::Test {
protected:
    std::string tmp, card0, card1;
    // Filled in by information requests when they end, not when they are issued, so they have to
    // live as long as the request; as members they do. The -1 shows whether anything has been
    // written yet.
    int type = -1, free = -1, format = -1;

    void SetUp() override {
        char tmpl[] = "/tmp/mc_host_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        tmp = tmpl;
        card0 = tmp + "/card0";
        card1 = tmp + "/card1";
        // The directory for the second slot is named below but not made, so that slot is empty
        // until a test creates card1.
        fs::create_directory(card0);
        McHostSetSlotDir(0, card0);
        McHostSetSlotDir(1, card1);
        McHostReset();
        ASSERT_EQ(sceMcInit(), 0);
    }
    void TearDown() override {
        // Host faults, slot directories and kept card state are held outside the fixture object
        // and would carry over into the next test. The faults are lifted first, so the clean-up
        // that follows does not run into them.
        HostDiskReset();
        HostDiskFailFileSyncs(0);
        McHostReset();
        McHostSetSlotDir(0, "");
        McHostSetSlotDir(1, "");
        fs::remove_all(tmp);
    }
    // Each operation here ends where the next begins, with its information
    // request, as the game's end before it.
    int info(int port = 0, int slot = 0) {
        // `true` keeps what the operation wrote, and `false` puts the old state back. Calling
        // info() in the middle of a save therefore makes its earlier steps final, which is why
        // AnUndoneDeletionPutsBackADirectoryWithItsFiles issues sceMcGetInfo directly at that
        // point.
        McHostEndOperation(port, slot, true);
        // The result tells how the card compares with the one last seen: 0 for the same card, -1
        // for a new formatted one, -2 for a new unformatted one, MC_RES_NOCARD for none.
        return REQ(sceMcGetInfo(port, slot, &type, &free, &format));
    }
    // A formatted card that the library has seen.
    void formatted() {
        // McHostFormat acts on the host directory and is no card request. The information request
        // after it uses up the "new card" answer, so that later requests are not refused with
        // MC_RES_CHANGED and a later info() gives 0.
        ASSERT_EQ(McHostFormat(0), 0);
        info();
    }
    // Returns a descriptor, or a negative code when the open is refused. Creating does not cut an
    // existing file: its old bytes stay until they are written over.
    int open_write(const char* name) { return REQ(sceMcOpen(0, 0, name, MC_WRONLY | MC_CREAT)); }
    // Because the open keeps old contents, putting fewer bytes than the file holds leaves its
    // tail: "abc" over "0123456789" would give "abc3456789". If the open fails, the assertion
    // leaves this helper but not the test that called it.
    void put(const char* name, const std::string& bytes) {
        int fd = open_write(name);
        ASSERT_GE(fd, 0) << name;
        EXPECT_EQ(REQ(sceMcWrite(fd, bytes.data(), static_cast<int>(bytes.size()))), static_cast<int>(bytes.size()));
        EXPECT_EQ(REQ(sceMcClose(fd)), 0);
    }
    // Mode 0 starts a listing and mode 1 goes on where the last one stopped. A negative result
    // becomes an empty vector, so a test that needs the error code calls sceMcGetDir itself. The
    // buffer holds `maxent` entries before the call because the library fills it while the request
    // runs.
    std::vector<sceMcTblGetDir> list(const char* pattern, int maxent = 64, unsigned mode = 0) {
        std::vector<sceMcTblGetDir> t(static_cast<size_t>(maxent));
        int n = REQ(sceMcGetDir(0, 0, pattern, mode, maxent, t.data()));
        t.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return t;
    }
    static std::vector<std::string> names(const std::vector<sceMcTblGetDir>& t) {
        std::vector<std::string> out;
        for (const auto& e : t) out.emplace_back(e.EntryName);
        return out;
    }
};

TEST_F(HostCard, RequestsFinishAFrameLaterOneAtATime) {
    ASSERT_EQ(McHostFormat(0), 0);
    // The odd starting value shows that a sync with nothing registered still writes the command,
    // as 0, and answers -1.
    int cmd = -5, result = 0;
    EXPECT_EQ(sceMcSync(1, &cmd, &result), -1);
    EXPECT_EQ(cmd, 0);
    ASSERT_EQ(sceMcGetInfo(0, 0, &type, &free, &format), 0);
    EXPECT_NE(sceMcGetInfo(1, 0, &type, &free, &format), 0) << "one request at a time";
    EXPECT_EQ(sceMcSync(1, &cmd, &result), 0);
    EXPECT_EQ(cmd, MC_FUNC_GETINFO);
    EXPECT_EQ(type, -1) << "nothing is written before the request ends";
    // Polling gives 0 until the vertical blank count moves on. Waiting for one change is enough at
    // the default latency; the sync after it collects the request, and the last one finds none
    // left.
    uint32_t v = EeVblankCount();
    while (EeVblankCount() == v) EeSpin();
    EXPECT_EQ(sceMcSync(1, &cmd, &result), 1);
    EXPECT_EQ(cmd, MC_FUNC_GETINFO);
    EXPECT_EQ(result, -1) << "a new formatted card";
    EXPECT_EQ(type, 2);
    EXPECT_EQ(free, 7999);
    EXPECT_EQ(format, 1);
    EXPECT_EQ(sceMcSync(1, &cmd, &result), -1);

    McHostSetLatency(4);
    // Taken before the request is issued, so the difference covers the whole wait. The subtraction
    // is unsigned and stays right if the counter wraps.
    v = EeVblankCount();
    EXPECT_EQ(info(), 0) << "the same card";
    EXPECT_GE(EeVblankCount() - v, 4u);
}

TEST_F(HostCard, CardStatesAndChangedCards) {
    EXPECT_EQ(info(), -2) << "a directory without the card index is an unformatted card";
    EXPECT_EQ(format, 0);
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/D")), MC_RES_UNFORMAT);
    // A format asked for through the library leaves the card known, so the next information
    // request answers 0. Formatting with McHostFormat makes it a new card instead, as
    // CardChangedOnTheHostIsReadAgain shows with -1.
    EXPECT_EQ(REQ(sceMcFormat(0, 0)), 0);
    EXPECT_EQ(info(), 0) << "formatting keeps the card";
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/D")), 0);

    // Pulling and inserting walks through the card states: absent, then back but not yet seen,
    // where requests get MC_RES_CHANGED, then seen by an information request that answers -1 once.
    // After that the card can be changed again.
    McHostPullCard(0);
    EXPECT_EQ(info(), MC_RES_NOCARD);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/E")), MC_RES_NOCARD);
    McHostInsertCard(0);
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/E")), MC_RES_CHANGED) << "not seen since it came back";
    EXPECT_EQ(info(), -1);
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/E")), 0);

    EXPECT_EQ(info(1, 0), MC_RES_NOCARD) << "a missing directory is an empty slot";
    EXPECT_EQ(info(0, 1), MC_RES_NOCARD) << "no multitap";
    EXPECT_EQ(info(2, 0), MC_RES_NOCARD);
    fs::create_directory(card1);
    EXPECT_EQ(info(1, 0), -2);
}

TEST_F(HostCard, NamesStayInsideTheSlot) {
    formatted();
    fs::create_directory(tmp + "/outside");
    // The links sit inside the slot but lead out of it, to a directory and to a file. Following
    // one would let a card request read or change something beside the card.
    fs::create_symlink(tmp + "/outside", card0 + "/link");
    write_file(tmp + "/secret", "s");
    fs::create_symlink(tmp + "/secret", card0 + "/filelink");
    // Refused are parent steps, a lone dot, a leading dot, a double dot inside a name, a
    // backslash, a control character and a wildcard, as are paths through the links. The last name
    // has 32 characters, one more than the 31 that fit.
    const char* bad[] = {"/../escape", "a/../../x", "..", "/.", "x\\y", ".hidden", "/a..b", "bad\nname", "sp*t",
                         "/link/x", "/filelink/x", "/12345678901234567890123456789012"};
    for (const char* name : bad) {
        EXPECT_LT(REQ(sceMcMkdir(0, 0, name)), 0) << name;
        EXPECT_LT(REQ(sceMcOpen(0, 0, name, MC_WRONLY | MC_CREAT)), 0) << name;
        EXPECT_LT(REQ(sceMcRename(0, 0, "/link", name)), 0) << name;
    }
    EXPECT_LT(REQ(sceMcOpen(0, 0, "/filelink", MC_RDONLY)), 0);
    EXPECT_LT(REQ(sceMcOpen(0, 0, "/filelink", MC_WRONLY | MC_CREAT)), 0);
    EXPECT_LT(REQ(sceMcDelete(0, 0, "/filelink")), 0);
    EXPECT_LT(REQ(sceMcDelete(0, 0, "/link")), 0);
    EXPECT_EQ(names(list("/*")), (std::vector<std::string>{".", ".."})) << "links are not card entries";
    // A name that got out, such as "/../escape", would leave an entry beside card0. The exact
    // listing of the parent, the empty target directory and the unchanged secret together show
    // that nothing was reached.
    EXPECT_EQ(names_in(tmp), (std::vector<std::string>{"card0", "outside", "secret"}));
    EXPECT_TRUE(names_in(tmp + "/outside").empty());
    EXPECT_EQ(read_file(tmp + "/secret"), "s");
    EXPECT_EQ(REQ(sceMcFormat(0, 0)), MC_RES_DENIED) << "a slot holding links is not wiped";
    EXPECT_TRUE(fs::is_symlink(card0 + "/link"));
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/1234567890123456789012345678901")), 0) << "31 characters fit";
}

TEST_F(HostCard, WritesReplaceAFileOnlyWhenItIsClosed) {
    formatted();
    put("/F", "0123456789");
    // Opening an existing file for writing works on a staged copy that starts as the old contents.
    // Three bytes written from the start of "0123456789" then give "abc3456789" once the close
    // puts the copy in place.
    int fd = open_write("/F");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(REQ(sceMcWrite(fd, "abc", 3)), 3);
    EXPECT_EQ(read_file(card0 + "/F"), "0123456789") << "the old file stays whole until the close";
    EXPECT_EQ(REQ(sceMcClose(fd)), 0);
    EXPECT_EQ(read_file(card0 + "/F"), "abc3456789") << "an open never truncates";
    // Ends the operation before the directory is looked at, because old versions kept for an undo
    // stay beside the files until then.
    info();
    EXPECT_EQ(names_in(card0), (std::vector<std::string>{".mccard", "F"}));

    // A write that dies with the card leaves the old file.
    fd = open_write("/F");
    // Twenty bytes are accepted while the card is in, but they reach the staged copy alone. The
    // close then finds no card: it reports that, releases the descriptor and leaves /F as it was.
    EXPECT_EQ(REQ(sceMcWrite(fd, "XXXXXXXXXXXXXXXXXXXX", 20)), 20);
    McHostPullCard(0);
    EXPECT_EQ(REQ(sceMcClose(fd)), MC_RES_NOCARD);
    EXPECT_EQ(McHostOpenFiles(), 0);
    EXPECT_EQ(read_file(card0 + "/F"), "abc3456789");

    // What a crashed run left beside the files goes when the card is next seen.
    write_file(card0 + "/.mcw3.F", "half a file");
    // Names of this form are the library's own, for a staged file and a staged index. Both have to
    // go when the card is next looked at, before the free space is counted, or they would take up
    // room.
    write_file(card0 + "/.mccard.new", "half an index");
    McHostInsertCard(0);
    EXPECT_EQ(info(), -1);
    EXPECT_EQ(free, 8000 - 2 - 1) << "the root's two clusters and F's, read after the cleanup";
    EXPECT_EQ(names_in(card0), (std::vector<std::string>{".mccard", "F"}));
    EXPECT_EQ(read_file(card0 + "/F"), "abc3456789");
    std::vector<sceMcTblGetDir> root = list("/*");
    ASSERT_EQ(names(root), (std::vector<std::string>{".", "..", "F"}));
    EXPECT_EQ(root[2].FileSizeByte, 10u);
}

TEST_F(HostCard, AWriteTheHostCannotCompleteFailsAndKeepsTheOldFile) {
    formatted();
    ASSERT_EQ(REQ(sceMcMkdir(0, 0, "/D")), 0);
    // The sizes are chosen against the host room set below. Staging /D/F takes 10000 bytes for the
    // copy, and writing the new contents makes the copy grow by another 10000.
    const std::string old_bytes(10000, 'o'), new_bytes(20000, 'n');
    put("/D/F", old_bytes);
    info();   // each write below is an operation of its own
    // What must hold after each failure: the old bytes whole, nothing left beside the file, and no
    // descriptor still held. The exact listing also catches a /D/G that was begun and not taken
    // away.
    auto kept = [&](const char* what) {
        EXPECT_TRUE(read_file(card0 + "/D/F") == old_bytes) << what;
        EXPECT_EQ(names_in(card0 + "/D"), std::vector<std::string>{"F"}) << what << ": no staged copy, no new file";
        EXPECT_EQ(McHostOpenFiles(), 0) << what;
    };

    // A full host disk is a full card: the staged copy of the file does not
    // fit, or the write does not; the close then drops the copy.
    HostDiskSetRoom(5000);
    EXPECT_EQ(open_write("/D/F"), MC_RES_FULL);
    kept("copy");
    for (const char* name : {"/D/F", "/D/G"}) {
        // For F, the copy takes 10000 of the 18000 bytes and leaves at most 8000, less than the
        // 10000 the write adds. G is new and has no copy, but its 20000 bytes do not fit either.
        // Both opens succeed and both writes fail.
        HostDiskSetRoom(18000);   // F's copy and the index's fit, the new bytes not
        int fd = open_write(name);
        ASSERT_GE(fd, 0) << name;
        EXPECT_EQ(REQ(sceMcWrite(fd, new_bytes.data(), static_cast<int>(new_bytes.size()))), MC_RES_FULL) << name;
        // One byte might fit by now, but the staged copy already lacks data. Taking more writes
        // would let the close put an incomplete file in place, so the failure stays with the
        // descriptor and the close reports it too.
        EXPECT_EQ(REQ(sceMcWrite(fd, "x", 1)), MC_RES_FULL) << name << ": the descriptor stays failed";
        EXPECT_EQ(REQ(sceMcClose(fd)), MC_RES_FULL) << name;
        kept(name);
    }
    HostDiskSetRoom(-1);

    // A copy the host cannot flush is not kept either.
    for (int error : {ENOSPC, EIO}) {
        int fd = open_write("/D/F");
        ASSERT_GE(fd, 0);
        EXPECT_EQ(REQ(sceMcWrite(fd, new_bytes.data(), static_cast<int>(new_bytes.size()))), 20000);
        // Set after the write has succeeded, so the failure falls on the flush in the close. A
        // full disk is reported as a full card, and another error as a refusal.
        HostDiskFailFileSyncs(error);
        EXPECT_EQ(REQ(sceMcClose(fd)), error == ENOSPC ? MC_RES_FULL : MC_RES_DENIED);
        HostDiskFailFileSyncs(0);
        kept(error == ENOSPC ? "full at the flush" : "flush failed");
    }
    EXPECT_EQ(names(list("/D/*")), (std::vector<std::string>{".", "..", "F"}));
    put("/D/F", new_bytes);
    EXPECT_TRUE(read_file(card0 + "/D/F") == new_bytes) << "with room the file is written";
}

TEST_F(HostCard, ASaveBeginsOnlyWhenTheHostCanStageAllItsFilesAndTheHostsRoomIsTheFreeSpace) {
    formatted();
    ASSERT_EQ(REQ(sceMcMkdir(0, 0, "/D")), 0);
    const std::string a(20000, 'a'), b(20000, 'b');
    put("/D/A", a);
    put("/D/B", b);
    // 32 KB of host room is 32 clusters of 1024 bytes, and the smaller of card room and host room
    // is what gets reported. Rewriting both 20000-byte files needs 40000 bytes of staged copies:
    // more than these 32768, but within the 49152 set later.
    HostDiskSetRoom(32 * 1024);
    EXPECT_EQ(info(), 0);
    EXPECT_EQ(free, 32) << "the disk has less room than the card";
    // Room for one staged copy, not for both: the first write is refused.
    EXPECT_EQ(open_write("/D/A"), MC_RES_FULL);
    EXPECT_TRUE(read_file(card0 + "/D/A") == a);
    EXPECT_EQ(names_in(card0 + "/D"), (std::vector<std::string>{"A", "B"}));
    // With room for both the operation writes them one after the other.
    HostDiskSetRoom(48 * 1024);
    // Starts a new operation, so the room is judged afresh; the refusal above belonged to the
    // operation before it.
    EXPECT_EQ(info(), 0);
    put("/D/A", b);
    put("/D/B", a);
    EXPECT_TRUE(read_file(card0 + "/D/A") == b && read_file(card0 + "/D/B") == a);
}

TEST_F(HostCard, ADirectoryTheHostWillNotOpenIsRefusedAloneAndTheCardStaysUsable) {
    formatted();
    for (const char* dir : {"/D", "/E"}) ASSERT_EQ(REQ(sceMcMkdir(0, 0, dir)), 0);
    put("/D/F", "d");
    put("/E/F", "e");
    McHostReset();   // read again: nothing is kept of the card
    ASSERT_EQ(sceMcInit(), 0);
    // Takes effect after the reset, so the library has no earlier reading of /D to answer from.
    // The card, its root listing and /E must still work while requests inside /D fail.
    HostDiskDenyDirectory("D");
    EXPECT_EQ(info(), -1);
    EXPECT_EQ(names(list("/*")), (std::vector<std::string>{".", "..", "D", "E"}));
    EXPECT_EQ(REQ(sceMcOpen(0, 0, "/D/F", MC_RDONLY)), MC_RES_DENIED) << "as a file it may not read";
    sceMcTblGetDir t[8];
    EXPECT_EQ(REQ(sceMcGetDir(0, 0, "/D/*", 0, 8, t)), MC_RES_BROKEN) << "cannot be listed";
    const int fd = REQ(sceMcOpen(0, 0, "/E/F", MC_RDONLY));
    ASSERT_GE(fd, 0);
    char c = 0;
    EXPECT_EQ(REQ(sceMcRead(fd, &c, 1)), 1);
    EXPECT_EQ(c, 'e');
    EXPECT_EQ(REQ(sceMcClose(fd)), 0);
}

TEST_F(HostCard, ACardThatCannotBeReadIsThereFormattedAndLeftAsItIs) {
    formatted();
    ASSERT_EQ(REQ(sceMcMkdir(0, 0, "/D")), 0);
    put("/D/F", "d");
    // Kept to show at the end of each case that the unreadable card was not touched, not even its
    // index.
    const std::string index = read_file(card0 + "/.mccard");
    struct Case {
        const char* what;
        bool lists;   // its entries can still be read
        void (*deny)(const std::string& card);
    } cases[] = {
        {"index", true, [](const std::string&) { HostDiskDenyFile(".mccard"); }},
        {"slot directory", false, [](const std::string& card) { HostDiskDenyDirectory(card); }},
    };
    // Each case starts as a new run would, so the first information request meets the denial. The
    // card must count as formatted: calling it unformatted would invite a format that wipes it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        McHostReset();   // read again: nothing is kept of the card
        ASSERT_EQ(sceMcInit(), 0);
        c.deny(card0);
        EXPECT_EQ(info(), -1) << "a new formatted card";
        EXPECT_EQ(type, MC_TYPE_MC2);
        EXPECT_EQ(format, 1);
        if (c.lists) {
            EXPECT_GT(free, 0) << "its room, counted as on any card";
        } else {
            EXPECT_EQ(free, 0) << "its room cannot be counted";
        }
        sceMcTblGetDir t[8];
        const int listed = REQ(sceMcGetDir(0, 0, "/*", 0, 8, t));
        const int fd = REQ(sceMcOpen(0, 0, "/D/F", MC_RDONLY));
        if (c.lists) {
            // A failed listing gives a negative count, and the maximum with 0 keeps the end of the
            // range from lying before its start.
            EXPECT_EQ(names(std::vector<sceMcTblGetDir>(t, t + std::max(listed, 0))),
                      (std::vector<std::string>{".", "..", "D"}));
            ASSERT_GE(fd, 0);
            char ch = 0;
            EXPECT_EQ(REQ(sceMcRead(fd, &ch, 1)), 1);
            EXPECT_EQ(ch, 'd');
            EXPECT_EQ(REQ(sceMcClose(fd)), 0);
        } else {
            EXPECT_EQ(listed, MC_RES_DENIED);
            EXPECT_EQ(fd, MC_RES_DENIED);
        }
        EXPECT_EQ(info(), 0) << "the same card, still formatted, after its index was asked for";
        // Changes are refused although the file itself could be read in the first case. The index
        // holds order, attributes and times, so writing a new one without having read the old one
        // would lose them.
        EXPECT_EQ(REQ(sceMcOpen(0, 0, "/D/F", MC_WRONLY)), MC_RES_DENIED);
        EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/E")), MC_RES_DENIED);
        EXPECT_EQ(REQ(sceMcDelete(0, 0, "/D/F")), MC_RES_DENIED);
        if (!c.lists) {
            EXPECT_EQ(REQ(sceMcFormat(0, 0)), MC_RES_DENIED) << "a format that cannot be done says so";
        }
        // Lifts the denial before the contents are compared, and before the next case sets its
        // own.
        HostDiskReset();
        EXPECT_TRUE(read_file(card0 + "/.mccard") == index);
        EXPECT_EQ(names_in(card0), (std::vector<std::string>{".mccard", "D"}));
        EXPECT_EQ(read_file(card0 + "/D/F"), "d");
    }
}

TEST_F(HostCard, AnOperationTheHostFailsPartWayIsUndone) {
    formatted();
    ASSERT_EQ(REQ(sceMcMkdir(0, 0, "/D")), 0);
    for (const char* name : {"/D/A", "/D/B", "/D/C"}) put(name, std::string(3000, 'o'));
    info();
    // Taken after info(), when the operation that made the three files is closed. An undone save
    // must bring the index back to exactly this text, times included.
    const std::string index = read_file(card0 + "/.mccard");
    const std::string fresh(4000, 'n');
    // The third file of a save meets a disk filled behind it, or a host that
    // cannot flush it: the first two were written and must go back.
    struct Case {
        const char* what;
        const char* dir;   // the save's directory: over the earlier save, or a new one
        void (*fault)();
        int result;
    } cases[] = {
        {"disk filled", "/D", [] { HostDiskSetRoom(0); }, MC_RES_FULL},
        {"new save, disk filled", "/N", [] { HostDiskSetRoom(0); }, MC_RES_FULL},
        {"flush refused", "/D", [] { HostDiskFailFileSyncs(EIO); }, MC_RES_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opens a new operation for this case, so an undo goes back to this point and no further.
        // The directory made for "/N" comes after it and is therefore taken away as well.
        info();
        const std::string dir = c.dir;
        if (dir == "/N") {
            ASSERT_EQ(REQ(sceMcMkdir(0, 0, "/N")), 0);
        }
        put((dir + "/A").c_str(), fresh);
        put((dir + "/B").c_str(), fresh);
        c.fault();
        // The fault shows at the open, the write or the close.
        const int fd = open_write((dir + "/C").c_str());
        // Keeps the first failure met. A refused open leaves no descriptor to write or close;
        // after a failed write the close is still needed to release the descriptor, but the
        // write's code is the one compared.
        int r = fd;
        if (fd >= 0) {
            const int wrote = REQ(sceMcWrite(fd, fresh.data(), static_cast<int>(fresh.size())));
            const int closed = REQ(sceMcClose(fd));
            r = wrote < 0 ? wrote : closed;
        }
        EXPECT_EQ(r, c.result);
        HostDiskReset();
        HostDiskFailFileSyncs(0);
        // Looked at before another request is issued, so the undo must be complete when the
        // failing call has answered. A and B were already written with 4000 new bytes and must be
        // back at 3000 old ones.
        for (const char* name : {"A", "B", "C"})
            EXPECT_EQ(read_file(card0 + "/D/" + name), std::string(3000, 'o')) << name;
        EXPECT_FALSE(fs::exists(card0 + "/N")) << "a new save is taken away whole";
        EXPECT_TRUE(read_file(card0 + "/.mccard") == index) << "the index as the operation found it";
        EXPECT_EQ(names(list("/D/*")), (std::vector<std::string>{".", "..", "A", "B", "C"}));
        info();
        EXPECT_EQ(names_in(card0), (std::vector<std::string>{".mccard", "D"}));
        EXPECT_EQ(names_in(card0 + "/D"), (std::vector<std::string>{"A", "B", "C"}));
    }

    // Written whole, the save stays, every file listed in the index; what it
    // replaced goes with the next information request.
    put("/D/A", fresh);
    put("/D/B", fresh);
    // The replaced versions stay under .mco names until the operation ends, since an undo needs
    // them. C was not rewritten and has none, and E below is new and has nothing to keep.
    EXPECT_EQ(names_in(card0 + "/D"), (std::vector<std::string>{".mco.A", ".mco.B", "A", "B", "C"}));
    put("/D/E", fresh);
    info();
    EXPECT_EQ(names_in(card0 + "/D"), (std::vector<std::string>{"A", "B", "C", "E"}));
    EXPECT_EQ(read_file(card0 + "/D/A"), fresh);
    const std::string now = read_file(card0 + "/.mccard");
    EXPECT_NE(now.find(" D/E\n"), std::string::npos) << now;
}

TEST_F(HostCard, StampsComeFromTheConsoleClockAsItRuns) {
    // The fields are binary-coded decimal, so 0x59 stands for 59, and the year counts from 2000.
    // The start lies two seconds before the year's end: three seconds later the second, minute,
    // hour, day, month and year have all rolled over.
    EeCdSetClock({0, 0x58, 0x59, 0x23, 0, 0x31, 0x12, 0x04});   // 2004-12-31 23:59:58
    formatted();
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/A")), 0);
    const int64_t later = EeClockNow() + 3000000000;
    while (EeClockNow() < later) EeSpin();
    put("/A/f", "x");
    // A pattern that names an entry lists that entry, so element 0 is /A itself. A listing of its
    // contents begins with "." and "..", so the file is element 2. Stamps hold plain numbers and
    // the full year, unlike the clock reading below.
    const sceMcStDateTime made = list("/A")[0]._Create, written = list("/A/*")[2]._Modify;
    EXPECT_EQ(std::vector<int>({made.Year, made.Month, made.Day, made.Hour, made.Min, made.Sec}),
              std::vector<int>({2004, 12, 31, 23, 59, 58}));
    EXPECT_EQ(std::vector<int>({written.Year, written.Month, written.Day, written.Hour, written.Min, written.Sec}),
              std::vector<int>({2005, 1, 1, 0, 0, 1}))
        << "three seconds on";
    sceCdCLOCK now{};
    sceCdReadClock(&now);
    EXPECT_EQ(std::vector<int>({now.year, now.month, now.day, now.hour, now.minute, now.second}),
              std::vector<int>({0x05, 0x01, 0x01, 0x00, 0x00, 0x01}))
        << "the game reads the same clock";
}

TEST_F(HostCard, RenamesAreSyncedToTheDirectory) {
    // A rename stays through a power loss only once its directory is written
    // back: the staged file's, the index's and an entry's own rename.
    formatted();
    long syncs = HostDiskDirectorySyncs();
    // Each rename should be followed by a sync of its directory. The counts are lower bounds, so
    // further syncs do not fail the test.
    put("/F", "data");
    EXPECT_GE(HostDiskDirectorySyncs() - syncs, 2) << "the file's rename and the index's";
    syncs = HostDiskDirectorySyncs();
    EXPECT_EQ(REQ(sceMcRename(0, 0, "/F", "G")), 0);
    EXPECT_GE(HostDiskDirectorySyncs() - syncs, 2) << "the entry's rename and the index's";
}

TEST_F(HostCard, FormatRefusesADirectoryThatHoldsFilesAndIsNoCard) {
    // A directory named by mistake keeps its files; an empty one, or a card,
    // is formatted.
    write_file(card0 + "/notes.txt", "mine");
    EXPECT_EQ(McHostFormat(0), MC_RES_DENIED);
    EXPECT_EQ(read_file(card0 + "/notes.txt"), "mine");
    fs::remove(card0 + "/notes.txt");
    EXPECT_EQ(McHostFormat(0), 0);
    write_file(card0 + "/SAVE", "x");
    EXPECT_EQ(McHostFormat(0), 0) << "a card is formatted whatever it holds";
    EXPECT_EQ(names_in(card0), (std::vector<std::string>{".mccard"}));
}

TEST_F(HostCard, IndexKeepsOrderAttributesAndTimesAcrossRuns) {
    // The fields run from seconds up to the year after an unused first one: 2005-06-07 08:09:10. A
    // fixed time lets the index text be compared byte for byte.
    McHostSetClock({0, 10, 9, 8, 7, 6, 2005});
    formatted();
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/B")), 0);
    put("/B/data", std::string(1500, 'd'));
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/A")), 0);
    // The entry as listed serves as the new information. MC_INFO_ATTR makes the request take the
    // attributes from it, so the times stay as they were.
    sceMcTblGetDir attr = list("/B")[0];
    attr.AttrFile |= MC_ATTR_PROTECT;
    EXPECT_EQ(REQ(sceMcSetFileInfo(0, 0, "/B", reinterpret_cast<const char*>(&attr), MC_INFO_ATTR)), 0);

    // Run before and after a reset, so the second pass has to get the same answers from the card
    // directory. B was made before A, so creation order differs from name order and an index that
    // lost the order would show.
    auto check = [&] {
        std::vector<sceMcTblGetDir> root = list("/*");
        ASSERT_EQ(names(root), (std::vector<std::string>{".", "..", "B", "A"})) << "creation order";
        EXPECT_EQ(root[2].AttrFile, MC_ATTR_EXISTS | MC_ATTR_SUBDIR | MC_ATTR_PROTECT | 7);
        EXPECT_EQ(root[2].FileSizeByte, 3u) << "a directory's size is its entry count";
        EXPECT_EQ(root[3].AttrFile, MC_ATTR_EXISTS | MC_ATTR_SUBDIR | 7);
        EXPECT_EQ(root[2]._Create.Year, 2005);
        EXPECT_EQ(root[2]._Create.Month, 6);
        EXPECT_EQ(root[2]._Create.Hour, 8);
        std::vector<sceMcTblGetDir> files = list("/B/*");
        ASSERT_EQ(names(files), (std::vector<std::string>{".", "..", "data"}));
        EXPECT_EQ(files[2].FileSizeByte, 1500u);
        EXPECT_EQ(files[2].AttrFile, MC_ATTR_EXISTS | MC_ATTR_FILE | 7);
        EXPECT_EQ(files[2]._Modify.Day, 7);
    };
    check();
    McHostReset();   // as a new run would start
    info();
    check();

    // The same calls on another card give the same files.
    fs::create_directory(card1);
    // Slot 0 now points at the second directory, so the same requests run unchanged. Order, times
    // and attributes must then produce an identical index.
    McHostSetSlotDir(0, card1);
    McHostReset();
    McHostSetClock({0, 10, 9, 8, 7, 6, 2005});
    formatted();
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/B")), 0);
    put("/B/data", std::string(1500, 'd'));
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/A")), 0);
    EXPECT_EQ(REQ(sceMcSetFileInfo(0, 0, "/B", reinterpret_cast<const char*>(&attr), MC_INFO_ATTR)), 0);
    EXPECT_EQ(read_file(card1 + "/.mccard"), read_file(card0 + "/.mccard"));
    // A search backwards from position 0 can match at the start alone, so this tests a prefix. In
    // 8027 the final 7 is read, write and execute; the line describes the root, whose path is
    // written as a dot.
    EXPECT_EQ(read_file(card0 + "/.mccard").rfind("mccard 1\ne 8027 2005-06-07 08:09:10 2005-06-07 08:09:10 .\n", 0), 0u);
}

TEST_F(HostCard, SpaceFollowsTheClusterRule) {
    formatted();
    EXPECT_EQ(free, 7999) << "the root's two entries take one cluster";
    EXPECT_EQ(REQ(sceMcGetEntSpace(0, 0, "/")), 0);
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/D")), 0);
    // Counts entries that still fit in the directory's last cluster. The root held "." and "..",
    // which fill one cluster and leave 0; with D it has three entries in two clusters, leaving
    // room for 1.
    EXPECT_EQ(REQ(sceMcGetEntSpace(0, 0, "/")), 1);
    info();
    EXPECT_EQ(free, 7999 - 1 - 1) << "the directory's cluster and the root's second";
    // 1025 bytes is one more than a cluster, so the file takes two. It is D's third entry, and at
    // two entries a cluster D grows from one cluster to two: 7997 - 2 - 1 = 7994.
    put("/D/f", std::string(1025, 'x'));
    info();
    EXPECT_EQ(free, 7997 - 2 - 1) << "two file clusters and a second cluster of D";
    McHostSetCardType(0, 1);
    info();
    EXPECT_EQ(free, 7994 / 8) << "other cards count 8-KB units";
    McHostSetCardType(0, 2);

    // 8000 - 7994 gives 6 clusters in use, so a capacity of 7 leaves exactly one free. The entry
    // for g needs none of it, its first 1024 bytes take it, and one byte more is refused.
    McHostSetCapacity(0, 8000 - 7994 + 1);
    int fd = open_write("/D/g");
    ASSERT_GE(fd, 0) << "the entry still fits D's second cluster";
    std::string k(1024, 'k');
    EXPECT_EQ(REQ(sceMcWrite(fd, k.data(), 1024)), 1024);
    EXPECT_EQ(REQ(sceMcWrite(fd, k.data(), 1)), MC_RES_FULL);
    // Unlike a write that the host could not complete, a write refused by the card's own capacity
    // does not spoil the descriptor: the 1024 bytes accepted before it are kept.
    EXPECT_EQ(REQ(sceMcClose(fd)), 0);
    EXPECT_EQ(REQ(sceMcOpen(0, 0, "/D/h", MC_WRONLY | MC_CREAT)), MC_RES_FULL) << "D needs a third cluster";
    // The entry E would still fit in the root's second cluster as its fourth; it is the cluster
    // for the new directory itself that is lacking.
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/E")), MC_RES_FULL);
}

TEST_F(HostCard, ListingPatternsAndContinuation) {
    formatted();
    for (const char* d : {"/SAVE01", "/SAVE02", "/SAVX03", "/OTHER"}) EXPECT_EQ(REQ(sceMcMkdir(0, 0, d)), 0);
    put("/SAVE01/icon.sys", "i");
    EXPECT_EQ(names(list("/SAVE??")), (std::vector<std::string>{"SAVE01", "SAVE02"}));
    // A question mark stands for one character and a star for a run of them: in SAVX03 the star
    // takes "VX", then come the 0 and one more character.
    EXPECT_EQ(names(list("/SA*0?")), (std::vector<std::string>{"SAVE01", "SAVE02", "SAVX03"}));
    EXPECT_EQ(names(list("/SAVE01/icon.sys")), (std::vector<std::string>{"icon.sys"}));
    EXPECT_EQ(list("/SAVE01/icon.sys")[0].FileSizeByte, 1u);
    EXPECT_TRUE(list("/SAVE02/icon.sys").empty());
    EXPECT_EQ(names(list("/*", 2)), (std::vector<std::string>{".", ".."}));
    // Continuation depends on the call before it: two entries were given, so mode 1 goes on with
    // the third. After six entries in three calls the next one has nothing left. A new mode 0
    // listing in between would start over.
    EXPECT_EQ(names(list("/*", 2, 1)), (std::vector<std::string>{"SAVE01", "SAVE02"}));
    EXPECT_EQ(names(list("/*", 2, 1)), (std::vector<std::string>{"SAVX03", "OTHER"}));
    EXPECT_TRUE(list("/*", 2, 1).empty());
    std::vector<sceMcTblGetDir> t(4);
    EXPECT_EQ(REQ(sceMcGetDir(0, 0, "/NONE/*", 0, 4, t.data())), MC_RES_NOENTRY);
    EXPECT_EQ(REQ(sceMcGetDir(0, 0, "/SAVE01/icon.sys/*", 0, 4, t.data())), MC_RES_BROKEN) << "a file is no directory";
}

TEST_F(HostCard, EntryOperationsAndDescriptors) {
    formatted();
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/D")), 0);
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/D")), MC_RES_NOENTRY) << "exists";
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/X/Y")), MC_RES_NOENTRY);
    put("/D/f", "hello");
    EXPECT_EQ(REQ(sceMcDelete(0, 0, "/D")), MC_RES_BROKEN) << "not empty";
    // The new name is a bare name, not a path, so the entry stays in its directory.
    EXPECT_EQ(REQ(sceMcRename(0, 0, "/D/f", "g")), 0);
    put("/D/h", "x");
    EXPECT_EQ(REQ(sceMcRename(0, 0, "/D/g", "h")), MC_RES_NOENTRY) << "the new name is taken";
    EXPECT_EQ(REQ(sceMcRename(0, 0, "/D/none", "z")), MC_RES_NOENTRY);

    int fd = REQ(sceMcOpen(0, 0, "/D/g", MC_RDONLY));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(REQ(sceMcDelete(0, 0, "/D/g")), MC_RES_DENIED) << "open";
    char buf[8] = {};
    // From position 1, "hello" has four bytes left, so a read of eight gives 4. The buffer starts
    // zeroed, which ends the string for the comparison. Seeking -2 from the end of five bytes then
    // gives position 3.
    EXPECT_EQ(REQ(sceMcSeek(fd, 1, 0)), 1);
    EXPECT_EQ(REQ(sceMcRead(fd, buf, 8)), 4);
    EXPECT_STREQ(buf, "ello");
    EXPECT_EQ(REQ(sceMcSeek(fd, -2, 2)), 3);
    EXPECT_EQ(REQ(sceMcWrite(fd, "x", 1)), MC_RES_DENIED) << "opened for reading";
    EXPECT_EQ(REQ(sceMcClose(fd)), 0);
    EXPECT_EQ(REQ(sceMcClose(fd)), MC_RES_NOENTRY);
    EXPECT_EQ(REQ(sceMcOpen(0, 0, "/D/none", MC_RDONLY)), MC_RES_NOENTRY);
    EXPECT_EQ(REQ(sceMcOpen(0, 0, "/D/none", MC_WRONLY)), MC_RES_NOENTRY) << "no create";
    EXPECT_EQ(REQ(sceMcOpen(0, 0, "/D", MC_RDONLY)), MC_RES_DENIED);

    std::vector<int> fds;
    // Eight descriptors can be open at once, even on the same file, and the ninth open is refused.
    // They have to be closed again before the deletions below, as an open file cannot be deleted.
    for (int i = 0; i < 8; i++) fds.push_back(REQ(sceMcOpen(0, 0, "/D/g", MC_RDONLY)));
    EXPECT_EQ(REQ(sceMcOpen(0, 0, "/D/g", MC_RDONLY)), MC_RES_HANDLES);
    for (int f : fds) EXPECT_EQ(REQ(sceMcClose(f)), 0);

    EXPECT_EQ(REQ(sceMcDelete(0, 0, "/D/g")), 0);
    EXPECT_EQ(REQ(sceMcDelete(0, 0, "/D/h")), 0);
    EXPECT_EQ(REQ(sceMcDelete(0, 0, "/D")), 0);
    info();   // the operation is through: the index it found is let go
    EXPECT_EQ(names_in(card0), (std::vector<std::string>{".mccard"}));
}

TEST_F(HostCard, FaultsForcedShortAndRefused) {
    formatted();
    // Lets one matching request through and then answers the next one with -3. So /A is made, /B
    // gets the forced answer, and the second try for /B goes through normally.
    McHostForceResult(MC_FUNC_MKDIR, -3, 1, 1);
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/A")), 0);
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/B")), -3);
    EXPECT_FALSE(fs::exists(card0 + "/B")) << "a forced answer does nothing";
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/B")), 0);

    // The first write takes half of its six bytes, "abc", and says so. The next one goes on from
    // there, so the file holds "abcghi": the position moves by what was written, not by what was
    // asked.
    McHostShortTransfer(MC_FUNC_WRITE, 1);
    int fd = open_write("/A/f");
    EXPECT_EQ(REQ(sceMcWrite(fd, "abcdef", 6)), 3);
    EXPECT_EQ(REQ(sceMcWrite(fd, "ghi", 3)), 3);
    EXPECT_EQ(REQ(sceMcClose(fd)), 0);
    EXPECT_EQ(read_file(card0 + "/A/f"), "abcghi");

    // A refused request is not registered, so there is nothing to sync; the calls are made bare
    // because REQ would record the refusal as a failure.
    McHostRefuseRequests(2);
    EXPECT_NE(sceMcMkdir(0, 0, "/C"), 0);
    EXPECT_NE(sceMcMkdir(0, 0, "/C"), 0);
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/C")), 0);

    EXPECT_EQ(McHostUnformat(0), 0);
    EXPECT_EQ(names_in(card0), std::vector<std::string>{});
    EXPECT_EQ(info(), -2);
    // Initialising answers at once instead of through a sync, so the forced result comes straight
    // back. It applies to one call, and the next succeeds.
    McHostForceResult(MC_FUNC_INIT, -121);
    EXPECT_EQ(sceMcInit(), -121);
    EXPECT_EQ(sceMcInit(), 0);
}

}  // namespace

// Writing a file marks the directory that holds it modified (the root keeps
// its time): a listing of save directories shows the latest save.
TEST_F(HostCard, WrittenFileMarksItsDirectoryModified) {
    McHostSetClock({0, 0, 0, 10, 1, 1, 2005});
    formatted();
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/S")), 0);
    put("/S/data", "old");
    const sceMcTblGetDir root_before = list("/*")[0];
    // Moves the hour from 10 to 11 and nothing else, so the hour of a stamp tells which write set
    // it. After the second put, /S has 11 as its modified hour and 10 as its created hour, and the
    // root keeps its earlier time.
    McHostSetClock({0, 0, 0, 11, 1, 1, 2005});
    put("/S/data", "new");
    std::vector<sceMcTblGetDir> root = list("/*");
    ASSERT_EQ(names(root), (std::vector<std::string>{".", "..", "S"}));
    EXPECT_EQ(root[2]._Modify.Hour, 11);
    EXPECT_EQ(root[2]._Create.Hour, 10);
    EXPECT_EQ(root[0]._Modify.Hour, root_before._Modify.Hour);
    EXPECT_EQ(list("/S/*")[2]._Modify.Hour, 11);
}

// The layer keeps what it read of a card between requests (handles, index,
// listings, space); every change through it, and a card replaced on the host,
// must show in the next request exactly as a fresh read would show it. Each
// step runs after every kept listing and the free space were read again.
TEST_F(HostCard, KeptCardStateFollowsEveryChange) {
    formatted();
    // Fills the kept listings and the free space, so that the change made next has something stale
    // to expose. Directories that do not exist at that point simply list as empty.
    auto warm = [&] {
        for (const char* p : {"/*", "/A/*", "/B/*", "/A/S/*"}) list(p);
        info();
    };
    // Writes each entry as name:size. For a directory the size is its entry count with "." and
    // ".." included, and ".." shows the parent's count, so a count kept too long in either place
    // is caught.
    auto sizes = [&](const char* pattern) {
        std::vector<std::string> out;
        for (const auto& e : list(pattern)) out.push_back(std::string(e.EntryName) + ":" + std::to_string(e.FileSizeByte));
        return out;
    };
    using V = std::vector<std::string>;
    warm();
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/A")), 0);
    EXPECT_EQ(sizes("/*"), (V{".:3", "..:3", "A:2"}));
    warm();
    put("/A/f", std::string(1500, 'x'));
    EXPECT_EQ(sizes("/A/*"), (V{".:3", "..:3", "f:1500"}));
    EXPECT_EQ(sizes("/*"), (V{".:3", "..:3", "A:3"})) << "a directory's size counts its new file";
    EXPECT_EQ(info(), 0);
    // Root: ".", ".." and A make two clusters, one beyond the first already taken. A: ".", ".."
    // and f make two. 1500 bytes make two more, so 7994 are left. Rewriting f with 3000 bytes
    // takes one cluster more.
    EXPECT_EQ(free, 7999 - 1 - 2 - 2) << "the root's second cluster, A's two, the file's two";
    warm();
    put("/A/f", std::string(3000, 'y'));
    EXPECT_EQ(sizes("/A/*"), (V{".:3", "..:3", "f:3000"}));
    info();
    EXPECT_EQ(free, 7999 - 1 - 2 - 3);
    warm();
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/A/S")), 0);
    // S holds just its own two entries, while its parent A has four: ".", "..", f and S.
    EXPECT_EQ(sizes("/A/S/*"), (V{".:2", "..:4"}));
    warm();
    EXPECT_EQ(REQ(sceMcRename(0, 0, "/A/f", "g")), 0);
    EXPECT_EQ(sizes("/A/*"), (V{".:4", "..:3", "g:3000", "S:2"})) << "a renamed entry keeps its place";
    EXPECT_EQ(REQ(sceMcOpen(0, 0, "/A/f", MC_RDONLY)), MC_RES_NOENTRY);
    warm();
    EXPECT_EQ(REQ(sceMcRename(0, 0, "/A", "B")), 0);
    EXPECT_EQ(sizes("/B/*"), (V{".:4", "..:3", "g:3000", "S:2"}));
    std::vector<sceMcTblGetDir> t(4);
    EXPECT_EQ(REQ(sceMcGetDir(0, 0, "/A/*", 0, 4, t.data())), MC_RES_NOENTRY) << "no handle outlives its name";
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/A")), 0);
    // The directory once named /A is now /B. The new /A must not take over its kept listing; ".."
    // shows 4 because the root holds both.
    EXPECT_EQ(sizes("/A/*"), (V{".:2", "..:4"})) << "a new directory under an old name is empty";
    warm();
    sceMcTblGetDir attr = list("/B")[0];
    attr.AttrFile &= static_cast<unsigned short>(~MC_ATTR_READ);
    EXPECT_EQ(REQ(sceMcSetFileInfo(0, 0, "/B/g", reinterpret_cast<const char*>(&attr), MC_INFO_ATTR)), 0);
    EXPECT_EQ(REQ(sceMcOpen(0, 0, "/B/g", MC_RDONLY)), MC_RES_DENIED) << "the kept index has the new attribute";
    warm();
    EXPECT_EQ(REQ(sceMcDelete(0, 0, "/B/g")), 0);
    EXPECT_EQ(REQ(sceMcDelete(0, 0, "/B/S")), 0);
    EXPECT_EQ(sizes("/B/*"), (V{".:2", "..:4"}));
    warm();
    EXPECT_EQ(REQ(sceMcDelete(0, 0, "/B")), 0);
    EXPECT_EQ(sizes("/*"), (V{".:3", "..:3", "A:2"}));
    info();
    EXPECT_EQ(free, 7999 - 1 - 1);
    warm();
    EXPECT_EQ(REQ(sceMcFormat(0, 0)), 0);
    EXPECT_EQ(sizes("/*"), (V{".:2", "..:2"}));
    info();
    EXPECT_EQ(free, 7999);
}

// A card changed on the host between two runs, or replaced by another
// directory during one, is read again.
TEST_F(HostCard, CardChangedOnTheHostIsReadAgain) {
    formatted();
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/A")), 0);
    put("/A/f", "abc");
    EXPECT_EQ(names(list("/A/*")), (std::vector<std::string>{".", "..", "f"}));
    info();
    const int before = free;

    // Between runs: a file copied in by hand, one removed, the index edited.
    fs::remove(card0 + "/A/f");
    // Replaces a one-cluster file with a two-cluster one. /A still has three entries, so the free
    // space drops by exactly one.
    write_file(card0 + "/A/h", std::string(2048, 'h'));
    std::string index = read_file(card0 + "/.mccard");
    // The root's line comes first in the index, so the first match is the right one. Turning 7
    // into 5 clears the write bit and leaves read and execute. The replacement is as long as the
    // original.
    index.replace(index.find("e 8027"), 6, "e 8025");   // the root loses its write permission
    write_file(card0 + "/.mccard", index);
    McHostReset();
    ASSERT_EQ(sceMcInit(), 0);
    EXPECT_EQ(info(), -1);
    EXPECT_EQ(free, before - 1);
    std::vector<sceMcTblGetDir> a = list("/A/*");
    // The host directory decides which entries exist: h appears without a line in the index, and f
    // is gone although the index still names it.
    ASSERT_EQ(names(a), (std::vector<std::string>{".", "..", "h"}));
    EXPECT_EQ(a[2].FileSizeByte, 2048u);
    EXPECT_EQ(list("/*")[0].AttrFile, MC_ATTR_EXISTS | MC_ATTR_SUBDIR | MC_ATTR_READ | MC_ATTR_EXEC);

    // During a run: another directory at the slot's path is another card.
    fs::rename(card0, tmp + "/old");
    // The path is the same but the directory behind it is not. The next request must be refused as
    // on a changed card, or it would act on a card the game has not seen. Without an index the new
    // directory then counts as unformatted.
    fs::create_directory(card0);
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/B")), MC_RES_CHANGED);
    EXPECT_EQ(info(), -2);
    EXPECT_EQ(McHostFormat(0), 0);
    EXPECT_EQ(info(), -1);
    EXPECT_EQ(names(list("/*")), (std::vector<std::string>{".", ".."}));
    EXPECT_EQ(free, 7999);
}

// Between two operations the host may change an entry's kind or size, or put
// objects there that are no card entries; the next operation sees all of it.
// Within one operation the kept listing answers, but a rename still never
// replaces a file put there by hand.
TEST_F(HostCard, EntriesChangedBehindTheLayerAreSeenAndNeverReplaced) {
    formatted();
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/D")), 0);
    put("/F", "abc");
    put("/D/x", "1");
    info();
    // Reads the listing into the kept state, so the file made next is unknown to the library. The
    // rename has to notice it on the host, not in that listing.
    EXPECT_EQ(names(list("/*")), (std::vector<std::string>{".", "..", "D", "F"}));

    // A file put there after the card was read, in the same operation.
    write_file(card0 + "/G", "user");
    EXPECT_EQ(REQ(sceMcRename(0, 0, "/F", "G")), MC_RES_NOENTRY);
    EXPECT_EQ(read_file(card0 + "/G"), "user");
    EXPECT_EQ(read_file(card0 + "/F"), "abc");
    fs::remove(card0 + "/G");

    // Kinds swapped and a size changed between operations; a link and a pipe
    // with card names.
    fs::remove(card0 + "/F");
    fs::create_directory(card0 + "/F");
    fs::remove_all(card0 + "/D");
    write_file(card0 + "/D", std::string(5000, 'd'));
    fs::create_directory(tmp + "/outside");
    fs::create_symlink(tmp + "/outside", card0 + "/L");
    // A link and a pipe are neither files nor directories of the card, so they are left out of
    // listings. Requests that name them must fail without following, replacing or removing them.
    ASSERT_EQ(mkfifo((card0 + "/P").c_str(), 0600), 0);
    info();
    std::vector<sceMcTblGetDir> root = list("/*");
    ASSERT_EQ(names(root), (std::vector<std::string>{".", "..", "D", "F"}));
    EXPECT_EQ(root[2].AttrFile & (MC_ATTR_FILE | MC_ATTR_SUBDIR), MC_ATTR_FILE);
    EXPECT_EQ(root[2].FileSizeByte, 5000u);
    EXPECT_EQ(root[3].AttrFile & (MC_ATTR_FILE | MC_ATTR_SUBDIR), MC_ATTR_SUBDIR);
    // The root has four entries in two clusters, 5000 bytes need five clusters of 1024, and the
    // empty directory F needs one, which leaves 7992.
    EXPECT_EQ(free, 7999 - 1 - 5 - 1) << "the root's second cluster, D's five, F's one";
    for (const char* p : {"/L", "/P"}) {
        EXPECT_LT(REQ(sceMcMkdir(0, 0, p)), 0) << p;
        EXPECT_LT(REQ(sceMcDelete(0, 0, p)), 0) << p;
        // Skips the leading slash, because the new name in a rename is a bare name.
        EXPECT_LT(REQ(sceMcRename(0, 0, "/F", p + 1)), 0) << p;
        EXPECT_LT(REQ(sceMcOpen(0, 0, p, MC_WRONLY | MC_CREAT)), 0) << p;
    }
    EXPECT_TRUE(fs::is_symlink(card0 + "/L"));
    EXPECT_TRUE(fs::is_fifo(card0 + "/P"));
    EXPECT_TRUE(fs::is_directory(card0 + "/F"));
    EXPECT_EQ(REQ(sceMcOpen(0, 0, "/F", MC_RDONLY)), MC_RES_DENIED) << "a directory now";
    EXPECT_EQ(names(list("/F/*")), (std::vector<std::string>{".", ".."}));
    std::vector<sceMcTblGetDir> t(4);
    EXPECT_EQ(REQ(sceMcGetDir(0, 0, "/D/*", 0, 4, t.data())), MC_RES_BROKEN) << "a file now";
    int fd = REQ(sceMcOpen(0, 0, "/D", MC_RDONLY));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(REQ(sceMcSeek(fd, 0, 2)), 5000);
    EXPECT_EQ(REQ(sceMcClose(fd)), 0);

    // The index removed, then a directory in its place: an unformatted card.
    fs::remove(card0 + "/.mccard");
    EXPECT_EQ(info(), -2);
    fs::create_directory(card0 + "/.mccard");
    // The card was already reported as unformatted, so the answer is now "the same card"; `format`
    // still says that it is unformatted, and a directory named like the index does not count as
    // one.
    EXPECT_EQ(info(), 0);
    EXPECT_EQ(format, 0);
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/E")), MC_RES_UNFORMAT);
}

// Setting what an entry already has rewrites nothing; after the index was
// edited on the host, the same request writes it again.
TEST_F(HostCard, IndexRewrittenOnlyWhenItsTextChanges) {
    formatted();
    put("/F", "abc");
    sceMcTblGetDir attr = list("/F")[0];
    attr.AttrFile &= static_cast<unsigned short>(~MC_ATTR_WRITE);
    EXPECT_EQ(REQ(sceMcSetFileInfo(0, 0, "/F", reinterpret_cast<const char*>(&attr), MC_INFO_ATTR)), 0);
    const std::string written = read_file(card0 + "/.mccard");
    // Rewriting the index syncs its directory, as RenamesAreSyncedToTheDirectory shows. An
    // unchanged count therefore means that no rewrite took place.
    const long syncs = HostDiskDirectorySyncs();
    EXPECT_EQ(REQ(sceMcSetFileInfo(0, 0, "/F", reinterpret_cast<const char*>(&attr), MC_INFO_ATTR)), 0);
    EXPECT_EQ(HostDiskDirectorySyncs() - syncs, 0);

    std::string edited = written;
    // Gives /F its write bit back behind the library's back: 8015 becomes 8017. The later request
    // for the old attribute then is a real change, and the index must return to its earlier text.
    edited.replace(edited.find("e 8015"), 6, "e 8017");
    write_file(card0 + "/.mccard", edited);
    info();
    EXPECT_EQ(REQ(sceMcOpen(0, 0, "/F", MC_WRONLY)), MC_RES_OK) << "the edited index lets it be written";
    McHostReset();
    ASSERT_EQ(sceMcInit(), 0);
    info();
    EXPECT_EQ(REQ(sceMcSetFileInfo(0, 0, "/F", reinterpret_cast<const char*>(&attr), MC_INFO_ATTR)), 0);
    EXPECT_EQ(read_file(card0 + "/.mccard"), written);
}

// Between two operations the host changed nothing, or only the contents of
// card files: the next operation reads no directory again, yet sees every
// new size and the edited index, also when written through a name outside
// the card.
TEST_F(HostCard, OperationsReadAgainOnlyWhatTheHostChanged) {
    formatted();
    EXPECT_EQ(REQ(sceMcMkdir(0, 0, "/A")), 0);
    put("/A/f", "abc");
    put("/g", "12345");
    // Uses at(0), so an empty listing throws and fails the test instead of reading past the end.
    auto size_of = [&](const char* pattern) { return list(pattern).at(0).FileSizeByte; };
    info();
    EXPECT_EQ(size_of("/A/f"), 3u);
    const int before = free;
    // Counts directory reads on the host. The expected difference of 0 shows that the kept
    // listings were used, while the sizes checked beside it show that contents were still looked
    // at.
    long listings = HostDiskListings();
    info();
    EXPECT_EQ(size_of("/A/f"), 3u);
    EXPECT_EQ(free, before);
    EXPECT_EQ(HostDiskListings() - listings, 0) << "nothing changed";

    write_file(card0 + "/A/f", std::string(3000, 'f'));
    {
        std::ofstream out(card0 + "/g", std::ios::binary | std::ios::app);
        out << std::string(1100, 'g');
    }
    info();
    EXPECT_EQ(HostDiskListings() - listings, 0) << "contents changed in place";
    EXPECT_EQ(size_of("/A/f"), 3000u);
    EXPECT_EQ(size_of("/g"), 1105u);
    // /A/f grows from one cluster to three (3000 bytes) and /g from one to two (5 + 1100 = 1105
    // bytes), so three fewer are free.
    EXPECT_EQ(free, before - 2 - 1);

    // A file with a second name outside the card: changes through that name
    // are not reported, so every operation reads the card again.
    fs::create_hard_link(card0 + "/g", tmp + "/outside");
    // Lets the library see that /g now has a second name before the change is made through it.
    info();
    write_file(tmp + "/outside", "x");
    info();
    EXPECT_EQ(size_of("/g"), 1u);

    fs::remove(tmp + "/outside");
    fs::create_hard_link(card0 + "/.mccard", tmp + "/index");
    info();
    std::string index = read_file(tmp + "/index");
    index.replace(index.find("e 8027"), 6, "e 8025");   // the root loses its write permission
    write_file(tmp + "/index", index);
    info();
    EXPECT_EQ(list("/*")[0].AttrFile, MC_ATTR_EXISTS | MC_ATTR_SUBDIR | MC_ATTR_READ | MC_ATTR_EXEC);
    listings = HostDiskListings();
    write_file(card0 + "/A/new", "n");
    info();
    EXPECT_GT(HostDiskListings() - listings, 0) << "an entry made on the host";
    EXPECT_EQ(names(list("/A/*")), (std::vector<std::string>{".", "..", "f", "new"}));
}

// A card's first information request meets one failing host call (any of
// them, an I/O error): a card that is there and formatted is never taken
// for an unformatted one nor for a missing one.
TEST_F(HostCard, FailingCallAtTheFirstLookIsNeverNoIndexNorNoCard) {
    formatted();
    put("/f", "x");
    info();
    McHostReset();
    // A trial run without a fault counts the host calls of a first look. The loop then repeats
    // that look once for each of them, with call n failing.
    HostDiskCount();
    info();
    const long calls = HostDiskCalls();
    ASSERT_GT(calls, 0);
    for (long n = 1; n <= calls; n++) {
        // Without this reset the library would answer from the state it kept, and the later rounds
        // would not be first looks. Resetting the host faults clears the failure set in the round
        // before, and the count starts again so that n refers to this round.
        McHostReset();
        HostDiskReset();
        HostDiskCount();
        HostDiskFailCall(n, EIO);
        const int r = info();
        EXPECT_NE(r, -2) << "call " << n << " (" << HostCallName(HostDiskFailedKind()) << "): not unformatted";
        EXPECT_NE(r, MC_RES_NOCARD) << "call " << n << " (" << HostCallName(HostDiskFailedKind()) << ")";
        EXPECT_EQ(format, 1) << "call " << n << " (" << HostCallName(HostDiskFailedKind()) << ")";
    }
}

// A directory removed after its files, with an information request between
// them (which reads the card again), still goes with the versions the
// operation kept of those files: the operation undone puts them all back.
TEST_F(HostCard, AnUndoneDeletionPutsBackADirectoryWithItsFiles) {
    formatted();
    ASSERT_EQ(REQ(sceMcMkdir(0, 0, "/D")), 0);
    put("/D/g", "hello");
    info();
    EXPECT_EQ(REQ(sceMcDelete(0, 0, "/D/g")), 0);
    // Asks for information without ending the operation; info() would make the deletion of /D/g
    // final and leave nothing to put back.
    EXPECT_EQ(REQ(sceMcGetInfo(0, 0, &type, &free, &format)), 0);
    EXPECT_EQ(REQ(sceMcDelete(0, 0, "/D")), 0);
    EXPECT_FALSE(fs::exists(card0 + "/D"));
    // Ends the operation as failed. /D has to be made again before its file can return to it, and
    // the listing after it shows that the kept version did not stay behind under another name.
    ASSERT_EQ(McHostEndOperation(0, 0, false), 0);
    EXPECT_EQ(read_file(card0 + "/D/g"), "hello");
    EXPECT_EQ(names_in(card0 + "/D"), (std::vector<std::string>{"g"}));
}
