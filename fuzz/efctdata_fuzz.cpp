// Effect data files: a data header and an effect binary as two archive
// entries (the input's first word gives the header's length). Attach twice
// (the second finds the tree usable), the usable tree's walk, detach twice;
// then the heap copy of a fresh stored binary when it passes the check. The
// engine heap holds as many blocks after the input as before.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/g_camera.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr uint32_t HEADER_ENTRY = 9001;
constexpr uint32_t BINARY_ENTRY = 9000;

// Reads every node, script table and script of a usable tree, as creation
// and the script machine would.
void walk(const EfctInitData* n, int depth) {
    if (!n || depth > EFCT_INIT_DATA_DEPTH_MAX + 1) return;
    fuzz_sink = fuzz_sink ^ (n->id + n->flg);
    if (n->instTag) {
        for (const EePtr32<EfctTag>* t = n->instTag.get(); *t; t++) fuzz_sink = fuzz_sink ^ t->get()->i;
    }
    if (n->childInitData) {
        for (int i = 0; i < n->childNums && n->childInitData.get()[i]; i++)
            walk(n->childInitData.get()[i].get(), depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    gInitCameraContext();
    EfctControlWorkCreate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in(data, size);
    const uint32_t split = in.u32();
    const size_t headerSize = split < in.left() ? split : in.left();
    const std::vector<unsigned char> header(in.rest(), in.rest() + headerSize);
    const std::vector<unsigned char> binary(in.rest() + headerSize, in.rest() + in.left());

    const int heap = zuMemBlockCount();
    void* dar = FuzzDarAdd({{HEADER_ENTRY, 0, header}, {BINARY_ENTRY, 0, binary}});
    if (!dar) return 0;
    EfctInitData* root = EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY);
    if (root) {
        if (EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY) != root) __builtin_trap();
        walk(root, 0);
        EfctLoadingDataHeaderDetachAllData(HEADER_ENTRY);
        EfctLoadingDataHeaderDetachAllData(HEADER_ENTRY);
    }
    FuzzEffectDataRelease(dar);

    // The copy is made from a stored binary: a fresh entry of the same bytes.
    if (void* again = FuzzDarAdd({{BINARY_ENTRY, 0, binary}})) {
        auto* bin = static_cast<EfctBinaryHeader*>(DarDataAddress(BINARY_ENTRY));
        if (EfctInitData* copy = bin ? FuzzEffectTreeCopy(bin) : nullptr) walk(copy, 0);
        FuzzEffectTreeCopyFree();
        DarDel(again);
        zuFree(again);
    }
    if (zuMemBlockCount() != heap) __builtin_trap();
    return 0;
}
