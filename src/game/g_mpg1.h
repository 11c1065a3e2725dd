// The VU1 particle program: turns batches of element records into GS
// primitives (sprites, streaks, strips, rotated sprites and quads). Its
// memory layout and entries are described in docs/particles.md.
#pragma once
#include "platform/pkt/libpkt.h"
#include "platform/vif/vu_program.h"

// MSCAL entries: even ones run a routine, odd ones are the delay slots of the
// branch table.
enum {
    G_MPG1_NOP = 0,
    G_MPG1_NOP_ = 1,
    G_MPG1_ENVSET = 2,
    G_MPG1_ENVSET_ = 3,
    G_MPG1_PARTICLE = 4,
    G_MPG1_PARTICLE_ = 5,
    G_MPG1_PARTICLEV = 6,
    G_MPG1_PARTICLEV_ = 7,
    G_MPG1_TRISTRIP = 8,
    G_MPG1_TRISTRIP_ = 9,
    G_MPG1_ROT_PARTICLE = 10,
    G_MPG1_ROT_PARTICLE_ = 11,
    G_MPG1_ROT_PARTICLE_QUAD = 12,
    G_MPG1_ROT_PARTICLE_QUAD_ = 13,
};

// Resident-program number of the microcode manager and VU program id.
constexpr int MPG1_PARTICLE = 4;
constexpr int G_MPG1_INSTRS = 64;

// VU1 data memory (quadword addresses).
constexpr int G_MPG1_OFFSET = 0x200;        // second input buffer
constexpr int G_MPG1_OUT = 0xC0;            // output packet, from TOPS
constexpr int G_MPG1_GIFTAG = 0x1F8;        // seven GIF tag templates
constexpr int G_MPG1_VGS = 0x3F6;           // view-to-GS (scale, offset)
constexpr int G_MPG1_WV = 0x3F8;            // world-to-view, four rows
constexpr int G_MPG1_VS = 0x3FC;            // view-to-screen
constexpr int G_MPG1_VD = 0x3FE;            // view-to-draw
constexpr u_int G_MPG1_CONTINUE = 0x200;    // ITOP flag: the strip goes on

extern const VuProgram g_mpg1;
// The program's upload chain (a RET block), built on first use.
const u_long128* g_mpg1_load();
// The seven GIF tag templates uploaded with the program.
const u_long128* g_mpg1_giftags();
