// Event tables: the cached row lookup, rows that do not exist, the info
// record in memory, and the battle-event stage table.
#include "event_fixture.h"

namespace {

// Row order matters to the search counts below: event 4 stands in the fifth row and event 7 in the
// second. Events 3 and 4 point at archive entries 800 and 801, the numbers the info record test
// registers.
const GEventDarInfo rows[] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 1169, 11224, 0, 0, 0, 0, 1, 0, 2000},
    {59, 1229, 11276, 0, 1, 0, 0, 3, 0, 0},
    {3, 1, 800, 0, 0, 0, 0, 0, 0, 0},
    {4, 1, 801, 0, 0, 0, 0, 5, 0, 0},
};

class Tables : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        // The 5 is the length of rows written by hand, so adding a row above means raising it too.
        gEventDataSetInfoList(rows, 5);
    }
};

TEST_F(Tables, LookupKeepsTheLastRowFound) {
    ASSERT_NE(GetGEventDarInfoPointer(4), nullptr);
    EXPECT_EQ(gEventDataGetSearchCount(), 5);
    EXPECT_EQ(GetGEventDarInfoPointer(4)->info_dar_id, 801);
    EXPECT_EQ(gEventDataGetSearchCount(), 5) << "the second lookup did not search";
    GetGEventDarInfoPointer(7);
    // 2 rather than 7: the count restarts with each search instead of adding up.
    EXPECT_EQ(gEventDataGetSearchCount(), 2);
    GetGEventDarInfoPointer(4);
    // Looking up 7 replaced the row that was kept, so 4 is searched for again.
    EXPECT_EQ(gEventDataGetSearchCount(), 5);

    // A missing event gives -1 here because 0 is a real type, held by event 3.
    EXPECT_EQ(gEventDataGetEventType(1000), -1);
    EXPECT_EQ(gEventDataGetInfoDarID(1000), 0);
    EXPECT_EQ(gEventDataGetMovieID(1000), 0);
    EXPECT_EQ(gEventDataGetMovieID(59), 1);
    EXPECT_EQ(gEventDataGetEventType(59), 3);
}

TEST_F(Tables, InfoRecordMustBeLoadedAndWhole) {
    EXPECT_EQ(gEventInfoGetInfoPointer(3), nullptr) << "not loaded";
    Register("info 800\nvoice 808\nend\n");
    ASSERT_NE(gEventInfoGetInfoPointer(3), nullptr);
    EXPECT_EQ(gEventInfoGetVoiceTableDarID(3), 808);
    Register("message 801 0\n");   // 8 bytes: shorter than a record
    EXPECT_EQ(gEventInfoGetInfoPointer(4), nullptr);
    EXPECT_EQ(gEventInfoGetVoiceTableDarID(4), 0);
}

TEST_F(Tables, StageTable) {
    struct Case {
        int event_id, stage, change;
    } cases[] = {{7, 2010, 0}, {7, 3000, 2000}, {1, 3000, -1}, {500, 3000, -1}};
    for (const Case& c : cases) {
        fakes.stage_id = c.stage;
        EXPECT_EQ(gEventCheckStageChange(c.event_id), c.change) << c.event_id << " at " << c.stage;
    }
    // Events 1 and 13 are absent from rows, so these answers come from a different table.
    EXPECT_EQ(gEventIsBgmStopPre(7), 1);
    EXPECT_EQ(gEventIsStartStageBgm(7), 0);
    EXPECT_EQ(gEventIsStartStageBgm(13), 0) << "starts its own music";
    EXPECT_EQ(gEventIsStartStageBgm(1), 1);
    EXPECT_EQ(gEventIsStartStageBgm(500), 0) << "no row";
    EXPECT_EQ(gEventIsEnvSEStopPre(7), 0);
}

}  // namespace
