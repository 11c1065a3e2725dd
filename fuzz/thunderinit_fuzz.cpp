// Lightning particle renderer records (type 14) with their nested generator
// record: see particle_render_fuzz.h.
#include "fuzz/particle_render_fuzz.h"
#include "src/game/efct/efct_p_r_thunder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzParticleRenderInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzParticleRenderOne(data, size, EFCT_P_THUNDER, EfctPThunderUnserialize, [](char* c) {
        auto* d = reinterpret_cast<EfctPThunderInitData*>(c);
        if (d->thunderData.get()) zuFree(d->thunderData.get());
        if (d->colorKey.get()) zuFree(d->colorKey.get());
        if (d->texDataName.get()) zuFree(d->texDataName.get());
        zuFree(d);
    });
}
