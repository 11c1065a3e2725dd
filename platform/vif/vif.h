// VIF0 and VIF1: the VIF code streams that DMA channels 0 and 1 deliver, and
// the vector units' memories at their documented addresses.
//
// The streams are parsed as they arrive (a command's data may continue in the
// next DMA block). Every command is implemented: UNPACK in every format with
// write cycles, masks and addition modes, MPG, the program starts (a program
// runs to its end at once, see vu_program.h), the VIF1 double buffer, and
// DIRECT / DIRECTHL into the GIF's PATH2. Because everything finishes at once,
// the flushes have nothing to wait for.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t VU0_MICRO_ADDR = 0x11000000u;
constexpr uint32_t VU0_DATA_ADDR = 0x11004000u;
constexpr uint32_t VU1_MICRO_ADDR = 0x11008000u;
constexpr uint32_t VU1_DATA_ADDR = 0x1100C000u;
constexpr uint32_t VU0_MEM_SIZE = 0x1000u;
constexpr uint32_t VU1_MEM_SIZE = 0x4000u;

// Host pointer to bytes [addr, addr + bytes) of a vector unit's memory, or
// null when the range is not inside one of the four memories.
uint8_t* VuMemory(uint32_t addr, uint32_t bytes);

// Feeds 32-bit words to a VIF (unit 0 or 1), as its DMA channel delivers them.
void VifWrite(int unit, const uint32_t* words, size_t n);
// Feeds the two payload words of a tag sent with tag transfer on: they sit in
// the upper half of the tag's quadword.
void VifWriteTag(int unit, const uint32_t* words);
// Forgets any partly received command and clears the VIF's registers.
void VifReset(int unit);

struct VifRegisters {
    uint32_t cycle;    // CL bits 0-7, WL bits 8-15
    uint32_t mode;
    uint32_t mask;
    uint32_t row[4];
    uint32_t col[4];
    uint32_t mark;
    uint32_t code;     // last command
    uint32_t itops;
    uint32_t base;     // VIF1 only from here
    uint32_t ofst;
    uint32_t tops;
    uint32_t dbf;
    uint32_t top;      // TOPS at the last program start
    uint32_t itop;     // ITOPS at the last program start
    uint32_t path3_masked;   // MSKPATH3 state (recorded; PATH3 never waits here)
};
const VifRegisters* VifRegs(int unit);

// VIFn_STAT: everything runs to completion at once, so both read idle with
// empty FIFOs.
uint32_t EeVif0StatRead();
uint32_t EeVif1StatRead();
