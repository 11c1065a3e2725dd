// The data-load queue: sync markers, marks, cancellation, releases, the ring
// limits, failed loads, waiting, and the soft reset.
#include <vector>

#include "../../sys/data/data_fixture.h"

namespace {

std::vector<int> statuses;   // what sync-marker callbacks were called with
int loading_at_callback;     // DataIsLoading() when the last one ran

void OnSync(int status) {
    statuses.push_back(status);
    loading_at_callback = DataIsLoading();
}

class Queue : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        statuses.clear();
        loading_at_callback = -1;
    }
};

}  // namespace

TEST_F(Queue, SyncMarkerPassesOnceTheArchiveIsRegistered) {
    Start();
    ASSERT_EQ(gDataLoad(FK_DAR, 3, ID_DAR_B), 1);
    int code = gDataLoadSyncSet(3);
    ASSERT_GE(code, 0);
    int frames = 0;
    while (gDataLoadSync(code)) {
        EXPECT_EQ(DarDataAddress(2000), nullptr) << "frame " << frames;
        Frame();
        ASSERT_LT(++frames, 500);
    }
    EXPECT_GT(frames, 1);
    EXPECT_TRUE(Entry(2000, Pattern(20, 20)));
    EXPECT_EQ(gDataIsLoading(), 0);
    EXPECT_EQ(DataLoadedCount(ID_DAR_B), 1);
}

TEST_F(Queue, MarkersAndMarksKeepTheirPlace) {
    Start();
    // A marker on an empty ring passes at the next step, before the load
    // queued behind it starts.
    gDataLoadSyncSetCallback(0, OnSync);
    int mark = gDataLoadMarkSet();
    gDataLoad(FK_DATA, 0, ID_BIN);
    int behind = gDataLoadSyncSetCallback(0, OnSync);
    gDataLoadExec();
    EXPECT_EQ(statuses, std::vector<int>{CALLBACK_DONE});
    EXPECT_EQ(loading_at_callback, 0);
    EXPECT_EQ(DataIsLoadingById(ID_BIN), 1) << "the mark holds nothing up";
    EXPECT_EQ(gDataLoadSync(behind), 1);
    ASSERT_GE(FramesUntil([&] { return !gDataLoadSync(behind); }), 0);
    EXPECT_EQ(statuses, (std::vector<int>{CALLBACK_DONE, CALLBACK_DONE}));
    EXPECT_TRUE(Holds(DataAddress(ID_BIN), ID_BIN));
    EXPECT_EQ(gDataLoadMarkSet(), mark + 1);
    EXPECT_EQ(gDataLoadSync(12345), 0) << "never queued";

    // Codes and marks count to 32767 and start again at 0.
    int code = -1, marked = -1;
    for (int i = 0; i < 40000 && code != 32767; i++) {
        code = gDataLoadSyncSet(0);
        marked = gDataLoadMarkSet();
        gDataLoadExec();
    }
    EXPECT_EQ(code, 32767);
    EXPECT_EQ(marked, 32767);
    EXPECT_EQ(gDataLoadSyncSet(0), 0);
    EXPECT_EQ(gDataLoadMarkSet(), 0);
}

TEST_F(Queue, RingLimits) {
    Start();
    gDataLoadPause();
    for (int i = 0; i < FK_W_N - 2; i++) ASSERT_EQ(gDataLoad(FK_DATA, 0, ID_BIN), 1) << i;
    EXPECT_GE(gDataLoadSyncSet(0), 0);
    EXPECT_GE(gDataLoadMarkSet(), 0);
    EXPECT_EQ(gDataLoadRoom(), 0);
    // Refused, nothing overwritten.
    EXPECT_EQ(gDataLoad(FK_DATA, 0, ID_PLAIN), 0);
    EXPECT_EQ(gDataLoadAt(FK_DAR, 0, ID_DAR_A, nullptr), 0);
    EXPECT_EQ(gDataLoadSyncSet(0), -1);
    EXPECT_EQ(gDataLoadSyncSetCallback(0, OnSync), -1);
    EXPECT_EQ(gDataLoadMarkSet(), -1);
    EXPECT_EQ(gDataLoadSearchFile(ID_PLAIN), nullptr);
    // Kinds that are not queue entries are refused too.
    gDataLoadCancelAll();
    gDataLoadContinue();
    gDataLoadExec();
    EXPECT_EQ(gDataLoadRoom(), FK_W_N);
    EXPECT_EQ(gDataLoadIn(0, 0, ID_BIN, nullptr), 0);
    EXPECT_EQ(gDataLoadIn(8, 0, ID_BIN, nullptr), 0);

    for (int i = 0; i < FR_W_N; i++) ASSERT_EQ(gDataFree(ID_MISSING), 1) << i;
    EXPECT_EQ(gDataFreeIn(ID_MISSING), 0);
    EXPECT_EQ(gDataFreeStatus(), FR_W_N);
    gDataFreeExec();
    EXPECT_EQ(gDataFreeStatus(), 0);
}

TEST_F(Queue, CancellingQueuedAndRunningLoads) {
    Start();
    gDataLoad(FK_DATA, 0, ID_PLAIN);
    gDataLoad(FK_DAR, 0, ID_DAR_A);
    gDataLoadSyncSetCallback(0, OnSync);
    gDataLoad(FK_DATA, 0, ID_BIN);
    gDataLoadExec();
    ASSERT_EQ(DataIsLoadingById(ID_PLAIN), 1);

    // A release of the running load frees the file once it has arrived; a
    // release of a queued load drops it before it starts.
    gDataFree(ID_PLAIN);
    gDataFree(ID_DAR_A);
    gDataFreeExec();
    EXPECT_EQ(gDataLoadSearchFile(ID_PLAIN), nullptr) << "cancelled entries are not found again";
    EXPECT_EQ(gDataLoadSearchFile(ID_DAR_A), nullptr);
    EXPECT_EQ(gDataLoadCancelByID(ID_DAR_A), 1);
    ASSERT_NE(gDataLoadSearchFile(ID_BIN), nullptr);
    ASSERT_GE(FramesUntil([] { return DataIsLoadingById(ID_BIN) == 1; }), 0);
    EXPECT_EQ(DataLoadedCount(ID_PLAIN), 0) << "freed on arrival";
    EXPECT_EQ(DarNArchives(), 0) << "never loaded";
    EXPECT_EQ(statuses, std::vector<int>{CALLBACK_DONE});

    // Cancelling a marker calls its callback with the cancel status.
    int code = gDataLoadSyncSetCallback(0, OnSync);
    gDataLoad(FK_DATA, 0, ID_BIN_DATA);
    EXPECT_EQ(gDataLoadCancelAll(), 0);
    EXPECT_EQ(statuses, (std::vector<int>{CALLBACK_DONE, CALLBACK_CANCELED}));
    EXPECT_EQ(gDataLoadSync(code), 0);
    ASSERT_GE(FramesUntil([] { return !gDataIsLoading(); }), 0);
    EXPECT_EQ(DataLoadedCount(ID_BIN), 0) << "the running load was cancelled too";
    EXPECT_EQ(DataLoadedCount(ID_BIN_DATA), 0);
    EXPECT_EQ(zuMemBlockCount(), heap_blocks);
}

TEST_F(Queue, ReleasesRunBeforeNewLoads) {
    Start();
    DataLoad(ID_BIN);
    gDataFree(ID_BIN);
    gDataLoad(FK_DATA, 0, ID_PLAIN);
    gDataLoadExec();
    EXPECT_EQ(DataIsLoading(), 0) << "a queued release holds back new loads";
    EXPECT_EQ(DataLoadedCount(ID_BIN), 1);
    gDataFreeExecSync();
    EXPECT_EQ(DataLoadedCount(ID_BIN), 0);
    gDataLoadExec();
    EXPECT_EQ(DataIsLoadingById(ID_PLAIN), 1);
}

TEST_F(Queue, UnknownReleasesCancelNothing) {
    Start();
    // Sync code 0 and mark 0 share their numbers with data id 0.
    int code = gDataLoadSyncSetCallback(0, OnSync);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(gDataLoadMarkSet(), 0);
    gDataFree(0);                 // never loaded
    gDataFree(ID_MISSING);
    gDataFreeExec();
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(gDataLoadSync(code), 1);
    EXPECT_EQ(gDataLoadCancelByID(0), 1);
    EXPECT_EQ(gDataLoadSync(code), 1);
}

TEST_F(Queue, FailedLoadsLetTheQueueMove) {
    Start();
    gDataLoad(FK_DAR, 0, ID_MISSING);
    gDataLoad(FK_DATA, 0, ID_BIN);
    gDataLoad(FK_DATA, 0, DATA_N);   // no such data id
    int code = gDataLoadSyncSet(0);
    ASSERT_GE(FramesUntil([&] { return !gDataLoadSync(code); }), 0);
    EXPECT_EQ(DataLastFailedId(), ID_MISSING);
    EXPECT_EQ(DataAddress(ID_MISSING), nullptr);
    EXPECT_TRUE(Holds(DataAddress(ID_BIN), ID_BIN));
    EXPECT_EQ(gDataIsLoading(), 0);
}

TEST_F(Queue, WaitLoading) {
    Start();
    gDataLoad(FK_DATA, 0, ID_BIN);
    gDataLoad(FK_DAR, 0, ID_DAR_A);
    gDataWaitLoading();
    EXPECT_EQ(gDataIsLoading(), 0);
    EXPECT_TRUE(Holds(DataAddress(ID_BIN), ID_BIN));
    EXPECT_TRUE(Entry(5, Pattern(64, 5)));

    // Paused, the wait ends with the load under way; the rest stays queued.
    gDataLoad(FK_DATA, 0, ID_PLAIN);
    gDataLoad(FK_DATA, 0, ID_BIN_DATA);
    gDataLoadExec();
    gDataLoadPause();
    gDataWaitLoading();
    EXPECT_TRUE(Holds(DataAddress(ID_PLAIN), ID_PLAIN));
    EXPECT_EQ(DataLoadedCount(ID_BIN_DATA), 0);
    EXPECT_NE(gDataIsLoading(), 0);
    gDataLoadContinue();
    gDataWaitLoading();
    EXPECT_TRUE(Holds(DataAddress(ID_BIN_DATA), ID_BIN_DATA));
}

TEST_F(Queue, SoftResetReleasesEverything) {
    Start();
    DataLoadDar(ID_DAR_A);
    gDataLoad(FK_DATA, 0, ID_BIN);
    ASSERT_GE(FramesUntil([] { return DataAddress(ID_BIN) != nullptr; }), 0);
    ASSERT_EQ(gOverlayLoad(1, ID_BIN), 1);
    gDataLoad(FK_DAR, 0, ID_DAR_B);
    gDataLoad(FK_DATA, 0, ID_PLAIN);
    gDataLoadSyncSetCallback(0, OnSync);
    Frame();   // the overlay is arriving, the rest queued
    gDataFree(ID_DAR_A);

    // The shutdown order of the boot cycle.
    gDataLoadQuit();
    gOverlayUnloadAll();
    DataTini();
    DarQuit();
    EXPECT_EQ(statuses, std::vector<int>{CALLBACK_CANCELED});
    EXPECT_EQ(gOverlayIsLoading(), 0);
    EXPECT_EQ(gOverlayGetFileID(1), 0u);
    EXPECT_EQ(gDataIsLoading(), 0);
    EXPECT_EQ(DataNLoaded(), 0);
    EXPECT_EQ(DarNArchives(), 0);
    EXPECT_EQ(zuMemBlockCount(), heap_blocks);

    // And the next cycle starts clean.
    DataInit();
    DarInit();
    gDataLoadInit();
    gDataLoad(FK_DAR, 0, ID_DAR_B);
    gDataWaitLoading();
    EXPECT_TRUE(Entry(2000, Pattern(20, 20)));
}
