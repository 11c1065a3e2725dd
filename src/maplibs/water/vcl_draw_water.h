// The water VU1 program and the layout of its data memory. MSCAL 0 runs the
// set-up; each MSCNT takes the newest of a ring of four height rows, builds
// the vertices of the row before it (normal, texture coordinates, colours,
// screen position) and kicks the strip between that row and the previous
// one, with a second, environment-mapped pass when the environment colour
// has alpha.
#pragma once
#include "platform/pkt/libpkt.h"
#include "zu/zu_types.h"

struct VuProgram;

constexpr int WATER_MPG1_CODE = 3;            // VU1 program id
constexpr u_int WATER_MPG1_INSTRS = 1244;     // image size in instructions
constexpr u_int WATER_VU1_RING = 294;         // four 7-quadword row slots
constexpr u_int WATER_VU1_ROW_QWC = 7;
constexpr u_int WATER_VU1_BUF0 = 322;         // output buffers (BASE, OFFSET)
constexpr u_int WATER_VU1_BUF_QWC = 351;
constexpr u_int WATER_VU1_BAND_COLUMNS = 24;
constexpr u_int WATER_VU1_VERTEX_QWC = 7;     // quadwords per output vertex

// The constant block at VU1 data memory 0 (98 quadwords).
struct alignas(16) WaterVu1Block {
    s32 band[4];            // 0: quadwords per row, rows done in the band
    float uv[4];            // 1: start v, start u, dv, du
    float offset[4];        // 2: draw offset (band's z), band index in w
    s32 size[2];            // 3: W / 4, H
    float dist[2];          //    d, d
    float wv[4][4];         // 4: world to view
    float vd[4][4];         // 8: view to draw
    float cs[4][4];         // 12: clip to screen
    float wd[4][4];         // 16: world to draw
    float tex_base[4][4];   // 20
    float tex_env[4][4];    // 24
    u_long128 tag_base;     // 28: strip GIF tags
    u_long128 tag_env;      // 29
    u_long128 tag_plain;    // 30
    u_long128 reg_base[6];  // 31: A+D tag and 5 registers
    u_long128 reg_env[5];   // 37: A+D tag and 4 registers
    u_long128 q42;
    u_long128 reg_plain[2]; // 43: A+D tag and 1 register
    float color[4];         // 45: 1, 1, 1, material alpha
    s32 env_color[4];       // 46: environment colour x 128
    float fog[4];           // 47: fog_a, fog_b, fog_a, fog_b
    s32 dir_light_num[4];   // 48
    float nl[3][4];         // 49: normal-light rows
    float ambient[4];       // 52
    float lc[4][4];         // 53: light-colour rows
    u_long128 q57[8];
    s32 extra_light_num[4]; // 65
    u_long128 lights[32];   // 66: point and spot light records
};
static_assert(sizeof(WaterVu1Block) == 98 * 16);

extern const VuProgram vclDrawWater;
// Registers the program and returns its image (WATER_MPG1_INSTRS
// instructions) for an upload.
const u_long128* WaterMpg1Image();
