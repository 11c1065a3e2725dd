// Texture-scroll records with their key-frame curves: bound to a water
// surface as the scene's walk of the water file hands them over (a record no
// longer than the data it sits in), advanced over varied frame times and
// queried.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "src/game/g_tex_scroll.h"
#include "src/game/sys/g_dt.h"
#include "src/maplibs/water/zu_water.h"
#include "zu/sys/zu_memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartSystem();
    zuInitHeap();
    gTexScrollInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    int32_t total;
    std::memcpy(&total, data + 4, 4);
    if (total < 16 || static_cast<size_t>(total) > size) return 0;
    void* rec = FuzzCopyIn(data, static_cast<size_t>(total));
    zuWaterVU1* water = new zuWaterVU1;
    gTexScrollBindBinaryForMapWater(water, rec);
    const float steps[] = {1.0f / 30.0f, 0.5f, 3.0f, 0.0f, 1.0f / 60.0f};
    for (int i = 0; i < 40; i++) {
        gSetDT(steps[i % 5]);
        gTexScrollUpdate();
        (void)gTexScrollCheckPastFrame(0, i);
        (void)gTexScrollCheckPastFrameF(0, static_cast<float>(i) * 0.7f);
        (void)gTexScrollGetFrame(0);
        if (i == 20) gTexScrollSetSpeed(0, -2.0f);
    }
    gTexScrollRelease();
    delete water;
    FuzzFree(rec);
    return 0;
}
