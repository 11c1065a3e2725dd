// Particle systems: an effect binary whose root is a particle-parts node
// (type 2) with its particle-work record as type data. When the binary
// passes its check, the record is made usable as a heap copy and then in
// place, each against the binary's bounds; a work is built from each,
// started, updated 30 frames (fading out from frame 20), drawn and
// destroyed, and the heap holds as many blocks as before. Force-field nodes
// (type 3) in the record's table bring fuzzed kinds and keys into the force
// pass; renderer records of every kind (sprites, lenses, layers, rings,
// shells, streaks, sparks, ground rings, models, fog, plates) draw into
// packets the task layer sends.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_data_list.h"
#include "src/game/efct/efct_force.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/g_camera.h"
#include "src/game/g_particle.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_task.h"
#include "tools/lib/particle_builder.h"
#include "tools/lib/twodo_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr u32 ANIM_ENTRY = 9300;

// The force list's queries and edits over whatever forces the data made.
void force_queries(EfctParticleWork* w) {
    EfctForceFieldWork* ffw = w->forceFieldWork;
    int n = 0;
    EfctForceFieldWorkGetFFNums(ffw, &n);
    for (int i = -1; i <= n + 1; i++) {
        if (EfctForceField* ff = EfctFFWorkGetFFFromWork(ffw, i))
            fuzz_sink = fuzz_sink ^ EfctForceFieldInitDataValidCheck(ff->initData);
    }
    ForceFieldRenderByIndex(ffw, -1);
    fuzz_sink = fuzz_sink ^ EfctFFWorkGetFFNoByName(ffw, "");
}

void run(EfctParticleWorkInitData* init) {
    const u32 uncharged = zuMemUnchargedCount();
    EfctParticleWork* w = EfctParticleWorkCreateFromInitData(init);
    if (!w) return;
    force_queries(w);
    EfctParticleWorkStartAnim(w);
    for (int f = 0; f < 30; f++) {
        if (f == 20) EfctParticleWorkSetFadeOut(w, 0.1f);
        fuzz_sink = fuzz_sink ^ EfctParticleWorkUpdate(w, 1.0f / 60.0f);
        EfctParticleWorkRender(w);
    }
    for (const EfctParticle* p = w->renderTop; p; p = p->next) fuzz_sink = fuzz_sink ^ p->fadeAlpha;
    EfctParticleWorkDestroy(w);
    FuzzExpectCharged(uncharged, "a particle work's life");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    // The batching renderers build packets and read the draw environment;
    // the point renderer draws through the particle module the game's
    // drawing set-up starts.
    FuzzStartDisplay();
    gParticleInit();
    gInitCameraContext();
    EfctControlWorkCreate();
    // 2D animations the corpus names, so textured layers, rings and shells
    // reach their builders; registered for the process.
    const mk::Bytes ember = mk::BuildTwoDo(mk::TwoDoSampleDesc(3, 4)), ring = mk::BuildTwoDo(mk::TwoDoSampleDesc(1, 2));
    if (FuzzDarAdd({{ANIM_ENTRY, 0, ember}, {ANIM_ENTRY + 1, 0, ring}})) {
        EfctBasicControlWorkAddAnimData(DarDataAddress(ANIM_ENTRY), "ember", static_cast<int>(ANIM_ENTRY));
        EfctBasicControlWorkAddAnimData(DarDataAddress(ANIM_ENTRY + 1), "ring", static_cast<int>(ANIM_ENTRY + 1));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < sizeof(EfctBinaryHeader) || size > (1u << 20)) return 0;
    const int heap = zuMemBlockCount();
    auto* bin = static_cast<EfctBinaryHeader*>(FuzzCopyIn(data, size));
    if (EfctBinaryHeaderCheck(bin, static_cast<u32>(size))) {
        EfctInitData* root = EfctBinaryHeaderGetData(bin);
        if (root->binaryFlg && root->id == 2 && root->version == 0 && root->initData.addr) {
            char* record = reinterpret_cast<char*>(root) + root->initData.addr;
            EfctBasicUnserializeSetSpan(bin, static_cast<u32>(bin->binSize));
            auto* copy = reinterpret_cast<EfctParticleWorkInitData*>(EfctParticleWorkInitDataUnserialize(record, 1));
            run(copy);
            mk::FreeParticleWorkRecordCopy(copy);
            // Each pass claims the words it fixes: the in-place pass starts
            // from the binary's own marks, as a load does.
            EfctBasicUnserializeSetSpan(bin, static_cast<u32>(bin->binSize));
            auto* usable = reinterpret_cast<EfctParticleWorkInitData*>(EfctParticleWorkInitDataUnserialize(record, 0));
            // Run-time state lives in the works: the binary reads the same
            // after the works' whole life as it did once attached.
            const std::vector<unsigned char> attached(reinterpret_cast<const unsigned char*>(bin),
                                                      reinterpret_cast<const unsigned char*>(bin) + size);
            run(usable);
            if (std::memcmp(attached.data(), bin, size) != 0) __builtin_trap();
            EfctBasicUnserializeSetSpan(nullptr, 0);
        }
    }
    FuzzFree(bin);
    // Drain the transfers the draws queued, as a frame's end does.
    TaskPause();
    TaskStart();
    if (zuMemBlockCount() != heap) __builtin_trap();
    return 0;
}
