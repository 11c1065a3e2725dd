/*
 * Gathers the full-screen effects into one VIF1 packet and queues it for DMA.
 * zuGraphicPostFilterExecByTask runs the fading step, fills a temporary buffer through
 * zuGraphicPostFilterMakePacket, and queues the send between two channel syncs. The effects work
 * on the same picture, so their order decides what each later one sees: reduction, colour,
 * feather, fade, grey, mask.
 */
#include "src/sys/s_graph_filter.h"

#include "platform/ee/ee_addr.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_graph_cfilter.h"
#include "src/sys/s_graph_evmask.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_graph_feather.h"
#include "src/sys/s_graph_focus.h"
#include "src/sys/s_graph_gsmono.h"
#include "src/sys/s_task.h"
#include "zu/graph/zu_graphic.h"

namespace {

void open(sceVif1Packet* pk) {
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, 0, 0, GIF_PACKED, 1), GIF_REG_AD));
}

void close(sceVif1Packet* pk) {
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
}

// The later passes draw into the display-sized buffer of the FSAA modes.
void PostFilterSetupFsaa(sceVif1Packet* pk) {
    int w = zuGraphicDispBufferW(), h = zuGraphicDispBufferH();
    open(pk);
    // The focus pass puts the reduced picture at the Z buffer's address. Depth values no longer
    // exist there, so Z writes are masked.
    sceVif1PkAddGsAD(pk, GS_FRAME_1,
                     GsFrameValue(zuGraphicZBufferAddress() / 2048, w / 64, zuGraphicDispBufferPsm() & 0x3f, 0));
    sceVif1PkAddGsAD(pk, GS_ZBUF_1, GsZbufValue(0, GS_PSMZ16S, true));
    sceVif1PkAddGsAD(pk, GS_XYOFFSET_1,
                     static_cast<u_long>(2048 - w / 2) * 16 | (static_cast<u_long>(2048 - h / 2) * 16) << 32);
    sceVif1PkAddGsAD(pk, GS_SCISSOR_1, static_cast<u_long>(w - 1) << 16 | static_cast<u_long>(h - 1) << 48);
    close(pk);
}

void PostFilterSetupCommon(sceVif1Packet* pk) {
    open(pk);
    sceVif1PkAddGsAD(pk, GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
    sceVif1PkAddGsAD(pk, GS_TEST_1, GS_TEST_PASS_ALL);
    close(pk);
}

}  // namespace

void zuGraphicPostFilterExecByTask() {
    zuGraphicExecFading();
    void* buffer = BufAlloc(0x4000);
    sceVif1Packet pk;
    // The CPU writes through the uncached alias, so the data is in memory without a cache flush
    // when DMA reads it by the plain address.
    sceVif1PkInit(&pk, static_cast<u_long128*>(EeUncached(buffer)));
    sceVif1PkReset(&pk);
    zuGraphicPostFilterMakePacket(&pk);
    sceVif1PkEnd(&pk, 0);
    sceVif1PkAddCode(&pk, VIF_CODE_FLUSHA);
    sceVif1PkTerminate(&pk);
    TaskAddSync(TASK_CHANNEL_GIF, TASK_CHANNEL_VIF1);
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, buffer, 1);
    TaskAddFlushVif1();
    TaskAddSync(TASK_CHANNEL_VIF1, TASK_CHANNEL_GIF);
}

void zuGraphicPostFilterMakePacket(sceVif1Packet* pk) {
    bool fix = zuGraphicIsFixFade();
    if (zuGraphicIsFsaaMode()) {
        // During a fix fade the display buffer keeps the last picture, which
        // the fade dissolves to black.
        if (!fix) zuGraphicFocusMakePacketEasy(pk);
        PostFilterSetupFsaa(pk);
    }
    PostFilterSetupCommon(pk);
    // In the FSAA modes a fix fade works on a picture that is kept from frame to frame; filtering
    // it again each time would pile the effects up.
    if (!fix) {
        zuGraphicColorFilterMakePacket(pk);
        zuGraphicColorAdditionMakePacket(pk);
        zuGraphicFeatherFilterMakePacket(pk);
    }
    zuGraphicFadingMakePacket(pk);
    zuGraphicGsMonoFilterMakePacket(pk);
    zuGraphicEventMaskMakePacket(pk);
    // Passes change the blend and test registers, feather for one leaving an alpha test behind, so
    // both are set back for whatever draws next.
    PostFilterSetupCommon(pk);
}
