/*
 * Sets the GS up for one of nine video modes and ends each frame by building a GIF packet and
 * queueing it with a display switch. The packet copies the draw buffer into the display buffer,
 * restores the draw environment and clears for the next frame. One GraphicWork holds the state;
 * zuGraphicSetMode only asks for a mode once one is running, and the next swap applies it through
 * mode_set. The swap publishes a target vsync count that display_switch checks before writing the
 * display registers, and clearing vsync_wait there lets the next swap go on. The system functions
 * must be set before zuGraphicInit, and the init must run before the getters that read the mode
 * row.
 */
#include "zu/graph/zu_graphic.h"

#include <bit>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_timer.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_lib.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_sync.h"
#include "platform/gs/gs_values.h"
#include "zu/scene/zu_scene.h"

namespace {

constexpr int SCHEME_DOUBLE = 0;
constexpr int SCHEME_FSAA = 1;
constexpr u_int PSMCT16 = 0x02;
constexpr u_int PSMCT16S = 0x0a;
constexpr int OMODE_480P = 0x50;
// Sprite 6, texture 0x10, blending 0x40 and UV coordinates 0x100 add up to 0x156.
constexpr u_long PRIM_SPRITE_TEX_BLEND_UV = 0x156;

constexpr float ASPECT = std::bit_cast<float>(0x3F6EEEECu);   // 0.93333

// Every mode draws 640 x 448 in PSMCT32 and copies into a display buffer.
constexpr zuGraphicModeInfo row(u_char interlace, u_char ffmode, u_char omode, short disp_h, short disp_psm,
                                short zpsm, short zbits, short ztest) {
    zuGraphicModeInfo m{};
    m.interlace = interlace;
    m.half = 0;
    m.ffmode = ffmode;
    m.omode = omode;
    m.hoge = 2;
    m.draw_w = 640;
    m.draw_h = 448;
    m.draw_psm = 0;
    m.disp_w = 640;
    m.disp_h = disp_h;
    m.disp_psm = disp_psm;
    m.zpsm = zpsm;
    m.zbits = zbits;
    m.ztest = ztest;
    // Addresses count 32-bit words. The draw buffer takes 640 * 448 = 0x46000 words, so the
    // display buffer starts right behind it. A 16-bit display buffer of 640 x 512 takes 0x28000
    // more and ends exactly at zba, 0x6E000. The rows with display format 1 need more than that
    // and run into the Z area; they carry ztest 0, which masks Z writes.
    m.fba[0] = 0;
    m.fba[1] = 0x46000;
    m.zba = 0x6E000;
    m.aspect_ratio = ASPECT;
    return m;
}

// The index is the mode number, and saved options hold such numbers, so the order of the rows must
// stay. Each group of three shares its video signal: 0 to 2 NTSC, 3 to 5 PAL, 6 to 8 480p.
constexpr zuGraphicModeInfo graphic_mode_info_list[ZU_GRAPHIC_MODE_MAX] = {
    row(1, 0, 2, 448, 0x0A, 0x3A, 16, 2),    row(1, 0, 2, 448, 0x0A, 0x31, 24, 2),
    row(1, 0, 2, 448, 0x01, 0x3A, 16, 0),    row(1, 0, 3, 512, 0x0A, 0x3A, 16, 2),
    row(1, 0, 3, 512, 0x0A, 0x31, 24, 2),    row(1, 0, 3, 512, 0x01, 0x3A, 16, 0),
    row(0, 1, 0x50, 448, 0x0A, 0x3A, 16, 2), row(0, 1, 0x50, 448, 0x0A, 0x31, 24, 2),
    row(0, 1, 0x50, 448, 0x01, 0x3A, 16, 0),
};

// DMA reads this block in place through a REF tag, which needs quadword alignment.
struct alignas(16) DrawEnvPrim {
    u_long128 q[ZU_GRAPHIC_DRAW_ENV_QWC];
};

struct GraphicWork {
    sceGsDispEnv disp_envs[2];
    DrawEnvPrim draw_env_prims[2];
    u_char clear_color[4];
    short disp_mask_count;   // while 2 or more the display is off at the next swaps
    short clear_zbuf;
    int mode, next_mode;
    // Null from zuGraphicInit until the first mode_set; that null is what makes the first
    // zuGraphicSetMode act at once.
    const zuGraphicModeInfo* mode_info;
    // Timer 0 at the moment of the swap. display_switch restarts the timer, so this is the time
    // from the last switch to this swap.
    u_int frame_load_count;
    u_int frame;
    // Index of the draw environment in use; the display environment shown is the other one. It
    // stays 0 unless the scheme is SCHEME_DOUBLE.
    u_char page;
    u_char ipf;
    u_char sync_mode;
    u_char clear_flag;
    u_int prev_vsync_count;
    u_short draw_x0, draw_y0, draw_x1, draw_y1, disp_x0, disp_y0, disp_x1, disp_y1;
    u_char draw_tw, draw_th, disp_tw, disp_th;
    u_short display_dx_default, display_dy_default;
    u_char adjust_changed;
    signed char adjust_dx, adjust_dy;
    u_long xyoffset_orig, xyoffset, scissor;
};

GraphicWork graphic_work;

// The task channels the frame's copy and swap packets go to.
constexpr int TASK_CHANNEL_VIF1 = 1;
constexpr int TASK_CHANNEL_GIF = 2;
constexpr int TASK_CHANNEL_VSYNC = 10;

// The system's functions, kept across soft resets.
const zuGraphicSystemFuncs* sys_funcs;

const zuGraphicSystemFuncs& sys() {
    if (!sys_funcs) EeHalt("zuGraphic: the system has not handed over its functions (zuGraphicSetSystemFuncs)");
    return *sys_funcs;
}

// Kept across soft resets: the screen-mode choice is restored by the next init.
int start_mode = 1;
// Set by the swap and cleared by display_switch, which can run in the blank interrupt; without
// volatile the loop in zuGraphicWaitVSync could spin on a stale value.
volatile int vsync_wait;
// When set, display_switch may finish only inside the vertical blank.
int vsync_flag;
u_int target_vsync_count;
int dither_phase;
constexpr u_long dimx_table[2] = {0x6071243571603524ull, 0x2435607135247160ull};

GraphicWork& w = graphic_work;
// Dereferences mode_info without a check, so a mode must have been set first.
const zuGraphicModeInfo& info() { return *w.mode_info; }

u_long xyz(u_long x, u_long y, u_long z) { return (x & 0xffff) | (y & 0xffff) << 16 | z << 32; }
u_long uv(u_long u, u_long v) { return (u & 0x3fff) | (v & 0x3fff) << 16; }
u_long rgbaq(u_long r, u_long g, u_long b, u_long a) { return r | g << 8 | b << 16 | a << 24; }
// FRAME counts its base in pages of 2048 words and its width in units of 64 pixels: address
// 0x46000 gives 140 and width 640 gives 10.
u_long frame_value(u_int fba, int width, int psm, u_int mask) {
    return fba / 2048 | static_cast<u_long>(width / 64) << 16 | static_cast<u_long>(psm & 0x3f) << 24 |
           static_cast<u_long>(mask) << 32;
}
// TEX0 counts its base in blocks of 64 words, not in pages as FRAME does. The fields are widened
// before shifting because th, at bit 30, already crosses the 32-bit boundary.
u_long tex0_value(u_int addr, int width, int psm, int tw, int th, int tcc, int tfx) {
    return addr / 64 | static_cast<u_long>(width / 64) << 14 | static_cast<u_long>(psm & 0x3f) << 20 |
           static_cast<u_long>(tw) << 26 | static_cast<u_long>(th) << 30 | static_cast<u_long>(tcc & 1) << 34 |
           static_cast<u_long>(tfx & 3) << 35;
}
// Centres the picture on 2048 in the primitive coordinate space, in sixteenths of a pixel: width
// 640 gives (2048 - 320) * 16 = 27648.
u_long xyoffset_value(int width, int height) {
    return static_cast<u_long>(2048 - width / 2) * 16 | (static_cast<u_long>(2048 - height / 2) * 16) << 32;
}
// The bounds are inclusive, hence the minus one: 640 x 448 ends at 639 and 447. The upper left
// corner stays 0.
u_long scissor_value(int width, int height) {
    return static_cast<u_long>(width - 1) << 16 | static_cast<u_long>(height - 1) << 48;
}

void build_draw_env(DrawEnvPrim* prim, u_int fba, const zuGraphicModeInfo& m) {
    u_long128* q = prim->q;
    int i = 0;
    // The tag announces 13 registers: three common ones and five for each of the two contexts.
    // With the tag itself that makes ZU_GRAPHIC_DRAW_ENV_QWC, 14, so a register added here must
    // change both counts.
    q[i++] = PkGifTag(GifTagLo(13, 1, 0, 0, GIF_PACKED, 1), GIF_REG_AD);
    auto ad = [&](u_int reg, u_long v) { q[i++] = PkGifTag(v, reg); };
    ad(GS_PRMODECONT, 1);
    ad(GS_COLCLAMP, 1);
    ad(GS_DTHE, (m.draw_psm & 2) ? 1 : 0);
    u_long frame = fba / 2048 | static_cast<u_long>(m.draw_w / 64) << 16 | static_cast<u_long>(m.draw_psm & 15) << 24;
    // A mode with ztest 0 sets bit 32, the Z write mask, so drawing leaves the memory at zba
    // alone.
    u_long zbuf = m.zba / 2048 | static_cast<u_long>(m.zpsm & 15) << 24 | (m.ztest == 0 ? u_long{1} << 32 : 0);
    u_long test = 0x10000 | static_cast<u_long>(m.ztest & 3) << 17;
    // Context 2 registers directly follow their context 1 twins, so adding ctx selects them. The
    // order matters: it puts the two XYOFFSET values at q[6] and q[11], where the swap overwrites
    // them.
    for (int ctx = 0; ctx < 2; ctx++) {
        ad(GS_FRAME_1 + ctx, frame);
        ad(GS_ZBUF_1 + ctx, zbuf);
        ad(GS_XYOFFSET_1 + ctx, xyoffset_value(m.draw_w, m.draw_h));
        ad(GS_SCISSOR_1 + ctx, scissor_value(m.draw_w, m.draw_h));
        ad(GS_TEST_1 + ctx, test);
    }
}

// Whether a mode change must blank the display for one swap.
int transition_check(const zuGraphicModeInfo* from, const zuGraphicModeInfo& to) {
    // Only the first mode, or a change between interlaced and progressive output, blanks the
    // picture; going from mode 0 to mode 3 does not.
    if (!from || from->interlace != to.interlace) return 1;
    return 0;
}

void mode_set() {
    const zuGraphicModeInfo& m = graphic_mode_info_list[w.next_mode];
    const zuGraphicModeInfo* old = w.mode_info;
    // The video output is reset only if the signal itself changes. Modes 0 and 1 differ just in
    // their Z format, so switching between them skips the reset.
    if (!old || old->interlace != m.interlace || old->ffmode != m.ffmode || old->omode != m.omode) {
        sceGsResetGraph(0, m.interlace, m.omode, m.ffmode);
        sys().vsync_callback_reset();
    }
    // Screen edges in whole pixels around 2048: 640 wide runs from 1728 to 2368.
    w.draw_x0 = static_cast<u_short>(2048 - m.draw_w / 2);
    w.draw_x1 = static_cast<u_short>(2048 + m.draw_w / 2);
    w.draw_y0 = static_cast<u_short>(2048 - m.draw_h / 2);
    w.draw_y1 = static_cast<u_short>(2048 + m.draw_h / 2);
    w.disp_x0 = static_cast<u_short>(2048 - m.disp_w / 2);
    w.disp_x1 = static_cast<u_short>(2048 + m.disp_w / 2);
    w.disp_y0 = static_cast<u_short>(2048 - m.disp_h / 2);
    w.disp_y1 = static_cast<u_short>(2048 + m.disp_h / 2);
    w.mode = w.next_mode;
    // Must come after the comparison with the old row; from here on info() gives the new mode.
    w.mode_info = &m;
    // Texture sizes are powers of two, so the exponent is rounded up: 640 gives 10 (1024 texels)
    // and 448 gives 9 (512).
    w.draw_tw = static_cast<u_char>(sys().exponent(static_cast<u_int>(m.draw_w)));
    w.draw_th = static_cast<u_char>(sys().exponent(static_cast<u_int>(m.draw_h)));
    w.disp_tw = static_cast<u_char>(sys().exponent(static_cast<u_int>(m.disp_w)));
    w.disp_th = static_cast<u_char>(sys().exponent(static_cast<u_int>(m.disp_h)));

    build_draw_env(&w.draw_env_prims[0], m.fba[0], m);
    build_draw_env(&w.draw_env_prims[1], m.hoge == SCHEME_DOUBLE ? m.fba[1] : m.fba[0], m);

    for (int p = 0; p < 2; p++) {
        sceGsSetDefDispEnv(&w.disp_envs[p], m.disp_psm, m.disp_w, m.disp_h, 0, 0);
        // With SCHEME_DOUBLE each environment shows its own buffer; otherwise both show fba[1],
        // the target of the copy. Only the 9-bit base field of DISPFB is replaced.
        u_int shown = p == 0 && m.hoge == SCHEME_DOUBLE ? m.fba[0] : m.fba[1];
        w.disp_envs[p].dispfb = (w.disp_envs[p].dispfb & ~u_long{0x1ff}) | (shown / 2048);
    }
    // The unadjusted position. Each swap adds the screen adjustment to these defaults, so
    // adjustments do not pile up from frame to frame.
    w.display_dx_default = static_cast<u_short>(w.disp_envs[0].display & 0xfff);
    w.display_dy_default = static_cast<u_short>((w.disp_envs[0].display >> 12) & 0x7ff);

    w.xyoffset_orig = w.xyoffset = xyoffset_value(m.draw_w, m.draw_h);
    w.scissor = scissor_value(m.draw_w, m.draw_h);
    // Only a scene context that exists learns the screen size (tests bring
    // the display up without one).
    if (zu_scene_global_work.current) zuSetCrtSize(m.draw_w, m.draw_h);
    if (m.hoge != SCHEME_DOUBLE) w.page = 0;
}

// The draw buffer copied into the display buffer, blended over the previous
// picture by the fake-blur rate.
void add_copy_packet(sceGifPacket* pk) {
    const zuGraphicModeInfo& m = info();
    sceGifPkCnt(pk, 0, 0, 0);
    // The loop count starts at 0 and is filled in when the tag is closed, so registers can be
    // added freely in between.
    sceGifPkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, 1, PRIM_SPRITE_TEX_BLEND_UV, GIF_PACKED, 1), GIF_REG_AD));
    // The draw buffer was just rendered to and is now read as a texture; without the flush the
    // texture cache could still hold old texels.
    sceGifPkAddGsAD(pk, GS_TEXFLUSH, 0);
    sceGifPkAddGsAD(pk, GS_FRAME_1, frame_value(m.fba[1], m.disp_w, m.disp_psm, 0));
    sceGifPkAddGsAD(pk, GS_SCISSOR_1, scissor_value(m.disp_w, m.disp_h));
    sceGifPkAddGsAD(pk, GS_XYOFFSET_1, xyoffset_value(m.disp_w, m.disp_h));
    sceGifPkAddGsAD(pk, GS_SCANMSK, 0);
    bool dither = m.disp_psm == PSMCT16 || m.disp_psm == PSMCT16S;
    if (dither) {
        sceGifPkAddGsAD(pk, GS_DTHE, 1);
        // Two dither matrices take turns, one for each copy, so the pattern does not stand still
        // on the screen.
        sceGifPkAddGsAD(pk, GS_DIMX, dimx_table[dither_phase]);
        dither_phase ^= 1;
    }
    // With tcc 0 the texture supplies colour only, so the blend factor is the alpha given in RGBAQ
    // and not what the draw buffer holds in its alpha.
    sceGifPkAddGsAD(pk, GS_TEX0_1, tex0_value(m.fba[0], m.draw_w, m.draw_psm, w.draw_tw, w.draw_th, 0, 0));
    sceGifPkAddGsAD(pk, GS_TEX1_1, 0x61);
    sceGifPkAddGsAD(pk, GS_TEXA, 0x80 | u_long{0x80} << 32);
    // The alpha test fails for each pixel, and a failing pixel still writes the frame buffer but
    // not Z, so the copy leaves the Z buffer untouched.
    sceGifPkAddGsAD(pk, GS_TEST_1, GsTestAlpha(GS_ATST_NEVER, 0, GS_AFAIL_FB_ONLY) | GsTestDepth(GS_ZTST_ALWAYS));
    sceGifPkAddGsAD(pk, GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
    sceGifPkAddGsAD(pk, GS_CLAMP_1, 5);
    // 128 stands for a factor of one. Rate 0 gives 128 and replaces the old picture; rate 0.25
    // gives 96, so a quarter of the old picture remains.
    u_long alpha = static_cast<u_long>((1.0f - sys().fake_blur_rate()) * 128.0f);
    sceGifPkAddGsAD(pk, GS_RGBAQ, rgbaq(0x80, 0x80, 0x80, alpha & 0xff));
    // Half a pixel (8 sixteenths) before the window offset: 1728 * 16 - 8 = 27640. Interlaced
    // modes take back 4 of the 8 vertically.
    long x0 = (2048 - m.disp_w / 2) * 16 - 8;
    long y0 = (2048 - m.disp_h / 2) * 16 - 8;
    long y1 = (2048 + m.disp_h / 2) * 16 - 8;
    if (m.interlace) y0 += 4, y1 += 4;
    // The copy goes in strips 32 pixels wide, 20 for a width of 640, as narrow sprites suit the GS
    // caches. A strip ends on the coordinates where its neighbour starts, so no gap opens.
    // Vertically the full draw height is stretched over the display height, 448 to 512 lines in
    // the PAL modes.
    for (int i = 0; i < m.disp_w / 32; i++) {
        sceGifPkAddGsAD(pk, GS_UV, uv(static_cast<u_long>(32 * i * 16), 0));
        sceGifPkAddGsAD(pk, GS_XYZ2, xyz(static_cast<u_long>(x0 + 32 * i * 16), static_cast<u_long>(y0), 0));
        sceGifPkAddGsAD(pk, GS_UV, uv(static_cast<u_long>(32 * (i + 1) * 16), static_cast<u_long>(m.draw_h * 16)));
        sceGifPkAddGsAD(pk, GS_XYZ2, xyz(static_cast<u_long>(x0 + 32 * (i + 1) * 16), static_cast<u_long>(y1), 0));
    }
    if (dither) sceGifPkAddGsAD(pk, GS_DTHE, 0);
    sceGifPkCloseGifTag(pk);
}

void add_clear_packet(sceGifPacket* pk) {
    sceGifPkCnt(pk, 0, 0, 0);
    sceGifPkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, 1, GS_PRIM_SPRITE, GIF_PACKED, 1), GIF_REG_AD));
    // Without this the depth test could reject the clear, whose Z is 0. Passing everything lets it
    // overwrite colour and, unless Z is masked, depth as well.
    sceGifPkAddGsAD(pk, GS_TEST_1, GS_TEST_PASS_ALL);
    sceGifPkAddGsAD(pk, GS_RGBAQ, rgbaq(w.clear_color[0], w.clear_color[1], w.clear_color[2], 0));
    // Ten strips of 64 pixels cover 1728 to 2368. The loop covers the width exactly because it is
    // a multiple of 64.
    for (int x = w.draw_x0; x < w.draw_x1; x += 64) {
        sceGifPkAddGsAD(pk, GS_XYZ2, xyz(static_cast<u_long>(x) * 16, u_long{w.draw_y0} * 16, 0));
        sceGifPkAddGsAD(pk, GS_XYZ2, xyz(static_cast<u_long>(x + 64) * 16, u_long{w.draw_y1} * 16, 0));
    }
    // This replaces the TEST_1 value of the draw environment for the drawing that follows; context
    // 2 keeps the environment's value. Greater or equal fits the clear to 0, which is the farthest
    // depth.
    sceGifPkAddGsAD(pk, GS_TEST_1, GsTestAlpha(GS_ATST_GREATER) | GsTestDepth(GS_ZTST_GEQUAL));
    sceGifPkCloseGifTag(pk);
}

// The vertical-blank task that switches the display. Pending (1) while it may
// only run in the blank interrupt and is polled elsewhere, or while its blank
// has not come.
int display_switch(void*, int in_vblank) {
    if (vsync_flag && !in_vblank) return 1;
    if (sys().vsync_get_count() < target_vsync_count) return 1;
    // Lets a swap waiting in zuGraphicWaitVSync continue.
    vsync_wait = 0;
    EeTimerSetCount(0, 0);
    // The next target counts from the blank in which the switch really happened. With two blanks a
    // frame and a switch due at 102 that comes at 103, the next one is due at 105.
    w.prev_vsync_count = sys().vsync_get_count();
    const zuGraphicModeInfo& m = info();
    const sceGsDispEnv& e = w.disp_envs[w.page == 0 ? 1 : 0];
    u_long pmode = e.pmode;
    // Interlaced modes take PMODE from the mask count instead of the environment: the low two bits
    // enable both read circuits, and only at count 0.
    if (m.hoge == 2 && m.interlace) pmode = w.disp_mask_count == 0 ? 0x9620 | 3 : 0x9620;
    u_long display1 = e.display;
    if (m.hoge == 2) {
        // Circuit 1 is placed one line lower than circuit 2, so where both are enabled their mix
        // blends neighbouring lines. The mask keeps the sum inside the 11-bit field.
        u_long dy = (((display1 >> 12) & 0x7ff) + 1) & 0x7ff;
        display1 = (display1 & ~(u_long{0x7ff} << 12)) | dy << 12;
    }
    GsPrivWrite(GS_PMODE, pmode);
    GsPrivWrite(GS_SMODE2, e.smode2);
    GsPrivWrite(GS_DISPFB2, e.dispfb);
    GsPrivWrite(GS_DISPLAY2, e.display);
    GsPrivWrite(GS_DISPLAY1, display1);
    GsPrivWrite(GS_BGCOLOR, e.bgcolor);
    GsPrivWrite(GS_EXTWRITE, 0);
    // Written last: DISPFB1 ends the frame's record, which then holds every
    // register of its switch.
    GsPrivWrite(GS_DISPFB1, e.dispfb);
    return 0;
}

bool valid_mode(int mode) { return mode >= 0 && mode < ZU_GRAPHIC_MODE_MAX; }

}  // namespace

const zuGraphicModeInfo* zuGraphicModeInfoOf(int mode) {
    return valid_mode(mode) ? &graphic_mode_info_list[mode] : nullptr;
}

void zuGraphicInit() {
    // Clears mode_info too, so the zuGraphicSetMode call below sets the mode immediately instead
    // of leaving it for a swap.
    w = GraphicWork{};
    vsync_wait = 0;
    vsync_flag = 0;
    target_vsync_count = 0;
    dither_phase = 0;
    // Keeps the display off until swaps have counted this down.
    w.disp_mask_count = 2;
    w.clear_flag = 1;
    w.ipf = 1;
    w.sync_mode = 1;
    w.prev_vsync_count = sys().vsync_get_count();
    w.clear_zbuf = 1;
    w.mode = w.next_mode = -1;
    zuGraphicSetMode(start_mode);
    sys().filters_init();
}

// Keeps the pointer, not a copy, so the table must stay alive as long as the library is used.
void zuGraphicSetSystemFuncs(const zuGraphicSystemFuncs* funcs) { sys_funcs = funcs; }

void zuGraphicSetMode(int mode) {
    // Mode numbers come from saved options: one outside the table is refused.
    if (!valid_mode(mode)) return;
    w.next_mode = mode;
    // Later calls only record the wish; the swap compares mode with next_mode and makes the change
    // after the pending switch is done.
    if (!w.mode_info) mode_set();
}

void zuGraphicSetStartMode(int mode) {
    // Takes effect at the next zuGraphicInit; the running mode is not touched.
    if (valid_mode(mode)) start_mode = mode;
}

void zuGraphicWaitOddField() {
    // Each try blocks until a vertical blank, so this can take more than one field.
    while (sceGsSyncV(0) != 1) {
    }
}

void zuGraphicSwapDoubleBuffer() {
    // 0x2000 bytes are 512 quadwords. The copy strips use 20 * 4 = 80 and the clear strips 10 * 2
    // = 20; the draw environment is only referenced.
    void* buf = sys().buf_alloc(0x2000);
    w.frame += 1;
    if (info().hoge == SCHEME_DOUBLE) w.page ^= 1;
    bool change = w.mode != w.next_mode;
    // A change of the display buffer's format: the buffer still holds the
    // last picture in the old one (a 16-bit picture read as 24-bit is half
    // a screen of green), so this frame's copy goes before its switch.
    const bool refill = change && w.mode_info && w.mode_info->disp_psm != graphic_mode_info_list[w.next_mode].disp_psm;
    // The previous switch still reads the mode row, the display environments and the target count,
    // all of which are changed below, so it has to finish first.
    zuGraphicWaitVSync();
    sceGifPacket pk;
    // Written through the uncached address, so the packet reaches memory without a cache flush;
    // the DMA later gets the ordinary address of the same buffer.
    sceGifPkInit(&pk, static_cast<u_long128*>(EeUncached(buf)));
    sceGifPkReset(&pk);
    if (change) {
        // Has to look at the old row before mode_set replaces it.
        if (transition_check(w.mode_info, graphic_mode_info_list[w.next_mode])) w.disp_mask_count = 2;
        sceGsSyncV(0);
        mode_set();
    }
    if (info().hoge == 2) add_copy_packet(&pk);

    DrawEnvPrim* env = &w.draw_env_prims[w.page];
    bool even = (GsPrivRead(GS_CSR) & (u_long{1} << 13)) == 0;
    // Bit 32 starts the vertical offset, so 8 there is half a pixel, added on even fields in modes
    // that ask for it.
    w.xyoffset = w.xyoffset_orig + ((info().half && even) ? u_long{8} << 32 : 0);
    env->q[6] = PkGifTag(w.xyoffset, GS_XYOFFSET_1);
    env->q[11] = PkGifTag(w.xyoffset, GS_XYOFFSET_2);
    // The copy changed FRAME_1, SCISSOR_1, XYOFFSET_1 and TEST_1; this puts them back before the
    // clear, which must land in the draw buffer.
    sceGifPkRef(&pk, env, ZU_GRAPHIC_DRAW_ENV_QWC, 0, 0, 0);

    if (w.clear_flag) add_clear_packet(&pk);
    // Clear colour and clear flag hold for one swap only: afterwards the colour is black again and
    // clearing is on.
    std::memset(w.clear_color, 0, sizeof w.clear_color);
    w.clear_flag = 1;
    sceGifPkEnd(&pk, 0, 0, 0);
    sceGifPkTerminate(&pk);

    sceGsDispEnv& e = w.disp_envs[w.page == 0 ? 1 : 0];
    e.pmode &= ~u_long{3};
    // Bit 1 enables read circuit 2; while the count is 2 it stays off.
    if (w.disp_mask_count < 2) e.pmode |= 2;
    const zuGraphicModeInfo& m = info();
    // Centres the picture among 480 lines: (480 - 448) / 2 = 16 lines down.
    u_long v = m.omode == OMODE_480P ? static_cast<u_long>((480 - m.disp_h) / 2) : 0;
    u_long s = (m.interlace || m.omode == OMODE_480P) ? 2 : 1;
    // One horizontal step moves 4 display units and one vertical step s lines. A negative sum
    // wraps within the field width, so an adjustment of -1 simply lowers the default by 4.
    u_long dx = (w.display_dx_default + 4 * static_cast<long>(w.adjust_dx)) & 0xfff;
    u_long dy = (w.display_dy_default + v + static_cast<long>(w.adjust_dy) * static_cast<long>(s)) & 0x7ff;
    e.display = (e.display & ~(u_long{0xfff} | u_long{0x7ff} << 12)) | dx | dy << 12;
    w.adjust_changed = 0;

    w.frame_load_count = EeTimerCount(0);

    int mode = w.sync_mode;
    if (sys().no_wait_enabled()) mode = 0;
    // A mode change or a masked display forces the switch into the blank, even when waiting is
    // turned off.
    if (change || w.disp_mask_count != 0) mode = 1;
    switch (mode) {
    case 1:
        vsync_flag = 1;
        target_vsync_count = w.prev_vsync_count + w.ipf;
        break;
    case 2:
        vsync_flag = 0;
        target_vsync_count = w.prev_vsync_count + w.ipf;
        break;
    case 4:
        vsync_flag = 1;
        target_vsync_count = w.prev_vsync_count + 1;
        break;
    default:
        // The target equals the last switch's count, so it is already reached and the switch
        // completes when first polled.
        vsync_flag = 0;
        target_vsync_count = w.prev_vsync_count;
        break;
    }
    // Must be set before the task is added: display_switch clears it, and setting it afterwards
    // could leave the next swap waiting forever.
    vsync_wait = 1;
    if (refill) {
        // After the frame's drawing, as the switch's wait would order it.
        sys().task_add_sync(TASK_CHANNEL_VIF1, TASK_CHANNEL_GIF);
        sys().task_add_dma_send(TASK_CHANNEL_GIF, 0, buf, 1);
    }
    sys().task_add_vsync(display_switch, nullptr);
    // These entries go in before the packet, so that the copy into the visible buffer follows the
    // switch; with refill the packet was queued ahead of it.
    sys().task_add_sync(TASK_CHANNEL_VSYNC, TASK_CHANNEL_GIF);
    sys().task_add_sync(TASK_CHANNEL_VSYNC, TASK_CHANNEL_VIF1);
    if (!refill) sys().task_add_dma_send(TASK_CHANNEL_GIF, 0, buf, 1);
    if (w.disp_mask_count != 0) w.disp_mask_count -= 1;
}

void zuGraphicWaitVSync() {
    while (vsync_wait) EeSpin();
}

// Stored in one byte, so 256 would become 0 and no longer hold the frame back.
void zuGraphicSetIPF(int n) { w.ipf = static_cast<u_char>(n); }
int zuGraphicIPF() { return w.ipf; }
int zuGraphicGetIPF() { return w.ipf; }
void zuGraphicSetSyncMode(int m) { w.sync_mode = static_cast<u_char>(m); }
int zuGraphicSyncMode() { return w.sync_mode; }
int zuGraphicGetSyncMode() { return w.sync_mode; }
void zuGraphicSetClearColor(int r, int g, int b, int a) {
    w.clear_color[0] = static_cast<u_char>(r);
    w.clear_color[1] = static_cast<u_char>(g);
    w.clear_color[2] = static_cast<u_char>(b);
    w.clear_color[3] = static_cast<u_char>(a);
}
// Passing 0 skips the clear of the next swap only.
void zuGraphicSetClearFlag(int f) { w.clear_flag = static_cast<u_char>(f); }
void zuGraphicSetClearZBuf(int f) { w.clear_zbuf = static_cast<short>(f); }
void zuGraphicSetScreenAdjust(int dx, int dy) {
    // Stored as signed bytes, so the range is -128 to 127; the next swap moves the picture.
    w.adjust_dx = static_cast<signed char>(dx);
    w.adjust_dy = static_cast<signed char>(dy);
    w.adjust_changed = 1;
}
int zuGraphicScreenAdjustX() { return w.adjust_dx; }
int zuGraphicScreenAdjustY() { return w.adjust_dy; }

int zuGraphicMode() { return w.mode; }
int zuGraphicIsInterlaceMode() { return info().interlace; }
int zuGraphicIsHalfPixelAdjustMode() { return info().half; }
int zuGraphicFFMode() { return info().ffmode; }
// Before the first mode is set there is no row to read, so the graphics library's current output
// mode is returned.
int zuGraphicOMode() { return w.mode_info ? info().omode : sceGsGetGParam()->sceGsOutMode; }
int zuGraphicIsFsaaMode() { return info().hoge == SCHEME_FSAA; }
int zuGraphicIsDoubleBufferMode() { return info().hoge == SCHEME_DOUBLE; }
int zuGraphicBufferPsm() { return info().draw_psm; }
int zuGraphicBufferW() { return info().draw_w; }
int zuGraphicBufferH() { return info().draw_h; }
int zuGraphicBufferTW() { return w.draw_tw; }
int zuGraphicBufferTH() { return w.draw_th; }
int zuGraphicBufferZtest() { return info().ztest; }
int zuGraphicBufferZpsm() { return info().zpsm; }
int zuGraphicBufferZbits() { return info().zbits; }
// For 24-bit Z the limit is 0x9FFFFF, lower than the 0xFFFFFF the format could hold.
u_int zuGraphicBufferZmax() { return info().zbits == 16 ? 65535u : 0x9FFFFFu; }
u_int zuGraphicZmax(int zpsm) { return zpsm == 0x32 || zpsm == 0x3A ? 65535u : 0x9FFFFFu; }
int zuGraphicDispBufferPsm() { return info().disp_psm; }
int zuGraphicDispBufferW() { return info().disp_w; }
int zuGraphicDispBufferH() { return info().disp_h; }
int zuGraphicDispBufferTW() { return w.disp_tw; }
int zuGraphicDispBufferTH() { return w.disp_th; }
int zuGraphicDrawPage() { return w.page; }
int zuGraphicDispPage() { return 1 - w.page; }
u_int zuGraphicDrawPageAddress() { return info().fba[w.page]; }
u_int zuGraphicDispPageAddress() { return w.page == 0 ? info().fba[1] : info().fba[0]; }
u_int zuGraphicZBufferAddress() { return info().zba; }
float zuGraphicAspectRatio() { return info().aspect_ratio; }
int zuGraphicDrawX0() { return w.draw_x0; }
int zuGraphicDrawY0() { return w.draw_y0; }
int zuGraphicDrawX1() { return w.draw_x1; }
int zuGraphicDrawY1() { return w.draw_y1; }
int zuGraphicDispX0() { return w.disp_x0; }
int zuGraphicDispY0() { return w.disp_y0; }
int zuGraphicDispX1() { return w.disp_x1; }
int zuGraphicDispY1() { return w.disp_y1; }
u_long zuGraphicXYOffset() { return w.xyoffset; }
u_long zuGraphicScissor() { return w.scissor; }
u_int zuGraphicFrameLoadCount() { return w.frame_load_count; }
u_int zuGraphicFrame() { return w.frame; }

u_long zuGraphicDrawPageTEX0(int tcc, int tfx) {
    return tex0_value(zuGraphicDrawPageAddress(), info().draw_w, info().draw_psm, w.draw_tw, w.draw_th, tcc, tfx);
}
u_long zuGraphicDispPageTEX0(int tcc, int tfx) {
    return tex0_value(zuGraphicDispPageAddress(), info().disp_w, info().disp_psm, w.disp_tw, w.disp_th, tcc, tfx);
}
u_long zuGraphicZBufferTEX0(int tcc, int tfx) {
    // Passes the full 6-bit Z format, since a texture read needs it; the ZBUF register takes only
    // the low four bits.
    return tex0_value(info().zba, info().draw_w, info().zpsm, w.draw_tw, w.draw_th, tcc, tfx);
}
u_long zuGraphicFrameBufferMask(u_int mask) {
    // Bits set in the mask are protected from writing.
    return frame_value(zuGraphicDrawPageAddress(), info().draw_w, info().draw_psm, mask);
}
u_long zuGraphicZBufferMask(u_int mask) {
    // ZBUF has a single mask bit, so a nonzero mask blocks Z writes entirely. Modes with ztest 0
    // stay masked whatever is passed, as in build_draw_env.
    bool masked = mask != 0 || info().ztest == 0;
    return info().zba / 2048 | static_cast<u_long>(info().zpsm & 15) << 24 | (masked ? u_long{1} << 32 : 0);
}

const u_long128* zuGraphicDrawEnvResetPrim() { return w.draw_env_prims[w.page].q; }
int zuGraphicDrawEnvResetPrimQWC() { return ZU_GRAPHIC_DRAW_ENV_QWC; }
void zuGraphicAddDrawEnvResetPrim(sceGifPacket* pk) {
    // Adds a reference, not a copy: the DMA reads the environment when the packet is sent,
    // including the offsets the last swap wrote into it.
    sceGifPkRef(pk, zuGraphicDrawEnvResetPrim(), ZU_GRAPHIC_DRAW_ENV_QWC, 0, 0, 0);
}
