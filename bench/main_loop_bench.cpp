// Host cost of main-loop frames with the layers built so far: Init, then a
// batch of frames through the real MainLoop, ended by a soft-reset request.
#include <benchmark/benchmark.h>


#include <string>

#include "bench/bench_start.h"
#include "platform/gs/gs_draw.h"
#include "src/sys/s_main.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_updater.h"
#include "src/game/sys/g_task.h"

namespace {

constexpr int FRAMES = 1000;
int frames_left;

// A staying task that asks for the soft reset after the batch.
int end_batch(void*) {
    if (--frames_left > 0) return 0;
    SetResetDisableBy(0, 0);
    SoftResetSetFlag(1);
    return 1;
}

// Arg 1 draws as the game does; arg 0 with drawing off (the kernel, the
// packet paths and the record only); the second arg is the GS's workers. Timed on the wall clock: the GS draws
// on another host thread than the one that calls MainLoop.
void BM_MainLoopFrame(benchmark::State& state) {
    std::string error;
    if (!BenchStartOnce(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    GsDrawSetThreads(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        Init();
        frames_left = FRAMES;
        gTaskAdd(TID_FRONT, TLV_FRONT_0, end_batch, nullptr);
        GsDrawSetEnabled(state.range(0) != 0);
        state.ResumeTiming();
        MainLoop();
        state.PauseTiming();
        Tini();
        GsDrawSetEnabled(true);
        state.ResumeTiming();
    }
    GsDrawSetThreads(1);
    state.SetItemsProcessed(state.iterations() * FRAMES);
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * FRAMES), benchmark::Counter::kIsRate);
    state.counters["ms_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * FRAMES),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_MainLoopFrame)->Args({1, 1})->Args({1, 8})->Args({0, 1})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
