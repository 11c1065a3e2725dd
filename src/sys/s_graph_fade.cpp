/*
 * Runs the screen fade as a small state machine. A request sets the step, its length in seconds
 * and perhaps a colour; `zuGraphicExecFading` advances it by the frame time, and the packet
 * function draws a cover whose strength follows the resulting rate. Cross and fix steps dissolve
 * from the previous picture through the fake blur instead of ramping the rate.
 */
#include "src/sys/s_graph_fade.h"

#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_graph_fakeblur.h"
#include "src/sys/s_vsync.h"
#include "zu/graph/zu_graphic.h"

namespace {

constexpr float FRAME_TIME = 0.0166667f;
constexpr float FLASH_FRAME_TIME = FRAME_TIME / 2;

struct Work {
    u_int fade_prev_vsync_count;
    u_int fade_step;
    float fade_rate;      // picture visibility, 0..128
    float fade_count;     // duration of the running fade, seconds
    float fade_counter;   // seconds elapsed in it
    u_int fade_r, fade_g, fade_b;
    u_int flash;
};

Work d;

// The rate is left alone, so a new fade carries on from the present visibility without a jump.
void start(u_int step, float time) {
    d.fade_step = step;
    d.fade_count = time;
    d.fade_counter = 0.0f;
}

void fadeout(float time, int r, int g, int b, u_int flash) {
    start(FADE_STEP_FADEOUT, time);
    d.fade_r = static_cast<u_int>(r);
    d.fade_g = static_cast<u_int>(g);
    d.fade_b = static_cast<u_int>(b);
    d.flash = flash;
}

// Rate change per second of a timed fade. A fade of no duration has none: it
// completes in its first step, as its counter has then reached its length.
float speed() { return d.fade_count > 0.0f ? 128.0f / d.fade_count : 0.0f; }

}  // namespace

void zuGraphicFadeInit() {
    // Zeroed state means covered, rate 0 and colour black, so the screen stays black until a
    // fade-in or a rate is requested.
    d = Work{};
    d.fade_prev_vsync_count = VSyncGetCount();
}

void zuGraphicFadein(int count) { zuGraphicFadeinTime(static_cast<float>(count) * FRAME_TIME); }
void zuGraphicFadeinTime(float time) {
    start(FADE_STEP_FADEIN, time);
    d.flash = 0;
}

void zuGraphicFadeout(int count, int, int r, int g, int b) {
    fadeout(static_cast<float>(count) * FRAME_TIME, r, g, b, 0);
}
void zuGraphicFadeoutTime(float time, int, int r, int g, int b) { fadeout(time, r, g, b, 0); }
// The count spans the whole flash, so each half gets half of it: 20 gives 10 frames out and 10
// back in.
void zuGraphicFlash(int count, int, int r, int g, int b) {
    fadeout(static_cast<float>(count) * FLASH_FRAME_TIME, r, g, b, 1);
}
void zuGraphicFlashTime(float time, int, int r, int g, int b) { fadeout(time * 0.5f, r, g, b, 1); }

void zuGraphicSetFadeRate(float rate) {
    if (rate <= 0.0f) {
        d.fade_rate = 0.0f;
        d.fade_step = FADE_STEP_COVERED;
    } else if (rate >= 128.0f) {
        d.fade_rate = 128.0f;
        d.fade_step = FADE_STEP_CLEAR;
    } else {
        d.fade_rate = rate;
        // A rate in between is held: no step advances it, and `zuGraphicIsFadeEnd` does not report
        // it as ended.
        d.fade_step = FADE_STEP_HOLD;
    }
}
float zuGraphicGetFadeRate() { return d.fade_rate; }

void zuGraphicCrossFade(int count) { zuGraphicCrossFadeTime(static_cast<float>(count) * FRAME_TIME); }
void zuGraphicCrossFadeTime(float time) { start(FADE_STEP_CROSS, time); }

void zuGraphicFixFade(int count) { zuGraphicFixFadeTime(static_cast<float>(count) * FRAME_TIME); }
void zuGraphicFixFadeTime(float time) {
    // When already covered, the call changes nothing, so the present cover colour survives.
    if (d.fade_step == FADE_STEP_COVERED) return;
    d.fade_r = d.fade_g = d.fade_b = 0;
    start(FADE_STEP_FIX, time);
}

int zuGraphicIsFixFade() { return d.fade_step == FADE_STEP_FIX; }
int zuGraphicIsFadeinEnd() { return d.fade_step == FADE_STEP_CLEAR; }
int zuGraphicIsFadeinNow() { return d.fade_step == FADE_STEP_FADEIN; }
int zuGraphicIsFadeoutEnd() { return d.fade_step == FADE_STEP_COVERED; }
int zuGraphicIsFadeoutNow() { return d.fade_step == FADE_STEP_FADEOUT; }
int zuGraphicIsFadeEnd() { return d.fade_step == FADE_STEP_COVERED || d.fade_step == FADE_STEP_CLEAR; }
int zuGraphicFadeStep() { return static_cast<int>(d.fade_step); }

void zuGraphicExecFading() {
    float dt = gGetDT();
    switch (d.fade_step) {
    case FADE_STEP_FADEIN:
        d.fade_rate += speed() * dt;
        // Starting from a partly visible picture, the rate reaches 128 before the time is up and
        // waits here; the step ends by the counter, not by the rate.
        if (d.fade_rate > 128.0f) d.fade_rate = 128.0f;
        d.fade_counter += dt;
        if (d.fade_counter >= d.fade_count) {
            d.fade_rate = 128.0f;
            d.fade_step = FADE_STEP_CLEAR;
        }
        break;
    case FADE_STEP_FADEOUT:
        d.fade_rate -= speed() * dt;
        if (d.fade_rate < 0.0f) d.fade_rate = 0.0f;
        d.fade_counter += dt;
        if (d.fade_counter >= d.fade_count) {
            d.fade_rate = 0.0f;
            // A flash turns into a fade-in of the same length. That call clears the flash flag and
            // the counter.
            if (d.flash)
                zuGraphicFadeinTime(d.fade_count);
            else
                d.fade_step = FADE_STEP_COVERED;
        }
        break;
    case FADE_STEP_CROSS:
    case FADE_STEP_FIX: {
        bool cross = d.fade_step == FADE_STEP_CROSS;
        float before = d.fade_count - d.fade_counter;
        d.fade_counter += dt;
        // The rate jumps to its final value at once, and the visible change comes from the blur
        // alone.
        d.fade_rate = cross ? 128.0f : 0.0f;
        if (d.fade_counter >= d.fade_count) {
            // Holding the counter at the length makes the last share exactly 0, never negative.
            // Over four equal frames the shares are 3/4, 2/3, 1/2 and 0; multiplied up, the old
            // picture falls evenly through 3/4, 1/2, 1/4 and 0.
            d.fade_counter = d.fade_count;
            d.fade_step = cross ? FADE_STEP_CLEAR : FADE_STEP_COVERED;
        }
        // Each frame keeps the share of the previous picture that the rest of
        // the dissolve still needs; a dissolve with no time left keeps none.
        float keep = before > 0.0f ? (d.fade_count - d.fade_counter) / before : 0.0f;
        zuGraphicSetFakeBlur(keep);
        break;
    }
    default:
        break;
    }
}

void zuGraphicFadingMakePacket(sceVif1Packet* pk) {
    // Visibility becomes cover strength, rounded: rate 0 gives 128, fully opaque, and 127.5 or
    // more gives 0, where no packet is needed.
    int alpha = 128 - static_cast<int>(d.fade_rate + 0.5f);
    if (alpha == 0) return;
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, 1, 0x46, GIF_PACKED, 1), GIF_REG_AD));
    sceVif1PkAddGsAD(pk, GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
    // The cover's vertices have depth 0, so the depth test must not reject them. This setting is
    // still in force when the packet ends.
    sceVif1PkAddGsAD(pk, GS_TEST_1, GS_TEST_PASS_ALL);
    sceVif1PkAddGsAD(pk, GS_RGBAQ, static_cast<u_long>(d.fade_r & 0xff) | static_cast<u_long>(d.fade_g & 0xff) << 8 |
                                       static_cast<u_long>(d.fade_b & 0xff) << 16 |
                                       static_cast<u_long>(alpha & 0xff) << 24);
    int x1 = zuGraphicDrawX1() * 16 - 8;
    u_long y0 = static_cast<u_long>(zuGraphicDrawY0() * 16 - 8);
    u_long y1 = static_cast<u_long>(zuGraphicDrawY1() * 16 - 8);
    // The cover is drawn in strips of 1024 units, 64 pixels each, so a width of 640 takes ten
    // sprites. The last strip may reach past the right edge if the width is not a multiple of 64.
    for (int x = zuGraphicDrawX0() * 16 - 8; x < x1; x += 1024) {
        sceVif1PkAddGsAD(pk, GS_XYZ2, static_cast<u_long>(x) | y0 << 16);
        sceVif1PkAddGsAD(pk, GS_XYZ2, static_cast<u_long>(x + 1024) | y1 << 16);
    }
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
}
