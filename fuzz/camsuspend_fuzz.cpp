// The battle camera's block of the suspend data as a memory card hands it
// over (32 bytes; a shorter input leaves the rest zero): the camera resumed
// from it, run for a few frames in both ways of working, and saved again.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/sys/slg_savedata.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartScene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SlgCameraSaveData* s = SlgSavedataGetCamera();
    std::memset(s, 0, sizeof *s);
    if (size) std::memcpy(s, data, size < sizeof *s ? size : sizeof *s);

    SlgTask_Init();
    SlgCamera_Init();
    SlgCamera_ResumeData();
    SlgCamera_SetViewCursorMode(0);
    for (int i = 0; i < 4; i++) SlgCamera_Exec(nullptr);
    SlgCamera_SetCameraMode(SlgCamera_GetCameraMode() == 2 ? 0 : 2, 0.1f);
    for (int i = 0; i < 4; i++) SlgCamera_Exec(nullptr);
    SlgCamera_LockSwitch(0);
    SlgCamera_Exec(nullptr);
    SlgCamera_MakeSuspendData();
    fuzz_sink = static_cast<int>(SlgCamera_GetViewPitch() * 1000.0f) + SlgCamera_GetViewGrid()->v;
    SlgCamera_Quit();
    SlgTask_Quit();
    return 0;
}
