// Camera contexts of the frame draw: context 0 the main view, 1 and 2 overlay
// cameras drawn into rectangles of the screen (straight, or through an
// off-screen target blended by a mask texture or a constant alpha), the live
// window that slides an overlay in and out, and the draw-area packet.
#pragma once
#include "zu/scene/zu_scene.h"

enum { G_CAMERA_CONTEXTS = 3 };

enum GLIVE_STATUS { GLIVE_CLOSE = 0, GLIVE_OPEN = 1, GLIVE_OPEN_PROCESS = 2, GLIVE_CLOSE_PROCESS = 3 };
enum GLIVE_TYPE { GLIVE_TYPE_R = 0, GLIVE_TYPE_L = 1 };

struct CAM {
    zuScene scene;
    void (*pre_func)();
    void (*post_func)();
    u_int alpha_tex;
    short x, y, w, h;
    short sw, sh;
    short sx, sy;
    short x0, x1, y0, y1;
    char init;
    char fb_clear;
    char shadow_flag;
    char buf_type;
    GLIVE_STATUS status;
    GLIVE_TYPE type;
    float timer, end_timer;
    short org_dest_w;
    u_short step;
    char alpha_flag;
    u_char alpha;
};

struct CTXT_WORK {
    CAM cam[G_CAMERA_CONTEXTS];
    u_int tfno, zfno;
    short tpsm, zpsm;
    short tw, th;
    short camera;
    short overlay;
    short overlay_camera;
};

void gInitCameraContext();
// Numbers outside 0..2 are ignored by every operation that takes one.
void gSelectCameraContext(int camera);
int gGetCurrentCameraContext();
void gSetCameraContextFunction(int camera, void (*pre_func)(), void (*post_func)());
void gSetOverlayMode(int mode);
int gGetOverlayMode();
void gInitOverlayCamera(int camera);
void gCopyOverlayCameraScene(int dst_camera, int src_camera);
void gSetOverlayCamera(int camera, int flag);
int gGetOverlayCamera(int camera);
void gSetOverlayArea(int camera, int x0, int y0, int w, int h);
void gSetOverlayScreenSize(int camera, int w, int h);
void gSetOverlayScreenCenter(int camera, int x, int y);
void gSetOverlayMaskTexture(int camera, u_int tex_no);
void gSetOverlayClearMode(int camera, int mode);
void gSetOverlayShadowFlag(int camera, int flag);
void gSetOverlayAlphaFlag(int camera, int flag);
int gGetCurrentOverlayShadowFlag();
int gGetCurrentOverlayAlphaFlag();
void gSetOverlayAlpha(int camera, int alpha);
int gDrawOverlayPreFunc(int camera);
void gDrawOverlayPostFunc(int camera);

void gSetDrawAreaByTask(int x, int y, int w, int h, int clear);
void gResetDrawAreaByTask();
void gSetDrawAreaByTaskEx(int x, int y, int w, int h, int clear, int is_viewport_for_2d);

// Types other than R and L are refused (0, nothing changes).
int gSetLiveWindowOpen(int camera, GLIVE_TYPE type, float time, u_int tex_no, int w, int h);
int gSetLiveWindowClose(int camera, GLIVE_TYPE type, float time, u_int tex_no);
int gGetLiveWindow(int camera);
int gLiveWindow(int camera);

const CTXT_WORK* gGetCameraContextWork();
