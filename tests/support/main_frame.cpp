#include "tests/support/main_frame.h"

#include "src/game/g_draw.h"
#include "src/game/g_exec.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/sound/sound_main.h"
#include "src/sys/s_main.h"
#include "src/sys/s_step.h"
#include "src/sys/s_task.h"
#include "zu/graph/zu_graphic.h"
#include "zu/mc/zu_mc.h"

void TestMainFrame() {
    RandF(1.0f);
    gSetDF();
    Sd_MainFunc();
    gPadCheck();
    TaskStart();
    gDrawAll();
    zuMcServer();
    gDataLoadExec();
    StepDo();
    gExecAll();
    TaskPause();
    gDataFreeExec();
    TaskStart();
    zuGraphicSwapDoubleBuffer();
    zuGraphicWaitVSync();
    TaskPause();
}
