#include "src/game/g_camera.h"

#include <cstring>

#include "src/map3d/m3_view.h"

namespace {

gCameraContextWork ctxt_work;

bool InRange(int camera) { return camera >= 0 && camera < G_CAMERA_CONTEXTS; }

}  // namespace

void gInitCameraContext() {
    std::memset(&ctxt_work, 0, sizeof ctxt_work);
    for (int i = 0; i < G_CAMERA_CONTEXTS; i++) {
        zuInitSceneContext(&ctxt_work.scene[i]);
        gInitOverlayCamera(i);
    }
    gSelectCameraContext(0);
    gSetOverlayCamera(0, 1);
}

void gSelectCameraContext(int camera) {
    if (!InRange(camera)) return;
    ctxt_work.camera = camera;
    zuSetSceneContext(&ctxt_work.scene[camera]);
    SetM3ViewOverlayCamera(camera);
}

int gGetCameraContext() { return ctxt_work.camera; }

void gInitOverlayCamera(int camera) { gSetOverlayCamera(camera, 0); }

void gSetOverlayCamera(int camera, int flag) {
    if (!InRange(camera)) return;
    if (flag)
        ctxt_work.overlay_camera |= 1u << camera;
    else
        ctxt_work.overlay_camera &= ~(1u << camera);
}

int gGetOverlayCamera(int camera) { return InRange(camera) ? (ctxt_work.overlay_camera >> camera) & 1 : 0; }
