// The map grid of the current map: the battle map's square cells laid over
// the 3D map (corners, normals, height, material, split and walls of each
// cell), bound in place from the grid element, and the battle grid's editor
// data bound with it. The module only reads the bound file.
#pragma once
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

// Grid file head; the cells follow from byte 48.
struct CellHeader {
    s32 data_size;             // bytes of the file; the normal buffer ends here
    s16 x_grid_num;
    s16 z_grid_num;
    float cell_length;
    s32 pad;
    zuFVec start_position;     // low corner of cell (0, 0)
    s32 vertex_buffer_offset;  // from the file start
    s32 normal_buffer_offset;
    s32 pad1;
    s32 pad2;
};
static_assert(sizeof(CellHeader) == 48);

// Edges of a cell that do not connect to the neighbour (walls).
enum {
    PLUS_Z_FLAG = 1,    // V2-V3
    MINUS_Z_FLAG = 2,   // V0-V1
    PLUS_X_FLAG = 4,    // V1-V3
    MINUS_X_FLAG = 8,   // V0-V2
};

// One cell; V0 low x low z, V1 high x low z, V2 low x high z, V3 high x high z.
struct CellInfo {
    s32 use;
    s32 id;
    s32 material_type;
    float height;
    u32 is_triangle : 1;
    u32 is_reverse : 1;   // split along V0-V3, else V1-V2
    u32 not_connect_flag : 4;
    u32 pad : 26;
    u16 normals[2];
    u16 vertices[4];
};
static_assert(sizeof(CellInfo) == 32);

void gMapGridBindBinary(void* data);
void gMapGridRelease();
int gMapGridGetGridNumX();
int gMapGridGetGridNumZ();
// Cell (index_x, index_z); null when unbound or outside the grid.
CellInfo* gMapGridGetCellInfo(int index_x, int index_z);
CellInfo* gMapGridGetCellInfoFromPos(zuFVec* pos);
// Cell indexes of a world position (written also outside the grid); 0 when unbound.
int gMapGridGetPosFromWorldPos(zuFVec* pos, int* dest_x, int* dest_z);
void gMapGridGetPosition(zuFVec* pos, int index_x, int index_z);
void gMapGridGetStartPosition(zuFVec* pos);
void gMapGridCellGetVertices(CellInfo* cell, zuFVec* vertices);
void gMapGridCellGetNormals(CellInfo* cell, zuFVec* normals);
// The cell's planes (normal, d): 1 or 2; 0 when unbound.
int gMapGridCellGetPlanes(CellInfo* cell, zuFVec* planes);
void gMapGridGetVerticesFromIndexArray(zuFVec* vertices, unsigned short* index_array, int num);
void gMapGridGetVerticesFromIndexArray_Stride(zuFVec* vertices, unsigned short* index_array, int num, int sets_num,
                                              int stride_byte);
void gMapGridDrawAll(float height_offset);
void gMapGridDrawWall(float height_offset);
void gMapGridDrawLine(float height_offset);
void gMapGridDrawStripZ(int index_x, int start_z, int end_z, float height_offset);
void gMapGridDrawStripX(int index_z, int start_x, int end_x, float height_offset);
// 1 when every vertex and normal index of the bound file lies in its buffers.
int gMapGridIsValidData();
void gMapGridBindEditerData(void* data);
void* gMapGridGetEditerData();
