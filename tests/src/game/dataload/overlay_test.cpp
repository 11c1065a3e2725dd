// Code overlay slots over the data-load queue: loading, reloading (only the
// data file is read again), unloading, and refusals.
#include "../../sys/data/data_fixture.h"

namespace {

class Overlay : public DataTest {};

}  // namespace

TEST_F(Overlay, SlotsLoadThroughTheQueue) {
    Start();
    EXPECT_EQ(gOverlayLoad(3, ID_BIN), 0);
    EXPECT_EQ(gOverlayLoad(-1, ID_BIN), 0);
    EXPECT_EQ(gOverlayUnload(3), 0);
    EXPECT_EQ(gOverlayGetFileID(3), 0u);
    EXPECT_EQ(gOverlayUnload(0), 0) << "empty";

    ASSERT_EQ(gOverlayLoad(0, ID_BIN), 1);
    EXPECT_EQ(gOverlayIsLoading(), 1);
    EXPECT_EQ(gOverlayGetFileID(0), static_cast<u_int>(ID_BIN));
    EXPECT_EQ(gOverlayUnload(0), 0) << "a load is in flight";
    ASSERT_GE(FramesUntil([] { return !gOverlayIsLoading(); }), 0);
    EXPECT_TRUE(Holds(DataOverlayArea(), ID_BIN));
    EXPECT_EQ(DataNLoaded(), 0) << "overlays take no data slot";

    // Loading the same binary again empties the slot first and reads only
    // the binary's data file.
    int reads = CdHostCallCount(CD_CALL_READ);
    ASSERT_EQ(gOverlayLoad(0, ID_BIN), 1);
    ASSERT_GE(FramesUntil([] { return !gOverlayIsLoading() && !gDataIsLoading(); }), 0);
    EXPECT_TRUE(Holds(DataOverlayDataArea(), ID_BIN_DATA));
    EXPECT_EQ(CdHostCallCount(CD_CALL_READ), reads + 1);
    EXPECT_EQ(gOverlayGetFileID(0), static_cast<u_int>(ID_BIN));

    EXPECT_EQ(gOverlayUnload(0), 1);
    EXPECT_EQ(gOverlayGetFileID(0), 0u);
    EXPECT_EQ(gOverlayUnload(0), 0);
    EXPECT_EQ(zuMemBlockCount(), heap_blocks);
}

TEST_F(Overlay, ALoadAndItsMarkerGoInTogether) {
    Start();
    gDataLoadPause();
    for (int i = 0; i < FK_W_N - 1; i++) ASSERT_EQ(gDataLoad(FK_DATA, 0, ID_BIN), 1);
    EXPECT_EQ(gOverlayLoad(2, ID_BIN), 0);
    EXPECT_EQ(gDataLoadRoom(), 1) << "nothing was queued";
    EXPECT_EQ(gOverlayIsLoading(), 0);
    EXPECT_EQ(gOverlayGetFileID(2), 0u);

    // A cancelled load empties its slot.
    gDataLoadCancelAll();
    gDataLoadContinue();
    gDataLoadExec();
    ASSERT_EQ(gOverlayLoad(2, ID_BIN), 1);
    gDataLoadCancelAll();
    EXPECT_EQ(gOverlayIsLoading(), 0);
    EXPECT_EQ(gOverlayGetFileID(2), 0u);
}
