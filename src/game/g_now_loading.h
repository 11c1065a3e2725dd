// The now-loading indicator shown while data loading lasts. Only the calls of
// the game update are here so far; the indicator itself is not drawn yet.
#pragma once

void gNowLoadingInit();
void gNowLoadingQuit();
void gNowLoadingDisp(int on);
void gNowLoadingDraw();
