// Game sound layer.
#pragma once
#include "zu/zu_types.h"

void gSoundStopAll();
void gSoundSECall(int call_no);
void gSoundStreamPlay(int ch, int str_no);
void gSoundStreamFadeoutTime(int ch, float sec);
int gSoundStreamIsPlaying(int ch);
int gSoundStreamGetPlayStrNo(int ch);
