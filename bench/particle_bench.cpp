// Host cost of the effect system's per-frame work. BM_KeyEval: a 4-lane,
// 16-key smooth Bezier controller evaluated at 1,024 rising times, beside a
// linear blend of the same keys at the same times (segment walk and four
// lanes of lerp) timed in the same run, with the ratio as a counter
// (x_blend). BM_ParticleUpdate: one update of a particle work of 1,000
// world records fed by a square emitter (about 18 births a frame, life
// 0.9 s, no force fields) beside a memcpy of the particle table's bytes,
// with the ratio as a counter (x_memcpy). BM_SpriteRender: 1,000 particles of
// a 2D-animation sprite renderer (camera-facing quads of a two-part
// animation) drawn through the particle pass into the VIF packets, beside a
// memcpy of the 96-byte vertex records the pass sends, with the ratio as a
// counter (x_memcpy); both on the thread's CPU clock, with the packets of
// each draw played back (VIF1, the VU1 particle program, the GS) between
// draws, off the clock, except the first chain (x_memcpy) or none
// (x_memcpy_held) played back inside the draw. BM_ParticleUpdateForces: the
// same with gravity and air resistance (/1) or a turbulence of 4 octaves
// (/2) acting on the work. BM_SparkBatch: one batch of 88 textured sparks
// through the spark packet builder into a main-memory packet, beside a
// memcpy of the bytes it wrote, with the ratio as a counter (x_memcpy).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>

#include <cstring>
#include <vector>

#include "bench/bench_memcpy.h"
#include "bench/bench_start.h"
#include "platform/cdvd/cd_darfile.h"
#include "platform/ee/ee_addr.h"
#include "platform/pkt/libpkt.h"
#include "platform/gs/gs_draw.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_data_list.h"
#include "src/game/efct/efct_e_square.h"
#include "src/game/efct/efct_force.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_p_r_anim.h"
#include "src/game/efct/efct_p_r_spark.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_spad.h"
#include "src/sys/s_main.h"
#include "src/game/g_bezier.h"
#include "src/game/g_draw.h"
#include "src/game/g_particle.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_task.h"
#include "tools/lib/particle_builder.h"
#include "tools/lib/twodo_builder.h"
#include "zu/scene/zu_scene.h"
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

constexpr int PARTICLES = 1000;

// The update of the 1,000-record work with the force fields of ffTable
// (null: none) against the memcpy yardstick.
void ParticleUpdateRun(benchmark::State& state, EfctInitData** (*makeForces)()) {
    EeMemoryInit();
    zuInitHeap();
    EfctFrameWorkCreate();
    InitRand(1);
    static EfctBirthVelKey vel = {0, 0.0f, 2.0f, 0.5f, 20.0f};
    static EfctBirthPerKey per = {0, 0.0f, 1100.0f, 0.0f};
    static EfctBirthSizeKey size = {0, 0.0f, 1.0f, 0.2f};
    static EfctBirthRotateKey rot = {0, 0.0f, 0.0f, 90.0f, -30.0f, 30.0f};
    static EfctEmitterSizeKey square = {0, 0.0f, 4.0f, 4.0f};
    static EfctParticleData data{};
    data.pNumMax = PARTICLES;
    data.ageMax = 0.9f;
    data.mass = 1.0f;
    data.bVelKeysNum = data.bPerKeysNum = data.bSizeKeysNum = data.bRotateKeysNum = 1;
    data.bVelKey.set(&vel);
    data.bPerKey.set(&per);
    data.bSizeKey.set(&size);
    data.bRotateKey.set(&rot);
    data.version = 1;
    static EfctEmitterInitData emitter{};
    emitter.paramKeyNums = 1;
    emitter.paramKey.set(&square);
    emitter.version = 1;
    emitter.rotate.set(&efct_zero_vector);
    EfctParticleWork* w = EfctParticleWorkCreateAll(&data, &emitter, makeForces ? makeForces() : nullptr, nullptr);
    EfctParticleWorkStartAnim(w);
    const float dt = 1.0f / 60.0f;
    for (int f = 0; f < 120; f++) EfctParticleWorkUpdate(w, dt);   // to the steady count

    const size_t bytes = sizeof(EfctParticle) * PARTICLES;
    const double yard = BestMemcpy(w->particleTable, bytes);
    const auto start = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(EfctParticleWorkUpdate(w, dt));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double updates = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(updates * PARTICLES));
    state.counters["live"] = w->particleNum;
    state.counters["x_memcpy"] = seconds / updates / yard;
    EfctParticleWorkDestroy(w);
    EfctFrameWorkDestroy();
}

double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The sprite renderer's stored record: white, one animation key, scale 1.
mk::Bytes SpriteRecord() {
    mk::SpriteRenderDesc r;
    r.colors = {{0, 0.0f, 255, 255, 255, 255}};
    r.anims = {{0, 0.0f, 0, -1, 0.0f, 0.0f}};
    r.scales = {{0, 0.0f, 1024}};
    r.animName = "fx";
    return mk::BuildSpriteRenderRecord(r);
}

void BM_SpriteRender(benchmark::State& state) {
    std::string error;
    if (!BenchStartOnce(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Init();
    GsDrawSetEnabled(false);
    gDraw3DStart();
    constexpr u32 ENTRY = 9400;
    std::vector<unsigned char> dar;
    CdDarBuild({CdDarEntry{ENTRY, 0, mk::BuildTwoDo(mk::TwoDoSampleDesc(2, 3))}}, 0, dar, error);
    void* archive = EeHeapMemalign(64, dar.size());
    std::memcpy(archive, dar.data(), dar.size());
    DarAddSize(archive, static_cast<u_int>(dar.size()));
    EfctBasicControlWorkAddAnimData(DarDataAddress(ENTRY), "fx", static_cast<int>(ENTRY));
    const mk::Bytes record = mk::BuildParticleWorkRecord(mk::BuildParticleData(mk::ParticleSampleDesc(30, PARTICLES)),
                                                         mk::BuildEmitterRecord(mk::SquareEmitterDesc()),
                                                         SpriteRecord());
    void* stored = zuMalloc(static_cast<int>(record.size()));
    std::memcpy(stored, record.data(), record.size());
    EfctParticleWork* w = EfctParticleWorkCreateFromInitData(
        reinterpret_cast<EfctParticleWorkInitData*>(EfctParticleWorkInitDataUnserialize(stored, 0)));
    if (!w || !w->renderWork.renderFunc) {
        state.SkipWithError("sprite renderer set-up failed");
        return;
    }
    for (int i = 0; i < PARTICLES; i++) {
        EfctParticle* p = &w->particleTable[i];
        std::memset(static_cast<void*>(p), 0, sizeof *p);
        p->flag = PARTICLE_ALIVE | PARTICLE_RENDER | PARTICLE_UPDATE;
        p->fadeAlpha = 255;
        p->baseScale = 512;
        p->timer = static_cast<float>(i % 60) / 60.0f;
        p->pos = zuFVec{static_cast<float>(i % 40 - 20) * 5, static_cast<float>(i / 40 - 12) * 5, 100.0f, 1.0f};
        p->next = i + 1 < PARTICLES ? p + 1 : nullptr;
    }

    const size_t bytes = sizeof(PART_W) * PARTICLES;
    const double yard = BestMemcpy(bytes, ThreadSeconds);
    // The packets of each draw are played back between draws, off the clock:
    // the playback runs on the same host thread as the draw. With the task
    // queue paused, the first chain a draw queues still plays back at once,
    // inside the draw; the second draw of each iteration has the channel
    // held by an empty chain queued first, so all of its playback waits.
    alignas(16) static u_long128 end_chain = PkGifTag(7ul << 28, 0);
    double seconds = 0.0, held = 0.0;
    for (auto _ : state) {
        double start = ThreadSeconds();
        benchmark::DoNotOptimize(EfctParticleRenderWorkRender(&w->renderWork, nullptr, w->particleTable, PARTICLES));
        seconds += ThreadSeconds() - start;
        state.PauseTiming();
        TaskStart();
        TaskPause();
        TaskAddDmaSend(1, 1, &end_chain, 0);
        start = ThreadSeconds();
        benchmark::DoNotOptimize(EfctParticleRenderWorkRender(&w->renderWork, nullptr, w->particleTable, PARTICLES));
        held += ThreadSeconds() - start;
        TaskStart();
        TaskPause();
        state.ResumeTiming();
    }
    const double draws = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(draws * PARTICLES));
    state.counters["x_memcpy"] = seconds / draws / yard;
    state.counters["x_memcpy_held"] = held / draws / yard;
    EfctParticleWorkDestroy(w);
    zuFree(stored);
    DarDel(archive);
    GsDrawSetEnabled(true);
    Tini();
}

void BM_ParticleUpdate(benchmark::State& state) { ParticleUpdateRun(state, nullptr); }

// ---- with force fields ----

// A null-ended table of force nodes made usable in place (the blocks stay
// for the run).
EfctInitData** ForceTable(const std::vector<mk::ForceDesc>& forces) {
    EfctForceFieldAttachECW();
    EfctForceFieldAttachKinds();
    auto* table = static_cast<EePtr32<EfctInitData>*>(zuCalloc(static_cast<int>(forces.size() + 1), 4));
    for (size_t i = 0; i < forces.size(); i++) {
        const mk::Bytes node = mk::BuildForceFieldNode(forces[i]);
        void* p = zuMalloc(static_cast<int>(node.size()));
        std::memcpy(p, node.data(), node.size());
        table[i].set(EfctInitDataUnserialize(static_cast<EfctInitData*>(p), 0));
    }
    return reinterpret_cast<EfctInitData**>(table);
}

// Arg 1: gravity and air resistance; arg 2: turbulence of 4 octaves.
void BM_ParticleUpdateForces(benchmark::State& state) {
    if (state.range(0) == 1)
        ParticleUpdateRun(state, [] {
            return ForceTable({mk::GravityForce(-9.8f), mk::ForceOf(FF_AIR_RESIST, 0, {0.5f, 0.0f, 0.0f})});
        });
    else
        ParticleUpdateRun(state, [] { return ForceTable({mk::TurbulenceForce(1.0f, 0.5f, 4.0f)}); });
}

// ---- sparks ----

// One renderer batch: the builder's arguments for 88 sparks spread over the
// view, and the bytes one call writes.
struct SparkArgs {
    SparkArgs()
        : normal(EFCT_SPARK_BATCH), pos(EFCT_SPARK_BATCH), upperSheeta(EFCT_SPARK_BATCH, 1.2f),
          lowerSheeta(EFCT_SPARK_BATCH, 0.6f), upperH(EFCT_SPARK_BATCH, 40.0f), upperFStartH(EFCT_SPARK_BATCH, 30.0f),
          lowerH(EFCT_SPARK_BATCH, 4.0f), lowerFStartH(EFCT_SPARK_BATCH, 10.0f), sSheeta(EFCT_SPARK_BATCH),
          st(EFCT_SPARK_BATCH, zuFVec{0.0f, 0.0f, 1.0f, 1.0f}), rgba(EFCT_SPARK_BATCH, 0x80FFC080u),
          tag(EFCT_SPARK_BATCH, 0x1234) {
        for (int i = 0; i < EFCT_SPARK_BATCH; i++) {
            const float a = 0.07f * static_cast<float>(i);
            normal[static_cast<size_t>(i)] = {std::cos(a), std::sin(a), 0.2f, 0.0f};
            pos[static_cast<size_t>(i)] = {static_cast<float>(i % 11) * 50.0f - 250.0f,
                                           static_cast<float>(i / 11) * 40.0f - 160.0f, 1000.0f, 1.0f};
            sSheeta[static_cast<size_t>(i)] = 0.05f * static_cast<float>(i);
        }
    }
    std::vector<zuFVec> normal, pos;
    std::vector<float> upperSheeta, lowerSheeta, upperH, upperFStartH, lowerH, lowerFStartH, sSheeta;
    std::vector<zuFVec> st;
    std::vector<u32> rgba;
    std::vector<u64> tag;
};

// Per spark: its texture block and six strips of 44 quadwords.
constexpr size_t SPARK_PACKET_QWC = EFCT_SPARK_BATCH * (3 + 6 * 44) + 16;

size_t SparkBuild(EfctGifPacket* pk, u_long128* buffer, SparkArgs& a) {
    sceVif1PkInit(&pk->packet, buffer);
    pk->packet.pEnd = reinterpret_cast<u_int*>(buffer + SPARK_PACKET_QWC);
    pk->first = 1;
    EfctSparkPacketSetNew(pk, a.normal.data(), a.pos.data(), a.upperSheeta.data(), a.lowerSheeta.data(),
                          a.upperH.data(), a.upperFStartH.data(), a.lowerH.data(), a.lowerFStartH.data(),
                          a.sSheeta.data(), a.st.data(), a.rgba.data(), EFCT_SPARK_BATCH, a.tag.data(), 1);
    return static_cast<size_t>(reinterpret_cast<char*>(pk->packet.pCurrent) - reinterpret_cast<char*>(buffer));
}

void BM_SparkBatch(benchmark::State& state) {
    EeMemoryInit();
    zuInitHeap();
    static zuScene scene;
    zuInitSceneContext(&scene);
    zuSetSceneContext(&scene);
    zuSetCrtSize(640, 448);
    zuSetFoceClipSize(640, 448);
    zuSetWorldViewMatrix(&zu_unit_matrix);
    EfctSpadStackInit();
    std::vector<u_long128> buffer(SPARK_PACKET_QWC);
    EfctGifPacket pk{};
    SparkArgs args;
    const size_t bytes = SparkBuild(&pk, buffer.data(), args);
    if (pk.packet.overflow || bytes < 16 * EFCT_SPARK_BATCH) {
        state.SkipWithError("the sparks were not written");
        return;
    }
    const double yard = BestMemcpy(buffer.data(), bytes);
    const auto start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SparkBuild(&pk, buffer.data(), args));
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double calls = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(calls * EFCT_SPARK_BATCH));
    state.SetBytesProcessed(static_cast<int64_t>(calls * static_cast<double>(bytes)));
    state.counters["x_memcpy"] = seconds / calls / yard;
}

}  // namespace

BENCHMARK(BM_KeyEval);
BENCHMARK(BM_ParticleUpdate);
BENCHMARK(BM_SpriteRender);
BENCHMARK(BM_ParticleUpdateForces)->Arg(1)->Arg(2);
BENCHMARK(BM_SparkBatch);
