// Host cost of one frame through gDrawAll with 30 characters (each 9
// textured VU1 quads) casting stencil shadows (mode 1, each character's
// volume from the model program's volume routine), the focus filter with all
// four levels active and the edge filter in mode 2, then the swap at the
// vertical blank. Argument: GS drawing on (1) or off (0, the packets and the
// GS record only).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_start.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_regs.h"
#include "src/game/g_draw.h"
#include "src/game/g_edge_filter.h"
#include "src/game/g_focus.h"
#include "src/game/g_shadow.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_main.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_task.h"
#include "tools/model_builder.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int FRAMES = 30;
constexpr int CHARACTERS = 30;

void* heap_copy(const std::vector<u8>& b) {
    void* p = zuMalloc(static_cast<int>(b.size()));
    std::memcpy(p, b.data(), b.size());
    return p;
}

void BM_ShadowFilterFrame(benchmark::State& state) {
    std::string error;
    if (!BenchStartOnce(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Init();
    GsDrawSetEnabled(state.range(0) != 0);
    SetNoWaitDisableBy(0, 1);
    gDraw3DStart();
    CameraLookSwitch(1);
    SetCameraCenterXYZ(0, 0, -400);
    zuFVec look{0, 0, 0, 1};
    SetCameraLookCenter(&look);
    CallViewManagerVSync();

    gSetShadowMode(SHADOW_MODE_STENCIL);
    zuFVec light{-0.3f, 0.3f, 1.0f, 0};
    gSetShadowLight(1, &light);
    zuFVec wall{0, 0, 1, -200};
    gSetShadowVolumeDropPlane(&wall);
    gSetFocusMode(G_FOCUS_BY_VIEW);
    gFocusSetByView(0, 500.0f);
    gFocusSetByView(1, 450.0f);
    gFocusSetByView(2, 350.0f);
    gFocusSetByView(3, 300.0f);
    gEdgeFilterMode(G_EDGE_OWN_ID);
    gEdgeFilterSetIDStep(2);

    mkmodel::ModelDesc d = mkmodel::QuadModel();
    d.vu1_parts.clear();
    for (int i = 0; i < 9; i++) {
        mkmodel::PartDesc q = mkmodel::Quad(6, 0, 0);
        for (auto& n : q.nodes) {
            n.x += (i % 3 - 1) * 12 * 16;
            n.y += (i / 3 - 1) * 12 * 16;
        }
        q.has_bound = false;
        d.vu1_parts.push_back(q);
    }
    void* model = heap_copy(mkmodel::BuildModel(d));
    std::vector<SubCharacter*> charas;
    for (int i = 0; i < CHARACTERS; i++) {
        SubCharacter* s = SCCreateCharacter(0x6000, model, nullptr);
        if (!s) break;
        SCSetPosXYZ(s, static_cast<float>(i % 6 - 3) * 60, static_cast<float>(i / 6 - 2) * 50, static_cast<float>(i % 4) * 20);
        SCUpdate(s);
        s->alpha_id = static_cast<s16>(130 + 2 * i);
        gAddShadowCharacterID(s, 0, nullptr);
        charas.push_back(s);
    }

    for (auto _ : state) {
        for (int f = 0; f < FRAMES; f++) {
            TaskStart();
            gDrawAll();
            zuGraphicSwapDoubleBuffer();
            zuGraphicWaitVSync();
            TaskPause();
        }
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * FRAMES), benchmark::Counter::kIsRate);
    state.counters["characters"] = static_cast<double>(charas.size());
    state.counters["gs_prims"] = static_cast<double>(GsRecordLast().prims.size());

    for (SubCharacter* s : charas) {
        gDelShadowCharacterID(s, 0);
        SCDeleteCharacter(s);
    }
    SCExecDeleteAll();
    gSetShadowMode(SHADOW_MODE_NONE);
    gSetFocusMode(G_FOCUS_OFF);
    gEdgeFilterMode(G_EDGE_OFF);
    SetNoWaitDisableBy(0, 0);
    zuFree(model);
    GsDrawSetEnabled(true);
    Tini();
}

}  // namespace

BENCHMARK(BM_ShadowFilterFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
