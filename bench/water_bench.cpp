// Host cost per frame of one 64 x 64 water surface: the wave step alone, and
// the step with a drop plus the VU1 draw (the packet, the water program over
// three bands of 64 rows, the GS record) with the frame's restore and the
// DMA sent. Argument of the draw: GS drawing on (1) or off (0). Counter:
// the triangles of the last frame (two passes, less those beyond the guard
// band).
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_start.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_regs.h"
#include "src/map3d/m3_view.h"
#include "src/maplibs/water/zu_water.h"
#include "src/sys/s_main.h"
#include "src/sys/s_mpg_control.h"
#include "src/sys/s_task.h"

namespace {

zuWaterVU1* MakeSurface() {
    zuWaterVU1* w = new zuWaterVU1;
    w->Create(64, 64, 4.0f, false);
    w->SetDrawOffset(collision::Vector3(-126.0f, 40.0f, 60.0f));
    w->SetBaseTexture(0x1000000);
    w->SetEnvMapTexture(0x1000001);
    w->SetMaterialColorEnvMap(collision::Vector4(0.5f, 0.5f, 0.5f, 0.5f));
    for (int i = 0; i < 40; i++) {
        w->Drop((i * 13) % 64, (i * 29) % 64, 3.0f, false);
        w->Simulate(0.0f);
    }
    return w;
}

void BM_WaterSimulate64(benchmark::State& state) {
    std::string error;
    if (!BenchStartOnce(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Init();
    zuWaterVU1* w = MakeSurface();
    int i = 0;
    for (auto _ : state) {
        w->Drop(i % 64, (i * 7) % 64, 1.0f, false);
        w->Simulate(1.0f / 30.0f);
        i++;
    }
    benchmark::DoNotOptimize(w->GetHeight(10, 10));
    delete w;
    Tini();
}

void BM_WaterSimulateAndDrawVu1_64(benchmark::State& state) {
    std::string error;
    if (!BenchStartOnce(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Init();
    GsDrawSetEnabled(state.range(0) != 0);
    CameraLookSwitch(1);
    SetCameraCenterXYZ(0, 0, 0);
    zuFVec look{0, 0, 100, 1};
    SetCameraLookCenter(&look);
    CallViewManagerVSync();
    SetCurrentMpg1Code(-1);
    zuWaterVU1* w = MakeSurface();
    TaskStart();
    size_t prims = 0;
    int i = 0;
    for (auto _ : state) {
        GsRecordClear();
        w->Drop(i % 64, (i * 7) % 64, 1.0f, false);
        w->Simulate(1.0f / 30.0f);
        w->Draw();
        zuWaterVU1::RestoreContext();
        TaskPause();
        TaskStart();
        prims = GsRecordCurrent().prims.size();
        i++;
    }
    TaskPause();
    state.counters["triangles"] = static_cast<double>(prims);
    delete w;
    zuWaterVU1::ReleaseCopiedHeightTable();
    TaskStart();
    TaskPause();
    GsDrawSetEnabled(true);
    Tini();
}

}  // namespace

BENCHMARK(BM_WaterSimulate64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaterSimulateAndDrawVu1_64)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
