// The data layer, the archive registry and the data-load queue over a disc
// whose packed data file holds archives, plain files and an empty file,
// started as the boot cycle starts them.
#pragma once
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../../../zu/cd/cd_fixture.h"
#include "platform/cdvd/cd_darfile.h"
#include "platform/cdvd/cd_sdstr3.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_overlay.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_data.h"

// Data ids of the test disc.
enum {
    ID_DAR_A = 0,     // entries 5 (kind 2), 133 (kind 3), 1000, 261
    ID_DAR_B = 1,     // entries 1000, 2000 (kind 3)
    ID_DAR_EMPTY = 2, // no entries
    ID_BIN = 3,       // plain; also the overlay binary whose data file is ID_BIN_DATA
    ID_BIN_DATA = 4,  // plain
    ID_EMPTY = 5,     // an empty file
    ID_PLAIN = 6,     // plain
    ID_HUGE = 7,      // plain, larger than the overlay area
    ID_MISSING = 100, // not on the disc: its reads fail with status 4
};

class DataTest : public CdServerTest {
protected:
    int heap_blocks = 0;   // engine heap blocks once the layers are up

    void SetUp() override {
        CdServerTest::SetUp();
        packed = {
            Dar({{5, 2, Pattern(64, 5)}, {133, 3, Pattern(32, 133)}, {1000, 0, Pattern(100, 10)}, {261, 0, Pattern(8, 2)}}),
            Dar({{1000, 0, Pattern(50, 11)}, {2000, 3, Pattern(20, 20)}}),
            Dar({}),
            Pattern(3000, 3),
            Pattern(5000, 4),
            Bytes{},
            Pattern(9000, 6),
            Pattern(DATA_OVERLAY_CODE_SIZE + DATA_OVERLAY_DATA_SIZE + 1, 7),
        };
    }

    void TearDown() override {
        zuCdSetRetryMode(0);
        CdHostSetTrayOpen(false);
        EeSifRpcHold(CD_SDSTR3_SERVER, false);
        gDataLoadQuit();
        gOverlayUnloadAll();
        DataTini();
        DarQuit();
        CdServerTest::TearDown();
    }

    // The disc and the layers, as the boot cycle brings them up.
    void Start() {
        CdServerTest::Start();
        DataInit();
        DarInit();
        gDataLoadInit();
        gOverlayInit();
        heap_blocks = zuMemBlockCount();
    }

    static Bytes Dar(const std::vector<CdDarEntry>& entries) {
        Bytes b;
        std::string error;
        EXPECT_TRUE(CdDarBuild(entries, 0, b, error)) << error;
        return b;
    }

    // Whether `p` holds data id `id` as the disc delivers it.
    bool Holds(const void* p, int id) {
        Bytes s = Sectors(id);
        return p && std::memcmp(p, s.data(), s.size()) == 0;
    }
    // Whether entry `no` is found and holds `bytes`.
    static bool Entry(u_int no, const Bytes& bytes) {
        const void* p = DarDataAddress(no);
        return p && DarDataSize(no) == bytes.size() && std::memcmp(p, bytes.data(), bytes.size()) == 0;
    }

    // Lets the disc work until the data layer has no load in flight.
    static bool Settle(uint32_t blanks = 2000) {
        uint32_t start = EeVblankCount();
        while (DataIsLoading()) {
            if (EeVblankCount() - start >= blanks) return false;
            EeSpin();
        }
        return true;
    }

    // One frame of the queue as the main loop runs it.
    static void Frame() {
        gDataLoadExec();
        Blanks(1);
    }
    // Frames until `done` holds; the number of frames, or -1 after `max`.
    static int FramesUntil(const std::function<bool()>& done, int max = 500) {
        for (int n = 0; n <= max; n++) {
            if (done()) return n;
            Frame();
        }
        return -1;
    }

    // Fills the disc queue with reads that cannot finish until released.
    void JamDiscQueue(zuCdResult* results, u_char* buf) {
        EeSifRpcHold(CD_SDSTR3_SERVER, true);
        for (int i = 0; i < ZU_CD_JOB_N; i++) ASSERT_EQ(zuCdRead(Id(ID_PLAIN), buf, &results[i]), 1);
    }
    void ReleaseDiscQueue(zuCdResult* results) {
        EeSifRpcHold(CD_SDSTR3_SERVER, false);
        for (int i = 0; i < ZU_CD_JOB_N; i++) ASSERT_EQ(Wait(&results[i]), ZU_CD_STTS_DONE);
    }
};
