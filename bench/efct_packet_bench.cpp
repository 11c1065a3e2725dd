// Host cost of the effect packet kernels. BM_RotatingQuarteredSprites: 96
// view-turned quartered sprites (32 register writes each) per call, 20 calls
// per iteration into a main-memory packet, beside a memcpy of the bytes the
// calls wrote timed in the same run, with the ratio as a counter (x_memcpy).
// BM_NewPlainRings / BM_OldPlainRings: 16 sonic boom rings of 32 by 4
// segments per call, the same way beside a memcpy of their output.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/bench_memcpy.h"
#include "bench/bench_start.h"
#include "platform/dma/libdma.h"
#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_draw.h"
#include "src/game/efct/efct_basic_anim_render.h"
#include "src/game/efct/efct_basic_sonic_render.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_p_r_ostrale.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_spad.h"
#include "src/game/efct/efct_thunder.h"
#include "src/game/efct/scispoly.h"
#include "src/game/g_draw.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_main.h"
#include "src/sys/s_task.h"
#include "tools/lib/efct_render_builder.h"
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

// The scene every case draws in: 640 x 448, world space as view space.
void SetUpScene() {
    EeMemoryInit();
    zuInitHeap();
    static zuScene scene;
    zuInitSceneContext(&scene);
    zuSetSceneContext(&scene);
    zuSetCrtSize(640, 448);
    zuSetFoceClipSize(640, 448);
    zuSetWorldViewMatrix(&zu_unit_matrix);
    EfctSpadStackInit();
}

// Times build() against the best of 200 copies of the bytes it wrote, with
// the ratio as the counter x_memcpy; items per iteration as given.
template <class Build>
void RunAgainstMemcpy(benchmark::State& state, std::vector<u_long128>& buffer, size_t bytes, double items,
                      Build build) {
    const double host = BestMemcpy(buffer.data(), bytes);
    const auto start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(build());
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double iterations = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(iterations * items));
    state.SetBytesProcessed(static_cast<int64_t>(iterations * static_cast<double>(bytes)));
    state.counters["x_memcpy"] = seconds / iterations / host;
}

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
    SetUpScene();
    std::vector<u_long128> buffer(PACKET_QWC);
    EfctGifPacket pk{};
    Sprites s;
    const size_t bytes = Build(&pk, buffer.data(), s);
    if (pk.packet.overflow) {
        state.SkipWithError("the packet outgrew its buffer");
        return;
    }
    RunAgainstMemcpy(state, buffer, bytes, CALLS * SPRITES, [&] { return Build(&pk, buffer.data(), s); });
}

// ---- sonic boom rings ---------------------------------------------------------

constexpr u32 RINGS = 16;
constexpr int RING_W = 32, RING_H = 4;
// The old form's count, the larger of the two.
constexpr size_t RING_PACKET_QWC = 3 + RINGS * (4 + RING_H * (3 + 8 * (RING_W + 1))) + 16;

struct Rings {
    Rings()
        : pos(RINGS), mats(RINGS, zu_unit_matrix), axis(RINGS, zuFVec{0.0f, 1.0f, 0.0f, 0.0f}), upperR(RINGS, 120.0f),
          lowerR(RINGS, 100.0f), upperH(RINGS, 20.0f), lowerH(RINGS, 0.0f), sSheeta(RINGS), st(RINGS), crop(RINGS),
          rgba(RINGS, 0x80808080u), tex(RINGS, 0x1234) {
        for (u32 i = 0; i < RINGS; i++) {
            pos[i] = {static_cast<float>(i % 4) * 300.0f - 450.0f, static_cast<float>(i / 4) * 150.0f - 225.0f,
                      2000.0f, 1.0f};
            sSheeta[i] = 0.1f * static_cast<float>(i);
            st[i] = {0.0f, 0.0f, 1.0f, 1.0f};
            crop[i] = {0, 0, 63, 63};
            normal.push_back(&axis[i]);
        }
    }
    std::vector<zuFVec> pos;
    std::vector<zuMat> mats;
    std::vector<zuFVec> axis;
    std::vector<zuFVec*> normal;
    std::vector<float> upperR, lowerR, upperH, lowerH, sSheeta;
    std::vector<zuFVec> st;
    std::vector<zuSVec> crop;
    std::vector<u32> rgba;
    std::vector<u64> tex;
};

size_t BuildRings(EfctGifPacket* pk, u_long128* buffer, Rings& r, bool newForm) {
    sceVif1PkInit(&pk->packet, buffer);
    pk->packet.pEnd = reinterpret_cast<u_int*>(buffer + RING_PACKET_QWC);
    pk->first = 1;
    if (newForm)
        EfctSonicBoomPacketSetNew(pk, r.mats.data(), r.pos.data(), r.upperR.data(), r.lowerR.data(), r.upperH.data(),
                                  r.lowerH.data(), r.sSheeta.data(), r.st.data(), r.crop.data(), r.rgba.data(), RINGS,
                                  RING_W, RING_H, r.tex.data(), 1, 1, 1, 0, 1, 1, nullptr);
    else
        EfctSonicBoomPacketSet(pk, r.normal.data(), r.pos.data(), r.upperR.data(), r.lowerR.data(), r.upperH.data(),
                               r.lowerH.data(), r.sSheeta.data(), r.st.data(), r.crop.data(), r.rgba.data(), RINGS,
                               RING_W, RING_H, r.tex.data(), 1, 1, 1, 1, 1, nullptr);
    return static_cast<size_t>(reinterpret_cast<char*>(pk->packet.pCurrent) - reinterpret_cast<char*>(buffer));
}

// The New form writes into a main-memory packet here: the kernel's own cost,
// without the scratchpad's half moves.
void RunRings(benchmark::State& state, bool newForm) {
    SetUpScene();
    EfctBasicSonicRenderInit();
    zuMat guard;
    EfctKernelGuardMatrix(&guard, zuGetViewClipMatrix());
    zuMat24 c24 = {};
    c24.d[0][0] = guard.m[0][0];
    c24.d[0][1] = guard.m[1][1];
    c24.d[0][2] = guard.m[2][2];
    c24.d[0][3] = 1.0f;
    c24.d[1][2] = guard.m[3][2];
    EfctVuLoadBatch(zuGetWorldViewMatrix(), zuGetViewScreenMatrix24(), &c24);
    std::vector<u_long128> buffer(RING_PACKET_QWC);
    EfctGifPacket pk{};
    Rings r;
    const size_t bytes = BuildRings(&pk, buffer.data(), r, newForm);
    if (pk.packet.overflow || bytes < 16 * RINGS) {
        state.SkipWithError("the rings were not written");
        return;
    }
    RunAgainstMemcpy(state, buffer, bytes, RINGS, [&] { return BuildRings(&pk, buffer.data(), r, newForm); });
}

void BM_NewPlainRings(benchmark::State& state) { RunRings(state, true); }
void BM_OldPlainRings(benchmark::State& state) { RunRings(state, false); }

}  // namespace

BENCHMARK(BM_RotatingQuarteredSprites);
BENCHMARK(BM_NewPlainRings);
BENCHMARK(BM_OldPlainRings);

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
    std::vector<u_long128> buffer(SCIS_PACKET_QWC);
    sceVif1Packet pk{};
    const ScisQuads s;
    const size_t bytes = BuildScissored(&pk, buffer.data(), s);
    if (pk.overflow) {
        state.SkipWithError("the packet outgrew its buffer");
        return;
    }
    RunAgainstMemcpy(state, buffer, bytes, SCIS_QUADS, [&] { return BuildScissored(&pk, buffer.data(), s); });
}

}  // namespace

BENCHMARK(BM_ScissoredQuads);

// ---- Trails, bolts and their generation ---------------------------------------
// BM_TrailParticles: render type 13 over 64 particles whose second-form
// ribbons hold 6 points, per frame every particle updated (a new point), the
// ribbons drawn (into shared packets, sent) and the task queue
// drained, beside a memcpy of the bytes the frame sent (read from the DMA
// log), with the buffer-pool bytes the frame took as a second counter.
// BM_LightningBolts: 32 bolts of 24 segments drawn (one scratchpad packet
// each, sent), beside a memcpy of the bytes sent; the queue is drained off
// the clock. BM_LightningGeneration: the same 32 bolts generated and
// destroyed, beside zuMalloc and zuFree of the same blocks. Wall clock: run
// pinned to one core, the task thread's playback is part of the frame.
namespace {

constexpr int TRAILS = 64;
constexpr int BOLTS = 32;
constexpr int BOLT_NODES = 25;

// The system up, drawing and the GS record off, the world 300 units in
// front of the camera; false (skipped) when it cannot start.
bool StartDrawing(benchmark::State& state) {
    std::string error;
    if (!BenchStartOnce(error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    Init();
    GsDrawSetEnabled(false);
    GsRecordSetEnabled(false);
    gDraw3DStart();
    zuMat wv = zu_unit_matrix;
    wv.m[3][2] = 300.0f;
    zuSetWorldViewMatrix(&wv);
    return true;
}

void StopDrawing() {
    GsRecordSetEnabled(true);
    GsDrawSetEnabled(true);
    Tini();
}

// Bytes the VIF1 channel read in `frame` (tags and data), and the pool bytes
// of the packets it sent.
struct FrameBytes {
    size_t sent = 0, pool = 0;
};
template <class Frame>
FrameBytes MeasureFrame(Frame frame) {
    EeDmaLogEnable(true);
    frame();
    FrameBytes b;
    uint32_t send = ~0u;
    for (const EeDmaLogEntry& e : EeDmaLog()) {
        if (e.channel != 1) continue;
        b.sent += 16 * (e.qwc + (e.kind == DMA_LOG_TAG ? 1u : 0u));
        if (e.send != send && e.kind == DMA_LOG_TAG) b.pool += static_cast<size_t>(BufBlockRest(EePtr(e.tag_addr)));
        send = e.send;
    }
    EeDmaLogEnable(false);
    return b;
}

void BM_TrailParticles(benchmark::State& state) {
    if (!StartDrawing(state)) return;
    const mk::Bytes record = mk::BuildPOstraleInitData(mk::POstraleSampleDesc());
    auto* bin = static_cast<char*>(zuCalloc(1, static_cast<int>(record.size() + 16)));
    std::memcpy(bin + 16, record.data(), record.size());
    EfctBasicUnserializeSetSpan(bin, static_cast<u32>(record.size() + 16));
    auto* rinit = static_cast<EfctParticleRenderInitData*>(zuCalloc(1, sizeof(EfctParticleRenderInitData)));
    rinit->type = EFCT_P_OSTRALE;
    rinit->renderInitData.set(EfctPOstraleUnserialize(16, bin, 0));
    EfctBasicUnserializeSetSpan(nullptr, 0);
    EfctFrame frame;
    EfctFrameInit(&frame);
    EfctParticleRenderWork rw{};
    EfctParticleRenderWorkInit(&rw, rinit, &frame, TRAILS);
    std::vector<EfctParticle> p(TRAILS);
    std::memset(static_cast<void*>(p.data()), 0, sizeof(EfctParticle) * TRAILS);
    for (int i = 0; i < TRAILS; i++) {
        p[i].id = static_cast<u16>(i);
        p[i].baseScale = 512;
        p[i].fadeAlpha = 0x80;
        p[i].next = i + 1 < TRAILS ? &p[i + 1] : nullptr;
        EfctParticleRenderInitParticle(&rw, &p[i]);
    }
    float t = 0.0f;
    auto one = [&] {
        t += 1.0f / 60.0f;
        for (int i = 0; i < TRAILS; i++) {
            const float a = t * 4.0f + 0.1f * static_cast<float>(i);
            p[i].pos = zuFVec{static_cast<float>(i % 8) * 30.0f - 105.0f + 10.0f * std::cos(a),
                              static_cast<float>(i / 8) * 25.0f - 90.0f + 10.0f * std::sin(a),
                              5.0f * std::sin(a * 0.5f), 1.0f};
            EfctParticleRenderUpdateParticle(&rw, &p[i], 1.0f / 60.0f);
        }
        // As in a game frame the task thread runs while the frame is drawn.
        TaskStart();
        EfctParticleRenderWorkRender(&rw, nullptr, p.data(), TRAILS);
        TaskPause();
    };
    for (int f = 0; f < 8; f++) one();   // every ribbon at its 6 points
    const FrameBytes bytes = MeasureFrame(one);
    const double yard = BestMemcpy(bytes.sent);
    const auto start = Clock::now();
    for (auto _ : state) one();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double frames = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(frames * TRAILS));
    state.counters["x_memcpy"] = seconds / frames / yard;
    state.counters["sent_bytes"] = static_cast<double>(bytes.sent);
    state.counters["pool_bytes"] = static_cast<double>(bytes.pool);
    EfctParticleRenderWorkDestroy(&rw);
    EfctFrameClear(&frame);
    zuFree(rinit);
    zuFree(bin);
    StopDrawing();
}

// The 32 bolts: one unbranched polyline of 25 nodes each, 100 units long.
struct Bolts {
    Bolts() : init(static_cast<EfctThunderInitData*>(zuCalloc(1, sizeof(EfctThunderInitData)))) {
        *init = mk::ThunderSampleData();
        init->level = 0;
        init->nodeMinNums = init->nodeMaxNums = BOLT_NODES;
    }
    ~Bolts() {
        Destroy();
        zuFree(init);
    }
    void Create() {
        InitRand(1);
        for (int i = 0; i < BOLTS; i++) {
            zuFVec start = {static_cast<float>(i % 8) * 30.0f - 105.0f, static_cast<float>(i / 8) * 50.0f - 100.0f,
                            0.0f, 1.0f};
            zuFVec end = {start.x + 10.0f, start.y + 100.0f, 0.0f, 1.0f};
            work[i] = EfctThunderWorkCreate(&start, &end, init, nullptr, 1, 1.0f);
        }
    }
    void Destroy() {
        for (EfctThunderWork*& w : work) {
            EfctThunderWorkDestroy(w);
            w = nullptr;
        }
    }
    EfctThunderInitData* init;
    EfctThunderWork* work[BOLTS] = {};
};

void BM_LightningBolts(benchmark::State& state) {
    if (!StartDrawing(state)) return;
    {
        Bolts b;
        b.Create();
        auto draw = [&] {
            for (EfctThunderWork* w : b.work) EfctThunderDisp1(w, 0x80C0E0FFu, 0, nullptr, nullptr, 1, 0, 1, 0);
        };
        const FrameBytes bytes = MeasureFrame([&] {
            draw();
            TaskStart();
            TaskPause();
        });
        const double yard = BestMemcpy(bytes.sent);
        double seconds = 0.0;
        for (auto _ : state) {
            const auto t0 = Clock::now();
            draw();
            seconds += std::chrono::duration<double>(Clock::now() - t0).count();
            state.PauseTiming();
            TaskStart();
            TaskPause();
            state.ResumeTiming();
        }
        const double draws = static_cast<double>(state.iterations());
        state.SetItemsProcessed(static_cast<int64_t>(draws * BOLTS * (BOLT_NODES - 1)));
        state.counters["x_memcpy"] = seconds / draws / yard;
        state.counters["sent_bytes"] = static_cast<double>(bytes.sent);
    }
    StopDrawing();
}

void BM_LightningGeneration(benchmark::State& state) {
    EeMemoryInit();
    zuInitHeap();
    EfctSpadStackInit();
    Bolts b;
    // The yardstick: the blocks one bolt's work holds, taken and given back.
    const int sizes[3] = {static_cast<int>(sizeof(EfctThunderWork)), static_cast<int>(sizeof(EfctThunder)),
                          static_cast<int>(sizeof(EfctThunderNode)) * BOLT_NODES};
    double yard = 1e9;
    for (int r = 0; r < 200; r++) {
        void* blocks[BOLTS * 3];
        const auto t0 = Clock::now();
        for (int i = 0; i < BOLTS * 3; i++) blocks[i] = zuMalloc(sizes[i % 3]);
        benchmark::DoNotOptimize(blocks);
        for (void* q : blocks) zuFree(q);
        yard = std::min(yard, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    const auto start = Clock::now();
    for (auto _ : state) {
        b.Create();
        benchmark::DoNotOptimize(b.work[0]);
        b.Destroy();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double runs = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(runs * BOLTS));
    state.counters["x_malloc"] = seconds / runs / yard;
}

}  // namespace

BENCHMARK(BM_TrailParticles);
BENCHMARK(BM_LightningBolts);
BENCHMARK(BM_LightningGeneration);
