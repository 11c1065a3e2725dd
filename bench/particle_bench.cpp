// Host cost of the effect system's per-frame work. BM_KeyEval: a 4-lane,
// 16-key smooth Bezier controller evaluated at 1,024 rising times, beside a
// linear blend of the same keys at the same times (segment walk and four
// lanes of lerp) timed in the same run, with the ratio as a counter
// (x_blend).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "platform/ee/ee_addr.h"
#include "src/game/g_bezier.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int KEYS = 16;
constexpr int LANES = 4;
constexpr int SAMPLES = 1024;

using Clock = std::chrono::steady_clock;

gKeyControl* MakeKeys() {
    gKeyControl* k = gKeyControlCreate(KEYS, LANES);
    for (int i = 0; i < KEYS; i++) {
        gKeyControlSetKeyTime(k, i, 0.25f * static_cast<float>(i) + 0.01f * static_cast<float>(i % 3));
        for (int e = 0; e < LANES; e++)
            gKeyControlSetKeyValue(k, i, e, std::sin(static_cast<float>(i * (e + 1))) * 10.0f);
        gKeyControlSetKeyInTanType(k, i, G_TAN_SMOOTH);
        gKeyControlSetKeyOutTanType(k, i, G_TAN_SMOOTH);
    }
    gKeyControlUpdateKeyTable(k);
    return k;
}

// The yardstick: the same keys blended linearly at the same rising times.
float Blend(const gKeyReal4* keys, const float* times, float* out) {
    float sum = 0.0f;
    int s = 0;
    for (int i = 0; i < SAMPLES; i++) {
        const float t = times[i];
        while (s < KEYS - 2 && t > keys[s + 1].time) s++;
        const gKeyReal4& a = keys[s];
        const gKeyReal4& b = keys[s + 1];
        const float u = (t - a.time) / (b.time - a.time);
        for (int e = 0; e < LANES; e++) out[e] = a.values[e] + (b.values[e] - a.values[e]) * u;
        sum += out[0];
    }
    return sum;
}

float Evaluate(gKeyControl* k, const float* times, float* out) {
    float sum = 0.0f;
    for (int i = 0; i < SAMPLES; i++) {
        gKeyControlGetKeyValue(k, out, times[i]);
        sum += out[0];
    }
    return sum;
}

void BM_KeyEval(benchmark::State& state) {
    EeMemoryInit();
    zuInitHeap();
    gKeyControl* k = MakeKeys();
    float times[SAMPLES];
    const float end = gKeyControlGetMaxKeyTime(k);
    for (int i = 0; i < SAMPLES; i++) times[i] = end * static_cast<float>(i) / SAMPLES;
    alignas(16) float out[LANES];
    double blend = 1e9;
    for (int r = 0; r < 200; r++) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(Blend(k->keyTable, times, out));
        blend = std::min(blend, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    const auto start = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(Evaluate(k, times, out));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double batches = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(batches * SAMPLES));
    state.counters["x_blend"] = seconds / batches / blend;
    gKeyControlDestroy(k);
}

}  // namespace

BENCHMARK(BM_KeyEval);
