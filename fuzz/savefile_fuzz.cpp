// Save files: a data file read from a user's card goes through the card
// controller's load and check; nothing of it is trusted before the check
// passes, and the listing, icon description and space steps read it too.
//
// Input: one byte (bit 0: the suspend save instead of game save 0), then the
// data file as it lies on the card.
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/ee/ee_kernel.h"
#include "platform/mc/libmc.h"
#include "platform/mc/mc_host_dirs.h"
#include "src/game/mc/g_mc2_controller.h"
#include "src/nr/nr_allocator.h"
#include "tools/lib/save_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

void frame() {
    zuMcServer();
    uint32_t v = EeVblankCount();
    while (EeVblankCount() == v) EeSpin();
}

template <class C>
void settle(C& c) {
    for (int i = 0; i < 600; i++) {
        c.Update();
        if (c.IsStable()) return;
        frame();
    }
}

template <class C>
void run(bool size_too) {
    C* c = NR::ZuMallocNew<C>();
    c->SetSlotNumber(0);
    c->m_pFunc = &C::RequestCheckCard;
    settle(*c);
    c->RequestSearchFiles();
    settle(*c);
    c->RequestLoadFile();
    settle(*c);
    // A refused file still builds its icon description and file set. The
    // file set's size hashes the whole file again for a header no check
    // reads, and follows only the kind's fixed sizes: it is taken once per
    // kind, not per input.
    c->MakeIconSys();
    if (size_too) c->GetNeedSize();
    c->~C();
    zuFree(c);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    mk::SaveOptions save;
    save.suspend = data[0] & 1;
    // Each kind's card is written once: building it hashes a whole save, and
    // the load reads the card without writing it. Only the data file, the
    // input, is written for every input.
    static bool built[2];
    const std::string card = FuzzScratchDir() + (save.suspend ? "/suspend" : "/game");
    if (!built[save.suspend]) {
        std::string error;
        if (!mk::SaveWriteCard(card, save, error)) return 0;
        built[save.suspend] = true;
    }
    const std::string dir = mk::SaveDirName(save);
    FuzzUpdateFile(card + "/" + dir + "/" + dir, data + 1, size - 1);

    McHostSetSlotDir(0, card);
    McHostSetSlotDir(1, "");
    McHostReset();
    zuMcInit(2, 0);
    for (int i = 0; i < 600 && (i < 2 || zuMcBusy()); i++) frame();
    static bool sized[2];
    if (save.suspend)
        run<GMc2::SuspendResumeController>(!sized[1]);
    else
        run<GMc2::SaveLoadController>(!sized[0]);
    sized[save.suspend] = true;
    zuMcQuit();
    // What the layer kept of the card and its request log go with the input:
    // one that ends with more allocations than frees is run again by
    // libFuzzer to look for a leak.
    McHostReset();
    McHostSetSlotDir(0, "");
    return 0;
}
