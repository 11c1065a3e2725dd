// The battle field's movement work on a full 80 x 80 grid (earth rising one
// level every two columns, a pond, a stone path) with 40 units of two sides
// spread over it, walkers of move power 4 and jump 2:
// - BM_SlgPathSearch/0: the walking path search of a battle move to a cell
//   four steps away (measuring, as the AI does), one unit after another;
// - BM_SlgPathSearch/1: an event move across 30 cells (cost limit 64);
// - BM_SlgCostMapBuild: one unit's whole move-cost map, the first 20 levels
//   and then the build task's frames until it completes; x40 is a round of
//   every unit's map.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "platform/ee/ee_addr.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_move.h"
#include "src/game/slg/slg_unit_movecost.h"
#include "src/sys/s_dar.h"
#include "tools/lib/mapelem_builder.h"
#include "tools/lib/slgdata_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int UNITS = 40;

struct Battle {
    std::vector<SLGGRID_POS> at;
    Battle() {
        EeMemoryInit();
        zuInitHeap();
        DarInit();
        std::vector<unsigned char> dar;
        std::string error;
        if (!CdDarBuild({{SLG_CHARA_DATA_ID, 0, mk::CharaTable(mk::SampleCharaRecords())}}, 0, dar,
                        error))
            std::abort();
        void* archive = zuMalloc(static_cast<int>(dar.size()));
        std::memcpy(archive, dar.data(), dar.size());
        if (DarAddSize(archive, static_cast<u_int>(dar.size())) != 0) std::abort();
        SlgChara_Init();
        SlgGrid_Init();
        const std::vector<uint8_t> grid = mk::SampleGridFile(80, 80);
        MapGridInitMain(grid.data(), static_cast<u32>(grid.size()));
        SlgUnit_Init();
        for (int i = 0; i < UNITS; i++) {
            SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(-1, i % 2);
            w->unit_type = static_cast<s8>(i % 2);
            w->chara[0].chara_id = i;
            w->move_work = SlgUnit_MoveWorkCreate();
            const SLGGRID_POS p = {static_cast<s8>(6 + (i / 8) * 16), static_cast<s8>(3 + (i % 8) * 10)};
            SlgUnit_SetPos(w->unit_index, &p);
            at.push_back(p);
        }
    }
};

Battle& TheBattle() {
    static Battle battle;
    return battle;
}

void BM_SlgPathSearch(benchmark::State& state) {
    Battle& b = TheBattle();
    const bool event = state.range(0) != 0;
    int i = 0;
    long found = 0;
    for (auto _ : state) {
        const int u = i++ % UNITS;
        SLGGRID_POS goal = b.at[u];
        if (event) {
            goal.v = static_cast<s8>(goal.v < 40 ? goal.v + 15 : goal.v - 15);
            goal.h = static_cast<s8>(goal.h < 40 ? goal.h + 15 : goal.h - 15);
            found += SlgUnit_EventMoveSet(u, &goal, 0, 2) > 0;
            SlgUnit_GetMoveWork(u)->work_type = 0;
        } else {
            goal.v = static_cast<s8>(goal.v + 2);
            goal.h = static_cast<s8>(goal.h + 2);
            found += SlgUnit_GetMoveCostReal(u, &goal) > 0;
        }
    }
    state.counters["found"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SlgPathSearch)->Arg(0)->Arg(1);

void BM_SlgCostMapBuild(benchmark::State& state) {
    Battle& b = TheBattle();
    int i = 0;
    long frames = 0;
    for (auto _ : state) {
        const int u = i++ % UNITS;
        SlgUnit_SetMoveCostWorkFlag(u, 1);
        SlgUnit_MakeMoveCostMap(u, 8);
        SLGUNIT_MOVECOST_WORK* cw = SlgUnit_GetMoveCostWork(u);
        do frames++;
        while (!_movecost_func(cw));
        SlgUnit_MoveCostWorkDestroy(cw);
    }
    (void)b;
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SlgCostMapBuild);

}  // namespace
