// The effect debug and editor widgets. Six module colours (light, normal,
// dark, title left and right, arrow) with their defaults; screen-space marks,
// bevelled plates, gauges, grooves, a scroll bar, a screen line and a texture
// thumbnail; world-space test lines, an axis cross, arrows and the outlines
// of a trapezium, a circle and a cylinder. Widgets append A+D writes to the
// tag the caller holds open and choose no blend, test or depth state of
// their own; the axis cross, the complete arrow and the world label build and
// send packets of their own. Text is reduced to its packet set-up: the string
// renderers draw nothing.
//
// A `light` argument shifts r, g and b right (0 full brightness, each step
// halving; held to 0-31); the alpha is written as stored unless a widget
// says otherwise. Screen positions are GS primitive coordinates in pixels,
// each written as 16·v − 8 in 12.4 fixed point, kept to its 16 bits.
#pragma once
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_key.h"
#include "zu/zu_vector.h"

extern const EfctColorVector defaultLightColor;
extern const EfctColorVector defaultNormalColor;
extern const EfctColorVector defaultDarkColor;
extern const EfctColorVector defaultTitleLeftColor;
extern const EfctColorVector defaultTitleRightColor;
extern const EfctColorVector defaultArrowColor;

// The current colours back at their defaults.
void EfctBasicDebugRenderInit();
void EfctBasicDebugRenderQuit();

// ---- Colours ------------------------------------------------------------------
void EfctSetLightColor(u_char r, u_char g, u_char b, u_char a);
void EfctSetNormalColor(u_char r, u_char g, u_char b, u_char a);
void EfctSetDarkColor(u_char r, u_char g, u_char b, u_char a);
void EfctSetTitleLeftColor(u_char r, u_char g, u_char b, u_char a);
void EfctSetTitleRightColor(u_char r, u_char g, u_char b, u_char a);
void EfctSetArrowColor(u_char r, u_char g, u_char b, u_char a);
void EfctSetLightColorAlpha(u_char a);
void EfctSetNormalColorAlpha(u_char a);
void EfctSetDarkColorAlpha(u_char a);
void EfctSetArrowColorAlpha(u_char a);
void EfctSetTitleLeftAlpha(u_char a);
void EfctSetTitleRightAlpha(u_char a);
void EfctGetDefaultLightColor(EfctColorVector* color);
void EfctGetDefaultNormalColor(EfctColorVector* color);
void EfctGetDefaultDarkColor(EfctColorVector* color);
void EfctGetDefaultArrowColor(EfctColorVector* color);
void EfctSetDefaultColor();

// ---- Text -------------------------------------------------------------------------
// PRIM 0x156 and the colour with alpha 0x80 whatever `a` is.
void EfctStringSetting(u_char r, u_char g, u_char b, u_char a, EfctGifPacket* efctPacket);
// Closes the packet's open tag and DIRECT code.
void EfctStringTexPrepare(EfctGifPacket* efctPacket);
void EfctStringTexPrepare2();
// Draw nothing; the string is never read as a format.
void EfctStringRender(EfctGifPacket* efctPacket, const char* string, short x, short y);
void EfctStringRender2(EfctGifPacket* efctPacket, const char* string, short x, short y, int z);
// A label at a world position, in a packet of its own; the Z-test settings it
// makes stay in the control work.
void EfctStringDraw(const char* string, const zuFVec* pos, const EfctColorVector* color, int z);

// ---- Screen marks and gauges ------------------------------------------------------
// Triangles in the arrow colour bobbing by (frame count & 7) × anim.
void EfctUpArrowRender(short x, short y, short w, short h, int light, int anim, EfctGifPacket* efctPacket);
void EfctDownArrowRender(short x, short y, short w, short h, int light, int anim, EfctGifPacket* efctPacket);
void EfctLeftArrowRender(short x, short y, short w, short h, int light, int anim, EfctGifPacket* efctPacket);
void EfctRightArrowRender(short x, short y, short w, short h, int light, int anim, EfctGifPacket* efctPacket);
void EfctMemberCloseMarkRender(short x, short y, short w, short h, int light, EfctGifPacket* efctPacket);
void EfctMemberOpenMarkRender(short x, short y, short w, short h, int light, EfctGifPacket* efctPacket);
void EfctKeyPointMarkRender(short x, short y, short w, short h, int light, EfctGifPacket* efctPacket);
void EfctPlateRender(short x, short y, short z, short w, short h, int light, EfctGifPacket* efctPacket);
void EfctFolderMarkRender(short x, short y, short w, short h, int light, EfctGifPacket* efctPacket);
void EfctFolderOpenMarkRender(short x, short y, short w, short h, int light, EfctGifPacket* efctPacket);
void EfctSwitchOnMarkRender(short x, short y, short w, short h, int light, EfctGifPacket* efctPacket);
void EfctSwitchOffMarkRender(short x, short y, short w, short h, int light, EfctGifPacket* efctPacket);
void EfctListMenuMarkRender(short x, short y, short w, short h, int light, int markLight, EfctGifPacket* efctPacket);
void EfctListMenuOpenMarkRender(short x, short y, short w, short h, int light, int markLight,
                                EfctGifPacket* efctPacket);
// Blinks once every 16 frames when anim is nonzero.
void EfctCursorRender(short x0, short y0, short w, short h, int light, int anim, EfctGifPacket* efctPacket);
void EfctTitlePlateRender(short x0, short y0, short w, short h, int light, EfctGifPacket* efctPacket);
void EfctGaugeRender(short x0, short x1, short y0, short y1, short y3, char light, EfctGifPacket* efctPacket);
void EfctGaugeRender2(short x0, short x1, short y0, short y1, short x3, char light, EfctGifPacket* efctPacket);
void EfctGrooveRender(short x, short y, short z, short w, short h, int light, EfctGifPacket* efctPacket);
void EfctGrooveColumnLine(short x, short y, short h, short z, int light, EfctGifPacket* efctPacket);
void EfctGrooveRowLine(short x, short y, short w, short z, int light, EfctGifPacket* efctPacket);
// Every colour component, alpha included, shifted by light.
void EfctColumnScrollBarRender(EfctGifPacket* efctPacket, u_short x, u_short y, u_short w, u_short h, u_short bar_y,
                               u_short bar_h, int light);
// pos1 to pos2 in screen pixels (z the depth); wide changes nothing.
void EfctLine(const zuFVec* pos1, const zuFVec* pos2, int light, int wide, EfctGifPacket* efctPacket);
// Texture texID as one sprite scaled by scale: its upload, then a tag of its
// own, so it is called between blocks; nothing when the texture is not
// registered. light changes nothing.
void EfctTexRender(short x, short y, u_int texID, int light, float scale, EfctGifPacket* efctPacket);

// ---- World lines, arrows and outlines ---------------------------------------------
// Three 50-unit axis lines (red x, green y, blue z) in a packet of its own.
void EfctPointCrossRender(const zuFVec* pos, int debug_print);
// point to point + 50·vec; the caller has written a line PRIM.
void EfctTestLine(sceVif1Packet* pk, const zuFVec* point, const zuFVec* vec, u_char r, u_char g, u_char b);
// point to point + vec·10·0.05 when both ends are in view, the label at its end.
void EfctFrameTestLine(EfctGifPacket* efctPacket, const zuFVec* point, const zuFVec* vec, const char* string,
                       u_char r, u_char g, u_char b);
// A shaft and a one-sided head in the light colour; mode 0: head
// headSize·|vec| long, else headSize. Ends early when an end point leaves
// the screen's range; a zero vec (or one along z) gives a head of no width.
void EfctArrowRender(const zuFVec* pos1, const zuFVec* vec, int light, float headSize, int mode,
                     EfctGifPacket* efctPacket);
// The same arrow in yellow in a packet of its own; the light colour is left
// at its default.
void EfctArrowRenderComplete(const zuFVec* pos1, const zuFVec* vec, int light, float headSize, int mode);
// Closed outline lup, rup, rdown, ldown, lup; a corner outside the view
// volume is placed without drawing. A null matrix means world-view alone.
EfctGifPacket* EfctTrapeziaPacketSet(EfctGifPacket* efctGifPacket, const zuFVec* lup, const zuFVec* rup,
                                     const zuFVec* ldown, const zuFVec* rdown, const zuMat* matrix, u_int r,
                                     u_int g, u_int b, u_int a);
// devideNums points of a circle of radius R in the local x-z plane, an open
// strip. A null matrix means world-view alone.
EfctGifPacket* EfctCircleLinePacketSet(EfctGifPacket* efctGifPacket, float R, const zuMat* matrix, int devideNums,
                                       u_int r, u_int g, u_int b, u_int a);
// Two rings of devideNums + 1 points and the strip between them; more than
// EFCT_CILYNDER_MAX_POINTS - 1 divisions are drawn with that many, reported.
constexpr int EFCT_CILYNDER_MAX_POINTS = 257;
EfctGifPacket* EfctCilynderLinePacketSet(EfctGifPacket* efctGifPacket, float R1, float R2, float H1, float H2,
                                         float xRate, float zRate, const zuMat* matrix, int devideNums, u_int r,
                                         u_int g, u_int b, u_int a);
