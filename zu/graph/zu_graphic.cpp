#include "zu/graph/zu_graphic.h"

#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_lib.h"
#include "platform/gs/gs_sync.h"
#include "src/sys/s_vsync.h"

// The frame pacing of the display layer: a swap asks for a display switch at
// the next vertical blank and the wait holds the frame until it happened.
// Video modes, buffers and the copy to the display buffer come with the rest
// of this layer.

namespace {

struct Work {
    u_int frame;               // swaps so far
    int page;
    int vsync_wait;            // 1 while a display switch is pending
    u_int target_vsync_count;  // the blank at which the switch may happen
    int ipf;                   // vertical blanks per frame
    u_char sync_mode;
    u_char clear_flag;
};

Work work;

}  // namespace

void zuGraphicInit() {
    work = Work{};
    work.ipf = 1;
    work.sync_mode = 1;
    work.clear_flag = 1;
}

void zuGraphicSetSyncMode(int m) { work.sync_mode = static_cast<u_char>(m); }

void zuGraphicWaitOddField() {
    while (sceGsSyncV(0) != 1) {
    }
}

void zuGraphicSwapDoubleBuffer() {
    zuGraphicWaitVSync();
    work.frame += 1;
    work.page ^= 1;
    work.vsync_wait = 1;
    work.target_vsync_count = VSyncGetCount() + static_cast<u_int>(work.ipf);
}

void zuGraphicWaitVSync() {
    while (work.vsync_wait) {
        if (VSyncGetCount() >= work.target_vsync_count) {
            GsPrivWrite(GS_DISPFB1, static_cast<u_long>(work.page));
            work.vsync_wait = 0;
            break;
        }
        EeSpin();
    }
}

void zuGraphicSetClearFlag(int f) { work.clear_flag = static_cast<u_char>(f); }

void zuGraphicSetIPF(int n) { work.ipf = n; }
int zuGraphicIPF() { return work.ipf; }
int zuGraphicGetIPF() { return work.ipf; }
int zuGraphicOMode() { return sceGsGetGParam()->sceGsOutMode; }
