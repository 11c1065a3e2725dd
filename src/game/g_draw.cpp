/*
 * Builds and queues one frame's drawing: it clears the buffers, runs the 3D passes, freezes or
 * replays a still picture, then runs 2D and the final filters. gDrawAll drives this order from the
 * bits in draw_flag, which the start, pause and stop functions change. Inside the 3D part, gDrawSC
 * walks the character list beside the pri_func table and calls a state-changing function whenever
 * a new priority class begins. These steps share draw_work and leave render state behind for one
 * another, so their order matters. gDrawInit has to run before the first frame.
 */
#include "src/game/g_draw.h"

#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/efct/efct_after3d_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_pre_characters_render.h"
#include "src/game/efct/efct_pre_shadow_render.h"
#include "src/game/g_2d.h"
#include "src/game/g_2dex.h"
#include "src/game/g_camera.h"
#include "src/game/g_cloth.h"
#include "src/game/g_edge_filter.h"
#include "src/game/g_focus.h"
#include "src/game/g_map_light.h"
#include "src/game/g_map_sky.h"
#include "src/game/g_map_water.h"
#include "src/game/g_particle.h"
#include "src/game/g_proj_cloud.h"
#include "src/game/g_shadow.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_gsprof.h"
#include "src/game/sys/g_task.h"
#include "src/map3d/light.h"
#include "src/map3d/m3_map3d.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_graph_filter.h"
#include "src/sys/s_memory.h"
#include "src/sys/s_model_draw.h"
#include "src/sys/s_ot2.h"
#include "src/sys/s_post_ot_func.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_load.h"
#include "src/sys/s_tex_tbuf.h"
#include "src/sys/s_update_queue.h"
#include "src/sys/s_updater.h"
#include "zu/graph/zu_graphic.h"
#include "zu/scene/zu_scene.h"

namespace {

DRAW_WORK draw_work;
// Entries must ascend by pri and end with the 0xF000 marker. The loops in gDrawSC stop on that
// marker and check no count, so gInitPreDrawSCFunc has to fill the table before the first frame.
PRI_FUNC pri_func[PRI_FUNC_MAX];

constexpr u_int PRIM_SPRITE = 6;
constexpr u_int PRIM_SPRITE_TEX_UV = 6 | 0x10 | 0x100;
constexpr u32 CLASS_MASK = 0xF000;
constexpr u32 CLASS_CHARA = 0x6000;
constexpr u_long ALPHA_EDGE_ID = 0x800000002Aul;   // colour unchanged, source alpha (the id) kept

// Finds the smallest e for which 1 << e is at least n, the form in which texture sizes are stored:
// 640 gives 10 (1024), 512 gives exactly 9, and 1 or less gives 0.
int exponent_of(int n) {
    int e = 0;
    while ((1 << e) < n) e++;
    return e;
}

// ---- Packets ------------------------------------------------------------------

void set_zbuffer_mask(int mask) {
    // The mask change is queued as a packet, so it affects the drawing queued after it, not the
    // moment of the call. The 48 bytes are three quadwords: the DMA tag with its VIF code, the GIF
    // tag, and one register write.
    void* buf = BufAlloc(48);
    u_long* q = static_cast<u_long*>(EeUncached(buf));
    q[0] = 2ul | 7ul << 28;                                    // END, 2 quadwords
    q[1] = static_cast<u_long>(VifCodeDirect(2)) << 32;
    q[2] = GifTagLo(1, 1, 0, 0, GIF_PACKED, 1);
    q[3] = GIF_REG_AD;
    q[4] = gGraphicGetZBufferMask(static_cast<u_int>(mask));
    q[5] = GS_ZBUF_1;
    TaskAddDmaSend(1, 1, buf, 1);
}

void clear_frame_buffer() {
    sceVif1Packet pk;
    gDrawPacketOpen(&pk, 1024, PRIM_SPRITE);
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, gGraphicGetFrameBufferMask(0));
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(0));
    // Without the Z clear only colour is written: the alpha test fails every
    // pixel and updates the frame buffer alone.
    sceVif1PkAddGsAD(&pk, GS_TEST_1, draw_work.clear_zbuf ? 0x30002 : 0x31001);
    sceVif1PkAddGsAD(&pk, GS_FBA_1, 0);
    sceVif1PkAddGsAD(&pk, GS_RGBAQ, gGetClearColor());
    int x0 = gGraphicDrawX0(), x1 = gGraphicDrawX1(), y0 = gGraphicDrawY0(), y1 = gGraphicDrawY1();
    for (int x = x0; x < x1; x += 64) {
        // The last strip is cut at x1, so a width of 100 is covered by strips of 64 and 36.
        // Neighbouring strips share an edge, which leaves no gap between them.
        int xe = x + 64 < x1 ? x + 64 : x1;
        // Coordinates count sixteenths of a pixel, and the 8 taken off moves the corner by half a
        // pixel: 1728 becomes 27648 - 8 = 27640.
        sceVif1PkAddGsAD(&pk, GS_XYZ2, gDrawRegXYZ(x * 16 - 8, y0 * 16 - 8));
        sceVif1PkAddGsAD(&pk, GS_XYZ2, gDrawRegXYZ(xe * 16 - 8, y1 * 16 - 8));
    }
    sceVif1PkAddGsAD(&pk, GS_TEST_1, G_ENV_TEST_DEFAULT);
    gDrawPacketSend(&pk);
}

// Screen registers of the video mode's draw page.
void add_screen_env(sceVif1Packet* pk, bool frame_first) {
    u_long frame = zuGraphicFrameBufferMask(0);
    u_long zbuf = zuGraphicZBufferMask(0);
    if (frame_first) {
        sceVif1PkAddGsAD(pk, GS_FRAME_1, frame);
        sceVif1PkAddGsAD(pk, GS_ZBUF_1, zbuf);
        sceVif1PkAddGsAD(pk, GS_SCISSOR_1, zuGraphicScissor());
        sceVif1PkAddGsAD(pk, GS_XYOFFSET_1, zuGraphicXYOffset());
    } else {
        sceVif1PkAddGsAD(pk, GS_SCISSOR_1, zuGraphicScissor());
        sceVif1PkAddGsAD(pk, GS_FRAME_1, frame);
        sceVif1PkAddGsAD(pk, GS_ZBUF_1, zbuf);
    }
}

void CaptureFrame() {
    DRAW_WORK& d = draw_work;
    int w = gGraphicDrawBufferW(), h = gGraphicDrawBufferH();
    // Width rounds up to 64 and height to 32, the size of one GS page of 32-bit pixels. For 640 by
    // 448 this gives tbw 10, tw 10, th 9 and 10 * 14 = 140 pages.
    int w64 = (w + 63) / 64 * 64, h32 = (h + 31) / 32 * 32;
    std::memset(&d.tex, 0, sizeof d.tex);
    d.fno = G_CAPTURE_TEX_NO;
    d.fpsm = 0;
    d.w = w;
    d.h = h;
    d.tex.no = d.fno;
    d.tex.w = static_cast<u_short>(w);
    d.tex.h = static_cast<u_short>(h);
    d.tex.tbw = static_cast<u_char>(w64 / 64);
    d.tex.tpsm = 0;
    d.tex.tw = static_cast<u_char>(exponent_of(w64));
    d.tex.th = static_cast<u_char>(exponent_of(h32));
    d.tex.n_pages = static_cast<u_short>((w64 / 64) * (h32 / 32));
    // The descriptor lives in draw_work and not on the stack because FreeCaptureFrame hands the
    // same address to TexDel in a later frame.
    TexAdd(&d.tex);
    // The frozen picture needs no Z buffer: its pixels live there.
    TexTBufAddExtra(d.fno, zuGraphicZBufferAddress());

    sceVif1Packet pk;
    gDrawPacketOpen(&pk, 1024, PRIM_SPRITE_TEX_UV);
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, TexRegFRAME(d.fno));
    sceVif1PkAddGsAD(&pk, GS_SCISSOR_1, TexRegSCISSOR(d.fno));
    sceVif1PkAddGsAD(&pk, GS_XYOFFSET_1, TexRegXYOFFSET(d.fno, 0, 0));
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    sceVif1PkAddGsAD(&pk, GS_CLAMP_1, 5);
    sceVif1PkAddGsAD(&pk, GS_TEX0_1, zuGraphicDrawPageTEX0(1, 1));
    sceVif1PkAddGsAD(&pk, GS_TEX1_1, 1);
    sceVif1PkAddGsAD(&pk, GS_TEST_1, GS_TEST_PASS_ALL);
    sceVif1PkAddGsAD(&pk, GS_RGBAQ, GS_RGBA_NEUTRAL);
    for (int x = 0; x < w; x += 32) {
        // Each turn draws the same full-size sprite, and the scissor lets through only 32 columns
        // of it: 0 to 31, then 32 to 63, and so on.
        sceVif1PkAddGsAD(&pk, GS_SCISSOR_1, gDrawRegScissor(x, x + 31, 0, h - 1));
        sceVif1PkAddGsAD(&pk, GS_UV, gDrawRegUV(0, 0));
        sceVif1PkAddGsAD(&pk, GS_XYZ2, gDrawRegXYZ((2048 - w / 2) * 16, (2048 - h / 2) * 16));
        sceVif1PkAddGsAD(&pk, GS_UV, gDrawRegUV(w * 16, h * 16));
        // Adding w - w / 2 instead of w / 2 keeps the sprite exactly w wide for odd sizes: 641
        // runs from 1728 to 2369.
        sceVif1PkAddGsAD(&pk, GS_XYZ2, gDrawRegXYZ((2048 + w - w / 2) * 16, (2048 + h - h / 2) * 16));
    }
    // The frame, scissor and offset registers still point at the capture texture here, so they go
    // back to the screen. This also turns Z writes on again, which callers have to allow for.
    add_screen_env(&pk, true);
    gDrawPacketSend(&pk);
}

void DrawCaptureFrame() {
    DRAW_WORK& d = draw_work;
    sceVif1Packet pk;
    u_long tex0 = TexRegTEX0(d.fno);
    gDrawPacketOpen(&pk, 2048, PRIM_SPRITE_TEX_UV);
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, zuGraphicFrameBufferMask(0));
    // Z writes must stay masked: the picture being read lies in the Z buffer's memory and would be
    // overwritten while it is drawn.
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, zuGraphicZBufferMask(1));
    sceVif1PkAddGsAD(&pk, GS_TEST_1, GS_TEST_PASS_ALL);
    // Bits 35 and 36 select the texture function. They are cleared and set to 1, decal, so texels
    // are copied without being multiplied by the vertex colour; bit 34 takes alpha from the
    // texture too.
    sceVif1PkAddGsAD(&pk, GS_TEX0_1, (tex0 & ~(3ul << 35)) | 1ul << 34 | 1ul << 35);
    sceVif1PkAddGsAD(&pk, GS_TEX1_1, 1);
    sceVif1PkAddGsAD(&pk, GS_CLAMP_1, 5);
    sceVif1PkAddGsAD(&pk, GS_RGBAQ, GS_RGBA_NEUTRAL);
    int w = gGraphicDrawBufferW(), h = gGraphicDrawBufferH();
    for (int x = 0; x < w; x += 32) {
        sceVif1PkAddGsAD(&pk, GS_SCISSOR_1, gDrawRegScissor(x, x + 31, 0, h - 1));
        sceVif1PkAddGsAD(&pk, GS_UV, gDrawRegUV(0, 0));
        sceVif1PkAddGsAD(&pk, GS_XYZ2, gGraphicDrawXYZ0());
        // The source corner uses the size saved at capture time, while the loop above runs over
        // the present draw buffer width.
        sceVif1PkAddGsAD(&pk, GS_UV, gDrawRegUV(d.w * 16, d.h * 16));
        sceVif1PkAddGsAD(&pk, GS_XYZ2, gGraphicDrawXYZ1());
    }
    add_screen_env(&pk, false);
    gDrawPacketSend(&pk);
}

void FreeCaptureFrame() {
    // Undoes CaptureFrame in reverse order. Callers check captured first, so this runs only while
    // a picture is held.
    TexTBufDelExtra(draw_work.fno);
    TexDel(&draw_work.tex);
}

// ---- Character classes -----------------------------------------------------

void pri_farbg() {
    DRAW_WORK& d = draw_work;
    if (!d.fogging_for_farbg) {
        // The fog power is saved here and put back by pri_bg. Both test fogging_for_farbg, so the
        // flag must keep its value between the two calls, and replacing one function in the table
        // affects the other.
        d.backup_fog_pow = zu_scene_global_work.current->fog_pow;
        zuSetFogPower(0);
    }
    set_zbuffer_mask(1);
    ModelEnvSetTEST(0x33001);
    gGsProfSendLabel(0);
}

void pri_farbg_zupdate() {
    set_zbuffer_mask(0);
    ModelEnvSetTEST(0x330AD);
}

void pri_bg() {
    if (!draw_work.fogging_for_farbg) zuSetFogPower(draw_work.backup_fog_pow);
    // pri_bg_s releases what is made here, so the projected cloud texture is meant for the classes
    // from 0x3000 up to 0x5000.
    gProjCloudMakeTexture();
    ModelEnvSetTEST(0x5340D);
}

void pri_bg_obj() {}

void pri_bg_s() {
    gProjCloudFreeTexTmp();
    set_zbuffer_mask(1);
    const zuIVec& c = draw_work.bg_shadow_color;
    // This constant colour stays in force for the models that follow until pri_chara resets it.
    ModelEnvSetConstantRGBA(c.x, c.y, c.z, c.w);
}

void pri_chara() {
    DRAW_WORK& d = draw_work;
    gGsProfSendLabel(1);
    ModelEnvResetConstantRGBA();
    ModelEnvResetVu1DATST();
    // Shadow, effects, water and the edge filter are drawn outside the model drawing section, so
    // it is closed here and reopened by ModelDrawPre below. Z writes, switched off in pri_bg_s,
    // return just before the characters.
    ModelDrawPost();
    if (d.efct_render_flag) EfctPreShadowRender();
    if (!gGetSelfShadow() && gGetCurrentOverlayShadowFlag()) gDrawShadow();
    if (d.efct_render_flag) EfctPreCharactersRender();
    // With the flag at 1 water is drawn before the characters; with 0 pri_water draws it after
    // them. Other values match neither test.
    if (d.water_draw_flag == 1) gMapWaterDraw();
    gEdgeFilterExecPre();
    set_zbuffer_mask(0);
    ModelDrawPre();
    gMapLightApplyAllForChara();
    LightUpdateInfoByScene();
    gGsProfSendLabel(2);
}

void pri_water() {
    ModelDrawPost();
    gGsProfSendLabel(6);
    gEdgeFilterExec();
    gGsProfSendLabel(7);
    if (draw_work.water_draw_flag == 0) gMapWaterDraw();
    ModelDrawPre();
}

void pri_bg_f() { gGsProfSendLabel(3); }

void pri_bg_f2() {
    // The blend setting lasts through class 0x9000 until pri_chara_f resets it.
    ModelEnvSetALPHA(0x48);
    ModelEnvSetTEST(0x5000D);
    set_zbuffer_mask(1);
}

void pri_chara_f() { ModelEnvResetALPHA(); }

bool drawable(SubCharacter* sc) {
    constexpr u32 need = SCB_DISPLAY | SCB_WITH_MODEL;
    if ((sc->status & need) != need) return false;
    // The cast to the larger type comes only after SCB_WITH_MODEL has been tested; keep that
    // order, because the model fields are read through it.
    const SubCharacterDisp* disp = reinterpret_cast<const SubCharacterDisp*>(sc);
    return disp->models[0] && disp->work;
}

void draw_one(SubCharacter* sc, const zuMat* ws) {
    bool chara = (sc->priority & CLASS_MASK) == CLASS_CHARA;
    zuScene* scene = zu_scene_global_work.current;
    // This is a copy, not a reference, so the scene's ambient can be restored after the
    // character's own offsets have been added for this one draw.
    zuFVec saved_ambi = scene->ambi;
    if (chara) {
        const zuFVec& o = draw_work.offset_ambient_from_scene;
        zuSetAtmosphereAmbient(saved_ambi.x + o.x + sc->ambient_offset.x, saved_ambi.y + o.y + sc->ambient_offset.y,
                               saved_ambi.z + o.z + sc->ambient_offset.z);
        if (sc->z_in_view_coordinate > 500.0f) ModelEnvSetDrawVu0PolygonByVu1(1);
    }
    if (sc->scale != 1.0f) ModelEnvSetNormalizeNormal(1);
    float alpha = gDrawCharaAlpha(sc);
    sc->alpha_by_z = alpha;
    if (alpha < 1.0f) {
        if (alpha > 0.0f) {
            ModelEnvSetTransparency(alpha);
            // A character that fades is drawn with its Z written first, so its own hidden surfaces
            // do not show through; SCB_SEMITRANS opts out. At alpha 0 the model is skipped, but
            // the two callbacks at the end still run.
            if (!(sc->status & SCB_SEMITRANS)) ModelEnvSetUpdateZFirst(1);
            SCDrawOne(sc, ws);
            ModelEnvResetTransparency();
            ModelEnvResetUpdateZFirst();
        }
    } else {
        int id = chara ? gEdgeFilterIDCheck(sc->alpha_id) : -1;
        if (id >= 0) {
            ModelEnvSetVu1ALPHA(ALPHA_EDGE_ID);
            // An opaque character has no use for its transparency value, so it carries the edge
            // filter id into the alpha channel instead: id 32 is passed as 0.25. Fading characters
            // take the other branch and get no id.
            ModelEnvSetTransparency(static_cast<float>(id) / 128.0f);
            ModelEnvSetDrawVu0PolygonByVu1(1);
        }
        SCDrawOne(sc, ws);
        if (chara) {
            ModelEnvResetALPHA();
            ModelEnvResetTransparency();
        }
    }
    if (sc->scale != 1.0f) ModelEnvResetNormalizeNormal();
    if (chara) zuSetAtmosphereAmbient(saved_ambi.x, saved_ambi.y, saved_ambi.z);
    ModelEnvResetDrawVu0PolygonByVu1();
    if (sc->effecter_function) sc->effecter_function(sc);
    if (sc->post_draw_function) sc->post_draw_function(sc);
}

void gDrawSC() {
    SCCalculateZ();
    SCSortZ_KeepPriority(CLASS_MASK);
    SubCharacter* sc = SCGetHeadCharacter();
    // With an empty list none of the class functions run, so the shadow, water and edge filter
    // steps they contain are left out as well.
    if (!sc) return;
    ModelDrawPre();
    const zuMat* ws = zuGetWorldScreenMatrix();
    int cursor = 0;
    for (; sc; sc = sc->next) {
        // Catches up with every class up to this character's priority. If the first one has
        // 0x6010, the entries 0x0000 to 0x6000 run in order before it; a following 0x8001 then
        // runs 0x7000 and 0x8000. Each entry runs once per walk, so the list must ascend by class.
        while (pri_func[cursor].pri != 0xF000 && static_cast<u32>(pri_func[cursor].pri) <= sc->priority) {
            if (pri_func[cursor].func) pri_func[cursor].func();
            cursor++;
        }
        if (!drawable(sc)) continue;
        if (sc->pre_draw_function) {
            sc->pre_draw_function(sc);
            // The callback may have hidden the character, so the flag is read again. In that case
            // its effecter and post-draw callbacks are skipped too.
            if (!(sc->status & SCB_DISPLAY)) continue;
        }
        draw_one(sc, ws);
    }
    // Runs the classes after the last character, so paired steps such as the two edge filter calls
    // are completed even when no character has a high priority.
    for (; pri_func[cursor].pri <= 0xEFFF; cursor++)
        if (pri_func[cursor].func) pri_func[cursor].func();
    ModelDrawPost();
}

void gDraw3D() {
    gTaskExec(TID_BG);
    // Set before the passes start because pri_chara tests it to decide whether effects are
    // rendered.
    draw_work.efct_render_flag = 1;
    bool overlay_drawn = false;
    for (int camera = 0; camera < G_CAMERA_CONTEXTS; camera++) {
        if (!gDrawOverlayPreFunc(camera)) continue;
        LightUpdateInfoByScene();
        // Work guarded by camera 0 belongs to the frame and not to a view, so it must not be
        // repeated for the other contexts.
        if (camera == 0) TexExec();
        gMapSkyDraw();
        gDrawSC();
        if (camera == 0) {
            UpdaterExec(0, 1);
            UpdateQueueExec();
        }
        // The context's texture loads and ordering table go to the GS after
        // its VIF1 stream; the next VIF1 work waits for them.
        TaskAddFlushVif1();
        TaskAddSync(TASK_CHANNEL_VIF1, TASK_CHANNEL_GIF);
        RTexLoadByTask();
        Ot2ExecByTask();
        if (camera == 0) PostOtFuncExec();
        TaskAddFlushGif();
        TaskAddSync(TASK_CHANNEL_GIF, TASK_CHANNEL_VIF1);
        // Self-shadow mode 1 draws the shadow here, after the whole scene; with mode 0 pri_chara
        // has already drawn it before the characters.
        if (gGetSelfShadow() == 1 && gGetCurrentOverlayShadowFlag()) gDrawShadow();
        if (camera == 0) gTaskExec(TID_3D);
        gDrawOverlayPostFunc(camera);
        if (camera == 0) {
            gMapSkyCheckZValue();
            gClothDebug();
        } else {
            overlay_drawn = true;
        }
    }
    if (overlay_drawn) gResetDrawAreaByTask();
    // The loop leaves the last context selected, so context 0 is chosen again for the camera,
    // ordering table and texture loads that later steps use.
    gSelectCameraContext(0);
    Ot2Select(0, nullptr);
    RTexSelect(0);
}

int gGraphicFadingFilterExecCall(void*) {
    gGraphicFadingFilterExec();
    return 1;
}

void gDraw2D() {
    gGsProfSendLabel(10);
    // The fade is added as a task at level TLV_2D_2 instead of being called directly, so it takes
    // its place among the other 2D tasks.
    gTaskAdd1(TID_2D, TLV_2D_2, gGraphicFadingFilterExecCall, nullptr);
    gTaskExec(TID_2D);
    gGsProfSendLabel(11);
}

}  // namespace

// ---- Packets shared by the game's draw modules --------------------------------

void gDrawPacketAlloc(sceVif1Packet* pk, int size) {
    // The packet is written through the uncached address, so its contents are in main memory for
    // the DMA without a cache flush.
    sceVif1PkInit(pk, static_cast<u_long128*>(EeUncached(BufAlloc(size))));
}

void gDrawPacketBeginAD(sceVif1Packet* pk, u_int prim) {
    sceVif1PkEnd(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    // A prim of 0 clears the tag's PRIM enable bit, and the packet then leaves the current
    // primitive type alone. The loop count starts at 0 and is filled in when the tag is closed.
    sceVif1PkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, prim ? 1 : 0, prim, GIF_PACKED, 1), GIF_REG_AD));
}

void gDrawPacketOpen(sceVif1Packet* pk, int size, u_int prim) {
    gDrawPacketAlloc(pk, size);
    gDrawPacketBeginAD(pk, prim);
}

void gDrawPacketSend(sceVif1Packet* pk) {
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
    sceVif1PkTerminate(pk);
    TaskAddDmaSend(1, 1, pk->pBase, 1);
}

void gDrawSprListOpen(sceVif1Packet* pk, u_int prim, int flusha) {
    sceVif1PkCnt(pk, 0);
    if (flusha) sceVif1PkAddCode(pk, VIF_CODE_FLUSHA);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, 1, prim, GIF_PACKED, 1), GIF_REG_AD));
}

void gDrawSprListClose(sceVif1Packet* pk) {
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
    SprPkFlush();
}

void gDrawSprListNeed(sceVif1Packet* pk, int qwc, u_int prim) {
    // Eight quadwords are kept in reserve beyond the request: asking for 20 needs 28 free. The
    // reopened list writes PRIM again, which restarts the vertex queue, so call this between
    // primitives and pass the same prim as before.
    if (SprPkRestSprQwc() >= qwc + 8) return;
    gDrawSprListClose(pk);
    gDrawSprListOpen(pk, prim);
}

// ---- Lifecycle ------------------------------------------------------------------

void gDrawInit() {
    DRAW_WORK& d = draw_work;
    // 3D starts switched off; gDraw3DStart has to be called before scenes are drawn.
    d.draw_flag = G_DRAW_2D | G_DRAW_2D_FILTER;
    d.chara_transparency_start = 125.0f;
    d.chara_transparency_end = 50.0f;
    d.fogging_for_farbg = 1;
    d.clear_zbuf = 1;
    d.auto_transparency = 0;
    d.offset_ambient_from_scene = zuFVec{0, 0, 0, 0};
    UpdaterInit();
    UpdateQueueInit();
    gTaskInit();
    InitMap3D();
    ModelInit();
    Ot2Init();
    PostOtFuncInit();
    gInitPreDrawSCFunc();
    EfctControlWorkCreate();
    gInitShadow();
    gSetBGShadowColor(0, 0, 0, 128);
    gParticleInit();
    gObject2dHead_InitWork();
    gObject2d_InitWork(MEMORY_OBJECT2D, OBJECT2D_MAX);
    gObject2dExHead_InitWork();
    gObject2dEx_InitWork(MEMORY_OBJECT2DEX, OBJECT2DEX_MAX);
    gGraphicFadeInit();
    gFocusInit();
    gEdgeFilterInit();
}

void gDrawQuit() {
    DRAW_WORK& d = draw_work;
    // A held picture is released first, while the texture and model systems it was registered
    // beside are still up. The rest is largely the reverse of gDrawInit.
    if (d.captured == CAPTURE_STAT_PAUSE || d.captured == CAPTURE_STAT_PAUSE2D) FreeCaptureFrame();
    d.captured = CAPTURE_STAT_NONE;
    gEdgeFilterQuit();
    gFocusQuit();
    gObject2dEx_QuitWork(MEMORY_OBJECT2DEX);
    gObject2d_QuitWork(MEMORY_OBJECT2D);
    gParticleQuit();
    gQuitShadow();
    EfctControlWorkDestroy();
    PostOtFuncTini();
    Ot2Quit();
    ModelQuit();
    QuitMap3D();
    UpdateQueueTini();
    UpdaterQuit();
    d.draw_flag = 0;
}

void gDrawAll() {
    DRAW_WORK& d = draw_work;
    gGraphicInitEnvironment();
    // Unpausing only clears a bit in draw_flag; the picture itself is released here at the start
    // of the next frame. This has to precede the clear, because Z clearing is allowed again only
    // once the picture has left that memory.
    if ((d.captured == CAPTURE_STAT_PAUSE && !(d.draw_flag & G_DRAW_3D_PAUSE)) ||
        (d.captured == CAPTURE_STAT_PAUSE2D && !(d.draw_flag & G_DRAW_2D_PAUSE))) {
        FreeCaptureFrame();
        d.captured = CAPTURE_STAT_NONE;
        d.clear_zbuf = 1;
    }
    clear_frame_buffer();
    if (d.draw_flag & G_DRAW_3D) {
        gDraw3D();
    } else {
        // With 3D off, the work that gDraw3D would have run is discarded.
        gTaskDiscard(TID_BG);
        gTaskDiscard(TID_3D);
        UpdateQueueDiscard();
    }
    if (d.draw_flag & G_DRAW_3D_FILTER) gFocusExec();
    if (d.efct_render_flag) EfctAfter3DRender();
    if (d.draw_flag & G_DRAW_3D_PAUSE) {
        if (d.captured == CAPTURE_STAT_NONE) {
            // This frame's scene is already drawn and about to be copied, so dropping the 3D bits
            // takes effect from the next frame, when DrawCaptureFrame supplies the background
            // instead.
            d.draw_flag &= ~(G_DRAW_3D | G_DRAW_3D_FILTER);
            CaptureFrame();
            d.captured = CAPTURE_STAT_PAUSE;
            d.clear_zbuf = 0;
        } else {
            DrawCaptureFrame();
        }
    }
    set_zbuffer_mask(1);
    if (d.draw_flag & G_DRAW_2D)
        gDraw2D();
    else
        gTaskDiscard(TID_2D);
    if (d.draw_flag & G_DRAW_2D_PAUSE) {
        if (d.captured == CAPTURE_STAT_NONE) {
            d.draw_flag &= ~(G_DRAW_3D | G_DRAW_3D_FILTER);
            d.draw_flag |= G_DRAW_3D_PAUSE;
            CaptureFrame();
            // CaptureFrame finishes with Z writes enabled, so they are masked again to protect the
            // picture from the drawing still to come.
            set_zbuffer_mask(1);
            d.captured = CAPTURE_STAT_PAUSE2D;
            d.clear_zbuf = 0;
        } else if (d.captured == CAPTURE_STAT_PAUSE) {
            // A 3D picture is already held, so only the state changes and no second copy is made;
            // the picture then lasts until the 2D pause bit is cleared.
            d.captured = CAPTURE_STAT_PAUSE2D;
        }
    }
    UpdaterExec(2, 3);
    if (d.draw_flag & G_DRAW_2D_FILTER) {
        zuGraphicPostFilterExecByTask();
        gTaskExec(TID_FRONT);
    } else {
        gTaskDiscard(TID_FRONT);
    }
    UpdaterExec(4, 5);
    UpdaterReset();
    zuGraphicSetClearFlag(0);
}

// ---- Switches and settings ------------------------------------------------------

void gDraw3DStart() {
    draw_work.draw_flag = static_cast<short>((draw_work.draw_flag & ~G_DRAW_3D_PAUSE) | G_DRAW_3D | G_DRAW_3D_FILTER);
}
void gDraw3DPause() { draw_work.draw_flag |= G_DRAW_3D_PAUSE; }
void gDraw3DStop() { draw_work.draw_flag &= ~(G_DRAW_3D | G_DRAW_3D_FILTER | G_DRAW_3D_PAUSE); }
int gDraw3DIsEnable() { return (draw_work.draw_flag & G_DRAW_3D) ? 1 : 0; }
void gDraw2DStart() { draw_work.draw_flag = static_cast<short>((draw_work.draw_flag & ~G_DRAW_2D_PAUSE) | G_DRAW_2D); }
void gDraw2DPause() { draw_work.draw_flag |= G_DRAW_2D_PAUSE; }
void gDraw2DStop() { draw_work.draw_flag &= ~(G_DRAW_2D | G_DRAW_2D_PAUSE); }
int gDraw2DIsEnable() { return (draw_work.draw_flag & G_DRAW_2D) ? 1 : 0; }

void gSetCharaAmbientOffset(float r, float g, float b) {
    draw_work.offset_ambient_from_scene.x = r;
    draw_work.offset_ambient_from_scene.y = g;
    draw_work.offset_ambient_from_scene.z = b;
}
void gGetCharaAmbientOffset(float rgb[3]) {
    rgb[0] = draw_work.offset_ambient_from_scene.x;
    rgb[1] = draw_work.offset_ambient_from_scene.y;
    rgb[2] = draw_work.offset_ambient_from_scene.z;
}
void gSetBGShadowColor(int r, int g, int b, int a) { draw_work.bg_shadow_color = zuIVec{r, g, b, a}; }
void gSetAutoAlphaBlendingMode(int flag) { draw_work.auto_transparency = static_cast<short>(flag); }
int gGetAutoAlphaBlendingMode() { return draw_work.auto_transparency; }
// start is the farther distance and must be greater than end, because gDrawCharaAlpha divides by
// start - end.
void gSetAutoAlphaBlendingDistance(float start, float end) {
    draw_work.chara_transparency_start = start;
    draw_work.chara_transparency_end = end;
}
float gGetAutoAlphaBlendingDistanceStart() { return draw_work.chara_transparency_start; }
float gGetAutoAlphaBlendingDistanceEnd() { return draw_work.chara_transparency_end; }
void gSetFoggingFlagForSky(int true_or_false) { draw_work.fogging_for_farbg = static_cast<short>(true_or_false); }
int gGetFoggingFlagForSky() { return draw_work.fogging_for_farbg; }
void gSetWaterDrawTiming(int water_flag) { draw_work.water_draw_flag = static_cast<short>(water_flag); }
int gGetWaterDrawTiming() { return draw_work.water_draw_flag; }
// gDrawAll overwrites this setting: taking a picture sets it to 0 and releasing one sets it to 1.
void gSetClearZFlg(int clear_zbuf) { draw_work.clear_zbuf = static_cast<short>(clear_zbuf); }

void gInitPreDrawSCFunc() {
    static const PRI_FUNC table[PRI_FUNC_MAX] = {
        {0x0000, nullptr},   {0x1000, pri_farbg}, {0x2000, pri_farbg_zupdate}, {0x3000, pri_bg},
        {0x4000, pri_bg_obj}, {0x5000, pri_bg_s}, {0x6000, pri_chara},         {0x7000, pri_water},
        {0x8000, pri_bg_f},  {0x9000, pri_bg_f2}, {0xA000, pri_chara_f},       {0xF000, nullptr},
    };
    std::memcpy(pri_func, table, sizeof pri_func);
}

// Replaces the function of the entry whose pri matches exactly; other values are ignored silently.
// The previous function is not chained, so replacing 0x6000 also drops its shadow, water and light
// steps unless func does them. A null func is allowed.
void gSetPreDrawSCFunc(int pri, void (*func)()) {
    for (int i = 0; pri_func[i].pri < 0xF000; i++) {
        if (pri_func[i].pri == pri) {
            pri_func[i].func = func;
            return;
        }
    }
}

int gDrawEffectEnvSet() {
    draw_work.efct_render_flag = 1;
    return 1;
}
int gDrawEffectEnvGet() { return draw_work.efct_render_flag; }

int gDrawEffect(void*) {
    if (draw_work.efct_render_flag) {
        gGsProfSendLabel(8);
        EfctControlWorkRender();
        gGsProfSendLabel(9);
    }
    return 1;
}

// Characters fade as they come near the camera. With start 125 and end 50, an alpha of 1 at z 80
// becomes (80 - 50) / 75 = 0.4; beyond 125 it is unchanged and below 50 it is 0. Results under
// 1/128 are returned as 0, which makes draw_one skip the model.
float gDrawCharaAlpha(const SubCharacter* sc) {
    const DRAW_WORK& d = draw_work;
    float a = sc->alpha;
    if (d.auto_transparency && (sc->priority & CLASS_MASK) == CLASS_CHARA) {
        float z = sc->z_in_view_coordinate, s = d.chara_transparency_start, e = d.chara_transparency_end;
        if (z > s) {
        } else if (z < e) {
            a = 0.0f;
        } else {
            a = a * (z - e) / (s - e);
        }
    }
    return a < 1.0f / 128.0f ? 0.0f : a;
}

const DRAW_WORK* gDrawGetWork() { return &draw_work; }
