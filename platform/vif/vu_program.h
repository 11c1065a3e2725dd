// Vector-unit programs on the host.
//
// A program is a C++ function over its unit's memories. Its MPG image is an
// ordinary block of 64-bit instruction words, each holding a marker, the
// program's id and the instruction's index inside the image, so the micro
// memory itself tells which program covers an address even when several
// programs load at the same place. MSCAL n looks at micro instruction n: the
// program found there runs from entry (its index), i.e. n minus its load
// address. The program returns the entry a later MSCNT resumes at.
#pragma once
#include <cstddef>
#include <cstdint>

struct VuUnit;

// Runs the program from `entry` (in 64-bit instruction units from its load
// address). Returns the entry at which MSCNT continues.
using VuProgramFn = uint32_t (*)(VuUnit& vu, uint32_t entry);

struct VuProgram {
    uint32_t id;        // unique per unit, below 0x10000
    const char* name;
    VuProgramFn run;
    uint32_t instrs;    // image size in 64-bit instructions
};

constexpr uint32_t VU_IMAGE_MARK = 0x4750554eu;   // first word of every image instruction

// Registers the program for the unit (0 or 1) and writes its image of
// prog.instrs instructions (prog.instrs * 8 bytes) at `image`. Registering the
// same id again replaces the entry (soft reset rebuilds the images).
void VuProgramImage(int unit, const VuProgram* prog, void* image);
void VuProgramRegister(int unit, const VuProgram* prog);

// Id of the program whose image covers micro instruction `instr` of the unit,
// or -1 when that instruction holds no image.
int VuProgramAt(int unit, uint32_t instr);

// State a program sees. Registers persist between runs, as the unit's do.
struct VuUnit {
    int unit;              // 0 or 1
    uint8_t* data;         // data memory (4 KiB on VU0, 16 KiB on VU1)
    uint8_t* micro;
    uint32_t qw_mask;      // data-memory quadword addresses wrap with this mask
    uint32_t top;          // XTOP (VU1)
    uint32_t itop;         // XITOP
    uint32_t pc;           // micro instruction where MSCNT continues
    uint32_t runs;         // programs started since the last reset
    alignas(16) float vf[32][4];
    int32_t vi[16];
};

VuUnit* VuUnitOf(int unit);

// Data-memory quadword `qw` (wrapped) of the unit, as floats or words.
inline float* VuQwF(VuUnit& vu, uint32_t qw) { return reinterpret_cast<float*>(vu.data + ((qw & vu.qw_mask) << 4)); }
inline uint32_t* VuQwU(VuUnit& vu, uint32_t qw) { return reinterpret_cast<uint32_t*>(vu.data + ((qw & vu.qw_mask) << 4)); }
inline int32_t* VuQwI(VuUnit& vu, uint32_t qw) { return reinterpret_cast<int32_t*>(vu.data + ((qw & vu.qw_mask) << 4)); }

// XGKICK (VU1 only): hands the GIF's PATH1 the GIF packet at data-memory
// quadword `qw`, tag after tag until one with EOP, wrapping at the end of the
// memory, after any queued kicks. Returns the quadwords sent.
uint32_t VuXgkick(uint32_t qw);

// XGKICK through a queue: the chain at `qw` is copied as XGKICK reads it now
// and reaches PATH1 when the queue is full, at the next VuXgkick and when the
// program returns, so a program that reaches the GIF only by XGKICK gives
// the GS the same writes in the same order. Packets sent together let the
// GIF hand the GS one long vertex run. Returns the quadwords queued.
uint32_t VuXgkickQueued(uint32_t qw);
// Room for a one-tag packet of `qwc` quadwords (at most 512) at the end of
// the queue, for a program that writes the packet to VU1 memory and the same
// bytes here: the queue then holds what VuXgkickQueued of the written packet
// would have copied, and is sent at the same points.
uint8_t* VuXgkickQueueRoom(uint32_t qwc);
// Sends the queue to PATH1 (nothing when it is empty).
void VuXgkickFlush();

// Runs whatever program covers micro instruction `instr` from its entry there,
// as a jump into a separately uploaded routine does. Halts when no image
// covers it. Returns the program's resume entry.
uint32_t VuRunAt(VuUnit& vu, uint32_t instr);
