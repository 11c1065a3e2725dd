// A map's effect list ("_effect.efb") as an archive entry: set up with the
// entry's size, the start pass with and without force, frames of updates,
// the requests by unique id and slot, release.
#include "fuzz/fuzz_support.h"
#include "src/game/g_flag.h"
#include "src/game/g_map_effect.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartMapScene();
    gFlagInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gMapEffectInit();
    if (void* d = FuzzDarWrap(data, size, 24400, 0)) {
        gMapEffectSetUp(d);
        gMapEffectAllStart(0);
        gMapEffectAllStart(1);
        for (int i = 0; i < 3; i++) gMapEffectUpdate();
        for (int id = 0; id < 70; id++) {
            const int no = gMapEffectGetEfctNoByUniqueID(id);
            gMapEffectStart(no);
            gMapEffectStop(no, id & 1);
            gMapEffectDispSwitch(no, 1);
            (void)gMapEffectGetHitID(id);
            (void)gMapEffectGetEfctHeader(id);
        }
        for (int g = -1; g < 4; g++) gMapEffectDispChangeByMapEventGroup(g, 1);
        gMapEffectSetFpsMode(1);
        gMapEffectAllDetach();
        gMapEffectAllStop();
        (void)gMapEffectCheckHit(0);
    }
    gMapEffectRelease();
    FuzzDarRelease();
    return 0;
}
