// Battle grid data: the header and the column-major cell records read into
// the grid, then every cell and neighbour looked up as the battle does.
#include "fuzz/fuzz_support.h"
#include "src/game/slg/slg_grid.h"
#include "zu/sys/zu_memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartSystem();
    zuInitHeap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    void* in = FuzzCopyIn(data, size);
    SlgGrid_Init();
    MapGridInitMain(in, static_cast<u32>(size));
    int sum = 0;
    for (int v = -1; v <= SLGGRID_NUM; v++) {
        for (int h = -1; h <= SLGGRID_NUM; h++) {
            const SLGGRID_POS pos = {static_cast<s8>(v), static_cast<s8>(h)};
            sum += SlgGrid_GetGridKind(&pos) + SlgGrid_GetHeight(&pos) + SlgGrid_CheckUse(&pos);
            for (int d = -1; d <= 4; d++) sum += SlgGrid_GetDirHeight(&pos, d);
            if (const SLGGRID_ATR* atr = SlgGrid_GetGridAttributeInfo(&pos)) sum += atr->type;
        }
    }
    SlgGrid_Quit();
    FuzzFree(in);
    fuzz_sink = sum;
    return 0;
}
