// Stored records of the screen-filter, ambient, light and screen-space effect
// types. The input's first byte picks the type (43 filter parts, 38 ambient,
// 39 character ambient, 61 flare filter, 16 light, 17 shadow light, 56 slash,
// 24 lens flare, 53 ship wave, 42 texture filter, 60 opening title), the rest
// is the record as an effect binary stores it. One node of that type is
// attached (its unserialize runs under the binary's bounds), created,
// started, updated and drawn for 30 frames with its screen pass run,
// destroyed and detached.
#include "fuzz/fuzz_support.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_filter.h"
#include "src/game/efct/efct_flare.h"
#include "src/game/efct/efct_flare_filter.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_script.h"
#include "src/game/g_map_light.h"
#include "src/map3d/light.h"
#include "src/sys/s_dar.h"
#include "tools/lib/efct_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr uint32_t HEADER_ENTRY = 9101;
constexpr uint32_t BINARY_ENTRY = 9100;
constexpr uint16_t TYPES[] = {43, 38, 39, 61, 16, 17, 56, 24, 53, 42, 60};
constexpr int FRAMES = 30;

// The screen pass the instance queued, run as the frame would.
void run_pass(EfctHeader* h) {
    if (h->core.id == EFCT_TYPE_FILTER_PARTS) {
        auto* w = reinterpret_cast<EfctFilterPartsWork*>(h);
        if (w->kind == EFCT_FILTER_KIND_HALF_BLUR || w->kind == EFCT_FILTER_KIND_FULL_BLUR)
            _efctFilterBlurAddFunc(w);
        else if (w->kind == EFCT_FILTER_KIND_DIFF)
            _efctFilterDiffAddFunc(w);
        else if (w->kind == EFCT_FILTER_KIND_GLARE)
            _efctFilterGlareFunc(w);
    } else if (h->core.id == EFCT_TYPE_FLARE_FILTER) {
        _efctFlareFilterRenderFunc(h);
    } else if (h->core.id == EFCT_TYPE_FLARE) {
        _efctFlareAddFunc(h);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartScene();
    FuzzStartDisplay();
    LightInit();
    gMapLightInit();
    EfctControlWorkCreate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in(data, size);
    const uint16_t id = TYPES[in.u8() % (sizeof TYPES / sizeof TYPES[0])];
    mk::EfctNode node;
    node.id = id;
    node.name = "fuzz";
    // Lit (flag 1) from the first frame on, as the light scripts do.
    node.scripts = {mk::EfctInst(3, {1}), mk::EfctInst(2, {0x3F800000}), mk::EfctInst(1)};
    if (in.left()) node.typeData = {mk::Bytes(in.rest(), in.rest() + in.left())};
    mk::EfctBinaryBuilder b;
    b.Add(node);
    const mk::Bytes binary = b.Build();
    mk::EfctDataHeaderDesc desc;
    desc.efctDarID = BINARY_ENTRY;
    void* dar = FuzzDarAdd({{HEADER_ENTRY, 0, mk::BuildEfctDataHeader(desc)}, {BINARY_ENTRY, 0, binary}});
    if (!dar) return 0;
    if (EfctInitData* root = EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY)) {
        const u32 uncharged = zuMemUnchargedCount();
        if (EfctHeader* h = EfctBasicCreate(root)) {
            EfctBasicStart(h);
            for (int f = 0; f < FRAMES; f++) {
                EfctBasicUpdate(h, 1.0f / 30.0f);
                if (const EfctBasicFunc* t = EfctControlWorkGetFuncTable(h->core.id); t && t->renderFunc)
                    t->renderFunc(h);
                run_pass(h);
            }
            EfctBasicDestroy(h, 1, 0);
        }
        FuzzExpectCharged(uncharged, "an instance's life and its screen passes");
        EfctLoadingDataHeaderDetachAllData(HEADER_ENTRY);
    }
    gMapLightDeleteAll();
    DarDel(dar);
    zuFree(dar);
    return 0;
}
