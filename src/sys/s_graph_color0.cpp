/*
 * Builds a weighted sum of a picture's colour bytes on the GS, with VU1 generating the sprites.
 * Init fills the constant part of a data block and builds the program's upload chain; each packet
 * call then fills in sizes, addresses and weights, sets the GS registers and starts the program on
 * that block. The program works in vertical slices 64 pixels wide: it sums the three channels of a
 * slice in the work buffer through GS context 2, then copies the slice to the destination through
 * context 1. Init must come before the first packet, as it writes the tags and register numbers
 * the program relies on.
 */
#include "src/sys/s_graph_color0.h"

#include <cstring>

#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "platform/vif/vu_program.h"
#include "src/sys/s_main.h"
#include "src/sys/s_mpg_control.h"

namespace {

// Sizes the upload buffer and is also given to the program record, so both stay in step.
constexpr u_int COLOR_INSTRS = 125;
constexpr u_long PRIM_SPRITE_TEX_BLEND_UV_CTX2 = 0x356;
constexpr u_long PRIM_SPRITE_TEX_UV_CTX1 = 0x116;
constexpr int PSMT8 = 0x13;

// Register list of the sprite tags: UV, XYZ2, UV, XYZ2.
constexpr u_long SPRITE_REGS = 0x5353;

// VU1 data quadwords the program works in.
constexpr u_int QW_REG_TAG = 96;
// A sprite packet is one tag plus 48 x 4 quadwords, 193 in all. A therefore covers 127 to 319 and
// B 639 to 831, clear of the five-quadword copy packet at 608 and of the 64-quadword input block.
constexpr u_int QW_SPRITES_A = 127;
constexpr u_int QW_SPRITES_B = 639;
constexpr u_int QW_COPY_TAG = 608;

// This is the program's input, read by fixed quadword number: constants at 4 and 5, rectangles
// from 6, TEX0 from 44, weights from 54, blends from 57, CLUT selection from 60, counts at 63.
// Moving or resizing a field means changing `ColorRun` as well.
struct alignas(16) Color0Block {
    u_long128 giftag_wait;
    u_long128 giftag_tex;
    u_long128 giftag_2;
    u_long128 giftag_1;
    float const_0[4];
    float const_1[4];
    float uvxy_r[3][2][2][4];   // [rectangle][corner][UV, XY]
    float uvxy_g[3][2][2][4];
    float uvxy_b[3][2][2][4];
    float uvdiff[4];
    float xydiff[4];
    u_long tex0_2[COLOR0_MAX_SLICES][2];   // A+D: data, register
    u_long rgba[3][2];
    u_long alpha_2[3][2];
    u_long tex2_2[3][2];
    int const_i[4];
};
static_assert(sizeof(Color0Block) == 64 * 16);

// Texel rectangle over pixel rectangle, per channel: the texels of an 8 x 8
// pixel block (16 x 16 texels of the 8-bit view) holding that channel's byte.
constexpr float RECTS[3][3][2][2][2] = {
    {{{{0, 0}, {0, 0}}, {{8, 2}, {8, 2}}}, {{{4, 4}, {0, 2}}, {{8, 6}, {4, 4}}}, {{{0, 4}, {4, 2}}, {{4, 6}, {8, 4}}}},
    {{{{4, 2}, {0, 0}}, {{8, 4}, {4, 2}}}, {{{0, 2}, {4, 0}}, {{4, 4}, {8, 2}}}, {{{0, 6}, {0, 2}}, {{8, 8}, {8, 4}}}},
    {{{{8, 0}, {0, 0}}, {{16, 2}, {8, 2}}}, {{{12, 4}, {0, 2}}, {{16, 6}, {4, 4}}}, {{{8, 4}, {4, 2}}, {{12, 6}, {8, 4}}}},
};

struct Work {
    Color0Block block;
    // RET tag with the MPG code, the image, and the NOP pair that fills its
    // last quadword.
    alignas(16) u_long128 mpg_load[MpgLoadChainQwc(COLOR_INSTRS)];
};

Work d;


void block_init(Color0Block& b) {
    std::memset(&b, 0, sizeof b);
    b.giftag_wait = PkGifTag(GifTagLo(0, 1, 0, 0, GIF_PACKED, 0), 0);
    b.giftag_tex = PkGifTag(GifTagLo(1, 1, 0, 0, GIF_PACKED, 4), 0xEEEE);
    // 48 loops are 8 blocks across x 3 rectangles x 2 vertical positions, each loop being one
    // sprite of two UV and position pairs. The loop count must match what `ColorRun` writes.
    b.giftag_2 = PkGifTag(GifTagLo(48, 1, 1, PRIM_SPRITE_TEX_BLEND_UV_CTX2, GIF_PACKED, 4), SPRITE_REGS);
    b.giftag_1 = PkGifTag(GifTagLo(1, 1, 1, PRIM_SPRITE_TEX_UV_CTX1, GIF_PACKED, 4), SPRITE_REGS);
    b.const_1[0] = 64;
    b.const_1[2] = 16;
    b.const_1[3] = 8;
    float (*tables[3])[2][2][4] = {b.uvxy_r, b.uvxy_g, b.uvxy_b};
    for (int k = 0; k < 3; k++)
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 2; c++)
                for (int e = 0; e < 2; e++) {
                    tables[k][r][c][e][0] = RECTS[k][r][c][e][0];
                    tables[k][r][c][e][1] = RECTS[k][r][c][e][1];
                }
    // The three rectangles cover the upper 4 pixel rows of an 8 x 8 block. A second copy, 8 texels
    // and 4 pixels lower, covers the rest.
    b.uvdiff[1] = 8;
    b.xydiff[1] = 4;
    for (auto& t : b.tex0_2) t[1] = GS_TEX0_2;
    for (int k = 0; k < 3; k++) {
        b.rgba[k][1] = GS_RGBAQ;
        b.alpha_2[k][1] = GS_ALPHA_2;
        b.tex2_2[k][1] = GS_TEX2_2;
    }
    // Red is written as it is; green and blue are added to it.
    b.alpha_2[0][0] = 0x80000000A8ull;
    b.alpha_2[1][0] = 0x8000000068ull;
    b.alpha_2[2][0] = 0x8000000068ull;
}

// GS fixed point of a coordinate (value x 16, truncated).
u_long fix4(float v) { return static_cast<u_long>(static_cast<int>(v * 16.0f)) & 0xFFFF; }

// UV fields are 14 bits wide with 4 fraction bits, hence the mask.
void put_uv(VuUnit& vu, u_int q, float u, float v) {
    uint32_t* p = VuQwU(vu, q);
    p[0] = static_cast<uint32_t>(fix4(u)) & 0x3FFF;
    p[1] = static_cast<uint32_t>(fix4(v)) & 0x3FFF;
    p[2] = 0;
    p[3] = 0;
}

// The zero last word keeps the bit that would suppress drawing clear, so each second vertex draws
// its sprite. Depth 0 is harmless because the setup makes the depth test always pass.
void put_xyz(VuUnit& vu, u_int q, float x, float y) {
    uint32_t* p = VuQwU(vu, q);
    p[0] = static_cast<uint32_t>(fix4(x));
    p[1] = static_cast<uint32_t>(fix4(y));
    p[2] = 0;
    p[3] = 0;
}

void copy_qw(VuUnit& vu, u_int dst, u_int src) { std::memcpy(VuQwU(vu, dst), VuQwU(vu, src), 16); }

// The colour-matrix program: per 64-pixel slice, the three channels' register
// packets and sprite bands into the work buffer, then one copy sprite into the
// destination.
uint32_t ColorRun(VuUnit& vu, uint32_t) {
    const u_int base = 0;
    const u_int q_tex_tag = base + 1, q_sprite_tag = base + 2, q_copy_tag = base + 3;
    const float* c0 = VuQwF(vu, 4);
    const float* c1 = VuQwF(vu, 5);
    const float* uvdiff = VuQwF(vu, 42);
    const float* xydiff = VuQwF(vu, 43);
    const int32_t* ci = VuQwI(vu, 63);
    const float x0 = c0[0], y0 = c0[1];
    const float h = c1[1];
    const int slices = ci[3];
    // Counts whole bands of 8 pixel rows: a height of 448 gives 56 bands, so 56 sprite packets per
    // channel and slice.
    const int bands = ci[1] / 8;

    copy_qw(vu, QW_REG_TAG, q_tex_tag);
    copy_qw(vu, QW_SPRITES_A, q_sprite_tag);
    copy_qw(vu, QW_SPRITES_B, q_sprite_tag);
    copy_qw(vu, QW_COPY_TAG, q_copy_tag);
    bool second = false;
    for (int i = 0; i < slices; i++) {
        // Selects the slice's part of the source. The sprite positions below do not depend on `i`,
        // so each slice is built in the same 64-pixel-wide area of the work buffer.
        copy_qw(vu, QW_REG_TAG + 1, 44 + i);
        for (int k = 0; k < 3; k++) {
            // TEX2 must follow TEX0 in the packet: it replaces the CLUT fields that the TEX0 write
            // has just set to zero.
            copy_qw(vu, QW_REG_TAG + 2, 60 + k);
            copy_qw(vu, QW_REG_TAG + 3, 54 + k);
            copy_qw(vu, QW_REG_TAG + 4, 57 + k);
            VuXgkick(QW_REG_TAG);
            const u_int table = 6 + 12 * k;
            for (int b = 0; b < bands; b++) {
                // Alternating the two buffers keeps the packet being filled apart from the one
                // last kicked, which VU1 may still be sending while the program runs on.
                const u_int tag = second ? QW_SPRITES_A : QW_SPRITES_B;
                second = !second;
                u_int q = tag + 1;
                for (int j = 0; j < 8; j++) {
                    const float tu = 16.0f * j, tv = 16.0f * b;
                    const float px = x0 + 8.0f * j, py = y0 + 8.0f * b;
                    for (int r = 0; r < 3; r++) {
                        const float* uv0 = VuQwF(vu, table + 4 * r + 0);
                        const float* xy0 = VuQwF(vu, table + 4 * r + 1);
                        const float* uv1 = VuQwF(vu, table + 4 * r + 2);
                        const float* xy1 = VuQwF(vu, table + 4 * r + 3);
                        for (int moved = 0; moved < 2; moved++) {
                            const float du = moved ? uvdiff[1] : 0, dy = moved ? xydiff[1] : 0;
                            put_uv(vu, q++, tu + uv0[0], tv + uv0[1] + du);
                            put_xyz(vu, q++, px + xy0[0], py + xy0[1] + dy);
                            put_uv(vu, q++, tu + uv1[0], tv + uv1[1] + du);
                            put_xyz(vu, q++, px + xy1[0], py + xy1[1] + dy);
                        }
                    }
                }
                VuXgkick(tag);
            }
        }
        // The finished slice goes to its own column: with a width of 640, `x0` is 1727.5 and slice
        // 1 starts at 1791.5. This must happen before the next slice overwrites the work buffer.
        const float sx = x0 + 64.0f * i;
        put_uv(vu, QW_COPY_TAG + 1, 0, 0);
        put_xyz(vu, QW_COPY_TAG + 2, sx, y0);
        put_uv(vu, QW_COPY_TAG + 3, 64, h);
        put_xyz(vu, QW_COPY_TAG + 4, sx + 64, y0 + h);
        VuXgkick(QW_COPY_TAG);
    }
    return 0;
}

const VuProgram COLOR_PROGRAM = {MPG_CODE_COLOR0, "Color", ColorRun, COLOR_INSTRS};

// The pairs here are register first, then data, the reverse of the order in `Color0Block`. FLUSHA
// holds the writes back until VU1 and its transfers have finished, so registers do not change
// under sprites still being drawn.
void add_direct_ad(sceVif1Packet* pk, const u_long (*regs)[2], int n) {
    sceVif1PkCnt(pk, 0);
    sceVif1PkAddCode(pk, VIF_CODE_FLUSHA);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, 0, 0, GIF_PACKED, 1), GIF_REG_AD));
    for (int i = 0; i < n; i++) sceVif1PkAddGsAD(pk, static_cast<u_int>(regs[i][0]), regs[i][1]);
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
}

}  // namespace

void zuGraphicColor0Init() {
    block_init(d.block);
    MpgLoadChainBuild(d.mpg_load, &COLOR_PROGRAM);
}

const u_long128* zuGraphicColor0MpgLoad() { return d.mpg_load; }

int zuGraphicColor0MakePacket(sceVif1Packet* pk, const zuGraphicColor0Param* param) {
    const int w = param->w, h = param->h;
    const int slices = w / 64;
    // A width of 640 gives 10 slices and is accepted; 704 gives 11 and is refused, as is a width
    // below 64, which gives none. Refusing here leaves both the packet and the block untouched.
    if (slices > COLOR0_MAX_SLICES || slices <= 0 || h <= 0) return 0;
    // The added one doubles the texture height, because the 8-bit view has two texel rows for each
    // pixel row.
    const int th = Exponent(static_cast<u_int>(h)) + 1;

    Color0Block& b = d.block;
    // The sprites are centred on 2048 and moved back half a pixel, while the context 2 offset set
    // below has no half.
    b.const_0[0] = (2048.0f - w / 2) - 0.5f;
    b.const_0[1] = (2048.0f - h / 2) - 0.5f;
    b.const_1[1] = static_cast<float>(h);
    // A slice begins one GS page, 2048 words, after the last; TEX0 counts in 64-word blocks, so
    // slice 1 lies 32 blocks further on. The buffer width is `w / 32` because the 8-bit view is
    // twice as wide.
    for (int i = 0; i < slices; i++)
        b.tex0_2[i][0] = static_cast<u_long>((param->src_fba + i * 2048) / 64) | static_cast<u_long>(w / 32) << 14 |
                         static_cast<u_long>(PSMT8) << 20 | u_long{7} << 26 | static_cast<u_long>(th) << 30;
    // CLUT load mode 5 reloads when the address differs from the remembered one. The setup list
    // loads the first CLUT with mode 3, which loads unconditionally and remembers it, so a stale
    // table at the same address is not reused.
    for (int k = 0; k < 3; k++) {
        b.rgba[k][0] = param->sub[k].rgbaq;
        b.tex2_2[k][0] = static_cast<u_long>(PSMT8) << 20 | static_cast<u_long>(param->sub[k].cba / 64) << 37 |
                         u_long{5} << 61;
    }
    b.const_i[1] = h;
    b.const_i[3] = slices;

    // An alpha test that never passes, with frame-only writing on failure, draws colour and leaves
    // depth alone. The list does not set the context 1 offset or scissor, so those already in
    // force must suit the destination.
    const u_long setup[][2] = {
        {GS_FRAME_1, static_cast<u_long>(param->dst_fba / 2048) | static_cast<u_long>(w / 64) << 16},
        {GS_FRAME_2, static_cast<u_long>(param->tmp_fba / 2048) | u_long{3} << 16},
        {GS_XYOFFSET_2, static_cast<u_long>((2048 - w / 2) * 16) | static_cast<u_long>((2048 - h / 2) * 16) << 32},
        {GS_SCISSOR_2, static_cast<u_long>(w - 1) << 16 | static_cast<u_long>(h - 1) << 48},
        {GS_TEX0_1, static_cast<u_long>(param->tmp_fba / 64) | u_long{3} << 14 | u_long{8} << 26 |
                        static_cast<u_long>(th) << 30 | u_long{1} << 35},
        {GS_TEX1_1, 1},
        {GS_TEX1_2, 1},
        {GS_CLAMP_1, 5},
        {GS_CLAMP_2, 5},
        {GS_TEST_1, GsTestAlpha(GS_ATST_NEVER, 0, GS_AFAIL_FB_ONLY) | GsTestDepth(GS_ZTST_ALWAYS)},
        {GS_TEST_2, GsTestAlpha(GS_ATST_NEVER, 0, GS_AFAIL_FB_ONLY) | GsTestDepth(GS_ZTST_ALWAYS)},
        {GS_TEXFLUSH, 0},
        {GS_TEX2_2, static_cast<u_long>(PSMT8) << 20 | static_cast<u_long>(param->sub[0].cba / 64) << 37 |
                        u_long{3} << 61},
    };
    add_direct_ad(pk, setup, sizeof setup / sizeof setup[0]);

    MpgCallAndRun(pk, MPG_CODE_COLOR0, d.mpg_load, &b, sizeof b / 16);

    // TEST_1 alone is put back. The other registers from the setup list keep their values,
    // including FRAME_1, which points at the destination.
    const u_long restore[][2] = {{GS_TEST_1, GsTestAlpha(GS_ATST_GREATER) | GsTestDepth(GS_ZTST_GEQUAL)}};
    add_direct_ad(pk, restore, 1);
    return 1;
}
