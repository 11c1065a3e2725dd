#include "src/game/g_rcfilter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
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

// The alpha test off (its comparison left at GREATER, as the passes have
// always written it) and the depth test as given.
constexpr u_long TestNoAlpha(GsZtst ztst, bool datm = false) {
    return GsTestFields(false, GS_ATST_GREATER, 0, GS_AFAIL_KEEP, false, datm, true, ztst);
}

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
    draw_through_clut(&pk, tex, (frame & 0xFFFFFFFFul) | static_cast<u_long>(color_mask) << 32, &zbuf_off,
                      TestNoAlpha(GS_ZTST_ALWAYS),
                      alpha_reg);
    gRcPkBeginAD(&pk);
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, frame & 0xFFFFFFFFul);
    sceVif1PkAddGsAD(&pk, GS_TEST_1, GsTestAlpha(GS_ATST_GREATER) | GsTestDepth(GS_ZTST_GEQUAL));
    sceVif1PkAddGsAD(&pk, GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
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
    gRcConvertColorFromAlpha(make_clut_table_for_clear_alpha_other, &d, GS_ALPHA_SOURCE_OVER, 0x00FFFFFF);
}

void gRcClearAlphaMinMaxBetween(int min_alpha, int max_alpha, int alpha) {
    ClearAlphaData d = {static_cast<u_int>(min_alpha), static_cast<u_int>(max_alpha), static_cast<u_int>(alpha)};
    gRcConvertColorFromAlpha(make_clut_table_for_clear_alpha_between, &d, GS_ALPHA_SOURCE_OVER, 0x00FFFFFF);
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
    sceVif1PkAddGsAD(pk, GS_TEST_1, GS_TEST_PASS_ALL);
    const u_long scissor = gGraphicGetScissor();
    sceVif1PkAddGsAD(pk, GS_SCISSOR_1, (scissor & ~(0x7FFul << 48)) | static_cast<u_long>(2 * H - 1) << 48);
    sceVif1PkAddGsAD(pk, GS_ALPHA_1, GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_AS, GS_BLEND_ZERO));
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
        sceVif1PkAddGsAD(pk, GS_RGBAQ, GsRgbaqValue(0x80, 0x80, 0x80, 0x80, 1.0f));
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

u_int clut_8bitlow[RC_CLUT_NUM] __attribute__((aligned(16)));
u_int clut_8bithigh[RC_CLUT_NUM] __attribute__((aligned(16)));

namespace {

constexpr u_long PSMT8 = 0x13;
constexpr int Z16_PAGE = 64;                 // a 16-bit depth page is 64 x 64 pixels
constexpr int Z16_LIST_LOOPS = 3 * 32;       // three loops for each block of a page
constexpr u_int Z16_LIST_QWC = 1 + Z16_LIST_LOOPS * 9 / 2;   // tag, then 9 registers a loop

// Memory block at each raster position of a 16-bit depth page (16 x 8 pixel
// blocks, four to a row).
constexpr u_char Z16_BLOCK_ORDER[32] = {24, 26, 8,  10, 25, 27, 9,  11, 16, 18, 0, 2, 17, 19, 1, 3,
                                        28, 30, 12, 14, 29, 31, 13, 15, 20, 22, 4, 6, 21, 23, 5, 7};

// One loop of a sprite list: a CLAMP_1 value and two sprites, each given as
// texel rectangle (u0, v0, u1, v1) in the block's 8-bit view and pixel
// rectangle (x0, y0, x1, y1) in its depth view.
struct Z16Loop {
    u_long clamp;
    short sprite[2][8];
};
// Per pass (0 low byte, 1 high byte): CLAMP_1 0x3F77 and 0x23F77 fold u
// by region repeat with bit 3 of u cleared and set, 5 clamps both ways.
constexpr Z16Loop Z16_LOOPS[2][3] = {
    {{0x3F77, {{4, 4, 12, 6, 0, 2, 8, 4}, {4, 12, 12, 14, 0, 6, 8, 8}}},
     {0x23F77, {{4, 4, 12, 6, 8, 2, 16, 4}, {4, 12, 12, 14, 8, 6, 16, 8}}},
     {5, {{0, 0, 16, 2, 0, 0, 16, 2}, {0, 8, 16, 10, 0, 4, 16, 6}}}},
    {{0x3F77, {{4, 2, 12, 4, 0, 0, 8, 2}, {4, 10, 12, 12, 0, 4, 8, 6}}},
     {0x23F77, {{4, 2, 12, 4, 8, 0, 16, 2}, {4, 10, 12, 12, 8, 4, 16, 6}}},
     {5, {{0, 6, 16, 8, 0, 2, 16, 4}, {0, 14, 16, 16, 0, 6, 16, 8}}}},
};

struct Z16List {
    alignas(16) u_long word[Z16_LIST_QWC * 2];
};

// The sprite list of a pass over one page: a REGLIST GIF tag (CLAMP_1, then
// UV and XYZ2 four times a loop) and its loops, three for each block. The
// same for every page, so it is made once, at compile time, and referenced.
constexpr Z16List make_z16_list(int pass) {
    Z16List l{};
    u_long* w = l.word;
    *w++ = GifTagLo(Z16_LIST_LOOPS, 1, 0, 0, GIF_REGLIST, 9);
    *w++ = GIF_REG_CLAMP_1 | u_long{0x53535353} << 4;
    for (int i = 0; i < 32; i++) {
        const int b = Z16_BLOCK_ORDER[i];
        const int X = 16 * (i % 4), Y = 8 * (i / 4);
        const int U = 16 * ((b & 1) + 2 * (b >> 2 & 1) + 4 * (b >> 4 & 1));
        const int V = 16 * ((b >> 1 & 1) + 2 * (b >> 3 & 1));
        for (const Z16Loop& loop : Z16_LOOPS[pass]) {
            *w++ = loop.clamp;
            for (const auto& s : loop.sprite) {
                for (int c = 0; c < 2; c++) {
                    *w++ = static_cast<u_long>((U + s[2 * c]) * 16) | static_cast<u_long>((V + s[2 * c + 1]) * 16) << 16;
                    *w++ = static_cast<u_long>((2048 + X + s[4 + 2 * c]) * 16) |
                           static_cast<u_long>((2048 + Y + s[5 + 2 * c]) * 16) << 16;
                }
            }
        }
    }
    return l;
}

constexpr Z16List Z16_LISTS[2] = {make_z16_list(0), make_z16_list(1)};

// One pass over every page of the depth buffer, each page read as a
// 128 x 64 8-bit texture whose texels index the CLUT at `clut`.
void z16_pass(sceVif1Packet* pk, int pass, int zba, int sw, int sh, int clut) {
    const void* list = Z16_LISTS[pass].word;
    for (int x = 0; x < sw; x += Z16_PAGE) {
        for (int y = 0; y < sh; y += Z16_PAGE) {
            const u_long tbp = static_cast<u_long>(zba + 2048 * (x / 64 + (sw / 64) * (y / 64))) / 64;
            gRcPkBeginAD(pk);
            sceVif1PkAddGsAD(pk, GS_XYOFFSET_1,
                             static_cast<u_long>((2048 - x) * 16) | static_cast<u_long>((2048 - y) * 16) << 32);
            sceVif1PkAddGsAD(pk, GS_TEX0_1,
                             (tbp & 0x3FFF) | static_cast<u_long>(sw / 32) << 14 | PSMT8 << 20 | 7ul << 26 |
                                 6ul << 30 | 1ul << 34 | TFX_DECAL << 35 |
                                 static_cast<u_long>((clut / 64) & 0x3FFF) << 37 | 1ul << 61);
            // The A+D block's tag resets PRIM: the list draws sprites.
            sceVif1PkAddGsAD(pk, GS_PRIM, PRIM_SPRITE_UV);
            gRcPkEndAD(pk);
            sceVif1PkRef(pk, list, Z16_LIST_QWC, 0);
            sceVif1PkAddCode(pk, VIF_CODE_NOP);
            sceVif1PkAddCode(pk, VifCodeDirect(Z16_LIST_QWC));
        }
    }
}

}  // namespace

void loadZ16toAlphaClut(sceVif1Packet* pk, int bitshift, int clutlow, int cluthigh) {
    for (u_int i = 0; i < RC_CLUT_NUM; i++) {
        clut_8bitlow[i] = (i >> (8 - bitshift)) << 24;
        clut_8bithigh[i] = (std::min(i, 255u >> bitshift) << bitshift) << 24;
    }
    _palette_arrange(clut_8bitlow, RC_CLUT_NUM);
    _palette_arrange(clut_8bithigh, RC_CLUT_NUM);
    FlushCache(0);
    sceVif1PkRefLoadImage(pk, static_cast<u_short>(clutlow / 64), 0, 1, reinterpret_cast<const u_long128*>(clut_8bitlow),
                          CLUT_BYTES / 16, 0, 0, 16, 16);
    sceVif1PkRefLoadImage(pk, static_cast<u_short>(cluthigh / 64), 0, 1,
                          reinterpret_cast<const u_long128*>(clut_8bithigh), CLUT_BYTES / 16, 0, 0, 16, 16);
    gRcPkBeginAD(pk);
    sceVif1PkAddGsAD(pk, GS_TEXFLUSH, 0);
    gRcPkEndAD(pk);
}

void gRcPkZ16toAlpha(sceVif1Packet* pk, int sfba, int zba, int sw, int sh, int bitshift, int clutlow, int cluthigh) {
    const u_long frame = static_cast<u_long>((sfba + 2047) / 2048) | static_cast<u_long>((sw + 63) / 64) << 16;
    gRcPkBeginAD(pk);
    sceVif1PkAddGsAD(pk, GS_TEX1_1, 1);
    sceVif1PkAddGsAD(pk, GS_TEST_1, GsTestAlpha(GS_ATST_NEVER, 0, GS_AFAIL_FB_ONLY) | GsTestDepth(GS_ZTST_ALWAYS));
    sceVif1PkAddGsAD(pk, GS_PRIM, PRIM_SPRITE_UV);
    sceVif1PkAddGsAD(pk, GS_FRAME_1, frame | 0x00FFFFFFul << 32);
    gRcPkEndAD(pk);
    z16_pass(pk, 0, zba, sw, sh, clutlow);
    // Only the top 8 - bitshift bits of alpha take the high byte.
    gRcPkBeginAD(pk);
    sceVif1PkAddGsAD(pk, GS_FRAME_1, frame | static_cast<u_long>(0xFFFFFFFFu >> (8 - bitshift)) << 32);
    gRcPkEndAD(pk);
    z16_pass(pk, 1, zba, sw, sh, cluthigh);
    gRcPkBeginAD(pk);
    sceVif1PkAddGsAD(pk, GS_FRAME_1, frame);
    sceVif1PkAddGsAD(pk, GS_TEST_1, TestNoAlpha(GS_ZTST_GEQUAL));
    sceVif1PkAddGsAD(pk, GS_XYOFFSET_1,
                     static_cast<u_long>((2048 - sw / 2) * 16) | static_cast<u_long>((2048 - sh / 2) * 16) << 32);
    gRcPkEndAD(pk);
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
    draw_through_clut(&pk, tex, frame & 0xFFFFFFFFul, nullptr, TestNoAlpha(GS_ZTST_GEQUAL), GS_ALPHA_SOURCE_OVER);
    gRcPkBeginAD(&pk);
    sceVif1PkAddGsAD(&pk, GS_TEST_1, GsTestAlpha(GS_ATST_GREATER) | GsTestDepth(GS_ZTST_GEQUAL));
    sceVif1PkAddGsAD(&pk, GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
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
    set_alpha(&pk, GsAlphaValue(GS_BLEND_ZERO, GS_BLEND_CS, GS_BLEND_AS, GS_BLEND_CD));
    gRcPkDrawRect(&pk, &small, threshold_color, 1.0f, 0);
    gRcPkPop(&pk);
    set_alpha(&pk, GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_AS, GS_BLEND_CD));
    static const int offs[5][2] = {{0, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& o : offs) {
        const rcRect dst = {static_cast<short>(page.x + o[0]), static_cast<short>(page.y + o[1]), page.w, page.h};
        gRcPkTexDrawRect(&pk, &dst, tex, &small, 1.0f, 1);
        SprPkFlush();
    }
    set_alpha(&pk, GS_ALPHA_SOURCE_OVER);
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
    sceVif1PkAddGsAD(&pk, GS_TEST_1, TestNoAlpha(GS_ZTST_ALWAYS, true));
    sceVif1PkAddGsAD(&pk, GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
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
