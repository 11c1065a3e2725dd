/*
 * Builds GS packets that draw textured or flat rectangles, triangle strips and fans, and keeps a
 * stack of render targets so a pass can draw into a texture and then return. The usual order is
 * gRcPkPush, gRcPkChangeTarget, the draws, then gRcPkPop. The rectangle draws all end in
 * tex_draw_core or flat_rect, which place pixels by the scene's size when the packet is built.
 * s_Work holds the saved targets, the pixel offset and the handles of the current mipmap chain,
 * which gRcPkReleaseMipmapTexture gives back.
 */
#include "src/game/g_rcpk.h"

#include "src/game/g_draw.h"

#include <cstdio>
#include <cstring>

#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/vif/vu_math.h"
#include "platform/gs/gs_values.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_load.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/graph/zu_graphic.h"
#include "zu/scene/zu_scene.h"

namespace {

RcWork s_Work;

// gRcPkPop writes this value whatever test was set before the push, so a pass that needs another
// test must set it again afterwards.
constexpr u_long TEST_DEFAULT = GsTestAlpha(GS_ATST_GREATER) | GsTestDepth(GS_ZTST_GEQUAL);
constexpr u_long TEST_ALWAYS = GS_TEST_PASS_ALL;
constexpr u_int PRIM_SPRITE = 6;
constexpr u_int PRIM_TRI_STRIP = 4;
constexpr u_int PRIM_TRI_FAN = 5;
constexpr u_int PRIM_TME = 0x10;
constexpr u_int PRIM_ABE = 0x40;
constexpr u_int PRIM_FST = 0x100;

// The record at the top of the stack. Its pixel offset is live, while its saved registers are
// filled in only when the next push happens.
RC_CONTEXT& cur() { return s_Work.RenderContext[s_Work.idxDepthRender]; }
zuScene* scene() { return zu_scene_global_work.current; }
// Depth for draws whose caller gives none. Under the GEQUAL test it passes against any stored
// depth up to this value.
u_int z_max() { return static_cast<u_int>(scene()->z_max); }

// Opens a CNT tag, a DIRECT code and a packed GIF tag whose only register is A+D, so each
// sceVif1PkAddGsAD that follows is one register write. The tag also sets PRIM to `prim`. Lengths
// start at 0 and are filled in by close_block, so blocks must be paired and not nested.
void open_block(sceVif1Packet* pk, u_int prim) {
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, 1, prim, GIF_PACKED, 1), GIF_REG_AD));
}

// The GIF tag lies inside the DIRECT code, so it has to be closed first.
void close_block(sceVif1Packet* pk) {
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
}

// Masks each channel to 8 bits, which lets callers pass a packed colour shifted down without
// masking it themselves.
u_long rgbaq(u_int r, u_int g, u_int b, u_int a) {
    u_long q = 0x3F800000ul;   // Q = 1.0
    return (r & 0xff) | (g & 0xff) << 8 | (b & 0xff) << 16 | static_cast<u_long>(a & 0xff) << 24 | q << 32;
}



// GS coordinate of target pixel p on an axis of size n.
int map(int p, int n, int offset) { return (p - n / 2) * 16 + 0x8000 - offset; }

u_long resolve_tex0(sceVif1Packet* pk, u_int tex_id) {
    switch (tex_id) {
        // The screen's draw page, not the current target: the filters copy
        // the screen into a temporary after making the temporary the target.
        case RC_TEX_DRAW_PAGE: return zuGraphicDrawPageTEX0(1, 0);
        case RC_TEX_DISP_PAGE: return zuGraphicDispPageTEX0(1, 0);
        case RC_TEX_ZBUF: return gGetZBufTex0();
        case RC_TEX_NONE: return 0;
        default: break;
    }
    // Larger ids already have a TEX0 to read. The others go through the load packet, which is
    // handed `pk`, so this must be called before a block is opened on the same packet.
    if (tex_id > 0xFFFFFF) return TexRegTEX0(tex_id);
    return TexMakeLoadPacketVif1(pk, tex_id);
}

// Column width of fast fills for the current frame buffer's format.
int column_width() {
    // Bits 24 to 29 of FRAME hold the pixel format.
    int psm = static_cast<int>((gGraphicGetFrameBufferMask(0) >> 24) & 0x3f);
    return (psm == TEX_PSMCT32 || psm == TEX_PSMCT24) ? 32 : 64;
}

// Sends the sprite `emit` writes, once for the whole target or once per
// column of it, and leaves SCISSOR_1 on the whole target.
template <typename F>
void columns(sceVif1Packet* pk, const rcRect* dst, int fill_fast, F emit) {
    // With fill_fast the same full sprite is sent for each column and the scissor cuts it down.
    // For x 40, w 50 and 32-pixel columns on a wide enough target, x0 is 32 and x1 is 96, giving
    // columns 32-63 and 64-95. A rectangle wholly left or right of the target sends nothing.
    int W = scene()->width, H = scene()->height;
    if (fill_fast) {
        int cw = column_width();
        int x0 = dst->x / cw * cw;
        if (dst->x < 0) x0 = 0;
        int end = dst->x + dst->w;
        int x1 = (end + cw - 1) / cw * cw;
        if (x1 > W) x1 = W;
        for (int x = x0 < 0 ? 0 : x0; x < x1; x += cw) {
            sceVif1PkAddGsAD(pk, GS_SCISSOR_1, gDrawRegScissor(x, x + cw - 1, 0, H - 1));
            emit();
        }
    } else {
        emit();
    }
    // The scissor in force before the draw is not kept: a caller using a narrower one must write
    // it again.
    sceVif1PkAddGsAD(pk, GS_SCISSOR_1, gDrawRegScissor(0, W - 1, 0, H - 1));
}

// Common path of the textured rectangles. Without `with_tex0` the sprite samples whatever TEX0_1
// the caller put in the packet earlier. `offset` is in sixteenths of a pixel and is subtracted
// from both axes.
void tex_draw_core(sceVif1Packet* pk, const rcRect* dst, u_int tex_id, const rcRect* src, float blend_ratio,
                   int alpha_blend, int fix_alpha, int fill_fast, u_int z_value, bool with_tex0, int offset) {
    u_long tex0 = with_tex0 ? resolve_tex0(pk, tex_id) : 0;
    open_block(pk, PRIM_SPRITE | PRIM_TME | PRIM_FST | (alpha_blend == 1 ? PRIM_ABE : 0));
    if (with_tex0) sceVif1PkAddGsAD(pk, GS_TEX0_1, tex0);
    // Keeps sampling inside `src`, so filtering at the edges does not pull in neighbouring texels.
    // The bounds are inclusive, hence the -1.
    u_long clamp = gDrawRegRegionClamp(src->x, src->x + src->w - 1, src->y, src->y + src->h - 1);
    sceVif1PkAddGsAD(pk, GS_CLAMP_1, clamp);
    // 128 stands for 1.0 in GS alpha and texture modulation, so a ratio of 0.5 gives 64. Only 8
    // bits are kept, so a ratio of 2.0 would wrap to 0. With fix_alpha the ratio goes into the
    // colour channels too and dims a modulated texture instead of just weighting its alpha.
    u_int a = static_cast<u_int>(VuFtoiScaled(blend_ratio, 128.0f));
    sceVif1PkAddGsAD(pk, GS_RGBAQ, fix_alpha ? rgbaq(a, a, a, a) : rgbaq(128, 128, 128, a));
    int W = scene()->width, H = scene()->height;
    // On a 640-pixel axis with offset 8, pixel 0 maps to (0 - 320) * 16 + 0x8000 - 8 = 27640 and
    // pixel 640 to 37880. The target is thus centred on GS coordinate 2048.
    int gx0 = map(dst->x, W, offset), gy0 = map(dst->y, H, offset);
    int gx1 = map(dst->x + dst->w, W, offset), gy1 = map(dst->y + dst->h, H, offset);
    columns(pk, dst, fill_fast, [&] {
        sceVif1PkAddGsAD(pk, GS_UV, gDrawRegUV(src->x * 16, src->y * 16));
        sceVif1PkAddGsAD(pk, GS_XYZ2, gDrawRegXYZ(gx0, gy0, z_value));
        sceVif1PkAddGsAD(pk, GS_UV, gDrawRegUV((src->x + src->w) * 16, (src->y + src->h) * 16));
        sceVif1PkAddGsAD(pk, GS_XYZ2, gDrawRegXYZ(gx1, gy1, z_value));
    });
    close_block(pk);
}

// Untextured counterpart of tex_draw_core. It has no offset parameter and takes the current
// record's.
void flat_rect(sceVif1Packet* pk, const rcRect* rect, u_long color, bool blend, int fill_fast, u_int z_value) {
    open_block(pk, PRIM_SPRITE | (blend ? PRIM_ABE : 0));
    sceVif1PkAddGsAD(pk, GS_RGBAQ, color);
    int W = scene()->width, H = scene()->height, p = cur().gs_window_offset;
    int gx0 = map(rect->x, W, p), gy0 = map(rect->y, H, p);
    int gx1 = map(rect->x + rect->w, W, p), gy1 = map(rect->y + rect->h, H, p);
    columns(pk, rect, fill_fast, [&] {
        sceVif1PkAddGsAD(pk, GS_XYZ2, gDrawRegXYZ(gx0, gy0, z_value));
        sceVif1PkAddGsAD(pk, GS_XYZ2, gDrawRegXYZ(gx1, gy1, z_value));
    });
    close_block(pk);
}

void tri_strip_and_fan_4bit(sceVif1Packet* pk, u_int tex_id, const rcVertex* v, int n, int is_strip) {
    if (n <= 0) return;
    // Resolved before the block opens because the lookup may add its own data to the packet.
    u_long tex0 = resolve_tex0(pk, tex_id);
    open_block(pk, (is_strip ? PRIM_TRI_STRIP : PRIM_TRI_FAN) | PRIM_TME | PRIM_ABE | PRIM_FST);
    sceVif1PkAddGsAD(pk, GS_TEX0_1, tex0);
    // Finds the texel range the vertices span, to clamp sampling to it. Vertex u and v are in
    // sixteenths of a texel: u from 8 to 2040 gives texels 0 to 127.
    int minu = 0x4000, minv = 0x4000, maxu = 0, maxv = 0;
    for (int i = 0; i < n; i++) {
        int u = v[i].u / 16, vv = v[i].v / 16;
        if (u < minu) minu = u;
        if (u > maxu) maxu = u;
        if (vv < minv) minv = vv;
        if (vv > maxv) maxv = vv;
    }
    u_long clamp = gDrawRegRegionClamp(minu, maxu, minv, maxv);
    sceVif1PkAddGsAD(pk, GS_CLAMP_1, clamp);
    int W = scene()->width, H = scene()->height, p = cur().gs_window_offset;
    for (int i = 0; i < n; i++) {
        sceVif1PkAddGsAD(pk, GS_RGBAQ, rgbaq(v[i].r, v[i].g, v[i].b, v[i].a));
        sceVif1PkAddGsAD(pk, GS_UV, gDrawRegUV(v[i].u, v[i].v));
        // Vertex positions are added unscaled, so they are sixteenths of a pixel from the target's
        // top left corner, unlike the whole pixels of rcRect.
        int x = (2048 - W / 2) * 16 + static_cast<int>(v[i].x) - p;
        int y = (2048 - H / 2) * 16 + static_cast<int>(v[i].y) - p;
        sceVif1PkAddGsAD(pk, GS_XYZ2, gDrawRegXYZ(x, y, z_max()));
    }
    close_block(pk);
}

// Indexed by the number of levels already made. Red is in the low byte, so the order is red,
// green, blue, yellow, cyan, black.
constexpr u_int MIPMAP_DEBUG_COLOR[RC_MIPMAP_MAX] = {
    0x800000FF, 0x8000FF00, 0x80FF0000, 0x8000FFFF, 0x80FFFF00, 0x80000000,
};

}  // namespace

void gRcInit() {
    s_Work.idxDepthRender = 0;
    s_Work.different_format_id = 0;
    // Half a pixel, in sixteenths. Each push copies it to the new record, so nested targets start
    // with it too.
    s_Work.RenderContext[0].gs_window_offset = 8;
}

// Saves the present target state in the current record and moves up one. Nothing is written to the
// packet. After a -1 the caller must not pop, since that would undo an outer push.
int gRcPkPush(sceVif1Packet*) {
    // The record array holds the screen and three pushed targets.
    if (s_Work.idxDepthRender >= RC_CONTEXT_MAX - 1) {
        std::printf("gRcPkPush: render context stack full\n");
        return -1;
    }
    RC_CONTEXT& c = cur();
    c.force_crt_w = scene()->clip_width;
    c.force_crt_h = scene()->clip_height;
    c.crt_w = scene()->width;
    c.crt_h = scene()->height;
    c.regFrame = gGraphicGetFrameBufferMask(0);
    c.regZbuf = gGraphicGetZBufferMask(0);
    c.regScissor = gGraphicGetScissor();
    c.regXYOffset = gGraphicGetXYOffset();
    // The copy is what makes the new level inherit the pixel offset.
    s_Work.RenderContext[s_Work.idxDepthRender + 1] = c;
    s_Work.idxDepthRender++;
    return 0;
}

void gRcPkPushCamera(sceVif1Packet*) {}

void gRcPkBeginAD(sceVif1Packet* pk) { open_block(pk, 0); }

void gRcPkEndAD(sceVif1Packet* pk) { close_block(pk); }

// Restores both the graphics module's stored values and, through the packet, the GS registers, so
// the two stay in step. A pixel offset set since the push is dropped with its record. ALPHA_1,
// TEX0_1, TEX1_1 and CLAMP_1 are not restored. On an empty stack it does nothing.
void gRcPkPop(sceVif1Packet* pk) {
    if (s_Work.idxDepthRender <= 0) return;
    s_Work.idxDepthRender--;
    const RC_CONTEXT& c = cur();
    zuSetCrtSize(c.crt_w, c.crt_h);
    zuSetFoceClipSize(c.force_crt_w, c.force_crt_h);
    gGraphicSetDrawBufferSize(c.crt_w, c.crt_h);
    gGraphicSetFrameBuffer(c.regFrame);
    gGraphicSetZBuffer(c.regZbuf);
    gGraphicSetScissor(c.regScissor);
    gGraphicSetXYOffset(c.regXYOffset);
    open_block(pk, 0);
    // The target just drawn is often the next texture, and the GS texture cache may still hold its
    // old texels.
    sceVif1PkAddGsAD(pk, GS_TEXFLUSH, 0);
    sceVif1PkAddGsAD(pk, GS_FRAME_1, c.regFrame);
    sceVif1PkAddGsAD(pk, GS_ZBUF_1, c.regZbuf);
    sceVif1PkAddGsAD(pk, GS_SCISSOR_1, c.regScissor);
    sceVif1PkAddGsAD(pk, GS_XYOFFSET_1, c.regXYOffset);
    sceVif1PkAddGsAD(pk, GS_TEST_1, TEST_DEFAULT);
    close_block(pk);
}

// Redirects drawing to a texture without saving the old target, so a push has to come first if it
// is needed again. An unregistered id leaves the current target in place, and later draws still go
// there.
void gRcPkChangeTarget(sceVif1Packet* pk, u_int tex_tmp_id, u_int tex_tmp_z) {
    const TexHeader* hp = TexAddress(tex_tmp_id);
    if (!hp) {
        std::printf("gRcPkChangeTarget: texture %x is not registered\n", tex_tmp_id);
        return;
    }
    int w = TexW(hp), h = TexH(hp);
    zuSetCrtSize(w, h);
    zuSetFoceClipSize(w, h);
    gGraphicSetDrawBufferSize(w, h);
    u_long frame = TexRegFRAME(tex_tmp_id);
    u_long zbuf;
    if (tex_tmp_z) {
        const TexHeader* zp = TexAddress(tex_tmp_z);
        u_long ztex0 = TexRegTEX0(tex_tmp_z);
        // TEX0 counts its base in units of 64 words and ZBUF in units of 2048, hence the division
        // by 32: base 10240 becomes 320. ZBUF keeps only the low four bits of the format, so 0x32
        // becomes 2.
        zbuf = ((ztex0 & 0x3fff) / 32) | static_cast<u_long>((zp ? TexTPSM(zp) : 0) & 0xf) << 24;
        gGraphicSetZBuffer(zbuf);
    } else {
        // Only the packet gets this value; the graphics module's stored Z buffer stays as it was.
        zbuf = gGraphicGetZBufferMask(1);
    }
    u_long sc = gDrawRegScissor(0, w - 1, 0, h - 1);
    u_long ofs = TexRegXYOFFSET(tex_tmp_id, 0, 0);
    gGraphicSetFrameBuffer(frame);
    gGraphicSetScissor(sc);
    gGraphicSetXYOffset(ofs);
    open_block(pk, 0);
    sceVif1PkAddGsAD(pk, GS_FRAME_1, frame);
    sceVif1PkAddGsAD(pk, GS_ZBUF_1, zbuf);
    sceVif1PkAddGsAD(pk, GS_SCISSOR_1, sc);
    sceVif1PkAddGsAD(pk, GS_XYOFFSET_1, ofs);
    sceVif1PkAddGsAD(pk, GS_TEST_1, TEST_ALWAYS);
    close_block(pk);
}

// Belongs to the current record: later pushes inherit it and the matching pop brings back the
// outer level's value.
void gRcSetPixelOffset(int offset) { cur().gs_window_offset = offset; }
int gRcGetPixelOffset() { return cur().gs_window_offset; }
int gRcGetDepth() { return s_Work.idxDepthRender; }

// Smallest power of two not below n: 100 gives 128, and 1 or less gives 1. n must not exceed 1 <<
// 30, or the shift overflows.
int align_value(int n) {
    int v = 1;
    while (v < n) v <<= 1;
    return v;
}

// Blends by whatever ALPHA_1 holds at that point in the packet, so the caller sets the equation
// first.
void gRcPkTexDrawRect(sceVif1Packet* pk, const rcRect* dst, u_int tex_id, const rcRect* src, float blend_ratio,
                      int fill_fast) {
    tex_draw_core(pk, dst, tex_id, src, blend_ratio, 1, 0, fill_fast, z_max(), true, cur().gs_window_offset);
}

void gRcPkTexDrawRectNoBlend(sceVif1Packet* pk, const rcRect* dst, u_int tex_id, const rcRect* src, float blend_ratio,
                             int fill_fast) {
    tex_draw_core(pk, dst, tex_id, src, blend_ratio, 0, 0, fill_fast, z_max(), true, cur().gs_window_offset);
}

void gRcPkTexDrawRectFixAlpha(sceVif1Packet* pk, const rcRect* dst, u_int tex_id, const rcRect* src,
                              float blend_ratio, int fill_fast) {
    tex_draw_core(pk, dst, tex_id, src, blend_ratio, 0, 1, fill_fast, z_max(), true, cur().gs_window_offset);
}

// The caller must already have written TEX0_1. The offset is fixed at 8, so gRcSetPixelOffset has
// no effect here.
void gRcPkTexDrawRect8HforDepthFilter(sceVif1Packet* pk, const rcRect* dst, const rcRect* src, float blend_ratio,
                                      int alpha_blend, int fix_alpha, int fill_fast, u_int z_value) {
    tex_draw_core(pk, dst, 0, src, blend_ratio, alpha_blend, fix_alpha, fill_fast, z_value, false, 8);
}

// Blending is off and the colour's top byte is written as alpha, whereas gRcPkDrawRectIntZ ignores
// that byte and takes alpha from blend_ratio.
void gRcPkClearRect(sceVif1Packet* pk, const rcRect* rect, u_int color, int fill_fast) {
    flat_rect(pk, rect, rgbaq(color, color >> 8, color >> 16, color >> 24), false, fill_fast, z_max());
}

void gRcPkDrawRect(sceVif1Packet* pk, const rcRect* rect, u_int color, float blend_ratio, int fill_fast) {
    gRcPkDrawRectIntZ(pk, rect, color, blend_ratio, fill_fast, z_max());
}

void gRcPkDrawRectIntZ(sceVif1Packet* pk, const rcRect* rect, u_int color, float blend_ratio, int fill_fast,
                       u_int z_value) {
    u_int a = static_cast<u_int>(VuFtoiScaled(blend_ratio, 128.0f));
    flat_rect(pk, rect, rgbaq(color, color >> 8, color >> 16, a), true, fill_fast, z_value);
}

void gRcPkTexDrawTriangleStrip(sceVif1Packet* pk, u_int tex_id, const rcVertex* vertices, int vert_num) {
    tri_strip_and_fan_4bit(pk, tex_id, vertices, vert_num, 1);
}

void gRcPkTexDrawTriangleFan(sceVif1Packet* pk, u_int tex_id, const rcVertex* vertices, int vert_num) {
    tri_strip_and_fan_4bit(pk, tex_id, vertices, vert_num, 0);
}

// Draws successively halved copies of a texture and points the GS mipmap registers at them.
// Returns 0xFFFFFFFF if the texture is unknown or its converted copy cannot be had, 0 if no
// conversion was needed, and otherwise the converted copy to use as the base level.
u_int gRcPkGenerateMipmapTexture(sceVif1Packet* pk, u_int org_tex_id, u_int mipmap_mode, u_int psm, int level, int L,
                                 int K, int /*blur*/, int debug_mode) {
    const TexHeader* hp = TexAddress(org_tex_id);
    if (!hp) return 0xFFFFFFFF;
    if (level > RC_MIPMAP_MAX) level = RC_MIPMAP_MAX;
    int w = TexW(hp), h = TexH(hp);
    int src_psm = TexTPSM(hp);
    // The old handles are forgotten here, not freed, so gRcPkReleaseMipmapTexture must run between
    // two calls.
    s_Work.different_format_id = 0;
    s_Work.mipmap_level = 0;
    open_block(pk, 0);
    sceVif1PkAddGsAD(pk, GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
    close_block(pk);
    u_int src = org_tex_id;
    // The GS reads all levels in the format given by TEX0, so a base in another format is first
    // redrawn at full size into `psm`.
    if (static_cast<int>(psm) != src_psm) {
        u_int t = TexTmpAlloc(w, h, 1, static_cast<int>(psm));
        if (!t || TexTmpLock(t) != 0) {
            if (t) TexTmpFree(t);
            std::printf("Error : Failed to allocate by TexTmpLock\n");
            return 0xFFFFFFFF;
        }
        rcRect r{0, 0, static_cast<short>(w), static_cast<short>(h)};
        if (gRcPkPush(pk) == 0) {
            gRcPkChangeTarget(pk, t, 0);
            gRcPkTexDrawRect(pk, &r, src, &r, 1.0f, 0);
            gRcPkPop(pk);
        }
        s_Work.different_format_id = static_cast<int>(t);
        src = t;
    }
    int made = 0;
    int pw = w, ph = h;
    while (made < level) {
        w /= 2;
        h /= 2;
        // A chain can be shorter than asked: 64 x 16 yields 32 x 8, 16 x 4, 8 x 2 and 4 x 1, then
        // stops as the height reaches 0.
        if (w == 0 || h == 0) break;
        u_int t = TexTmpAlloc(w, h, 1, static_cast<int>(psm));
        if (!t) continue;
        if (TexTmpLock(t) != 0) {
            std::printf("Warning[%d](%d:%d) : failed to TexTmpLock\n", made, w, h);
            TexTmpFree(t);
            continue;
        }
        if (gRcPkPush(pk) == 0) {
            gRcPkChangeTarget(pk, t, 0);
            rcRect d{0, 0, static_cast<short>(w), static_cast<short>(h)};
            rcRect s{0, 0, static_cast<short>(pw), static_cast<short>(ph)};
            gRcPkTexDrawRect(pk, &d, src, &s, 1.0f, 0);
            if (debug_mode) {
                rcRect m{static_cast<short>(w / 4), static_cast<short>(h / 4), static_cast<short>(w / 2),
                         static_cast<short>(h / 2)};
                gRcPkClearRect(pk, &m, MIPMAP_DEBUG_COLOR[made], 0);
            }
            gRcPkPop(pk);
        }
        RC_MIPMAP& m = s_Work.Mipmap[made];
        m.tex_tmp_handle = t;
        m.tbp = static_cast<int>(TexRegTEX0(t) & 0x3fff);
        // Buffer width is in units of 64 pixels and must be at least 1, which matters for levels
        // narrower than 64.
        m.w_div_64 = w / 64 < 1 ? 1 : w / 64;
        made++;
        src = t;
        pw = w;
        ph = h;
    }
    if (made > 0) {
        // Highest level in bits 2-4, linear magnification in bit 5, and the minification filter
        // from bit 6: 5 blends between two levels, 4 takes the nearest one. L and K shape the
        // level the GS computes from Q.
        u_long tex1 = static_cast<u_long>(made & 7) << 2 | 1ul << 5 | static_cast<u_long>(mipmap_mode ? 5 : 4) << 6 |
                      static_cast<u_long>(L & 3) << 19 | static_cast<u_long>(K & 0xfff) << 32;
        u_long mip[2] = {0, 0};
        for (int i = 0; i < made; i++) {
            const RC_MIPMAP& m = s_Work.Mipmap[i];
            int slot = i % 3;
            // Each register holds three levels of 20 bits, a 14-bit base and a 6-bit width. Index
            // 4 goes to the second register, with its base at bit 20 and width at bit 34.
            mip[i / 3] |= (static_cast<u_long>(m.tbp) & 0x3fff) << (slot * 20) |
                          (static_cast<u_long>(m.w_div_64) & 0x3f) << (slot * 20 + 14);
        }
        open_block(pk, 0);
        sceVif1PkAddGsAD(pk, GS_TEX1_1, tex1);
        sceVif1PkAddGsAD(pk, GS_MIPTBP1_1, mip[0]);
        sceVif1PkAddGsAD(pk, GS_MIPTBP2_1, mip[1]);
        close_block(pk);
    }
    s_Work.mipmap_level = made;
    return static_cast<u_int>(s_Work.different_format_id);
}

// Unlocks and frees the levels and any converted base. The cleared counters make a second call do
// nothing. Call it only once the draws using the chain no longer need the textures.
void gRcPkReleaseMipmapTexture() {
    for (int i = s_Work.mipmap_level - 1; i >= 0; i--) {
        TexTmpUnlock(s_Work.Mipmap[i].tex_tmp_handle);
        TexTmpFree(s_Work.Mipmap[i].tex_tmp_handle);
        s_Work.Mipmap[i] = RC_MIPMAP{};
    }
    if (s_Work.different_format_id) {
        u_int t = static_cast<u_int>(s_Work.different_format_id);
        TexTmpUnlock(t);
        TexTmpFree(t);
        s_Work.different_format_id = 0;
    }
    s_Work.mipmap_level = 0;
}

// Draws the image normally, subtracts a copy shifted by minus the offset, then adds one shifted by
// plus the offset. Even areas roughly cancel and edges stand out; `pow` weights both copies.
// ALPHA_1 is left on the additive setting.
void gRcPkTexEmbossRect(sceVif1Packet* pk, const rcRect* dst, u_int tex_id, const rcRect* src, int offset_x,
                        int offset_y, float pow) {
    auto alpha = [&](u_long v) {
        open_block(pk, 0);
        sceVif1PkAddGsAD(pk, GS_ALPHA_1, v);
        close_block(pk);
    };
    alpha(0x44);
    gRcPkTexDrawRect(pk, dst, tex_id, src, 1.0f, 0);
    rcRect m{static_cast<short>(dst->x - offset_x), static_cast<short>(dst->y - offset_y), dst->w, dst->h};
    // 0x42 is Cd - Cs * As, and 0x48 below is Cs * As + Cd.
    alpha(0x42);
    gRcPkTexDrawRect(pk, &m, tex_id, src, pow, 0);
    rcRect p{static_cast<short>(dst->x + offset_x), static_cast<short>(dst->y + offset_y), dst->w, dst->h};
    alpha(0x48);
    gRcPkTexDrawRect(pk, &p, tex_id, src, pow, 0);
}

// Points at the live state, so its contents change with later pushes, pops and mipmap calls.
const RcWork* gRcGetWork() { return &s_Work; }
