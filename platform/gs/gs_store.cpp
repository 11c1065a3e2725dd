#include "platform/gs/gs_store.h"

#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_regs.h"
#include "platform/vif/vif.h"

int sceGsSetDefStoreImage(sceGsStoreImage* sp, short sbp, short sbw, short spsm, short x, short y, short w,
                          short h) {
    std::memset(sp, 0, sizeof *sp);
    sp->vifcode[2] = 0x13000000u;   // FLUSHA: drawing already sent ends first
    sp->vifcode[3] = 0x50000006u;   // DIRECT: the six quadwords below
    sp->giftag[0] = GifTagLo(5, 1, 0, 0, GIF_PACKED, 1);
    sp->giftag[1] = GIF_REG_AD;
    sp->bitbltbuf = (static_cast<uint64_t>(sbp) & 0x3fff) | (static_cast<uint64_t>(sbw) & 0x3f) << 16 |
                    (static_cast<uint64_t>(spsm) & 0x3f) << 24;
    sp->bitbltbuf_addr = GS_BITBLTBUF;
    sp->trxpos = (static_cast<uint64_t>(x) & 0x7ff) | (static_cast<uint64_t>(y) & 0x7ff) << 16;
    sp->trxpos_addr = GS_TRXPOS;
    sp->trxreg = (static_cast<uint64_t>(w) & 0xfff) | (static_cast<uint64_t>(h) & 0xfff) << 32;
    sp->trxreg_addr = GS_TRXREG;
    sp->finish = 0;
    sp->finish_addr = GS_FINISH;
    sp->trxdir = 1;
    sp->trxdir_addr = GS_TRXDIR;
    return 0;
}

int sceGsExecStoreImage(sceGsStoreImage* sp, void* dst) {
    // The data arrive by DMA, which reaches only the console's address space.
    if (!EeAddrValid(dst)) return -1;
    uint32_t words[sizeof *sp / 4];
    std::memcpy(words, sp, sizeof words);
    VifWrite(1, words, sizeof words / 4);
    if (GsMemTransferDir() != 1) return -1;
    // Exactly the rectangle's bytes: the caller's buffer may end there.
    GsMemTransferRead(dst, GsMemTransferLeft());
    return 0;
}
