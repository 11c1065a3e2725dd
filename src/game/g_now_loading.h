// The now-loading indicator: shown once data loading has lasted four
// seconds, kept for at least a tenth of a second and faded in and out.
#pragma once

// Queues the indicator's file (data file 12) and allows the display.
void gNowLoadingInit();
void gNowLoadingQuit();
// Allows (1) or forbids (0) the display.
void gNowLoadingDisp(int on);
// Called first in every frame's update.
void gNowLoadingDraw();

// For the tests: 1 while the indicator is on or fading out, its opacity.
int gNowLoadingIsShown();
float gNowLoadingGetAlpha();
