// Reading a rectangle of GS local memory back into main memory.
//
// The descriptor is the GIF packet that opens a local-to-host transfer (A+D
// writes of BITBLTBUF, TRXPOS, TRXREG, FINISH and TRXDIR = 1) behind the VIF1
// codes that pass it to the GIF; the system writes it back from the data
// cache before executing it, so it is a plain block of quadwords.
#pragma once
#include <cstdint>

struct sceGsStoreImage {
    uint32_t vifcode[4];   // NOP, NOP, FLUSHA, DIRECT 6
    uint64_t giftag[2];    // A+D, 5 registers, end of packet
    uint64_t bitbltbuf, bitbltbuf_addr;
    uint64_t trxpos, trxpos_addr;
    uint64_t trxreg, trxreg_addr;
    uint64_t finish, finish_addr;
    uint64_t trxdir, trxdir_addr;
};
static_assert(sizeof(sceGsStoreImage) == 7 * 16);

// Fills the descriptor for the rectangle (x, y, w, h) of the buffer at block
// sbp, width sbw (64-pixel units), format spsm. Returns 0.
int sceGsSetDefStoreImage(sceGsStoreImage* sp, short sbp, short sbw, short spsm, short x, short y, short w,
                          short h);
// Sends the descriptor through VIF1 to the GS and receives the rectangle at
// dst, packed as the transfer stream packs it (dst: main memory the DMA can
// reach, room for the rectangle's bytes). Returns 0, or -1 when dst is not
// such memory or the descriptor opens no readable transfer.
int sceGsExecStoreImage(sceGsStoreImage* sp, void* dst);
