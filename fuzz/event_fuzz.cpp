// Event scripts: the first byte picks how the rest is used, as the talk
// script of event buffer 2 (through the language container) or as the script
// list of a slot; then the event runs for 16 steps.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/ee/ee_printf.h"
#include "src/game/g_event.h"
#include "src/game/g_event_dialog.h"
#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

namespace {

bool ran_out() {
    for (const std::string& line : EePrintfLog())
        if (line.find("without a wait") != std::string::npos || line.find("restarted") != std::string::npos) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Scripts reach subtitles and fades, which draw through the display.
    FuzzStartDisplay();
    DarInit();
    gTaskInit();
    gSetIPF(2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int mode = data[0] & 1;
    // Scripts set game and character flags: what the last input set must not
    // steer this one's branches.
    gFlagInit();
    std::memset(SlgSavedataGetChara(), 0, sizeof *SlgSavedataGetChara());
    gEventInit();
    gEventSubInit();
    gEventDialogInit();
    if (FuzzDarWrap(data + 1, size - 1, 700, 0)) {
        if (mode == 0)
            gEventSetDarAddress(2, 700);
        else
            gEventSetScriptListData(4, static_cast<const u8*>(DarDataAddress(700)), DarDataSize(700));
        gEventEnterEvent();
        // Sixteen steps reach every wait and branch of the corpus as 64 did.
        // A step that ran out of commands has run a loop without a wait 4,096
        // times, and would run it again each step at a hundred times the
        // cost of the other inputs: the input ends four steps later, enough
        // for what the loop waits on (a flag another script sets, the next
        // mode) to reach the corpus's paths.
        // The log is cleared before each step, so a step's check reads only
        // its own lines.
        for (int i = 0, after_out = 0; i < 16 && after_out < 5; i++) {
            EePrintfClear();
            gEventExecAll(i & 1);
            gTaskDiscard(TID_FRONT);
            if (after_out || ran_out()) after_out++;
        }
    }
    gEventQuit();
    gEventSubQuit();
    gEventDialogQuit();
    FuzzDarRelease();
    // The log's lines are allocations the input made: kept, they made
    // libFuzzer run the input again to look for a leak.
    EePrintfClear();
    return 0;
}
