// The stream reader: chunks, the drive requested and released around each,
// re-reads after errors, and breaks.
#include <cstring>
#include <string>
#include <vector>

#include "cd_fixture.h"
#include "platform/cdvd/cd_sdstr3.h"

namespace {

class Stream : public CdServerTest {
protected:
    // Reads `sectors` whole sectors of data id 0 and returns the drive's log.
    std::vector<std::string> ReadSectors(int sectors, u_char* buf) {
        zuCdResult* r = Heap<zuCdResult>();
        // Cleared just before the request, so the log returned holds this read alone and none of
        // the drive calls made by Start.
        CdHostLogClear();
        EXPECT_EQ(zuCdBlockRead(Id(0), buf, r), 1);
        EXPECT_EQ(r->stts, ZU_CD_STTS_DONE);
        EXPECT_EQ(r->u.read.size, sectors * 2048);
        // Compares the length of the file, which may end inside the last sector, and not all of
        // the sectors read.
        EXPECT_EQ(std::memcmp(buf, packed[0].data(), packed[0].size()), 0);
        return Log();
    }

    std::string ReadAt(int sector, int count) {
        return "read " + std::to_string(sector) + " " + std::to_string(count);
    }
};

}  // namespace

TEST_F(Stream, ChunksOf1000WithTheRestOfUpTo200InTheLast) {
    packed = {Pattern(1500 * 2048, 7)};
    Start();
    int first = zuCdRegisterOffset();
    u_char* buf = Heap<u_char>(1500 * 2048);

    // 1150 sectors are 1000 plus a rest of 150, which is within 200 and joins the chunk. With 1500
    // the rest is 500, so it becomes a second chunk.
    SdStrSetDiv(1000, 200);
    // Only the expected data shrinks here; the disc was laid out by Start and still holds 1500
    // sectors.
    packed[0].resize(1150 * 2048);   // what a 1,150-sector read delivers
    zuCdResult* r = Heap<zuCdResult>();
    CdHostLogClear();
    ASSERT_EQ(zuCdModeRead(Id(0), buf, r, 1150, 0, 1, 0, 1), 1);
    EXPECT_EQ(r->stts, ZU_CD_STTS_DONE);
    EXPECT_EQ(Log(), (std::vector<std::string>{"sdstr3 1", ReadAt(first, 1150), "sdstr3 2"}));
    EXPECT_EQ(std::memcmp(buf, packed[0].data(), packed[0].size()), 0);

    packed[0] = Pattern(1500 * 2048, 7);
    EXPECT_EQ(ReadSectors(1500, buf), (std::vector<std::string>{"sdstr3 1", ReadAt(first, 1000), "sdstr3 2", "sdstr3 1",
                                                               ReadAt(first + 1000, 500), "sdstr3 2"}));
    // Div 0: the whole request in one chunk.
    SdStrSetDiv(0, 0);
    EXPECT_EQ(ReadSectors(1500, buf), (std::vector<std::string>{"sdstr3 1", ReadAt(first, 1500), "sdstr3 2"}));
}

TEST_F(Stream, AFailedChunkIsReadAgainWithoutGivingTheDriveBack) {
    // 5000 bytes take up three sectors, hence the reads of 3 below.
    packed = {Pattern(5000, 8)};
    Start();
    int first = zuCdRegisterOffset();
    u_char* buf = Heap<u_char>(3 * 2048);
    // Two errors are queued, one for each of the first two reads. The third succeeds, and all
    // three fall between a single request for the drive and a single release.
    CdHostQueueReadErrors(SCECdErREAD, 1);
    CdHostQueueReadErrors(SCECdErNORDY, 1);
    EXPECT_EQ(ReadSectors(3, buf), (std::vector<std::string>{"sdstr3 1", ReadAt(first, 3), ReadAt(first, 3),
                                                            ReadAt(first, 3), "sdstr3 2"}));
}

TEST_F(Stream, AsksAgainUntilTheModuleGrantsTheDrive) {
    packed = {Pattern(5000, 8)};
    Start();
    int first = zuCdRegisterOffset();
    u_char* buf = Heap<u_char>(3 * 2048);
    // The opening request, logged as 1, and the first repeat, logged as 0, are turned down. The
    // second repeat is granted and the read follows.
    CdSdStr3Deny(2);
    EXPECT_EQ(ReadSectors(3, buf),
              (std::vector<std::string>{"sdstr3 1", "sdstr3 0", "sdstr3 0", ReadAt(first, 3), "sdstr3 2"}));
    EXPECT_FALSE(CdSdStr3EeOwnsDrive());
}

TEST_F(Stream, ABreakDuringAReadEndsTheRequestAndReleasesTheDrive) {
    packed = {Pattern(40 * 2048, 8)};
    Start();
    int first = zuCdRegisterOffset();
    u_char* buf = Heap<u_char>(40 * 2048);
    std::memset(buf, 0xEE, 40 * 2048);
    EXPECT_EQ(SdStrCdBreak(), -1) << "no read in flight";

    // The delay keeps the read in flight long enough for the break to reach it.
    CdHostSetReadLatency(10);
    CdHostLogClear();
    ASSERT_EQ(SdStrCdRead(first, 40, buf), 1);
    EXPECT_EQ(SdStrCdRead(first, 40, buf), 0) << "one request at a time";
    // An argument of 1 only asks and reports that the request is still running; 0, used further
    // down, waits for its end.
    EXPECT_EQ(SdStrCdSync(1), 1);
    // The wait is limited to 100 vertical blanks, so a reader that never starts fails the test
    // instead of hanging it.
    uint32_t start = EeVblankCount();
    while (!SdStrWork()->SdStr3EeReading && EeVblankCount() - start < 100) EeSpin();
    ASSERT_EQ(SdStrWork()->SdStr3EeReading, 1);
    EXPECT_EQ(SdStrCdBreak(), 1);
    EXPECT_EQ(SdStrCdBreak(), -1) << "already asked";
    // A broken request also ends with 0, so this value alone does not tell the caller that data
    // arrived.
    EXPECT_EQ(SdStrCdSync(0), 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"sdstr3 1", ReadAt(first, 40), "break", "sdstr3 2"}));
    EXPECT_EQ(buf[0], 0xEE) << "the broken read delivered nothing";
    EXPECT_FALSE(CdSdStr3EeOwnsDrive());

    // The next request starts afresh.
    CdHostSetReadLatency(0);
    ASSERT_EQ(SdStrCdRead(first, 40, buf), 1);
    EXPECT_EQ(SdStrCdSync(0), 0);
    EXPECT_EQ(std::memcmp(buf, packed[0].data(), 40 * 2048), 0);
}

TEST(StreamIdle, NotStarted) {
    // Stops the reader first, in case an earlier test in the same process left it running.
    SdStrCdQuit();
    EXPECT_EQ(SdStrCdSync(0), -1);
    EXPECT_EQ(SdStrCdSync(1), -1);
    // The request is refused while the reader is stopped, so the null buffer is not written to.
    EXPECT_EQ(SdStrCdRead(0, 1, nullptr), 0);
}
