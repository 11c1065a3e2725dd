// Earlier-product saves: a data file read from a user's card goes through
// the earlier layer's load and header check; the list's summary, the data
// transfer and the image's accessors then read what was loaded, checked or
// not.
//
// Input: a selector byte, a byte giving the save number the file lies under
// (modulo 80), then the data file. Selector bit 0: the rest of the input is
// the whole data file; otherwise it is laid over the save the builder writes
// for that number (FuzzOverlayFile: a 24-bit length, then patches of a
// 24-bit offset, an 8-bit count and the bytes).
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/ee/ee_kernel.h"
#include "platform/mc/libmc.h"
#include "platform/mc/mc_host_dirs.h"
#include "src/game/mc/g_chara.h"
#include "src/game/mc/g_mc_data.h"
#include "src/game/mc/g_save_point.h"
#include "src/game/mc/g_setting.h"
#include "src/game/mc/g_systemdata.h"
#include "src/game/mc/g_mc_process.h"
#include "src/game/mc/g_mc_sl_menu_main.h"
#include "src/nr/nr_allocator.h"
#include "src/nr/nr_main.h"
#include "src/nr/nr_message.h"
#include "tools/lib/save_builder.h"
#include "tools/lib/tool_file.h"
#include "zu/sys/zu_memory.h"

void _inherit_save_data();

namespace {

// A data file may grow this much past its size.
constexpr size_t kGrow = 4096;

int no_ = 0;
bool started_ = false;
bool done_ = false;

// One card, kept: its save directory is renamed when an input names another
// number, so the card stays the one its port last reported.
std::string card_;
std::string index_;   // the card's index as written for save 0
int card_no_ = 0;
FuzzOverlayFile file_;

void frame() {
    zuMcServer();
    uint32_t v = EeVblankCount();
    while (EeVblankCount() == v) EeSpin();
}

NRProcessStatType Caller(NRProcessType* p) {
    if (!started_) started_ = GMc::Process::Load::Exec(0, 0x101, 11, no_);
    NRMessageDataType_ m;
    while (NRProcessPopMessage(p, &m))
        if (m.type == G_MC_PROCESS_MESSAGE) done_ = true;
    if (!done_) return NR_PROCESS_STAT_NORMAL;
    NRMessageUnionDataType w{};
    w.i = 1;
    NRMessageSend(NR_MESSAGE_DESTROY, NR_ROOT_PROCESS_ID, &w);
    return NR_PROCESS_STAT_EXIT;
}

std::string dir_name(int no) {
    mk::VellSaveOptions save;
    save.no = no;
    return mk::VellSaveDirName(save);
}

// The card's save directory and data file renamed to save `no`'s, its index
// rewritten to match (the index keeps the entries' order and times), and the
// header's number in the built file changed. icon.sys, which the load checks
// by its size only, stays save 0's.
bool move_save(int no) {
    const std::string from = dir_name(card_no_), to = dir_name(no);
    if (std::rename((card_ + "/" + from).c_str(), (card_ + "/" + to).c_str()) != 0 ||
        std::rename((card_ + "/" + to + "/" + from).c_str(), (card_ + "/" + to + "/" + to).c_str()) != 0)
        return false;
    std::string index = index_;
    const std::string first = dir_name(0);
    for (size_t at = 0; (at = index.find(first, at)) != std::string::npos; at += to.size()) index.replace(at, first.size(), to);
    if (!FuzzWriteFile(card_ + "/.mccard", reinterpret_cast<const uint8_t*>(index.data()), index.size())) return false;
    const u_short header_no = static_cast<u_short>(no);
    file_.SetBase(offsetof(GMcHeadaerType_, no), &header_no, sizeof header_no);
    card_no_ = no;
    return true;
}

// The earlier layer's load of save `no`, then what reads the loaded image.
void run(int no) {
    no_ = no;
    started_ = false;
    done_ = false;
    NRMainInit();
    NRProcessDataType_ proc{};
    proc.id = 0x100;
    proc.priority = 10;
    NRProcessCreate(&proc, Caller);
    for (int i = 0; i < 600 && NRMain(); i++) frame();

    // What the list shows of the loaded image, and what the transfer takes.
    auto* menu = NR::ZuMallocNew<GMc::SLMenuData_>();
    GMc::FileData_& f = menu->file_data[no_];
    f.state = GMc::FILE_STATE_VALID;
    std::memcpy(&f.system_data, GMcDataGetSavedata(), sizeof(f.system_data));
    char text[GMc::Menu::STR_MAX + 1];
    GMc::SLMenuMainPanelText(text, menu, no_);
    menu->~SLMenuData_();
    zuFree(menu);
    _inherit_save_data();
    // The accessors over whatever was loaded: the effects, the event layer
    // and the earlier screens read them.
    GSystemdataGetPlaytime();
    for (int ch = -1; ch <= G_SYSTEMDATA_CHAPTER_NUM; ch++) GSystemdataGetEncountCount(ch);
    GSavePointGetMsgID(GSystemdataGetSavepoint()->point_no);
    GSavePointGetMapID(GSystemdataGetSavepoint()->point_no);
    GSettingUpdate();
    gCharaGetPlayerPotch();
    GSystemdataSetPlayerName(GSystemdataGetPlayerName());
    GMcDataFree();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartSystem();
    // The card is written once and kept: the load reads the card without
    // writing it, and only the data file, the input, changes. The library
    // stays up across inputs.
    mk::VellSaveOptions save;
    card_ = FuzzScratchDir() + "/vell";
    std::string error;
    const std::string dir = mk::VellSaveDirName(save);
    if (!mk::VellSaveWriteCard(card_, save, error) ||
        !file_.Open(card_ + "/" + dir + "/" + dir, mk::VellSaveDataFile(save), kGrow)) {
        std::fprintf(stderr, "vellsave: cannot write the card: %s\n", error.c_str());
        std::abort();
    }
    std::vector<unsigned char> index;
    if (!ToolReadFile(card_ + "/.mccard", index, error)) {
        std::fprintf(stderr, "vellsave: %s\n", error.c_str());
        std::abort();
    }
    index_.assign(index.begin(), index.end());
    McHostSetSlotDir(0, card_);
    McHostSetSlotDir(1, "");
    zuMcInit(2, 0);
    for (int i = 0; i < 600 && (i < 2 || zuMcBusy()); i++) frame();
    // The card is reported once here, so that every input finds the card
    // its port last reported, whatever ran before it.
    run(0);
    McHostClearHistory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int no = data[1] % 80;
    if (no != card_no_ && !move_save(no)) return 0;
    FuzzBytes in(data + 2, size - 2);
    if (!file_.Take(data[0] & 1, in)) return 0;
    run(no);
    // The request log's records go with the input: one that ends with more
    // allocations than frees is run again by libFuzzer to look for a leak.
    McHostClearHistory();
    return 0;
}
