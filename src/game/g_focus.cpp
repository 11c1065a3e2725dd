/*
 * Blurs the parts of the finished frame that lie beyond set depths. Each pixel's depth zone is
 * first written into the frame's alpha, then the frame is shrunk into temporary textures, blurred
 * by repeated shrinking and enlarging, and drawn back where the alpha selects it. The setters keep
 * four thresholds and blur strengths in order in one shared work, and gFocusExec turns them into a
 * packet. gFocusInit must run after the graphics buffers are set up, as it reads their size and
 * depth range.
 */
#include "src/game/g_focus.h"

#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/g_draw.h"
#include "src/sys/s_main.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/graph/zu_graphic.h"
#include "zu/libc/zu_libc.h"
#include "zu/scene/zu_scene.h"
#include "zu/vu0/zu_vu0.h"

namespace {

FOCUS_WORK focus_work;
sceVif1Packet focus_packet;

constexpr int SPR_SIZE = 0x4000;
constexpr u_int PRIM_FILL = 0x06;
constexpr u_int PRIM_COPY = 0x116;
constexpr u_int PRIM_COPY_2 = 0x116 | GS_PRIM_CTXT;
constexpr u_long TFX_MASK = 3ul << 35;
constexpr u_long TFX_DECAL = 1ul << 35;
constexpr u_long TFX_HIGHLIGHT2 = 3ul << 35;
constexpr u_long TCC = 1ul << 34;

// Colour drawn as it is (0x80 is 1.0), and a nearly transparent copy.
constexpr u_long RGBA_WHITE = GsRgbaValue(0x80, 0x80, 0x80, 0x80);
// With the HIGHLIGHT2 texture function the GS adds the vertex alpha to the colour, so a copy drawn
// with this value is raised by 1 in each channel.
constexpr u_long RGBA_WHITE_A1 = GsRgbaValue(0x80, 0x80, 0x80, 0x01);
// The zone alpha: depth compared, every pixel kept.
constexpr u_long TEST_ZONES =
    GsTestFields(false, GS_ATST_ALWAYS, 0, GS_AFAIL_KEEP, false, false, true, GS_ZTST_GEQUAL);
constexpr u_long TEST_COPY = GsTestAlpha(GS_ATST_ALWAYS) | GsTestDepth(GS_ZTST_ALWAYS);
// The blurred layers: only the frame's zones (alpha against a reference,
// with or without the destination alpha test) take a layer.
constexpr u_long TEST_LAYER_NEAR_1 =
    GsTestAlpha(GS_ATST_LEQUAL, 0x60) | GsTestDestAlpha(false) | GsTestDepth(GS_ZTST_ALWAYS);
constexpr u_long TEST_LAYER_NEAR_0 =
    GsTestAlpha(GS_ATST_LEQUAL, 0x40) | GsTestDestAlpha(false) | GsTestDepth(GS_ZTST_ALWAYS);
constexpr u_long TEST_LAYER_FAR_2 = GsTestAlpha(GS_ATST_GEQUAL, 0x81) | GsTestDepth(GS_ZTST_ALWAYS);
constexpr u_long TEST_LAYER_FAR_3 = GsTestAlpha(GS_ATST_GEQUAL, 0xA1) | GsTestDepth(GS_ZTST_ALWAYS);
constexpr u_long TEST_DEFAULT = GsTestAlpha(GS_ATST_GREATER) | GsTestDepth(GS_ZTST_GEQUAL);

FOCUS_WORK& f = focus_work;

sceVif1Packet* pk() { return &focus_packet; }
void ad(u_int reg, u_long v) { sceVif1PkAddGsAD(pk(), reg, v); }

u_int zmax() { return zuGraphicBufferZmax(); }

// A threshold of 1 or below, or of zmax and above, switches its level off. Levels 1 and 2 also
// need a gap to their outer neighbour: with both at 5000, level 1 has no pixels of its own and
// only level 0 is drawn.
bool active(int s) {
    if (!(1 < f.zbuf[s] && static_cast<u_int>(f.zbuf[s]) < zmax())) return false;
    if (s == 1) return f.zbuf[0] < f.zbuf[1];
    if (s == 2) return f.zbuf[2] < f.zbuf[3];
    return true;
}

// The video mode's frame, Z buffer and draw area (the whole frame buffer).
u_long frame_reg(u_int fbmsk) {
    // Bits set in fbmsk are protected from writing: 0x00FFFFFF lets only alpha through, 0xFF000000
    // only colour.
    return zuGraphicDrawPageAddress() / 2048 | static_cast<u_long>(f.w / 64) << 16 |
           static_cast<u_long>(zuGraphicBufferPsm() & 0x3f) << 24 | static_cast<u_long>(fbmsk) << 32;
}
u_long zbuf_reg(int masked) {
    return zuGraphicZBufferAddress() / 2048 | static_cast<u_long>(zuGraphicBufferZpsm() & 0xf) << 24 |
           static_cast<u_long>(masked) << 32;
}
u_long frame_tex0() {
    // TCC takes alpha from the texture, so the zones written by zone_alpha travel into the
    // shrunken copies along with the colour.
    return zuGraphicDrawPageAddress() / 64 | static_cast<u_long>(f.w / 64) << 14 |
           static_cast<u_long>(zuGraphicBufferPsm() & 0x3f) << 20 |
           static_cast<u_long>(Exponent(static_cast<u_int>(f.w))) << 26 |
           static_cast<u_long>(Exponent(static_cast<u_int>(f.h))) << 30 | TCC | TFX_DECAL;
}
u_long screen_xyoffset() {
    return static_cast<u_long>((2048 - f.w / 2) * 16) | static_cast<u_long>((2048 - f.h / 2) * 16) << 32;
}
u_long tfx(u_long tex0, u_long fn) { return (tex0 & ~TFX_MASK) | fn; }

// Sprites `c` pixels wide across a target of a x b, their u advancing by du
// per column from u0 and v running from v0 to v1.
void copy_in_columns(int a, int b, int c, int u0, int du, int v0, int v1, u_int prim) {
    int x1 = gDrawCoverX1(a);
    int u = u0;
    // Positions and texels are in sixteenths. With c 16 and du -0x200, each 16 pixel column takes
    // 32 texels, halving the picture while u runs from right to left.
    for (int x = gDrawCoverX0(a); x < x1; x += c * 16, u += du) {
        gDrawSprListNeed(pk(), 5, prim);
        ad(GS_UV, gDrawRegUV(u, v0));
        ad(GS_XYZ2, gDrawRegXYZ(x, gDrawCoverX0(b)));
        ad(GS_UV, gDrawRegUV(u + du, v1));
        ad(GS_XYZ2, gDrawRegXYZ(x + c * 16, gDrawCoverX1(b)));
    }
}

void target(int ctx, u_int no) {
    ad(ctx == 1 ? GS_FRAME_1 : GS_FRAME_2, TexRegFRAME(no));
    ad(ctx == 1 ? GS_SCISSOR_1 : GS_SCISSOR_2, TexRegSCISSOR(no));
    ad(ctx == 1 ? GS_XYOFFSET_1 : GS_XYOFFSET_2, TexRegXYOFFSET(no, 0, 0));
}

// Fills from the highest threshold down, each sprite passing where its z is not below the stored
// one, so a pixel ends with the lowest zone that holds it. The alphas are 0x40, 0x60, 0x80, 0xA0
// and 0xC0 for s 0 to 4. Pixels between thresholds 1 and 2 get 0x80, which no layer test accepts.
// Z is compared but not written.
void zone_alpha() {
    ad(GS_ZBUF_1, zbuf_reg(1));
    ad(GS_ZBUF_2, zbuf_reg(1));
    // A set FBA would force the top alpha bit on and turn 0x40 into 0xC0, which the destination
    // alpha test of the layers would then reject.
    ad(GS_FBA_1, 0);
    ad(GS_FBA_2, 0);
    ad(GS_FRAME_1, frame_reg(0x00FFFFFF));
    ad(GS_XYOFFSET_1, screen_xyoffset());
    ad(GS_SCISSOR_1, gDrawRegScissor(0, f.w - 1, 0, f.h - 1));
    ad(GS_TEST_1, TEST_ZONES);
    ad(GS_TEX1_1, 1);
    ad(GS_PRIM, PRIM_FILL);
    for (int s = 4; s >= 0; s--) {
        if (s < 4 && !active(s)) continue;
        u_int z = s == 4 ? zmax() : static_cast<u_int>(f.zbuf[s]);
        ad(GS_RGBAQ, GsRgbaValue(0, 0, 0, static_cast<u_int>(0x40 + 32 * s)));
        for (int x = gDrawCoverX0(f.w); x < gDrawCoverX1(f.w); x += 64 * 16) {
            gDrawSprListNeed(pk(), 3, 0);
            ad(GS_XYZ2, gDrawRegXYZ(x, gDrawCoverX0(f.h), z));
            ad(GS_XYZ2, gDrawRegXYZ(x + 64 * 16, gDrawCoverX1(f.h), z));
        }
    }
}

void build_type0() {
    int W = f.w, H = f.h, W2 = W / 2, H2 = H / 2, W4 = W2 / 2, H4 = H2 / 2;
    bool a[G_FOCUS_LEVELS];
    bool any = false;
    for (int s = 0; s < G_FOCUS_LEVELS; s++) any |= a[s] = active(s);
    if (!any) return;

    bool third = f.swaps[1] + 1 < f.swaps[0];
    u_int tmp0 = TexTmpAlloc(W2, H2, TEX_TMP_MODE_OWNER, TEX_PSMCT32);
    u_int tmp1 = TexTmpAlloc(W4, H4, TEX_TMP_MODE_OWNER, TEX_PSMCT32);
    u_int tmp2 = third ? TexTmpAlloc(W2, H2, TEX_TMP_MODE_OWNER, TEX_PSMCT32) : 0;
    bool ok = true;
    const u_int tmps[3] = {tmp0, tmp1, tmp2};
    // All textures are locked before any drawing is queued. A failure skips the drawing but still
    // reaches the release loop at the end.
    for (int i = 0; i < 3 && ok; i++) {
        if (i == 2 && !third) break;
        if (!tmps[i] || TexTmpLock2(tmps[i], 1)) {
            zulibc::printf("tmp%d failed\n", i);
            ok = false;
        }
    }
    if (ok) {
        SprPkInit(1, 1, pk(), static_cast<u_long128*>(EePtr(EE_SCRATCHPAD)), SPR_SIZE, nullptr, SPR_SIZE);
        gDrawSprListOpen(pk(), PRIM_FILL);
        zone_alpha();

        // The frame at half size, turned by 180 degrees.
        ad(GS_TEST_1, TEST_COPY);
        ad(GS_TEST_2, TEST_COPY);
        ad(GS_TEX1_1, 0x61);
        ad(GS_TEX1_2, 0x61);
        ad(GS_PRIM, PRIM_COPY);
        ad(GS_RGBAQ, RGBA_WHITE);
        ad(GS_TEXFLUSH, 0);
        target(1, tmp0);
        ad(GS_TEX0_1, frame_tex0());
        ad(GS_CLAMP_1, gDrawRegClampTo(0, W - 1, 0, H - 1));
        copy_in_columns(W2, H2, 16, W * 16, -0x200, H * 16, 0, PRIM_COPY);

        // Each round trip shrinks tmp0 into tmp1 through context 2 and enlarges it back through
        // context 1. Both copies turn the picture by 180 degrees, so tmp0 keeps its orientation. A
        // swaps[1] of 3 gives two trips.
        if ((a[1] || a[2]) && f.swaps[1] >= 2) {
            target(2, tmp1);
            ad(GS_TEX0_2, tfx(TexRegTEX0(tmp0), TFX_HIGHLIGHT2));
            ad(GS_CLAMP_2, gDrawRegClampTo(0, W2 - 1, 0, H2 - 1));
            ad(GS_TEX0_1, TexRegTEX0(tmp1));
            ad(GS_CLAMP_1, gDrawRegClampTo(0, W4 - 1, 0, H4 - 1));
            for (int i = 0; i < f.swaps[1] - 1; i++) {
                ad(GS_TEXFLUSH, 0);
                ad(GS_RGBAQ, RGBA_WHITE_A1);
                ad(GS_PRIM, PRIM_COPY_2);
                copy_in_columns(W4, H4, 16, W2 * 16, -0x200, H2 * 16, 0, PRIM_COPY_2);
                ad(GS_TEXFLUSH, 0);
                ad(GS_RGBAQ, RGBA_WHITE);
                ad(GS_PRIM, PRIM_COPY);
                copy_in_columns(W2, H2, 64, W4 * 16, -0x200, H4 * 16, 0, PRIM_COPY);
            }
        }
        // The outer levels use a quarter size copy. Made from the turned tmp0 and turned again, it
        // stands upright.
        if (a[0] || a[3]) {
            ad(GS_TEXFLUSH, 0);
            ad(GS_RGBAQ, RGBA_WHITE);
            ad(GS_PRIM, PRIM_COPY);
            target(1, tmp1);
            ad(GS_TEX0_1, TexRegTEX0(tmp0));
            ad(GS_CLAMP_1, gDrawRegClampTo(0, W2 - 1, 0, H2 - 1));
            copy_in_columns(W4, H4, 16, W2 * 16, -0x200, H2 * 16, 0, PRIM_COPY);
            // Extra blur for the outer levels goes through tmp2, because tmp0 is still needed for
            // levels 1 and 2. Swaps of 4 and 1 give two more trips.
            if (third) {
                target(2, tmp2);
                ad(GS_TEX0_2, tfx(TexRegTEX0(tmp1), TFX_HIGHLIGHT2));
                ad(GS_CLAMP_2, gDrawRegClampTo(0, W4 - 1, 0, H4 - 1));
                ad(GS_TEX0_1, TexRegTEX0(tmp2));
                for (int i = 0; i < f.swaps[0] - f.swaps[1] - 1; i++) {
                    ad(GS_TEXFLUSH, 0);
                    ad(GS_RGBAQ, RGBA_WHITE_A1);
                    ad(GS_PRIM, PRIM_COPY_2);
                    copy_in_columns(W2, H2, 64, W4 * 16, -0x200, H4 * 16, 0, PRIM_COPY_2);
                    ad(GS_TEXFLUSH, 0);
                    ad(GS_RGBAQ, RGBA_WHITE);
                    ad(GS_PRIM, PRIM_COPY);
                    copy_in_columns(W4, H4, 16, W2 * 16, -0x200, H2 * 16, 0, PRIM_COPY);
                }
            }
        }

        // The blurred copies over the frame, judged by their zone alpha.
        ad(GS_TEXFLUSH, 0);
        ad(GS_RGBAQ, RGBA_WHITE);
        ad(GS_PRIM, PRIM_COPY);
        // Alpha is protected so that drawing one layer does not change the zones the next one is
        // tested against.
        ad(GS_FRAME_1, frame_reg(0xFF000000));
        ad(GS_SCISSOR_1, gDrawRegScissor(0, W - 1, 0, H - 1));
        ad(GS_XYOFFSET_1, screen_xyoffset());
        struct Layer {
            int level;
            u_long test;
        };
        // The inner level comes before the outer one on each side, since its test also accepts the
        // outer zone: alpha 0x40 passes both near tests, and the stronger blur has to be drawn
        // last.
        const Layer layers[4] = {
            {1, TEST_LAYER_NEAR_1}, {0, TEST_LAYER_NEAR_0}, {2, TEST_LAYER_FAR_2}, {3, TEST_LAYER_FAR_3}};
        for (const Layer& l : layers) {
            if (!a[l.level]) continue;
            bool half = l.level == 1 || l.level == 2;
            ad(GS_TEST_1, l.test);
            ad(GS_TEX0_1, TexRegTEX0(half ? tmp0 : tmp1));
            if (half) {
                ad(GS_CLAMP_1, gDrawRegClampTo(0, W2 - 1, 0, H2 - 1));
                // The half size copy is upside down, so u and v run backwards here; the quarter
                // size one below is read forwards.
                copy_in_columns(W, H, 64, W2 * 16, -0x200, H2 * 16, 0, PRIM_COPY);
            } else {
                ad(GS_CLAMP_1, gDrawRegClampTo(0, W4 - 1, 0, H4 - 1));
                copy_in_columns(W, H, 64, 0, 0x100, 0, H4 * 16, PRIM_COPY);
            }
        }
        ad(GS_FRAME_1, frame_reg(0));
        ad(GS_FRAME_2, frame_reg(0));
        ad(GS_ZBUF_1, zbuf_reg(0));
        ad(GS_ZBUF_2, zbuf_reg(0));
        ad(GS_TEST_1, TEST_DEFAULT);
        ad(GS_TEST_2, TEST_DEFAULT);
        gDrawSprListClose(pk());
        SprPkExec();
    }
    for (u_int no : {tmp2, tmp1, tmp0}) {
        if (!no) continue;
        TexTmpUnlock(no);
        TexTmpFree(no);
    }
}

void view_to_z() {
    if (!zu_scene_global_work.current) return;   // no projection to convert with
    u_int zm = zmax();
    for (int i = 0; i < G_FOCUS_LEVELS; i++) {
        zuFVec p{0.0f, 0.0f, f.view[i], 1.0f}, out;
        zuVu0RotTransPers(&out, zuGetViewScreenMatrix(), &p);
        int z = static_cast<int>(out.z);
        // Depths at either end of the range become exactly 1 or zmax, the values active() treats
        // as off.
        if (z < 9) z = 1;
        if (static_cast<u_int>(z) > zm - 8) z = static_cast<int>(zm);
        f.zbuf[i] = z;
    }
}

bool level_ok(int level, const char* who) {
    if (static_cast<u_int>(level) < G_FOCUS_LEVELS) return true;
    zulibc::printf("%s: illegal level %d.\n", who, level);
    return false;
}

}  // namespace

void gFocusInit() {
    std::memset(static_cast<void*>(&focus_work), 0, sizeof focus_work);
    gFocusReset();
    f.w = zuGraphicBufferW();
    f.h = zuGraphicBufferH();
    f.tw = 640;
    f.th = 448;
}

void gFocusQuit() {}

void gFocusReset() {
    f.mode = G_FOCUS_OFF;
    f.type = 0;
    gSetFocusSwaps(0, 2);
    gSetFocusSwaps(1, 1);
    gSetFocusSwaps(2, 1);
    gSetFocusSwaps(3, 2);
    int zm = static_cast<int>(zmax());
    const int z[G_FOCUS_LEVELS] = {1, 1, zm, zm};
    const float v[G_FOCUS_LEVELS] = {500000.0f, 500000.0f, 0.4999999f, 0.4999999f};
    std::memcpy(f.zbuf, z, sizeof z);
    std::memcpy(f.view, v, sizeof v);
}

void gSetFocusMode(int mode) { f.mode = mode; }
void gSetFocusType(int type) { f.type = type; }

void gSetFocusSwaps(int level, int n) {
    // A level outside 0..3 would write past the table: it is ignored.
    if (static_cast<u_int>(level) >= G_FOCUS_LEVELS) return;
    // The least counts are 2, 1, 1 and 2 for levels 0 to 3. Outer levels stay strictly above their
    // inner neighbour: setting level 1 to 3 while level 0 is 2 raises level 0 to 4.
    int least = level <= 1 ? 2 - level : level - 1;
    if (n < least) n = least;
    int* s = f.swaps;
    s[level] = n;
    if (level <= 1) {
        for (int i = level - 1; i >= 0; i--)
            if (s[i] <= s[i + 1]) s[i] = s[i + 1] + 1;
        for (int i = level + 1; i <= 1; i++)
            if (s[i] >= s[i - 1]) s[i] = s[i - 1] - 1;
    } else {
        for (int i = level - 1; i >= 2; i--)
            if (s[i] >= s[i + 1]) s[i] = s[i + 1] - 1;
        for (int i = level + 1; i <= 3; i++)
            if (s[i] <= s[i - 1]) s[i] = s[i - 1] + 1;
    }
}

// Keeps the thresholds from falling with the level by dragging the others along: 100, 200, 300,
// 400 with level 1 set to 350 becomes 100, 350, 350, 400.
void gFocusSetByZ(int level, int z) {
    if (!level_ok(level, "gFocusSetByZ")) return;
    f.zbuf[level] = z;
    for (int i = 0; i < level; i++)
        if (z < f.zbuf[i]) f.zbuf[i] = z;
    for (int i = level + 1; i < G_FOCUS_LEVELS; i++)
        if (f.zbuf[i] < z) f.zbuf[i] = z;
}

// Views are ordered the other way from z, largest at level 0. They take effect only in
// G_FOCUS_BY_VIEW.
void gFocusSetByView(int level, float view) {
    if (!level_ok(level, "gFocusSetByView")) return;
    f.view[level] = view;
    for (int i = 0; i < level; i++)
        if (f.view[i] < view) f.view[i] = view;
    for (int i = level + 1; i < G_FOCUS_LEVELS; i++)
        if (view < f.view[i]) f.view[i] = view;
}

// The view mode converts first because build_type0 reads only zbuf; this overwrites thresholds set
// by gFocusSetByZ.
void gFocusExec() {
    int mode = NoWaitEnabled() ? G_FOCUS_OFF : f.mode;
    if (mode == G_FOCUS_BY_VIEW) view_to_z();
    if (mode == G_FOCUS_BY_Z || mode == G_FOCUS_BY_VIEW) build_type0();
}

const FOCUS_WORK* gFocusGetWork() { return &focus_work; }
