// Map sound entries: the ".sei" element of a map, sound effects placed at
// points, along paths or inside boxes, with fall-off distances. The block is
// used in place; playing the entries is not done here.
#pragma once
#include "zu/zu_types.h"

// Common head of every entry.
struct SEPrim_Union {
    s8 type;          // 0 point, 1 path, 2 bounding cube
    s8 bDisablePan;   // nonzero: no stereo panning
    s8 min;
    s8 max;
    s32 idSe;
    s32 idControl;
    float fStartFallOff;
    float fEndFallOff;
    u32 pad1;
    u32 pad2;
    union {
        u32 pad3;
        float fPreCalcParameter;   // of the path shape
    };
};
static_assert(sizeof(SEPrim_Union) == 32);

struct SEPrim_Point {
    SEPrim_Union head;
    float vecPosition[4];
};
static_assert(sizeof(SEPrim_Point) == 48);

// The common part alone, its pre-computed parameter in the last word.
struct SEPrim_Path {
    SEPrim_Union head;
};
static_assert(sizeof(SEPrim_Path) == 32);

struct SEPrim_BoundingCube {
    SEPrim_Union head;
    float vecCenter[4];
    float vecPlanes[6][4];          // nx, ny, nz, d
    float vecAreaVertices[8][4];
};
static_assert(sizeof(SEPrim_BoundingCube) == 272);

// Block head; `numSe` entry offsets (from the block start) follow it.
struct SEHeader {
    s32 numSe;
    s32 sizeTotal;
    u32 pad1;
    u32 pad2;
};
static_assert(sizeof(SEHeader) == 16);

enum { SE_PRIM_POINT = 0, SE_PRIM_PATH = 1, SE_PRIM_BOUNDING_CUBE = 2 };

void gMapSoundInit();
void gMapSoundRelease();
// Binds a block (replacing the bound one) and checks its entries' types.
void gMapSoundBindBinary(void* data);
void gMapSoundUpdate();
void gMapSoundSetTargetPosition(const float* pos);
const float* gMapSoundGetTargetPosition();
// The bound block, or null.
const SEHeader* gMapSoundGetBinary();
