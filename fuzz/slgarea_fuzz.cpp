// The area data (archive entry 52294) bound in place, then every type's
// shape read, transformed and placed on a grid as the builders do.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_area_make.h"
#include "src/sys/s_dar.h"
#include "tools/lib/mapelem_builder.h"
#include "zu/sys/zu_memory.h"

namespace {
// The battle work with the grid the shapes are placed on read in, once: the
// grid's neighbour steps cost more than the rest of an input. Each input
// starts from a copy of it, with its own area data.
SLGGRID_WORK* grid_work_read;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    const std::vector<uint8_t> grid = mk::SampleGridFile(48, 48);
    SlgGrid_Init();
    MapGridInitMain(grid.data(), static_cast<u32>(grid.size()));
    grid_work_read = new SLGGRID_WORK(*SlgGrid_GetWork());
    SlgGrid_Quit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!FuzzDarWrap(data, size, SLGGRID_AREA_DATA_ID, 0)) return 0;
    SlgGrid_Init();
    SLGGRID_WORK* work = SlgGrid_GetWork();
    void* area_data = work->area_data;
    *work = *grid_work_read;
    work->area_data = area_data;
    unsigned sum = 0;   // only to keep the reads; wraps freely
    const SLGGRID_POS base = {24, 24};
    bool prev_valid = true;
    for (int type = -1; type <= 200; type++) {
        int n = 0;
        const bool valid = SlgGrid_GetAreaDataTopAddress(type, &n) != nullptr;
        if (valid) sum += static_cast<unsigned>(n);
        sum += static_cast<unsigned>(SlgGrid_GetAreaDataMaxDist(type));
        // A type without data is refused alike in every direction and by
        // the area builder (but for its two outline types): the first of
        // each run of them is enough.
        const bool outline = type == SLGGRID_AREA_TYPE_COSTMAP_A || type == SLGGRID_AREA_TYPE_COSTMAP_B;
        const bool skip = !valid && !prev_valid && !outline;
        prev_valid = valid;
        if (skip) continue;
        for (int dir = -1; dir <= 4; dir++) {
            SLGGRID_POS* r = SlgGrid_GetRotateAreaData(type, &n, dir);
            if (r && n > 0) sum += static_cast<unsigned>(r[n - 1].v);
            SlgGrid_DestroyRotateAreaData(r);
            r = SlgGrid_GetReverseAreaDataInfoCheck(type, &n, -1, 51, dir, &base);
            if (r && n > 0) sum += static_cast<unsigned>(r[n - 1].h);
            SlgGrid_DestroyRotateAreaData(r);
        }
        if (SLGGRID_AREAINFO* a = SlgGrid_MakeAttackArea(&base, type, 0, 1, 5)) {
            sum += static_cast<unsigned>(a->pos_nums);
            SlgGrid_ResetAreaInfo(a);
        }
    }
    SlgGrid_Quit();
    FuzzDarRelease();
    fuzz_sink = static_cast<int>(sum);
    return 0;
}
