// Camera blocks (".cams"): bound from an archive entry, then selection and
// update of the records as the map scene runs them, with the target moving
// through the areas, and the record accessors the battle camera reads.
#include "fuzz/fuzz_support.h"
#include "src/game/g_map_camera.h"
#include "src/game/sys/g_dt.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartScene();
    return 0;
}

namespace {

void Frames(int n, float x, float y, float z) {
    for (int i = 0; i < n; i++) {
        const zuFVec t = {x + 37.0f * static_cast<float>(i), y, z - 23.0f * static_cast<float>(i), 1.0f};
        gMapCameraSetTargetPosition(&t);
        gMapCameraEvaluateAlgorithm();
        gMapCameraUpdateMatrix();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gSetDT(1.0f / 29.97f);
    gMapCameraInit();
    void* block = FuzzDarWrap(data, size, 26000, 0);
    if (block) {
        gMapCameraBindBinary(block);
        const int n = gMapCameraGetContextNum();
        for (int i = -2; i <= n && i < 64; i++) {
            (void)gMapCameraGetType(i);
            (void)gdMapCameraGetParameter(i);
            (void)gMapCameraIsExistExtendData(i, 0);
            int num;
            float distance;
            for (int level = -1; level <= 4; level++) gMapCameraGetFocusParameter(i, level, &num, &distance);
        }
        Frames(40, -1500.0f, 0.0f, 1500.0f);
        // A record is run and eased to the next by the code of their two
        // types: the first record of each pair of types, and the last one,
        // stand for the others.
        auto kind = [](int handle) {
            const int type = gMapCameraGetType(handle);
            return type >= 0 && type < MAP_CAMERA_TYPE_NUM ? type : MAP_CAMERA_TYPE_NUM;
        };
        bool seen[MAP_CAMERA_TYPE_NUM + 1][MAP_CAMERA_TYPE_NUM + 1] = {};
        for (int i = 0; i < n && i < 64; i++) {
            bool& pair = seen[kind(i)][kind(i + 1)];
            if (pair && i != n - 1 && i != 63) continue;
            pair = true;
            gMapCameraSceneReset();
            gMapCameraSetActive(i);
            Frames(3, 0.0f, -50.0f, 0.0f);
            gMapCameraSetActive(i + 1);
            Frames(2, 400.0f, 0.0f, -400.0f);
        }
        gMapCameraForceFreeType(1);
        gMapCameraForceFpsMode(1);
        Frames(3, 0.0f, 0.0f, 0.0f);
        gMapCameraRelease();
        Frames(1, 0.0f, 0.0f, 0.0f);
    }
    FuzzDarRelease();
    return 0;
}
