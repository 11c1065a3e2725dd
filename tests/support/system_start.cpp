/*
 * Start saves the main thread's old priority and Stop puts it back, so each Stop needs a Start
 * before it.
 */
#include "tests/support/system_start.h"

#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_regs.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_main.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_task.h"
#include "src/sys/s_vsync.h"

void TestSystemStart::Start(bool restart_kernel) {
    if (restart_kernel) {
        EeKernelShutdown();
        EeKernelInit();
    }
    old_priority_ = ChangeThreadPriority(0, MAIN_THREAD_PRIORITY);
    VSyncCallbackInit();
    MiscInit();
    BufInit();
    TaskInit();
    GsRecordClear();
}

void TestSystemStart::Stop() {
    // Tasks pause, then quit, before the callbacks and services started ahead of them go.
    TaskPause();
    TaskQuit();
    VSyncCallbackQuit();
    MiscTini();
    ChangeThreadPriority(0, old_priority_);
}
