// Battle grid data: the header and the column-major cell records read into
// the grid, then cells and their neighbours looked up as the battle does.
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
    auto cell = [&](int v, int h) {
        const SLGGRID_POS pos = {static_cast<s8>(v), static_cast<s8>(h)};
        sum += SlgGrid_GetGridKind(&pos) + SlgGrid_GetHeight(&pos) + SlgGrid_CheckUse(&pos);
        for (int d = -1; d <= 4; d++) sum += SlgGrid_GetDirHeight(&pos, d);
        if (const SLGGRID_ATR* atr = SlgGrid_GetGridAttributeInfo(&pos)) sum += atr->type;
    };
    // Every cell is read alike, so the cells at and around the arrays' edges
    // and their middle, and the diagonal through every row and column, show
    // how the reads are bounded at a fiftieth of the cost of all of them.
    static constexpr int lines[] = {-1, 0, 1, SLGGRID_NUM / 2, SLGGRID_NUM - 2, SLGGRID_NUM - 1, SLGGRID_NUM};
    for (int v : lines)
        for (int h : lines) cell(v, h);
    for (int i = -1; i <= SLGGRID_NUM; i++) cell(i, SLGGRID_NUM - 1 - i);
    const SLGGRID_POS corner = {0, static_cast<s8>(SLGGRID_NUM - 1)};
    for (int d = -1; d <= 4; d++) {
        SLGGRID_POS n;
        sum += SlgGrid_GetDirOffsetPos(&n, &corner, d) + n.v + n.h;
    }
    SlgGrid_Quit();
    FuzzFree(in);
    fuzz_sink = sum;
    return 0;
}
