// The benchmark frames' characters: a model of nine textured VU1 quads in a
// 3 x 3 grid, copied into the engine heap, and `n` characters of it spread
// over the view in the character class; the timed frames and their counters.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_start.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_regs.h"
#include "src/game/g_draw.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_main.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_task.h"
#include "zu/graph/zu_graphic.h"
#include "tools/lib/model_builder.h"
#include "zu/sys/zu_memory.h"

// The system started and Init run for a drawn benchmark: GS drawing on or off
// by the benchmark's argument, frames not waiting on the host clock, the 3D
// pass started. False (the benchmark skipped) when the system cannot start.
inline bool BenchStartDrawing(benchmark::State& state) {
    std::string error;
    if (!BenchStartOnce(error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    Init();
    GsDrawSetEnabled(state.range(0) != 0);
    SetNoWaitDisableBy(0, 1);
    gDraw3DStart();
    return true;
}

inline std::vector<u8> BenchNineQuadModelBytes() {
    mk::ModelDesc d = mk::QuadModel();
    d.vu1_parts.clear();
    for (int i = 0; i < 9; i++) {
        mk::PartDesc q = mk::Quad(6, 0, 0);
        for (auto& n : q.nodes) {
            n.x += (i % 3 - 1) * 12 * 16;
            n.y += (i / 3 - 1) * 12 * 16;
        }
        q.has_bound = false;
        d.vu1_parts.push_back(q);
    }
    return mk::BuildModel(d);
}

inline void* BenchNineQuadModel() {
    std::vector<u8> b = BenchNineQuadModelBytes();
    void* p = zuMalloc(static_cast<int>(b.size()));
    std::memcpy(p, b.data(), b.size());
    return p;
}

inline std::vector<SubCharacter*> BenchCharacters(void* model, int n) {
    std::vector<SubCharacter*> charas;
    for (int i = 0; i < n; i++) {
        SubCharacter* s = SCCreateCharacter(0x6000, model, nullptr);
        if (!s) break;
        SCSetPosXYZ(s, static_cast<float>(i % 6 - 3) * 60, static_cast<float>(i / 6 - 2) * 50, static_cast<float>(i % 4) * 20);
        SCUpdate(s);
        charas.push_back(s);
    }
    return charas;
}

// `frames` frames through gDrawAll and the swap per iteration (each after
// `update`, the game's own per-frame work, when given), then the counters of
// the runs.
inline void BenchDrawFrames(benchmark::State& state, int frames, size_t characters, void (*update)() = nullptr) {
    std::chrono::duration<double, std::milli> wall{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; f++) {
            if (update) update();
            TaskStart();
            gDrawAll();
            zuGraphicSwapDoubleBuffer();
            zuGraphicWaitVSync();
            TaskPause();
        }
        wall += std::chrono::steady_clock::now() - start;
    }
    state.SetItemsProcessed(state.iterations() * frames);
    // Milliseconds per frame on the wall clock (GS band workers are other threads).
    if (state.iterations() > 0)
        state.counters["ms_per_frame"] = wall.count() / static_cast<double>(state.iterations() * frames);
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * frames), benchmark::Counter::kIsRate);
    state.counters["characters"] = static_cast<double>(characters);
    state.counters["gs_prims"] = static_cast<double>(GsRecordLast().prims.size());
}
