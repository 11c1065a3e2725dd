// A fresh packet pool, task layer and GS record per test, with the main
// thread at its game priority (below the task thread's) and vertical-blank
// callbacks running.
#pragma once
#include <gtest/gtest.h>

#include "platform/dma/libdma.h"
#include "platform/ee/ee_kernel.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/pkt/libpkt.h"
#include "platform/vif/vif.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_task.h"
#include "src/sys/s_vsync.h"
#include "tests/platform/dma/packet_writer.h"
#include "tests/support/system_start.h"

class DmaTaskTest : public testing::Test {
protected:
    void SetUp() override {
        system_.Start(false);
        VifReset(1);
        GifReset();
        EeDmaLogEnable(true);
    }
    void TearDown() override {
        EeDmaLogEnable(false);
        system_.Stop();
    }

    // The pool holds nothing: its two largest blocks can be had again.
    static void ExpectPoolWhole() {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(BufAlloc(1 << 20)), BufBase() + 0x100000);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(BufAlloc(1 << 18)), BufBase() + 0xc0000);
    }

    // A VIF1 packet (tag transfer on) in a pool block writing LABEL = label.
    static void* VifLabelPacket(uint64_t label, int size = 2048) {
        void* p = BufAlloc(size);
        PacketWriter w(p);
        w.tag(DMA_CNT, 2, 0, 0, VifCodeDirect(2));
        w.label(label);
        w.tag(DMA_END, 0);
        return p;
    }

private:
    TestSystemStart system_;
};

// A vertical-blank task that holds its queue for `blanks` polls.
struct Gate {
    int blanks;
    int polls = 0;
    static int poll(void* data, int) {
        Gate* g = static_cast<Gate*>(data);
        return ++g->polls <= g->blanks ? 1 : 0;
    }
};
