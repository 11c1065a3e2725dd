// A fresh kernel, packet pool and task layer per test, with the display
// brought up in a chosen video mode and the main thread at its game priority.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_lib.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_sync.h"
#include "platform/pkt/libpkt.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_task.h"
#include "src/sys/s_vsync.h"
#include "src/sys/s_graph_fakeblur.h"
#include "tests/support/system_start.h"
#include "zu/graph/zu_graphic.h"

class DisplayTest : public testing::Test {
protected:
    void SetUp() override { system_.Start(true); }
    void TearDown() override {
        system_.Stop();
        zuGraphicSetStartMode(1);
    }

    // The display in `mode`, as the boot brings it up, with the task layer
    // running and the frame time measured.
    static void Start(int mode, int sync_mode = 2) {
        zuGraphicSetStartMode(mode);
        zuGraphicInit();
        zuGraphicSetSyncMode(sync_mode);
        gInitRefreshRate();
        TaskStart();
    }

    // One frame's end as the main loop does it; the blank count at the
    // display switch.
    static u_int Swap() {
        zuGraphicSwapDoubleBuffer();
        zuGraphicWaitVSync();
        return VSyncGetCount();
    }

    // The last value of a privileged register in the frame the last display
    // switch ended.
    static uint64_t Priv(int reg) {
        const GsFrame& f = GsRecordLast();
        uint64_t v = ~uint64_t{0};
        for (const GsWrite& w : f.writes)
            if (w.priv && w.reg == reg) v = w.value;
        return v;
    }

    // Primitives recorded since the last display switch, after the queued
    // transfers have run.
    static std::vector<GsPrim> PrimsNow() {
        TaskPause();
        TaskStart();
        const GsFrame& f = GsRecordCurrent();
        return std::vector<GsPrim>(f.prims.begin(), f.prims.end());
    }

    static uint64_t Field(uint64_t v, int shift, int bits) { return (v >> shift) & ((uint64_t{1} << bits) - 1); }

    // What a VIF1 packet builder draws, sent on the VIF1 channel by itself.
    template <typename F>
    static std::vector<GsPrim> Draw(F make) {
        GsRecordClear();
        void* buf = BufAlloc(0x4000);
        sceVif1Packet pk;
        sceVif1PkInit(&pk, static_cast<u_long128*>(EeUncached(buf)));
        sceVif1PkReset(&pk);
        make(&pk);
        sceVif1PkEnd(&pk, 0);
        sceVif1PkTerminate(&pk);
        TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, buf, 1);
        return PrimsNow();
    }
    static uint64_t Reg(const GsPrim& p, int reg) { return GsPrimReg(GsRecordCurrent(), p, reg); }

private:
    TestSystemStart system_;
};
