// A fresh kernel, display (NTSC, 16-bit Z), task layer and texture manager
// per test, with helpers that send packets and read what the GS got.
#pragma once
#include <vector>

#include "src/sys/s_tex.h"
#include "src/sys/s_tex_cbuf.h"
#include "src/sys/s_tex_fake.h"
#include "src/sys/s_tex_graph.h"
#include "src/sys/s_tex_load.h"
#include "src/sys/s_tex_tbuf.h"
#include "src/sys/s_tex_tmp.h"
#include "src/sys/s_updater.h"
#include "platform/gs/gs_mem.h"
#include "tests/support/tex_fixture.h"
#include "tests/zu/graph/display/display_fixture.h"
#include "zu/graph/zu_gif.h"
#include "zu/sys/zu_memory.h"

// Brings up the heap, GIF path and updater before the texture manager, and takes the manager down
// before the rest.
class TexTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        zuInitHeap();
        Start(0);
        zuGifInit();
        UpdaterInit();
        TexInit();
    }
    void TearDown() override {
        TexQuit();
        // The manager quits before the headers it may still refer to are freed. The list also
        // holds headers made with add false, so a test never frees one itself.
        for (TexHeader* hp : made_) TexFixtureFree(hp);
        UpdaterQuit();
        DisplayTest::TearDown();
    }

    TexHeader* Make(const TexFixtureDesc& s, bool add = true) {
        TexHeader* hp = TexFixtureMake(s);
        made_.push_back(hp);
        if (add) {
            EXPECT_EQ(TexAdd(hp), 0);
        }
        return hp;
    }
    // tqwc and cqwc count quadwords: 512 of them fill one GS page of 8,192 bytes.
    TexHeader* Raw(u_int no, u_int tqwc, u_int cqwc, u_int n_pages, bool add = true) {
        TexHeader* hp = TexFixtureRaw(no, tqwc, cqwc, n_pages);
        made_.push_back(hp);
        if (add) {
            EXPECT_EQ(TexAdd(hp), 0);
        }
        return hp;
    }

    // Runs a VIF1 packet builder and sends the packet; returns the primitives.
    template <typename F>
    static std::vector<GsPrim> SendVif1(F make, int size = 0x4000) {
        void* buf = BufAlloc(size);
        sceVif1Packet pk;
        // The CPU writes through the uncached address while the DMA is given buf, so no packet
        // words are left behind in the data cache.
        sceVif1PkInit(&pk, static_cast<u_long128*>(EeUncached(buf)));
        make(&pk);
        sceVif1PkEnd(&pk, 0);
        sceVif1PkTerminate(&pk);
        TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, buf, 1);
        return PrimsNow();
    }

    static std::vector<TexTBufRun> Runs() {
        std::vector<TexTBufRun> r(TEX_TBUF_NODES);
        // The vector starts at the largest possible node count and shrinks to the number of runs
        // reported.
        r.resize(TexTBufGetRuns(r.data(), TEX_TBUF_NODES));
        return r;
    }
    // Base pointers are 14-bit fields in units of 64 words, so a page of 2,048 words is 32 units.
    static int TBP0(u_long tex0) { return static_cast<int>(tex0 & 0x3fff); }
    static int CBP(u_long tex0) { return static_cast<int>((tex0 >> 37) & 0x3fff); }

private:
    std::vector<TexHeader*> made_;
};
