// Lightning particle renderer records (type 14) with their nested generator
// record: see particle_render_fuzz.h.
#include "fuzz/particle_render_fuzz.h"
#include "src/game/efct/efct_p_r_thunder.h"
#include "tools/lib/efct_render_builder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzParticleRenderInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzParticleRenderOne(data, size, EFCT_P_THUNDER, EfctPThunderUnserialize, mk::FreePThunderInitDataCopy);
}
