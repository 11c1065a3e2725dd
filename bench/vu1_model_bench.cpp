// Host cost of the VU1 model program: a 3,000-vertex skinned model (blended
// two-bone nodes in parts of 88 vertices) unpacked into VU1 memory by VIF1,
// skinned, lit with a Lambert finish and drawn with back-face culling into
// the GS record. Counters: vertices per second, and the time of one frame of
// 50 such models.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gif.h"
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

// One part's VIF1 stream: the part image by UNPACK, the parameter block,
// and the routine calls.
alignas(16) uint32_t stream[4 * (kImageQw + 64)];
size_t stream_words;

void put(uint32_t* q, uint32_t a, uint32_t b, uint32_t c, uint32_t d) { q[0] = a, q[1] = b, q[2] = c, q[3] = d; }
void putf(uint32_t* q, float a, float b, float c, float d) {
    float f[4] = {a, b, c, d};
    std::memcpy(q, f, 16);
}

void build_stream() {
    std::vector<uint32_t> img(4 * kImageQw, 0);
    uint32_t* q = img.data();
    put(q, 1, 0, kNodesTop, kNodesEnd);
    put(q + 4, 0, 0, kStripTop, kStripTop + kStripQw);
    put(q + 8, kPartNodes, 2, kNodesTop, kNodesEnd);
    put(q + 12, kMats, kMats + 4, 0, 0);
    for (int i = 0; i < kPartNodes; i++) {
        uint32_t* n = q + 4 * (kNodesTop + 4 * i);
        int x = (i % 11) * 16 - 80, y = (i / 11) * 16 - 64;
        put(n, static_cast<uint32_t>(x * 16), static_cast<uint32_t>(y * 16), 0, 0);
        put(n + 4, 0, 0, static_cast<uint32_t>(-4096), 0);
        put(n + 8, 3072, 1024, 0, 0);
        put(n + 12, static_cast<uint32_t>(i * 37), static_cast<uint32_t>(i * 91), 0, 0);
    }
    uint32_t* s = q + 4 * kStripTop;
    for (int i = 0; i < kPartNodes; i++) s[i] = (kNodesTop + 4 * i) | (i % 11 < 2 ? 0x8000u : 0);
    float m0[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 400, 400};
    float m1[16] = {0.9f, 0.1f, 0, 0, -0.1f, 0.9f, 0, 0, 0, 0, 1, 1, 5, 0, 400, 400};
    std::memcpy(q + 4 * kMats, m0, 64);
    std::memcpy(q + 4 * (kMats + 4), m1, 64);

    std::vector<uint32_t> w = {0x03000000u, 0x02000000u, 0x01000101u};
    for (uint32_t at = 0; at < kImageQw; at += 128) {
        uint32_t n = kImageQw - at < 128 ? kImageQw - at : 128;
        w.push_back(0x6c008000u | (n << 16) | at);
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
    std::memcpy(stream, w.data(), w.size() * 4);
    stream_words = w.size();
}

struct Env {
    Env() {
        EeMemoryInit();
        VifReset(1);
        ModelMpg1Init();
        const uint32_t* chain = reinterpret_cast<const uint32_t*>(model_mpg1_view);
        VifWriteTag(1, chain + 2);
        VifWrite(1, chain + 4, MODEL_MPG1_CHAIN_QWC * 4);
        // View parameters.
        float* v = reinterpret_cast<float*>(VuMemory(VU1_DATA_ADDR + MODEL_MPG1_RGBA_MAX * 16, 48));
        float vp[12] = {255, 255, 255, 255, 500, -500, -1e6f, 4096, 2048, 2048, 1e5f, -10};
        std::memcpy(v, vp, sizeof vp);
        float* g = reinterpret_cast<float*>(VuMemory(VU1_DATA_ADDR + MODEL_MPG1_VGP * 16, 32));
        float gp[8] = {1, 1, 1, 1, 0, 0, 0, 0};
        std::memcpy(g, gp, sizeof gp);
        build_stream();
    }
};

void draw_model() {
    for (int p = 0; p < kParts; p++) VifWrite(1, stream, stream_words);
}

void BM_Vu1ModelVertices(benchmark::State& state) {
    static Env env;
    for (auto _ : state) {
        GsRecordClear();
        draw_model();
    }
    state.counters["vertices/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kParts * kPartNodes, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Vu1ModelVertices)->Unit(benchmark::kMillisecond);

void BM_Vu1Frame50Models(benchmark::State& state) {
    static Env env;
    for (auto _ : state) {
        GsRecordClear();
        for (int m = 0; m < 50; m++) draw_model();
    }
    state.counters["prims"] = static_cast<double>(GsRecordCurrent().prims.size());
}
BENCHMARK(BM_Vu1Frame50Models)->Unit(benchmark::kMillisecond);

}  // namespace
