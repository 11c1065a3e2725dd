// Game graphics layer: the game fade, a cover the frame pipeline draws at its
// own point of the frame. Its rate is the cover's opacity (0 clear, 128
// covered), the opposite of the engine fade's.
#pragma once
#include "platform/pkt/libpkt.h"

enum {
    G_FADE_STEP_CLEAR = 0,
    G_FADE_STEP_FADEIN = 1,
    G_FADE_STEP_COVERED = 2,
    G_FADE_STEP_FADEOUT = 3,
    G_FADE_STEP_HOLD = 4,
};

void gGraphicFadeInit();
void gGraphicFadein(int count);
void gGraphicFadeinTime(float time);
void gGraphicFadeout(int count, int type, int r, int g, int b);
void gGraphicFadeoutTime(float time, int type, int r, int g, int b);
void gGraphicSetFadeRate(float rate);
float gGraphicGetFadeRate();
int gGraphicFadeStep();
int gGraphicIsFadeinEnd();
int gGraphicIsFadeoutEnd();
void gGraphicFadingFilterExec();
void gGraphicFadingMakePacket(sceVif1Packet* pk);
void gGraphicFadingMakePacketMain(sceVif1Packet* pk, const int color[4]);
