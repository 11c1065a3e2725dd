// Host cost of the effect packet kernels. BM_RotatingQuarteredSprites: 96
// view-turned quartered sprites (32 register writes each) per call, 20 calls
// per iteration into a main-memory packet, beside a memcpy of the bytes the
// calls wrote timed in the same run, with the ratio as a counter (x_memcpy).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_anim_render.h"
#include "src/game/efct/efct_spad.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr u32 SPRITES = 96;
constexpr int CALLS = 20;
// Per call: the set-up tag and, per sprite, the CLAMP_1 tag and the fan's tag.
constexpr size_t PACKET_QWC = CALLS * (5 + SPRITES * (3 + 34)) + 16;

using Clock = std::chrono::steady_clock;

struct Sprites {
    Sprites() : point(SPRITES), sheeta(SPRITES), diff(SPRITES), crop(SPRITES), st(SPRITES), rgba(SPRITES), tex(SPRITES) {
        for (u32 i = 0; i < SPRITES; i++) {
            point[i] = {static_cast<float>(i % 12) * 40.0f - 240.0f, static_cast<float>(i / 12) * 30.0f - 120.0f,
                        1000.0f, 1.0f};
            sheeta[i] = 0.07f * static_cast<float>(i);
            diff[i] = {0.0f, 0.0f, 24.0f, 24.0f};
            crop[i] = {0, 0, 63, 63};
            st[i] = {0.0f, 0.0f, 0.5f, 0.5f};
            rgba[i] = 0x80808080u;
            tex[i] = 0x1234;
        }
    }
    std::vector<zuFVec> point;
    std::vector<float> sheeta;
    std::vector<zuFVec> diff;
    std::vector<zuSVec> crop;
    std::vector<zuFVec> st;
    std::vector<u32> rgba;
    std::vector<u64> tex;
};

// The calls of one iteration; the bytes written.
size_t Build(EfctGifPacket* pk, u_long128* buffer, Sprites& s) {
    sceVif1PkInit(&pk->packet, buffer);
    pk->packet.pEnd = reinterpret_cast<u_int*>(buffer + PACKET_QWC);
    pk->first = 1;
    for (int c = 0; c < CALLS; c++)
        EfctViewZRotSpritePacketSet(pk, s.point.data(), s.sheeta.data(), s.diff.data(), s.crop.data(), s.st.data(),
                                    s.rgba.data(), SPRITES, 1, 1, 1, s.tex.data());
    return static_cast<size_t>(reinterpret_cast<char*>(pk->packet.pCurrent) - reinterpret_cast<char*>(buffer));
}

void BM_RotatingQuarteredSprites(benchmark::State& state) {
    EeMemoryInit();
    zuInitHeap();
    static zuScene scene;
    zuInitSceneContext(&scene);
    zuSetSceneContext(&scene);
    zuSetCrtSize(640, 448);
    zuSetFoceClipSize(640, 448);
    zuSetWorldViewMatrix(&zu_unit_matrix);
    EfctSpadStackInit();
    std::vector<u_long128> buffer(PACKET_QWC), copy(PACKET_QWC);
    EfctGifPacket pk{};
    Sprites s;
    const size_t bytes = Build(&pk, buffer.data(), s);
    if (pk.packet.overflow) {
        state.SkipWithError("the packet outgrew its buffer");
        return;
    }
    double host = 1e9;
    for (int r = 0; r < 200; r++) {
        const auto t0 = Clock::now();
        std::memcpy(copy.data(), buffer.data(), bytes);
        benchmark::ClobberMemory();
        host = std::min(host, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    const auto start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Build(&pk, buffer.data(), s));
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double iterations = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(iterations * CALLS * SPRITES));
    state.SetBytesProcessed(static_cast<int64_t>(iterations * static_cast<double>(bytes)));
    state.counters["x_memcpy"] = seconds / iterations / host;
}

}  // namespace

BENCHMARK(BM_RotatingQuarteredSprites);
