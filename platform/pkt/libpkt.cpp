/*
 * Builds DMA chains for VIF1 and the GIF by appending to a caller's buffer at a moving cursor. A
 * tag or DIRECT code is written before its length is known and its address kept in the packet
 * record; closing it pads to a quadword and patches the count from the distance covered. Opening a
 * DMA tag closes the one before, but DIRECT codes and GIF tags must be closed first, or their
 * counts would take in the new tag too. The last DMA tag needs a terminate call to get its count.
 */
#include "platform/pkt/libpkt.h"

#include <cstdint>
#include <cstring>

#include "platform/dma/libdma.h"
#include "platform/ee/ee_addr.h"

namespace {

constexpr u_int TAG_OPTION_BITS = 0x8fff0000u;   // everything but the id and the count
constexpr u_int IMAGE_MAX_QWC = 32767;
constexpr u_int MPG_MAX_QWC = 128;               // 256 instructions

uintptr_t addr_of(const void* p) { return reinterpret_cast<uintptr_t>(p); }
u_int bytes_between(const void* from, const void* to) { return static_cast<u_int>(addr_of(to) - addr_of(from)); }

// Masking opt keeps stray id or count bits in it from disturbing those the builder sets.
u_int tag_word(int id, u_int qwc, u_int opt) { return (opt & TAG_OPTION_BITS) | DmaTagWord(id, qwc); }
u_int tag_addr(const void* p) { return p ? EeAddr(p) : 0; }

// Adds the quadwords written after the tag at t (ending at end) to its count.
void close_count(u_long128* t, const void* end) {
    u_int w;
    std::memcpy(&w, t, 4);
    // The tag's own quadword is not counted: with the tag at 0x1000 and the end at 0x1040, 64 / 16
    // - 1 gives 3.
    u_int n = bytes_between(t, end) / 16 - 1;
    w = (w & 0xffff0000u) | ((w + n) & 0xffff);
    std::memcpy(t, &w, 4);
}

// NLOOP for qw quadwords after the tag. PACKED holds one register per quadword, REGLIST two, and
// IMAGE counts quadwords directly; NREG 0 stands for 16. The division drops an incomplete loop:
// REGLIST with 3 registers and 2 quadwords gives 4 / 3 = 1.
u_int gif_nloop(u_long lo, u_int qw) {
    u_int flg = static_cast<u_int>((lo >> 58) & 3);
    u_int nreg = static_cast<u_int>(lo >> 60);
    if (!nreg) nreg = 16;
    if (flg == 0) return qw / nreg;
    if (flg == 1) return qw * 2 / nreg;
    return qw;
}

void close_giftag(u_long128* t, const void* end) {
    u_long lo;
    std::memcpy(&lo, t, 8);
    u_int nloop = gif_nloop(lo, bytes_between(t, end) / 16 - 1);
    lo = (lo & ~u_long{0x7fff}) | (nloop & 0x7fff);
    std::memcpy(t, &lo, 8);
}

// ---- VIF1 -------------------------------------------------------------------

// Whether `words` more words fit before the cursor's bound; a packet that has
// overflowed once takes nothing more. Padding needs no room: the bound is
// quadword-aligned.
bool vif_room(sceVif1Packet* pk, size_t words) {
    if (!pk->pEnd) return true;
    // The refusal lasts because a later, smaller write that did fit would follow a gap and be read
    // as something else. The cursor must not be past pEnd already, as the difference is taken as
    // unsigned.
    if (!pk->overflow && words <= static_cast<size_t>(pk->pEnd - pk->pCurrent)) return true;
    pk->overflow = 1;
    return false;
}

void vif_pad(sceVif1Packet* pk) {
    while (addr_of(pk->pCurrent) & 15) *pk->pCurrent++ = 0;
}

// After a REF tag nothing is open, so this only fills the tag's unused code words with NOPs.
void vif_close_tag(sceVif1Packet* pk) {
    vif_pad(pk);
    if (pk->pDmaTag) close_count(pk->pDmaTag, pk->pCurrent);
    pk->pDmaTag = nullptr;
}

void vif_open_tag(sceVif1Packet* pk, int id, u_int qwc, u_int addr, u_int opt, bool open) {
    vif_close_tag(pk);
    if (!vif_room(pk, 2)) return;
    u_int* t = pk->pCurrent;
    t[0] = tag_word(id, qwc, opt);
    t[1] = addr;
    pk->pCurrent = t + 2;
    // A REF count describes data elsewhere. If such a tag were remembered, closing would add the
    // packet's own quadwords to it.
    pk->pDmaTag = open ? reinterpret_cast<u_long128*>(t) : nullptr;
}

void vif_open_direct(sceVif1Packet* pk, u_int code, int opt) {
    // Counts the NOPs and the code together, so either all are written or none. At offset 8, just
    // after a tag, this is 4 / 4 + 1 = 2 words; at offset 0 it is 4.
    if (!vif_room(pk, ((12 - (addr_of(pk->pCurrent) & 15)) & 15) / 4 + 1)) return;
    while ((addr_of(pk->pCurrent) & 15) != 12) *pk->pCurrent++ = VIF_CODE_NOP;
    *pk->pCurrent = code | (opt ? 0x80000000u : 0);
    pk->pVifCode = pk->pCurrent++;
}

void vif_put(sceVif1Packet* pk, const void* data, u_int n) {
    if (!vif_room(pk, n / 4)) return;
    std::memcpy(pk->pCurrent, data, n);
    pk->pCurrent += n / 4;
}

// ---- GIF --------------------------------------------------------------------

void gif_pad(sceGifPacket* pk) {
    while (addr_of(pk->pCurrent) & 15) *pk->pCurrent++ = 0;
}

void gif_close_tag(sceGifPacket* pk) {
    gif_pad(pk);
    if (pk->pDmaTag) close_count(pk->pDmaTag, pk->pCurrent);
    pk->pDmaTag = nullptr;
}

// Unlike the VIF1 opener this fills the whole quadword, so data can follow at once and no codes
// are expected.
void gif_open_tag(sceGifPacket* pk, int id, u_int qwc, u_int addr, u_int opt1, u_long opt2, bool open) {
    gif_close_tag(pk);
    u_long* t = pk->pCurrent;
    t[0] = tag_word(id, qwc, opt1) | (static_cast<u_long>(addr) << 32);
    t[1] = opt2;
    pk->pCurrent = t + 2;
    pk->pDmaTag = open ? reinterpret_cast<u_long128*>(t) : nullptr;
}

}  // namespace

void sceVif1PkInit(sceVif1Packet* pk, u_long128* buffer) {
    pk->pBase = buffer;
    pk->pEnd = nullptr;
    sceVif1PkReset(pk);
}

// Starts over in the same buffer and keeps pEnd, so a bound set after Init lasts through later
// resets. Tags still open are forgotten without their counts being set.
void sceVif1PkReset(sceVif1Packet* pk) {
    pk->pCurrent = reinterpret_cast<u_int*>(pk->pBase);
    pk->pDmaTag = nullptr;
    pk->pVifCode = nullptr;
    pk->pGifTag = nullptr;
    pk->overflow = 0;
}

void sceVif1PkCnt(sceVif1Packet* pk, u_int opt) { vif_open_tag(pk, DMA_CNT, 0, 0, opt, true); }
void sceVif1PkEnd(sceVif1Packet* pk, u_int opt) { vif_open_tag(pk, DMA_END, 0, 0, opt, true); }
void sceVif1PkRet(sceVif1Packet* pk, u_int opt) { vif_open_tag(pk, DMA_RET, 0, 0, opt, true); }
void sceVif1PkNext(sceVif1Packet* pk, const void* next, u_int opt) {
    vif_open_tag(pk, DMA_NEXT, 0, tag_addr(next), opt, true);
}
void sceVif1PkCall(sceVif1Packet* pk, const void* target, u_int opt) {
    vif_open_tag(pk, DMA_CALL, 0, tag_addr(target), opt, true);
}
void sceVif1PkRef(sceVif1Packet* pk, const void* data, u_int qwc, u_int opt) {
    vif_open_tag(pk, DMA_REF, qwc, tag_addr(data), opt, false);
}
void sceVif1PkRefe(sceVif1Packet* pk, const void* data, u_int qwc, u_int opt) {
    vif_open_tag(pk, DMA_REFE, qwc, tag_addr(data), opt, false);
}

void sceVif1PkTerminate(sceVif1Packet* pk) { vif_close_tag(pk); }

int sceVif1PkSize(const sceVif1Packet* pk) { return static_cast<int>((bytes_between(pk->pBase, pk->pCurrent) + 15) / 16); }

void sceVif1PkAddCode(sceVif1Packet* pk, u_int code) {
    if (vif_room(pk, 1)) *pk->pCurrent++ = code;
}

void sceVif1PkOpenDirectCode(sceVif1Packet* pk, int opt) { vif_open_direct(pk, VifCodeDirect(0), opt); }
void sceVif1PkOpenDirectHLCode(sceVif1Packet* pk, int opt) { vif_open_direct(pk, VifCodeDirectHL(0), opt); }

void sceVif1PkCloseDirectCode(sceVif1Packet* pk) {
    vif_pad(pk);
    if (!pk->pVifCode) return;
    // The code is the last word of its quadword, so the word after it is aligned and the division
    // is exact.
    u_int n = bytes_between(pk->pVifCode + 1, pk->pCurrent) / 16;
    *pk->pVifCode = (*pk->pVifCode & 0xffff0000u) | (n & 0xffff);
    pk->pVifCode = nullptr;
}

void sceVif1PkCloseDirectHLCode(sceVif1Packet* pk) { sceVif1PkCloseDirectCode(pk); }

void sceVif1PkOpenGifTag(sceVif1Packet* pk, u_long128 tag) {
    vif_pad(pk);
    // Checked before pGifTag is set, so that closing cannot patch a tag that was not written.
    if (!vif_room(pk, 4)) return;
    pk->pGifTag = reinterpret_cast<u_long128*>(pk->pCurrent);
    vif_put(pk, &tag, 16);
}

void sceVif1PkCloseGifTag(sceVif1Packet* pk) {
    vif_pad(pk);
    if (!pk->pGifTag) return;
    close_giftag(pk->pGifTag, pk->pCurrent);
    pk->pGifTag = nullptr;
}

void sceVif1PkAddGsAD(sceVif1Packet* pk, u_int addr, u_long data) {
    u_long qw[2] = {data, addr};
    vif_put(pk, qw, 16);
}

void sceVif1PkAddGsData(sceVif1Packet* pk, u_long data) { vif_put(pk, &data, 8); }
void sceVif1PkAddGsPacked(sceVif1Packet* pk, u_long128 data) { vif_put(pk, &data, 16); }

void sceVif1PkRefLoadImage(sceVif1Packet* pk, u_short bp, u_char psm, u_short bw, const u_long128* image, u_int qwc,
                           u_short x, u_short y, u_short w, u_short h) {
    enum { BITBLTBUF = 0x50, TRXPOS = 0x51, TRXREG = 0x52, TRXDIR = 0x53 };
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag((u_long{1} << 60) | 4, 0xe));
    sceVif1PkAddGsAD(pk, BITBLTBUF,
                     (u_long{bp & 0x3fffu} << 32) | (u_long{bw & 0x3fu} << 48) | (u_long{psm & 0x3fu} << 56));
    sceVif1PkAddGsAD(pk, TRXPOS, (u_long{x & 0x7ffu} << 32) | (u_long{y & 0x7ffu} << 48));
    sceVif1PkAddGsAD(pk, TRXREG, u_long{w & 0xfffu} | (u_long{h & 0xfffu} << 32));
    // Zero selects host to local. This write starts the transfer, so it has to follow the other
    // three registers.
    sceVif1PkAddGsAD(pk, TRXDIR, 0);
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
    u_int done = 0;
    // Runs once even for qwc 0, which sends an empty IMAGE tag with EOP set. For 40,000 quadwords
    // the passes take 32,767 and 7,233, and only the second sets EOP.
    do {
        u_int n = qwc - done < IMAGE_MAX_QWC ? qwc - done : IMAGE_MAX_QWC;
        bool last = done + n == qwc;
        sceVif1PkCnt(pk, 0);
        sceVif1PkAddCode(pk, VIF_CODE_NOP);
        sceVif1PkAddCode(pk, VifCodeDirect(1));
        u_long lo = n | (u_long{last} << 15) | (u_long{2} << 58);
        vif_put(pk, &lo, 8);
        u_long hi = 0;
        vif_put(pk, &hi, 8);
        // DIRECT with count 0 means 65,536 quadwords, so an empty part gets none.
        if (n) {
            sceVif1PkRef(pk, image + done, n, 0);
            sceVif1PkAddCode(pk, VIF_CODE_NOP);
            sceVif1PkAddCode(pk, VifCodeDirect(n));
        }
        done += n;
    } while (done < qwc);
    vif_close_tag(pk);
}

void sceVif1PkRefMpg(sceVif1Packet* pk, u_int vuaddr, const u_long128* code, u_int qwc, u_int opt) {
    for (u_int done = 0; done < qwc;) {
        u_int n = qwc - done < MPG_MAX_QWC ? qwc - done : MPG_MAX_QWC;
        sceVif1PkRef(pk, code + done, n, opt);
        sceVif1PkAddCode(pk, VIF_CODE_NOP);
        // A quadword holds two 64-bit instructions, hence the doubling. A full part gives 256,
        // which the 8-bit field stores as 0 and the VIF reads as 256. For 200 quadwords at address
        // 0, the second part covers 72 and goes to address 256 with 144 instructions.
        sceVif1PkAddCode(pk, VifCodeMpg(n * 2, vuaddr + done * 2));
        done += n;
    }
}

void sceGifPkInit(sceGifPacket* pk, u_long128* buffer) {
    pk->pBase = buffer;
    sceGifPkReset(pk);
}

void sceGifPkReset(sceGifPacket* pk) {
    pk->pCurrent = reinterpret_cast<u_long*>(pk->pBase);
    pk->pDmaTag = nullptr;
    pk->pGifTag = nullptr;
}

void sceGifPkCnt(sceGifPacket* pk, u_int opt1, u_long opt2, u_int) { gif_open_tag(pk, DMA_CNT, 0, 0, opt1, opt2, true); }
void sceGifPkEnd(sceGifPacket* pk, u_int opt1, u_long opt2, u_int) { gif_open_tag(pk, DMA_END, 0, 0, opt1, opt2, true); }
void sceGifPkNext(sceGifPacket* pk, const void* next, u_int opt1, u_long opt2, u_int) {
    gif_open_tag(pk, DMA_NEXT, 0, tag_addr(next), opt1, opt2, true);
}
void sceGifPkRef(sceGifPacket* pk, const void* data, u_int qwc, u_int opt1, u_long opt2, u_int) {
    gif_open_tag(pk, DMA_REF, qwc, tag_addr(data), opt1, opt2, false);
}
void sceGifPkRefe(sceGifPacket* pk, const void* data, u_int qwc, u_int opt1, u_long opt2, u_int) {
    gif_open_tag(pk, DMA_REFE, qwc, tag_addr(data), opt1, opt2, false);
}

void sceGifPkTerminate(sceGifPacket* pk) { gif_close_tag(pk); }

int sceGifPkSize(const sceGifPacket* pk) { return static_cast<int>((bytes_between(pk->pBase, pk->pCurrent) + 15) / 16); }

// The caller must leave room for the padding and the tag, as a GIF packet has no bound.
void sceGifPkOpenGifTag(sceGifPacket* pk, u_long128 tag) {
    gif_pad(pk);
    pk->pGifTag = reinterpret_cast<u_long128*>(pk->pCurrent);
    std::memcpy(pk->pCurrent, &tag, 16);
    pk->pCurrent += 2;
}

void sceGifPkCloseGifTag(sceGifPacket* pk) {
    gif_pad(pk);
    if (!pk->pGifTag) return;
    close_giftag(pk->pGifTag, pk->pCurrent);
    pk->pGifTag = nullptr;
}

void sceGifPkAddGsAD(sceGifPacket* pk, u_int addr, u_long data) {
    pk->pCurrent[0] = data;
    pk->pCurrent[1] = addr;
    pk->pCurrent += 2;
}

// Moves the cursor by half a quadword; after an odd number of these, closing pads the other half.
void sceGifPkAddGsData(sceGifPacket* pk, u_long data) { *pk->pCurrent++ = data; }

void sceGifPkAddGsPacked(sceGifPacket* pk, u_long128 data) {
    std::memcpy(pk->pCurrent, &data, 16);
    pk->pCurrent += 2;
}
