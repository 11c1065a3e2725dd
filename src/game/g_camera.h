// Camera contexts of the frame draw: three scene contexts, each paired with
// the view manager's camera slot of the same number, and the bits saying
// which of them are drawn as overlays.
#pragma once
#include "zu/scene/zu_scene.h"

enum { G_CAMERA_CONTEXTS = 3 };

struct gCameraContextWork {
    zuScene scene[G_CAMERA_CONTEXTS];
    s32 camera;            // selected context
    u32 overlay_camera;    // bit n: context n is drawn
};

void gInitCameraContext();
// Makes a context's scene current together with its camera slot; numbers
// outside 0..2 are ignored.
void gSelectCameraContext(int camera);
int gGetCameraContext();
void gInitOverlayCamera(int camera);
void gSetOverlayCamera(int camera, int flag);
int gGetOverlayCamera(int camera);
