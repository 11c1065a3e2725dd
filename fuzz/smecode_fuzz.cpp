// Battle event word code: the input is the word-code entry of an event
// archive. Read up to its end word inside the entry, turn it into an event,
// and play every timeline's containers for a few frames.
#include "fuzz/fuzz_support.h"
#include "src/game/slg/me/sme_action.h"
#include "src/game/slg/me/sme_word_code.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

namespace {
constexpr uint32_t MWC_ENTRY = 40220;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    // The message actions open subtitles, which measure the display.
    FuzzStartDisplay();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    void* dar = FuzzDarAdd({{MWC_ENTRY, 0, std::vector<unsigned char>(data, data + size)}});
    if (!dar) return 0;
    SME::WordCodeData wc;
    const auto* words = static_cast<const unsigned int*>(DarDataAddress(MWC_ENTRY));
    if (words && SME::WordCodeData::CreateBounded(wc, words, DarDataSize(MWC_ENTRY) / 4)) {
        SME::ExecData* ed = nullptr;
        if (wc.ToExecData(ed)) {
            fuzz_sink = fuzz_sink ^ static_cast<uint32_t>(ed->unit_init_data.size());
            for (SME::TimelineData& t : ed->timeline_data)
                for (int frame = 0; frame < 3; ++frame)
                    for (SME::ActionContainer* c : t.containers)
                        if (c && !c->IsEnd()) c->Exec(frame / 60.0f, frame / 60.0f);
            ed->~ExecData();
            zuFree(ed);
        }
    }
    DarDel(dar);
    zuFree(dar);
    return 0;
}
