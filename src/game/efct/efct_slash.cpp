/*
 * Plays a cut-screen transition: it freezes the picture, draws a stroke across it, slides the two
 * halves apart along a leaning cut and bursts them into fragments. Start copies the draw buffer
 * into a temporary texture, kept as fno. Update moves slashStep, divideStep and burstStep along
 * one shared timer, and Render picks its passes from them, so stroke and split can overlap. The
 * fragments take over where the split ends, which ties the placement in _efctSlashMakeBurstObj to
 * the vertices in _efctSlashRenderDivide. The capture is released when the burst ends or on
 * destroy; without one, the shapes are drawn untextured.
 */
#include "src/game/efct/efct_slash.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/ee/ee_printf.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_slash_epu.h"
#include "src/game/g_draw.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_main.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_load.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/sys/zu_memory.h"

namespace {

// The module's state: the capture kind of the last slash made, and whether
// one runs (kept as the effect keeps it; nothing reads it).
struct {
    int capBuf;
    int eFlg;
} slashModule;

// Used as the cut's sideways shift per pixel of height: over 448 lines the cut runs about 116
// pixels to the left from top to bottom.
constexpr float SIN15 = 0.25881904f;       // sin(0.2617993): the cut's lean
// This is 90 + 15 degrees, so the stroke, turned about the screen centre, leans the same way as
// the cut.
constexpr float STROKE_ANGLE = 1.8325955f;   // 105 degrees
constexpr float STROKE_LENGTH = 460.0f;
constexpr float STROKE_HALF_WIDTH = 16.0f;
constexpr int COLUMN_WIDTH = 32;
constexpr int FRAGMENT = 4;
constexpr int PSMCT16 = 2;

// In these PRIM values the low three bits are the shape (6 sprite, 4 triangle strip), 0x10 turns
// on texturing, 0x40 blending, and 0x100 selects UV texel coordinates instead of ST.
constexpr u_int PRIM_SPRITE_FLAT_BLEND = 0x46;
constexpr u_int PRIM_SPRITE_TEX_UV = 0x116;
constexpr u_int PRIM_SPRITE_TEX_UV_BLEND = 0x156;
constexpr u_int PRIM_STRIP_TEX_UV_BLEND = 0x154;
constexpr u_int PRIM_STRIP_FLAT_BLEND = 0x44;
constexpr u_int PRIM_STRIP_TEX_ST_BLEND = 0x54;
constexpr u_long TEST_ALWAYS = GS_TEST_PASS_ALL;
constexpr u_long ALPHA_NORMAL = GS_ALPHA_SOURCE_OVER;
constexpr u_long CLAMP_REPEAT = 0;
constexpr u_long TEX1_POINT = 0;
constexpr int BASE_PACKET = 0x800;
constexpr int BURST_CHUNK = 1000;
// A textured fragment takes four register writes (UV, XYZ2, UV, XYZ2) of 16 bytes each, hence 64
// per sprite; the 0x200 is for the setup and closing registers. Adding a write per fragment means
// raising the 64.
constexpr int BURST_PACKET = 0x200 + BURST_CHUNK * 64;
constexpr int CAPTURE_PACKET = 0x2000;

// The cast holds only while the header is the first member of EfctSlashWork.
EfctSlashWork* slash(EfctHeader* h) { return reinterpret_cast<EfctSlashWork*>(h); }

void add(sceVif1Packet* pk, int reg, u_long v) { sceVif1PkAddGsAD(pk, reg, v); }

// Pixels to GS units, held where the drawing offset still adds.
int px(float v) { return EfctFloatToCoord(v * 16.0f); }

// A pass's packet: depth writes off, Z test always.
void pass_open(sceVif1Packet* pk, int size, u_int prim) {
    gDrawPacketOpen(pk, size, prim);
    add(pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    add(pk, GS_TEST_1, TEST_ALWAYS);
    add(pk, GS_ALPHA_1, ALPHA_NORMAL);
}

// The GS keeps its registers between packets, so the depth test and depth writes changed by
// pass_open are put back before the packet goes out.
void pass_close(sceVif1Packet* pk) {
    add(pk, GS_TEST_1, G_ENV_TEST_DEFAULT);
    add(pk, GS_ZBUF_1, gGraphicGetZBufferMask(0));
    gDrawPacketSend(pk);
}

// The capture as the texture, or no texture register at all without one.
void set_capture_tex(sceVif1Packet* pk, const EfctSlashWork* w) {
    if (!w->fno) return;
    // The capture was written as a frame buffer, so the texture cache must be flushed before it is
    // sampled.
    add(pk, GS_TEXFLUSH, 0);
    add(pk, GS_TEX0_1, TexRegTEX0(w->fno));
    add(pk, GS_TEX1_1, TEX1_POINT);
    add(pk, GS_CLAMP_1, CLAMP_REPEAT);
}

// Gives the capture back through the allocator it came from, as told by slashModule.capBuf,
// unlocking before freeing. Clearing fno makes a second call do nothing, which lets both the end
// of the burst and the destroy call it.
void release_capture(EfctSlashWork* w) {
    if (!w->fno) return;
    if (slashModule.capBuf == EFCT_SLASH_CAP_Z16) {
        gTexTmpUnlock(w->fno);
        gTexTmpFree(w->fno);
    } else {
        TexTmpUnlock(w->fno);
        TexTmpFree(w->fno);
    }
    w->fno = 0;
}

// The current frame copied into texture no (W × H, 16-bit), in 32-pixel
// columns: first cleared to black, then the draw buffer with the target's
// alpha bit kept.
void capture_into(u32 no) {
    const int W = gGraphicBufferW(), H = gGraphicBufferH();
    // Vertices are placed so that the picture is centred on 2048 in GS space: a width of 640
    // starts at 1728.
    const int x0 = 2048 - W / 2, y0 = 2048 - H / 2;
    sceVif1Packet pk;
    gDrawPacketOpen(&pk, CAPTURE_PACKET, 0);
    add(&pk, GS_FRAME_1, TexRegFRAME(no));
    add(&pk, GS_XYOFFSET_1, TexRegXYOFFSET(no, 0, 0));
    add(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    add(&pk, GS_TEST_1, TEST_ALWAYS);
    for (int pass = 0; pass < 2; pass++) {
        if (pass == 0) {
            add(&pk, GS_PRIM, 0x6);
            // Alpha 128 sets the alpha bit of each 16-bit target pixel as the colour is cleared.
            add(&pk, GS_RGBAQ, GsRgbaValue(0, 0, 0, 128));
        } else {
            // The upper half of FRAME is the write mask. Masking the alpha bits keeps the ones set
            // by the clearing pass, so the draw buffer's own alpha does not get into the capture.
            add(&pk, GS_FRAME_1, TexRegFRAME(no) | static_cast<u_long>(0xFF000000u) << 32);
            add(&pk, GS_TEXFLUSH, 0);
            add(&pk, GS_TEX0_1, gGetDrawBufTex0());
            add(&pk, GS_TEX1_1, TEX1_POINT);
            add(&pk, GS_CLAMP_1, gDrawRegClampTo(0, W - 1, 0, H - 1));
            add(&pk, GS_PRIM, PRIM_SPRITE_TEX_UV);
            add(&pk, GS_RGBAQ, GS_RGBA_NEUTRAL);
        }
        for (int x = 0; x < W; x += COLUMN_WIDTH) {
            // The last column is cut short when the width is no multiple of 32. The scissor bounds
            // are inclusive, hence x1 - 1 below.
            const int x1 = x + COLUMN_WIDTH < W ? x + COLUMN_WIDTH : W;
            add(&pk, GS_SCISSOR_1, gDrawRegScissor(x, x1 - 1, 0, H - 1));
            if (pass) add(&pk, GS_UV, gDrawRegUV(x * 16, 0));
            add(&pk, GS_XYZ2, gDrawRegXYZ((x0 + x) * 16, y0 * 16));
            if (pass) add(&pk, GS_UV, gDrawRegUV(x1 * 16, H * 16));
            add(&pk, GS_XYZ2, gDrawRegXYZ((x0 + x1) * 16, (y0 + H) * 16));
        }
    }
    // Frame, offset and scissor still point at the capture texture here; later drawing would land
    // in it if they were not restored.
    add(&pk, GS_FRAME_1, gGraphicGetFrameBufferMask(0));
    add(&pk, GS_XYOFFSET_1, gGraphicGetXYOffset());
    add(&pk, GS_SCISSOR_1, gGraphicGetScissor());
    add(&pk, GS_TEST_1, G_ENV_TEST_DEFAULT);
    add(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(0));
    gDrawPacketSend(&pk);
}

}  // namespace

// A texture that cannot be had or locked is given back and the capture is
// skipped: drawing into texture 0 or another owner's pages would show (or
// overwrite) foreign memory.
static void _efctSlashCaptureTmp16(EfctSlashWork* w) {
    const u32 no = TexTmpAlloc(gGraphicBufferW(), gGraphicBufferH(), TEX_TMP_MODE_KEEP, PSMCT16);
    if (!no) return;
    if (TexTmpLock(no) != 0) {
        scePrintf("Tbuf lock fail\n");
        TexTmpFree(no);
        return;
    }
    // Set only after the lock has succeeded, so a nonzero fno means a texture that is both
    // allocated and locked, as release_capture expects.
    w->fno = no;
    capture_into(no);
}

static void _efctSlashCaptureZ16(EfctSlashWork* w) {
    const u32 no = gTexTmpAlloc(gGraphicBufferW(), gGraphicBufferH(), PSMCT16);
    if (!no) return;
    if (gTexTmpLock(no) != 0) {
        scePrintf("Tbuf lock fail\n");
        gTexTmpFree(no);
        return;
    }
    w->fno = no;
    capture_into(no);
}

// Cuts both halves into a grid of fragments and gives each its texture position, screen position,
// velocity and acceleration. The positions are those of the fully opened split, so the change from
// _efctSlashRenderDivide to the burst does not jump. Returns the motion type used.
int _efctSlashMakeBurstObj(EfctSlashWork* w) {
    const EfctSlashInitData* d = w->initData;
    const float W = static_cast<float>(gGraphicBufferW()), H = static_cast<float>(gGraphicBufferH());
    const float X0 = static_cast<float>(gGraphicDrawX0()), Y0 = static_cast<float>(gGraphicDrawY0());
    // S is the picture width lost to the open split: the gap of divideX on each side plus the
    // sideways part of the slide. With divideX 10 and divideDist 40 it is 20 + 10.35 = 30.35, so a
    // 640-pixel picture leaves Wd 609.65 to share among the columns.
    const float S = 2.0f * d->divideX + d->divideDist * SIN15;
    const float Wd = W - S, Hd = H - d->divideDist;
    // The two centres the fragments fly away from. p0 lies 32 pixels right of the cut near its top
    // and p1 32 pixels left of it near its bottom, so with a positive k the left half flies left
    // and the right half flies right.
    const float p0x = Wd / 2.0f + Hd / 2.0f * SIN15 + 32.0f, p0y = 32.0f;
    const float p1x = Wd / 2.0f - Hd / 2.0f * SIN15 - 32.0f, p1y = Hd - 32.0f;
    // Drawn once per burst, so the wind blows all fragments to the same side.
    const float sigma = Rand(2) ? 1.0f : -1.0f;
    const int type = d->burstType == 0 ? 1 + Rand(5) : d->burstType;
    for (int i = 0; i < EFCT_SLASH_BURST_ROWS; i++) {
        for (int j = 0; j < EFCT_SLASH_BURST_COLUMNS; j++) {
            EfctSlashBurstObj& b = w->burstObj[i * EFCT_SLASH_BURST_COLUMNS + j];
            const float x = Wd * static_cast<float>(j) / 100.0f, y = Hd * static_cast<float>(i) / 70.0f;
            // The cut's x at this row; it divides the grid into the left half, which has slid down
            // by divideDist, and the right half, which has slid up.
            const float xl = Wd / 2.0f + (Hd / 2.0f - y) * SIN15;
            float dx, dy, placedX, placedY;
            if (x < xl) {
                b.uv = {x + S - d->divideX, y, 0.0f, 0.0f};
                dx = x - p0x;
                dy = y - p0y;
                placedX = x;
                placedY = y + d->divideDist;
            } else {
                b.uv = {x + S - d->divideX, y + d->divideDist, 0.0f, 0.0f};
                dx = x - p1x;
                dy = y - p1y;
                placedX = x + S;
                placedY = y;
            }
            // Speed grows with distance from the centre, and RandF varies it per fragment so the
            // grid breaks up unevenly.
            const float k = d->vScale + RandF(d->flexV);
            b.v = {dx * k, dy * k, 0.0f, 0.0f};
            b.av = {};
            switch (type) {
            case 1:
                b.v.x *= d->speed;
                b.v.y *= d->speed;
                break;
            case 2: b.av.y = d->gravity + RandF(d->flexGravity); break;
            case 3: b.av.x = sigma * (d->wind + RandF(d->flexWind)); break;
            case 4:
                b.av.y = d->gravity + RandF(d->flexGravity);
                b.av.x = sigma * (d->wind + RandF(d->flexWind));
                break;
            // The acceleration points back towards the cut and grows with the distance from it, so
            // fragments are pulled in from both sides.
            case 5: b.av.x = (xl - placedX) * (0.5f + RandF(0.5f)); break;
            default: break;
            }
            b.pos = {placedX + X0, placedY + Y0, 0.0f, 0.0f};
        }
    }
    return type;
}

// Velocity is in pixels per update, while the acceleration is scaled by the time step. The new
// velocity is used at once for the position.
static void _efctSlashUpdateBurstObj(EfctSlashWork* w, float realTime) {
    for (int i = 0; i < EFCT_SLASH_BURST_NUMS; i++) {
        EfctSlashBurstObj& b = w->burstObj[i];
        b.v.x += b.av.x * realTime;
        b.v.y += b.av.y * realTime;
        b.pos.x += b.v.x;
        b.pos.y += b.v.y;
    }
}

// Lays black over the new scene beneath the other passes. It is opaque (alpha 128) until
// fadeInStartTime, then thins out over fadeTime: with a start of 10 and a length of 20, timer 15
// gives 128 - 5 * 128 / 20 = 96.
static void _efctSlashRenderFade(EfctSlashWork* w) {
    const EfctSlashInitData* d = w->initData;
    float a = 128.0f;
    if (w->timer > d->fadeInStartTime) {
        // A fade of no length is over as soon as it starts.
        if (!(d->fadeTime > 0.0f) || w->timer > d->fadeInStartTime + d->fadeTime) return;
        a = 128.0f - (w->timer - d->fadeInStartTime) * 128.0f / d->fadeTime;
    }
    sceVif1Packet pk;
    pass_open(&pk, BASE_PACKET, PRIM_SPRITE_FLAT_BLEND);
    add(&pk, GS_RGBAQ, GsRgbaValue(0, 0, 0, static_cast<u_int>(a < 0.0f ? 0.0f : a)));
    add(&pk, GS_XYZ2, gDrawRegXYZ(gGraphicDrawX0() * 16, gGraphicDrawY0() * 16));
    add(&pk, GS_XYZ2, gDrawRegXYZ(gGraphicDrawX1() * 16, gGraphicDrawY1() * 16));
    pass_close(&pk);
}

static void _efctSlashRenderBurst(EfctSlashWork* w) {
    const EfctSlashInitData* d = w->initData;
    // Time since the split ended. The whole burst fades from 128 to 0 over burstTime, so a quarter
    // of the way through A is 96.
    const float since = w->timer - d->s2dLagTime - d->divideTime;
    int A = d->burstTime > 0.0f ? EfctFloatToInt(128.0f - since * 128.0f / d->burstTime) : 0;
    if (A < 0) A = 0;
    const float X0 = static_cast<float>(gGraphicDrawX0()), Y0 = static_cast<float>(gGraphicDrawY0());
    const float X1 = static_cast<float>(gGraphicDrawX1()), Y1 = static_cast<float>(gGraphicDrawY1());
    // The fragments go in packets of BURST_CHUNK sprites, as the scratchpad
    // would move them, so no one buffer takes a large part of the pool.
    sceVif1Packet pk;
    // -1 means no packet is open. One is opened only when a visible fragment turns up, so a burst
    // that has left the screen sends nothing.
    int inPacket = -1;
    for (int i = 0; i < EFCT_SLASH_BURST_NUMS; i++) {
        const EfctSlashBurstObj& b = w->burstObj[i];
        // A position is a fragment's top left corner and a fragment is 4 pixels wide, so the
        // 5-pixel margin drops only those wholly past the left or top edge. The negated test also
        // drops positions that are not numbers.
        if (!(b.pos.x >= X0 - 5.0f && b.pos.x <= X1 + 1.0f && b.pos.y >= Y0 - 5.0f && b.pos.y <= Y1 + 1.0f)) continue;
        if (inPacket == BURST_CHUNK) {
            pass_close(&pk);
            inPacket = -1;
        }
        if (inPacket < 0) {
            pass_open(&pk, BURST_PACKET, w->fno ? PRIM_SPRITE_TEX_UV_BLEND : PRIM_SPRITE_FLAT_BLEND);
            set_capture_tex(&pk, w);
            add(&pk, GS_RGBAQ, GsRgbaValue(128, 128, 128, static_cast<u_int>(A)));
            inPacket = 0;
        }
        if (w->fno) add(&pk, GS_UV, gDrawRegUV(px(b.uv.x), px(b.uv.y)));
        add(&pk, GS_XYZ2, gDrawRegXYZ(px(b.pos.x), px(b.pos.y)));
        if (w->fno) add(&pk, GS_UV, gDrawRegUV(px(b.uv.x + FRAGMENT), px(b.uv.y + FRAGMENT)));
        add(&pk, GS_XYZ2, gDrawRegXYZ(px(b.pos.x + FRAGMENT), px(b.pos.y + FRAGMENT)));
        inPacket++;
    }
    if (inPacket >= 0) pass_close(&pk);
}

// Holds the frozen picture over the whole screen until the split starts.
static void _efctSlashRenderDivideBefore(EfctSlashWork* w) {
    const int W = gGraphicBufferW(), H = gGraphicBufferH();
    sceVif1Packet pk;
    pass_open(&pk, BASE_PACKET, w->fno ? PRIM_SPRITE_TEX_UV_BLEND : PRIM_SPRITE_FLAT_BLEND);
    set_capture_tex(&pk, w);
    add(&pk, GS_RGBAQ, GS_RGBA_NEUTRAL);
    if (w->fno) add(&pk, GS_UV, gDrawRegUV(0, 0));
    add(&pk, GS_XYZ2, gDrawRegXYZ(gGraphicDrawX0() * 16, gGraphicDrawY0() * 16));
    if (w->fno) add(&pk, GS_UV, gDrawRegUV(W * 16, H * 16));
    add(&pk, GS_XYZ2, gDrawRegXYZ(gGraphicDrawX1() * 16, gGraphicDrawY1() * 16));
    pass_close(&pk);
}

static void _efctSlashRenderDivide(EfctSlashWork* w) {
    const EfctSlashInitData* d = w->initData;
    const float W = static_cast<float>(gGraphicBufferW()), H = static_cast<float>(gGraphicBufferH());
    // r runs from 1 at the start of the split to 0 at its end, so both movements start fast and
    // ease out. Halfway, with r 0.5, the slide dd has reached 0.875 of divideDist and the gap g
    // 0.75 of divideX.
    const float r = d->divideTime > 0.0f ? (d->divideTime - (w->timer - d->s2dLagTime)) / d->divideTime : 0.0f;
    const float dd = d->divideDist * (1.0f - r * r * r), g = d->divideX * (1.0f - r * r);
    const float c = SIN15;
    // Screen x, y and texture u, v of the eight vertices; the right and
    // bottom edges are pulled inside (1/16 pixel on screen, half a texel in
    // the texture).
    struct V {
        float x, y, u, v;
    };
    // The first four vertices are the left piece, moved down by dd and left by dd * c + g; the
    // last four are the right piece, moved up by dd and right by g. The facing edges stay
    // parallel, 2 * g apart on every row they share.
    const V vs[8] = {
        {0.0f, dd, dd * c + g, 0.0f},
        {W / 2 + (H / 2 - dd) * c - g, dd, W / 2 + (H / 2) * c, 0.0f},
        {0.0f, H, dd * c + g, H - dd},
        {W / 2 - (H / 2) * c - g, H, W / 2 - (H / 2 - dd) * c, H - dd},
        {W / 2 + (H / 2) * c + g, 0.0f, W / 2 + (H / 2) * c, dd},
        {W, 0.0f, W - g, dd},
        {W / 2 - (H / 2 - dd) * c + g, H, W / 2 - (H / 2) * c, H},
        {W, H, W - g, H},
    };
    const int X0 = gGraphicDrawX0() * 16, Y0 = gGraphicDrawY0() * 16;
    sceVif1Packet pk;
    pass_open(&pk, BASE_PACKET, w->fno ? PRIM_STRIP_TEX_UV_BLEND : PRIM_STRIP_FLAT_BLEND);
    set_capture_tex(&pk, w);
    add(&pk, GS_RGBAQ, GS_RGBA_NEUTRAL);
    for (int i = 0; i < 8; i++) {
        const V& v = vs[i];
        int x = px(v.x), y = px(v.y), u = px(v.u), t = px(v.v);
        if (v.x >= W) x -= 1;
        if (v.y >= H) y -= 1;
        if (v.u >= W) u -= 8;
        if (v.v >= H) t -= 8;
        if (w->fno) add(&pk, GS_UV, gDrawRegUV(u, t));
        // The right piece's first two vertices only start its strip.
        add(&pk, i == 4 || i == 5 ? GS_XYZ3 : GS_XYZ2, gDrawRegXYZ(X0 + x, Y0 + y));
    }
    pass_close(&pk);
}

// Draws the stroke, growing while slashStep is 1 and fading while it is 2. A duration of zero
// gives f = 1, which avoids dividing by zero.
static void _efctSlashRenderSlash(EfctSlashWork* w) {
    const EfctSlashInitData* d = w->initData;
    float L = STROKE_LENGTH, f;
    float r = d->r, g = d->g, b = d->b, a = d->a;
    const bool fadeGB = d->flg & 1;
    if (w->slashStep == 1) {
        f = d->slashTime > 0.0f ? w->timer / d->slashTime : 1.0f;
        L = STROKE_LENGTH * f;
        // With flag bit 0 set, green and blue lag behind red as the stroke grows: halfway, green
        // is at a half and blue at an eighth. In the fade below they drop ahead of red in the same
        // manner.
        if (fadeGB) {
            g *= f;
            b *= f * f * f;
        }
    } else {
        f = d->slashAlphaTime > 0.0f ? (w->timer - d->slashTime) / d->slashAlphaTime : 1.0f;
        const float k = 1.0f - f;
        a *= k;
        if (fadeGB) {
            g *= k;
            b *= k * k;
        }
    }
    // A fade share that is no number (an endless fade after an endless-past
    // stroke: infinity over infinity) gives 0.
    auto byte = [](float v) { return !(v > 0.0f) ? 0u : v > 255.0f ? 255u : static_cast<u_int>(v); };
    zuFVec st{0.0f, 0.0f, 1.0f, 1.0f}, diff{};
    zuSVec crop{};
    u_int tex = 0;
    if (w->texCtrl2D) {
        EfctCtrl2DGetSTAnimData2(w->texCtrl2D, 0, w->timer, -1, 0.0f, 0.0f, &st, &diff, &crop);
        tex = EfctCtrl2DGetObjectTexID(w->texCtrl2D, 0);
    }
    sceVif1Packet pk;
    // The packet is allocated and begun in two steps, unlike in pass_open, because the texture
    // load has to go in ahead of the register writes.
    gDrawPacketAlloc(&pk, BASE_PACKET);
    const u_long tex0 = tex ? TexMakeLoadPacketVif1(&pk, tex) : 0;
    gDrawPacketBeginAD(&pk, tex ? PRIM_STRIP_TEX_ST_BLEND : PRIM_STRIP_FLAT_BLEND);
    add(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    add(&pk, GS_TEST_1, TEST_ALWAYS);
    add(&pk, GS_ALPHA_1, ALPHA_NORMAL);
    if (tex) {
        add(&pk, GS_TEXFLUSH, 0);
        add(&pk, GS_TEX0_1, tex0);
        add(&pk, GS_TEX1_1, 0x61);
        add(&pk, GS_CLAMP_1, gDrawRegClampTo(crop.x, crop.z, crop.y, crop.w));
    }
    const float cs = std::cos(STROKE_ANGLE), sn = std::sin(STROKE_ANGLE);
    const float cx = static_cast<float>(gGraphicDrawX0()) + static_cast<float>(gGraphicBufferW()) / 2.0f;
    const float cy = static_cast<float>(gGraphicDrawY0()) + static_cast<float>(gGraphicBufferH()) / 2.0f;
    const u_long rgba = GsRgbaValue(byte(r), byte(g), byte(b), byte(a));
    for (int j = 0; j < 4; j++) {
        // The end at -230 is fixed and only the other one moves with L. After the turn the fixed
        // end lies about 60 pixels right of and 222 above the centre, so the stroke runs from
        // upper right to lower left.
        const float x = j < 2 ? -230.0f : -230.0f + L;
        const float y = j & 1 ? STROKE_HALF_WIDTH : -STROKE_HALF_WIDTH;
        // The row vector (x, y) times the z rotation.
        const float rx = x * cs - y * sn, ry = x * sn + y * cs;
        // The upper half of RGBAQ is Q, here the bits of 1.0f; ST coordinates are divided by Q.
        add(&pk, GS_RGBAQ, rgba | static_cast<u_long>(0x3F800000u) << 32);
        if (tex) {
            // s runs across the stroke and t along it, so the image is stretched over the current
            // length, not uncovered bit by bit.
            const float s = j & 1 ? st.z : st.x, t = j < 2 ? st.w : st.y;
            add(&pk, GS_ST, static_cast<u_long>(std::bit_cast<u32>(s)) | static_cast<u_long>(std::bit_cast<u32>(t)) << 32);
        }
        add(&pk, GS_XYZ2, gDrawRegXYZ(px(cx + rx), px(cy + ry)));
    }
    pass_close(&pk);
}

EfctHeader* EfctSlashCreate(void* initData) {
    auto* w = static_cast<EfctSlashWork*>(EfctControlWorkAlloc(sizeof(EfctSlashWork), __func__));
    if (!w) return nullptr;
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    // Without init data the zeroed work is returned; its initData stays null, so Update and Render
    // leave at once.
    if (!initData) return &w->header;
    EfctHeaderInit(&w->header, nullptr, 1, 1, 1);
    auto* d = static_cast<EfctSlashInitData*>(initData);
    w->initData = d;
    w->burstObj = static_cast<EfctSlashBurstObj*>(
        EfctControlWorkCalloc(EFCT_SLASH_BURST_NUMS, sizeof(EfctSlashBurstObj), __func__));
    if (d->texName.get()) w->texCtrl2D = EfctCtrl2DObjCreate(d->texName.get());
    slashModule.capBuf = d->capBuf;
    slashModule.eFlg = 0;
    // The game temporary texture lives behind a 16-bit Z buffer.
    if (d->capBuf == EFCT_SLASH_CAP_Z16) gGraphicModeSetZDepth(0);
    return &w->header;
}

// Resets the timer and steps and takes the capture from what the draw buffer holds at this moment.
// A capture that is still held is kept and shown again.
int EfctSlashStart(EfctHeader* header) {
    EfctSlashWork* w = slash(header);
    w->timer = 0.0f;
    w->flg = 1;
    w->slashStep = 1;
    w->divideStep = 0;
    w->burstStep = 0;
    slashModule.eFlg = 1;
    if (!w->fno) {
        if (slashModule.capBuf == EFCT_SLASH_CAP_Z16)
            _efctSlashCaptureZ16(w);
        else
            _efctSlashCaptureTmp16(w);
    }
    return 1;
}

int EfctSlashStop(EfctHeader*) { return 1; }
int EfctSlashRestart(EfctHeader*) { return 0; }

// Advances the timer and the three step counters. The tests run in sequence without else, so one
// long step can carry a counter through several states; with a divideTime of 0 the split goes from
// waiting to burst in one call and is never drawn.
int EfctSlashUpdate(EfctHeader* header, float realTime) {
    EfctSlashWork* w = slash(header);
    const EfctSlashInitData* d = w->initData;
    if (w->flg != 1 || !d) return 0;
    w->timer += realTime;
    if (w->slashStep == 1 && w->timer > d->slashTime) w->slashStep = 2;
    if (w->slashStep == 2 && w->timer > d->slashTime + d->slashAlphaTime) w->slashStep = 3;
    if (w->divideStep == 0 && w->timer > d->s2dLagTime) w->divideStep = 1;
    if (w->divideStep == 1 && w->timer > d->s2dLagTime + d->divideTime) {
        w->divideStep = 2;
        w->burstStep = 1;
        // Made here, at the change of step, so the fragments exist before their first move just
        // below and before Render sees burstStep 1.
        if (w->burstObj) _efctSlashMakeBurstObj(w);
    }
    if (w->burstStep == 1) {
        if (w->burstObj) _efctSlashUpdateBurstObj(w, realTime);
        // Raised halfway through the burst, ahead of the end flag, while fragments are still being
        // drawn.
        if (w->timer - d->s2dLagTime - d->divideTime > d->burstTime / 2.0f) header->core.flg |= EFCT_FLG_GO_NEXT;
        if (w->timer > d->s2dLagTime + d->divideTime + d->burstTime) {
            // Update and Render both ask for flg 1, so nothing samples the capture once it is
            // released below.
            w->flg = 2;
            header->core.flg |= EFCT_FLG_END;
            w->burstStep = 2;
            release_capture(w);
            slashModule.eFlg = 0;
        }
    }
    return 0;
}

// The passes test no depth, so their order is the layering: black first, then the picture or its
// fragments, and the stroke on top. burstStep reaches 1 only as divideStep becomes 2, so the
// halves and the fragments are not drawn together.
int EfctSlashRender(EfctHeader* header) {
    EfctSlashWork* w = slash(header);
    if (w->flg != 1 || !w->initData) return 0;
    _efctSlashRenderFade(w);
    if (w->burstStep == 1 && w->burstObj) _efctSlashRenderBurst(w);
    if (w->divideStep == 0) _efctSlashRenderDivideBefore(w);
    if (w->divideStep == 1) _efctSlashRenderDivide(w);
    if (w->slashStep == 1 || w->slashStep == 2) _efctSlashRenderSlash(w);
    return 0;
}

int EfctSlashDestroy(EfctHeader* header) {
    EfctSlashWork* w = slash(header);
    gGraphicModeSetZDepth(1);
    // A slash ended before its burst still holds its capture.
    release_capture(w);
    if (w->flg == 1) slashModule.eFlg = 0;
    EfctCtrl2DObjDestroy(w->texCtrl2D);
    EfctControlWorkFree(w->burstObj);
    EfctControlWorkFree(w);
    return 1;
}

void* EfctSlashUnserialize(void* initData, int allocFlg) {
    return initData ? EfctSlashInitDataUnserializeMain(initData, allocFlg) : nullptr;
}

// The argument is ignored; the capture kind comes from the init data at creation.
void EfctSlashSetCaptureBuffer(int) {}
int EfctSlashGetCaptureBuffer() { return slashModule.capBuf; }

namespace {

// Built from a zeroed table, so callbacks not set here stay null.
const EfctBasicFunc slashFunc = [] {
    EfctBasicFunc f{};
    f.createFunc = EfctSlashCreate;
    f.updateFunc = EfctSlashUpdate;
    f.renderFunc = EfctSlashRender;
    f.destroyFunc = EfctSlashDestroy;
    f.startFunc = EfctSlashStart;
    f.stopFunc = EfctSlashStop;
    f.restartFunc = EfctSlashRestart;
    f.initDataUnserializeFunc = EfctSlashUnserialize;
    return f;
}();

}  // namespace

// Registers the callbacks and the file prefix for the slash type, and returns 1 only if setting
// the table gave back a pointer.
int EfctSlashAttachECW() {
    const EfctBasicFunc* t = EfctControlWorkSetFuncTable(EFCT_TYPE_SLASH, &slashFunc);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_SLASH, "sh00");
    return t != nullptr;
}

int EfctSlashEEditParamAttachECW() { return 1; }
