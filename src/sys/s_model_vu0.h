// VU0 sorted model renderer: the parts of a model's VU0 list (translucent
// cloth, hair, glass) are skinned, lit, projected and clipped on VU0 one
// part at a time; the CPU copies each result into the scratchpad and links
// one small GIF packet per visible triangle into the current ordering table,
// keyed by the depth of its farthest vertex. VU0 computes part N while the
// CPU sorts part N - 1.
#pragma once
#include "src/sys/s_model.h"

// Scratchpad layout of a draw (byte offsets).
constexpr u32 MODEL_VU0_CALC_BASE0 = 0x0000;   // results, alternating with 0x1000
constexpr u32 MODEL_VU0_BASE_TOGGLE = 0x1000;
constexpr u32 MODEL_VU0_PACKET_BASE = 0x2000;  // triangle templates
constexpr u32 MODEL_VU0_ALL_PACKET_SIZE = 4480;
constexpr u32 MODEL_VU0_SPECULAR_TEX = 195;

void ModelVu0Init();
void ModelVu0Quit();

void ModelDrawVu0Parts(void* model, ModelWork* work);

// Triangles dropped since the last ModelDrawVu0Parts began because their
// depth key did not fit the ordering table.
int ModelVu0BadDepthCount();
