// The disc server: where a reference is read from, reads from the disc and
// the host, drive faults and retries, drive jobs and the clock.
#include <cstring>
#include <string>
#include <vector>

#include "cd_fixture.h"

namespace {

// Builds a table of one name record: 0x10 in byte 0, the number in bytes 2 and 3 with the low byte
// first, and the name from byte 4. The name has to leave room for its NUL and the terminating
// record within the 128 bytes.
zuCdFileName* MakeNameTable(int number, const char* name) {
    u_char* t = static_cast<u_char*>(zuCalloc(1, 128));
    t[0] = 0x10;
    t[2] = static_cast<u_char>(number);
    t[3] = static_cast<u_char>(number >> 8);
    std::strcpy(reinterpret_cast<char*>(t + 4), name);
    // The 5 skips the four header bytes and the name's NUL. For "\nine.bin", 9 characters, the
    // name fills bytes 4 to 12, the NUL is byte 13 and the terminator starts at 14. Its number is
    // 0 because zuCalloc cleared the block.
    t[5 + std::strlen(name)] = 0x10;   // terminator, number 0
    return reinterpret_cast<zuCdFileName*>(t);
}

class Server : public CdServerTest {
protected:
    // Tests register tables of their own and leave them in place. They are dropped here, before
    // the base class shuts down, so that a later test's numbers are not looked up in them.
    void TearDown() override {
        zuCdRegisterSectTable(nullptr);
        zuCdRegisterNameTable(nullptr);
        CdServerTest::TearDown();
    }

    // Reads a reference with the given mode and device, blocking.
    int ReadWith(ZU_FILE_DT file, void* buf, zuCdResult* r, int mode, int device) {
        // The two zeros ask for the whole file from its start and the final 1 makes the call
        // block, which is why the status can be returned at once. The expected 1 says only that
        // the request was queued; a read that fails still returns 1 here and shows its failure in
        // stts.
        EXPECT_EQ(zuCdModeRead(file, buf, r, 0, 0, mode, device, 1), 1);
        return r->stts;
    }
};

}  // namespace

TEST_F(Server, RegistersThePackedDataFileFoundOnTheDisc) {
    Start();
    EXPECT_EQ(zuCdRegisterOffset(), static_cast<int>(Lsn("\\FILEDATA.BIN")));
    EXPECT_STREQ(reinterpret_cast<const char*>(zuCdRegisterName()), "\\filedata.bin");
    // The name is kept in lower case as registered, but the disc is searched in upper case with
    // the version suffix, and only once.
    EXPECT_EQ(Log("search"), (std::vector<std::string>{"search \\\\FILEDATA.BIN;1"}));
    // An offset of -1 has the file looked up on the disc. When the lookup fails, the earlier
    // registration is lost as well, as the next check shows.
    EXPECT_EQ(zuCdRegisterFileDirect("\\other.bin", -1), 0) << "not on this disc";
    EXPECT_EQ(zuCdPackedFileRegistered(), 0);
}

TEST_F(Server, ReadsPackedFilesBySectorFromTheDisc) {
    Start();
    zuCdResult* r = Heap<zuCdResult>();
    u_char* buf = Heap<u_char>(16384);
    int base = zuCdRegisterOffset();
    for (int id : {0, 1, 3}) {
        // Filling the buffer before each read makes any byte written past the file's last sector
        // show up below.
        std::memset(buf, 0xEE, 16384);
        ASSERT_EQ(zuCdBlockRead(Id(id), buf, r), 1);
        EXPECT_EQ(r->stts, ZU_CD_STTS_DONE) << id;
        EXPECT_EQ(r->func_no, ZU_CD_JOB_READ);
        EXPECT_EQ(r->access_device, 0);
        EXPECT_EQ(r->u.read.ptr.get(), buf);
        // Records hold sectors relative to the packed data file; the result reports the absolute
        // sector on the disc.
        EXPECT_EQ(r->u.read.position, base + static_cast<int>(file_list[id]->sector));
        EXPECT_EQ(r->u.read.size, static_cast<int>(Sectors(id).size()));
        EXPECT_EQ(std::memcmp(buf, Sectors(id).data(), Sectors(id).size()), 0) << id;
        EXPECT_EQ(buf[Sectors(id).size()], 0xEE) << "nothing beyond the file's sectors";
    }
    // Part of a file, and raw sectors.
    ASSERT_EQ(zuCdRead2(Id(3), buf, r, 2, 1), 1);
    EXPECT_EQ(Wait(r), ZU_CD_STTS_DONE);
    // Two sectors from sector 1 of the file: 4096 bytes that start at byte 2048.
    EXPECT_EQ(std::memcmp(buf, Sectors(3).data() + 2048, 4096), 0);
    // A raw sector read takes an absolute disc sector, so the base has to be added by the caller.
    ASSERT_EQ(zuCdSectBlockRead(base + static_cast<int>(file_list[1]->sector), 1, buf, r), 1);
    EXPECT_EQ(r->stts, ZU_CD_STTS_DONE);
    EXPECT_EQ(std::memcmp(buf, packed[1].data(), 2048), 0);
    EXPECT_EQ(zuCdGetMediaStatus(), ZU_CD_OK_DISC);
    EXPECT_EQ(zuCdGetMediaType(), SCECdPS2DVD);
}

TEST_F(Server, AccessModeAndDeviceFollowTheReference) {
    Start();
    zuCdFileSect* direct = Heap<zuCdFileSect>();
    zuCdFileSetSector(direct, 1000, 1);
    NameRecord* name = MakeName(0x10, 0, "\\h.bin");
    NameRecord* direct_name = MakeName('0', 0, "\\h.bin");
    const ZU_FILE_DT sect = Id(0);
    // Mode 1 reads by sector and 2 by name; device 0 is the disc and 1 the host. The last three
    // fields are the expected return value, mode and device.
    struct Case {
        const char* what;
        ZU_FILE_DT file;
        int mode, device;
        bool registered;
        int ok, want_mode, want_device;
    } cases[] = {
        {"sector record from the disc", sect, 1, 0, true, 1, 1, 0},
        {"sector record from the host's copy", sect, 1, 1, true, 1, 1, 1},
        {"sector record, host, nothing registered", sect, 1, 1, false, 1, 1, 0},
        {"sector record by name without a name", sect, 2, 0, true, 1, 1, 0},
        {"sector record by name on the host, nothing registered", sect, 2, 1, false, 1, 1, 0},
        {"direct sector record", Ref(direct), 2, 0, true, 1, 1, 0},
        {"name in sector mode, nothing registered", Ref(name), 1, 0, false, 1, 2, 1},
        {"name without a record in sector mode", Ref(name), 1, 0, true, 1, 2, 1},
        {"direct name", Ref(direct_name), 1, 0, true, 1, 2, 1},
        {"number without a sector table", 9, 1, 0, true, 0, 1, 0},
        {"number without a name table", 9, 2, 0, true, 0, 2, 0},
        {"no file", 0, 1, 0, true, 0, 1, 0},
    };
    int offset = zuCdRegisterOffset();
    for (const Case& c : cases) {
        // The registration is set afresh for each case, because the case before may have removed
        // it. Passing the known offset registers the file, and 0 leaves nothing registered.
        zuCdRegisterFileDirect("\\filedata.bin", c.registered ? offset : 0);
        // zuCdResolveAccess rewrites both values in place, so it works on copies of the case's
        // inputs.
        int mode = c.mode, device = c.device;
        EXPECT_EQ(zuCdResolveAccess(c.file, &mode, &device), c.ok) << c.what;
        // For a refused reference only the return value is checked, so want_mode and want_device
        // play no part in those rows.
        if (!c.ok) continue;
        EXPECT_EQ(mode, c.want_mode) << c.what;
        EXPECT_EQ(device, c.want_device) << c.what;
    }

    // A record flagged for the host, with a name, goes to the host by name
    // once priority-host mode is on.
    zuCdFileSect* flagged = Heap<zuCdFileSect>();
    // The top bit is the host flag and the low bits are the number, 9, which the name table below
    // turns into a name.
    flagged->number = 0x8000 | 9;
    zuCdRegisterNameTable(MakeNameTable(9, "\\nine.bin"));
    int mode = 1, device = 0;
    EXPECT_EQ(zuCdResolveAccess(Ref(flagged), &mode, &device), 1);
    EXPECT_EQ(device, 0) << "priority-host mode is off";
    zuCdSetPriorityHost(1);
    // This call starts from the values the first one left, so the switch to the host comes from
    // the new setting and not from the arguments.
    EXPECT_EQ(zuCdResolveAccess(Ref(flagged), &mode, &device), 1);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(device, 1);
    zuCdSetPriorityHost(0);
}

TEST_F(Server, ReadsFromTheHostByNameOrFromItsCopy) {
    host_copy = true;
    Start();
    WriteFile(host + "/h.bin", Pattern(700, 9));
    zuCdResult* r = Heap<zuCdResult>();
    u_char* buf = Heap<u_char>(16384);
    // The call counts run on from Start, so the test compares against the value taken here instead
    // of against zero.
    int reads = CdHostCallCount(CD_CALL_READ);

    // A name asked for in sector mode, with no sector record: the host, by name.
    NameRecord* name = MakeName(0x10, 0, "\\h.bin");
    EXPECT_EQ(ReadWith(Ref(name), buf, r, 1, 0), ZU_CD_STTS_DONE);
    EXPECT_EQ(r->access_device, 1);
    // A file read by name from the host reports its exact length, not a length rounded up to whole
    // sectors.
    EXPECT_EQ(r->u.read.size, 700);
    EXPECT_EQ(r->u.read.position, 0);
    EXPECT_EQ(std::memcmp(buf, Pattern(700, 9).data(), 700), 0);

    // A sector record on the host device: the host's copy of the packed data file.
    EXPECT_EQ(ReadWith(Id(3), buf, r, 1, 1), ZU_CD_STTS_DONE);
    EXPECT_EQ(r->access_device, 1);
    EXPECT_EQ(std::memcmp(buf, Sectors(3).data(), Sectors(3).size()), 0);
    EXPECT_EQ(CdHostCallCount(CD_CALL_READ), reads) << "the drive was not used";
    // An empty record reads nothing; it never means "to the end of the copy".
    std::memset(buf, 0xEE, 16);
    // Id(2) is the empty record. The request is still queued, but it ends as not found and leaves
    // the buffer alone.
    EXPECT_EQ(ReadWith(Id(2), buf, r, 1, 1), ZU_CD_STTS_NOT_FOUND);
    EXPECT_EQ(buf[0], 0xEE);

    // Without a registered packed data file the same request goes to the disc.
    zuCdRegisterFileDirect("\\filedata.bin", 0);
    // The host device was asked for, but without a registration there is no copy to read from, so
    // the access falls back to device 0.
    EXPECT_EQ(ReadWith(Id(1), buf, r, 1, 1), ZU_CD_STTS_DONE);
    EXPECT_EQ(r->access_device, 0);

    NameRecord* missing = MakeName(0x10, 0, "\\missing.bin");
    EXPECT_EQ(ReadWith(Ref(missing), buf, r, 2, 1), ZU_CD_STTS_NOT_FOUND);
}

TEST_F(Server, AWholeFileFromTheHostStaysWithinTheRecordsSize) {
    Start();
    WriteFile(host + "/big.bin", Pattern(8192, 4));
    zuCdFileSect* table = Heap<zuCdFileSect>(2);
    table[0].number = 1;
    // The size counts sectors, so this record allows 1 * 2048 bytes of a host file that holds
    // 8192.
    table[0].size = 1;
    zuCdRegisterSectTable(table);
    zuCdRegisterNameTable(MakeNameTable(1, "\\big.bin"));
    zuCdResult* r = Heap<zuCdResult>();
    u_char* buf = Heap<u_char>(8192);
    std::memset(buf, 0xEE, 8192);
    EXPECT_EQ(ReadWith(1, buf, r, 2, 1), ZU_CD_STTS_DONE);
    EXPECT_EQ(r->u.read.size, 2048);
    EXPECT_EQ(buf[2048], 0xEE) << "a buffer sized from the record is not overrun";
}

TEST_F(Server, ByNameFromTheDisc) {
    disc_files["IOP/X.IRX"] = Pattern(2500, 6);
    Start();
    zuCdRegisterNameTable(MakeNameTable(9, "\\iop\\x.irx"));
    zuCdResult* r = Heap<zuCdResult>();
    u_char* buf = Heap<u_char>(8192);
    EXPECT_EQ(ReadWith(9, buf, r, 2, 0), ZU_CD_STTS_DONE);
    EXPECT_EQ(r->access_device, 0);
    // The table's lower-case name is matched to the upper-case entry on the disc.
    EXPECT_EQ(r->u.read.position, static_cast<int>(Lsn("\\IOP\\X.IRX")));
    // The disc delivers whole sectors: 2500 bytes take two, which makes 4096. Only the first 2500
    // are compared, since the rest is not file data.
    EXPECT_EQ(r->u.read.size, 4096);
    EXPECT_EQ(std::memcmp(buf, Pattern(2500, 6).data(), 2500), 0);
}

TEST_F(Server, UnreadableReferencesFailBeforeTheDrive) {
    Start();
    zuCdResult* r = Heap<zuCdResult>();
    u_char* buf = Heap<u_char>(2048);
    int status = CdHostCallCount(CD_CALL_STATUS);
    // Neither table is registered, so number 9 leads nowhere; the 0 on the next line means no file
    // at all.
    EXPECT_EQ(ReadWith(9, buf, r, 1, 0), ZU_CD_STTS_UNREADABLE);
    EXPECT_EQ(ReadWith(0, buf, r, 1, 0), ZU_CD_STTS_UNREADABLE);
    // An unchanged count shows that both requests were turned down before the drive was even asked
    // for its status.
    EXPECT_EQ(CdHostCallCount(CD_CALL_STATUS), status);
}

TEST_F(Server, SearchFile) {
    disc_files["IOP/X.IRX"] = Pattern(100, 6);
    Start();
    zuCdResult* r = Heap<zuCdResult>();
    sceCdlFILE* cdl = Heap<sceCdlFILE>();
    ASSERT_EQ(zuCdBlockSearchFile("\\iop\\x.irx", cdl, r), 1);
    EXPECT_EQ(r->stts, ZU_CD_STTS_DONE);
    EXPECT_EQ(r->func_no, ZU_CD_JOB_SEARCH);
    EXPECT_EQ(r->u.searchfile.cdl.get(), cdl);
    EXPECT_EQ(cdl->lsn, Lsn("\\IOP\\X.IRX"));
    // A search gives the file's exact length in bytes, unlike the size of a disc read, which is a
    // multiple of 2048.
    EXPECT_EQ(cdl->size, 100u);
    EXPECT_STREQ(cdl->name, "X.IRX;1");

    // A name that is not on the disc is looked for once, whatever the retry mode.
    for (int retry : {0, 1}) {
        zuCdSetRetryMode(retry);
        int searches = CdHostCallCount(CD_CALL_SEARCH);
        ASSERT_EQ(zuCdBlockSearchFile("\\none.bin", cdl, r), 1);
        EXPECT_EQ(r->stts, ZU_CD_STTS_NOT_FOUND) << retry;
        // Retry mode 0 waits as long as the tray is open, so without this rule a missing name
        // could keep a blocking search from returning.
        EXPECT_EQ(CdHostCallCount(CD_CALL_SEARCH), searches + 1) << retry;
    }
    // A null name is accepted into the queue and fails there, so the caller has to look at stts
    // and not only at the return value.
    ASSERT_EQ(zuCdBlockSearchFile(nullptr, cdl, r), 1);
    EXPECT_EQ(r->stts, ZU_CD_STTS_NOT_FOUND);
}

TEST_F(Server, TrayOpenUnderEachRetryMode) {
    Start();
    zuCdResult* r = Heap<zuCdResult>();
    u_char* buf = Heap<u_char>(8192);

    // Retry mode 1: six attempts, each stopped at its first status check.
    zuCdSetRetryMode(1);
    CdHostSetTrayOpen(true);
    int status = CdHostCallCount(CD_CALL_STATUS);
    EXPECT_EQ(ReadWith(Id(0), buf, r, 1, 0), ZU_CD_STTS_TRAY_OPEN);
    EXPECT_EQ(CdHostCallCount(CD_CALL_STATUS) - status, 6);

    // Retry mode 0: the job waits until the tray is closed.
    zuCdSetRetryMode(0);
    ASSERT_EQ(zuCdRead(Id(0), buf, r), 1);
    // Far more time than the job needs, so a status that is still 0 means it is waiting and not
    // merely slow.
    Blanks(300);
    EXPECT_EQ(r->stts, 0);
    CdHostSetTrayOpen(false);
    EXPECT_EQ(Wait(r), ZU_CD_STTS_DONE);
    EXPECT_EQ(std::memcmp(buf, Sectors(0).data(), Sectors(0).size()), 0);

    // Cd-then-hd: one attempt on the disc, then the host's copy.
    std::filesystem::copy_file(disc + "/filedata.bin", host + "/filedata.bin");
    // Retry mode is still 0 here, which on its own would leave the job waiting for the tray; the
    // fallback to the host has to take precedence.
    zuCdThenHd(1);
    CdHostSetTrayOpen(true);
    status = CdHostCallCount(CD_CALL_STATUS);
    EXPECT_EQ(ReadWith(Id(1), buf, r, 1, 0), ZU_CD_STTS_DONE);
    EXPECT_EQ(r->access_device, 1);
    // One status check instead of the six of retry mode 1: the disc is not tried again before the
    // host is used.
    EXPECT_EQ(CdHostCallCount(CD_CALL_STATUS) - status, 1);
    EXPECT_EQ(std::memcmp(buf, Sectors(1).data(), Sectors(1).size()), 0);
    CdHostSetTrayOpen(false);
}

TEST_F(Server, CdThenHdDoesNotRetryAnAbort) {
    host_copy = true;
    Start();
    zuCdThenHd(1);
    zuCdResult* r = Heap<zuCdResult>();
    u_char* buf = Heap<u_char>(8192);

    // A disc of a type the server does not accept fails on the disc and is read on the host.
    CdHostForceDiskType(SCECdIllgalMedia);
    EXPECT_EQ(ReadWith(Id(0), buf, r, 1, 0), ZU_CD_STTS_DONE);
    EXPECT_EQ(r->access_device, 1);
    // Passing -1 lifts the forced type. If it stayed, the next read would fail because of the disc
    // type and not because of the abort.
    CdHostForceDiskType(-1);

    // The drive reports an abort (left by a broken read): that outcome stands.
    ASSERT_EQ(sceCdRead(Lsn("\\FILEDATA.BIN"), 1, buf, nullptr), 1);
    ASSERT_EQ(sceCdBreak(), 1);
    // Makes sure the drive really holds the abort error before the server's read, as the rest of
    // the test depends on it.
    ASSERT_EQ(sceCdGetError(), SCECdErABRT);
    EXPECT_EQ(ReadWith(Id(0), buf, r, 1, 0), ZU_CD_STTS_ABORTED);
    // The host has a copy that could have served the read, so device 0 shows that an abort does
    // not fall through to it.
    EXPECT_EQ(r->access_device, 0);

    // The host's copy would otherwise answer the read and hide the missing disc, and retry mode 1
    // makes the attempts end.
    zuCdThenHd(0);
    zuCdSetRetryMode(1);
    CdHostForceDiskType(SCECdNODISC);
    EXPECT_EQ(ReadWith(Id(0), buf, r, 1, 0), ZU_CD_STTS_NO_DISC);
    CdHostForceDiskType(-1);
}

namespace {

int status_calls;
// The running total of status checks at the moment of each break, so differences between entries
// give the distance between breaks.
std::vector<int> status_at_break;
// Set by each test before it installs the observer: the break after which the drive becomes ready
// again.
int breaks_before_recovery;

// Watches the calls to the drive and ends the forced not-ready state at the chosen break. That is
// what lets the blocking read in these tests finish, so the server has to break the drive often
// enough to get there.
void CountNotReady(CdHostCall call) {
    if (call == CD_CALL_STATUS) status_calls++;
    if (call != CD_CALL_BREAK) return;
    status_at_break.push_back(status_calls);
    if (static_cast<int>(status_at_break.size()) == breaks_before_recovery) CdHostForceStatus(-1, 0);
}

class NotReady : public CdServerTest {
protected:
    void SetUp() override {
        CdServerTest::SetUp();
        status_calls = 0;
        status_at_break.clear();
    }
    void TearDown() override {
        // Removed before the base class shuts down, so that calls made during shutdown or by a
        // later test do not reach the counters.
        CdHostSetObserver(nullptr);
        CdServerTest::TearDown();
    }
};

}  // namespace

TEST_F(NotReady, TheThirtyFirstResultBreaksTheDriveAndASuccessfulBreakStartsTheCountAgain) {
    Start();
    zuCdResult* r = Heap<zuCdResult>();
    u_char* buf = Heap<u_char>(8192);
    breaks_before_recovery = 2;
    // Installed after Start, so the status checks made while starting up are not counted.
    CdHostSetObserver(CountNotReady);
    CdHostForceStatus(SCECdStatEmg, -1);
    ASSERT_EQ(zuCdBlockRead(Id(0), buf, r), 1);
    EXPECT_EQ(r->stts, ZU_CD_STTS_DONE);
    ASSERT_EQ(status_at_break.size(), 2u);
    // Every not-ready result costs the same status checks, so equal spacing
    // means the second break came 31 results after the first.
    EXPECT_EQ(status_at_break[1] - status_at_break[0], status_at_break[0]);
    // The first break falls on result 31, so the total is 31 times the checks per result. At two
    // checks each, the breaks would come at 62 and 124.
    EXPECT_EQ(status_at_break[0] % 31, 0);
    // The second break succeeded too and cleared the count, and the read then finished without
    // another not-ready result.
    EXPECT_EQ(zuCdStatusErrorCount(), 0);
}

TEST_F(NotReady, ARefusedBreakIsTriedAgainAtEveryFurtherResult) {
    Start();
    zuCdResult* r = Heap<zuCdResult>();
    u_char* buf = Heap<u_char>(8192);
    // Three breaks are needed to see that the first refusal, at result 31, is followed by a new
    // try at 32 and again at 33.
    breaks_before_recovery = 3;
    // A result of 0 makes the drive refuse each break, so the error count is not cleared and goes
    // on to 33.
    CdHostSetBreakResult(0);
    CdHostSetObserver(CountNotReady);
    CdHostForceStatus(SCECdStatEmg, -1);
    ASSERT_EQ(zuCdBlockRead(Id(0), buf, r), 1);
    EXPECT_EQ(r->stts, ZU_CD_STTS_DONE);
    EXPECT_EQ(status_at_break.size(), 3u);
    EXPECT_EQ(zuCdStatusErrorCount(), 33) << "results 31, 32 and 33 each broke the drive";
}

TEST_F(Server, DriveJobs) {
    Start();
    zuCdResult* r = Heap<zuCdResult>();
    int base = zuCdRegisterOffset();
    ASSERT_EQ(zuCdBlockSeek(Id(3), r), 1);
    EXPECT_EQ(r->stts, ZU_CD_STTS_DONE);
    EXPECT_EQ(r->func_no, ZU_CD_JOB_SEEK);
    EXPECT_EQ(r->u.seek.position, base + static_cast<int>(file_list[3]->sector));
    // The 2 is an offset in sectors that is added to the file's own position.
    ASSERT_EQ(zuCdModeSeek(Id(3), r, 2, 1, 0, 1), 1);
    EXPECT_EQ(r->u.seek.position, base + static_cast<int>(file_list[3]->sector) + 2);
    ASSERT_EQ(zuCdSectBlockSeek(4321, r), 1);
    EXPECT_EQ(r->u.seek.position, 4321);
    ASSERT_EQ(zuCdModeSeek(0, r, 77, 1, 0, 1), 1);
    EXPECT_EQ(r->u.seek.position, 77) << "no file: the offset alone";
    std::string start = std::to_string(base + static_cast<int>(file_list[3]->sector));
    std::string later = std::to_string(base + static_cast<int>(file_list[3]->sector) + 2);
    // The log shows the sectors the drive itself was sent, in order, and not just what the result
    // blocks claim.
    EXPECT_EQ(Log("seek"), (std::vector<std::string>{"seek " + start, "seek " + later, "seek 4321", "seek 77"}));

    // The order matters: func_no is checked below as ZU_CD_JOB_STANDBY + i, so the entries have to
    // follow the order of the job numbers.
    int (*jobs[])(zuCdResult*) = {zuCdBlockStandby, zuCdBlockStop, zuCdBlockPause};
    CdHostCall calls[] = {CD_CALL_STANDBY, CD_CALL_STOP, CD_CALL_PAUSE};
    for (int i = 0; i < 3; i++) {
        int before = CdHostCallCount(calls[i]);
        // These jobs take no device argument and use the current access device. On the host they
        // finish as done without sending the drive a command.
        zuCdSetAccessDevice(1);
        ASSERT_EQ(jobs[i](r), 1);
        EXPECT_EQ(r->stts, ZU_CD_STTS_DONE);
        EXPECT_EQ(r->access_device, 1);
        EXPECT_EQ(CdHostCallCount(calls[i]), before) << "the host has no drive";
        zuCdSetAccessDevice(0);
        ASSERT_EQ(jobs[i](r), 1);
        EXPECT_EQ(r->stts, ZU_CD_STTS_DONE);
        EXPECT_EQ(r->func_no, ZU_CD_JOB_STANDBY + i);
        EXPECT_EQ(r->access_device, 0);
        EXPECT_EQ(CdHostCallCount(calls[i]), before + 1);
    }

    // A drive that keeps refusing the command: five tries, then a drive error.
    zuCdSetRetryMode(1);
    // Many more refusals than the five tries use up, so the job cannot succeed by outlasting them.
    CdHostRefuseCommands(1000);
    ASSERT_EQ(zuCdBlockStop(r), 1);
    EXPECT_EQ(r->stts, ZU_CD_STTS_DRIVE_ERROR);
    CdHostRefuseCommands(0);
}

TEST_F(Server, TheClockIsAskedAtMostEvery22Ticks) {
    Start();
    // The fields are binary-coded decimal: 0x59 stands for 59 seconds and 0x23 for 23 hours.
    sceCdCLOCK set = {0, 0x59, 0x30, 0x23, 0, 0x31, 0x12, 0x09};
    EeCdSetClock(set);
    sceCdCLOCK* c = Heap<sceCdCLOCK>(2);
    int reads = EeCdClockReads();
    EXPECT_EQ(zuCdReadClock(&c[0]), 1);
    EXPECT_EQ(c[0].hour, 0x23);
    // The clock is changed so that a fresh reading and the kept copy can be told apart.
    EeCdSetClock(sceCdCLOCK{0, 0, 0, 0, 0, 1, 1, 1});
    Blanks(21);
    // The 0 says that the clock was not asked; the caller's structure is filled all the same.
    EXPECT_EQ(zuCdReadClock(&c[1]), 0);
    EXPECT_EQ(std::memcmp(&c[0], &c[1], sizeof(sceCdCLOCK)), 0) << "the kept copy";
    EXPECT_EQ(EeCdClockReads(), reads + 1);
    // That makes 23 ticks since the last real reading, just past the limit.
    Blanks(2);
    EXPECT_EQ(zuCdReadClock(&c[1]), 1);
    EXPECT_EQ(EeCdClockReads(), reads + 2);

    EeCdSetClock(set);
    // The wait starts again from the reading just made; without it the next call would return the
    // kept copy and not the new time.
    Blanks(23);
    EXPECT_EQ(zuCdReadClockDec(&c[1]), 1);
    // The Dec variant turns each field into a plain number, so 0x59 becomes 59 and 0x31 becomes
    // 31.
    EXPECT_EQ(c[1].second, 59);
    EXPECT_EQ(c[1].minute, 30);
    EXPECT_EQ(c[1].hour, 23);
    EXPECT_EQ(c[1].day, 31);
    EXPECT_EQ(c[1].month, 12);
    EXPECT_EQ(c[1].year, 9);
}
