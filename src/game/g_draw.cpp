#include "src/game/g_draw.h"

#include "src/game/g_2d.h"
#include "src/game/g_2dex.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_task.h"
#include "src/map3d/m3_map3d.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_memory.h"
#include "src/sys/s_model_draw.h"
#include "src/sys/s_ot2.h"
#include "src/sys/s_post_ot_func.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_load.h"
#include "src/sys/s_update_queue.h"
#include "src/sys/s_updater.h"
#include "zu/graph/zu_graphic.h"
#include "zu/scene/zu_scene.h"

// The frame draw at its fixed points: the one scene pass of the current
// camera, then the 2D layers. Sky, shadows, effects, filters and the further
// camera passes come with the map scene.

namespace {

// The scene characters in list order, each shown one between its own pre-
// and post-draw functions.
void DrawCharacters() {
    SCCalculateZ();
    SCSortZ_KeepPriority(0xF000);
    const zuMat* ws = zuGetWorldScreenMatrix();
    for (SubCharacter* sc = SCGetHeadCharacter(); sc; sc = sc->next) {
        if ((sc->status & (SCB_VALID | SCB_DISPLAY)) != (SCB_VALID | SCB_DISPLAY)) continue;
        if (sc->pre_draw_function) sc->pre_draw_function(sc);
        SCDrawOne(sc, ws);
        if (sc->post_draw_function) sc->post_draw_function(sc);
    }
}

void gDraw3D() {
    gTaskExec(TID_BG);
    Ot2Select(0, nullptr);
    RTexSelect(0);
    TexExec();
    UpdaterExec(0, 1);
    ModelDrawPre();
    DrawCharacters();
    ModelDrawPost();
    UpdateQueueExec();
    // The pass's texture loads and ordering table go to the GS after its VIF1
    // stream; the next VIF1 work waits for them.
    TaskAddFlushVif1();
    TaskAddSync(TASK_CHANNEL_VIF1, TASK_CHANNEL_GIF);
    RTexLoadByTask();
    Ot2ExecByTask();
    PostOtFuncExec();
    TaskAddFlushGif();
    TaskAddSync(TASK_CHANNEL_GIF, TASK_CHANNEL_VIF1);
    gTaskExec(TID_3D);
    RTexSelect(0);
}

}  // namespace

void gDrawInit() {
    UpdaterInit();
    UpdateQueueInit();
    gTaskInit();
    InitMap3D();
    ModelInit();
    Ot2Init();
    PostOtFuncInit();
    gObject2dHead_InitWork();
    gObject2d_InitWork(MEMORY_OBJECT2D, OBJECT2D_MAX);
    gObject2dExHead_InitWork();
    gObject2dEx_InitWork(MEMORY_OBJECT2DEX, OBJECT2DEX_MAX);
}

void gDrawAll() {
    gGraphicInitEnvironment();
    gDraw3D();
    gTaskExec(TID_2D);
    UpdaterExec(2, 3);
    gTaskExec(TID_FRONT);
    UpdaterExec(4, 5);
    UpdaterReset();
    zuGraphicSetClearFlag(0);
}

void gDrawQuit() {
    gObject2dEx_QuitWork(MEMORY_OBJECT2DEX);
    gObject2d_QuitWork(MEMORY_OBJECT2D);
    PostOtFuncTini();
    Ot2Quit();
    ModelQuit();
    QuitMap3D();
    UpdateQueueTini();
    UpdaterQuit();
}
