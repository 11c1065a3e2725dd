// One glare pass of the screen filter parts over the 640 x 448 frame on the
// rasteriser: the clears, the eighth-size capture and its threshold, eight
// reductions to a sixteenth and a thirty-second added back, and the lay-back
// at spread 2, each rectangle as 32-pixel columns. Its time per pass is
// compared with BM_GsDrawTexturedSprite/PSMCT32 (one 640 x 448 frame of 1:1
// textured sprites) of the same run.
#include <benchmark/benchmark.h>

#include "bench/bench_start.h"
#include "platform/gs/gs_draw.h"
#include "src/game/efct/efct_filter.h"
#include "src/game/efct/efct_filter_epu.h"
#include "src/game/efct/efct_frame.h"
#include "src/sys/s_main.h"
#include "src/sys/s_task.h"
#include "zu/sys/zu_memory.h"

namespace {

void BM_FilterGlarePass(benchmark::State& state) {
    std::string error;
    if (!BenchStartOnce(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Init();
    GsDrawSetEnabled(true);
    auto* d = static_cast<EfctFilterPartsInitData*>(zuCalloc(1, sizeof(EfctFilterPartsInitData)));
    auto* color = static_cast<EfctRGBAKey*>(zuCalloc(1, sizeof(EfctRGBAKey)));
    auto* value = static_cast<EfctFloatKey*>(zuCalloc(1, sizeof(EfctFloatKey)));
    *color = {0, 0.0f, 64, 64, 64, 96};
    *value = {0, 0.0f, 2.0f};
    d->kind = EFCT_FILTER_KIND_GLARE;
    d->drawCount = EFCT_GLARE_DRAW_MAX;
    d->glareMode = 2;
    d->colorKey.set(color);
    d->colorKeyNums = 1;
    d->valueKey.set(value);
    d->valueKeyNums = 1;
    EfctHeader* h = EfctFilterPartsCreate(d);
    const uint64_t pixels0 = GsDrawPixelCount(), general0 = GsDrawGeneralPixelCount();
    for (auto _ : state) {
        TaskStart();
        _efctFilterGlareFunc(h);
        TaskPause();
    }
    state.SetItemsProcessed(state.iterations());
    // Pixels written per pass, and the share the general per-pixel path drew.
    const double pixels = static_cast<double>(GsDrawPixelCount() - pixels0);
    state.counters["px_per_pass"] = state.iterations() ? pixels / static_cast<double>(state.iterations()) : 0.0;
    state.counters["general"] = pixels > 0 ? static_cast<double>(GsDrawGeneralPixelCount() - general0) / pixels : 0.0;
    EfctFrameClear(&h->frameBody);
    EfctFilterPartsDestroy(h);
    zuFree(value);
    zuFree(color);
    zuFree(d);
    Tini();
}

}  // namespace

BENCHMARK(BM_FilterGlarePass)->UseRealTime()->Unit(benchmark::kMicrosecond);
