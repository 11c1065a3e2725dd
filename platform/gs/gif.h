// The GIF: GIF packets arriving on PATH1 (VU1 XGKICK), PATH2 (VIF1 DIRECT)
// and PATH3 (DMA channel 2) become GS register writes.
//
// Each path keeps its own parser state, so a GIF primitive may continue in a
// later delivery of the same path. PACKED mode converts every register
// descriptor (A+D to address 0x7F writes nothing), REGLIST writes raw register
// values, IMAGE hands its quadwords to the GS transfer port. Transfers finish
// at once, so the paths never need arbitration.
#pragma once
#include <cstddef>
#include <cstdint>

enum { GIF_PATH1 = 1, GIF_PATH2 = 2, GIF_PATH3 = 3 };

// GIF tag fields.
enum { GIF_PACKED = 0, GIF_REGLIST = 1, GIF_IMAGE = 2 };
enum {
    GIF_REG_PRIM = 0x0,
    GIF_REG_RGBAQ = 0x1,
    GIF_REG_ST = 0x2,
    GIF_REG_UV = 0x3,
    GIF_REG_XYZF2 = 0x4,
    GIF_REG_XYZ2 = 0x5,
    GIF_REG_TEX0_1 = 0x6,
    GIF_REG_TEX0_2 = 0x7,
    GIF_REG_CLAMP_1 = 0x8,
    GIF_REG_CLAMP_2 = 0x9,
    GIF_REG_FOG = 0xa,
    GIF_REG_XYZF3 = 0xc,
    GIF_REG_XYZ3 = 0xd,
    GIF_REG_AD = 0xe,
    GIF_REG_NOP = 0xf,
};

// Low 64 bits of a GIF tag.
constexpr uint64_t GifTagLo(uint32_t nloop, int eop, int pre, uint32_t prim, int flg, int nreg) {
    return (nloop & 0x7fffu) | (static_cast<uint64_t>(eop & 1) << 15) | (static_cast<uint64_t>(pre & 1) << 46) |
           (static_cast<uint64_t>(prim & 0x7ffu) << 47) | (static_cast<uint64_t>(flg & 3) << 58) |
           (static_cast<uint64_t>(nreg & 15) << 60);
}

// Feeds qwc quadwords (16-byte units, any alignment) to a path.
void GifPathWrite(int path, const void* data, size_t qwc);
// Forgets partly received primitives on every path.
void GifReset();
// The vertex-list decoder takes two loops a step with AVX2 where the CPU
// has it (the default); off, one. Returns whether it does.
bool GifSetWideSimd(bool on);

// The GIF status word at offset 0x20 of the GIF block: it reads idle; writes
// are ignored (the hardware documents it as read-only).
uint32_t EeGifStatRead();
void EeGifStatWrite(uint32_t value);
