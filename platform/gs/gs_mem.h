// GS local memory: 4 MiB in the GS's own pixel-storage arrangements, the
// transfers between it and the host (BITBLTBUF, TRXPOS, TRXREG, TRXDIR, then
// IMAGE or HWREG data, or a read of the data back), and the CLUT buffer that
// a TEX0/TEX2 write loads from it.
//
// A pixel of a buffer (base bp in 256-byte blocks, width bw in 64-pixel units)
// lies where its format's page, block and column arrangement puts it; the same
// bytes read through another format show that format's view of them, as on
// the GS. Addresses wrap at 4 MiB, transfer coordinates at 2048.
//
// Pixel values are given as the transfer stream carries them: 32 bits for
// PSMCT32/PSMZ32, the low 24 bits for PSMCT24/PSMZ24 (a write keeps bits
// 24-31), 16 bits, an 8-bit index for PSMT8 and PSMT8H (bits 24-31 of a
// 32-bit word), a 4-bit index for PSMT4, PSMT4HL (bits 24-27) and PSMT4HH
// (bits 28-31).
#pragma once
#include <cstddef>
#include <cstdint>

enum {
    GS_PSMCT32 = 0x00,
    GS_PSMCT24 = 0x01,
    GS_PSMCT16 = 0x02,
    GS_PSMCT16S = 0x0a,
    GS_PSMT8 = 0x13,
    GS_PSMT4 = 0x14,
    GS_PSMT8H = 0x1b,
    GS_PSMT4HL = 0x24,
    GS_PSMT4HH = 0x2c,
    GS_PSMZ32 = 0x30,
    GS_PSMZ24 = 0x31,
    GS_PSMZ16 = 0x32,
    GS_PSMZ16S = 0x3a,
};

constexpr uint32_t GS_MEM_SIZE = 4u << 20;

// Module work: init clears the memory, the CLUT buffer and any transfer.
void GsMemInit();
void GsMemQuit();

// The 4 MiB, for tests and the display, once queued drawing is done.
uint8_t* GsMem();
// The same without waiting for queued drawing: the rasteriser's own access.
uint8_t* GsMemRaw();

bool GsPsmValid(int psm);
// Bits a pixel takes in the transfer stream (32, 24, 16, 8 or 4); 0 for an
// unknown format.
int GsPsmBits(int psm);
// Bytes of a w x h rectangle in the transfer stream.
size_t GsPsmRectBytes(int psm, uint32_t w, uint32_t h);

// Where pixel (x, y) lives: a byte address, or for PSMT4 a nibble address
// (byte = address / 2, low nibble when even). 32-bit formats give the word's
// address, 16-bit formats the halfword's. Unknown formats give 0.
uint32_t GsMemAddress(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y);
uint32_t GsMemReadPixel(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y);
void GsMemWritePixel(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t value);

// Whole rectangles in the transfer stream's packing (rows top to bottom,
// pixels left to right, no padding). Coordinates wrap at 2048.
void GsMemWriteRect(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                    const void* src);
void GsMemReadRect(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, uint32_t h, void* dst);

// Transfers, started by a TRXDIR write with the registers then in effect:
// 0 host to local (data follow through GsMemTransferWrite), 1 local to host
// (read with GsMemTransferRead), 2 local to local (done at once, in TRXPOS.DIR
// order; formats of unequal size copy nothing), 3 none.
void GsMemTransferStart(uint32_t trxdir, uint64_t bitbltbuf, uint64_t trxpos, uint64_t trxreg);
// Host-to-local data, in pieces of any size. Returns the bytes taken; data
// with no transfer open, or beyond the rectangle, are dropped and counted.
size_t GsMemTransferWrite(const void* data, size_t bytes);
// Local-to-host data into dst, in pieces of any size. Returns the bytes given
// (fewer when the rectangle ends first).
size_t GsMemTransferRead(void* dst, size_t bytes);
// The open transfer's direction (3 when none is open) and the bytes it still
// expects or has to give.
uint32_t GsMemTransferDir();
size_t GsMemTransferLeft();
// Host-to-local bytes dropped since init.
size_t GsMemTransferDropped();
void GsMemTransferCancel();

// TEXFLUSH: the host keeps no texture cache; writes are counted.
void GsMemTexFlush();
uint32_t GsMemTexFlushCount();

// The CLUT buffer: 512 halfwords. A 32-bit entry k keeps its low half in
// halfword k and its high half in k + 256; a 16-bit entry k is halfword k.
const uint16_t* GsClut();
uint32_t GsClutEntry32(uint32_t k);
uint16_t GsClutEntry16(uint32_t k);
// Applies a TEX0 value's CLD (0 nothing, 1 load, 2/3 load and keep CBP in
// CBP0/CBP1, 4/5 load only when CBP differs from CBP0/CBP1). Indexed formats
// only; CSM2 reads the line TEXCLUT names.
void GsClutTex0(uint64_t tex0, uint64_t texclut);
// CLUT loads done since init.
uint32_t GsClutLoadCount();

// Writes by 8 KiB page, for what keeps a copy of local memory's contents
// (the rasteriser's decoded textures). Every write moves the version, and
// the pages it touches take it: in `low` those whose bytes below the top
// byte of a 32-bit word may have changed, in `top` those whose top bytes
// may have (a write through PSMCT24 keeps the top bytes, one through
// PSMT8H, PSMT4HL or PSMT4HH changes only them). A copy made at version v
// is current while none of its pages holds a later one. A caller that
// writes through GsMem() may have written anything: every page is marked.
constexpr uint32_t GS_MEM_PAGES = GS_MEM_SIZE / 8192;
struct GsMemPageVersions {
    uint64_t version;
    uint64_t low[GS_MEM_PAGES], top[GS_MEM_PAGES];
};
const GsMemPageVersions& GsMemVersions();
// Marks the pages whose bits are set (GS_MEM_PAGES bits, 64 a word).
void GsMemMarkPages(const uint64_t* bits, bool low, bool top);
void GsMemMarkAll();

// Texture colour of a 16-bit or 24-bit texel (or 16-bit CLUT entry) as RGBA
// bytes (R in bits 0-7), with the alpha TEXA gives it.
uint32_t GsTexaExpand16(uint16_t texel, uint64_t texa);
uint32_t GsTexaExpand24(uint32_t texel, uint64_t texa);
