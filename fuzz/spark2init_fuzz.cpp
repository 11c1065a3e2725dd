// Blade spark renderer records (type 15) with their key lists: see
// particle_render_fuzz.h.
#include "fuzz/particle_render_fuzz.h"
#include "src/game/efct/efct_p_r_spark2.h"
#include "tools/lib/efct_render_builder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzParticleRenderInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzParticleRenderOne(data, size, EFCT_P_SPARK2, EfctSpark2Unserialize, mk::FreeSpark2InitDataCopy);
}
