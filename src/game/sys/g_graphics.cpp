#include "src/game/sys/g_graphics.h"

#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_sprpk.h"
#include "zu/graph/zu_graphic.h"

namespace {

constexpr float FRAME_TIME = 0.0166667f;
constexpr int SPR_SIZE = 4096;

struct FadeWork {
    int color[4];       // r, g, b and the alpha of the packet being built
    float fade_rate;    // cover opacity, 0..128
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
    SprPkInit(1, 1, &pk, reinterpret_cast<u_long128*>(0x70000000), SPR_SIZE, nullptr, SPR_SIZE);
    gGraphicFadingMakePacket(&pk);
    SprPkExec();
    // The cover of a frame is drawn with the rate before the frame's step.
    // Durations are above 0 here: the setters finish a fade of no length at once.
    FadeWork& f = fade_work;
    if (f.fade_step == G_FADE_STEP_FADEIN) {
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
    int alpha = static_cast<int>(fade_work.fade_rate + 0.5f);
    if (alpha <= 0) return;
    fade_work.color[3] = alpha;
    gGraphicFadingMakePacketMain(pk, fade_work.color);
}

void gGraphicFadingMakePacketMain(sceVif1Packet* pk, const int color[4]) {
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, 1, 0x46, GIF_PACKED, 1), GIF_REG_AD));
    sceVif1PkAddGsAD(pk, GS_ALPHA_1, 0x44);
    sceVif1PkAddGsAD(pk, GS_TEST_1, 0x30003);
    sceVif1PkAddGsAD(pk, GS_RGBAQ, static_cast<u_long>(color[0] & 0xff) | static_cast<u_long>(color[1] & 0xff) << 8 |
                                       static_cast<u_long>(color[2] & 0xff) << 16 |
                                       static_cast<u_long>(color[3] & 0xff) << 24);
    int x1 = zuGraphicDrawX1() * 16 - 8;
    u_long y0 = static_cast<u_long>(zuGraphicDrawY0() * 16 - 8);
    u_long y1 = static_cast<u_long>(zuGraphicDrawY1() * 16 - 8);
    for (int x = zuGraphicDrawX0() * 16 - 8; x < x1; x += 1024) {
        sceVif1PkAddGsAD(pk, GS_XYZ2, static_cast<u_long>(x) | y0 << 16);
        sceVif1PkAddGsAD(pk, GS_XYZ2, static_cast<u_long>(x + 1024) | y1 << 16);
    }
    sceVif1PkAddGsAD(pk, GS_TEST_1, 0x5000D);
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
}
