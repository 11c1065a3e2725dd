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
#include "src/game/efct/scispoly.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr u32 SPRITES = 96;
constexpr int CALLS = 20;
// Per call: the set-up tag and, per sprite, the CLAMP_1 tag and the fan's tag.
constexpr size_t PACKET_QWC = CALLS * (5 + SPRITES * (3 + 34)) + 16;

using Clock = std::chrono::steady_clock;

// Times build() over the benchmark's iterations beside the fastest of 200
// memcpys of the `bytes` it writes, timed in the same run; the ratio is the
// counter x_memcpy.
template <class Build>
void TimeAgainstMemcpy(benchmark::State& state, Build build, const void* src, void* dst, size_t bytes,
                       int64_t itemsPerIteration) {
    double host = 1e9;
    for (int r = 0; r < 200; r++) {
        const auto t0 = Clock::now();
        std::memcpy(dst, src, bytes);
        benchmark::ClobberMemory();
        host = std::min(host, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    const auto start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(build());
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double iterations = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(iterations * static_cast<double>(itemsPerIteration)));
    state.SetBytesProcessed(static_cast<int64_t>(iterations * static_cast<double>(bytes)));
    state.counters["x_memcpy"] = seconds / iterations / host;
}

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
    TimeAgainstMemcpy(state, [&] { return Build(&pk, buffer.data(), s); }, buffer.data(), copy.data(), bytes,
                      CALLS * SPRITES);
}

}  // namespace

BENCHMARK(BM_RotatingQuarteredSprites);

// ---- BM_ScissoredQuads: 1,000 quads on the clipped path, every other one
// crossing the plane x = +w, beside a memcpy of the bytes written.
namespace {

constexpr int SCIS_QUADS = 1000;
// Per quad: the DMA tag and DIRECT code, the GIF tag, five vertices of three
// quadwords at most.
constexpr size_t SCIS_PACKET_QWC = SCIS_QUADS * (2 + 5 * 3) + 16;

struct ScisQuads {
    ScisQuads() : nodes(SCIS_QUADS * 4) {
        sm.m[0][0] = sm.m[1][1] = 100.0f;
        sm.m[2][2] = 1000.0f;
        sm.m[3][0] = sm.m[3][1] = 2048.0f;
        sm.m[3][2] = 5000.0f;
        sm.m[3][3] = 1.0f;
        for (int q = 0; q < SCIS_QUADS; q++) {
            // Odd quads straddle x = 1, even ones lie inside.
            const float x = (q & 1) ? 0.95f : -0.5f + 0.001f * static_cast<float>(q % 500);
            const float y = -0.9f + 0.0017f * static_cast<float>(q);
            const float corner[4][2] = {{0.0f, 0.0f}, {0.1f, 0.0f}, {0.1f, 0.1f}, {0.0f, 0.1f}};
            for (int c = 0; c < 4; c++)
                nodes[q * 4 + c] = ScisNode{{x + corner[c][0], y + corner[c][1], 0.2f, 1.0f},
                                            {128.0f, 64.0f, 32.0f, 128.0f},
                                            {corner[c][0] * 10.0f, corner[c][1] * 10.0f, 1.0f, 0.0f}};
        }
    }
    std::vector<ScisNode> nodes;
    zuMat sm{};
};

size_t BuildScissored(sceVif1Packet* pk, u_long128* buffer, const ScisQuads& s) {
    sceVif1PkInit(pk, buffer);
    pk->pEnd = reinterpret_cast<u_int*>(buffer + SCIS_PACKET_QWC);
    ScisPolySPRWorkPushEfctSPad();
    for (int q = 0; q < SCIS_QUADS; q++)
        ScisPolyMakePacket(pk, &s.nodes[q * 4], 4, &zu_unit_matrix, &s.sm, 0x48, 1);
    ScisPolySPRWorkPopEfctSPad();
    return static_cast<size_t>(reinterpret_cast<char*>(pk->pCurrent) - reinterpret_cast<char*>(buffer));
}

void BM_ScissoredQuads(benchmark::State& state) {
    EeMemoryInit();
    zuInitHeap();
    EfctSpadStackInit();
    ScisPolyInit();
    std::vector<u_long128> buffer(SCIS_PACKET_QWC), copy(SCIS_PACKET_QWC);
    sceVif1Packet pk{};
    const ScisQuads s;
    const size_t bytes = BuildScissored(&pk, buffer.data(), s);
    if (pk.overflow) {
        state.SkipWithError("the packet outgrew its buffer");
        return;
    }
    TimeAgainstMemcpy(state, [&] { return BuildScissored(&pk, buffer.data(), s); }, buffer.data(), copy.data(),
                      bytes, SCIS_QUADS);
}

}  // namespace

BENCHMARK(BM_ScissoredQuads);
