// The control work's captured-screen state and its capture and release
// operations, forwarded to the capture services.
#pragma once
#include "zu/zu_types.h"

// The size of the per-draw capture taken outside battle-map mode.
constexpr int EFCT_CAPTURE_W = 160;
constexpr int EFCT_CAPTURE_H = 224;

void EfctControlWorkSetCapturedTex(int w, int h);
// The TEX0 value of an extra capture of the current picture.
u64 EfctControlWorkSetCurrentCapturedTex(int w, int h);
// Of the extra (current) capture: texture number, used width and height
// fractions, TEX0 value.
int EfctControlWorkGetCapturedTexID();
float EfctControlWorkGetCapturedTexWRate();
float EfctControlWorkGetCapturedTexHRate();
u64 EfctControlWorkGetCapturedTex0Tag();
void EfctControlWorkReleaseCapturedTex();
void EfctControlWorkReleaseCurrentCapturedTex();
