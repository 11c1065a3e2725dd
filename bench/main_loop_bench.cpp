// Host cost of main-loop frames with the layers built so far: Init, then a
// batch of frames through the real MainLoop, ended by a soft-reset request.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_start.h"
#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_regs.h"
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

// One NTSC field: the time a frame has on the console.
constexpr double FRAME_BUDGET_MS = 1001.0 / 60.0;

// Batches of FRAMES main-loop frames, each batch from Init to a soft reset.
// Timed on the wall clock: the GS's band workers are other host threads.
void run_frames(benchmark::State& state, bool drawing, int workers, bool record) {
    std::string error;
    if (!BenchStartOnce(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    GsDrawSetThreads(workers);
    GsRecordSetEnabled(record);
    std::chrono::duration<double, std::milli> wall{0};
    for (auto _ : state) {
        state.PauseTiming();
        Init();
        frames_left = FRAMES;
        gTaskAdd(TID_FRONT, TLV_FRONT_0, end_batch, nullptr);
        GsDrawSetEnabled(drawing);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        MainLoop();
        wall += std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        Tini();
        GsDrawSetEnabled(true);
        state.ResumeTiming();
    }
    GsRecordSetEnabled(true);
    GsDrawSetThreads(1);
    double frames = static_cast<double>(state.iterations() * FRAMES);
    state.SetItemsProcessed(state.iterations() * FRAMES);
    state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    // The time a frame takes and its share of the console's, on the wall clock.
    if (frames > 0) {
        state.counters["ms_per_frame"] = wall.count() / frames;
        state.counters["of_budget"] = wall.count() / frames / FRAME_BUDGET_MS;
    }
}

// Arg 1 draws as the game does; arg 0 with drawing off (the kernel, the
// packet paths and the record only); the second arg is the GS's workers.
// The GS record stays on, as the tests keep it.
void BM_MainLoopFrame(benchmark::State& state) {
    run_frames(state, state.range(0) != 0, static_cast<int>(state.range(1)), true);
}

// A frame of `game` on the demo disc: drawing on and the GS record off, as
// the program runs; the arg is the GS's workers (`--gs-threads`).
void BM_GameFrame(benchmark::State& state) { run_frames(state, true, static_cast<int>(state.range(0)), false); }

void sleep_loop(void*) {
    for (;;) SleepThread();
}

// Two kernel hand-overs: the main thread wakes a thread of higher priority,
// which runs at once and sleeps again.
void BM_KernelSwitch(benchmark::State& state) {
    std::string error;
    if (!BenchStartOnce(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    ThreadParam p{};
    p.entry = sleep_loop;
    p.initPriority = 0;
    int t = CreateThread(&p);
    StartThread(t, nullptr);
    for (auto _ : state) WakeupThread(t);
    TerminateThread(t);
    DeleteThread(t);
    state.SetItemsProcessed(state.iterations() * 2);
}

}  // namespace

BENCHMARK(BM_KernelSwitch)->UseRealTime();
BENCHMARK(BM_MainLoopFrame)->Args({1, 1})->Args({1, 8})->Args({0, 1})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFrame)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
