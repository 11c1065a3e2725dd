// Event-camera scripts: a script entry played from start to end (and past
// it), as an event plays the map's camera.
#include "fuzz/fuzz_support.h"
#include "src/game/g_camera.h"
#include "src/game/g_event_camera.h"
#include "src/map3d/m3_map3d.h"
#include "zu/sys/zu_memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartDisplay();
    gInitCameraContext();
    InitMap3D();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    void* script = FuzzCopyIn(data, size);
    gEventCameraSelect(0);
    gEventCameraSet(script, static_cast<int>(size));
    for (int i = 0; i <= 12; i++) gEventCameraExec(i / 10.0f);
    gEventCameraExec(0.5f);   // time going backwards
    for (int i = 0; i < 8; i++) gEventCameraExecTime(1.0f / 30.0f);
    gEventCameraSetInter();
    gEventCameraReset();
    FuzzFree(script);
    return 0;
}
