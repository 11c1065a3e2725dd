// Host cost of one frame through gDrawAll: 30 characters (each 9 textured
// VU1 quads) in the character class, three camera contexts (the main view, a
// straight overlay and an overlay composed through a constant alpha) and 200
// particles drawn by the VU1 particle program from the effect level of
// context 0, then the swap at the vertical blank. Argument: GS drawing on (1)
// or off (0, the packets and the GS record only).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_scene.h"
#include "bench/bench_start.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_regs.h"
#include "src/game/g_camera.h"
#include "src/game/g_draw.h"
#include "src/game/g_particle.h"
#include "src/game/sys/g_task.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_main.h"
#include "src/sys/s_task.h"
#include "tools/lib/model_builder.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int FRAMES = 100;
constexpr int CHARACTERS = 30;
constexpr int PARTICLES = 200;

PART_W* particles;

int draw_particles(void*) {
    gParticleDrawPre();
    gParticleSetDrawType(G_PARTICLE_SIMPLE);
    gParticleDrawSub(particles, PARTICLES);
    gParticleDrawPost();
    return 0;
}

void BM_DrawAllFrame(benchmark::State& state) {
    std::string error;
    if (!BenchStartOnce(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Init();
    GsDrawSetEnabled(state.range(0) != 0);
    gDraw3DStart();
    CameraLookSwitch(1);
    SetCameraCenterXYZ(0, 0, -400);
    zuFVec look{0, 0, 0, 1};
    SetCameraLookCenter(&look);
    CallViewManagerVSync();
    gSetOverlayMode(1);
    for (int c = 1; c <= 2; c++) {
        gCopyOverlayCameraScene(c, 0);
        gSetOverlayCamera(c, 1);
        gSetOverlayArea(c, c == 1 ? 16 : 464, 16, 160, 112);
        gSetOverlayScreenSize(c, 640, 448);
    }
    gSetOverlayAlphaFlag(2, 1);
    gSetOverlayAlpha(2, 96);

    void* model = BenchNineQuadModel();
    std::vector<SubCharacter*> charas = BenchCharacters(model, CHARACTERS);
    particles = static_cast<PART_W*>(zuMalloc(PARTICLES * sizeof(PART_W)));
    for (int i = 0; i < PARTICLES; i++) {
        PART_W& p = particles[i];
        std::memset(static_cast<void*>(&p), 0, sizeof p);
        p.pos = zuFVec{static_cast<float>(i % 20 - 10) * 12, static_cast<float>(i / 20 - 5) * 12, 0, 3};
        p.color = zuIVec{128, 96, 64, 128};
        p.uv = zuFVec{0, 0, 1, 1};
    }
    gTaskAdd(TID_3D, TLV_3D_EFCT, draw_particles, nullptr);

    BenchDrawFrames(state, FRAMES, charas.size());

    gTaskDel(TID_3D, TLV_3D_EFCT, draw_particles, nullptr);
    for (SubCharacter* s : charas) SCDeleteCharacter(s);
    SCExecDeleteAll();
    zuFree(particles);
    zuFree(model);
    GsDrawSetEnabled(true);
    Tini();
}

}  // namespace

BENCHMARK(BM_DrawAllFrame)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
