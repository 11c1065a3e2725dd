/*
 * Blocks until pending card work has drained before teardown, and turns one frame of a dialog into
 * an answer code.
 */
#include "src/game/slg/mc/slg_mc_step.h"

#include "platform/ee/ee_kernel.h"
#include "src/game/mc/g_mc2_menu.h"
#include "src/sys/s_vsync.h"
#include "zu/mc/zu_mc.h"

void SlgMcWaitCardIdle() {
    while (zuMcBusy()) {
        const u_int count = VSyncGetCount();
        while (VSyncGetCount() == count) EeSpin();
        zuMcServer();
    }
}

int SlgMcDialogAnswer(GMc2::DialogMenu& dialog) {
    const GMc2::Menu::ResultType r = dialog.Update();
    if (r == GMc2::Menu::typeRunning) return 0;
    // Enter with the cursor on 1 gives 2, the same as a cancel.
    return r == GMc2::Menu::typeEnter && dialog.GetSelectedCursor() == 0 ? 1 : 2;
}
