// Save files: a data file read from a user's card goes through the card
// controller's load and check; nothing of it is trusted before the check
// passes, and the listing, icon description and space steps read it too.
//
// Input: a selector byte, then the data file. Selector bit 0: the suspend
// save (on the card in port 1) instead of game save 0 (port 0); bit 1: the
// rest of the input is the whole data file; otherwise it is laid over the
// save the builder writes (FuzzOverlayFile: a 24-bit length, then patches
// of a 24-bit offset, an 8-bit count and the bytes).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// A data file may grow this much past its kind's size.
constexpr size_t kGrow = 4096;

FuzzOverlayFile file_[2];   // the game save, the suspend save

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

// A kind's controller stays across inputs. The card check and the search
// read only the card's listing, in which the input shows only as the data
// file's size: they are run again only when that size changed, and
// otherwise leave what they left for that size.
template <class C>
struct Kind {
    C* c = nullptr;
    size_t checked = SIZE_MAX;   // the data file's size at the last check and search
};
Kind<GMc2::SaveLoadController> game_;
Kind<GMc2::SuspendResumeController> suspend_;

template <class C>
void run(Kind<C>& k, int slot, size_t size) {
    if (!k.c) {
        k.c = NR::ZuMallocNew<C>();
        k.c->SetSlotNumber(slot);
    }
    C* c = k.c;
    if (size != k.checked) {
        c->m_pFunc = &C::RequestCheckCard;
        settle(*c);
        c->RequestSearchFiles();
        settle(*c);
        k.checked = size;
    }
    // A file of another length may be read in part or not at all, and the
    // kept image would then show the last input's bytes.
    if (size != sizeof c->m_SaveData) std::memset(&c->m_SaveData, 0, sizeof c->m_SaveData);
    c->RequestLoadFile();
    settle(*c);
    // A refused file still builds its icon description.
    c->MakeIconSys();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartSystem();
    // Each kind's card is written once, in a port of its own, and kept: the
    // loads read the card without writing it, and only the data file, the
    // input, changes. The library stays up across inputs.
    for (int k = 0; k < 2; k++) {
        mk::SaveOptions save;
        save.suspend = k;
        const std::string card = FuzzScratchDir() + (k ? "/suspend" : "/game");
        std::string error;
        const std::string dir = mk::SaveDirName(save);
        if (!mk::SaveWriteCard(card, save, error) ||
            !file_[k].Open(card + "/" + dir + "/" + dir, mk::SaveDataFile(save), kGrow)) {
            std::fprintf(stderr, "savefile: cannot write the card: %s\n", error.c_str());
            std::abort();
        }
        McHostSetSlotDir(k, card);
    }
    zuMcInit(2, 0);
    for (int i = 0; i < 600 && (i < 2 || zuMcBusy()); i++) frame();
    // Each card is reported once here, so that every input finds the card
    // its port last reported, whatever ran before it. The file set's size
    // hashes the whole file again for a header no check reads, and follows
    // only the kind's fixed sizes: it is taken once per kind, not per input.
    run(game_, 0, file_[0].size());
    game_.c->GetNeedSize();
    run(suspend_, 1, file_[1].size());
    suspend_.c->GetNeedSize();
    McHostClearHistory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int k = data[0] & 1;
    FuzzOverlayFile& file = file_[k];
    FuzzBytes in(data + 1, size - 1);
    if (!file.Take(data[0] & 2, in)) return 0;
    if (k)
        run(suspend_, 1, file.size());
    else
        run(game_, 0, file.size());
    // The request log's records go with the input: one that ends with more
    // allocations than frees is run again by libFuzzer to look for a leak.
    McHostClearHistory();
    return 0;
}
