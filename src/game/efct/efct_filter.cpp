/*
 * Runs full-screen effects in two ways. Timed requests for blur rate, colour filter and flashes
 * sit in a small table, one slot per kind, which EfctFilterUpdate advances and empties. Filter
 * parts are effect objects with their own keys: their update either sets a screen value directly
 * or queues a drawing pass as a 3D task, and the pass captures the frame into temporary textures
 * and draws it back. The system glare temporarily replaces the keys of one registered glare part,
 * saves that part's time and gives it back once the easing out has ended.
 */
#include "src/game/efct/efct_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_dar_table.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_filter_epu.h"
#include "src/game/efct/efct_inter.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/sys/zu_memory.h"

#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/g_bezier.h"
#include "src/game/g_draw.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_graph_cfilter.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_graph_fakeblur.h"

namespace {

// Indexed by filter type, so a second request of a kind replaces the first while different kinds
// run side by side. An all-zero slot is a free one.
EfctFilterWork filterWork[EFCT_FILTER_WORK_NUMS];

// The flash presets: white, black, red, yellow, blue, green.
const EfctColorVector screenFlashColor[6] = {
    {255, 255, 255, 128}, {0, 0, 0, 128}, {255, 64, 32, 128}, {255, 255, 16, 128}, {16, 32, 255, 128}, {16, 255, 64, 128},
};

// Upper limit for the blur rate, applied both to direct requests and to the keys of filter parts.
constexpr float FAKE_BLUR_MAX = 0.9f;
constexpr float FLASH_TIME = 0.1f;

void kill_work(EfctFilterWork* w) {
    gKeyControlDestroy(w->key);
    gKeyControlDestroy(w->key2);
    // Clearing the slot also drops the key pointers, so a later kill of the same slot cannot
    // destroy these keys a second time.
    std::memset(w, 0, sizeof(*w));
}

void flash(const EfctFilterWork* w) { zuGraphicFlashTime(FLASH_TIME, 0, w->color.r, w->color.g, w->color.b); }

void _efctFilterUpdateWork(EfctFilterWork* w, float dt) {
    switch (w->type) {
    case EFCT_FILTER_FAKE_BLUR:
        // The timer runs without keys too, so a work whose keys failed still ends.
        w->timer += dt;
        if (w->key) {
            float rate = 0.0f;
            gKeyControlGetKeyValue(w->key, &rate, w->timer);
            zuGraphicSetFakeBlur(rate);
        }
        break;
    case EFCT_FILTER_COLOR:
        w->timer += dt;
        // Both key controls are required; if either could not be created, the filter stays as it
        // was until the timer ends the work.
        if (w->key && w->key2) {
            float color[4] = {}, alpha[4] = {};
            gKeyControlGetKeyValue(w->key, color, w->timer);
            gKeyControlGetKeyValue(w->key2, alpha, w->timer);
            zuGraphicSetColorFilter(color, alpha);
        }
        break;
    case EFCT_FILTER_FLASH:
        // The interval counts from the end of the flash in progress.
        if (zuGraphicIsFadeinEnd()) {
            w->timer += dt;
            // Resetting the timer here keeps the expiry test in EfctFilterUpdate from ending the
            // work while flashes remain. After the last one, count is 0, the timer runs on to the
            // interval and the slot is freed.
            if (w->count > 0 && w->timer >= w->time) {
                w->timer = 0.0f;
                w->count--;
                flash(w);
            }
        }
        break;
    default:
        std::memset(w, 0, sizeof(*w));
        break;
    }
}

}  // namespace

// Zeroes the slots without destroying their keys, so running works have to be killed first, as
// EfctFilterDestroy does.
void EfctFilterInit() { std::memset(filterWork, 0, sizeof(filterWork)); }

void EfctFilterDestroy() {
    for (EfctFilterWork& w : filterWork) {
        if (!w.be) continue;
        // Ending a work does not undo what it set on the screen, so the screen state of each
        // active kind is put back to neutral before its slot is released.
        switch (w.type) {
        case EFCT_FILTER_FAKE_BLUR:
            zuGraphicSetFakeBlur(0.0f);
            break;
        case EFCT_FILTER_COLOR: {
            const float zero[4] = {};
            zuGraphicSetColorFilter(zero, zero);
            break;
        }
        case EFCT_FILTER_FLASH:
            zuGraphicFadein(0);
            break;
        default:
            break;
        }
        kill_work(&w);
    }
    EfctFilterInit();
}

void EfctFilterUpdate(float dt) {
    for (EfctFilterWork& w : filterWork) {
        if (!w.be) continue;
        _efctFilterUpdateWork(&w, dt);
        // be is tested again because the update clears a slot of unknown type. The update runs
        // before the expiry test, so the final value has been set by the time the keys go, and it
        // stays on the screen.
        if (w.be && w.time <= w.timer) kill_work(&w);
    }
}

EfctFilterWork* _efctFilterGetWork(int no) {
    if (no < 0 || no >= EFCT_FILTER_WORK_NUMS) return nullptr;
    EfctFilterWork* w = &filterWork[no];
    // The slot comes back empty: a run in progress loses its keys here. Callers that ease from the
    // present state therefore read it from the graphics layer, not from the old work.
    kill_work(w);
    return w;
}

gKeyControl* EfctFilterKeyCreate(const float* from, const float* to, int nums, float time) {
    // The screen filter's key is the scene's: it outlives the instance whose
    // script started it, until the filter ends or the next replaces it.
    zuMemSuspendCharge();
    // Two keys, start and end, with nums values in each.
    gKeyControl* key = gKeyControlCreate(2, static_cast<s16>(nums));
    // Resumed before the null test, so that a failed creation does not leave charging suspended.
    zuMemResumeCharge();
    if (!key) return nullptr;
    for (int k = 0; k < 2; k++) {
        const float* v = k == 0 ? from : to;
        // Key 0 sits at time 0 with the from values, key 1 at the full duration with the to
        // values.
        gKeyControlSetKeyTime(key, k, k == 0 ? 0.0f : time);
        for (int e = 0; e < nums; e++) gKeyControlSetKeyValue(key, k, e, v[e]);
        gKeyControlSetKeyInTanType(key, k, G_TAN_SMOOTH);
        gKeyControlSetKeyOutTanType(key, k, G_TAN_SMOOTH);
    }
    // Done last, when times, values and tangent types are all in place.
    gKeyControlUpdateKeyTable(key);
    return key;
}

void EfctFilterSetFakeBlur(float rate, float time) {
    // The clamp comes before the branch, so the eased and the immediate path obey the same limit.
    rate = std::clamp(rate, 0.0f, FAKE_BLUR_MAX);
    if (time > 0.0f) {
        EfctFilterWork* w = _efctFilterGetWork(EFCT_FILTER_FAKE_BLUR);
        w->be = 1;
        w->type = EFCT_FILTER_FAKE_BLUR;
        w->time = time;
        // Starting from the rate now in force avoids a jump when one blur request follows another.
        const float from = zuGraphicFakeBlurRate();
        w->key = EfctFilterKeyCreate(&from, &rate, 1, time);
    } else {
        zuGraphicSetFakeBlur(rate);
    }
}

void EfctFilterSetColorFilter(const float color[4], const float alpha[4], float time) {
    if (time > 0.0f) {
        EfctFilterWork* w = _efctFilterGetWork(EFCT_FILTER_COLOR);
        w->be = 1;
        w->type = EFCT_FILTER_COLOR;
        w->time = time;
        int c[4], a[4];
        zuGraphicGetColorFilterColor(c);
        zuGraphicGetColorFilterAlpha(a);
        float fromColor[4], fromAlpha[4];
        for (int i = 0; i < 4; i++) {
            // The getters return integers while the keys hold fractions. Colour is full at 255 and
            // alpha at 128, so a colour of 51 becomes 0.2 and an alpha of 64 becomes 0.5.
            fromColor[i] = static_cast<float>(c[i]) / 255.0f;
            fromAlpha[i] = static_cast<float>(a[i]) / 128.0f;
        }
        w->key = EfctFilterKeyCreate(fromColor, color, 4, time);
        w->key2 = EfctFilterKeyCreate(fromAlpha, alpha, 4, time);
    } else {
        zuGraphicSetColorFilter(color, alpha);
    }
}

void EfctFilterSetScreenFlash(int colorNo, int count, float interval) {
    // Presets are numbered 0 to 5; other numbers are ignored, as is a count below 1.
    if (colorNo < 0 || colorNo > 5 || count < 1) return;
    const EfctColorVector& c = screenFlashColor[colorNo];
    EfctFilterSetScreenFlashDirect(c.r, c.g, c.b, count, interval);
}

void EfctFilterSetScreenFlashDirect(int r, int g, int b, int count, float interval) {
    if (count <= 0) return;
    EfctFilterWork* w = _efctFilterGetWork(EFCT_FILTER_FLASH);
    w->be = 1;
    w->type = EFCT_FILTER_FLASH;
    w->color = {static_cast<short>(r), static_cast<short>(g), static_cast<short>(b), 128};
    // The first flash fires at once below, so count holds the ones still to come: a request for 3
    // stores 2. The cap keeps the value within a byte, which limits a request to 256 flashes.
    w->count = static_cast<u8>(std::min(count - 1, 255));
    w->timer = 0.0f;
    w->time = interval;
    // Flashes closer than two frames would run into each other.
    if (w->count > 0 && interval <= gGetFtoT(2)) w->time = gGetFtoT(2);
    flash(w);
}

// ---- Screen passes ------------------------------------------------------------

const u_long efct_glare_copy_test[EFCT_GLARE_MODE_NUMS] = {0x30405, 0x30805, 0x30004};

namespace {

// Sprites with UV addressing: textured, textured and blended, untextured,
// untextured and blended.
constexpr u_long PRIM_TEX = 0x116;
constexpr u_long PRIM_TEX_BLEND = 0x156;
constexpr u_long PRIM_FLAT = 0x106;
constexpr u_long PRIM_FLAT_BLEND = 0x146;
constexpr u_long TEX1_BILINEAR = 0x61;
constexpr int COLUMN_WIDTH = 32;
constexpr int GS_CENTRE = 2048;

constexpr int BLUR_PASS_MAX = 5;
constexpr int BLUR_PASS_MAX_LONG = 15;
// Both packet sizes allow 4096 bytes per pass: 0x5000 / 5 and 0xF000 / 15. A higher pass limit
// needs a larger packet, since one that overflows is not sent.
constexpr int BLUR_PACKET_SIZE = 0x5000;
constexpr int BLUR_PACKET_SIZE_LONG = 0xF000;
constexpr int DIFF_PACKET_SIZE = 0x5000;
constexpr int GLARE_PACKET_SIZE = 0x7000;
constexpr int ALPHA_PACKET_SIZE = 0x7000;
constexpr float GLARE_SPREAD_MIN = 1.0f;
constexpr float GLARE_SPREAD_MAX = 10.0f;

constexpr u_long TEST_ALWAYS = GS_TEST_PASS_ALL;
constexpr u_long TEST_NO_ALPHA = GsTestDepth(GS_ZTST_ALWAYS);
constexpr u_long TEST_GEQUAL0 = GsTestAlpha(GS_ATST_GEQUAL) | GsTestDepth(GS_ZTST_ALWAYS);
// The glare's lay-back onto pixels whose frame alpha bit is 0 only.
constexpr u_long TEST_GLARE_DEST_ALPHA = 0x3400B;
constexpr u_long ALPHA_OVER = GS_ALPHA_SOURCE_OVER;
constexpr u_long ALPHA_ADD = GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_AS, GS_BLEND_CD);
constexpr u_long alpha_fix(u_int fix) { return GsAlphaValue(GS_BLEND_CS, GS_BLEND_CD, GS_BLEND_FIX, GS_BLEND_CD, fix); }
constexpr u_long alpha_add_fix(u_int fix) {
    return GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_FIX, GS_BLEND_CD, fix);
}

// Builds a GS CLAMP value: region clamp (2) for both axes, then minimum and maximum u and v in 10
// bits each, at bits 4, 14, 24 and 34. The limits are whole texels, and the masks confine them to
// 0 to 1023.
u_long clamp_region(int u0, int u1, int v0, int v1) {
    return 2ul | 2ul << 2 | static_cast<u_long>(u0 & 0x3ff) << 4 | static_cast<u_long>(u1 & 0x3ff) << 14 |
           static_cast<u_long>(v0 & 0x3ff) << 24 | static_cast<u_long>(v1 & 0x3ff) << 34;
}

// A rectangle in sixteenths of a pixel, and the texture area it shows in
// sixteenths of a texel.
struct FilterRect {
    int x0, y0, x1, y1;
    int u0, v0, u1, v1;
};

// Half extents hw, hh around the centre, showing the whole texture of
// u × v texels. A rectangle that leaves the GS's coordinate range (a glare
// spread above 2048 pixels) is cut to the target area visible, w × h, its
// texture coordinates cut in proportion.
FilterRect centred_rect(float hw, float hh, int u, int v, int w, int h) {
    FilterRect r{};
    const float x0 = GS_CENTRE - hw, x1 = GS_CENTRE + hw, y0 = GS_CENTRE - hh, y1 = GS_CENTRE + hh;
    float cx0 = x0, cx1 = x1, cy0 = y0, cy1 = y1;
    // The usable range is 0 to 4095. Each axis is tested and cut separately.
    if (x0 < 0.0f || x1 > 2 * GS_CENTRE - 1) {
        cx0 = static_cast<float>(GS_CENTRE - w / 2);
        cx1 = static_cast<float>(GS_CENTRE + w / 2);
    }
    if (y0 < 0.0f || y1 > 2 * GS_CENTRE - 1) {
        cy0 = static_cast<float>(GS_CENTRE - h / 2);
        cy1 = static_cast<float>(GS_CENTRE + h / 2);
    }
    // The 8 is half a pixel in sixteenths. For a 640-wide target the left edge is 1728, so 1728 *
    // 16 - 8 = 27640.
    r.x0 = EfctFloatToCoord(cx0 * 16.0f) - 8;
    r.x1 = EfctFloatToCoord(cx1 * 16.0f) - 8;
    r.y0 = EfctFloatToCoord(cy0 * 16.0f) - 8;
    r.y1 = EfctFloatToCoord(cy1 * 16.0f) - 8;
    // Uncut, this gives 0 and the full texture width. With 80 texels stretched to 6400 pixels and
    // cut to 640, the fractions are 0.45 and 0.55, so the visible part runs from texel 36 to 44
    // and the image keeps its scale.
    r.u0 = EfctFloatToCoord((cx0 - x0) / (x1 - x0) * u * 16.0f);
    r.u1 = EfctFloatToCoord((cx1 - x0) / (x1 - x0) * u * 16.0f);
    r.v0 = EfctFloatToCoord((cy0 - y0) / (y1 - y0) * v * 16.0f);
    r.v1 = EfctFloatToCoord((cy1 - y0) / (y1 - y0) * v * 16.0f);
    return r;
}

FilterRect full_rect(int w, int h, int u, int v) {
    return centred_rect(static_cast<float>(w / 2), static_cast<float>(h / 2), u, v, w, h);
}

void add(sceVif1Packet* pk, int reg, u_long value) { sceVif1PkAddGsAD(pk, reg, value); }

// One rectangle sent as columns 32 pixels wide over dstW × dstH, each under
// its own SCISSOR.
void _efctFilterBlurMakePacketSub(sceVif1Packet* pk, const FilterRect& r, int dstW, int dstH) {
    // Each column sends the whole rectangle, and the scissor lets 32 pixels of it through; a
    // 640-wide target takes 20 columns. The scissor is left on the last column, so code that draws
    // next must set its own, as pass_close does for the frame.
    for (int x = 0; x < dstW; x += COLUMN_WIDTH) {
        add(pk, GS_SCISSOR_1, gDrawRegScissor(x, x + COLUMN_WIDTH - 1, 0, dstH - 1));
        add(pk, GS_UV, gDrawRegUV(r.u0, r.v0));
        add(pk, GS_XYZ2, gDrawRegXYZ(r.x0, r.y0));
        add(pk, GS_UV, gDrawRegUV(r.u1, r.v1));
        add(pk, GS_XYZ2, gDrawRegXYZ(r.x1, r.y1));
    }
}

// The same routine under its second name.
void _efctFilterBlurMakePacketSub2(sceVif1Packet* pk, const FilterRect& r, int dstW, int dstH) {
    _efctFilterBlurMakePacketSub(pk, r, dstW, dstH);
}

void _efctFilterSetWriteBufferToTex(sceVif1Packet* pk, int W, int H) {
    add(pk, GS_TEX0_1, gGetDrawBufTex0());
    add(pk, GS_TEX1_1, TEX1_BILINEAR);
    // Keeps bilinear filtering from reading texels outside the visible frame.
    add(pk, GS_CLAMP_1, clamp_region(0, W - 1, 0, H - 1));
}

void _efctFilterSetFrameBufferToTmpTex(sceVif1Packet* pk, u_int tex) {
    add(pk, GS_FRAME_1, TexRegFRAME(tex));
    add(pk, GS_SCISSOR_1, TexRegSCISSOR(tex));
    add(pk, GS_XYOFFSET_1, TexRegXYOFFSET(tex, 0, 0));
    add(pk, GS_FBA_1, 0);
}

void _efctFilterSetFrameBuffer(sceVif1Packet* pk) {
    // The mask protects the frame's alpha bits, so laying an image back changes colour alone.
    add(pk, GS_FRAME_1, gGraphicGetFrameBufferMask(0xFF000000u));
    add(pk, GS_SCISSOR_1, gGraphicGetScissor());
    add(pk, GS_XYOFFSET_1, gGraphicGetXYOffset());
}

void _efctFilterSetTmpTex(sceVif1Packet* pk, u_int tex, int w, int h) {
    // The texture may just have been drawn to; without the flush the GS could still sample old
    // texels from its texture buffer.
    add(pk, GS_TEXFLUSH, 0);
    add(pk, GS_TEX0_1, TexRegTEX0(tex));
    add(pk, GS_TEX1_1, TEX1_BILINEAR);
    // Sampling stops one texel inside the border. lay_back_from widens this again when the whole
    // texture is wanted.
    add(pk, GS_CLAMP_1, clamp_region(1, w - 2, 1, h - 2));
}

void _efctFilterCopyBuffer(sceVif1Packet* pk, u_int dst, u_int src, int srcW, int srcH, int dstW, int dstH,
                           float scale) {
    // Sets the source, the target and the scissor, but not PRIM, RGBAQ, TEST or ALPHA: these stay
    // as the caller last set them and decide whether the copy replaces, blends or adds. A scale
    // above 1 enlarges the image about the centre of the target.
    _efctFilterSetTmpTex(pk, src, srcW, srcH);
    _efctFilterSetFrameBufferToTmpTex(pk, dst);
    _efctFilterBlurMakePacketSub2(
        pk, centred_rect(dstW * scale / 2.0f, dstH * scale / 2.0f, srcW, srcH, dstW, dstH), dstW, dstH);
}

void _efctFilterFillRegion(sceVif1Packet* pk, const FilterRect& r, int w, int h, u_long color) {
    add(pk, GS_PRIM, PRIM_TEX);
    add(pk, GS_RGBAQ, color);
    add(pk, GS_TEST_1, TEST_NO_ALPHA);
    add(pk, GS_ALPHA_1, ALPHA_OVER);
    _efctFilterBlurMakePacketSub(pk, r, w, h);
}

void _efctFilterSubRegion(sceVif1Packet* pk, const FilterRect& r, int w, int h, const EfctColorVector& c) {
    add(pk, GS_PRIM, PRIM_FLAT_BLEND);
    add(pk, GS_RGBAQ,
        GsRgbaValue(static_cast<u_int>(c.r), static_cast<u_int>(c.g), static_cast<u_int>(c.b), 128));
    add(pk, GS_TEST_1, TEST_NO_ALPHA);
    // The blend is (0 - Cs) * 128 / 128 + Cd, which subtracts the colour from the target: 200 with
    // a colour of 60 becomes 140.
    add(pk, GS_ALPHA_1, GsAlphaValue(GS_BLEND_ZERO, GS_BLEND_CS, GS_BLEND_FIX, GS_BLEND_CD, 128));
    _efctFilterBlurMakePacketSub(pk, r, w, h);
}

// A pass's packet, bounded by its buffer: one that ran out is dropped.
void pass_open(sceVif1Packet* pk, int size) {
    gDrawPacketOpen(pk, size, 0);
    // pEnd counts in 4-byte words, hence size / 4. It gives the packet the limit that the overflow
    // test in pass_close depends on.
    pk->pEnd = reinterpret_cast<u_int*>(pk->pBase) + size / 4;
    // Depth writes are masked for the whole pass, so full-screen rectangles do not overwrite the
    // scene's depth.
    add(pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    add(pk, GS_TEXFLUSH, 0);
}

void pass_close(sceVif1Packet* pk, bool zWrite) {
    // Undoes the pass's own target, scissor and test, so that later drawing reaches the frame
    // again. Depth writes come back only if zWrite is set.
    add(pk, GS_FRAME_1, gGraphicGetFrameBufferMask(0));
    add(pk, GS_SCISSOR_1, gGraphicGetScissor());
    add(pk, GS_TEST_1, G_ENV_TEST_DEFAULT);
    if (zWrite) add(pk, GS_ZBUF_1, gGraphicGetZBufferMask(0));
    // A cut-off packet must not reach the GS. Its buffer is freed here, and the pass has no effect
    // on the screen.
    if (pk->overflow) {
        BufFree(pk->pBase);
        return;
    }
    gDrawPacketSend(pk);
}

// Temporary textures of one pass: all taken and locked, or none.
struct TmpTextures {
    u_int no[3] = {};
    int nums = 0;
    bool Take(const int (*sizes)[2], int n) {
        for (int i = 0; i < n; i++) {
            // Number 0 stands for no texture. A size that has been divided down to 0 is refused
            // without asking the allocator.
            const u_int t = sizes[i][0] > 0 && sizes[i][1] > 0 ? TexTmpAlloc(sizes[i][0], sizes[i][1], 1, 0) : 0;
            if (!t) return false;
            // Recorded before the lock is tried, so that the destructor also frees a texture whose
            // lock fails.
            no[nums++] = t;
            if (TexTmpLock(t) != 0) return false;
        }
        return true;
    }
    ~TmpTextures() {
        // Runs on each way out of a pass, which is why the passes can return early after a failed
        // Take without freeing anything themselves.
        for (int i = 0; i < nums; i++) TexTmpFree(no[i]);
    }
};

u_long rgba(const EfctColorVector& c, int a) {
    return GsRgbaValue(static_cast<u_int>(c.r), static_cast<u_int>(c.g), static_cast<u_int>(c.b),
                       static_cast<u_int>(a));
}

// The frame scaled into the temporary texture tex of tw × th.
void capture_frame(sceVif1Packet* pk, u_int tex, int tw, int th, int W, int H) {
    // The target is set first, then the frame as the source. Drawing is unblended and neutral in
    // colour, so the texture receives a scaled copy.
    _efctFilterSetFrameBufferToTmpTex(pk, tex);
    _efctFilterSetWriteBufferToTex(pk, W, H);
    add(pk, GS_PRIM, PRIM_TEX);
    add(pk, GS_TEST_1, TEST_ALWAYS);
    add(pk, GS_RGBAQ, GS_RGBA_NEUTRAL);
    _efctFilterBlurMakePacketSub(pk, full_rect(tw, th, W, H), tw, th);
}

// Targets the frame again with the whole of tex (tw × th) as the texture.
void lay_back_from(sceVif1Packet* pk, u_int tex, int tw, int th) {
    _efctFilterSetFrameBuffer(pk);
    _efctFilterSetTmpTex(pk, tex, tw, th);
    // Has to follow _efctFilterSetTmpTex, which sets a clamp one texel smaller on each side.
    add(pk, GS_CLAMP_1, clamp_region(0, tw - 1, 0, th - 1));
}

EfctColorVector color_at(const EfctRGBAKey* keys, int nums, float t) {
    EfctColorVector c{};
    // Without keys the colour stays zero, alpha included, and a pass that blends by this alpha
    // then adds nothing.
    if (keys && nums > 0) EfctGetColorVecFromKey(keys, nums, t, &c);
    return c;
}

}  // namespace

int _efctFilterBlurAddFunc(void* data) {
    auto* w = static_cast<EfctFilterPartsWork*>(data);
    const EfctFilterPartsInitData* d = w->initData;
    const int W = gGraphicBufferW(), H = gGraphicBufferH();
    const bool half = w->kind == EFCT_FILTER_KIND_HALF_BLUR;
    // The half-size variant loses detail in the capture and is filtered on the way back up, which
    // softens the image further.
    const int tw = half ? W / 2 : W, th = half ? H / 2 : H;
    const bool longBlur = d->flg & EFCT_FILTER_PARTS_BLUR15;
    const int n = std::min<int>(d->drawCount, longBlur ? BLUR_PASS_MAX_LONG : BLUR_PASS_MAX);
    if (n <= 0) return 1;
    const int sizes[1][2] = {{tw, th}};
    TmpTextures tmp;
    if (!tmp.Take(sizes, 1)) return 1;
    const u_int tex = tmp.no[0];
    const EfctColorVector c = color_at(d->colorKey.get(), d->colorKeyNums, w->header.core.time);
    sceVif1Packet pk;
    pass_open(&pk, longBlur ? BLUR_PACKET_SIZE_LONG : BLUR_PACKET_SIZE);
    for (int i = 1; i <= n; i++) {
        // The weights fall as 1/i in whole numbers: an alpha of 120 gives 120, 60, 40, 30 and 24
        // over five passes.
        const int a = c.a / i;
        // Captured anew in each pass, so a later pass works on the result of the earlier ones.
        capture_frame(&pk, tex, tw, th, W, H);
        // Lay back over the frame at a falling weight.
        lay_back_from(&pk, tex, tw, th);
        add(&pk, GS_PRIM, PRIM_TEX_BLEND);
        add(&pk, GS_RGBAQ, rgba(c, a));
        add(&pk, GS_TEST_1, TEST_GEQUAL0);
        // The constant is a weight out of 128: 64 mixes the capture and the frame evenly.
        add(&pk, GS_ALPHA_1, alpha_fix(static_cast<u_int>(a)));
        _efctFilterBlurMakePacketSub(&pk, full_rect(W, H, tw, th), W, H);
    }
    pass_close(&pk, false);
    return 1;
}

int _efctFilterDiffAddFunc(void* data) {
    auto* w = static_cast<EfctFilterPartsWork*>(data);
    const EfctFilterPartsInitData* d = w->initData;
    const int W = gGraphicBufferW(), H = gGraphicBufferH();
    const float t = w->header.core.time;
    const int sizes[1][2] = {{W, H}};
    TmpTextures tmp;
    if (!tmp.Take(sizes, 1)) return 1;
    const u_int tex = tmp.no[0];
    const EfctColorVector c = color_at(d->colorKey.get(), d->colorKeyNums, t);
    // Without a position key control the offset stays zero and the capture lands exactly on the
    // frame.
    float off[2] = {};
    if (w->posKeyControl) gKeyControlGetKeyValue(w->posKeyControl, off, t);
    sceVif1Packet pk;
    pass_open(&pk, DIFF_PACKET_SIZE);
    capture_frame(&pk, tex, W, H, W, H);
    // The frame becomes the capture modulated by the colour...
    lay_back_from(&pk, tex, W, H);
    _efctFilterFillRegion(&pk, full_rect(W, H, W, H), W, H, rgba(c, c.a));
    // ...and the capture is laid over it shifted by the offset.
    add(&pk, GS_PRIM, PRIM_TEX_BLEND);
    add(&pk, GS_RGBAQ, GS_RGBA_NEUTRAL);
    add(&pk, GS_TEST_1, TEST_GEQUAL0);
    add(&pk, GS_ALPHA_1, alpha_fix(static_cast<u_int>(c.a)));
    FilterRect r = full_rect(W, H, W, H);
    // Offsets are in pixels and the rectangle in sixteenths, so 2.5 becomes 40. The corners move
    // while the texture coordinates stay, which shifts the image.
    const int dx = EfctFloatToCoord(off[0] * 16.0f), dy = EfctFloatToCoord(off[1] * 16.0f);
    r.x0 += dx;
    r.x1 += dx;
    r.y0 += dy;
    r.y1 += dy;
    _efctFilterBlurMakePacketSub(&pk, r, W, H);
    pass_close(&pk, true);
    return 1;
}

namespace {

struct systemGlareWork {
    // The first glare part created while none is registered; cleared when that part is destroyed.
    EfctFilterPartsWork* glareWork;
    EfctFilterPartsInitData* systemGlareInitData;
    // The part's own time, kept while its clock counts an easing.
    float time;
};
systemGlareWork sysGlareWork;
EfctRGBAKey glareColorKey[3];
EfctFloatKey glareValueKey[3];

// Templates for the easing keys. set_color_key overwrites time and colour, so what survives from
// here is the interpolation type; the 128s of key 2 also serve as a scale of 1.0 for the target
// colour.
const EfctRGBAKey glareColorKeyS[3] = {
    {1, 0.0f, 0, 0, 0, 0}, {1, 0.5f, 0, 0, 0, 0}, {1, 1.0f, 128, 128, 128, 128}};
const EfctRGBAKey glareEndColorKeyS[3] = {{1, 0.0f, 0, 0, 0, 0}, {1, 0.5f, 0, 0, 0, 0}, {1, 1.0f, 0, 0, 0, 0}};
const EfctFloatKey glareValueKeyS[3] = {{1, 0.0f, 1.0f}, {1, 0.7f, 1.0f}, {1, 1.0f, 1.0f}};

float _efctFilterPartsGetFloatKeyValueMain(const EfctFloatKey* key, int nums, float t, float lo, float hi) {
    // The lower limit is also the result when the lookup leaves v unset.
    float v = lo;
    EfctFloatKeyGetValue(key, nums, t, &v);
    return std::clamp(v, lo, hi);
}

float last_time(const EfctRGBAKey* keys, int nums) { return nums > 0 ? keys[nums - 1].time : 0.0f; }

}  // namespace

int _efctFilterGlareFunc(void* data) {
    auto* w = static_cast<EfctFilterPartsWork*>(data);
    const EfctFilterPartsInitData* d = w->initData;
    const EfctRGBAKey* colorKey = d->colorKey.get();
    const EfctFloatKey* valueKey = d->valueKey.get();
    int colorNums = d->colorKeyNums, valueNums = d->valueKeyNums;
    if ((w->flg & EFCT_FILTER_PARTS_SYSTEM_GLARE) && sysGlareWork.systemGlareInitData) {
        // While the flag is set, the part draws with the shared easing keys, and the mode, flags
        // and draw count come from the system data too.
        d = sysGlareWork.systemGlareInitData;
        colorKey = glareColorKey;
        valueKey = glareValueKey;
        colorNums = valueNums = 3;
        const float t = w->header.core.time;
        if ((w->flg & EFCT_FILTER_PARTS_SYSTEM_GLARE_END) && t >= last_time(glareColorKey, 3) &&
            t >= EfctFloatKeyGetLastTime(glareValueKey, 3)) {
            // The easing back has ended: the part returns to its own keys.
            w->header.core.time = sysGlareWork.time;
            w->flg &= ~(EFCT_FILTER_PARTS_SYSTEM_GLARE | EFCT_FILTER_PARTS_SYSTEM_GLARE_END);
            d = w->initData;
            colorKey = d->colorKey.get();
            valueKey = d->valueKey.get();
            colorNums = d->colorKeyNums;
            valueNums = d->valueKeyNums;
        }
    }
    if (!colorKey || !valueKey || colorNums <= 0 || valueNums <= 0) return 1;
    // The mode indexes efct_glare_copy_test, so a value beyond the table must stop here.
    if (d->glareMode >= EFCT_GLARE_MODE_NUMS) return 1;
    // Read again, because the end of an easing may just have restored the part's own time.
    const float t = w->header.core.time;
    const int n = std::min<int>(d->drawCount, EFCT_GLARE_DRAW_MAX);
    const EfctColorVector c = color_at(colorKey, colorNums, t);
    const float v = _efctFilterPartsGetFloatKeyValueMain(valueKey, valueNums, t, GLARE_SPREAD_MIN, GLARE_SPREAD_MAX);
    const int W = gGraphicBufferW(), H = gGraphicBufferH();
    // A 640 x 448 frame gives 80 x 56, 40 x 28 and 20 x 14. A frame side below 32 makes the
    // smallest size 0, and Take then refuses the pass.
    const int w8 = W / 8, h8 = H / 8, w16 = W / 16, h16 = H / 16, w32 = W / 32, h32 = H / 32;
    const int sizes[3][2] = {{w8, h8}, {w16, h16}, {w32, h32}};
    TmpTextures tmp;
    if (!tmp.Take(sizes, 3)) return 1;
    const u_int t8 = tmp.no[0], t16 = tmp.no[1], t32 = tmp.no[2];
    sceVif1Packet pk;
    pass_open(&pk, GLARE_PACKET_SIZE);
    // Clear the smallest and the largest reduction.
    for (const u_int tex : {t32, t8}) {
        const int tw = tex == t32 ? w32 : w8, th = tex == t32 ? h32 : h8;
        _efctFilterSetFrameBufferToTmpTex(&pk, tex);
        add(&pk, GS_PRIM, PRIM_FLAT);
        add(&pk, GS_RGBAQ, 0);
        add(&pk, GS_TEST_1, TEST_ALWAYS);
        add(&pk, GS_ALPHA_1, ALPHA_OVER);
        _efctFilterBlurMakePacketSub(&pk, full_rect(tw, th, 0, 0), tw, th);
    }
    // Capture the pixels the mode's alpha test lets through at an eighth.
    _efctFilterSetWriteBufferToTex(&pk, W, H);
    _efctFilterSetFrameBufferToTmpTex(&pk, t8);
    add(&pk, GS_PRIM, PRIM_TEX);
    add(&pk, GS_TEST_1, efct_glare_copy_test[d->glareMode]);
    add(&pk, GS_RGBAQ, GS_RGBA_NEUTRAL);
    add(&pk, GS_ALPHA_1, ALPHA_OVER);
    _efctFilterBlurMakePacketSub(&pk, full_rect(w8, h8, W, H), w8, h8);
    // Only what is brighter than the colour remains.
    add(&pk, GS_TEST_1, TEST_ALWAYS);
    _efctFilterSubRegion(&pk, full_rect(w8, h8, 0, 0), w8, h8, c);
    add(&pk, GS_PRIM, PRIM_TEX_BLEND);
    add(&pk, GS_RGBAQ, GS_RGBA_NEUTRAL);
    // Each round shrinks the eighth to a sixteenth and a thirty-second, then adds both back onto
    // the eighth, enlarged by the spread and weighted by 96 / 128 = 0.75. Because the next round
    // starts from that sum, more rounds widen and brighten the glow; with n = 0 the bare
    // highlights are laid back.
    for (int i = 0; i < n; i++) {
        add(&pk, GS_ALPHA_1, ALPHA_OVER);
        _efctFilterCopyBuffer(&pk, t16, t8, w8, h8, w16, h16, 1.0001f);
        add(&pk, GS_PRIM, PRIM_TEX_BLEND);
        add(&pk, GS_RGBAQ, GS_RGBA_NEUTRAL);
        add(&pk, GS_TEST_1, TEST_ALWAYS);
        add(&pk, GS_ALPHA_1, ALPHA_OVER);
        _efctFilterCopyBuffer(&pk, t32, t16, w16, h16, w32, h32, 1.0002f);
        add(&pk, GS_PRIM, PRIM_TEX_BLEND);
        add(&pk, GS_RGBAQ, GsRgbaValue(128, 128, 128, 96));
        add(&pk, GS_TEST_1, TEST_ALWAYS);
        add(&pk, GS_ALPHA_1, ALPHA_ADD);
        _efctFilterCopyBuffer(&pk, t8, t16, w16, h16, w8, h8, v);
        add(&pk, GS_RGBAQ, GsRgbaValue(128, 128, 128, 96));
        _efctFilterCopyBuffer(&pk, t8, t32, w32, h32, w8, h8, v);
    }
    // Lay the glow back over the frame, enlarged by the spread.
    _efctFilterSetFrameBuffer(&pk);
    // The key's alpha sets the strength of the glow out of 128. It is added to the frame, so dark
    // areas of the glow leave the frame as it is.
    add(&pk, GS_ALPHA_1, alpha_add_fix(static_cast<u_int>(c.a)));
    _efctFilterSetTmpTex(&pk, t8, w8, h8);
    add(&pk, GS_PRIM, PRIM_TEX_BLEND);
    add(&pk, GS_RGBAQ, GS_RGBA_NEUTRAL);
    add(&pk, GS_TEST_1, (d->flg & EFCT_FILTER_PARTS_GLARE_DEST_ALPHA) ? TEST_GLARE_DEST_ALPHA : TEST_GEQUAL0);
    // The spread applies here once more: at v = 2 the rectangle is twice the frame in each
    // direction, and its middle half is what shows.
    _efctFilterBlurMakePacketSub(&pk, centred_rect(W * v / 2.0f, H * v / 2.0f, w8, h8, W, H), W, H);
    pass_close(&pk, false);
    return 1;
}

void EfctFilterSetFrameBufferAlpha(unsigned char least_alpha, unsigned char alpha) {
    const int W = gGraphicBufferW(), H = gGraphicBufferH();
    const int sizes[1][2] = {{W, H}};
    TmpTextures tmp;
    if (!tmp.Take(sizes, 1)) return;
    const u_int tex = tmp.no[0];
    sceVif1Packet pk;
    pass_open(&pk, ALPHA_PACKET_SIZE);
    const FilterRect full = full_rect(W, H, W, H);
    _efctFilterSetWriteBufferToTex(&pk, W, H);
    _efctFilterSetFrameBufferToTmpTex(&pk, tex);
    // The temporary texture starts at zero, so pixels that fail the alpha test below keep an alpha
    // of 0. With a least alpha of 64 and an alpha of 64, a pixel of 100 ends at 100 * 64 / 128 =
    // 50, and one of 40 ends at 0.
    add(&pk, GS_PRIM, PRIM_FLAT);
    add(&pk, GS_RGBAQ, 0);
    add(&pk, GS_TEST_1, TEST_ALWAYS);
    _efctFilterBlurMakePacketSub(&pk, full, W, H);
    // Only the pixels of at least the least alpha arrive.
    add(&pk, GS_PRIM, PRIM_TEX);
    add(&pk, GS_RGBAQ, GS_RGBA_NEUTRAL);
    add(&pk, GS_TEST_1, GsTestAlpha(GS_ATST_GEQUAL, least_alpha) | GsTestDepth(GS_ZTST_ALWAYS));
    _efctFilterBlurMakePacketSub(&pk, full, W, H);
    // Back into the frame's alpha channel alone, modulated by alpha.
    add(&pk, GS_FRAME_1, gGraphicGetFrameBufferMask(0x00FFFFFFu));
    add(&pk, GS_SCISSOR_1, gGraphicGetScissor());
    add(&pk, GS_XYOFFSET_1, gGraphicGetXYOffset());
    _efctFilterSetTmpTex(&pk, tex, W, H);
    add(&pk, GS_CLAMP_1, clamp_region(0, W - 1, 0, H - 1));
    add(&pk, GS_PRIM, PRIM_TEX_BLEND);
    add(&pk, GS_RGBAQ, GsRgbaValue(128, 128, 128, alpha));
    add(&pk, GS_TEST_1, TEST_GEQUAL0);
    add(&pk, GS_ALPHA_1, ALPHA_OVER);
    _efctFilterBlurMakePacketSub(&pk, full, W, H);
    pass_close(&pk, true);
}

// ---- Filter parts ---------------------------------------------------------------

namespace {

constexpr float FADE_TIME_MIN = 0.01f;
constexpr float FADE_TIME_MAX = 100.0f;

// Valid because the callbacks receive the address that EfctFilterPartsCreate returned, the header
// inside the work. The header must stay the first member.
EfctFilterPartsWork* parts(EfctHeader* header) { return reinterpret_cast<EfctFilterPartsWork*>(header); }

// The pass a kind queues, its task level, or null.
int (*pass_of(int kind, int* level))(void*) {
    *level = TLV_3D_EFCT_FILTER_0;
    // Update and destroy both look the task up by level, function and work, so the two must get
    // the same answer for a kind. Kinds that set screen values or fades have no pass and yield
    // null.
    switch (kind) {
    case EFCT_FILTER_KIND_HALF_BLUR:
    case EFCT_FILTER_KIND_FULL_BLUR:
        return _efctFilterBlurAddFunc;
    case EFCT_FILTER_KIND_DIFF:
        return _efctFilterDiffAddFunc;
    case EFCT_FILTER_KIND_GLARE:
        *level = TLV_3D_EFCT_FILTER_1;
        return _efctFilterGlareFunc;
    default:
        return nullptr;
    }
}

void set_color_filter_from_keys(const EfctFilterPartsInitData* d, float t, bool withAlphaKey) {
    zuFVec color{}, alphaVec{};
    if (d->colorKey.get() && d->colorKeyNums > 0) EfctGetRGBAVecFromKey(d->colorKey.get(), d->colorKeyNums, t, &color);
    if (withAlphaKey) {
        if (d->colorAlphaKey.get() && d->colorAlphaKeyNums > 0)
            EfctGetRGBAVecFromKey(d->colorAlphaKey.get(), d->colorAlphaKeyNums, t, &alphaVec);
        // The fourth alpha component is not taken from the alpha keys. Without them, the reverse
        // holds: the colour key's alpha goes into the fourth component and the other three are 0.
        alphaVec.w = 0.0f;
    } else {
        alphaVec = {0.0f, 0.0f, 0.0f, color.w};
    }
    const float c[4] = {color.x, color.y, color.z, color.w}, a[4] = {alphaVec.x, alphaVec.y, alphaVec.z, alphaVec.w};
    zuGraphicSetColorFilter(c, a);
}

}  // namespace

EfctHeader* EfctFilterPartsCreate(void* initData) {
    auto* d = static_cast<EfctFilterPartsInitData*>(initData);
    if (!d) return nullptr;
    auto* w = static_cast<EfctFilterPartsWork*>(EfctControlWorkAlloc(sizeof(EfctFilterPartsWork), __func__));
    if (!w) return nullptr;
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    EfctHeaderInit(&w->header, nullptr, 0, 0, 0);
    // The part keeps a pointer, not a copy, so the init data has to outlive it.
    w->initData = d;
    w->kind = d->kind;
    if (d->posKey.get() && d->posKeyNums > 0)
        w->posKeyControl = EfctBezierKeyControlCreate(d->posKey.get(), d->posKeyNums, 16, 2);
    // The system glare drives a single part. Further glare parts run on their own keys and are not
    // registered while this one lives.
    if (w->kind == EFCT_FILTER_KIND_GLARE && !sysGlareWork.glareWork) sysGlareWork.glareWork = w;
    return &w->header;
}

int EfctFilterPartsUpdate(EfctHeader* header, float) {
    EfctFilterPartsWork* w = parts(header);
    const EfctFilterPartsInitData* d = w->initData;
    const float t = header->core.time;
    switch (w->kind) {
    case EFCT_FILTER_KIND_FAKE_BLUR:
        if (d->valueKey.get() && d->valueKeyNums > 0)
            zuGraphicSetFakeBlur(
                _efctFilterPartsGetFloatKeyValueMain(d->valueKey.get(), d->valueKeyNums, t, 0.0f, FAKE_BLUR_MAX));
        break;
    case EFCT_FILTER_KIND_COLOR:
        set_color_filter_from_keys(d, t, false);
        break;
    case EFCT_FILTER_KIND_COLOR_ALPHA:
        set_color_filter_from_keys(d, t, true);
        break;
    default:
        break;
    }
    // The screen values above are set regardless of this switch; it holds back the drawing passes
    // alone.
    if (!gDrawEffectEnvGet()) return 0;
    // The blur kinds draw nothing without passes.
    const bool blur = w->kind == EFCT_FILTER_KIND_HALF_BLUR || w->kind == EFCT_FILTER_KIND_FULL_BLUR;
    if (blur && d->drawCount == 0) return 0;
    int level;
    // The check keeps a part from being queued twice when its task from an earlier update is still
    // there.
    if (int (*pass)(void*) = pass_of(w->kind, &level))
        if (gTaskCheck(TID_3D, level, pass, w) != GTASK_CHK_FOUND) gTaskAdd1(TID_3D, level, pass, w);
    return 0;
}

int EfctFilterPartsRender(EfctHeader*) { return 1; }

int EfctFilterPartsDestroy(EfctHeader* header) {
    EfctFilterPartsWork* w = parts(header);
    // Resets the screen values while the work still exists; the queued pass is removed further
    // down, before the memory is freed.
    EfctFilterPartsStop(header);
    gKeyControlDestroy(w->posKeyControl);
    w->posKeyControl = nullptr;
    if (w->kind == EFCT_FILTER_KIND_GLARE && sysGlareWork.glareWork == w) sysGlareWork.glareWork = nullptr;
    // No pass may run for a freed part.
    int level;
    if (int (*pass)(void*) = pass_of(w->kind, &level))
        if (gTaskCheck(TID_3D, level, pass, w) == GTASK_CHK_FOUND) gTaskDel(TID_3D, level, pass, w);
    EfctControlWorkFree(w);
    return 1;
}

int EfctFilterPartsStart(EfctHeader* header) {
    EfctFilterPartsWork* w = parts(header);
    float t = w->initData->time;
    // A negative time becomes 0.01 and one above 100 becomes 100; a time of 0 passes through
    // unchanged.
    if (t < 0.0f) t = FADE_TIME_MIN;
    if (t > FADE_TIME_MAX) t = FADE_TIME_MAX;
    switch (w->kind) {
    case EFCT_FILTER_KIND_FADEIN:
        zuGraphicFadeinTime(t);
        break;
    case EFCT_FILTER_KIND_FADEOUT:
        zuGraphicFadeoutTime(t, 0, 0, 0, 0);
        break;
    case EFCT_FILTER_KIND_CROSS_FADE:
        zuGraphicCrossFadeTime(t);
        break;
    case EFCT_FILTER_KIND_FIX_FADE:
        zuGraphicFixFadeTime(t);
        break;
    default:
        break;
    }
    return 1;
}

int EfctFilterPartsStop(EfctHeader* header) {
    EfctFilterPartsWork* w = parts(header);
    // Clears the visible and started flags first, then brings the screen value this kind controls
    // back to neutral. Blur, difference and glare passes hold no lasting screen value, so they
    // need nothing more.
    header->core.flg &= ~(EFCT_FLG_VISIBLE | EFCT_FLG_START);
    const float zero[4] = {};
    switch (w->kind) {
    case EFCT_FILTER_KIND_FAKE_BLUR:
        zuGraphicSetFakeBlur(0.0f);
        break;
    case EFCT_FILTER_KIND_COLOR:
    case EFCT_FILTER_KIND_COLOR_ALPHA:
        zuGraphicSetColorFilter(zero, zero);
        break;
    case EFCT_FILTER_KIND_FADEIN:
    case EFCT_FILTER_KIND_FADEOUT:
    case EFCT_FILTER_KIND_CROSS_FADE:
    case EFCT_FILTER_KIND_FIX_FADE:
        // The four fade kinds share one reset, a fade-in of zero length.
        zuGraphicFadeinTime(0.0f);
        break;
    default:
        break;
    }
    return 1;
}

int EfctFilterPartsRestart(EfctHeader* header) {
    EfctFilterPartsStop(header);
    EfctFilterPartsStart(header);
    return 1;
}

void* EfctFilterPartsUnserialize(void* initData, int allocFlg) {
    return initData ? EfctFilterPartsInitDataUnserializeMain(initData, allocFlg) : nullptr;
}

namespace {

const EfctBasicFunc filterPartsFunc = [] {
    // Starts zeroed, so callbacks not assigned below are null.
    EfctBasicFunc f{};
    f.createFunc = EfctFilterPartsCreate;
    f.updateFunc = EfctFilterPartsUpdate;
    f.renderFunc = EfctFilterPartsRender;
    f.destroyFunc = EfctFilterPartsDestroy;
    f.startFunc = EfctFilterPartsStart;
    f.stopFunc = EfctFilterPartsStop;
    f.restartFunc = EfctFilterPartsRestart;
    f.initDataUnserializeFunc = EfctFilterPartsUnserialize;
    return f;
}();

}  // namespace

int EfctFilterPartsAttachECW() {
    const EfctBasicFunc* t = EfctControlWorkSetFuncTable(EFCT_TYPE_FILTER_PARTS, &filterPartsFunc);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_FILTER_PARTS, "fi00");
    return t != nullptr;
}

int EfctFilterPartsEEditParamAttachECW() { return 1; }

// ---- System glare ---------------------------------------------------------------

EfctFilterPartsWork* EfctFilterSystemGlareGetWork() { return sysGlareWork.glareWork; }

void EfctFilterSystemGlareInit() {
    // Attaches once: a repeated call returns here, so the single detach in
    // EfctFilterSystemGlareClear balances it.
    if (sysGlareWork.systemGlareInitData) return;
    EfctInitData* root = EfctLoadingDataHeaderAttachAllData(EfctGetSystemGalreDarID());
    if (!root) return;
    // Its first node is the glare part whose keys the battle eases to.
    if (root->id == EFCT_TYPE_FILTER_PARTS && root->version == 0)
        sysGlareWork.systemGlareInitData = static_cast<EfctFilterPartsInitData*>(root->initData.get());
    else
        EfctLoadingDataHeaderDetachAllData(EfctGetSystemGalreDarID());
}

void EfctFilterSystemGlareClear() {
    if (!sysGlareWork.systemGlareInitData) return;
    EfctLoadingDataHeaderDetachAllData(EfctGetSystemGalreDarID());
    // The null pointer tells the glare pass and the easing functions that the data is gone; a part
    // still flagged falls back to its own keys.
    sysGlareWork.systemGlareInitData = nullptr;
}

namespace {

// Key 1 of the system glare data: its colour and its spread; false when the
// data has fewer keys.
bool system_glare_targets(EfctRGBAKey* color, float* value) {
    // Expects the system data to be attached; glare_easing tests that before calling.
    const EfctFilterPartsInitData* s = sysGlareWork.systemGlareInitData;
    if (!s->colorKey.get() || s->colorKeyNums < 2 || !s->valueKey.get() || s->valueKeyNums < 2) return false;
    *color = s->colorKey.get()[1];
    *value = s->valueKey.get()[1].f;
    return true;
}

void own_keys_at(const EfctFilterPartsWork* w, float t, EfctColorVector* c, float* v) {
    const EfctFilterPartsInitData* d = w->initData;
    *c = color_at(d->colorKey.get(), d->colorKeyNums, t);
    *v = _efctFilterPartsGetFloatKeyValueMain(d->valueKey.get(), d->valueKeyNums, t, 0.0f, GLARE_SPREAD_MAX);
}

void set_color_key(EfctRGBAKey* k, const EfctRGBAKey& tmpl, float time, const EfctColorVector& c) {
    *k = tmpl;
    k->time = time;
    // The colour vector holds shorts and the key holds bytes, so values are clamped first: 300
    // becomes 255 instead of wrapping to 44.
    k->r = static_cast<u8>(std::clamp<int>(c.r, 0, 255));
    k->g = static_cast<u8>(std::clamp<int>(c.g, 0, 255));
    k->b = static_cast<u8>(std::clamp<int>(c.b, 0, 255));
    k->a = static_cast<u8>(std::clamp<int>(c.a, 0, 255));
}

// What both easings start from: key 1 of the system glare data and the
// glare part's own keys, at its saved time or its current one.
struct GlareEasing {
    EfctRGBAKey target;
    float targetValue;
    EfctColorVector own;
    float ownValue;
};

EfctFilterPartsWork* glare_easing(bool atSavedTime, GlareEasing* g) {
    EfctFilterPartsWork* w = sysGlareWork.glareWork;
    // On null, g is not completely filled and must not be read; both callers return at once.
    if (!w || !sysGlareWork.systemGlareInitData) return nullptr;
    if (!system_glare_targets(&g->target, &g->targetValue)) return nullptr;
    own_keys_at(w, atSavedTime ? sysGlareWork.time : w->header.core.time, &g->own, &g->ownValue);
    return w;
}

}  // namespace

void EfctFilterSystemGlareStart(float T) {
    GlareEasing g;
    // A start while the system keys are still in force (easing back after
    // the last end) keeps the own time saved at the first start: the part's
    // time now counts the easing, not its own keys.
    const bool held = sysGlareWork.glareWork && (sysGlareWork.glareWork->flg & EFCT_FILTER_PARTS_SYSTEM_GLARE);
    EfctFilterPartsWork* w = glare_easing(held, &g);
    if (!w) return;
    const EfctRGBAKey& target = g.target;
    const EfctColorVector& own = g.own;
    const float ownValue = g.ownValue, targetValue = g.targetValue;
    const EfctRGBAKey& k2 = glareColorKeyS[2];
    // Scales the target by key 2 of the template out of 128. At 128 this gives the target
    // unchanged, for example 128 * 90 / 128 = 90.
    const EfctColorVector end = {static_cast<short>(k2.r * target.r / 128), static_cast<short>(k2.g * target.g / 128),
                                 static_cast<short>(k2.b * target.b / 128), static_cast<short>(k2.a * target.a / 128)};
    set_color_key(&glareColorKey[0], glareColorKeyS[0], 0.0f, own);
    // The colour rests on the part's own value for the first half and then moves to the target,
    // while the spread waits until 0.7 of T. With T = 2 they set out at 1.0 and 1.4.
    set_color_key(&glareColorKey[1], glareColorKeyS[1], 0.5f * T, own);
    set_color_key(&glareColorKey[2], glareColorKeyS[2], 1.0f * T, end);
    const float values[3] = {ownValue, ownValue, targetValue};
    const float times[3] = {0.0f, 0.7f * T, 1.0f * T};
    for (int i = 0; i < 3; i++) glareValueKey[i] = {glareValueKeyS[i].interType, times[i], values[i]};
    // Must come before the time is reset below, or the part's own position in its keys would be
    // lost.
    if (!held) sysGlareWork.time = w->header.core.time;
    // Easing in, then held at the system glare until the next end.
    w->flg = (w->flg | EFCT_FILTER_PARTS_SYSTEM_GLARE) & ~EFCT_FILTER_PARTS_SYSTEM_GLARE_END;
    w->header.core.time = 0.0f;
}

void EfctFilterSystemGlareEnd(float T) {
    GlareEasing g;
    // Aims at the part's own values at the saved time, the same time the glare pass restores when
    // the easing ends, so the handover shows no jump. It relies on a start having saved that time.
    EfctFilterPartsWork* w = glare_easing(true, &g);
    if (!w) return;
    const EfctRGBAKey& target = g.target;
    const EfctColorVector& own = g.own;
    const float ownValue = g.ownValue, targetValue = g.targetValue;
    const EfctColorVector from = {target.r, target.g, target.b, target.a};
    set_color_key(&glareColorKey[0], glareEndColorKeyS[0], 0.0f, from);
    set_color_key(&glareColorKey[1], glareEndColorKeyS[1], 0.5f * T, own);
    set_color_key(&glareColorKey[2], glareEndColorKeyS[2], 1.0f * T, own);
    const float values[3] = {targetValue, ownValue, ownValue};
    // The spread uses the colour template's times here, so both are back at the part's own values
    // by half of T and rest there until T.
    for (int i = 0; i < 3; i++) glareValueKey[i] = {glareValueKeyS[i].interType, glareEndColorKeyS[i].time * T, values[i]};
    // The end flag lets the glare pass drop both flags once the last key time is reached; a new
    // start clears it and holds the system glare again.
    w->flg |= EFCT_FILTER_PARTS_SYSTEM_GLARE | EFCT_FILTER_PARTS_SYSTEM_GLARE_END;
    w->header.core.time = 0.0f;
}
