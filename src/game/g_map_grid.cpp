#include "src/game/g_map_grid.h"

// The map grid file is not read yet: every query answers "no map grid".
void gMapGridBindBinary(void*) {}
void gMapGridRelease() {}
int gMapGridGetGridNumX() { return 0; }
int gMapGridGetGridNumZ() { return 0; }
CellInfo* gMapGridGetCellInfo(int, int) { return nullptr; }
int gMapGridGetPosFromWorldPos(zuFVec*, int*, int*) { return 0; }
void gMapGridGetStartPosition(zuFVec*) {}
void gMapGridCellGetVertices(CellInfo*, zuFVec*) {}
void gMapGridCellGetNormals(CellInfo*, zuFVec*) {}
void gMapGridBindEditerData(void*) {}
void* gMapGridGetEditerData() { return nullptr; }
