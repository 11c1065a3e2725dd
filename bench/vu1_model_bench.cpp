// Host cost of the VU1 model program: a 3,000-vertex skinned model (blended
// two-bone nodes in parts of 88 vertices) unpacked into VU1 memory by VIF1,
// skinned, lit with a Lambert finish and drawn with back-face culling into
// the GS record, with the game's drawing environment (640 x 448 PSMCT32
// frame, Z24 with GEQUAL, alpha test, blending, a PSMCT32 texture). Counters:
// vertices per second and the time of one frame of 50 such models (drawing
// off: the VU1 path and the record), and the time to rasterise one recorded
// frame of that scene. The hash counters fingerprint the record and the
// pixels, so a change of arithmetic shows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_regs.h"
#include "platform/vif/vif.h"
#include "src/sys/s_model_mpg1.h"

namespace {

constexpr int kModelVertices = 3000;
constexpr int kPartNodes = 88;
constexpr int kParts = (kModelVertices + kPartNodes - 1) / kPartNodes;
constexpr uint32_t kNodesTop = 4;
constexpr uint32_t kNodesEnd = kNodesTop + 4 * kPartNodes;
constexpr uint32_t kStripTop = kNodesEnd + 4;
constexpr uint32_t kStripQw = kPartNodes / 4;
constexpr uint32_t kMats = kStripTop + kStripQw;   // two matrices
constexpr uint32_t kImageQw = kMats + 8;

// Each part is a patch of 10 x 4 quads (strips of 22 vertices zig-zagging
// between two rows); a model is 5 x 7 parts, about 100 x 140 pixels, and the
// 50 models sit on a 10 x 5 grid over the screen, overlapping their
// neighbours. Units are view units: 1.25 pixels at the models' depth.
constexpr float kDx = 1.6f, kDy = 4.0f;
constexpr float kPartW = 10 * kDx, kPartH = 4 * kDy;

// One part's VIF1 stream: the part image by UNPACK, the parameter block,
// and the routine calls. The two matrices' translations are rewritten per
// model and part.
struct Stream {
    alignas(16) uint32_t w[4 * (kImageQw + 64)];
    size_t words;
    size_t t0, t1;   // word offsets of the matrices' translation rows
};
Stream streams[kParts];

void put(uint32_t* q, uint32_t a, uint32_t b, uint32_t c, uint32_t d) { q[0] = a, q[1] = b, q[2] = c, q[3] = d; }
void putf(uint32_t* q, float a, float b, float c, float d) {
    float f[4] = {a, b, c, d};
    std::memcpy(q, f, 16);
}

void build_stream(Stream& out) {
    std::vector<uint32_t> img(4 * kImageQw, 0);
    uint32_t* q = img.data();
    put(q, 1, 0, kNodesTop, kNodesEnd);
    put(q + 4, 0, 0, kStripTop, kStripTop + kStripQw);
    put(q + 8, kPartNodes, 2, kNodesTop, kNodesEnd);
    put(q + 12, kMats, kMats + 4, 0, 0);
    for (int i = 0; i < kPartNodes; i++) {
        uint32_t* n = q + 4 * (kNodesTop + 4 * i);
        int j = i % 22, k = i / 22;
        float x = static_cast<float>(j >> 1) * kDx, y = static_cast<float>(k + 1 - (j & 1)) * kDy;
        put(n, static_cast<uint32_t>(static_cast<int>(x * 16)), static_cast<uint32_t>(static_cast<int>(y * 16)), 0, 0);
        put(n + 4, 0, 0, static_cast<uint32_t>(-4096), 0);
        put(n + 8, 3072, 1024, 0, 0);
        put(n + 12, static_cast<uint32_t>((j >> 1) * 409), static_cast<uint32_t>((k + 1 - (j & 1)) * 1024), 0, 0);
    }
    uint32_t* s = q + 4 * kStripTop;
    for (int i = 0; i < kPartNodes; i++) s[i] = (kNodesTop + 4 * i) | (i % 22 < 2 ? 0x8000u : 0);
    float m0[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 400, 400};
    float m1[16] = {0.99f, 0.02f, 0, 0, -0.02f, 0.99f, 0, 0, 0, 0, 1, 1, 0.2f, 0, 400, 400};
    std::memcpy(q + 4 * kMats, m0, 64);
    std::memcpy(q + 4 * (kMats + 4), m1, 64);

    std::vector<uint32_t> w = {0x03000000u, 0x02000000u, 0x01000101u};
    for (uint32_t at = 0; at < kImageQw; at += 128) {
        uint32_t n = kImageQw - at < 128 ? kImageQw - at : 128;
        w.push_back(0x6c008000u | (n << 16) | at);
        if (kMats + 3 >= at && kMats + 3 < at + n) out.t0 = w.size() + 4 * (kMats + 3 - at);
        if (kMats + 7 >= at && kMats + 7 < at + n) out.t1 = w.size() + 4 * (kMats + 7 - at);
        w.insert(w.end(), img.begin() + 4 * at, img.begin() + 4 * (at + n));
    }
    // Parameter block 0x1E0: part colour; skin.
    w.insert(w.end(), {0x040001e0u, 0x6c0101e0u});
    uint32_t c[4];
    putf(c, 0, 0, 0, 0);
    w.insert(w.end(), c, c + 4);
    w.push_back(0x14000000u | MODEL_MPG1_SKEL);
    // Lambert finish at 0x3E0: one light, diffuse, ambient, alpha.
    w.insert(w.end(), {0x040003e0u, 0x6c0b03e0u});
    float lf[44] = {0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0.2f, 0.2f, 0.2f, 0,
                    100, 90, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                    1, 1, 1, 0, 20, 20, 20, 0, 1, 128, 0, 0};
    uint32_t lw[44];
    std::memcpy(lw, lf, sizeof lf);
    w.insert(w.end(), lw, lw + 44);
    w.push_back(0x14000000u | MODEL_MPG1_LFINISH);
    // Draw template at 0x1E0 and the culling draw.
    uint64_t t[6] = {0x3000000000008004ull, 0x412, (0x7cull << 47) | (1ull << 46) | 0x8000u | 1ull | (1ull << 60),
                     0xe, 0, 0x3d};
    w.insert(w.end(), {0x040001e0u, 0x6c0301e0u});
    uint32_t tw[12];
    std::memcpy(tw, t, sizeof t);
    w.insert(w.end(), tw, tw + 12);
    w.push_back(0x14000000u | MODEL_MPG1_DRAW1);
    while (w.size() % 4) w.push_back(0);
    std::memcpy(out.w, w.data(), w.size() * 4);
    out.words = w.size();
}

// Places part p of model m.
void place(Stream& s, int m, int p) {
    float mx = (static_cast<float>(m % 10) * 64 - 288) / 1.25f, my = (static_cast<float>(m / 10) * 90 - 180) / 1.25f;
    float x = mx - 2.5f * kPartW + static_cast<float>(p % 5) * kPartW;
    float y = my - 3.5f * kPartH + static_cast<float>(p / 5) * kPartH;
    float t0[2] = {x, y}, t1[2] = {x + 0.2f, y};
    std::memcpy(s.w + s.t0, t0, 8);
    std::memcpy(s.w + s.t1, t1, 8);
}

// Frame at page 0, Z at page 140, a 128 x 128 texture after them.
constexpr uint64_t kFbw = 10, kZbp = 140, kTbp = 280 * 32;

void draw_environment() {
    GsRegsReset();
    GsRegWrite(GS_FRAME_1, (kFbw << 16) | (uint64_t{GS_PSMCT32} << 24), 1);
    GsRegWrite(GS_ZBUF_1, kZbp | (uint64_t{GS_PSMZ24 & 15} << 24), 1);
    GsRegWrite(GS_XYOFFSET_1, (uint64_t{2048 - 320} << 4) | (uint64_t{2048 - 224} << 36), 1);
    GsRegWrite(GS_SCISSOR_1, (uint64_t{639} << 16) | (uint64_t{447} << 48), 1);
    GsRegWrite(GS_TEST_1, 0x5000d, 1);   // alpha > 0 kept, Z GEQUAL
    GsRegWrite(GS_ALPHA_1, 0x44, 1);
    GsRegWrite(GS_TEX1_1, 0, 1);
    GsRegWrite(GS_TEX0_1,
               kTbp | (uint64_t{2} << 14) | (uint64_t{GS_PSMCT32} << 20) | (uint64_t{7} << 26) | (uint64_t{7} << 30) |
                   (uint64_t{1} << 34),
               1);
    uint8_t* m = GsMem();
    for (uint32_t i = 0; i < 128 * 128 * 4; i++) m[kTbp * 256 + i] = static_cast<uint8_t>(i * 131 + (i >> 9));
}

void clear_frame() { std::memset(GsMem(), 0, 280 * 8192); }

double hash_bytes(const void* p, size_t n, uint32_t h = 2166136261u) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 16777619u;
    return static_cast<double>(h);
}

double hash_record(const GsFrame& f) {
    uint32_t h = 2166136261u;
    for (const GsPrim& p : f.prims) {
        h = static_cast<uint32_t>(hash_bytes(&p.prim, 2, h));
        for (int i = 0; i < p.n; i++) h = static_cast<uint32_t>(hash_bytes(&p.v[i], sizeof p.v[i], h));
    }
    for (const GsWrite& w : f.writes) h = static_cast<uint32_t>(hash_bytes(&w.value, 8, h));
    return static_cast<double>(h);
}

struct Env {
    Env() {
        EeMemoryInit();
        GsMemInit();
        GsDrawInit();
        draw_environment();
        VifReset(1);
        ModelMpg1Init();
        const uint32_t* chain = reinterpret_cast<const uint32_t*>(model_mpg1_view);
        VifWriteTag(1, chain + 2);
        VifWrite(1, chain + 4, MODEL_MPG1_CHAIN_QWC * 4);
        // View parameters.
        float* v = reinterpret_cast<float*>(VuMemory(VU1_DATA_ADDR + MODEL_MPG1_RGBA_MAX * 16, 48));
        float vp[12] = {255, 255, 255, 255, 500, -500, -1e6f, 4096, 2048, 2048, 1e5f, 200};
        std::memcpy(v, vp, sizeof vp);
        float* g = reinterpret_cast<float*>(VuMemory(VU1_DATA_ADDR + MODEL_MPG1_VGP * 16, 32));
        float gp[8] = {1, 1, 1, 1, 0, 0, 0, 0};
        std::memcpy(g, gp, sizeof gp);
        for (Stream& st : streams) build_stream(st);
    }
};

void draw_model(int m) {
    for (int p = 0; p < kParts; p++) {
        place(streams[p], m, p);
        VifWrite(1, streams[p].w, streams[p].words);
    }
}

Env& env() {
    static Env e;
    GsDrawSetEnabled(false);
    return e;
}

void BM_Vu1ModelVertices(benchmark::State& state) {
    env();
    for (auto _ : state) {
        GsRecordClear();
        draw_model(0);
    }
    state.counters["vertices/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kParts * kPartNodes, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Vu1ModelVertices)->UseRealTime()->Unit(benchmark::kMillisecond);

// Arguments: the GS record on (as tests and tools keep it) or off (as `game`
// runs); the model program's scalar reference loops or its 4-lane ones. The
// hash is taken from a recorded frame either way.
void BM_Vu1Frame50Models(benchmark::State& state) {
    env();
    ModelMpg1SetScalar(state.range(1) != 0);
    GsRecordClear();
    for (int m = 0; m < 50; m++) draw_model(m);
    state.counters["prims"] = static_cast<double>(GsRecordCurrent().prims.size());
    state.counters["record_hash"] = hash_record(GsRecordCurrent());
    GsRecordSetEnabled(state.range(0) != 0);
    for (auto _ : state) {
        GsRecordClear();
        for (int m = 0; m < 50; m++) draw_model(m);
    }
    GsRecordSetEnabled(true);
    ModelMpg1SetScalar(false);
}
BENCHMARK(BM_Vu1Frame50Models)
    ->ArgNames({"record", "scalar"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One recorded frame of the scene drawn again from its record; the frame
// and Z buffer are cleared once, so later passes blend onto the first.
void BM_Vu1SceneRaster(benchmark::State& state) {
    env();
    GsDrawSetThreads(static_cast<int>(state.range(0)));
    GsRecordClear();
    for (int m = 0; m < 50; m++) draw_model(m);
    const GsFrame& f = GsRecordCurrent();
    uint64_t px0 = GsDrawPixelCount();
    clear_frame();
    GsDrawReplay(f);
    uint64_t pixels = GsDrawPixelCount() - px0;
    double pixel_hash = hash_bytes(GsMem(), 280 * 8192);
    for (auto _ : state) {
        GsDrawReplay(f);
        GsDrawFlush();
    }
    GsDrawSetThreads(1);
    state.counters["prims"] = static_cast<double>(f.prims.size());
    state.counters["pixels"] = static_cast<double>(pixels);
    state.counters["pixel_hash"] = pixel_hash;
}
BENCHMARK(BM_Vu1SceneRaster)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
