// Host cost of one frame through gDrawAll with 30 characters (each 9
// textured VU1 quads) casting stencil shadows (mode 1, each character's
// volume from the model program's volume routine), the focus filter with all
// four levels active and the edge filter in mode 2, then the swap at the
// vertical blank. Argument: GS drawing on (1) or off (0, the packets and the
// GS record only).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_scene.h"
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
#include "tools/lib/model_builder.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int FRAMES = 30;
constexpr int CHARACTERS = 30;

void BM_ShadowFilterFrame(benchmark::State& state) {
    if (!BenchStartDrawing(state)) return;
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

    void* model = BenchNineQuadModel();
    std::vector<SubCharacter*> charas = BenchCharacters(model, CHARACTERS);
    for (int i = 0; i < static_cast<int>(charas.size()); i++) {
        charas[i]->alpha_id = static_cast<s16>(130 + 2 * i);
        gAddShadowCharacterID(charas[i], 0, nullptr);
    }

    BenchDrawFrames(state, FRAMES, charas.size());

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
