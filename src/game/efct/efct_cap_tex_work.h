// Captured-screen textures: copies of the picture drawn so far, sampled by
// distortion and heat-haze effects.
#pragma once
#include "zu/zu_types.h"

struct EfctCapTexWork {
    u32 capturedTexID;              // per-draw capture, 0 when none
    short capturedTexW, capturedTexH;
    float capturedTexWRate, capturedTexHRate;   // used part of the texture
    int currentCapTexID;            // extra capture of the current picture, 0 when none
    float currentCapTexWRate, currentCapTexHRate;
};
static_assert(sizeof(EfctCapTexWork) == 28);

// Clears the state: no texture.
void EfctCpatexWorkInit(EfctCapTexWork* capTexWork);
// The per-draw capture of w x h (made anew when the size changed); its
// texture number.
u32 EfctCapTexWorkSetCapTex(EfctCapTexWork* capTexWork, int w, int h);
// An extra capture of the current picture; the TEX0 value of its texture.
u64 EfctCapTexWorkCaptureCurrent(EfctCapTexWork* capWork, int w, int h);
u64 EfctCapTexWorkGetCurrentCapTex0Tag(EfctCapTexWork* capWork);
int EfctCapTexWorkGetCurrentTexID(EfctCapTexWork* capWork);
float EfctCapTexWorkGetCurrentTexWRate(EfctCapTexWork* capWork);
float EfctCapTexWorkGetCurrentTexHRate(EfctCapTexWork* capWork);
void EfctCapTexWorkReleaseCapturedTex(EfctCapTexWork* capWork);
void EfctCapTexWorkReleaseCurrentCapTex(EfctCapTexWork* capWork);
