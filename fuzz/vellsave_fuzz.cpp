// Earlier-product saves: a data file read from a user's card goes through
// the earlier layer's load and header check; the list's summary, the data
// transfer and the image's accessors then read what was loaded, checked or
// not.
//
// Input: one byte (the save number the file lies under, modulo 80), then the
// data file as it lies on the card.
#include <cstring>
#include <string>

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
#include "zu/sys/zu_memory.h"

void _inherit_save_data();

namespace {

int no_ = 0;
bool started_ = false;
bool done_ = false;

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    mk::VellSaveOptions save;
    save.no = data[0] % 80;
    // Each save number's card is written once (the load reads the card
    // without writing it); only the data file, the input, is written for
    // every input.
    static bool built[80];
    const std::string card = FuzzScratchDir() + "/card" + std::to_string(save.no);
    if (!built[save.no]) {
        std::string error;
        if (!mk::VellSaveWriteCard(card, save, error)) return 0;
        built[save.no] = true;
    }
    const std::string dir = mk::VellSaveDirName(save);
    FuzzUpdateFile(card + "/" + dir + "/" + dir, data + 1, size - 1);

    McHostSetSlotDir(0, card);
    McHostSetSlotDir(1, "");
    McHostReset();
    zuMcInit(2, 0);
    for (int i = 0; i < 600 && (i < 2 || zuMcBusy()); i++) frame();
    no_ = save.no;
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
    zuMcQuit();
    // What the layer kept of the card and its request log go with the input:
    // one that ends with more allocations than frees is run again by
    // libFuzzer to look for a leak.
    McHostReset();
    McHostSetSlotDir(0, "");
    return 0;
}
