// The yardstick the packet and particle benchmarks report against (their
// x_memcpy counters): the best of 200 host copies of the bytes a case wrote
// or read, timed in the same run.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

inline double BenchSteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds of the fastest copy of `bytes` bytes from src, by the clock now()
// (seconds as a double).
template <class Now = double (*)()>
double BestMemcpy(const void* src, size_t bytes, Now now = BenchSteadySeconds) {
    std::vector<unsigned char> copy(bytes);
    double best = 1e9;
    for (int r = 0; r < 200; r++) {
        const double t0 = now();
        std::memcpy(copy.data(), src, bytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        best = std::min(best, now() - t0);
    }
    return best;
}

// The same for `bytes` bytes of a buffer of its own.
template <class Now = double (*)()>
double BestMemcpy(size_t bytes, Now now = BenchSteadySeconds) {
    const std::vector<unsigned char> src(bytes, 1);
    return BestMemcpy(src.data(), bytes, now);
}
