// Map emitter points: the ".emt" element of a map, groups of world points
// from which map particle effects can be emitted. The block is used in place.
#pragma once
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctEmitterTable {
    u32 offset;   // from the block start to the group's points; 0 = none
    u32 num;      // points in the group
};
static_assert(sizeof(EfctEmitterTable) == 8);

// Block head; `table_num` table entries follow it.
struct EfctEmitterHeader {
    s32 data_size;
    s32 group_num;
    s32 table_num;
};
static_assert(sizeof(EfctEmitterHeader) == 12);

void gMapEmitterBindBinary(void* data);
void gMapEmitterRelease();
int gMapEmitterGetGroupNum();
int gMapEmitterGetGroupMax();
int gMapEmitterGetVertexNum(int group_index);
zuFVec* gMapEmitterGetVertexBuffer(int group_index);
// Draws a debug axis cross at every point of the group.
void gMapEmitterDraw(int group_index);
