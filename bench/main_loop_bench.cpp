// Host cost of main-loop frames with the layers built so far: Init, then a
// batch of the main loop's frames, then the leave a soft reset makes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_start.h"
#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_draw_flushes.h"
#include "platform/gs/gs_regs.h"
#include "platform/pad/libpad.h"
#include "platform/pad/pad_script.h"
#include "src/sys/s_main.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_task.h"
#include "src/sys/s_updater.h"
#include "zu/graph/zu_graphic.h"
#include "src/game/g_title.h"

namespace {

constexpr int FRAMES = 1000;

// One NTSC field: the time a frame has on the console.
constexpr double FRAME_BUDGET_MS = 1001.0 / 60.0;

// What a batch plays: with a pad script, the controller follows it from the
// batch's first blank and the clock starts after `skip_vblanks` of them.
struct Play {
    const PadScript* pad = nullptr;
    uint32_t skip_vblanks = 0;
    int frames = FRAMES;
};

// Batches of timed main-loop frames (FRAMES unless the play says), each
// batch from Init to a soft reset. Timed on the wall clock: the GS's band workers are other host
// threads. The frames skipped before the clock starts are not counted in
// the benchmark's time either.
void run_frames(benchmark::State& state, bool drawing, int workers, bool record, const Play& play = {}) {
    std::string error;
    if (!BenchStartOnce(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    GsDrawSetThreads(workers);
    GsRecordSetEnabled(record);
    std::chrono::duration<double, std::milli> wall{0};
    uint64_t pixels = 0, general = 0;
    GsDrawFlushCounts flushes{};
    for (auto _ : state) {
        state.PauseTiming();
        PadHostReset();
        const uint32_t origin = EeVblankCount();
        if (play.pad) PadHostSetScript(*play.pad, origin);
        Init();
        GsDrawSetEnabled(drawing);
        // The main loop's frames, driven here rather than ended by a task:
        // a battle discards the front tasks and may hold the reset off.
        zuGraphicWaitOddField();
        TaskSetAcceptFlag(1);
        while (EeVblankCount() - origin < play.skip_vblanks) {
            MainFrameInput();
            MainFrameRun();
        }
        const uint64_t pixels0 = GsDrawPixelCount(), general0 = GsDrawGeneralPixelCount();
        const GsDrawFlushCounts flushes0 = GsDrawFlushCount();
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < play.frames; f++) {
            MainFrameInput();
            MainFrameRun();
        }
        const auto end = std::chrono::steady_clock::now();
        wall += end - start;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        pixels += GsDrawPixelCount() - pixels0;
        general += GsDrawGeneralPixelCount() - general0;
        const GsDrawFlushCounts flushes1 = GsDrawFlushCount();
        flushes.total += flushes1.total - flushes0.total;
        flushes.transfer += flushes1.transfer - flushes0.transfer;
        flushes.hazard += flushes1.hazard - flushes0.hazard;
        flushes.alone += flushes1.alone - flushes0.alone;
        flushes.banded += flushes1.banded - flushes0.banded;
        flushes.partial += flushes1.partial - flushes0.partial;
        // As the main loop leaves on a soft reset.
        SoftResetSetFlag(1);
        TaskSetAcceptFlag(0);
        SetResetDisableBy(0, 1);
        Tini();
        GsDrawSetEnabled(true);
        state.ResumeTiming();
    }
    PadHostReset();
    GsRecordSetEnabled(true);
    GsDrawSetThreads(1);
    double frames = static_cast<double>(state.iterations() * play.frames);
    state.SetItemsProcessed(state.iterations() * play.frames);
    state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    // The time a frame takes and its share of the console's, on the wall clock.
    if (frames > 0) {
        state.counters["ms_per_frame"] = wall.count() / frames;
        state.counters["of_budget"] = wall.count() / frames / FRAME_BUDGET_MS;
        // The GS queue's flushes a frame (with workers): all, those a
        // transfer, a page hazard or a primitive drawn alone asked for,
        // those the workers drew and those that drew only some tiles.
        if (workers > 1) {
            state.counters["flushes"] = static_cast<double>(flushes.total) / frames;
            state.counters["flush_xfer"] = static_cast<double>(flushes.transfer) / frames;
            state.counters["flush_hazard"] = static_cast<double>(flushes.hazard) / frames;
            state.counters["flush_alone"] = static_cast<double>(flushes.alone) / frames;
            state.counters["flush_banded"] = static_cast<double>(flushes.banded) / frames;
            state.counters["flush_partial"] = static_cast<double>(flushes.partial) / frames;
        }
    }
    // The share of the pixels written that the general per-pixel path drew.
    if (drawing) state.counters["general_pixels"] = pixels ? static_cast<double>(general) / pixels : 0.0;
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

// Whether a pad script's run can be timed in this process: the scripts play
// the power-on boot; after a soft reset the game boots another way (the logo
// only) and the script's presses land elsewhere.
bool load_power_on_script(benchmark::State& state, const char* path, PadScript& pad) {
    std::string error;
    if (!PadScriptLoadFile(path, pad, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    if (gGameLogoIsBooted()) {
        state.SkipWithError("not a power-on boot: run one variant per process, first (--benchmark_filter)");
        return false;
    }
    return true;
}

// `game --pad scripts/new-game.pad` past the title: the new game's frames
// after the last START of the script, as the program draws them; the arg is
// the GS's workers. One batch: only the first boot of a process is a
// power-on one.
constexpr uint32_t NEW_GAME_SKIP_VBLANKS = 1800;

void BM_GameFrameNewGame(benchmark::State& state) {
    static PadScript pad;
    if (!load_power_on_script(state, ENGINE_SOURCE_DIR "/scripts/new-game.pad", pad)) return;
    run_frames(state, true, static_cast<int>(state.range(0)), false, Play{&pad, NEW_GAME_SKIP_VBLANKS});
}

// `game --pad scripts/battle.pad`'s first battle: from the fade into the
// battle map (vertical blank 4,682, frame 2,431 of a `--frames` run) through
// its opening cut-scene, the moves and the attack, the result and the close's
// dialogs, to frame 3,910.
constexpr uint32_t BATTLE_SKIP_VBLANKS = 2 * 2341;
constexpr int BATTLE_FRAMES = 3820 - 2341;

void BM_GameFrameBattle(benchmark::State& state) {
    static PadScript pad;
    if (!load_power_on_script(state, ENGINE_SOURCE_DIR "/scripts/battle.pad", pad)) return;
    run_frames(state, true, static_cast<int>(state.range(0)), false, Play{&pad, BATTLE_SKIP_VBLANKS, BATTLE_FRAMES});
}

// `game --pad scripts/battle-rune.pad`'s rune cast: from the last CROSS
// (vertical blank 5,980, frame 3,080 of a `--frames` run) through the three
// seconds under the glare, with the cells' sparks, the rain and the
// damage reactions: the game's frames with the most particles.
constexpr uint32_t MAGIC_SKIP_VBLANKS = 5980;
constexpr int MAGIC_FRAMES = 180;

void BM_GameFrameMagic(benchmark::State& state) {
    static PadScript pad;
    if (!load_power_on_script(state, ENGINE_SOURCE_DIR "/scripts/battle-rune.pad", pad)) return;
    run_frames(state, true, static_cast<int>(state.range(0)), false, Play{&pad, MAGIC_SKIP_VBLANKS, MAGIC_FRAMES});
}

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

// First, so that a plain run gets the power-on boot for one worker.
BENCHMARK(BM_GameFrameNewGame)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFrameBattle)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFrameMagic)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KernelSwitch)->UseRealTime();
BENCHMARK(BM_MainLoopFrame)->Args({1, 1})->Args({1, 8})->Args({0, 1})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFrame)->Arg(1)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
