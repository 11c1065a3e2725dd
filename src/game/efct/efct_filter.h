// Frame-buffer filters of the effect types. The edge filter's call only,
// until the effect filters are built: it sets every pixel's alpha to `alpha`
// (the least alpha is not needed by this form), which keeps the frame's
// alpha outside the edge filter's id range.
#pragma once

void EfctFilterSetFrameBufferAlpha(unsigned char least_alpha, unsigned char alpha);

// The screen-filter works of the effects (fake blur, colour filter, flash).
void EfctFilterInit();
void EfctFilterDestroy();
void EfctFilterUpdate(float time);

// The map background colour filter: cleared with the control work, destroyed
// with it, advanced once a frame and drawn before the effects.
void EfctBGFilterInit();
void EfctBGFilterClear();
void EfctBGFilterUpdate(float realTime);
void EfctBGFilterRender();

// Fades the map's background colour filter back to neutral over time seconds
// (0 at once).
void EfctBGFilterReset(float time);

// Sets the screen's fake-blur rate to `at`, at once or over time seconds.
void EfctFilterSetFakeBlur(float at, float time);
// The map background colour filter, set over time seconds.
void EfctBGFilterSet(float r, float g, float b, float a, float time);
// The screen flashes nums times, interVal seconds apart, in colour type
// colorType (0 white, 1 black, 2 red, 3 yellow, 4 blue, 5 green) or r, g, b.
void EfctFilterSetScreenFlash(int colorType, int nums, float interVal);
void EfctFilterSetScreenFlashDirect(int r, int g, int b, int nums, float interVal);
