// Effect models and program parts as a battle runs them: an effect binary as
// an archive entry, checked and made usable in place, then as a heap copy;
// its root created, started and updated 30 frames (drawn), destroyed. The
// battle's model table and sample model 1 with its two motions are loaded
// once and listed as the effect data header would list them: model "m01"
// (model 1) and motions "abc-0" and "abc-1", so an effect model makes its
// scene character and plays, queues and fades its motions.
#include "fuzz/fuzz_support.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_data_list.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_script.h"
#include "src/game/g_camera.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_task.h"
#include "tools/lib/slgdata_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr uint32_t BINARY_ENTRY = 9000;
constexpr int FRAMES = 30;
constexpr int MODEL_ID = 1;

void run(EfctInitData* root) {
    const u32 uncharged = zuMemUnchargedCount();
    EfctHeader* h = EfctBasicCreate(root);
    if (!h) return;
    EfctBasicStart(h);
    EfctBasicStartInst(h);
    for (int f = 0; f < FRAMES; f++) {
        EfctBasicUpdate(h, 1.0f / 30.0f);
        EfctBasicRender(h);
    }
    EfctBasicDestroy(h, 1, 0);
    FuzzExpectCharged(uncharged, "an effect model's life");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartScene();
    FuzzStartDisplay();
    gInitCameraContext();
    EfctControlWorkCreate();
    std::vector<CdDarEntry> entries = mk::SampleModelEntries(MODEL_ID);
    entries.push_back({SLG_MODELDATA_ID, 0, mk::SampleModelTable()});
    if (!FuzzDarAdd(entries)) return 0;
    gSlgModelInit();
    EfctBasicControlWorkAddModelData("m01", MODEL_ID);
    const int motions[] = {mk::SampleModelEntry(MODEL_ID, 16), mk::SampleModelEntry(MODEL_ID, 17)};
    EfctBasicControlWorkAddMotionData(DarDataAddress(static_cast<u_int>(motions[0])), "abc-0", motions[0]);
    EfctBasicControlWorkAddMotionData(DarDataAddress(static_cast<u_int>(motions[1])), "abc-1", motions[1]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEachEffectTree(data, size, BINARY_ENTRY, run);
    // Drain the transfers the draws queued, as a frame's end does.
    TaskPause();
    TaskStart();
    return 0;
}
