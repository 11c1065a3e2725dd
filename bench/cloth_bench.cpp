// Host cost of the cloth solver: one frame of gClothExec for one character,
// under global wind, with a sphere and a cylinder on the root bone. Cases: the
// builder's 3 x 4 cape and an 8 x 8 closed skirt. Items are particle steps,
// so 1 / items_per_second is the cost of one particle for one frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/ee/ee_addr.h"
#include "src/game/g_cloth.h"
#include "src/game/sys/g_dt.h"
#include "src/map3d/clani.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_dar.h"
#include "tools/lib/model_builder.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"
#include "platform/cdvd/cd_darfile.h"

namespace {

zuScene scene;

void* HeapCopy(const std::vector<unsigned char>& b) {
    void* p = zuMalloc(static_cast<int>(b.size()));
    std::memcpy(p, b.data(), b.size());
    return p;
}

void BM_ClothFrame(benchmark::State& state) {
    const int u = static_cast<int>(state.range(0));
    const int v = static_cast<int>(state.range(1));
    const int type = static_cast<int>(state.range(2));
    EeMemoryInit();
    zuInitHeap();
    DarInit();
    zuInitSceneContext(&scene);
    zuSetSceneContext(&scene);
    zuInitAnime3d();
    ClusterAnimeInit();
    InitViewMan();
    InitSubMan();
    gSetIPF(2);
    gSetDT(2.0f / 59.94f);
    gClothInit();

    void* model = HeapCopy(mk::BuildModel(mk::CapeModel(u, v)));
    mk::ClothDesc d;
    d.objects = {mk::CapeObject(u, v, type)};
    d.objects[0].parm.int_rate = 0.3f;
    d.cols = {CL_COL{CS_COLID_SPHERE, 0, 0, 20, 10, 0, 0, 0, 8, 8, 0},
              CL_COL{CS_COLID_CYLINDER, 0, 0, 30, -10, 0, 0, 0, 6, 9, 30}};
    CdDarEntry e;
    e.no = 1;
    e.bytes = mk::BuildClothParam(d);
    std::vector<unsigned char> dar;
    std::string error;
    CdDarBuild({e}, 1, dar, error);
    void* archive = HeapCopy(dar);
    DarAddSize(archive, static_cast<u_int>(dar.size()));
    SubCharacter* s = SCCreateCharacter(SC_PRI_CHARA, model, nullptr);
    if (gClothAddCharacter(s, DarDataAddress(1)) != CS_SUCCESS) {
        state.SkipWithError("cloth set-up failed");
        return;
    }
    gClothSetCalcMode(s, 3);
    gClothSetWind(0.5f, 120.0f);
    for (auto _ : state) gClothExec();
    state.SetItemsProcessed(state.iterations() * u * v);
    state.counters["particles"] = u * v;

    gClothQuit();
    QuitSubMan();
    SCExecDeleteAll();
    DarDel(archive);
    DarQuit();
    zuFree(archive);
    zuFree(model);
    zuSetSceneContext(nullptr);
}

}  // namespace

BENCHMARK(BM_ClothFrame)->Args({3, 4, CS_OBJTYPE_OPEN})->Args({8, 8, CS_OBJTYPE_CLOSE});
