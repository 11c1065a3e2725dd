// Decodes a VIF1 source chain as the console takes it (DMA tags with tag
// transfer, VIF NOP/FLUSH/DIRECT codes, GIF tags in PACKED, REGLIST and IMAGE
// mode) into its blocks, the GS register writes in order and the vertices
// those writes make, for tests that check a packet's layout and contents.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PktWrite {
    int reg;          // GS register written (a PACKED XYZ2 with ADC is XYZ3)
    uint64_t value;
};

// One vertex kick or no-kick write with the ST and RGBAQ in effect.
struct PktVertex {
    uint64_t st;
    uint64_t rgbaq;   // Q from the last packed ST of the tag (1.0 at the tag)
    uint64_t xyz;
    int xyz_reg;      // XYZ2, XYZF2, XYZ3 or XYZF3
    bool kick() const { return xyz_reg == 0x04 || xyz_reg == 0x05; }
    uint32_t alpha() const { return static_cast<uint32_t>(rgbaq >> 24) & 0xFF; }
};

struct PktGifTag {
    uint64_t lo, hi;
    int nloop, nreg, flg;
    bool eop, pre;
    uint32_t prim;
    size_t first_write;   // index of the tag's first entry in PktChain::writes
};

struct PktBlock {
    int id;              // DMA tag id: 0 REFE, 1 CNT, 2 NEXT, 3 REF, 4 REFS, 7 END
    uint32_t qwc;
    uint32_t addr;
    uint32_t vif[2];     // the tag's two VIF codes
    size_t offset;       // bytes from the chain's start to the tag
    std::vector<PktGifTag> tags;   // GIF tags that start in this block
};

struct PktChain {
    std::vector<PktBlock> blocks;
    std::vector<PktWrite> writes;
    std::vector<PktVertex> vertices;
    size_t bytes = 0;     // from the start through the last tag read, when the chain runs on in memory
    bool ended = false;   // an END or REFE tag was reached
    std::string error;    // what the decoder could not take; empty when none

    std::vector<uint64_t> Values(int reg) const;
    // Blocks carrying qwc quadwords.
    int CountBlocks(uint32_t qwc) const;
};

// Walks at most max_blocks blocks from chain.
PktChain PktDecodeChain(const void* chain, int max_blocks = 4096);
