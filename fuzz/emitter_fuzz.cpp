// Map emitter points (".emt") as an archive entry: bound with the entry's
// size, every group's count and points read, including groups around the
// table, released.
#include "fuzz/fuzz_support.h"
#include "src/game/g_map_emitter.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (void* d = FuzzDarWrap(data, size, 24300, 0)) {
        gMapEmitterBindBinary(d);
        volatile float sum = 0.0f;
        const int max = gMapEmitterGetGroupMax();
        (void)gMapEmitterGetGroupNum();
        for (int g = -2; g <= max + 2 && g < 4096; g++) {
            const int n = gMapEmitterGetVertexNum(g);
            if (const zuFVec* p = gMapEmitterGetVertexBuffer(g))
                for (int i = 0; i < n; i++) sum = sum + p[i].x + p[i].w;
        }
        gMapEmitterRelease();
    }
    FuzzDarRelease();
    return 0;
}
