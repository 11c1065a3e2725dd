// Data slots: blocking and background loads, references, caller buffers,
// archives registered on arrival, overlay loads, and reads that are refused
// or fail.
#include "data_fixture.h"
#include "platform/ee/ee_printf.h"

namespace {

class Data : public DataTest {};

}  // namespace

TEST_F(Data, BackgroundLoadsCountReferences) {
    Start();
    ASSERT_EQ(DataLoadBack(ID_PLAIN), 0);
    EXPECT_EQ(DataAddress(ID_PLAIN), nullptr) << "not there while it loads";
    EXPECT_EQ(DataLoadedCount(ID_PLAIN), 1);
    EXPECT_EQ(DataLoadBack(ID_BIN), 1) << "one load at a time";
    EXPECT_EQ(DataIsLoadingById(ID_BIN), 0);
    EXPECT_EQ(DataIsLoadingById(ID_PLAIN), 1);
    ASSERT_TRUE(Settle());
    void* p = DataAddress(ID_PLAIN);
    EXPECT_TRUE(Holds(p, ID_PLAIN));
    EXPECT_EQ(DataSize(ID_PLAIN), 5 * 2048);

    // A loaded file only gains a reference, and needs as many releases.
    EXPECT_EQ(DataLoadBack(ID_PLAIN), 0);
    EXPECT_EQ(DataIsLoading(), 0);
    EXPECT_EQ(DataLoadedCount(ID_PLAIN), 2);
    DataFree(ID_PLAIN);
    EXPECT_EQ(DataAddress(ID_PLAIN), p);
    DataFree(ID_PLAIN);
    EXPECT_EQ(DataAddress(ID_PLAIN), nullptr);
    EXPECT_EQ(DataNLoaded(), 0);
    EXPECT_EQ(zuMemBlockCount(), heap_blocks);

    // Releasing what holds no reference, or no data id at all, does nothing.
    DataFree(ID_PLAIN);
    DataFree(-1);
    DataFree(DATA_N);
    EXPECT_EQ(DataLoadedCount(ID_PLAIN), 0);
    EXPECT_EQ(DataLoadBack(DATA_N), -1);
    EXPECT_EQ(DataAddress(DATA_N), nullptr);
    EXPECT_EQ(DataSize(-1), 0);
}

TEST_F(Data, CallersBuffersStayTheCallers) {
    Start();
    u_char* buf = static_cast<u_char*>(zuMalloc(DataSize(ID_BIN)));
    u_char* dar = static_cast<u_char*>(zuMalloc(DataSize(ID_DAR_B)));
    ASSERT_EQ(DataLoadBackAt(ID_BIN, buf), 0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(DataAddress(ID_BIN), buf);
    EXPECT_TRUE(Holds(buf, ID_BIN));
    ASSERT_EQ(DataLoadBackDarAt(ID_DAR_B, dar), 0);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Entry(2000, Pattern(20, 20)));
    EXPECT_GT(static_cast<u_char*>(DarDataAddress(2000)), dar);

    DataFree(ID_BIN);
    DataFree(ID_DAR_B);
    EXPECT_EQ(DataAddress(ID_BIN), nullptr);
    EXPECT_EQ(DarDataAddress(2000), nullptr);
    EXPECT_EQ(DataNLoaded(), 0);
    // Both blocks are still the caller's.
    EXPECT_EQ(zuMemBlockCount(), heap_blocks + 2);
    EXPECT_TRUE(Holds(buf, ID_BIN));
}

TEST_F(Data, BlockingLoadsAndArchives) {
    Start();
    void* a = DataLoadDar(ID_DAR_A);
    // Registered before the call returns.
    EXPECT_TRUE(Entry(5, Pattern(64, 5)));
    EXPECT_TRUE(Entry(133, Pattern(32, 133)));
    EXPECT_TRUE(Entry(1000, Pattern(100, 10)));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(DarDataAddress(5)) % 16, 0u);
    EXPECT_EQ(DataAddress(ID_DAR_A), a);
    EXPECT_EQ(DataLoad(ID_DAR_A), a);
    EXPECT_EQ(DataLoadedCount(ID_DAR_A), 2);
    EXPECT_EQ(DarNArchives(), 1);

    ASSERT_EQ(DataLoadBackDar(ID_DAR_B), 0);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Entry(2000, Pattern(20, 20)));
    EXPECT_TRUE(Entry(1000, Pattern(100, 10))) << "the first registration keeps the number";
    DataFree(ID_DAR_A);
    EXPECT_TRUE(Entry(5, Pattern(64, 5)));
    DataFree(ID_DAR_A);
    EXPECT_EQ(DarDataAddress(5), nullptr);
    EXPECT_TRUE(Entry(1000, Pattern(50, 11)));

    // An archive without entries is registered all the same.
    DataLoadDar(ID_DAR_EMPTY);
    EXPECT_EQ(DarNArchives(), 2);
    EXPECT_EQ(DarNEntries(), 2);

    // A blocking load of a file that is arriving in the background waits for it.
    ASSERT_EQ(DataLoadBack(ID_PLAIN), 0);
    void* p = DataLoad(ID_PLAIN);
    EXPECT_TRUE(Holds(p, ID_PLAIN));
    EXPECT_EQ(DataLoadedCount(ID_PLAIN), 2);

    // An empty file is a loaded file of size 0.
    EXPECT_NE(DataLoad(ID_EMPTY), nullptr);
    EXPECT_EQ(DataSize(ID_EMPTY), 0);
    EXPECT_EQ(DataLoadedCount(ID_EMPTY), 1);
}

TEST_F(Data, ArchiveRowsOutsideTheFileAreNotRegistered) {
    // Archive A's second row points beyond the file; archive B claims more
    // rows than its file holds.
    auto put = [](Bytes& b, size_t at, u_int v) { std::memcpy(&b[at], &v, 4); };
    put(packed[ID_DAR_A], CdDarRowOffset(1) + 8, 0x10000);
    put(packed[ID_DAR_B], 16, 0x100000);
    Start();
    EePrintfClear();
    DataLoadDar(ID_DAR_A);
    EXPECT_TRUE(Entry(5, Pattern(64, 5)));
    EXPECT_EQ(DarDataAddress(133), nullptr);
    EXPECT_TRUE(Entry(261, Pattern(8, 2)));
    void* b = DataLoadDar(ID_DAR_B);
    EXPECT_TRUE(Holds(b, ID_DAR_B)) << "the file is loaded, only not registered";
    EXPECT_EQ(DarDataAddress(2000), nullptr);
    EXPECT_EQ(DarNArchives(), 1);
    // What was refused is said on the console output, with the data id.
    std::string said;
    for (const std::string& line : EePrintfLog()) said += line;
    EXPECT_NE(said.find("data id 0: 1 entries lie outside the archive"), std::string::npos) << said;
    EXPECT_NE(said.find("data id 1: the archive was refused"), std::string::npos) << said;
    DataFree(ID_DAR_B);
    DataFree(ID_DAR_A);
    EXPECT_EQ(DarNEntries(), 0);
    EXPECT_EQ(zuMemBlockCount(), heap_blocks);
}

TEST_F(Data, RefusedReadIsNeverCompletedByAStaleStatus) {
    Start();
    DataLoad(ID_BIN);
    ASSERT_EQ(Status(), ZU_CD_STTS_DONE);
    zuCdResult* results = Heap<zuCdResult>(ZU_CD_JOB_N);
    u_char* buf = Heap<u_char>(static_cast<size_t>(DataSize(ID_PLAIN)));
    JamDiscQueue(results, buf);
    int blocks = zuMemBlockCount();

    // The disc refuses: the layer is not loading, and the status of the
    // previous read (success) completes nothing.
    EXPECT_EQ(DataLoadBack(ID_PLAIN), 1);
    EXPECT_EQ(DataLoadOverlayA(ID_BIN_DATA), 1);
    EXPECT_EQ(Status(), ZU_CD_STTS_DONE);
    EXPECT_EQ(DataIsLoading(), 0);
    EXPECT_EQ(DataAddress(ID_PLAIN), nullptr);
    EXPECT_EQ(DataLoadedCount(ID_PLAIN), 0);
    EXPECT_EQ(DataNLoaded(), 1);
    EXPECT_EQ(zuMemBlockCount(), blocks) << "nothing stays allocated for the refused read";

    ReleaseDiscQueue(results);
    ASSERT_EQ(DataLoadBack(ID_PLAIN), 0);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Holds(DataAddress(ID_PLAIN), ID_PLAIN));

    // A seek shares the result block; the next load still gets its own data.
    DataSeek(ID_BIN_DATA);
    int tries = 0;
    while (DataLoadBack(ID_BIN_DATA) == 1 && tries++ < 1000) EeSpin();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Holds(DataAddress(ID_BIN_DATA), ID_BIN_DATA));
}

TEST_F(Data, FailedReadsEndTheLoad) {
    struct Case {
        const char* what;
        int id;
        bool tray_open;
        int stts;
    };
    const Case cases[] = {
        {"not on the disc", ID_MISSING, false, ZU_CD_STTS_UNREADABLE},
        {"tray open, limited retries", ID_DAR_A, true, ZU_CD_STTS_TRAY_OPEN},
    };
    Start();
    for (const Case& c : cases) {
        zuCdSetRetryMode(c.tray_open ? 1 : 0);
        CdHostSetTrayOpen(c.tray_open);
        ASSERT_EQ(DataLoadBackDar(c.id), 0) << c.what;
        ASSERT_TRUE(Settle()) << c.what << ": the load never ended";
        EXPECT_EQ(Status(), c.stts) << c.what;
        EXPECT_EQ(DataLastFailedId(), c.id) << c.what;
        EXPECT_EQ(DataAddress(c.id), nullptr) << c.what;
        EXPECT_EQ(DataLoadedCount(c.id), 0) << c.what;
        EXPECT_EQ(DataNLoaded(), 0) << c.what;
        EXPECT_EQ(DarNArchives(), 0) << c.what;
        EXPECT_EQ(zuMemBlockCount(), heap_blocks) << c.what;
        DataFree(c.id);   // returns at once

        // The layer takes the next load.
        zuCdSetRetryMode(0);
        CdHostSetTrayOpen(false);
        ASSERT_EQ(DataLoadBack(ID_BIN), 0) << c.what;
        ASSERT_TRUE(Settle()) << c.what;
        EXPECT_TRUE(Holds(DataAddress(ID_BIN), ID_BIN)) << c.what;
        DataFree(ID_BIN);
    }
}

// A file the disc lacks, by data id (an empty record or none) or by name,
// is named on the console output the first time it is asked for; files on
// the disc and overlays (code, which the host never runs) are not.
TEST_F(Data, FilesTheDiscLacksAreReportedOnce) {
    Start();
    EePrintfClear();
    DataLoad(ID_PLAIN);
    DataLoad(ID_EMPTY);
    DataLoad(ID_EMPTY);
    EXPECT_EQ(DataLoadOverlayA(ID_EMPTY), 0);
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(DataLoadBack(ID_MISSING), 0);
        ASSERT_TRUE(Settle());
    }
    zuCdResult* r = Heap<zuCdResult>();
    sceCdlFILE* cdl = Heap<sceCdlFILE>();
    ASSERT_EQ(zuCdBlockSearchFile("\\MOVIE\\NONE.PSS;1", cdl, r), 1);
    ASSERT_EQ(zuCdBlockSearchFile("\\MOVIE\\NONE.PSS;1", cdl, r), 1);
    EXPECT_EQ(EePrintfLog(), (std::vector<std::string>{"missing file for data id 5\n", "missing file for data id 100\n",
                                                       "missing file \\MOVIE\\NONE.PSS;1\n"}));
}

TEST_F(Data, FailedBlockingLoadEndsTheProgram) {
    Start();
    EXPECT_EXIT(DataLoad(ID_MISSING), testing::ExitedWithCode(3),
                "halt: DataLoad: data id 100 could not be read from the disc \\(status 4\\)");
    EXPECT_EXIT(DataLoadDar(DATA_N), testing::ExitedWithCode(3), "halt: DataLoad: data id 2343 does not exist");
}

TEST_F(Data, OverlayLoadsLeaveTheSlotsAlone) {
    Start();
    int reads = CdHostCallCount(CD_CALL_READ);
    EXPECT_EQ(DataLoadOverlayA(ID_EMPTY), 0);
    EXPECT_EQ(DataIsLoading(), 0) << "an empty file is not read";
    EXPECT_EQ(CdHostCallCount(CD_CALL_READ), reads);

    ASSERT_EQ(DataLoadOverlayB(ID_BIN), 0);
    EXPECT_EQ(DataIsLoading(), 1);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Holds(DataOverlayArea(), ID_BIN));
    ASSERT_EQ(DataLoadOverlayAt(ID_BIN_DATA, DataOverlayDataArea()), 0);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Holds(DataOverlayDataArea(), ID_BIN_DATA));
    EXPECT_EQ(DataNLoaded(), 0);
    EXPECT_EQ(zuMemBlockCount(), heap_blocks);

    // Nothing is read past the overlay area.
    reads = CdHostCallCount(CD_CALL_READ);
    EXPECT_EQ(DataLoadOverlayC(ID_HUGE), -1);
    u_char* end = DataOverlayArea() + DATA_OVERLAY_CODE_SIZE + DATA_OVERLAY_DATA_SIZE;
    EXPECT_EQ(DataLoadOverlayAt(ID_BIN_DATA, end - DataSize(ID_BIN_DATA) + 16), -1);
    EXPECT_EQ(DataLoadOverlayAt(ID_BIN_DATA, end - DataSize(ID_BIN_DATA)), 0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CdHostCallCount(CD_CALL_READ), reads + 1);
}

TEST_F(Data, TiniReleasesEverythingStillLoaded) {
    Start();
    DataLoadDar(ID_DAR_A);
    DataLoadDar(ID_DAR_A);
    ASSERT_EQ(DataLoadBack(ID_PLAIN), 0);
    ASSERT_TRUE(Settle());
    u_char* buf = static_cast<u_char*>(zuMalloc(DataSize(ID_BIN)));
    ASSERT_EQ(DataLoadBackAt(ID_BIN, buf), 0);   // still in flight
    DataTini();
    EXPECT_TRUE(Holds(buf, ID_BIN)) << "the load in flight was waited for";
    EXPECT_EQ(DataNLoaded(), 0);
    EXPECT_EQ(DarNArchives(), 0);
    EXPECT_EQ(DarNEntries(), 0);
    EXPECT_EQ(zuMemBlockCount(), heap_blocks + 1);
}
