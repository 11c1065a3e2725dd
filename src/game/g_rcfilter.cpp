#include "src/game/g_rcfilter.h"

#include <algorithm>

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
    void* buf;
    while (!(buf = BufAlloc(CLUT_BYTES))) {}
    const u_int tex = TexTmpAlloc(16, 16, 1, 0);
    if (!tex || TexTmpLock(tex) != 0) {
        if (tex) TexTmpFree(tex);
        BufFree(buf);
        return;
    }
    sceVif1Packet pk;
    SprPkInit(1, 1, &pk, SPR_TOP, SPR_SIZE, nullptr, SPR_SIZE);

    auto* clut = static_cast<u_int*>(buf);
    func(clut, data);
    _palette_arrange(clut, RC_CLUT_NUM);
    const u_long cbp = TexRegTEX0(tex) & 0x3FFF;
    const u_long bitblt = cbp << 32 | 1ul << 48;   // DBW 1 (64 pixels), PSMCT32
    const u_long trxreg = 16ul | 16ul << 32;
    TexPkRefLoadImage(&pk, bitblt, trxreg, clut, CLUT_BYTES / 16, 1);
    SprPkFlush();

    zuScene* sc = zu_scene_global_work.current;
    const rcRect all = {0, 0, static_cast<short>(sc->width), static_cast<short>(sc->height)};
    const u_long frame = gGraphicGetFrameBufferMask(0);
    const u_long zbuf = gGraphicGetZBufferMask(0);
    gRcPkBeginAD(&pk);
    sceVif1PkAddGsAD(&pk, GS_TEXFLUSH, 0);
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, (frame & 0xFFFFFFFFul) | static_cast<u_long>(color_mask) << 32);
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, zbuf | 1ul << 32);
    sceVif1PkAddGsAD(&pk, GS_TEST_1, 0x3000C);
    sceVif1PkAddGsAD(&pk, GS_ALPHA_1, alpha_reg);
    sceVif1PkAddGsAD(&pk, GS_FBA_1, 0);
    sceVif1PkAddGsAD(&pk, GS_TEX0_1, tex0_alpha_index(tex));
    sceVif1PkAddGsAD(&pk, GS_TEX1_1, 0);
    gRcPkEndAD(&pk);
    gRcPkTexDrawRect8HforDepthFilter(&pk, &all, &all, 1.0f, 1, 0, 1, 0xFFFF);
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
