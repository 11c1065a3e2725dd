// Layout data of 2D layout controls: bound as an archive entry by a layout
// control and a single layout control, frames applied and parts switched.
#include "fuzz/fuzz_support.h"
#include "src/game/g_ctrl2d.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_memory.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr uint32_t ENTRY = 52000;
GCtrl2DObj ctrl;
GCtrl2DSingleObj single;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Objects take their depth from the display's Z buffer.
    FuzzStartDisplay();
    DarInit();
    MemoryInit();
    gObject2dHead_InitWork();
    gObject2d_InitWork(MEMORY_OBJECT2D, OBJECT2D_MAX);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    void* d = FuzzDarWrap(data, size, ENTRY, 0);
    // An empty entry has no data to bind by address; by number it is refused.
    if (d && size && GCtrl2DDataInit(&ctrl, d)) {
        for (int f : {1, 2, 7, 1000, -5}) {
            GCtrl2DSetDataFrame(&ctrl, f);
            GCtrl2DSetDataFrameMenu(&ctrl, f);
        }
        GCtrl2DSetObjectOffsetPosAll(&ctrl, 3, 4);
        for (int i = 0; i <= ctrl.obj_num; i++) {
            int x, y;
            float fx, fy;
            GCtrl2DGetObjectOffsetPos(&ctrl, i, &x, &y);
            GCtrl2DGetObjectTrans(&ctrl, i, &fx, &fy);
            GCtrl2DGetObjectSize(&ctrl, i, &fx, &fy);
        }
        GCtrl2DDataQuit(&ctrl);
    }
    if (d && GCtrl2DSingleInitByDarID(&single, static_cast<int>(ENTRY))) {
        for (int f : {1, 5, 1000}) {
            GCtrl2DSingleSetDataFrame(&single, f);
            GCtrl2DSingleSetDataFrameWithRot(&single, f);
        }
        for (int no : {1, 0, single.obj_num - 1}) {
            GCtrl2DSingleSetObjectNo(&single, no);
            GCtrl2DSingleDrawAutoAnimeFunc(&single);
        }
        GCtrl2DSingleDataQuit(&single);
    }
    if (d && size) GCtrl2DDataTextureChange(d, 0, 5);
    FuzzDarRelease();
    return 0;
}
