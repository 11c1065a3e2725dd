// Focus (depth-of-field) filter: blurs what lies nearer or farther than a
// range of depths, in two far and two near levels. Each pixel's zone is
// written into the frame's alpha by full-screen layers drawn with a depth
// test; blurred copies made by repeated bilinear reductions and enlargements
// are drawn back over the frame through alpha tests on the zone.
#pragma once

// Levels 0 and 1 are the far ones (0 the farthest), 2 and 3 the near ones
// (3 the nearest).
constexpr int G_FOCUS_LEVELS = 4;

enum { G_FOCUS_OFF = 0, G_FOCUS_BY_Z = 1, G_FOCUS_BY_VIEW = 2 };

struct FOCUS_WORK {
    int mode;
    int type;
    int swaps[G_FOCUS_LEVELS];
    int w, h;
    int tw, th;
    int zbuf[G_FOCUS_LEVELS];
    float view[G_FOCUS_LEVELS];
};

void gFocusInit();
void gFocusQuit();
void gFocusReset();
void gSetFocusMode(int mode);
void gSetFocusType(int type);
void gSetFocusSwaps(int level, int n);
void gFocusSetByZ(int level, int z);
void gFocusSetByView(int level, float view);
void gFocusExec();
const FOCUS_WORK* gFocusGetWork();
