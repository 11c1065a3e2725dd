// Blade spark renderer records (type 15) with their key lists: see
// particle_render_fuzz.h.
#include "fuzz/particle_render_fuzz.h"
#include "src/game/efct/efct_p_r_spark2.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzParticleRenderInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzParticleRenderOne(data, size, EFCT_P_SPARK2, EfctSpark2Unserialize, [](char* c) {
        auto* d = reinterpret_cast<EfctSpark2InitData*>(c);
        for (void* p : {static_cast<void*>(d->topH.get()), static_cast<void*>(d->bottomH.get()),
                        static_cast<void*>(d->topWide.get()), static_cast<void*>(d->bottomWide.get()),
                        static_cast<void*>(d->colorKey.get()), static_cast<void*>(d->animNoKey.get()),
                        static_cast<void*>(d->texDataName.get())})
            if (p) zuFree(p);
        zuFree(d);
    });
}
