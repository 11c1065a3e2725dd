// Map grid files: bound from an archive entry and read through every getter
// the battle and the shadows use.
#include "fuzz/fuzz_support.h"
#include "src/game/g_map_grid.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

// Brings up the archive layer once, then binds each input as a grid entry, queries its cells and
// their surroundings, and releases the grid before the archive holding it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    void* grid = FuzzDarWrap(data, size, 24000, 0);
    if (grid) {
        gMapGridBindBinary(grid);
        (void)gMapGridIsValidData();
        const int nx = gMapGridGetGridNumX(), nz = gMapGridGetGridNumZ();
        // Both loops run one step past each edge, so a grid 3 cells wide is asked for x from -1 to
        // 3; the cap of 64 bounds the work when the counts are large.
        for (int x = -1; x <= nx && x < 64; x++)
            for (int z = -1; z <= nz && z < 64; z++) {
                zuFVec pos = {}, v[4], n[2], planes[2];
                gMapGridGetPosition(&pos, x, z);
                CellInfo* c = gMapGridGetCellInfo(x, z);
                if (c) {
                    gMapGridCellGetVertices(c, v);
                    gMapGridCellGetNormals(c, n);
                    (void)gMapGridCellGetPlanes(c, planes);
                }
                (void)gMapGridGetCellInfoFromPos(&pos);
                int ix, iz;
                (void)gMapGridGetPosFromWorldPos(&pos, &ix, &iz);
            }
        gMapGridRelease();
    }
    FuzzDarRelease();
    return 0;
}
