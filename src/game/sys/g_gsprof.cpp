/*
 * Queues a small VIF1 packet that writes an id to a GS register, so the label travels by DMA.
 */
#include "src/game/sys/g_gsprof.h"

#include "platform/pkt/libpkt.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_task.h"

namespace {
constexpr int LABEL_BUF_SIZE = 1024;
constexpr u_int GS_LABEL = 0x62;
}  // namespace

void gGsProfSendLabel(u_int id) {
    void* buf = BufAlloc(LABEL_BUF_SIZE);
    // The packet is built through the uncached alias, so cached lines over the buffer are dropped
    // first.
    InvalidDCache(buf, static_cast<u_char*>(buf) + LABEL_BUF_SIZE);
    sceVif1Packet pk;
    sceVif1PkInit(&pk, static_cast<u_long128*>(EeUncached(buf)));
    sceVif1PkEnd(&pk, 0);
    sceVif1PkAddCode(&pk, VIF_CODE_FLUSH);
    sceVif1PkOpenDirectCode(&pk, 0);
    sceVif1PkOpenGifTag(&pk, PkGifTag(0x8000ul | (1ul << 60), 0xe));
    sceVif1PkAddGsAD(&pk, GS_LABEL, id);
    sceVif1PkCloseGifTag(&pk);
    sceVif1PkCloseDirectCode(&pk);
    sceVif1PkTerminate(&pk);
    TaskAddDmaSend(1, 1, buf, 1);
}
