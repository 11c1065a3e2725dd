// Ribbon particle renderer records (type 13) with their nested second-form
// ribbon record: see particle_render_fuzz.h.
#include "fuzz/particle_render_fuzz.h"
#include "src/game/efct/efct_p_r_ostrale.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzParticleRenderInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzParticleRenderOne(data, size, EFCT_P_OSTRALE, EfctPOstraleUnserialize, [](char* c) {
        auto* d = reinterpret_cast<EfctPOstraleInitData*>(c);
        // With no nested record this is null, and only d is freed.
        if (EfctOstrale2InitData* r = d->ostraleData.get()) {
            // The three pointers are read out of r, so their blocks go before r does; each is
            // tested alone, since one may be null while another is set.
            if (r->texDataName.get()) zuFree(r->texDataName.get());
            if (r->topColorKey.get()) zuFree(r->topColorKey.get());
            if (r->bottomColorKey.get()) zuFree(r->bottomColorKey.get());
            zuFree(r);
        }
        // Freed last, because ostraleData is read out of this block.
        zuFree(d);
    });
}
