// Effect trees of the registered types: one effect binary as an archive
// entry, checked and made usable in place (every type record through its
// type's unserialize), created, started, stepped 30 frames and destroyed.
#include "fuzz/fuzz_support.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_script.h"
#include "src/game/g_camera.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr uint32_t BINARY_ENTRY = 9000;
constexpr int FRAMES = 30;
constexpr float FRAME_TIME = 1.0f / 30.0f;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    gInitCameraContext();
    EfctControlWorkCreate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    void* dar = FuzzDarAdd({{BINARY_ENTRY, 0, std::vector<unsigned char>(data, data + size)}});
    if (!dar) return 0;
    auto* bin = static_cast<EfctBinaryHeader*>(DarDataAddress(BINARY_ENTRY));
    if (bin && EfctBinaryHeaderCheck(bin, DarDataSizeAt(bin))) {
        EfctBasicUnserializeSetSpan(bin, static_cast<u32>(bin->binSize));
        EfctInitData* root = EfctInitDataUnserialize(EfctBinaryHeaderGetData(bin), 0);
        EfctBasicUnserializeSetSpan(nullptr, 0);
        if (EfctHeader* h = root ? EfctBasicCreate(root) : nullptr) {
            EfctBasicStart(h);
            for (int f = 0; f < FRAMES; f++) EfctBasicUpdateMainWithoutRender(h, FRAME_TIME);
            EfctBasicDestroy(h, 1, 0);
        }
    }
    DarDel(dar);
    zuFree(dar);
    return 0;
}
