/*
 * Holds a fixed set of camera contexts, each with a scene, a screen rectangle and drawing options,
 * and shows those above 0 as windows over the main picture. A caller runs gDrawOverlayPreFunc,
 * draws if it returned 1, then runs gDrawOverlayPostFunc; for overlays the first pushes the
 * graphics environment and the second pops it, so they must pair. Overlays with a mask texture or
 * the alpha flag are drawn into a temporary frame and blended back, the others straight into a
 * scissored area. Live windows animate a context's rectangle, one step per pre call. Everything
 * shares one static record, whose current camera index even some queries change.
 */
#include "src/game/g_camera.h"

#include <cstdio>
#include <cstring>

#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/g_draw.h"
#include "src/game/g_event_camera.h"
#include "src/game/g_exec.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_ot2.h"
#include "src/sys/s_tex_load.h"
#include "src/sys/s_tex_tmp.h"

namespace {

// The temporary buffers tfno and zfno belong to the one buffered overlay being drawn, so a second
// must not start before the first is freed.
CTXT_WORK ctxt_work;

// Values for the GS PRIM register: 6 is the sprite type, 0x10 turns on texturing, 0x40 blending,
// and 0x100 selects UV coordinates.
constexpr u_int PRIM_SPRITE = 6;
constexpr u_int PRIM_SPRITE_TEX_UV = 6 | 0x10 | 0x100;
constexpr u_int PRIM_SPRITE_TEX_UV_BLEND = PRIM_SPRITE_TEX_UV | 0x40;

bool in_range(int camera) { return camera >= 0 && camera < G_CAMERA_CONTEXTS; }

int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The rectangle of an overlay clipped to the draw buffer; false when none of
// it is visible.
bool CalcScissoringArea(CAM& c) {
    int W = gGraphicBufferW(), H = gGraphicBufferH();
    if (c.w <= 0 || c.h <= 0 || W < c.x || c.x + c.w < 0 || H < c.y || c.y + c.h < 0) return false;
    c.x0 = static_cast<short>(c.x > 0 ? c.x : 0);
    c.x1 = static_cast<short>(W < c.x + c.w ? W : c.x + c.w);
    c.y0 = static_cast<short>(c.y > 0 ? c.y : 0);
    c.y1 = static_cast<short>(H < c.y + c.h ? H : c.y + c.h);
    // x1 and y1 are exclusive. In a 640 wide buffer, x = -100 with w = 300 gives 0 to 200. A
    // rectangle that merely touches an edge passes the first test and is dropped here as empty.
    return c.x0 < c.x1 && c.y0 < c.y1;
}

// Redirects drawing to a temporary frame and depth buffer of the overlay's size and clears them.
// gDrawOverlayFree must follow, to pop the environment and release the buffers.
void gDrawOverlayAlloc(CAM& c) {
    CTXT_WORK& k = ctxt_work;
    k.tw = c.w;
    k.th = c.h;
    k.tpsm = 0;
    k.zpsm = TEX_PSMZ16S;
    k.tfno = TexTmpAlloc(k.tw, k.th, 1, 0);
    // A non-zero result counts as a failed lock: the buffer is given back and its number zeroed,
    // so later tests for a buffer skip it.
    if (k.tfno && TexTmpLock2(k.tfno, 1)) {
        TexTmpFree(k.tfno);
        k.tfno = 0;
    }
    int mode_zpsm = gGraphicGetZpsm();
    // Remembers which allocator supplies the depth buffer, because gDrawOverlayFree has to unlock
    // and free it through the same one.
    c.buf_type = (mode_zpsm == TEX_PSMZ16 || mode_zpsm == TEX_PSMZ16S) ? 2 : 1;
    if (c.buf_type == 1) {
        k.zfno = TexTmpAlloc(k.tw, k.th, 1, TEX_PSMZ16S);
        if (k.zfno && TexTmpLock2(k.zfno, 1)) {
            TexTmpFree(k.zfno);
            k.zfno = 0;
        }
    } else {
        k.zfno = gTexTmpAlloc(k.tw, k.th, TEX_PSMZ16S);
        if (k.zfno && gTexTmpLock(k.zfno)) {
            gTexTmpFree(k.zfno);
            k.zfno = 0;
        }
    }
    // Saved before the settings below replace the frame, depth buffer, size and offsets of the
    // main picture.
    gGraphicPushEnvironment();
    gGraphicSetPartFrame(0);
    if (k.tfno) gGraphicSetFrameBuffer(TexRegFRAME(k.tfno));
    if (k.zfno) gGraphicSetZBuffer(TexRegZBUF(k.zfno));
    gGraphicSetZpsm(k.zpsm);
    zuSetZBuffMinMax(1, static_cast<int>(gGraphicBufferZmax()));
    gGraphicSetDrawBufferSize(k.tw, k.th);
    gGraphicSetDrawPosition(0, 0);
    gGraphicSetDrawSize(k.tw, k.th);
    gGraphicSetScissor(gDrawRegScissor(0, k.tw - 1, 0, k.th - 1));
    // Two offsets: the clear uses the unshifted one so that its sprite covers the whole buffer,
    // and the overlay's drawing uses the one moved by sx and sy, in sixteenths of a pixel.
    u_long centre = k.tfno ? TexRegXYOFFSET(k.tfno, 0, 0) : 0;
    gGraphicSetXYOffset(k.tfno ? TexRegXYOFFSET(k.tfno, c.sx * 16, c.sy * 16) : 0);

    sceVif1Packet pk;
    gDrawPacketOpen(&pk, 1024, PRIM_SPRITE);
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, gGraphicGetFrameBufferMask(0));
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(0));
    sceVif1PkAddGsAD(&pk, GS_XYOFFSET_1, centre);
    sceVif1PkAddGsAD(&pk, GS_SCISSOR_1, gGraphicGetScissor());
    // The clearing sprite must overwrite both colour and depth whatever was there, so all tests
    // pass until the default is put back after it.
    sceVif1PkAddGsAD(&pk, GS_TEST_1, GS_TEST_PASS_ALL);
    sceVif1PkAddGsAD(&pk, GS_FBA_1, 0);
    sceVif1PkAddGsAD(&pk, GS_TEXA, 0x80ul << 32);
    sceVif1PkAddGsAD(&pk, GS_RGBAQ, gGetClearColor());
    sceVif1PkAddGsAD(&pk, GS_XYZ2, gGraphicDrawXYZ0());
    sceVif1PkAddGsAD(&pk, GS_XYZ2, gGraphicDrawXYZ1());
    sceVif1PkAddGsAD(&pk, GS_TEST_1, G_ENV_TEST_DEFAULT);
    sceVif1PkAddGsAD(&pk, GS_XYOFFSET_1, gGraphicGetXYOffset());
    // The second GS drawing context gets the same targets, so primitives using either context land
    // in the temporary frame.
    sceVif1PkAddGsAD(&pk, GS_FRAME_2, gGraphicGetFrameBufferMask(0));
    sceVif1PkAddGsAD(&pk, GS_ZBUF_2, gGraphicGetZBufferMask(0));
    sceVif1PkAddGsAD(&pk, GS_XYOFFSET_2, gGraphicGetXYOffset());
    sceVif1PkAddGsAD(&pk, GS_SCISSOR_2, gGraphicGetScissor());
    gDrawPacketSend(&pk);
}

// Blends the temporary frame into the main picture in two passes, first alpha and then colour, and
// releases the buffers.
void gDrawOverlayFree(CAM& c) {
    CTXT_WORK& k = ctxt_work;
    sceVif1Packet pk;
    gDrawPacketAlloc(&pk, 1024);
    u_long mask_tex0 = 0;
    const TexHeader* mask = nullptr;
    if (c.alpha_tex) {
        // The mask upload goes into the packet ahead of the sprite that samples it.
        mask_tex0 = TexMakeLoadPacketVif1(&pk, c.alpha_tex);
        mask = TexAddress(c.alpha_tex);
    }
    gDrawPacketBeginAD(&pk, PRIM_SPRITE_TEX_UV_BLEND);
    // Popped before the registers are filled in, so the gGraphicGet and gGraphicDraw calls below
    // describe the main frame and no longer the temporary one.
    gGraphicPopEnvironment();
    // The GS texture cache must be flushed before sampling memory that was just drawn to or
    // uploaded.
    sceVif1PkAddGsAD(&pk, GS_TEXFLUSH, 0);
    sceVif1PkAddGsAD(&pk, GS_FBA_1, 0);
    sceVif1PkAddGsAD(&pk, GS_TEXA, 0x80ul << 32);
    sceVif1PkAddGsAD(&pk, GS_XYOFFSET_1, gGraphicGetXYOffset());
    sceVif1PkAddGsAD(&pk, GS_XYOFFSET_2, gGraphicGetXYOffset());
    sceVif1PkAddGsAD(&pk, GS_SCISSOR_1, gGraphicGetScissor());
    sceVif1PkAddGsAD(&pk, GS_SCISSOR_2, gGraphicGetScissor());
    int X0 = gGraphicDrawX0(), Y0 = gGraphicDrawY0();
    // GS positions count sixteenths of a pixel, so - 8 shifts both corners by half a pixel.
    u_long d0 = gDrawRegXYZ((X0 + c.x) * 16 - 8, (Y0 + c.y) * 16 - 8);
    u_long d1 = gDrawRegXYZ((X0 + c.x + c.w) * 16 - 8, (Y0 + c.y + c.h) * 16 - 8);
    // Mask pass: only the destination alpha is written.
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, gGraphicGetFrameBufferMask(0x00FFFFFF));
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    sceVif1PkAddGsAD(&pk, GS_TEST_1, GS_TEST_PASS_ALL);
    if (c.alpha_tex) {
        int mw = mask ? TexW(mask) : 1, mh = mask ? TexH(mask) : 1;
        // The GS treats an alpha of 0x80 as 1.0, so without the alpha flag the mask is not dimmed.
        u_int a = c.alpha_flag ? c.alpha : 0x80;
        sceVif1PkAddGsAD(&pk, GS_PRIM, PRIM_SPRITE_TEX_UV);
        sceVif1PkAddGsAD(&pk, GS_TEX0_1, mask_tex0);
        sceVif1PkAddGsAD(&pk, GS_TEX1_1, 0x61);
        sceVif1PkAddGsAD(&pk, GS_CLAMP_1, gDrawRegRegionClamp(0, mw - 1, 0, mh - 1));
        sceVif1PkAddGsAD(&pk, GS_RGBAQ, 0x8000ul << 0 | static_cast<u_long>(a) << 24);
        // The scissor limits are inclusive, hence the - 1 on the exclusive edges from
        // CalcScissoringArea.
        sceVif1PkAddGsAD(&pk, GS_SCISSOR_1, gDrawRegScissor(c.x0, c.x1 - 1, c.y0, c.y1 - 1));
        sceVif1PkAddGsAD(&pk, GS_UV, gDrawRegUV(0, 0));
        sceVif1PkAddGsAD(&pk, GS_XYZ2, d0);
        sceVif1PkAddGsAD(&pk, GS_UV, gDrawRegUV((mw - 1) * 16, (mh - 1) * 16));
        sceVif1PkAddGsAD(&pk, GS_XYZ2, d1);
        sceVif1PkAddGsAD(&pk, GS_SCISSOR_1, gGraphicGetScissor());
    } else {
        sceVif1PkAddGsAD(&pk, GS_PRIM, PRIM_SPRITE);
        // Without a mask one flat alpha, held in bits 24 to 31 of RGBAQ, covers the whole
        // rectangle.
        sceVif1PkAddGsAD(&pk, GS_RGBAQ, static_cast<u_long>(c.alpha) << 24);
        sceVif1PkAddGsAD(&pk, GS_XYZ2, d0);
        sceVif1PkAddGsAD(&pk, GS_XYZ2, d1);
    }
    // Colour pass, blended by the alpha just written.
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, gGraphicGetFrameBufferMask(0));
    // Flushed again because the texture changes from the mask to the overlay's frame.
    sceVif1PkAddGsAD(&pk, GS_TEXFLUSH, 0);
    sceVif1PkAddGsAD(&pk, GS_TEX0_1, k.tfno ? TexRegTEX0(k.tfno) : 0);
    sceVif1PkAddGsAD(&pk, GS_TEX1_1, 0x61);
    sceVif1PkAddGsAD(&pk, GS_TEST_1, GS_TEST_PASS_ALL);
    sceVif1PkAddGsAD(&pk, GS_CLAMP_1, gDrawRegRegionClamp(0, k.tw - 1, 0, k.th - 1));
    sceVif1PkAddGsAD(&pk, GS_PRIM, PRIM_SPRITE_TEX_UV_BLEND);
    sceVif1PkAddGsAD(&pk, GS_TEST_1, GS_TEST_PASS_ALL);
    // Computes (source - destination) * destination alpha + destination. A stored alpha of 0x80
    // shows the overlay alone, 0x40 an even mix, and 0 leaves the picture as it was.
    sceVif1PkAddGsAD(&pk, GS_ALPHA_1, GsAlphaValue(GS_BLEND_CS, GS_BLEND_CD, GS_BLEND_AD, GS_BLEND_CD));
    sceVif1PkAddGsAD(&pk, GS_RGBAQ, GS_RGBA_NEUTRAL);
    sceVif1PkAddGsAD(&pk, GS_UV, gDrawRegUV(0, 0));
    sceVif1PkAddGsAD(&pk, GS_XYZ2, d0);
    sceVif1PkAddGsAD(&pk, GS_UV, gDrawRegUV((k.tw - 1) * 16, (k.th - 1) * 16));
    sceVif1PkAddGsAD(&pk, GS_XYZ2, d1);
    sceVif1PkAddGsAD(&pk, GS_TEST_1, G_ENV_TEST_DEFAULT);
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, gGraphicGetFrameBufferMask(0));
    sceVif1PkAddGsAD(&pk, GS_FRAME_2, gGraphicGetFrameBufferMask(0));
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(0));
    sceVif1PkAddGsAD(&pk, GS_ZBUF_2, gGraphicGetZBufferMask(0));
    gDrawPacketSend(&pk);
    // Released only after the packet that samples the frame has been sent.
    if (k.tfno) {
        TexTmpUnlock(k.tfno);
        TexTmpFree(k.tfno);
    }
    if (k.zfno) {
        if (c.buf_type == 2) {
            gTexTmpUnlock(k.zfno);
            gTexTmpFree(k.zfno);
        } else {
            TexTmpUnlock(k.zfno);
            TexTmpFree(k.zfno);
        }
    }
    // Cleared so that no later overlay takes these numbers for buffers it owns.
    k.tfno = k.zfno = 0;
    zuSetZBuffMinMax(1, static_cast<int>(gGraphicBufferZmax()));
}

}  // namespace

void gInitCameraContext() {
    std::memset(&ctxt_work, 0, sizeof ctxt_work);
    for (int i = 0; i < G_CAMERA_CONTEXTS; i++) {
        zuInitSceneContext(&ctxt_work.cam[i].scene);
        gInitOverlayCamera(i);
    }
    // Needs the scenes set up by the loop, as it makes one of them the active scene. The loop also
    // disabled every camera, so camera 0 is enabled last.
    gSelectCameraContext(0);
    gSetOverlayCamera(0, 1);
}

// Moves the index, the active scene, the map view and the event camera together. The live window
// functions change the index alone and leave the other three as they were.
void gSelectCameraContext(int camera) {
    if (!in_range(camera)) return;
    ctxt_work.camera = static_cast<short>(camera);
    zuSetSceneContext(&ctxt_work.cam[camera].scene);
    SetM3ViewOverlayCamera(camera);
    gEventCameraSelect(camera);
}

int gGetCurrentCameraContext() { return ctxt_work.camera; }

void gSetCameraContextFunction(int camera, void (*pre_func)(), void (*post_func)()) {
    if (!in_range(camera)) return;
    ctxt_work.cam[camera].pre_func = pre_func;
    ctxt_work.cam[camera].post_func = post_func;
}

void gSetOverlayMode(int mode) {
    ctxt_work.overlay = static_cast<short>(mode);
    // gInitOverlayCamera disables the camera it resets, so camera 0 has to be enabled again. Other
    // cameras keep their bits, but gDrawOverlayPreFunc ignores them while the mode is off.
    if (!mode) {
        gInitOverlayCamera(0);
        gSetOverlayCamera(0, 1);
    }
    gGraphicModeSetZDepth(mode ? 0 : 1);
}

int gGetOverlayMode() { return ctxt_work.overlay; }

// Puts the drawing options back to their defaults and disables the camera, leaving its scene
// alone. Callbacks, area and mask are dropped, so they must be set after this call.
void gInitOverlayCamera(int camera) {
    if (!in_range(camera)) return;
    gSetOverlayCamera(camera, 0);
    CAM& c = ctxt_work.cam[camera];
    c.pre_func = c.post_func = nullptr;
    c.alpha_tex = 0;
    c.alpha = 128;
    c.shadow_flag = camera == 0 ? 1 : 0;
    c.buf_type = 1;
    c.init = 1;
    c.fb_clear = 1;
    c.x = c.y = c.w = c.h = c.sw = c.sh = c.sx = c.sy = 0;
    c.status = GLIVE_CLOSE;
    c.alpha_flag = 0;
}

void gCopyOverlayCameraScene(int dst_camera, int src_camera) {
    if (!in_range(dst_camera) || !in_range(src_camera) || dst_camera == src_camera) return;
    zuScene& d = ctxt_work.cam[dst_camera].scene;
    d = ctxt_work.cam[src_camera].scene;
    // The view is switched to the destination just for the notice, then back to the current
    // camera.
    d.is_change = 1;
    SetM3ViewOverlayCamera(dst_camera);
    NoticeChangeForView();
    SetM3ViewOverlayCamera(ctxt_work.camera);
}

// One bit per camera: enabling camera 2 while only camera 0 is on turns 1 into 5.
void gSetOverlayCamera(int camera, int flag) {
    if (!in_range(camera)) return;
    if (flag)
        ctxt_work.overlay_camera = static_cast<short>(ctxt_work.overlay_camera | 1 << camera);
    else
        ctxt_work.overlay_camera = static_cast<short>(ctxt_work.overlay_camera & ~(1 << camera));
}

int gGetOverlayCamera(int camera) { return in_range(camera) ? (ctxt_work.overlay_camera >> camera) & 1 : 0; }

// Stored unclipped, so a window may lie partly outside the screen; CalcScissoringArea finds the
// visible part at drawing time.
void gSetOverlayArea(int camera, int x0, int y0, int w, int h) {
    if (!in_range(camera)) return;
    CAM& c = ctxt_work.cam[camera];
    c.x = static_cast<short>(x0), c.y = static_cast<short>(y0), c.w = static_cast<short>(w),
    c.h = static_cast<short>(h);
}

void gSetOverlayScreenSize(int camera, int w, int h) {
    if (!in_range(camera)) return;
    ctxt_work.cam[camera].sw = static_cast<short>(w);
    ctxt_work.cam[camera].sh = static_cast<short>(h);
}

// Of the two ways an overlay is drawn, only the one through the temporary frame applies this
// shift.
void gSetOverlayScreenCenter(int camera, int x, int y) {
    if (!in_range(camera)) return;
    ctxt_work.cam[camera].sx = static_cast<short>(x);
    ctxt_work.cam[camera].sy = static_cast<short>(y);
}

// A non-zero texture also sends the overlay through the temporary frame; 0 removes the mask.
void gSetOverlayMaskTexture(int camera, u_int tex_no) {
    if (in_range(camera)) ctxt_work.cam[camera].alpha_tex = tex_no;
}

// Matters only to overlays drawn directly, since the temporary frame is cleared whatever the mode.
void gSetOverlayClearMode(int camera, int mode) {
    if (in_range(camera)) ctxt_work.cam[camera].fb_clear = static_cast<char>(mode);
}

void gSetOverlayShadowFlag(int camera, int flag) {
    if (in_range(camera)) ctxt_work.cam[camera].shadow_flag = flag != 0;
}

void gSetOverlayAlphaFlag(int camera, int flag) {
    if (in_range(camera)) ctxt_work.cam[camera].alpha_flag = flag != 0;
}

int gGetCurrentOverlayShadowFlag() { return ctxt_work.cam[ctxt_work.camera].shadow_flag; }
int gGetCurrentOverlayAlphaFlag() { return ctxt_work.cam[ctxt_work.camera].alpha_flag; }

// Shows only while the alpha flag is set: a mask without the flag uses 0x80, and with neither the
// overlay is drawn directly without blending.
void gSetOverlayAlpha(int camera, int alpha) {
    if (in_range(camera)) ctxt_work.cam[camera].alpha = static_cast<u_char>(clampi(alpha, 0, 255));
}

// Returns 1 when the camera is to be drawn, and gDrawOverlayPostFunc must then follow. After a 0
// no environment was pushed, so the post function must be left out.
int gDrawOverlayPreFunc(int camera) {
    if (!in_range(camera)) return 0;
    if (camera != 0 && !ctxt_work.overlay) return 0;
    // Runs before the enable test, so a window whose closing slide ends now is already skipped in
    // this call. While execution is paused the slides stand still.
    if (!gExecIsPaused()) gLiveWindow(camera);
    if (!gGetOverlayCamera(camera)) return 0;
    CAM& c = ctxt_work.cam[camera];
    if (camera != 0 && !CalcScissoringArea(c)) return 0;
    gSelectCameraContext(camera);
    zuSetZBuffMinMax(1, static_cast<int>(gGraphicBufferZmax()));
    if (camera != 0) {
        zuSetFoceClipSize(c.w, c.h);
        zuSetCrtSize(c.sw, c.sh);
        if (c.alpha_tex || c.alpha_flag) {
            gDrawOverlayAlloc(c);
        } else {
            gGraphicPushEnvironment();
            gSetDrawAreaByTask(c.x, c.y, c.w, c.h, c.fb_clear);
        }
        Ot2SelectNext();
        RTexSelectNext();
    }
    // Called last, so the callback already draws with this camera's scene and area in force.
    if (c.pre_func) c.pre_func();
    return 1;
}

void gDrawOverlayPostFunc(int camera) {
    if (!in_range(camera)) return;
    CAM& c = ctxt_work.cam[camera];
    // Runs before the environment is popped, so whatever the callback draws still belongs to the
    // overlay.
    if (c.post_func) c.post_func();
    if (camera == 0) return;
    // Must choose the same way as gDrawOverlayPreFunc did, so the mask and the alpha flag may not
    // change between the two calls.
    if (c.alpha_tex || c.alpha_flag)
        gDrawOverlayFree(c);
    else
        gGraphicPopEnvironment();
}

void gSetDrawAreaByTask(int x, int y, int w, int h, int clear) {
    gSetDrawAreaByTaskEx(x, y, w, h, clear, 0);
    gGraphicSetPartFrame(1);
}

void gResetDrawAreaByTask() {
    gSetDrawAreaByTaskEx(gGraphicBufferX(), gGraphicBufferY(), gGraphicBufferW(), gGraphicBufferH(), 0, 0);
}

void gSetDrawAreaByTaskEx(int x, int y, int w, int h, int clear, int is_viewport_for_2d) {
    int W = gGraphicDrawBufferW(), H = gGraphicDrawBufferH();
    int x0 = clampi(x, 0, W), x1 = clampi(x + w, 0, W);
    int y0 = clampi(y, 0, H), y1 = clampi(y + h, 0, H);
    u_long sc = gDrawRegScissor(x0, x1 - 1, y0, y1 - 1);
    // Puts GS coordinate 2048 at the middle of the rectangle: x = 100 and w = 200 give an offset
    // of 1848, so 2048 falls on pixel 200. For 2D half the draw buffer is used instead, which puts
    // the buffer's top left coordinate on the rectangle's corner.
    int hx = is_viewport_for_2d ? W / 2 : w / 2;
    int hy = is_viewport_for_2d ? H / 2 : h / 2;
    u_long ofs = (static_cast<u_long>((2048 - x - hx) * 16) & 0xffff) |
                 (static_cast<u_long>((2048 - y - hy) * 16) & 0xffff) << 32;
    sceVif1Packet pk;
    gDrawPacketOpen(&pk, 1024, PRIM_SPRITE);
    sceVif1PkAddGsAD(&pk, GS_SCISSOR_1, sc);
    sceVif1PkAddGsAD(&pk, GS_SCISSOR_2, sc);
    sceVif1PkAddGsAD(&pk, GS_XYOFFSET_1, ofs);
    sceVif1PkAddGsAD(&pk, GS_XYOFFSET_2, ofs);
    // The environment gets the same values as the packet, so code that reads them back later
    // agrees with the GS.
    gGraphicSetDrawPosition(x0, y0);
    gGraphicSetDrawSize(x1 - x0, y1 - y0);
    gGraphicSetScissor(sc);
    gGraphicSetXYOffset(ofs);
    if (clear) {
        sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(0));
        // Modes other than 1 and 2 keep the TEST state as it was.
        if (clear == 1) sceVif1PkAddGsAD(&pk, GS_TEST_1, GsTestDepth(GS_ZTST_ALWAYS));
        // The alpha test always fails and a failing pixel writes depth only, so mode 2 clears
        // depth and keeps the colours.
        if (clear == 2) sceVif1PkAddGsAD(&pk, GS_TEST_1,
            GsTestAlpha(GS_ATST_NEVER, 0, GS_AFAIL_ZB_ONLY) | GsTestDepth(GS_ZTST_ALWAYS));
        sceVif1PkAddGsAD(&pk, GS_RGBAQ, gGetClearColor());
        // Centred on 2048, like the offset made from w / 2 and h / 2.
        sceVif1PkAddGsAD(&pk, GS_XYZ2, gDrawRegXYZ((2048 - w / 2) * 16 - 8, (2048 - h / 2) * 16 - 8));
        sceVif1PkAddGsAD(&pk, GS_XYZ2, gDrawRegXYZ((2048 + w / 2) * 16 - 8, (2048 + h / 2) * 16 - 8));
        sceVif1PkAddGsAD(&pk, GS_TEST_1, G_ENV_TEST_DEFAULT);
    }
    gDrawPacketSend(&pk);
}

// Starts the opening slide, which gLiveWindow then advances. The context is reset first, so
// callbacks and options set earlier are lost.
int gSetLiveWindowOpen(int camera, GLIVE_TYPE type, float time, u_int tex_no, int w, int h) {
    if (!in_range(camera)) return 0;
    // Only the two sides have a slide; any other type would never finish.
    if (type != GLIVE_TYPE_R && type != GLIVE_TYPE_L) {
        std::printf("gSetLiveWindowOpen: unknown window type %d\n", static_cast<int>(type));
        return 0;
    }
    ctxt_work.camera = static_cast<short>(camera);
    ctxt_work.overlay = 1;
    gInitOverlayCamera(camera);
    gSetOverlayCamera(camera, 1);
    CAM& c = ctxt_work.cam[camera];
    c.end_timer = time;
    c.status = GLIVE_OPEN_PROCESS;
    c.timer = 0;
    c.type = type;
    c.step = 0;
    int B = gGraphicBufferW();
    c.h = static_cast<short>(h);
    c.y = c.w = 0;
    // The two sides read w differently. With a 640 wide buffer and w = 240, the R window ends at x
    // = 240 with a width of 400, while the L window ends at x = 0 with a width of 240.
    if (type == GLIVE_TYPE_R) {
        c.x = 0;
        c.org_dest_w = static_cast<short>(B - w);
    } else {
        c.x = static_cast<short>(B);
        c.org_dest_w = static_cast<short>(w);
    }
    c.sw = static_cast<short>(B);
    c.sh = static_cast<short>(gGraphicBufferH());
    c.alpha_tex = tex_no;
    return 1;
}

int gSetLiveWindowClose(int camera, GLIVE_TYPE type, float time, u_int tex_no) {
    if (!in_range(camera)) return 0;
    if (type != GLIVE_TYPE_R && type != GLIVE_TYPE_L) {
        std::printf("gSetLiveWindowClose: unknown window type %d\n", static_cast<int>(type));
        return 0;
    }
    ctxt_work.camera = static_cast<short>(camera);
    CAM& c = ctxt_work.cam[camera];
    // A window already closed stays untouched, mask included, and the call still returns 1. The
    // width to slide by is the one stored at opening.
    if (c.status != GLIVE_CLOSE) {
        c.end_timer = time;
        c.status = GLIVE_CLOSE_PROCESS;
        c.type = type;
        c.step = 0;
        c.timer = 0;
        c.alpha_tex = tex_no;
    }
    return 1;
}

// Also makes this camera the current index, so the gGetCurrent functions answer for it afterwards.
int gGetLiveWindow(int camera) {
    if (!in_range(camera)) return GLIVE_CLOSE;
    ctxt_work.camera = static_cast<short>(camera);
    return ctxt_work.cam[camera].status;
}

// Advances a slide by one time step and returns the status. Each call adds gGetDT(), so a second
// call in the same frame would double the speed.
int gLiveWindow(int camera) {
    if (!in_range(camera)) return GLIVE_CLOSE;
    ctxt_work.camera = static_cast<short>(camera);
    CAM& c = ctxt_work.cam[camera];
    if (c.status != GLIVE_OPEN_PROCESS && c.status != GLIVE_CLOSE_PROCESS) return c.status;
    int B = gGraphicBufferW();
    int d = c.org_dest_w;
    c.timer += gGetDT();
    // A duration of zero or less counts as finished at once.
    float t = c.end_timer > 0.0f ? c.timer / c.end_timer : 1.0f;
    // Eases in and out: t = 0.25 gives 0.125, 0.5 gives 0.5 and 0.75 gives 0.875.
    float e = t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (t - 1.0f) * (t - 1.0f);
    if (c.status == GLIVE_OPEN_PROCESS) {
        if (c.type == GLIVE_TYPE_R) {
            // Width and position grow together from 0: with B = 640, d = 400 and e = 0.5, the
            // window is 200 wide at x = 120.
            c.w = static_cast<short>(d * e);
            c.x = static_cast<short>((B - d) * e);
            if (c.end_timer < c.timer) {
                c.timer = 0;
                c.status = GLIVE_OPEN;
                // Set outright, because past t = 1 the eased value drops below 1 again.
                c.w = static_cast<short>(d);
                c.x = static_cast<short>(B - d);
            }
        } else {
            // Enters from the right edge and travels to x = 0 while its width grows to d.
            c.x = static_cast<short>(B - static_cast<int>(B * e));
            c.w = static_cast<short>(d * e);
            if (c.end_timer <= c.timer) {
                c.w = static_cast<short>(d);
                c.status = GLIVE_OPEN;
                c.timer = 0;
                c.x = 0;
            }
        }
    } else {
        // Closing moves the window by d pixels at an unchanged width, R out over the right edge
        // and L over the left; clipping trims what has left the screen.
        if (c.type == GLIVE_TYPE_R)
            c.x = static_cast<short>((B - d) + static_cast<int>(d * e));
        else
            c.x = static_cast<short>(-static_cast<int>(d * e));
        if (c.end_timer <= c.timer) {
            c.timer = 0;
            // Clearing the bit is what stops the drawing, as gDrawOverlayPreFunc does not look at
            // the status.
            gSetOverlayCamera(camera, 0);
            c.status = GLIVE_CLOSE;
        }
    }
    return c.status;
}

// The record is static, so the pointer stays valid, but its contents follow every later change.
const CTXT_WORK* gGetCameraContextWork() { return &ctxt_work; }
