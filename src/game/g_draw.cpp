#include "src/game/g_draw.h"

#include "src/game/sys/g_task.h"
#include "src/map3d/map3d.h"
#include "src/sys/s_ot2.h"
#include "src/sys/s_post_ot_func.h"
#include "src/sys/s_update_queue.h"
#include "src/sys/s_updater.h"
#include "zu/graph/zu_graphic.h"

// The frame services run at their fixed points of the frame; the passes that
// draw between them come with the renderers.

void gDrawInit() {
    UpdaterInit();
    UpdateQueueInit();
    gTaskInit();
    InitMap3D();
    Ot2Init();
    PostOtFuncInit();
}

void gDrawAll() {
    gTaskExec(TID_BG);
    UpdaterExec(0, 1);
    UpdateQueueExec();
    PostOtFuncExec();
    gTaskExec(TID_3D);
    gTaskExec(TID_2D);
    UpdaterExec(2, 3);
    gTaskExec(TID_FRONT);
    UpdaterExec(4, 5);
    UpdaterReset();
    zuGraphicSetClearFlag(0);
}

void gDrawQuit() {
    PostOtFuncTini();
    Ot2Quit();
    UpdateQueueTini();
    UpdaterQuit();
}
