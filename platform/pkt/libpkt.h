// Packet builders for VIF1 packets (sent with tag transfer on) and GIF packets
// (PATH3), over a cursor record the engine also edits directly.
//
// Both records start with the same three fields: the write position, the
// packet's start and the DMA tag still open (null when none). Opening a tag
// closes the open one first: the cursor is padded with zero words to a
// quadword and the open tag's quadword count grows by the quadwords written
// after it. In a VIF1 packet the cursor stops after the first two words of a
// new tag, so that the next two codes written become the tag's VIF codes; in a
// GIF packet it stops after the whole tag. Nothing checks for room: callers
// size their buffers, except that a VIF1 cursor may be given a bound
// (`pEnd`): a write that would pass it is not made and marks the packet
// (`overflow`), so that its owner can drop it instead of sending it.
#pragma once
#include <sys/types.h>

typedef unsigned __int128 u_long128;

struct sceVif1Packet {
    u_int* pCurrent;
    u_long128* pBase;
    u_long128* pDmaTag;
    u_int* pVifCode;       // open DIRECT / DIRECTHL code
    u_long128* pGifTag;    // open GIF tag
    // The first word the cursor may not write (quadword-aligned); null: no
    // bound. sceVif1PkInit and SprPkInit leave none; the owner sets it.
    u_int* pEnd;
    int overflow;          // 1 once a write did not fit; cleared by Init and Reset
};

struct sceGifPacket {
    u_long* pCurrent;
    u_long128* pBase;
    u_long128* pDmaTag;
    u_long128* pGifTag;
};

// VIF codes the builders and their callers use.
constexpr u_int VIF_CODE_NOP = 0x00000000u;
constexpr u_int VIF_CODE_FLUSH = 0x11000000u;
constexpr u_int VIF_CODE_FLUSHA = 0x13000000u;
constexpr u_int VifCodeDirect(u_int qwc) { return 0x50000000u | (qwc & 0xffff); }
constexpr u_int VifCodeDirectHL(u_int qwc) { return 0x51000000u | (qwc & 0xffff); }
constexpr u_int VifCodeMpg(u_int num, u_int vuaddr) { return 0x4a000000u | ((num & 0xff) << 16) | (vuaddr & 0xffff); }

// `opt` of the tag openers: the option bits of the tag's first word (PCE bits
// 26-27, IRQ bit 31); the count and id bits are the builder's.
void sceVif1PkInit(sceVif1Packet* pk, u_long128* buffer);
void sceVif1PkReset(sceVif1Packet* pk);
void sceVif1PkCnt(sceVif1Packet* pk, u_int opt);
void sceVif1PkEnd(sceVif1Packet* pk, u_int opt);
void sceVif1PkRet(sceVif1Packet* pk, u_int opt);
void sceVif1PkNext(sceVif1Packet* pk, const void* next, u_int opt);
void sceVif1PkCall(sceVif1Packet* pk, const void* target, u_int opt);
// REF / REFE tags: qwc quadwords at data; the tag is complete (no tag stays
// open) and its VIF codes are the next two codes written.
void sceVif1PkRef(sceVif1Packet* pk, const void* data, u_int qwc, u_int opt);
void sceVif1PkRefe(sceVif1Packet* pk, const void* data, u_int qwc, u_int opt);
// Closes the open tag and leaves none open.
void sceVif1PkTerminate(sceVif1Packet* pk);
// Quadwords from the packet's start to the cursor (a partial one counts).
int sceVif1PkSize(const sceVif1Packet* pk);
void sceVif1PkAddCode(sceVif1Packet* pk, u_int code);
// Pads with VIF NOPs so that the code is the last word of its quadword; the
// count (quadwords written after it) is set on closing. opt is the code's
// interrupt bit.
void sceVif1PkOpenDirectCode(sceVif1Packet* pk, int opt);
void sceVif1PkOpenDirectHLCode(sceVif1Packet* pk, int opt);
void sceVif1PkCloseDirectCode(sceVif1Packet* pk);
void sceVif1PkCloseDirectHLCode(sceVif1Packet* pk);
// Opens a GIF tag (cursor padded to a quadword first); closing pads to a
// quadword and sets NLOOP from the quadwords written since the tag.
void sceVif1PkOpenGifTag(sceVif1Packet* pk, u_long128 tag);
void sceVif1PkCloseGifTag(sceVif1Packet* pk);
void sceVif1PkAddGsAD(sceVif1Packet* pk, u_int addr, u_long data);
void sceVif1PkAddGsData(sceVif1Packet* pk, u_long data);
void sceVif1PkAddGsPacked(sceVif1Packet* pk, u_long128 data);
// Appends a host-to-local upload of qwc quadwords at image (16-byte aligned)
// to block bp, format psm, buffer width bw, rectangle (x, y, w, h): a CNT
// block with the transfer registers, then the image by reference through
// DIRECT, in IMAGE primitives of at most 32,767 quadwords. No tag stays open.
void sceVif1PkRefLoadImage(sceVif1Packet* pk, u_short bp, u_char psm, u_short bw, const u_long128* image, u_int qwc,
                           u_short x, u_short y, u_short w, u_short h);
// Appends an upload of qwc quadwords of micro code to micro address vuaddr
// (64-bit units) by reference, 128 quadwords per MPG. No tag stays open.
void sceVif1PkRefMpg(sceVif1Packet* pk, u_int vuaddr, const u_long128* code, u_int qwc, u_int opt);

// GIF packets: opt1 as `opt` above, opt2 the tag's upper 64 bits (unused by
// the GIF channel), flag reserved (0).
void sceGifPkInit(sceGifPacket* pk, u_long128* buffer);
void sceGifPkReset(sceGifPacket* pk);
void sceGifPkCnt(sceGifPacket* pk, u_int opt1, u_long opt2, u_int flag);
void sceGifPkEnd(sceGifPacket* pk, u_int opt1, u_long opt2, u_int flag);
void sceGifPkNext(sceGifPacket* pk, const void* next, u_int opt1, u_long opt2, u_int flag);
void sceGifPkRef(sceGifPacket* pk, const void* data, u_int qwc, u_int opt1, u_long opt2, u_int flag);
void sceGifPkRefe(sceGifPacket* pk, const void* data, u_int qwc, u_int opt1, u_long opt2, u_int flag);
void sceGifPkTerminate(sceGifPacket* pk);
int sceGifPkSize(const sceGifPacket* pk);
void sceGifPkOpenGifTag(sceGifPacket* pk, u_long128 tag);
void sceGifPkCloseGifTag(sceGifPacket* pk);
void sceGifPkAddGsAD(sceGifPacket* pk, u_int addr, u_long data);
void sceGifPkAddGsData(sceGifPacket* pk, u_long data);
void sceGifPkAddGsPacked(sceGifPacket* pk, u_long128 data);

// A GIF tag as one 128-bit value from its two halves.
inline u_long128 PkGifTag(u_long lo, u_long hi) { return (static_cast<u_long128>(hi) << 64) | lo; }
