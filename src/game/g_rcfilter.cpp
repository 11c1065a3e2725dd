#include "src/game/g_rcfilter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_regs.h"
#include "src/game/g_draw.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_load.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/scene/zu_scene.h"

u_int clut_table[RC_CLUT_NUM];

namespace {

constexpr int CLUT_BYTES = RC_CLUT_NUM * 4;
u_long128* const SPR_TOP = reinterpret_cast<u_long128*>(0x70000000);
constexpr int SPR_SIZE = 0x4000;
constexpr u_long PSMT8H = 0x1B;
constexpr u_long TFX_MODULATE = 0;

// Per byte: (a * wa + b * wb) / div.
u_int mix(u_int a, u_int wa, u_int b, u_int wb, u_int div) {
    u_int r = 0;
    for (int s = 0; s < 32; s += 8) {
        const u_int v = (((a >> s) & 0xFF) * wa + ((b >> s) & 0xFF) * wb) / div;
        r |= (v & 0xFF) << s;
    }
    return r;
}

u_int clamp_alpha(u_int a) { return std::min(a, 255u); }

constexpr u_long PSMZ16 = 0x32;
constexpr u_long TFX_DECAL = 1;
constexpr u_int PRIM_SPRITE_UV = 6 | 0x10 | 0x100;   // sprite, textured, UV coordinates

zuScene* scene() { return zu_scene_global_work.current; }

rcRect whole_target() {
    return {0, 0, static_cast<short>(scene()->width), static_cast<short>(scene()->height)};
}

void open_scratchpad(sceVif1Packet* pk) { SprPkInit(1, 1, pk, SPR_TOP, SPR_SIZE, nullptr, SPR_SIZE); }

// A CLUT's worth of the engine heap for the DMA to read; waits for one.
u_int* alloc_clut_buffer() {
    void* buf;
    while (!(buf = BufAlloc(CLUT_BYTES))) {}
    return static_cast<u_int*>(buf);
}

// A 16 x 16 32-bit temporary texture, locked; 0 when none.
u_int clut_texture() {
    const u_int tex = TexTmpAlloc(16, 16, 1, 0);
    if (!tex) return 0;
    if (TexTmpLock(tex) == 0) return tex;
    TexTmpFree(tex);
    return 0;
}

void upload_clut(sceVif1Packet* pk, u_int tex, const u_int* clut) {
    const u_long cbp = TexRegTEX0(tex) & 0x3FFF;
    const u_long bitblt = cbp << 32 | 1ul << 48;   // DBW 1 (64 pixels), PSMCT32
    const u_long trxreg = 16ul | 16ul << 32;
    TexPkRefLoadImage(pk, bitblt, trxreg, clut, CLUT_BYTES / 16, 1);
}

void set_alpha(sceVif1Packet* pk, u_long alpha) {
    gRcPkBeginAD(pk);
    sceVif1PkAddGsAD(pk, GS_ALPHA_1, alpha);
    gRcPkEndAD(pk);
}

// TEX0 reading the current draw buffer's alpha byte as an index into the
// CLUT held at texture `clut_tex` (CSM1, 32-bit, loaded on use).
u_long tex0_alpha_index(u_int clut_tex) {
    const u_long page = gGetDrawBufTex0();
    const u_long cbp = TexRegTEX0(clut_tex) & 0x3FFF;
    u_long t = page & ~(0x3Ful << 20);
    t &= ~(0x3ul << 35);   // TFX
    t |= PSMT8H << 20 | 1ul << 34 | TFX_MODULATE << 35;
    t &= (1ul << 37) - 1;   // clear the CLUT fields
    t |= cbp << 37 | 1ul << 61;   // CPSM 32-bit, CSM1, CSA 0, CLD 1
    return t;
}

// Draws the whole target onto itself, each pixel's alpha looking up the CLUT
// held at `tex`; `zbuf` null leaves ZBUF_1 as it is.
void draw_through_clut(sceVif1Packet* pk, u_int tex, u_long frame, const u_long* zbuf, u_long test, u_long alpha) {
    const rcRect all = whole_target();
    gRcPkBeginAD(pk);
    sceVif1PkAddGsAD(pk, GS_TEXFLUSH, 0);
    sceVif1PkAddGsAD(pk, GS_FRAME_1, frame);
    if (zbuf) sceVif1PkAddGsAD(pk, GS_ZBUF_1, *zbuf);
    sceVif1PkAddGsAD(pk, GS_TEST_1, test);
    sceVif1PkAddGsAD(pk, GS_ALPHA_1, alpha);
    sceVif1PkAddGsAD(pk, GS_FBA_1, 0);
    sceVif1PkAddGsAD(pk, GS_TEX0_1, tex0_alpha_index(tex));
    sceVif1PkAddGsAD(pk, GS_TEX1_1, 0);
    gRcPkEndAD(pk);
    gRcPkTexDrawRect8HforDepthFilter(pk, &all, &all, 1.0f, 1, 0, 1, 0xFFFF);
}

}  // namespace

void _palette_arrange(u_int* palette, int num) {
    if (num < 9) return;
    for (int g = 0; g + 24 <= num; g += 32)
        for (int i = 0; i < 8; i++) std::swap(palette[g + 8 + i], palette[g + 16 + i]);
}

void gRcFilterMakeClutTable(int clut_depth, u_int src_col, u_int dst_col) {
    if (clut_depth != 0) return;
    for (u_int i = 0; i < RC_CLUT_NUM; i++) clut_table[i] = mix(src_col, i, dst_col, 256 - i, 256);
    _palette_arrange(clut_table, RC_CLUT_NUM);
}

void gRcFilterMakeClutTable2(int clut_depth, const u_int* col_table, int col_num) {
    if (clut_depth != 0 || col_num < 2) return;
    int start = 0;
    for (int k = 0; k + 1 < col_num; k++) {
        const int end = (k + 1) * RC_CLUT_NUM / (col_num - 1);
        const u_int n = static_cast<u_int>(end - start);
        for (u_int j = 0; j < n; j++) clut_table[start + static_cast<int>(j)] = mix(col_table[k], n - j, col_table[k + 1], j, n);
        start = end;
    }
    _palette_arrange(clut_table, RC_CLUT_NUM);
}

void make_clut_table_for_clear_alpha_other(u_int* clut, void* data) {
    const auto* d = static_cast<const ClearAlphaData*>(data);
    for (u_int i = 0; i < RC_CLUT_NUM; i++)
        clut[i] = (i >= d->min_alpha && i <= d->max_alpha ? i : clamp_alpha(d->clear_alpha)) << 24;
}

void make_clut_table_for_clear_alpha_between(u_int* clut, void* data) {
    const auto* d = static_cast<const ClearAlphaData*>(data);
    for (u_int i = 0; i < RC_CLUT_NUM; i++)
        clut[i] = (i >= d->min_alpha && i <= d->max_alpha ? clamp_alpha(d->clear_alpha) : i) << 24;
}

void gRcConvertColorFromAlpha(CovertFunction func, void* data, u_long alpha_reg, u_int color_mask) {
    u_int* buf = alloc_clut_buffer();
    const u_int tex = clut_texture();
    if (!tex) {
        BufFree(buf);
        return;
    }
    sceVif1Packet pk;
    open_scratchpad(&pk);

    func(buf, data);
    _palette_arrange(buf, RC_CLUT_NUM);
    upload_clut(&pk, tex, buf);
    SprPkFlush();

    const u_long frame = gGraphicGetFrameBufferMask(0);
    const u_long zbuf = gGraphicGetZBufferMask(0);
    const u_long zbuf_off = zbuf | 1ul << 32;
    draw_through_clut(&pk, tex, (frame & 0xFFFFFFFFul) | static_cast<u_long>(color_mask) << 32, &zbuf_off, 0x3000C,
                      alpha_reg);
    gRcPkBeginAD(&pk);
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, frame & 0xFFFFFFFFul);
    sceVif1PkAddGsAD(&pk, GS_TEST_1, 0x5000D);
    sceVif1PkAddGsAD(&pk, GS_ALPHA_1, 0x44);
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, zbuf & ~(1ul << 32));
    gRcPkEndAD(&pk);

    FlushCache(0);
    SprPkExec();
    TaskAddFuncP(1, BufFree, buf);
    TexTmpUnlock(tex);
    TexTmpFree(tex);
}

void gRcClearAlphaMinMaxOther(int min_alpha, int max_alpha, int alpha) {
    ClearAlphaData d = {static_cast<u_int>(min_alpha), static_cast<u_int>(max_alpha), static_cast<u_int>(alpha)};
    gRcConvertColorFromAlpha(make_clut_table_for_clear_alpha_other, &d, 0x44, 0x00FFFFFF);
}

void gRcClearAlphaMinMaxBetween(int min_alpha, int max_alpha, int alpha) {
    ClearAlphaData d = {static_cast<u_int>(min_alpha), static_cast<u_int>(max_alpha), static_cast<u_int>(alpha)};
    gRcConvertColorFromAlpha(make_clut_table_for_clear_alpha_between, &d, 0x44, 0x00FFFFFF);
}

void gRcPkZ24toAlpha(sceVif1Packet* pk, int, int, int use_sprpk) {
    const int W = scene()->width, H = scene()->height;
    const int strips = W / 8, prim_x = (4096 - W) / 2, prim_y = (4096 - H) / 2;
    const u_long frame = gGraphicGetFrameBufferMask(0);
    const u_long zbuf = gGraphicGetZBufferMask(0);
    const u_long zbp = zbuf & 0x1FF;
    gRcPkPush(pk);
    gRcPkBeginAD(pk);
    // The frame seen as 16-bit pixels: each 32-bit pixel's top half is the
    // odd 16-bit pixel, where the Z buffer's top 16 bits land as texels.
    sceVif1PkAddGsAD(pk, GS_FRAME_1, (frame & ~(0x3Ful << 24) & 0xFFFFFFFFul) | 2ul << 24 | 0x3FFFul << 32);
    sceVif1PkAddGsAD(pk, GS_ZBUF_1, zbuf | 1ul << 32);
    sceVif1PkAddGsAD(pk, GS_TEST_1, 0x30003);
    const u_long scissor = gGraphicGetScissor();
    sceVif1PkAddGsAD(pk, GS_SCISSOR_1, (scissor & ~(0x7FFul << 48)) | static_cast<u_long>(2 * H - 1) << 48);
    sceVif1PkAddGsAD(pk, GS_ALPHA_1, 0x88);
    sceVif1PkAddGsAD(pk, GS_TEXFLUSH, 0);
    sceVif1PkAddGsAD(pk, GS_TEXA, 0x80ul << 32);
    const u_long tw = W <= 512 ? 9 : 10;
    sceVif1PkAddGsAD(pk, GS_TEX0_1,
                     (zbp * 32) | static_cast<u_long>(W / 64) << 14 | PSMZ16 << 20 | tw << 26 | 10ul << 30 |
                         1ul << 34 | TFX_DECAL << 35);
    sceVif1PkAddGsAD(pk, GS_TEX1_1, 0);
    gRcPkEndAD(pk);
    for (int k = 0, x = 0; k < strips / 2; k++, x += 16) {
        gRcPkBeginAD(pk);
        sceVif1PkAddGsAD(pk, GS_PRIM, PRIM_SPRITE_UV);
        sceVif1PkAddGsAD(pk, GS_RGBAQ, 0x3F80000080808080ul);
        sceVif1PkAddGsAD(pk, GS_UV, gDrawRegUV(x * 16, 0));
        sceVif1PkAddGsAD(pk, GS_XYZ2, gDrawRegXYZ((prim_x + x) * 16 + 120, prim_y * 16 - 8));
        sceVif1PkAddGsAD(pk, GS_UV, gDrawRegUV((x + 8) * 16, 2 * H * 16));
        sceVif1PkAddGsAD(pk, GS_XYZ2, gDrawRegXYZ((prim_x + x) * 16 + 248, (prim_y + 2 * H) * 16 - 8));
        gRcPkEndAD(pk);
        if (use_sprpk) SprPkFlush();
    }
    gRcPkPop(pk);
    if (use_sprpk) SprPkFlush();
}

void gRcFilterDepthFogging(u_int) {
    sceVif1Packet pk;
    open_scratchpad(&pk);
    const u_int tex = clut_texture();
    if (!tex) return;
    // The DMA reads the table from the engine heap, after this returns.
    u_int* buf = alloc_clut_buffer();
    std::memcpy(buf, clut_table, CLUT_BYTES);
    FlushCache(0);
    upload_clut(&pk, tex, buf);
    SprPkFlush();
    gRcPkZ24toAlpha(&pk, 0, 0, 1);
    SprPkFlush();
    gRcPkPush(&pk);
    const u_long frame = gGraphicGetFrameBufferMask(0);
    const u_long zbuf = gGraphicGetZBufferMask(0);
    draw_through_clut(&pk, tex, frame & 0xFFFFFFFFul, nullptr, 0x5000C, 0x44);
    gRcPkBeginAD(&pk);
    sceVif1PkAddGsAD(&pk, GS_TEST_1, 0x5000D);
    sceVif1PkAddGsAD(&pk, GS_ALPHA_1, 0x44);
    sceVif1PkAddGsAD(&pk, GS_FBA_1, 0);
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, zbuf & ~(1ul << 32));
    gRcPkEndAD(&pk);
    gRcPkPop(&pk);
    SprPkExec();
    TaskAddFuncP(1, BufFree, buf);
    TexTmpUnlock(tex);
    TexTmpFree(tex);
}

void gRcFilterEmphasisIntensity(u_int threshold_color) {
    sceVif1Packet pk;
    open_scratchpad(&pk);
    const u_int tex = TexTmpAlloc(128, 128, 1, 2);
    if (!tex) return;
    if (TexTmpLock(tex) != 0) {
        std::printf("Warning : Cannot Lock TexTmp memory\n");
        TexTmpFree(tex);
        return;
    }
    const rcRect page = whole_target();
    const rcRect small = {0, 0, 128, 128};
    gRcPkPush(&pk);
    gRcPkChangeTarget(&pk, tex, 0);
    gRcPkTexDrawRect(&pk, &small, RC_TEX_DRAW_PAGE, &page, 1.0f, 0);
    // What stays of each colour above the threshold.
    set_alpha(&pk, 0x42);
    gRcPkDrawRect(&pk, &small, threshold_color, 1.0f, 0);
    gRcPkPop(&pk);
    set_alpha(&pk, 0x48);
    static const int offs[5][2] = {{0, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& o : offs) {
        const rcRect dst = {static_cast<short>(page.x + o[0]), static_cast<short>(page.y + o[1]), page.w, page.h};
        gRcPkTexDrawRect(&pk, &dst, tex, &small, 1.0f, 1);
        SprPkFlush();
    }
    set_alpha(&pk, 0x44);
    SprPkExec();
    TexTmpUnlock(tex);
    TexTmpFree(tex);
}

u_int gRcMakeBlurTexture(int w, int h, int psm, int blur_num, const rcRect* rect, u_int org_tex_id) {
    const u_int a = TexTmpAlloc(w, h, 1, psm);
    const u_int b = TexTmpAlloc(w, h, 1, psm);
    const bool a_locked = a && TexTmpLock(a) == 0;
    const bool b_locked = a_locked && b && TexTmpLock(b) == 0;
    if (!b_locked) {
        if (a) TexTmpFree(a);   // unlocks it when locked
        if (b) TexTmpFree(b);
        return 0;
    }
    sceVif1Packet pk;
    open_scratchpad(&pk);
    gRcPkPush(&pk);
    gRcPkChangeTarget(&pk, a, 0);
    gRcPkBeginAD(&pk);
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, gGraphicGetFrameBufferMask(0) & 0xFFFFFFFFul);
    sceVif1PkAddGsAD(&pk, GS_TEST_1, 0x3800C);
    sceVif1PkAddGsAD(&pk, GS_ALPHA_1, 0x44);
    sceVif1PkAddGsAD(&pk, GS_TEX1_1, 0x60);   // bilinear
    gRcPkEndAD(&pk);
    const int saved = gRcGetPixelOffset();
    gRcSetPixelOffset(8);
    const rcRect all = {0, 0, static_cast<short>(w), static_cast<short>(h)};
    gRcPkTexDrawRectNoBlend(&pk, &all, org_tex_id, rect, 1.0f, 1);
    SprPkFlush();
    // Each copy moves the image a quarter pixel one way or the other; the
    // bilinear sampling averages neighbours.
    u_int cur = a, other = b;
    for (int i = 0; i < blur_num; i++) {
        gRcPkChangeTarget(&pk, other, 0);
        gRcSetPixelOffset(i % 2 == 0 ? 4 : 12);
        gRcPkTexDrawRectNoBlend(&pk, &all, cur, &all, 1.0f, 1);
        std::swap(cur, other);
        SprPkFlush();
    }
    gRcSetPixelOffset(saved);
    gRcPkPop(&pk);
    gRcPkBeginAD(&pk);
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(0) | 1ul << 32);
    gRcPkEndAD(&pk);
    SprPkExec();
    TexTmpUnlock(other);
    TexTmpFree(other);
    return cur;
}
