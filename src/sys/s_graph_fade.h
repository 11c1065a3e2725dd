// The engine fade: a flat cover over the finished frame, drawn by the
// post-filter pass. Its rate is the picture's visibility (128 clear, 0
// covered).
#pragma once
#include "platform/pkt/libpkt.h"

enum {
    FADE_STEP_COVERED = 0,
    FADE_STEP_FADEIN = 1,
    FADE_STEP_CLEAR = 2,
    FADE_STEP_FADEOUT = 3,
    FADE_STEP_HOLD = 4,
    FADE_STEP_CROSS = 5,
    FADE_STEP_FIX = 6,
};

void zuGraphicFadeInit();
void zuGraphicFadein(int count);
void zuGraphicFadeinTime(float time);
void zuGraphicFadeout(int count, int type, int r, int g, int b);
void zuGraphicFadeoutTime(float time, int type, int r, int g, int b);
void zuGraphicFlash(int count, int type, int r, int g, int b);
void zuGraphicFlashTime(float time, int type, int r, int g, int b);
void zuGraphicSetFadeRate(float rate);
float zuGraphicGetFadeRate();
void zuGraphicCrossFade(int count);
void zuGraphicCrossFadeTime(float time);
void zuGraphicFixFade(int count);
void zuGraphicFixFadeTime(float time);
int zuGraphicIsFixFade();
int zuGraphicIsFadeinEnd();
int zuGraphicIsFadeinNow();
int zuGraphicIsFadeoutEnd();
int zuGraphicIsFadeoutNow();
int zuGraphicIsFadeEnd();
// The fade state (FADE_STEP_...).
int zuGraphicFadeStep();
void zuGraphicExecFading();
void zuGraphicFadingMakePacket(sceVif1Packet* pk);
