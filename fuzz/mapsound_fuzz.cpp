// Map sound entries (".sei") as an archive entry: bound with the entry's
// size, every entry's type checked, the per-frame hook run, released.
#include "fuzz/fuzz_support.h"
#include "src/game/g_map_sound.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gMapSoundInit();
    if (void* d = FuzzDarWrap(data, size, 24200, 0)) {
        gMapSoundBindBinary(d);
        gMapSoundUpdate();
        const float target[4] = {1.0f, 2.0f, 3.0f, 1.0f};
        gMapSoundSetTargetPosition(target);
        (void)gMapSoundGetTargetPosition();
        gMapSoundRelease();
    }
    FuzzDarRelease();
    return 0;
}
