// Screen wave: a rectangle of the screen (or a texture) ripples like a water
// surface. A damped two-dimensional wave equation runs on a coarse grid laid
// over the rectangle (cells of about 7 x 4.5 pixels); bumps, lines and blocks
// of height start ripples; each step the surface's slope shifts the texture
// coordinates of the grid's nodes and the rectangle is drawn again as a
// textured mesh from a copy of what the screen showed there (or from the
// texture).
//
// The caller owns the gWaveWork record, this module its four grids. Every
// operation but the two flag accessors ignores a null work and one that was
// never set up (or whose set-up was refused).
#pragma once
#include "zu/zu_types.h"

// flg bits.
constexpr u_int GWAVE_FLG_TEXTURE = 0x1;   // draw tex_id rather than a screen copy

struct gWaveWork {
    float time;        // since the fade-out began
    float stop_time;   // length of the fade-out
    int x, y;          // top-left corner, pixels from the draw area's origin
    int w, h;          // size in pixels
    int dw, dh;        // grid columns and rows
    float c;           // wave speed
    float mu;          // damping
    float d;           // grid spacing of the equation
    float* h0;         // heights, row-major (j * dw + i): one current, one previous
    float* h1;
    float* u;          // texture-coordinate offsets of the nodes (pixels)
    float* v;
    u_int flg;
    int current;       // 0: h0 is the current surface, 1: h1
    int stopFlg;       // 1 while the ripple fades out
    int z16;           // 1: the screen copy goes into a temporary texture, 0: into the Z buffer's memory
    int tex_id;        // texture shown in texture mode
    int alpha;         // 0..255: the mesh's alpha in texture mode
};

// The smallest rectangle with inside nodes to step: two columns and two rows.
constexpr int GWAVE_MIN_W = 8;
constexpr int GWAVE_MIN_H = 5;
// The largest side a GS texture (and so the copy or the picture) can have.
constexpr int GWAVE_MAX_SIDE = 1024;
// A position is held to +-GWAVE_MAX_COORD pixels: far off any screen, yet its
// sums with the draw offset and the side, in 1/16 pixels, stay inside an int.
constexpr int GWAVE_MAX_COORD = 1 << 24;

// Fills the bump table. gWaveEfctEnd does nothing.
void gWaveEfctInit();
void gWaveEfctEnd();
// Sets the work up over a screen rectangle; 1 when set up, 0 when refused
// (narrower than 8 or lower than 5 pixels, sides above 1024, or its grids
// refused by a heap scope's budget): a refused
// work has no grids and every operation leaves it alone.
int gWaveEfctInitWork(gWaveWork* gw, int x, int y, int w, int h, float c);
// The same over texture tex_id, whose size gives w and h; refused (0) when
// the texture is not loaded.
int gWaveEfctInitWorkUseTex(gWaveWork* gw, int x, int y, float c, int tex_id);
void gWaveEfctSetFlg(gWaveWork* gw, u_int flg, int mode);
u_int gWaveEfctCheckFlg(const gWaveWork* gw, u_int flg);
// alpha clamped to 0..255.
void gWaveEfctSetAlpha(gWaveWork* gw, int alpha);
// A bump of strength sz at the point (x, y) of the rectangle (pixels).
void gWaveEfctMakeWave(gWaveWork* gw, int x, int y, float sz);
// A horizontal line of height sz from x0 to x1 at y.
void gWaveEfctMakeWaveLine(gWaveWork* gw, int x0, int x1, int y, float sz);
// A block of height sz centred on (x, y), w by h pixels.
void gWaveEfctMakeWaveArea(gWaveWork* gw, int x, int y, int w, int h, float sz);
// Advances the surface by a step of t seconds (shortened to the largest
// stable step); steps of 0.000005 s or less in size change nothing.
void gWaveEfctUpdate(gWaveWork* gw, float t);
// Fades the ripple out over t seconds; RestartWave lets it run undamped by
// the fade again (the fade's time is kept).
void gWaveEfctStopWave(gWaveWork* gw, float t);
void gWaveEfctRestartWave(gWaveWork* gw);
// Draws the rectangle as the rippled mesh.
void gWaveEfctDraw(gWaveWork* gw);
// Frees the grids (not the work).
void gWaveEfctDestroy(gWaveWork* gw);

// The screen copy: rectangle of the draw buffer into temporary texture fno,
// or into the Z buffer's memory for fno 0; answers the copy's TEX0.
u_long _gWaveEfctCapture(gWaveWork* gw, u_int fno);
// The bump table: dist[b][a] for offsets a - 2, b - 2 around a node.
float gWaveEfctDist(int b, int a);
