// Sphere sweeps against a map-sized collision tree: a rolling terrain of
// 10,000 triangles built into a BSP file, bound in place, then swept by the
// camera's probe (radius 17.5) along short paths over the whole map, as the
// map camera and the map-hit layer do it: brush, then detect in the leaves.
// The counter is sweeps per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/ee/ee_addr.h"
#include "tools/lib/bsp_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

using collision::Vector3;

struct Map {
    unsigned char* file = nullptr;
    collision::CBspNode* root = nullptr;
    std::vector<Vector3> starts, moves;
    Map() {
        EeMemoryInit();
        zuInitHeap();
        collision::CBspNode* built = mk::BuildBspTree(mk::Terrain(100, 50, 5000));
        std::vector<uint8_t> bytes = mk::BspFile(built);
        mk::DeleteBspTree(built);
        file = mk::HeapCopy(bytes);
        if (!collision::CBspNode::CheckBinary(file, static_cast<int>(bytes.size()))) std::abort();
        root = collision::CBspNode::MakeBspTreeFromBinary(file, nullptr);
        // Paths of 150 units, half of them dropping onto the ground.
        for (int i = 0; i < 1024; i++) {
            float x = -2400.0f + static_cast<float>((i * 733) % 4800), z = -2400.0f + static_cast<float>((i * 379) % 4800);
            starts.push_back(Vector3(x, -60, z));
            moves.push_back(i & 1 ? Vector3(120, 90, 0) : Vector3(-100, 0, 110));
        }
    }
};

void BM_SphereSweep(benchmark::State& state) {
    static Map map;
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        collision::CSphere probe(map.starts[i & 1023], 17.5f);
        const Vector3& v = map.moves[i & 1023];
        collision::CClipResult clip;
        collision::CResultGroup group;
        if (map.root->Brush(clip, probe, v) && clip.Detect(group, probe, v, nullptr)) hits++;
        i++;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SphereSweep);

}  // namespace
