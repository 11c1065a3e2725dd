// Host cost of one screen-wave step over a full screen (640 x 448: 92 x 100
// nodes), with a bump a step so the surface stays alive, beside a memcpy of
// its four grids (147,200 bytes) in the same run; goal: the step within 10
// times the copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_start.h"
#include "src/game/g_waveefct.h"
#include "src/sys/s_main.h"

namespace {

constexpr int W = 640, H = 448;

bool Start(benchmark::State& state) {
    std::string error;
    if (BenchStartOnce(error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

void BM_ScreenWaveStep(benchmark::State& state) {
    if (!Start(state)) return;
    Init();
    gWaveEfctInit();
    gWaveWork gw;
    gWaveEfctInitWork(&gw, 0, 0, W, H, 3.8f);
    int i = 0;
    for (auto _ : state) {
        gWaveEfctMakeWave(&gw, (i * 37) % W, (i * 23) % H, 10.0f);
        gWaveEfctUpdate(&gw, 1.0f / 60.0f);
        i++;
    }
    benchmark::DoNotOptimize(gw.u[gw.dw + 1]);
    state.counters["nodes"] = static_cast<double>(gw.dw * gw.dh);
    gWaveEfctDestroy(&gw);
    Tini();
}

void BM_ScreenWaveGridsMemcpy(benchmark::State& state) {
    const size_t bytes = 4 * 92 * 100 * sizeof(float);
    std::vector<float> src(bytes / sizeof(float), 1.0f), dst(bytes / sizeof(float));
    for (auto _ : state) {
        benchmark::DoNotOptimize(src.data());
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

}  // namespace

BENCHMARK(BM_ScreenWaveStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenWaveGridsMemcpy)->Unit(benchmark::kMicrosecond);
