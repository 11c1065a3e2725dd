/*
 * Builds the GS packets for screen fades, off-screen texture blends and an alpha-masked Z write,
 * and keeps the draw environment they rely on. That environment is a small stack: setters and
 * getters work on its top entry, and a change reaches the GS when an environment packet is made
 * from it. Blends draw into a locked temporary texture, queue their packet as a DMA task and
 * return the texture's id, which the caller gives back through gGraphicTextureBlendPost. The rest
 * handles video modes, the clear colour, one texture placed in Z buffer memory, and copies of GS
 * pictures read back to main memory.
 */
#include "src/game/sys/g_graphics.h"

#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_sprpk.h"
#include "zu/graph/zu_graphic.h"
#include "platform/dma/libdma.h"
#include "platform/gs/gs_store.h"
#include "src/game/g_message.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_main.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex_load.h"
#include "src/sys/s_tex_tbuf.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/libc/zu_libc.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr float FRAME_TIME = 0.0166667f;
constexpr int SPR_SIZE = 4096;

struct FadeWork {
    int color[4];       // r, g, b and the alpha of the packet being built
    float fade_rate;    // cover opacity, 0..128
    // The whole length of the fade, used as a divisor for each step; it is not counted down.
    float fade_count;   // seconds
    short fade_step;
};

FadeWork fade_work;

}  // namespace

void gGraphicFadeInit() {
    fade_work.fade_rate = 0.0f;
    fade_work.fade_count = 0.0f;
    fade_work.fade_step = G_FADE_STEP_CLEAR;
}

// The fade starts from the present cover, which is not set here. The speed is always 128 per given
// time, so from a cover of 64 a one-second fade-in is over in half a second.
void gGraphicFadeinTime(float time) {
    if (time > 0.0f) {
        fade_work.fade_count = time;
        fade_work.fade_step = G_FADE_STEP_FADEIN;
    } else {
        fade_work.fade_rate = 0.0f;
        fade_work.fade_step = G_FADE_STEP_CLEAR;
    }
}
void gGraphicFadein(int count) { gGraphicFadeinTime(static_cast<float>(count) * FRAME_TIME); }

// The colour is taken over even when the time is zero, because the finished cover is still drawn
// with it each frame. As with the fade-in, the cover goes on from its present value.
void gGraphicFadeoutTime(float time, int, int r, int g, int b) {
    fade_work.color[0] = r;
    fade_work.color[1] = g;
    fade_work.color[2] = b;
    if (time > 0.0f) {
        fade_work.fade_count = time;
        fade_work.fade_step = G_FADE_STEP_FADEOUT;
    } else {
        fade_work.fade_rate = 128.0f;
        fade_work.fade_step = G_FADE_STEP_COVERED;
    }
}
void gGraphicFadeout(int count, int type, int r, int g, int b) {
    gGraphicFadeoutTime(static_cast<float>(count) * FRAME_TIME, type, r, g, b);
}

// A rate strictly between the ends selects the hold step, which the per-frame code draws but does
// not move. The two ends select the finished steps, so the end tests answer correctly after a
// direct set.
void gGraphicSetFadeRate(float rate) {
    if (rate <= 0.0f) {
        fade_work.fade_rate = 0.0f;
        fade_work.fade_step = G_FADE_STEP_CLEAR;
    } else if (rate >= 128.0f) {
        fade_work.fade_rate = 128.0f;
        fade_work.fade_step = G_FADE_STEP_COVERED;
    } else {
        fade_work.fade_rate = rate;
        fade_work.fade_step = G_FADE_STEP_HOLD;
    }
}
float gGraphicGetFadeRate() { return fade_work.fade_rate; }
int gGraphicFadeStep() { return fade_work.fade_step; }
int gGraphicIsFadeinEnd() { return fade_work.fade_step == G_FADE_STEP_CLEAR; }
int gGraphicIsFadeoutEnd() { return fade_work.fade_step == G_FADE_STEP_COVERED; }

void gGraphicFadingFilterExec() {
    float dt = gGetDT();
    sceVif1Packet pk;
    // The packet is built in the EE scratchpad, which starts at 0x70000000.
    SprPkInit(1, 1, &pk, reinterpret_cast<u_long128*>(0x70000000), SPR_SIZE, nullptr, SPR_SIZE);
    gGraphicFadingMakePacket(&pk);
    SprPkExec();
    // The cover of a frame is drawn with the rate before the frame's step.
    // Durations are above 0 here: the setters finish a fade of no length at once.
    FadeWork& f = fade_work;
    if (f.fade_step == G_FADE_STEP_FADEIN) {
        // With a length of 0.5 s and a step of 1/60 s the cover drops by about 4.27 per frame and
        // is gone after some 30 frames. A frame step of zero freezes the fade.
        f.fade_rate -= dt * 128.0f / f.fade_count;
        if (f.fade_rate <= 0.0f) {
            f.fade_rate = 0.0f;
            f.fade_step = G_FADE_STEP_CLEAR;
        }
    } else if (f.fade_step == G_FADE_STEP_FADEOUT) {
        f.fade_rate += dt * 128.0f / f.fade_count;
        if (f.fade_rate >= 128.0f) {
            f.fade_rate = 128.0f;
            f.fade_step = G_FADE_STEP_COVERED;
        }
    }
}

void gGraphicFadingMakePacket(sceVif1Packet* pk) {
    // Rounds to the nearest whole alpha, so a rate below 0.5 adds nothing to the packet. On the GS
    // an alpha of 128 stands for full opacity, which is why the rate ends there.
    int alpha = static_cast<int>(fade_work.fade_rate + 0.5f);
    if (alpha <= 0) return;
    fade_work.color[3] = alpha;
    gGraphicFadingMakePacketMain(pk, fade_work.color);
}

// Draws a blended, untextured rectangle over the draw area from vertical strips. The tag's
// primitive value 0x46 is a sprite with blending on, so two XYZ2 writes make one strip. The tag's
// count is filled in when it is closed, so the strip loop can be of any length.
void gGraphicFadingMakePacketMain(sceVif1Packet* pk, const int color[4]) {
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, 1, 0x46, GIF_PACKED, 1), GIF_REG_AD));
    sceVif1PkAddGsAD(pk, GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
    sceVif1PkAddGsAD(pk, GS_TEST_1, GS_TEST_PASS_ALL);
    sceVif1PkAddGsAD(pk, GS_RGBAQ, static_cast<u_long>(color[0] & 0xff) | static_cast<u_long>(color[1] & 0xff) << 8 |
                                       static_cast<u_long>(color[2] & 0xff) << 16 |
                                       static_cast<u_long>(color[3] & 0xff) << 24);
    // GS positions have four fraction bits, hence the 16; the 8 taken off is half a pixel.
    int x1 = zuGraphicDrawX1() * 16 - 8;
    u_long y0 = static_cast<u_long>(zuGraphicDrawY0() * 16 - 8);
    u_long y1 = static_cast<u_long>(zuGraphicDrawY1() * 16 - 8);
    // A step of 1024 is 64 pixels, so a 640-pixel area takes 10 strips. When the width is not a
    // multiple of 64 the last strip reaches past x1.
    for (int x = zuGraphicDrawX0() * 16 - 8; x < x1; x += 1024) {
        sceVif1PkAddGsAD(pk, GS_XYZ2, static_cast<u_long>(x) | y0 << 16);
        sceVif1PkAddGsAD(pk, GS_XYZ2, static_cast<u_long>(x + 1024) | y1 << 16);
    }
    // Puts the usual pixel test back, or later drawing would go on with the pass-all test. The
    // blend setting is left as changed.
    sceVif1PkAddGsAD(pk, GS_TEST_1, G_ENV_TEST_DEFAULT);
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
}


// ---- Draw environment -----------------------------------------------------------

namespace {

constexpr u_long PRIM_SPRITE = 6;
constexpr u_long PRIM_SPRITE_TEX_UV = 0x116;          // sprite, textured, UV coordinates
constexpr u_long PRIM_SPRITE_TEX_BLEND_UV = 0x156;    // and alpha blended
constexpr u_long TEST_ALWAYS = GS_TEST_PASS_ALL;

// Invariant: g_env points at env[env_now]. Init, push and pop change both together.
struct EnvWork {
    G_ENV env[G_ENV_MAX];
    G_ENV* g_env;
    int env_now;
};

EnvWork env_work = {{}, &env_work.env[0], 0};
bool env_ready;

G_ENV& genv() {
    // Drawing before the frame pipeline has set the environment goes to the
    // screen.
    if (!env_ready) gGraphicInitEnvironment();
    return *env_work.g_env;
}

// Low half of a GIF tag for register writes: end-of-packet bit, one register per loop and a count
// of 0 that closing the tag fills in. A nonzero prim also sets the tag's PRIM field and its enable
// bit, which saves a separate PRIM write.
u_long ad_tag(u_long prim = 0) {
    u_long lo = 0x8000ul | (1ul << 60);
    if (prim) lo |= (1ul << 46) | (prim << 47);
    return lo;
}

// Packs a position already in sixteenths of a pixel. Z stays 0, so whatever is drawn with it and
// may write Z stores 0.
u_long xyz_of(int x, int y) {
    return (static_cast<u_long>(x) & 0xffff) | ((static_cast<u_long>(y) & 0xffff) << 16);
}

// Texel coordinates also have four fraction bits, in 14-bit fields: a width of 640 texels becomes
// 10240.
u_long uv_of(int u, int v) { return (static_cast<u_long>(u) & 0x3fff) | ((static_cast<u_long>(v) & 0x3fff) << 16); }

// Width and height rounded to whole pages of a colour or Z format.
void round_pages(int psm, int& w, int& h) {
    // The 32 and 24-bit formats have pages of 64 by 32 pixels, the 16-bit ones 64 by 64. A height
    // of 480 therefore stays 480 in the first group and becomes 512 in the second; a format not
    // listed keeps its size.
    switch (psm) {
    case 0: case 1: case 48: case 49:
        w = (w + 63) & ~63;
        h = (h + 31) & ~31;
        break;
    case 2: case 10: case 50: case 58:
        w = (w + 63) & ~63;
        h = (h + 63) & ~63;
        break;
    default:
        break;
    }
}

// Makes a TEX0 value that lets a buffer be read as a texture. The last two bits take alpha from
// the texture and select decal, so the vertex colour does not tint the result.
u_long buf_tex0(u_int tbp, int psm, int w, int h) {
    round_pages(psm, w, h);
    return (tbp & 0x3fff) | (static_cast<u_long>((w / 64) & 0x3f) << 14) | (static_cast<u_long>(psm & 0x3f) << 20) |
           (static_cast<u_long>(Exponent(static_cast<u_int>(w)) & 0xf) << 26) |
           (static_cast<u_long>(Exponent(static_cast<u_int>(h)) & 0xf) << 30) | (1ul << 34) | (1ul << 35);
}

}  // namespace

void gGraphicInitEnvironment() {
    env_work.env_now = 0;
    env_work.g_env = &env_work.env[0];
    // Must be set before the call below: the setters there go through genv, which would otherwise
    // start this initialisation again without end.
    env_ready = true;
    gGraphicSetScreenEnvironment();
}

// Overwrites the top entry of the stack with the screen's values; it neither pushes nor sends
// anything to the GS. Calling it inside a push and pop pair affects that level alone.
void gGraphicSetScreenEnvironment() {
    int w = zuGraphicBufferW(), h = zuGraphicBufferH();
    // The register counts its base in units of 2048 words and its width in units of 64 pixels, so
    // a buffer 640 wide gets a width field of 10.
    u_long frame = ((zuGraphicDrawPageAddress() / 2048) & 0x1ff) | ((static_cast<u_long>(w / 64) & 0x3f) << 16) |
                   ((static_cast<u_long>(zuGraphicBufferPsm()) & 0x3f) << 24);
    u_long zbuf = ((zuGraphicZBufferAddress() / 2048) & 0x1ff) | ((static_cast<u_long>(zuGraphicBufferZpsm()) & 0xf) << 24);
    gGraphicSetPartFrame(0);
    gGraphicSetFrameBuffer(frame);
    gGraphicSetZBuffer(zbuf);
    // Kept apart from the register value, which holds just the low four bits of the format: 48 and
    // 0 would look the same there.
    gGraphicSetZpsm(zuGraphicBufferZpsm());
    gGraphicSetXYOffset(zuGraphicXYOffset());
    gGraphicSetScissor(zuGraphicScissor());
    gGraphicSetDrawBufferSize(w, h);
    gGraphicSetDrawPosition(0, 0);
    gGraphicSetDrawSize(w, h);
}

void gGraphicPushEnvironment() {
    // Callers pair pushes and pops; one past the stack would overwrite
    // memory after it, so it is refused.
    if (env_work.env_now + 1 >= G_ENV_MAX) {
        zulibc::printf("gGraphicPushEnvironment: stack full\n");
        return;
    }
    // The new level starts as a copy, so a caller sets just the values that differ.
    env_work.env[env_work.env_now + 1] = env_work.env[env_work.env_now];
    env_work.g_env = &env_work.env[++env_work.env_now];
}

// Restores the values in memory alone. The GS keeps the former registers until a packet is made
// from the restored entry, as gGraphicResetTexTmpFrameBuffer does.
void gGraphicPopEnvironment() {
    if (env_work.env_now <= 0) {
        zulibc::printf("gGraphicPopEnvironment: stack empty\n");
        return;
    }
    env_work.g_env = &env_work.env[--env_work.env_now];
}

int gGraphicEnvironmentDepth() { return env_work.env_now; }

void gGraphicSetPartFrame(int is_part) { genv().is_part = static_cast<short>(is_part); }
// Drops the upper half, where the write mask sits; gGraphicGetFrameBufferMask adds a mask for each
// use. The Z buffer value is handled the same way.
void gGraphicSetFrameBuffer(u_long frame) { genv().frame = frame & 0xffffffffu; }
void gGraphicSetZBuffer(u_long zbuffer) { genv().zbuffer = zbuffer & 0xffffffffu; }
void gGraphicSetZpsm(int zpsm) { genv().zpsm = static_cast<short>(zpsm); }
void gGraphicSetXYOffset(u_long xyoffset) { genv().xyoffset = xyoffset; }
void gGraphicSetScissor(u_long scissor) { genv().scissor = scissor; }

void gGraphicSetDrawBufferSize(int rw, int rh) {
    genv().rw = static_cast<short>(rw);
    genv().rh = static_cast<short>(rh);
}

void gGraphicSetDrawPosition(int x, int y) {
    genv().x = static_cast<short>(x);
    genv().y = static_cast<short>(y);
}

// Centres the draw area on 2048, 2048 in GS drawing space. A size of 640 by 448 gives x 1728 to
// 2368 and y 1824 to 2272, and the left edge is packed as 1728 * 16 - 8 = 27640. The halves are
// whole numbers, so an odd size loses one pixel.
void gGraphicSetDrawSize(int w, int h) {
    G_ENV& e = genv();
    e.w = static_cast<short>(w);
    e.h = static_cast<short>(h);
    e.x0 = 2048 - w / 2;
    e.x1 = 2048 + w / 2;
    e.y0 = 2048 - h / 2;
    e.y1 = 2048 + h / 2;
    e.xyz0 = xyz_of(e.x0 * 16 - 8, e.y0 * 16 - 8);
    e.xyz1 = xyz_of(e.x1 * 16 - 8, e.y1 * 16 - 8);
}

int gGraphicIsPartFrame() { return genv().is_part; }
int gGraphicGetZpsm() { return genv().zpsm; }
u_long gGraphicGetXYOffset() { return genv().xyoffset; }
u_long gGraphicGetScissor() { return genv().scissor; }
int gGraphicDrawBufferW() { return genv().rw; }
int gGraphicDrawBufferH() { return genv().rh; }
int gGraphicBufferX() { return genv().x; }
int gGraphicBufferY() { return genv().y; }
int gGraphicBufferW() { return genv().w; }
int gGraphicBufferH() { return genv().h; }
int gGraphicDrawX0() { return genv().x0; }
int gGraphicDrawY0() { return genv().y0; }
int gGraphicDrawX1() { return genv().x1; }
int gGraphicDrawY1() { return genv().y1; }
u_long gGraphicDrawXYZ0() { return genv().xyz0; }
u_long gGraphicDrawXYZ1() { return genv().xyz1; }
// A set mask bit protects that bit of the frame buffer: 0 writes everything, 0xffffffff writes no
// colour at all.
u_long gGraphicGetFrameBufferMask(u_int mask) { return genv().frame | (static_cast<u_long>(mask) << 32); }
// Z has a single mask bit; 1 stops Z writes.
u_long gGraphicGetZBufferMask(u_int mask) { return genv().zbuffer | (static_cast<u_long>(mask & 1) << 32); }
u_int gGraphicBufferZmax() { return zuGraphicZmax(genv().zpsm); }

u_long gGetDrawBufTex0() {
    const G_ENV& e = genv();
    // Frame bases count 2048 words and texture bases 64 words, hence the factor 32: base 70
    // becomes 2240.
    return buf_tex0((e.frame & 0x1ff) * 32, static_cast<int>((e.frame >> 24) & 0x3f), e.rw, e.rh);
}

u_long gGetZBufTex0() {
    const G_ENV& e = genv();
    return buf_tex0((e.zbuffer & 0x1ff) * 32, e.zpsm, e.rw, e.rh);
}

// Adds five register writes to a tag the caller has already opened for address and data pairs.
// Blend packets end with it to hand the GS back in the current environment.
void gGraphicMakeEnvironmentPacketSub(sceVif1Packet* pk, u_int fb_mask, u_int zb_mask) {
    sceVif1PkAddGsAD(pk, GS_FRAME_1, gGraphicGetFrameBufferMask(fb_mask));
    sceVif1PkAddGsAD(pk, GS_ZBUF_1, gGraphicGetZBufferMask(zb_mask));
    sceVif1PkAddGsAD(pk, GS_SCISSOR_1, genv().scissor);
    sceVif1PkAddGsAD(pk, GS_XYOFFSET_1, genv().xyoffset);
    sceVif1PkAddGsAD(pk, GS_TEST_1, G_ENV_TEST_DEFAULT);
}

void gGraphicMakeEnvironmentPacket(sceVif1Packet* pk, u_int fb_mask, u_int zb_mask) {
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(ad_tag(), 0xe));
    gGraphicMakeEnvironmentPacketSub(pk, fb_mask, zb_mask);
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
    sceVif1PkTerminate(pk);
}

// Pushes an environment that draws into tex1, with tex2 as its Z buffer when given, and adds the
// matching packet. Returns 0 on success. On 1 nothing was pushed or added, so
// gGraphicResetTexTmpFrameBuffer must then not be called, or it would pop the caller's own level.
int gGraphicSetTexTmpFrameBuffer(sceVif1Packet* pk, u_int tex1, u_int tex2) {
    const TexHeader* hp = TexAddress(tex1);
    if (!hp) return 1;
    // Tested here as well because the push reports a full stack by printing alone; going on would
    // overwrite the caller's entry.
    if (env_work.env_now + 1 >= G_ENV_MAX) {
        zulibc::printf("gGraphicSetTexTmpFrameBuffer: stack full\n");
        return 1;
    }
    gGraphicPushEnvironment();
    gGraphicSetPartFrame(0);
    gGraphicSetFrameBuffer(TexRegFRAME(tex1));
    if (tex2) gGraphicSetZBuffer(TexRegZBUF(tex2));
    gGraphicSetXYOffset(TexRegXYOFFSET(tex1, 0, 0));
    gGraphicSetScissor(TexRegSCISSOR(tex1));
    gGraphicSetDrawBufferSize(hp->w, hp->h);
    gGraphicSetDrawSize(hp->w, hp->h);
    gGraphicSetDrawPosition(0, 0);
    // Without tex2 the copied entry still names the caller's Z buffer, so Z writes are masked to
    // leave it intact.
    gGraphicMakeEnvironmentPacket(pk, 0, tex2 ? 0 : 1);
    return 0;
}

// Counterpart of a successful gGraphicSetTexTmpFrameBuffer. The pop comes first so that the packet
// carries the caller's environment, with colour and Z writes open.
void gGraphicResetTexTmpFrameBuffer(sceVif1Packet* pk) {
    gGraphicPopEnvironment();
    gGraphicMakeEnvironmentPacket(pk, 0, 0);
}

// ---- Video mode ---------------------------------------------------------------

namespace {
// A mode is display type times 3 plus Z depth. The getters below undo this by division: type 1
// with depth 2 is mode 5, and 5 / 3 = 1, 5 % 3 = 2.
constexpr int SCREEN_MODE[3][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}};
constexpr int DISPLAY_TYPES = 3, Z_DEPTHS = 3;
}  // namespace

int screen_mode(int display_type, int z_depth) {
    if (display_type < 0 || display_type >= DISPLAY_TYPES || z_depth < 0 || z_depth >= Z_DEPTHS) return -1;
    return SCREEN_MODE[display_type][z_depth];
}

int gGraphicModeGetDisplayType() {
    int m = zuGraphicMode();
    // A mode outside the range reads as type 0, so the result can be used with screen_mode.
    return m >= 0 && m < ZU_GRAPHIC_MODE_MAX ? m / 3 : 0;
}

int gGraphicModeGetZDepth() {
    int m = zuGraphicMode();
    return m >= 0 && m < ZU_GRAPHIC_MODE_MAX ? m % 3 : 0;
}

// Modes come from saved options: one outside the table is ignored.
void gGraphicModeSetDisplayType(int t) {
    // The present Z depth is kept; both parts are packed into one mode number.
    int m = screen_mode(t, gGraphicModeGetZDepth());
    if (m >= 0) zuGraphicSetMode(m);
}

void gGraphicModeSetZDepth(int z) {
    int m = screen_mode(gGraphicModeGetDisplayType(), z);
    if (m >= 0) zuGraphicSetMode(m);
}

void gGraphicModeSetMovieMode(int flag) {
    // Movies use depth 2 and leaving them selects depth 1. The depth in use before is not
    // remembered.
    zuGraphicSetMode(screen_mode(gGraphicModeGetDisplayType(), flag ? 2 : 1));
}

// ---- Background colour --------------------------------------------------------

namespace {
struct ClearColor {
    u_long rgba;
    int r, g, b, alpha;
};
ClearColor clear_color;
}  // namespace

// Stores the colour in two forms and changes nothing on the screen until gApplyClearColor is
// called. The packed form keeps the low 8 bits of each part.
void gSetClearColor(int r, int g, int b, int alpha) {
    clear_color.rgba = (static_cast<u_long>(r) & 0xff) | ((static_cast<u_long>(g) & 0xff) << 8) |
                       ((static_cast<u_long>(b) & 0xff) << 16) | ((static_cast<u_long>(alpha) & 0xff) << 24);
    clear_color.r = r;
    clear_color.g = g;
    clear_color.b = b;
    clear_color.alpha = alpha;
}

void gApplyClearColor() { zuGraphicSetClearColor(clear_color.r, clear_color.g, clear_color.b, clear_color.alpha); }
u_long gGetClearColor() { return clear_color.rgba; }

// ---- Z clear through an alpha mask --------------------------------------------

void gGraphicClearZbufferByAlphaMask(int alpha) {
    // Draws the frame buffer over itself as a texture with colour writes off, so that just the Z
    // buffer changes. Where the picture's alpha is at least the given value, Z becomes 0;
    // elsewhere it stays as it was.
    void* buf = BufAlloc(1024);
    sceVif1Packet pk;
    // Written through the uncached address, so the DMA finds the data in memory without a cache
    // flush.
    sceVif1PkInit(&pk, static_cast<u_long128*>(EeUncached(buf)));
    sceVif1PkEnd(&pk, 0);
    sceVif1PkOpenDirectCode(&pk, 0);
    sceVif1PkOpenGifTag(&pk, PkGifTag(ad_tag(), 0xe));
    // The frame buffer was drawn to and is now read as a texture, so stale texels must leave the
    // texture cache first.
    sceVif1PkAddGsAD(&pk, GS_TEXFLUSH, 0);
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, gGraphicGetFrameBufferMask(0xffffffffu));
    sceVif1PkAddGsAD(&pk, GS_TEX0_1, gGetDrawBufTex0());
    sceVif1PkAddGsAD(&pk, GS_TEX1_1, 1);
    sceVif1PkAddGsAD(&pk, GS_RGBAQ, GS_RGBA_NEUTRAL);
    // alpha test GEQUAL alpha (failing pixels kept), depth test ALWAYS
    u_long test = 1 | (5ul << 1) | ((static_cast<u_long>(alpha) & 0xff) << 4) | (1ul << 16) | (1ul << 17);
    sceVif1PkAddGsAD(&pk, GS_TEST_1, test);
    sceVif1PkAddGsAD(&pk, GS_PRIM, PRIM_SPRITE_TEX_UV);
    sceVif1PkAddGsAD(&pk, GS_UV, uv_of(0, 0));
    sceVif1PkAddGsAD(&pk, GS_XYZ2, gGraphicDrawXYZ0());
    sceVif1PkAddGsAD(&pk, GS_UV, uv_of(gGraphicDrawBufferW() * 16, gGraphicDrawBufferH() * 16));
    sceVif1PkAddGsAD(&pk, GS_XYZ2, gGraphicDrawXYZ1());
    // Opens colour writes and restores the normal test. ZBUF is not written in this packet, so it
    // relies on the one in force allowing Z writes.
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, gGraphicGetFrameBufferMask(0));
    sceVif1PkAddGsAD(&pk, GS_TEST_1, G_ENV_TEST_DEFAULT);
    sceVif1PkCloseGifTag(&pk);
    sceVif1PkCloseDirectCode(&pk);
    sceVif1PkTerminate(&pk);
    // The DMA happens later, so the buffer must stay untouched after this function returns.
    TaskAddDmaSend(1, 1, buf, 1);
}

// ---- Game temporary texture ---------------------------------------------------

namespace {
// TexAdd takes headers on 16-byte boundaries only.
struct GameTexTmp {
    alignas(16) TexHeader tex;
    // Set once allocated, but it proves nothing alone: game_tex_live also asks the registry.
    int tex_alloc;
    int tex_lock;
};
GameTexTmp game_tex_tmp;

// Accepts the same formats that round_pages knows page sizes for.
bool tmp_psm_ok(int psm) {
    switch (psm) {
    case 0: case 1: case 48: case 49: case 2: case 10: case 50: case 58:
        return true;
    default:
        return false;
    }
}
}  // namespace

namespace {
// Allocated while the registry holds the header (a soft reset empties it).
bool game_tex_live() { return game_tex_tmp.tex_alloc && TexRegistered(G_TEX_TMP_NO) == &game_tex_tmp.tex; }
}  // namespace

// Places the one game texture in the memory of the Z buffer and returns its id, or 0 when it
// cannot. It is refused while the texture is already live, with a 32 or 24-bit Z buffer, for a
// format not accepted, or when it needs too many pages.
u_int gTexTmpAlloc(int w, int h, int psm) {
    GameTexTmp& g = game_tex_tmp;
    if (game_tex_live()) return 0;
    int zpsm = zuGraphicBufferZpsm();
    if (zpsm == TEX_PSMZ32 || zpsm == TEX_PSMZ24) return 0;
    if (!tmp_psm_ok(psm)) return 0;
    TexTmpMakeHeader(&g.tex, G_TEX_TMP_NO, w, h, psm);
    // Counts pages of 64 by 64 pixels, the size for 16-bit formats: a buffer of 640 by 448 leaves
    // room for 10 * 7 = 70.
    int room = (zuGraphicBufferW() / 64) * (zuGraphicBufferH() / 64);
    if (g.tex.n_pages == 0 || g.tex.n_pages > room) return 0;
    // A nonzero result means the registry refused the header; tex_alloc is set after this so that
    // a refusal does not count as an allocation.
    if (TexAdd(&g.tex)) return 0;
    TexTBufAddExtra(G_TEX_TMP_NO, zuGraphicZBufferAddress() + G_TEX_TMP_ZOFFSET);
    g.tex_alloc = 1;
    g.tex_lock = 0;
    return G_TEX_TMP_NO;
}

// Returns 0 when the lock was taken, 1 when the texture is not live or is locked already. The id
// is ignored, as there is just one such texture.
int gTexTmpLock(u_int) {
    GameTexTmp& g = game_tex_tmp;
    if (!game_tex_live() || g.tex_lock) return 1;
    g.tex_lock = 1;
    return 0;
}

void gTexTmpUnlock(u_int) { game_tex_tmp.tex_lock = 0; }

void gTexTmpFree(u_int) {
    GameTexTmp& g = game_tex_tmp;
    // A locked texture is silently kept, so the holder has to unlock before freeing.
    if (g.tex_lock || !game_tex_live()) return;
    TexTBufDelExtra(G_TEX_TMP_NO);
    TexDel(&g.tex);
    g.tex_alloc = 0;
}

// ---- Texture blends -----------------------------------------------------------

namespace {

constexpr int BLEND_BUF_SIZE = 2048;
constexpr int MESSAGE_BUF_SIZE = 128 * 1024;

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
// Clamps first, then cuts off the fraction: 0.5 at scale 128 gives 64, and 1.7 gives 128 rather
// than running into the next packed field.
u_long to_int(float v, float scale) { return static_cast<u_long>(static_cast<int>(clamp01(v) * scale)); }

// Draws texture no (its TEX0 tex0) over the rectangle, region-clamped.
void draw_tex_sprite(sceVif1Packet* pk, u_int no, u_long tex0, u_long xyz0, u_long xyz1) {
    // The texture must be registered, since the header is used without a test. Its full size is
    // stretched over the rectangle, so pictures of different sizes still cover each other in a
    // cross blend. How it mixes is set by the ALPHA_1 write made before.
    const TexHeader* hp = TexAddress(no);
    sceVif1PkAddGsAD(pk, GS_TEX0_1, tex0);
    sceVif1PkAddGsAD(pk, GS_CLAMP_1, TexRegCLAMP(no, 1, 1));
    sceVif1PkAddGsAD(pk, GS_PRIM, PRIM_SPRITE_TEX_BLEND_UV);
    sceVif1PkAddGsAD(pk, GS_UV, uv_of(0, 0));
    sceVif1PkAddGsAD(pk, GS_XYZ2, xyz0);
    sceVif1PkAddGsAD(pk, GS_UV, uv_of(hp->w * 16, hp->h * 16));
    sceVif1PkAddGsAD(pk, GS_XYZ2, xyz1);
}

// A locked render target of w x h, or 0 (nothing allocated then).
u_int blend_target(int w, int h) {
    // The lock holds the target for the caller until gGraphicTextureBlendPost. If locking fails
    // the allocation is undone, so a 0 leaves nothing to release.
    u_int target = TexTmpAlloc(w, h, 1, 0);
    if (!target) return 0;
    if (TexTmpLock(target)) {
        TexTmpFree(target);
        return 0;
    }
    return target;
}

}  // namespace

// Queues a packet that uploads the sources, draws the chosen mix into a temporary texture and
// restores the environment. Returns the locked texture's id, or 0 when a needed source or a target
// is lacking. The picture exists once the queued DMA has run, not on return.
u_int gGraphicTextureBlendPreMain(u_int tex1, u_int tex2, float blend, int mode, const float color[4]) {
    const TexHeader* h1 = TexAddress(tex1);
    if (!h1) return 0;
    u_long c[4];
    // As a plain fill a colour is full at 255, but multiplied with a texture 128 means unchanged.
    // So red, green and blue use 255 for the background mode, while alpha uses 128 in each mode.
    for (int i = 0; i < 4; i++) c[i] = to_int(color[i], mode == G_BLEND_BGCOLOR && i < 3 ? 255.0f : 128.0f);
    u_long rgba = c[0] | (c[1] << 8) | (c[2] << 16) | (c[3] << 24);
    bool cross = mode == G_BLEND_CROSS || mode == G_BLEND_CROSS_BILINEAR;
    if (cross && !TexAddress(tex2)) return 0;
    // A narrower picture is stretched to 64 pixels, because the sprite takes its size from w and
    // its texels from the header.
    int w = h1->w < 64 ? 64 : h1->w;
    int h = h1->h;
    // With every temporary in use the packet would draw over the screen.
    u_int target = blend_target(w, h);
    if (!target) return 0;

    void* buf = BufAlloc(BLEND_BUF_SIZE);
    sceVif1Packet pkr;
    sceVif1Packet* pk = &pkr;
    sceVif1PkInit(pk, static_cast<u_long128*>(EeUncached(buf)));
    // The uploads come first in the packet: the drawing below samples the textures at the places
    // these TEX0 values name.
    u_long tex0_1 = TexMakeLoadPacketVif1(pk, tex1);
    u_long tex0_2 = cross ? TexMakeLoadPacketVif1(pk, tex2) : 0;
    sceVif1PkEnd(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(ad_tag(), 0xe));
    sceVif1PkAddGsAD(pk, GS_TEXFLUSH, 0);
    sceVif1PkAddGsAD(pk, GS_FRAME_1, TexRegFRAME(target));
    // The Z buffer in force belongs to the caller, so drawing the off-screen picture must not
    // write it.
    sceVif1PkAddGsAD(pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    sceVif1PkAddGsAD(pk, GS_SCISSOR_1, TexRegSCISSOR(target));
    sceVif1PkAddGsAD(pk, GS_XYOFFSET_1, TexRegXYOFFSET(target, 0, 0));
    sceVif1PkAddGsAD(pk, GS_TEST_1, TEST_ALWAYS);
    sceVif1PkAddGsAD(pk, GS_FBA_1, 0);
    sceVif1PkAddGsAD(pk, GS_TEX1_1, mode == G_BLEND_CROSS_BILINEAR ? 0x61 : 1);
    sceVif1PkAddGsAD(pk, GS_RGBAQ, rgba);
    // The rectangle is centred on 2048 like the draw area: a target of 256 by 128 covers x 1920 to
    // 2176 and y 1984 to 2112.
    u_long xyz0 = xyz_of((2048 - w / 2) * 16 - 8, (2048 - h / 2) * 16 - 8);
    u_long xyz1 = xyz_of((2048 + w / 2) * 16 - 8, (2048 + h / 2) * 16 - 8);
    switch (mode) {
    case G_BLEND_BGCOLOR:
        // This sprite has no blending, so the background colour replaces whatever the temporary
        // held. The texture is then laid over it with the blend as its alpha: 0.75 becomes 96 of
        // 128.
        sceVif1PkAddGsAD(pk, GS_PRIM, PRIM_SPRITE);
        sceVif1PkAddGsAD(pk, GS_XYZ2, xyz0);
        sceVif1PkAddGsAD(pk, GS_XYZ2, xyz1);
        sceVif1PkAddGsAD(pk, GS_RGBAQ, 0x808080ul | (to_int(blend, 128.0f) << 24));
        sceVif1PkAddGsAD(pk, GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
        break;
    case G_BLEND_TINT:
        // Gives texture colour times source alpha with nothing from the target, so old contents of
        // the temporary cannot show through.
        sceVif1PkAddGsAD(pk, GS_ALPHA_1, GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_AS, GS_BLEND_ZERO));
        break;
    case G_BLEND_CROSS:
        // A value of 0 works out as (Cs - Cs) * As + Cs, the plain source colour. The first
        // picture thus overwrites the target, ready for the second.
        sceVif1PkAddGsAD(pk, GS_ALPHA_1, 0);
        break;
    default:
        // Source times a fixed 0x80, which counts as 1, has the same overwriting effect.
        sceVif1PkAddGsAD(pk, GS_ALPHA_1, GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_FIX, GS_BLEND_ZERO, 0x80));
        break;
    }
    draw_tex_sprite(pk, tex1, tex0_1, xyz0, xyz1);
    if (cross) {
        // 0x64 selects (Cs - Cd) * FIX + Cd, with the factor in the upper half. A blend of 0.25
        // gives 32 of 128, so the result is a quarter of tex2 and three quarters of tex1.
        sceVif1PkAddGsAD(pk, GS_ALPHA_1, 0x64ul | (to_int(blend, 128.0f) << 32));
        draw_tex_sprite(pk, tex2, tex0_2, xyz0, xyz1);
    }
    // The target has just been drawn and will be sampled next, so old texels are dropped from the
    // texture cache.
    sceVif1PkAddGsAD(pk, GS_TEXFLUSH, 0);
    // Returns both directions to plain clamping after the region clamp set for the sprites.
    sceVif1PkAddGsAD(pk, GS_CLAMP_1, 5);
    gGraphicMakeEnvironmentPacketSub(pk, 0, 0);
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
    sceVif1PkTerminate(pk);
    TaskAddDmaSend(1, 1, buf, 1);
    return target;
}

u_int gGraphicTextureBlendPre(u_int tex1, u_int tex2, float blend) {
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    return gGraphicTextureBlendPreMain(tex1, tex2, blend, G_BLEND_CROSS, white);
}

u_int gGraphicTextureBlend2Pre(u_int tex1, u_int tex2, float blend) {
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    return gGraphicTextureBlendPreMain(tex1, tex2, blend, G_BLEND_CROSS_BILINEAR, white);
}

u_int gGraphicTextureColorPre(u_int tex, const float color[4]) {
    // The tint mode does not read the blend value, so the 1.0 has no effect.
    return gGraphicTextureBlendPreMain(tex, 0, 1.0f, G_BLEND_TINT, color);
}

u_int gGraphicTextureBGColorPre(u_int tex, const float bg_color[4], float blend) {
    // The blend is turned round because the mode expects the texture's share: a background share
    // of 0.25 leaves the texture 0.75.
    return gGraphicTextureBlendPreMain(tex, 0, 1.0f - blend, G_BLEND_BGCOLOR, bg_color);
}

void gGraphicTextureBlendPost(u_int tex0) {
    // The Pre functions return 0 on failure, so their result can be passed here without a test.
    if (!tex0) return;
    TexTmpUnlock(tex0);
    TexTmpFree(tex0);
}

// Copies tex1 into a temporary texture and writes a message on it; x and y are pixels from the
// picture's top left corner. Returns the locked id to release with gGraphicTextureBlendPost, or 0
// when the source or a target is lacking.
u_int gGraphicTextureMessageBlendPre(u_int tex1, int msg_type, int msg_id, int x, int y, float) {
    const TexHeader* h1 = TexAddress(tex1);
    if (!h1) return 0;
    int w = h1->w, h = h1->h;
    u_int target = blend_target(w, h);
    if (!target) return 0;
    void* buf = BufAlloc(MESSAGE_BUF_SIZE);
    sceVif1Packet pkr;
    sceVif1Packet* pk = &pkr;
    sceVif1PkInit(pk, static_cast<u_long128*>(EeUncached(buf)));
    u_long tex0 = TexMakeLoadPacketVif1(pk, tex1);
    // With the environment stack full the push is refused: the writes below
    // still aim the copy at the target, and the caller's environment, never
    // left, is what the packet restores (no pop).
    const bool pushed = gGraphicSetTexTmpFrameBuffer(pk, target, 0) == 0;
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    // The tag itself carries the sprite primitive, so each pair of UV and XYZ2 writes below draws
    // without a PRIM write.
    sceVif1PkOpenGifTag(pk, PkGifTag(ad_tag(PRIM_SPRITE_TEX_BLEND_UV), 0xe));
    u_long frame = TexRegFRAME(target);
    sceVif1PkAddGsAD(pk, GS_FRAME_1, frame);
    sceVif1PkAddGsAD(pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    sceVif1PkAddGsAD(pk, GS_SCISSOR_1, TexRegSCISSOR(target));
    sceVif1PkAddGsAD(pk, GS_XYOFFSET_1, TexRegXYOFFSET(target, 0, 0));
    sceVif1PkAddGsAD(pk, GS_TEST_1, TEST_ALWAYS);
    sceVif1PkAddGsAD(pk, GS_ALPHA_1, GsAlphaValue(GS_BLEND_CS, GS_BLEND_CD, GS_BLEND_AS, GS_BLEND_CD, 128));
    sceVif1PkAddGsAD(pk, GS_TEX0_1, tex0);
    sceVif1PkAddGsAD(pk, GS_UV, uv_of(0, 0));
    sceVif1PkAddGsAD(pk, GS_XYZ2, xyz_of((2048 - w / 2) * 16 - 8, (2048 - h / 2) * 16 - 8));
    sceVif1PkAddGsAD(pk, GS_UV, uv_of(w * 16, h * 16));
    sceVif1PkAddGsAD(pk, GS_XYZ2, xyz_of((2048 + w / 2) * 16 - 8, (2048 + h / 2) * 16 - 8));
    // The text must leave the picture's alpha alone.
    sceVif1PkAddGsAD(pk, GS_FRAME_1, frame | (0xff000000ul << 32));
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
    GMessageData msg;
    const u_char black[4] = {0, 0, 0, 128};
    // Moves the position into the target's drawing space: x = 10 in a picture 256 wide becomes 10
    // - 128 + 2048 = 1930.
    gMessageDraw2DirectPacket(pk, &msg, msg_type, msg_id, static_cast<short>(x - w / 2 + 2048),
                              static_cast<short>(y - h / 2 + 2048), 1.0f, 1.0f, 0, black);
    if (pushed)
        gGraphicResetTexTmpFrameBuffer(pk);
    else
        gGraphicMakeEnvironmentPacket(pk, 0, 0);
    sceVif1PkEnd(pk, 0);
    sceVif1PkTerminate(pk);
    TaskAddDmaSend(1, 1, buf, 1);
    return target;
}

// ---- Stored images ------------------------------------------------------------

namespace {

// Each strip stays within this limit, at four 32-bit pixels per quadword.
constexpr int STORE_STRIP_PIXELS = 131068;     // 32767 quadwords of 32-bit pixels
constexpr int HEADER_BLOCK = 128;

STORE_IMAGE store_image_work[G_STORE_IMAGE_MAX];
bool store_image_numbered;
alignas(16) sceGsStoreImage store_desc;

// Finds the slot for an id, or null. The first call also numbers the slots, so code that walks the
// table itself has to call this beforehand.
STORE_IMAGE* search_store_image_work(u_int tex_id) {
    if (!store_image_numbered) {
        for (int i = 0; i < G_STORE_IMAGE_MAX; i++) store_image_work[i].tex_id = G_STORE_IMAGE_NO0 + i;
        store_image_numbered = true;
    }
    for (STORE_IMAGE& s : store_image_work)
        if (s.tex_id == tex_id) return &s;
    return nullptr;
}

// A slot is in use while the registry still holds its header: a soft reset
// empties the registry and the heap together, and leaves the slot stale.
bool slot_live(const STORE_IMAGE& s) { return s.tex && TexRegistered(s.tex_id) == s.tex; }

int bits_per_pixel(int psm) {
    switch (psm) {
    case 0: case 48: return 32;
    case 1: case 49: return 24;
    case 2: case 10: case 50: case 58: return 16;
    case 19: case 27: return 8;
    case 20: case 36: case 44: return 4;
    default: return 32;
    }
}

}  // namespace

u_int gGraphicTexAlloc(int w, int h, int psm) { return gGraphicTexAlloc2(w, h, psm, nullptr); }

// Makes and registers a texture header for a picture in main memory and returns its id, or 0 with
// nothing left allocated. Without an image the pixels share the header's heap block; with one,
// just the header is allocated and the caller keeps ownership of the pixels, which must outlive
// the texture.
u_int gGraphicTexAlloc2(int w, int h, int psm, void* image) {
    if (psm != TEX_PSMCT32 && psm != TEX_PSMCT16S) return 0;
    if (w <= 0 || h <= 0 || w > 2048 || h > 2048) return 0;
    STORE_IMAGE* slot = nullptr;
    // The result is not needed: the call makes sure the slots have their ids.
    search_store_image_work(0);
    for (STORE_IMAGE& s : store_image_work)
        if (!slot_live(s)) {
            slot = &s;
            break;
        }
    if (!slot) return 0;
    int rw = (w + 63) & ~63;
    int rh = psm == TEX_PSMCT32 ? (h + 31) & ~31 : (h + 63) & ~63;
    // A 640 by 448 picture takes 10 * 14 = 140 pages in the 32-bit format and 10 * 7 = 70 in the
    // 16-bit one.
    int pages = (rw / 64) * (rh / (psm == TEX_PSMCT32 ? 32 : 64));
    if (pages > static_cast<int>(TEX_NPAGES_MASK)) return 0;
    // A page is 8192 bytes, so those 140 pages ask for 1146880 bytes plus the header block.
    int size = image ? 64 : pages * 8192 + HEADER_BLOCK;
    TexHeader* hp = static_cast<TexHeader*>(zuCalloc(1, size));
    if (!hp) return 0;
    u_short tex_offset = HEADER_BLOCK;
    if (image) {
        // The image is found by a 16-bit offset from the header: anything
        // it cannot reach would make uploads and read-backs use stray memory.
        uintptr_t off = reinterpret_cast<uintptr_t>(image) - reinterpret_cast<uintptr_t>(hp);
        if (reinterpret_cast<uintptr_t>(image) < reinterpret_cast<uintptr_t>(hp) + sizeof(TexHeader) ||
            off > 0xffff || (off & 15)) {
            zulibc::printf("gGraphicTexAlloc2: image %p out of reach\n", image);
            zuFree(hp);
            return 0;
        }
        tex_offset = static_cast<u_short>(off);
    }
    hp->id = G_STORE_IMAGE_ID;
    hp->revision = 1;
    hp->size = static_cast<u_int>(size);
    hp->no = slot->tex_id;
    hp->tex_offset = tex_offset;
    hp->w = static_cast<u_short>(w);
    hp->h = static_cast<u_short>(h);
    hp->tbw = hp->dbw = static_cast<u_char>(rw / 64);
    hp->tpsm = hp->dpsm = static_cast<u_char>(psm);
    hp->tw = static_cast<u_char>(Exponent(static_cast<u_int>(rw)));
    hp->th = static_cast<u_char>(Exponent(static_cast<u_int>(rh)));
    hp->n_pages = static_cast<u_short>(pages);
    // The length in quadwords: 8192 bytes per page divided by 16.
    hp->tqwc = static_cast<u_int>(pages) * 512;
    // The transfer size is rounded to whole pages, while w and h keep the visible size the caller
    // asked for.
    hp->dw = static_cast<u_short>(rw);
    hp->dh = static_cast<u_short>(rh);
    if (TexAdd(hp)) {
        zuFree(hp);
        return 0;
    }
    // The slot is filled after registration succeeds, so a refused header never makes it look
    // taken.
    slot->tex = hp;
    slot->tba = 0;
    return slot->tex_id;
}

// An unknown id or a stale slot is ignored; after a soft reset the slot's pointer no longer
// belongs to a heap block. The header leaves the registry before its memory is freed, so the
// registry never points at freed memory. An image supplied by the caller is not freed.
void gGraphicTexFree(u_int tex_id) {
    STORE_IMAGE* s = search_store_image_work(tex_id);
    if (!s || !slot_live(*s)) return;
    TexDel(s->tex);
    zuFree(s->tex);
    s->tex = nullptr;
}

// Queues a copy of a texture from GS memory into a stored image. Width, format, size and page
// count must match, because the read-back uses the stored header's layout for both sides; on a
// mismatch nothing is queued and the caller is not told.
void gGraphicTexStoreImageByTask(u_int tex_id, u_int store_tex_id) {
    if (!tex_id || !store_tex_id) return;
    const TexHeader* src = TexAddress(tex_id);
    STORE_IMAGE* s = search_store_image_work(store_tex_id);
    if (!src || !s || !slot_live(*s)) return;
    const TexHeader* dst = s->tex;
    if (src->tbw != dst->tbw || src->tpsm != dst->tpsm || src->w != dst->w || src->h != dst->h ||
        src->n_pages != dst->n_pages)
        return;
    // The block address travels to the queued call in the slot, which is the single argument
    // passed on.
    s->tba = static_cast<int>(TexTBufBaseAddress(tex_id) / TEX_BLOCK_WORDS);
    TaskAddFuncP(1, gGraphicTexStoreImageCall, s);
}

void gGraphicTexStoreImageCall(void* slot) {
    STORE_IMAGE* s = static_cast<STORE_IMAGE*>(slot);
    // The slot may have been freed between queueing and this call.
    if (!s || !s->tex) return;
    const TexHeader* hp = s->tex;
    // Keep the task layer's VIF1 handler out of the reverse transfer.
    EeDmaStatWrite(0x00020002u);
    // Reads the page-rounded size, so the rows in memory have the stride that the header
    // describes.
    gGraphicStoreImage(s->tba, hp->tbw, hp->tpsm, reinterpret_cast<u_char*>(s->tex) + hp->tex_offset, 0, 0, hp->dw,
                       hp->dh);
    // Writing 1 to a D_STAT mask bit flips it, so this second, equal write turns the VIF1
    // interrupt back on. The low bit clears the completion left by the transfer, so the handler
    // does not see it.
    EeDmaStatWrite(0x00020002u);
}

// Reads a rectangle of GS memory in strips one after another. For 640 by 448 a strip is 131068 /
// 640 = 204 rows, so the strips have 204, 204 and 40 rows, and at 32 bits dst moves on 522240
// bytes after a full one.
void gGraphicStoreImage(int bp, int bw, int psm, void* image, int x, int y, int w, int h) {
    if (h <= 0 || w <= 0) return;
    int rows = STORE_STRIP_PIXELS / w;
    if (rows < 1) rows = 1;
    u_char* dst = static_cast<u_char*>(image);
    int bpp = bits_per_pixel(psm);
    while (h > 0) {
        int n = h < rows ? h : rows;
        sceGsSetDefStoreImage(&store_desc, static_cast<short>(bp), static_cast<short>(bw), static_cast<short>(psm),
                              static_cast<short>(x), static_cast<short>(y), static_cast<short>(w),
                              static_cast<short>(n));
        // The descriptor was just written by the CPU; it has to reach memory before the DMA reads
        // it.
        SyncDCache(&store_desc, &store_desc + 1);
        sceGsExecStoreImage(&store_desc, dst);
        y += n;
        h -= n;
        dst += static_cast<size_t>(n) * w * bpp / 8;
    }
}
