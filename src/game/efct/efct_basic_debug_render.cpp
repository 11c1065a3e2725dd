/*
 * Draws debug graphics by appending GS register writes to a packet: bevelled boxes, arrows, marks
 * and gauges in screen pixels, and lines, arrows and outlines from world or local points. Most
 * functions write into a packet whose GIF tag the caller has opened, while a few make one of their
 * own. World shapes go through the world-view matrix, then the view-screen matrix into 12.4
 * coordinates. The module colours sit in one shared record, and light counts how often a colour is
 * halved. PRIM and colour stay in force until rewritten, so the order of the writes matters.
 */
#include "src/game/efct/efct_basic_debug_render.h"

#include <bit>
#include <cmath>
#include <cstdlib>

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_printf.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/efct/efct_basic_anim_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_spad.h"
#include "src/game/efct/efct_test.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex.h"
#include "zu/libc/zu_libc.h"
#include "zu/misc/zu_imath.h"
#include "zu/scene/zu_scene.h"
#include "zu/vu0/zu_vu0.h"

// Each light step halves these values, so the dark colour's 1 is already 0 at light 1, while light
// 96 goes to 48. An alpha of 128 counts as 1.0 in GS blending.
const EfctColorVector defaultLightColor = {96, 96, 96, 128};
const EfctColorVector defaultNormalColor = {64, 64, 64, 128};
const EfctColorVector defaultDarkColor = {1, 1, 1, 128};
const EfctColorVector defaultTitleLeftColor = {0, 128, 32, 128};
const EfctColorVector defaultTitleRightColor = {0, 32, 128, 128};
const EfctColorVector defaultArrowColor = {224, 224, 224, 128};

namespace {

// The colours in force for every function that draws in module colours. A change lasts until the
// next setter or EfctSetDefaultColor, so a caller that wants a colour for one shape has to put it
// back afterwards.
struct DebugRenderWork {
    EfctColorVector lightColor;
    EfctColorVector normalColor;
    EfctColorVector darkColor;
    EfctColorVector titleLeftColor;
    EfctColorVector titleRightColor;
    EfctColorVector arrowColor;
    // Set by the first cylinder with too many divisions, so that a cylinder drawn every frame
    // prints its message once. EfctBasicDebugRenderInit clears it.
    bool cilynderReported;
};

DebugRenderWork debugWork = {defaultLightColor,     defaultNormalColor,     defaultDarkColor,
                             defaultTitleLeftColor, defaultTitleRightColor, defaultArrowColor,
                             false};

// PRIM values: type in bits 0-2, then IIP, TME, FGE, ABE, AA1, FST.
constexpr u64 PRIM_LINE = 0x001;
constexpr u64 PRIM_LINE_STRIP = 0x002;
constexpr u64 PRIM_SPRITE = 0x006;
constexpr u64 PRIM_BLEND_LINE = 0x041;
constexpr u64 PRIM_BLEND_LINE_STRIP = 0x042;
constexpr u64 PRIM_BLEND_TRIANGLE = 0x043;
constexpr u64 PRIM_BLEND_SPRITE = 0x046;
constexpr u64 PRIM_GOURAUD_STRIP = 0x04C;
// The 0x100 bit (FST) only picks the form of the texture coordinates. Without TME (0x10) no
// texture is read, so these primitives are drawn in plain colour; of the values here only
// PRIM_FONT sets TME.
constexpr u64 PRIM_UV_LINE = 0x101;
constexpr u64 PRIM_UV_TRIANGLE = 0x103;
constexpr u64 PRIM_UV_SPRITE = 0x106;
constexpr u64 PRIM_UV_BLEND_LINE = 0x141;
constexpr u64 PRIM_UV_BLEND_LINE_STRIP = 0x142;
constexpr u64 PRIM_UV_BLEND_FAN = 0x145;
constexpr u64 PRIM_UV_BLEND_SPRITE = 0x146;
constexpr u64 PRIM_FONT = 0x156;
static_assert(PRIM_FONT == GsPrimValue(GS_PRIM_SPRITE, false, true, false, true, false, true));
static_assert(PRIM_GOURAUD_STRIP == GsPrimValue(GS_PRIM_TRISTRIP, true, false, false, true));

// The outlines' state: alpha test passing alpha >= 64 (RGB only on a fail),
// depth test greater or equal.
constexpr u64 OUTLINE_TEST = GsTestFields(true, GS_ATST_GEQUAL, 64, GS_AFAIL_RGB_ONLY, false, true, true, GS_ZTST_GEQUAL);
static_assert(OUTLINE_TEST == 0x5B40B);
constexpr u64 OUTLINE_TEX1 = GsTex1Value(true, 0, 1, 1);
static_assert(OUTLINE_TEX1 == 0x61);
// The axis cross: alpha > 0 passes, depth always passes.
constexpr u64 CROSS_TEST = GsTestFields(true, GS_ATST_GREATER, 0, GS_AFAIL_KEEP, false, false, true, GS_ZTST_ALWAYS);
static_assert(CROSS_TEST == 0x3000D);
constexpr u64 CROSS_ALPHA = 0x44;
constexpr u64 CLAMP_UV = GsClampValue(GS_WRAP_CLAMP, GS_WRAP_CLAMP, 0, 0, 0, 0);
static_assert(CLAMP_UV == 5);

constexpr int POINT_CROSS_BYTES = 131072;
constexpr int PRIVATE_PACKET_BYTES = 16384;
constexpr int TEX_PREPARE_BYTES = 4096;
// One unit below the float nearest to two pi. Ring angles are summed from steps of this value, so
// changing it can move the table index of a point.
const float TWO_PI = std::bit_cast<float>(0x40C90FDAu);        // 6.283185
const float FRAME_LINE_SCALE = std::bit_cast<float>(0x3D4CCCCCu);   // 0.05, one unit below 0.05f

// One register and value pair in the GIF's A+D form. It needs an open GIF tag, and the GS takes
// the pairs in the order of the calls.
void ad(EfctGifPacket* pk, u32 reg, u64 value) { sceVif1PkAddGsAD(&pk->packet, reg, value); }

// Shifts beyond the width of the value are held back.
int Shift(int light) { return light < 0 ? 0 : light > 31 ? 31 : light; }

// r, g, b shifted by light, the alpha as stored.
u64 Rgba(const EfctColorVector& c, int light) {
    // Light 2 turns a component of 96 into 24. The alpha is left out of the shift, so a higher
    // light darkens a shape without making it more transparent.
    const int s = Shift(light);
    return GsRgbaValue(static_cast<u32>(c.r >> s), static_cast<u32>(c.g >> s), static_cast<u32>(c.b >> s),
                       static_cast<u32>(c.a));
}
// Every component shifted, the alpha too.
u64 RgbaAll(const EfctColorVector& c, int light) {
    // Here light 1 also takes an alpha of 128 down to 64.
    const int s = Shift(light);
    return GsRgbaValue(static_cast<u32>(c.r >> s), static_cast<u32>(c.g >> s), static_cast<u32>(c.b >> s),
                       static_cast<u32>(c.a >> s));
}
// Works on a copy, so the module colour handed in keeps its own alpha.
EfctColorVector Opaque(EfctColorVector c) {
    c.a = 0x80;
    return c;
}

// A screen vertex: half a pixel before the pixel, in 12.4 fixed point.
u64 Xyz(int x, int y, int z = 0) { return GsXyzValue(16 * x - 8, 16 * y - 8, static_cast<u32>(z)); }

// A sprite needs exactly two vertices, any two opposite corners, and is drawn by the second. PRIM
// and RGBAQ must already be set.
void Sprite(EfctGifPacket* pk, int x0, int y0, int x1, int y1, int z = 0) {
    ad(pk, GS_XYZ2, Xyz(x0, y0, z));
    ad(pk, GS_XYZ2, Xyz(x1, y1, z));
}

// A bevelled box: the top-left run in one colour, the bottom-right run in
// another, then the fill.
struct Bevel {
    // Ready PRIM and RGBAQ register values. The line primitive has to be a strip, since each
    // coloured run is three joined points.
    u64 linePrim, top, bottom, spritePrim, fill;
};
void BevelBox(EfctGifPacket* pk, int x, int y, int w, int h, int z, const Bevel& b) {
    ad(pk, GS_PRIM, b.linePrim);
    ad(pk, GS_RGBAQ, b.top);
    // XYZ3 queues a vertex without drawing, which makes it the start of a run. For a 10 by 8 box
    // at (0, 0) the first run goes (0, 6), (0, 0), (8, 0).
    ad(pk, GS_XYZ3, Xyz(x, y + h - 2, z));
    ad(pk, GS_XYZ2, Xyz(x, y, z));
    ad(pk, GS_XYZ2, Xyz(x + w - 2, y, z));
    ad(pk, GS_RGBAQ, b.bottom);
    // Without XYZ3 here the strip would draw a line from the end of the first run across the box.
    // In the 10 by 8 box this run goes (1, 7), (9, 7), (9, 1).
    ad(pk, GS_XYZ3, Xyz(x + 1, y + h - 1, z));
    ad(pk, GS_XYZ2, Xyz(x + w - 1, y + h - 1, z));
    ad(pk, GS_XYZ2, Xyz(x + w - 1, y + 1, z));
    ad(pk, GS_PRIM, b.spritePrim);
    ad(pk, GS_RGBAQ, b.fill);
    // The fill comes last and lies one pixel in from the top-left run; in the same box its corners
    // are (1, 1) and (9, 7).
    Sprite(pk, x + 1, y + 1, x + w - 1, y + h - 1, z);
}

struct Pt {
    int x, y;
};
void Triangle(EfctGifPacket* pk, u64 prim, u64 rgba, Pt a, Pt b, Pt c) {
    // Writing PRIM empties the vertex queue, so the three vertices below make exactly one
    // triangle, whatever was drawn before.
    ad(pk, GS_PRIM, prim);
    ad(pk, GS_RGBAQ, rgba);
    for (const Pt& p : {a, b, c}) ad(pk, GS_XYZ2, Xyz(p.x, p.y));
}

// Pixels an arrow is pushed along its own direction, from the low three bits of the control work's
// count. An anim of 2 steps through 0, 2, 4 up to 14 and then jumps back to 0; an anim of 0 holds
// the arrow still.
int ArrowOffset(int anim) { return static_cast<int>(EfctControlWorkGetCount() & 7) * anim; }

// A projected point: X and Y in 12.4 fixed point, Z, saturating.
struct Screen {
    int x, y, z;
};
// Takes a view-space point, not a world one. The translation is read from row 3 and view.w is not
// used. X and Y are divided by w and scaled by 16, so 2048.5 comes out as 32776; Z is divided
// only.
Screen Project(const zuMat* vs, const zuFVec& view) {
    const zuMat& g = *vs;
    const float x = view.x * g.m[0][0] + view.y * g.m[1][0] + view.z * g.m[2][0] + g.m[3][0];
    const float y = view.x * g.m[0][1] + view.y * g.m[1][1] + view.z * g.m[2][1] + g.m[3][1];
    const float z = view.x * g.m[0][2] + view.y * g.m[1][2] + view.z * g.m[2][2] + g.m[3][2];
    const float w = view.x * g.m[0][3] + view.y * g.m[1][3] + view.z * g.m[2][3] + g.m[3][3];
    return Screen{EfctKernelFtoi(x / w * 16.0f), EfctKernelFtoi(y / w * 16.0f), EfctKernelFtoi(z / w)};
}
// Its XYZ value: a depth below 0 is held at 0.
u64 XyzOf(const Screen& s) { return GsXyzValue(s.x, s.y, s.z > 0 ? static_cast<u32>(s.z) : 0u); }

zuFVec ToView(const zuMat* m, const zuFVec& p) {
    zuFVec v;
    zuVu0ApplyMatrixXYZ1(&v, m, &p);
    return v;
}
// A world point as the screen sees it.
Screen ProjectWorld(const zuFVec& p) { return Project(zuGetViewScreenMatrix(), ToView(zuGetWorldViewMatrix(), p)); }
// Expects the result of ToView, since the clip matrix used is the one for view space.
bool InView(const zuFVec& view) { return !EfctKernelOutside(zuGetViewClipMatrix(), &view); }

// Add and Sub set w to 1, so their results are points whatever w the inputs had. Scale multiplies
// w as well, which does no harm here because its results are passed on through Add or Sub.
zuFVec Add(const zuFVec& a, const zuFVec& b) { return zuFVec{a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }
zuFVec Sub(const zuFVec& a, const zuFVec& b) { return zuFVec{a.x - b.x, a.y - b.y, a.z - b.z, 1.0f}; }
zuFVec Scale(const zuFVec& a, float s) { return zuFVec{a.x * s, a.y * s, a.z * s, a.w * s}; }

u64 Rgba4(u_int r, u_int g, u_int b, u_int a) { return GsRgbaValue(r, g, b, a); }

// Leaves PRIM at a blended line strip with an empty vertex queue, so the callers can write colours
// and vertices straight away.
void OutlineState(EfctGifPacket* pk) {
    ad(pk, GS_CLAMP_1, 0);
    ad(pk, GS_TEX1_1, OUTLINE_TEX1);
    ad(pk, GS_PABE, 0);
    ad(pk, GS_TEST_1, OUTLINE_TEST);
    ad(pk, GS_PRIM, PRIM_BLEND_LINE_STRIP);
}

// Local to view: matrix, then world-view; world-view alone without one.
zuMat LocalToView(const zuMat* matrix) {
    zuMat l = *zuGetWorldViewMatrix();
    if (matrix) zuVu0MulMatrix(&l, zuGetWorldViewMatrix(), matrix);
    return l;
}

// The table cosine and sine of an accumulated angle, its index cut toward
// zero and not wrapped (the table reads the low 12 bits).
void TableCosSin(float rad, float* c, float* s) {
    // The table's values are fixed point with 14 fraction bits: 16384 is 1.0 and 8192 is 0.5.
    const int a = EfctKernelFtoi(rad * EFCT_RAD_TO_TABLE);
    *c = static_cast<float>(zuCos(a)) / 16384.0f;
    *s = static_cast<float>(zuSin(a)) / 16384.0f;
}

// Zero or negative divisions give a step of 0 instead of a division by zero; 4 divisions give
// about 1.5708, a quarter turn.
float DivideStep(int devideNums) { return devideNums > 0 ? TWO_PI / static_cast<float>(devideNums) : 0.0f; }

}  // namespace

// Besides the colours this clears the report flag, so the next cylinder with too many divisions
// prints its message again.
void EfctBasicDebugRenderInit() {
    EfctSetDefaultColor();
    debugWork.cilynderReported = false;
}
void EfctBasicDebugRenderQuit() { EfctBasicDebugRenderInit(); }

// ---- Colours ------------------------------------------------------------------

namespace {
void SetColor(EfctColorVector* c, u_char r, u_char g, u_char b, u_char a) { *c = EfctColorVector{r, g, b, a}; }
}  // namespace

void EfctSetLightColor(u_char r, u_char g, u_char b, u_char a) { SetColor(&debugWork.lightColor, r, g, b, a); }
void EfctSetNormalColor(u_char r, u_char g, u_char b, u_char a) { SetColor(&debugWork.normalColor, r, g, b, a); }
void EfctSetDarkColor(u_char r, u_char g, u_char b, u_char a) { SetColor(&debugWork.darkColor, r, g, b, a); }
void EfctSetTitleLeftColor(u_char r, u_char g, u_char b, u_char a) {
    SetColor(&debugWork.titleLeftColor, r, g, b, a);
}
void EfctSetTitleRightColor(u_char r, u_char g, u_char b, u_char a) {
    SetColor(&debugWork.titleRightColor, r, g, b, a);
}
void EfctSetArrowColor(u_char r, u_char g, u_char b, u_char a) { SetColor(&debugWork.arrowColor, r, g, b, a); }
void EfctSetLightColorAlpha(u_char a) { debugWork.lightColor.a = a; }
void EfctSetNormalColorAlpha(u_char a) { debugWork.normalColor.a = a; }
void EfctSetDarkColorAlpha(u_char a) { debugWork.darkColor.a = a; }
void EfctSetArrowColorAlpha(u_char a) { debugWork.arrowColor.a = a; }
void EfctSetTitleLeftAlpha(u_char a) { debugWork.titleLeftColor.a = a; }
void EfctSetTitleRightAlpha(u_char a) { debugWork.titleRightColor.a = a; }
// These return the built-in defaults, not the colours in force, so they cannot be used to save a
// colour that was set earlier.
void EfctGetDefaultLightColor(EfctColorVector* color) { *color = defaultLightColor; }
void EfctGetDefaultNormalColor(EfctColorVector* color) { *color = defaultNormalColor; }
void EfctGetDefaultDarkColor(EfctColorVector* color) { *color = defaultDarkColor; }
void EfctGetDefaultArrowColor(EfctColorVector* color) { *color = defaultArrowColor; }

// Resets all six colours, alphas included, but leaves the cylinder report flag as it is.
void EfctSetDefaultColor() {
    debugWork.lightColor = defaultLightColor;
    debugWork.normalColor = defaultNormalColor;
    debugWork.darkColor = defaultDarkColor;
    debugWork.titleLeftColor = defaultTitleLeftColor;
    debugWork.titleRightColor = defaultTitleRightColor;
    debugWork.arrowColor = defaultArrowColor;
}

// ---- Text -------------------------------------------------------------------------

void EfctStringSetting(u_char r, u_char g, u_char b, u_char, EfctGifPacket* efctPacket) {
    // Replaces the packet's PRIM and colour, so a shape drawn after text has to write its own
    // again. The alpha argument is ignored and 0x80 is used.
    ad(efctPacket, GS_PRIM, PRIM_FONT);
    ad(efctPacket, GS_RGBAQ, GsRgbaValue(r, g, b, 0x80));
}

void EfctStringTexPrepare(EfctGifPacket* efctPacket) {
    efctPacket->first = 0;
    // The GIF tag is closed before the direct code that encloses it. Both must still be open when
    // the packet is handed in.
    sceVif1PkCloseGifTag(&efctPacket->packet);
    sceVif1PkCloseDirectCode(&efctPacket->packet);
}

void EfctStringTexPrepare2() {
    EfctGifPacket pk{};
    EfctGifPacketInit2(&pk, TEX_PREPARE_BYTES);
    EfctStringTexPrepare(&pk);
    EfctGifPacketDestroy2(&pk);
}

void EfctStringRender(EfctGifPacket*, const char*, short, short) {}
void EfctStringRender2(EfctGifPacket*, const char*, short, short, int) {}

void EfctStringDraw(const char* string, const zuFVec* pos, const EfctColorVector* color, int z) {
    // A null string leaves before anything is made, so the control work's z-test settings stay
    // untouched too.
    if (!string) return;
    EfctGifPacket pk{};
    EfctGifPacketInit(&pk, PRIVATE_PACKET_BYTES);
    EfctPacketOpenGifTag(&pk);
    EfctAlphaBlendPacketSet(&pk, EFCT_BLEND_NORM);
    // These two settings go into the control work, which others share, and are not put back on
    // leaving.
    EfctControlWorkSetZTest(z);
    EfctControlWorkSetZTestMode(2);
    EfctZWritePacketSet(&pk, 0);
    EfctTestModePacketSet(&pk);
    const zuFVec view = ToView(zuGetWorldViewMatrix(), *pos);
    // A point out of view skips only the text; the packet, which already holds the blend and test
    // state, is still closed and destroyed below.
    if (InView(view)) {
        const Screen s = Project(zuGetViewScreenMatrix(), view);
        EfctStringSetting(static_cast<u_char>(color->r), static_cast<u_char>(color->g), static_cast<u_char>(color->b),
                          static_cast<u_char>(color->a), &pk);
        // The shift by 4 drops the 12.4 fraction and gives whole pixels: 32776 becomes 2048.
        EfctStringRender2(&pk, string, static_cast<short>(s.x >> 4), static_cast<short>(s.y >> 4), s.z);
    }
    EfctPacketCloseGifTag(&pk);
    EfctGifPacketDestroy(&pk);
}

// ---- Screen marks and gauges ------------------------------------------------------

void EfctUpArrowRender(short x, short y, short w, short h, int light, int anim, EfctGifPacket* efctPacket) {
    // x is the middle of the base and the tip lies h above it. The halves are integer divisions,
    // so a width of 7 gives a base of 6 pixels.
    const int k = ArrowOffset(anim);
    Triangle(efctPacket, PRIM_UV_TRIANGLE, Rgba(debugWork.arrowColor, light), {x, y - h - k}, {x - w / 2, y - k},
             {x + w / 2, y - k});
}

void EfctDownArrowRender(short x, short y, short w, short h, int light, int anim, EfctGifPacket* efctPacket) {
    // With x 20, y 10, w 8, h 6 and anim 0 the tip is at (20, 16) and the base runs from (16, 10)
    // to (24, 10).
    const int k = ArrowOffset(anim);
    Triangle(efctPacket, PRIM_UV_TRIANGLE, Rgba(debugWork.arrowColor, light), {x, y + h + k}, {x - w / 2, y + k},
             {x + w / 2, y + k});
}

void EfctLeftArrowRender(short x, short y, short w, short h, int light, int anim, EfctGifPacket* efctPacket) {
    // For the sideways arrows (x, y) is the tip, not the base, and h is the width of the base; the
    // offset moves the whole triangle to the left.
    const int k = ArrowOffset(anim);
    Triangle(efctPacket, PRIM_UV_TRIANGLE, Rgba(debugWork.arrowColor, light), {x - k, y}, {x + w - k, y + h / 2},
             {x + w - k, y - h / 2});
}

void EfctRightArrowRender(short x, short y, short w, short h, int light, int anim, EfctGifPacket* efctPacket) {
    const int k = ArrowOffset(anim);
    Triangle(efctPacket, PRIM_UV_TRIANGLE, Rgba(debugWork.arrowColor, light), {x + k, y}, {x - w + k, y + h / 2},
             {x - w + k, y - h / 2});
}

// A triangle pointing right, kept one pixel inside the w by h box.
void EfctMemberCloseMarkRender(short x, short y, short w, short h, int light, EfctGifPacket* efctPacket) {
    Triangle(efctPacket, PRIM_UV_TRIANGLE, Rgba(debugWork.lightColor, light), {x + 1, y + 1}, {x + w - 1, y + h / 2},
             {x + 1, y + h - 1});
}

// The same box as the closed mark, with the triangle pointing down.
void EfctMemberOpenMarkRender(short x, short y, short w, short h, int light, EfctGifPacket* efctPacket) {
    Triangle(efctPacket, PRIM_UV_TRIANGLE, Rgba(debugWork.lightColor, light), {x + 1, y + 1}, {x + w / 2, y + h - 1},
             {x + w - 1, y + 1});
}

// A diamond from a four-point fan, which makes two triangles sharing the left and right points.
// Its centre is (x + 1, y + 1): with x and y 20 and w and h 10 the points are (17, 21), (21, 17),
// (25, 21) and (21, 25).
void EfctKeyPointMarkRender(short x, short y, short w, short h, int light, EfctGifPacket* efctPacket) {
    ad(efctPacket, GS_PRIM, PRIM_UV_BLEND_FAN);
    ad(efctPacket, GS_RGBAQ, Rgba(debugWork.lightColor, light));
    ad(efctPacket, GS_XYZ2, Xyz(x - w / 2 + 2, y + 1));
    ad(efctPacket, GS_XYZ2, Xyz(x + 1, y - h / 2 + 2));
    ad(efctPacket, GS_XYZ2, Xyz(x + w / 2, y + 1));
    ad(efctPacket, GS_XYZ2, Xyz(x + 1, y + h / 2));
}

namespace {
// A box in the module colours: raised (light top-left, dark bottom-right) or
// sunken, filled with the normal colour at fillLight; opaque writes every
// colour with alpha 0x80.
struct ModuleBox {
    // Used for the outline and the fill in turn. Whether the box blends with the picture behind it
    // is decided by the ABE bit of these two values.
    u64 linePrim, spritePrim;
    bool raised;
    bool opaque = false;
};
void ModuleBoxRender(EfctGifPacket* pk, int x, int y, int w, int h, int z, const ModuleBox& m, int light,
                     int fillLight) {
    const DebugRenderWork& c = debugWork;
    // The alpha is replaced before the shift, and Rgba does not shift alpha, so 0x80 reaches the
    // packet at every light.
    const auto colour = [&](const EfctColorVector& v, int l) { return Rgba(m.opaque ? Opaque(v) : v, l); };
    // Raised and sunken boxes differ only in which of these two colours goes to the top-left run
    // and which to the bottom-right one.
    const u64 bright = colour(c.lightColor, light), dark = colour(c.darkColor, light);
    BevelBox(pk, x, y, w, h, z,
             {m.linePrim, m.raised ? bright : dark, m.raised ? dark : bright, m.spritePrim,
              colour(c.normalColor, fillLight)});
}
constexpr ModuleBox PLATE = {PRIM_UV_BLEND_LINE_STRIP, PRIM_UV_BLEND_SPRITE, true};
constexpr ModuleBox RAISED_MARK = {PRIM_LINE_STRIP, PRIM_SPRITE, true};
constexpr ModuleBox SUNKEN_MARK = {PRIM_LINE_STRIP, PRIM_SPRITE, false};
constexpr ModuleBox SUNKEN_OPAQUE_MARK = {PRIM_LINE_STRIP, PRIM_SPRITE, false, true};
constexpr ModuleBox RAISED_MENU = {PRIM_BLEND_LINE_STRIP, PRIM_BLEND_SPRITE, true};
constexpr ModuleBox SUNKEN_MENU = {PRIM_BLEND_LINE_STRIP, PRIM_BLEND_SPRITE, false};

// The list menu marks: the box, then a still arrow whose tip is at
// (x + w/2, y + h - 2).
void ListMenuMark(EfctGifPacket* pk, int x, int y, int w, int h, const ModuleBox& m, int light, int markLight) {
    ModuleBoxRender(pk, x, y, w, h, 0, m, light, light);
    EfctDownArrowRender(static_cast<short>(x + w / 2), static_cast<short>(y + 2), static_cast<short>(w - 4),
                        static_cast<short>(h - 4), markLight, 0, pk);
}
}  // namespace

void EfctPlateRender(short x, short y, short z, short w, short h, int light, EfctGifPacket* efctPacket) {
    ModuleBoxRender(efctPacket, x, y, w, h, z, PLATE, light, light);
}

void EfctFolderMarkRender(short x, short y, short w, short h, int light, EfctGifPacket* efctPacket) {
    ModuleBoxRender(efctPacket, x, y, w, h, 0, RAISED_MARK, light, light);
}

void EfctFolderOpenMarkRender(short x, short y, short w, short h, int light, EfctGifPacket* efctPacket) {
    // The fill is one step darker than the edges: with the default normal colour and light 0 it is
    // 32 instead of 64. Light is limited first, so a negative light still gives a fill of 1; at 31
    // the sum is brought back to 31.
    ModuleBoxRender(efctPacket, x, y, w, h, 0, SUNKEN_MARK, light, Shift(light) + 1);
}

void EfctSwitchOnMarkRender(short x, short y, short w, short h, int light, EfctGifPacket* efctPacket) {
    ModuleBoxRender(efctPacket, x, y, w, h, 0, SUNKEN_MARK, light, light);
}

// The on mark's sunken box, with the alpha of all three colours replaced by 0x80.
void EfctSwitchOffMarkRender(short x, short y, short w, short h, int light, EfctGifPacket* efctPacket) {
    ModuleBoxRender(efctPacket, x, y, w, h, 0, SUNKEN_OPAQUE_MARK, light, light);
}

void EfctListMenuMarkRender(short x, short y, short w, short h, int light, int markLight, EfctGifPacket* efctPacket) {
    ListMenuMark(efctPacket, x, y, w, h, RAISED_MENU, light, markLight);
}

void EfctListMenuOpenMarkRender(short x, short y, short w, short h, int light, int markLight,
                                EfctGifPacket* efctPacket) {
    ListMenuMark(efctPacket, x, y, w, h, SUNKEN_MENU, light, markLight);
}

// A translucent reddish bar. light darkens its colour, while the alpha is shifted separately by s
// so that it can pulse when anim is not 0.
void EfctCursorRender(short x0, short y0, short w, short h, int light, int anim, EfctGifPacket* efctPacket) {
    const int l = Shift(light);
    int s = l;
    if (anim) {
        const int c = static_cast<int>(EfctControlWorkGetCount() % 16);
        // At light 0 the count modulo 16 gives: 0, d 8, s 0, alpha 64; 4, d 0, s 8, alpha 0; 8, d
        // 8, alpha 64 again. From 9 to 15 d exceeds 8 and is limited, so the bar stays at full
        // alpha for the rest of the cycle.
        const int d = std::abs(8 - 2 * c);
        // Added in 64 bits, because light comes from the caller unlimited and an int sum could
        // overflow.
        const long long on = static_cast<long long>(light) + d;
        s = 8 - static_cast<int>(on < 0 ? 0 : on > 8 ? 8 : on);
    }
    ad(efctPacket, GS_PRIM, PRIM_BLEND_SPRITE);
    ad(efctPacket, GS_RGBAQ, GsRgbaValue(192u >> l, 64u >> l, 64u >> l, 64u >> s));
    Sprite(efctPacket, x0, y0, x0 + w, y0 + h);
}

// RGBAQ holds for the vertices written after it, so the first two, on the left edge, get the left
// colour and the last two the right one. The Gouraud strip blends between them across the plate.
void EfctTitlePlateRender(short x0, short y0, short w, short h, int light, EfctGifPacket* efctPacket) {
    ad(efctPacket, GS_PRIM, PRIM_GOURAUD_STRIP);
    ad(efctPacket, GS_RGBAQ, Rgba(debugWork.titleLeftColor, light));
    ad(efctPacket, GS_XYZ2, Xyz(x0, y0));
    ad(efctPacket, GS_XYZ2, Xyz(x0, y0 + h));
    ad(efctPacket, GS_RGBAQ, Rgba(debugWork.titleRightColor, light));
    ad(efctPacket, GS_XYZ2, Xyz(x0 + w, y0));
    ad(efctPacket, GS_XYZ2, Xyz(x0 + w, y0 + h));
}

void EfctGaugeRender(short x0, short x1, short y0, short y1, short y3, char light, EfctGifPacket* efctPacket) {
    ad(efctPacket, GS_PRIM, PRIM_UV_SPRITE);
    ad(efctPacket, GS_RGBAQ, Rgba(debugWork.lightColor, light));
    // Two upright posts at x0 and x1 from y0 to y1, then a bar between them at height y3. The
    // second post's corners run from right to left, which a sprite accepts.
    Sprite(efctPacket, x0 + 1, y0 + 1, x0 + 3, y1 - 1);
    Sprite(efctPacket, x1 - 1, y0 + 1, x1 - 3, y1 - 1);
    Sprite(efctPacket, x0 + 1, y3 + 1, x1 - 1, y3 - 1);
}

void EfctGaugeRender2(short x0, short x1, short y0, short y1, short x3, char light, EfctGifPacket* efctPacket) {
    ad(efctPacket, GS_PRIM, PRIM_UV_SPRITE);
    ad(efctPacket, GS_RGBAQ, Rgba(debugWork.lightColor, light));
    // The same gauge turned on its side: rails along y0 and y1 and an upright bar at x3.
    Sprite(efctPacket, x0 + 1, y0 + 1, x1 - 1, y0 - 1);
    Sprite(efctPacket, x0 + 1, y1 + 1, x1 - 1, y1 - 1);
    Sprite(efctPacket, x3 + 1, y0 + 1, x3 - 1, y1 - 1);
}

// An engraved frame, made of two nested outlines with opposite shading. The dark colour takes the
// outer top-left and the inner bottom-right, the light one the other two sides. XYZ3 starts each
// of the four runs so that they are not joined.
void EfctGrooveRender(short x, short y, short z, short w, short h, int light, EfctGifPacket* efctPacket) {
    ad(efctPacket, GS_PRIM, PRIM_BLEND_LINE_STRIP);
    ad(efctPacket, GS_RGBAQ, Rgba(debugWork.darkColor, light));
    ad(efctPacket, GS_XYZ3, Xyz(x, y + h, z));
    ad(efctPacket, GS_XYZ2, Xyz(x, y, z));
    ad(efctPacket, GS_XYZ2, Xyz(x + w - 1, y, z));
    ad(efctPacket, GS_XYZ3, Xyz(x + 1, y + h - 1, z));
    ad(efctPacket, GS_XYZ2, Xyz(x + w - 1, y + h - 1, z));
    ad(efctPacket, GS_XYZ2, Xyz(x + w - 1, y + 1, z));
    ad(efctPacket, GS_RGBAQ, Rgba(debugWork.lightColor, light));
    ad(efctPacket, GS_XYZ3, Xyz(x + 1, y + h - 1, z));
    ad(efctPacket, GS_XYZ2, Xyz(x + 1, y + 1, z));
    ad(efctPacket, GS_XYZ2, Xyz(x + w - 1, y + 1, z));
    ad(efctPacket, GS_XYZ3, Xyz(x + 1, y + h, z));
    // The outer bottom-right run reaches x + w and y + h, one pixel further than the edges of a
    // BevelBox of the same size.
    ad(efctPacket, GS_XYZ2, Xyz(x + w, y + h, z));
    ad(efctPacket, GS_XYZ2, Xyz(x + w, y, z));
}

namespace {
// A dark line and a light one beside it, (dx, dy) apart.
void GrooveLine(EfctGifPacket* pk, int x, int y, int x1, int y1, int dx, int dy, int z, int light) {
    ad(pk, GS_PRIM, PRIM_BLEND_LINE);
    ad(pk, GS_RGBAQ, Rgba(debugWork.darkColor, light));
    ad(pk, GS_XYZ3, Xyz(x, y, z));
    ad(pk, GS_XYZ2, Xyz(x1, y1, z));
    ad(pk, GS_RGBAQ, Rgba(debugWork.lightColor, light));
    ad(pk, GS_XYZ3, Xyz(x + dx, y + dy, z));
    ad(pk, GS_XYZ2, Xyz(x1 + dx, y1 + dy, z));
}
}  // namespace

void EfctGrooveColumnLine(short x, short y, short h, short z, int light, EfctGifPacket* efctPacket) {
    // The light line goes one pixel to the right of the dark one.
    GrooveLine(efctPacket, x, y, x, y + h, 1, 0, z, light);
}

void EfctGrooveRowLine(short x, short y, short w, short z, int light, EfctGifPacket* efctPacket) {
    // The light line goes one pixel below the dark one.
    GrooveLine(efctPacket, x, y, x + w, y, 0, 1, z, light);
}

void EfctColumnScrollBarRender(EfctGifPacket* efctPacket, u_short x, u_short y, u_short w, u_short h, u_short bar_y,
                               u_short bar_h, int light) {
    const DebugRenderWork& c = debugWork;
    const u64 lightRgba = RgbaAll(c.lightColor, light), dark = RgbaAll(c.darkColor, light);
    // The trough is a sunken box filled with the dark colour. Unlike the marks, the scroll bar's
    // colours go through RgbaAll, so a higher light also fades them.
    BevelBox(efctPacket, x, y, w, h, 0, {PRIM_LINE_STRIP, dark, lightRgba, PRIM_SPRITE, dark});
    // bar_y counts from the top of the trough: y 40 and bar_y 12 put the bar at 52. Neither bar_y
    // nor bar_h is limited here, so the caller has to keep the bar within h.
    const int Y = y + bar_y;
    ad(efctPacket, GS_PRIM, PRIM_LINE_STRIP);
    ad(efctPacket, GS_RGBAQ, lightRgba);
    ad(efctPacket, GS_XYZ3, Xyz(x, Y + bar_h - 1));
    ad(efctPacket, GS_XYZ2, Xyz(x, Y));
    ad(efctPacket, GS_XYZ2, Xyz(x + w - 1, Y));
    ad(efctPacket, GS_RGBAQ, dark);
    ad(efctPacket, GS_XYZ3, Xyz(x + 1, Y + bar_h + 1));
    ad(efctPacket, GS_XYZ2, Xyz(x + w + 1, Y + bar_h + 1));
    ad(efctPacket, GS_XYZ2, Xyz(x + w + 1, Y + 1));
    ad(efctPacket, GS_PRIM, PRIM_SPRITE);
    ad(efctPacket, GS_RGBAQ, RgbaAll(c.normalColor, light));
    Sprite(efctPacket, x + 1, Y + 1, x + w - 1, Y + bar_h - 1);
}

void EfctLine(const zuFVec* pos1, const zuFVec* pos2, int light, int, EfctGifPacket* efctPacket) {
    // The points are screen pixels, not world positions. They get the same half-pixel offset as
    // Xyz but keep their fraction: an x of 10.25 becomes 156.
    ad(efctPacket, GS_PRIM, PRIM_LINE);
    ad(efctPacket, GS_RGBAQ, Rgba(debugWork.lightColor, light));
    for (const zuFVec* p : {pos1, pos2})
        ad(efctPacket, GS_XYZ2,
           GsXyzValue(static_cast<int32_t>(EfctKernelFtou(16.0f * p->x - 8.0f)),
                      static_cast<int32_t>(EfctKernelFtou(16.0f * p->y - 8.0f)), EfctKernelFtou(p->z)));
}

void EfctTexRender(short x, short y, u_int texID, int, float scale, EfctGifPacket* efctPacket) {
    const TexHeader* tex = TexAddress(texID);
    // With no address for the texture id nothing is written to the packet.
    if (!tex) return;
    const int w = TexW(tex), h = TexH(tex);
    // Only the area on the screen is scaled; the UVs below span the whole texture at every scale.
    const int x1 = EfctFloatToCoord(static_cast<float>(x) + static_cast<float>(w) * scale);
    const int y1 = EfctFloatToCoord(static_cast<float>(y) + static_cast<float>(h) * scale);
    // Called with the packet before the GIF tag is opened. This function opens and closes its own
    // tag, unlike the marks above, which write into the caller's.
    const u64 tag = EfctTexTransferGetTag(efctPacket, texID);
    EfctPacketOpenGifTag2(efctPacket);
    ad(efctPacket, GS_TEX0_1, tag);
    ad(efctPacket, GS_PRIM, PRIM_FONT);
    ad(efctPacket, GS_CLAMP_1, CLAMP_UV);
    ad(efctPacket, GS_RGBAQ, GS_RGBA_NEUTRAL);
    ad(efctPacket, GS_UV, 0);
    ad(efctPacket, GS_XYZ2, Xyz(x, y));
    // U and V have four fraction bits in 14-bit fields, V starting at bit 16. A width of 64 gives
    // 1024, and a side must stay below 1024 texels to fit.
    ad(efctPacket, GS_UV, static_cast<u64>(16 * w & 0x3FFF) | static_cast<u64>(16 * h & 0x3FFF) << 16);
    ad(efctPacket, GS_XYZ2, Xyz(x1, y1));
    EfctPacketCloseGifTag(efctPacket);
}

// ---- World lines, arrows and outlines ---------------------------------------------

void EfctTestLine(sceVif1Packet* pk, const zuFVec* point, const zuFVec* vec, u_char r, u_char g, u_char b) {
    // The line is 50 times vec long. No PRIM is written here, so the caller must have set a line
    // primitive before.
    const zuFVec end = Add(*point, Scale(Scale(*vec, 5.0f), 10.0f));
    sceVif1PkAddGsAD(pk, GS_RGBAQ, GsRgbaValue(r, g, b, 0x80));
    sceVif1PkAddGsAD(pk, GS_XYZ2, XyzOf(ProjectWorld(*point)));
    sceVif1PkAddGsAD(pk, GS_XYZ2, XyzOf(ProjectWorld(end)));
}

void EfctPointCrossRender(const zuFVec* pos, int debug_print) {
    if (!pos) return;
    auto* buffer = static_cast<u_long128*>(BufAlloc(POINT_CROSS_BYTES));
    sceVif1Packet packet{};
    sceVif1Packet* pk = &packet;
    // The packet is written through the uncached address, so its words reach memory directly and
    // the DMA does not read stale data behind the cache.
    sceVif1PkInit(pk, EeUncached(buffer));
    // The limit is counted in 16-byte quadwords: 131072 bytes are 8192 of them.
    pk->pEnd = reinterpret_cast<u_int*>(pk->pBase + POINT_CROSS_BYTES / 16);
    EfctKernelOpenDirectTag(pk, giftag_default);
    sceVif1PkAddGsAD(pk, GS_TEST_1, CROSS_TEST);
    sceVif1PkAddGsAD(pk, GS_ALPHA_1, CROSS_ALPHA);
    sceVif1PkAddGsAD(pk, GS_CLAMP_1, CLAMP_UV);
    // The state goes out under a tag of its own, before the tag that carries the lines.
    EfctKernelCloseDirectTag(pk);
    EfctKernelOpenDirectTag(pk, giftag_default);
    sceVif1PkAddGsAD(pk, GS_PRIM, PRIM_UV_LINE);
    const zuFVec x = {1.0f, 0.0f, 0.0f, 0.0f}, y = {0.0f, 1.0f, 0.0f, 0.0f}, z = {0.0f, 0.0f, 1.0f, 0.0f};
    EfctTestLine(pk, pos, &x, 255, 0, 0);
    EfctTestLine(pk, pos, &y, 0, 255, 0);
    EfctTestLine(pk, pos, &z, 0, 0, 255);
    if (debug_print)
        zuFontPrintf("(%f,%f,%f)\n", static_cast<double>(pos->x), static_cast<double>(pos->y),
                     static_cast<double>(pos->z));
    EfctKernelCloseDirectTag(pk);
    sceVif1PkEnd(pk, 0);
    sceVif1PkTerminate(pk);
    // The send is queued, so the buffer has to stay valid after this function returns.
    TaskAddDmaSend(1, 1, buffer, 1);
}

void EfctFrameTestLine(EfctGifPacket* efctPacket, const zuFVec* point, const zuFVec* vec, const char* string,
                       u_char r, u_char g, u_char b) {
    // 10 times 0.05, so the line is about half of vec long.
    const zuFVec end = Add(*point, Scale(Scale(*vec, 10.0f), FRAME_LINE_SCALE));
    const zuMat* wv = zuGetWorldViewMatrix();
    const zuFVec v0 = ToView(wv, *point), v1 = ToView(wv, end);
    // Both ends must be in view, otherwise neither line nor label is written; the line is not cut
    // at the edge.
    if (!InView(v0) || !InView(v1)) return;
    const zuMat* vs = zuGetViewScreenMatrix();
    const Screen s0 = Project(vs, v0), s1 = Project(vs, v1);
    ad(efctPacket, GS_PRIM, PRIM_UV_BLEND_LINE);
    ad(efctPacket, GS_RGBAQ, GsRgbaValue(r, g, b, 0x80));
    ad(efctPacket, GS_XYZ2, XyzOf(s0));
    ad(efctPacket, GS_XYZ2, XyzOf(s1));
    if (string) {
        // Comes after the line's vertices because it replaces PRIM and colour. The label is placed
        // at the far end of the line, and a null string leaves it out.
        EfctStringSetting(128, 128, 128, 128, efctPacket);
        EfctStringRender2(efctPacket, string, static_cast<short>(s1.x >> 4), static_cast<short>(s1.y >> 4), s1.z);
    }
}

namespace {
// The arrow's range: inside the clip area's 12.4 span past the 0x8000 origin,
// in front of the camera.
bool InArrowRange(const Screen& s) {
    // With a clip_width of 512, x may go up to 32768 + 8192 = 40960. A depth of exactly 0 counts
    // as out of range.
    const zuScene* sc = zu_scene_global_work.current;
    return s.x > 0 && s.x <= 0x8000 + 16 * sc->clip_width && s.y > 0 && s.y <= 0x8000 + 16 * sc->clip_height &&
           s.z > 0;
}
}  // namespace

void EfctArrowRender(const zuFVec* pos1, const zuFVec* vec, int light, float headSize, int mode,
                     EfctGifPacket* efctPacket) {
    ad(efctPacket, GS_PRIM, PRIM_BLEND_LINE);
    ad(efctPacket, GS_RGBAQ, Rgba(debugWork.lightColor, light));
    const zuFVec pos2 = Add(*pos1, *vec);
    // Overwrites the shared zu_gte matrix, which is not restored; all the projections below read
    // it.
    zu_gte = *zuGetViewScreenMatrix();
    const zuMat* wv = zuGetWorldViewMatrix();
    const Screen s1 = Project(&zu_gte, ToView(wv, *pos1));
    if (!InArrowRange(s1)) return;
    ad(efctPacket, GS_XYZ2, XyzOf(s1));
    const Screen s2 = Project(&zu_gte, ToView(wv, pos2));
    // At this point one vertex is already in the packet. A line needs two, so it draws nothing,
    // and the next PRIM write discards it.
    if (!InArrowRange(s2)) return;
    ad(efctPacket, GS_XYZ2, XyzOf(s2));
    const zuFVec dir = {vec->x, vec->y, vec->z, 0.0f};
    // In mode 0 headSize is a fraction of the arrow's length: for vec (3, 4, 0) and 0.2 the head
    // is 5 * 0.2 = 1 unit. In other modes it is the length itself in world units.
    const float length = mode == 0 ? headSize * std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z) : headSize;
    const zuFVec side = Scale(EfctKernelNormalize(EfctKernelCross(dir, efct_z_vector)), length);
    const zuFVec back = Scale(EfctKernelNormalize(dir), length);
    // The head is a one-sided barb: the tip, a point length back along the shaft, and that point
    // moved sideways by the same length.
    const zuFVec corner = Sub(pos2, back);
    ad(efctPacket, GS_PRIM, PRIM_BLEND_TRIANGLE);
    ad(efctPacket, GS_XYZ2, XyzOf(s2));
    ad(efctPacket, GS_XYZ2, XyzOf(Project(&zu_gte, ToView(wv, corner))));
    ad(efctPacket, GS_XYZ2, XyzOf(Project(&zu_gte, ToView(wv, Add(corner, side)))));
}

void EfctArrowRenderComplete(const zuFVec* pos1, const zuFVec* vec, int light, float headSize, int mode) {
    EfctGifPacket pk{};
    EfctGifPacketInit(&pk, PRIVATE_PACKET_BYTES);
    EfctPacketOpenGifTag(&pk);
    EfctAlphaBlendPacketSet(&pk, EFCT_BLEND_NORM);
    EfctControlWorkSetZTest(1);
    EfctControlWorkSetZTestMode(2);
    EfctZWritePacketSet(&pk, 0);
    EfctTestModePacketSet(&pk);
    // The arrow takes its colour from the module's light colour, so that is changed for this one
    // call.
    EfctSetLightColor(255, 255, 32, 255);
    EfctArrowRender(pos1, vec, light, headSize, mode, &pk);
    EfctColorVector c;
    // What goes back is the default light colour, not the one in force before the call.
    EfctGetDefaultLightColor(&c);
    EfctSetLightColor(static_cast<u_char>(c.r), static_cast<u_char>(c.g), static_cast<u_char>(c.b),
                      static_cast<u_char>(c.a));
    EfctPacketCloseGifTag(&pk);
    EfctGifPacketDestroy(&pk);
}

EfctGifPacket* EfctTrapeziaPacketSet(EfctGifPacket* efctGifPacket, const zuFVec* lup, const zuFVec* rup,
                                     const zuFVec* ldown, const zuFVec* rdown, const zuMat* matrix, u_int r,
                                     u_int g, u_int b, u_int a) {
    auto* l = static_cast<zuMat*>(EfctKernelPushSPad(static_cast<int>(sizeof(zuMat)), "EfctTrapeziaPacketSet"));
    // Leaves without a pop, since nothing was pushed; every path after this has to reach
    // EfctPopSPad.
    if (!l) return efctGifPacket;
    *l = LocalToView(matrix);
    zu_gte = *zuGetViewScreenMatrix();
    OutlineState(efctGifPacket);
    struct Corner {
        Screen s;
        u32 reg;
    };
    const auto corner = [&](const zuFVec* p) {
        const zuFVec v = ToView(l, *p);
        // A corner out of view is sent as XYZ3, which keeps the strip going but leaves out the
        // edge that arrives at that corner.
        return Corner{Project(&zu_gte, v), InView(v) ? u32{GS_XYZ2} : u32{GS_XYZ3}};
    };
    // The two lower corners are taken right before left, against the parameter order, so that the
    // outline runs round the shape instead of crossing it.
    const Corner c[4] = {corner(lup), corner(rup), corner(rdown), corner(ldown)};
    ad(efctGifPacket, GS_RGBAQ, Rgba4(r, g, b, a));
    // Five vertices for four corners: i & 3 turns 4 into 0, and the strip closes on the first
    // corner.
    for (int i = 0; i <= 4; i++) ad(efctGifPacket, c[i & 3].reg, XyzOf(c[i & 3].s));
    EfctPopSPad();
    return efctGifPacket;
}

EfctGifPacket* EfctCircleLinePacketSet(EfctGifPacket* efctGifPacket, float R, const zuMat* matrix, int devideNums,
                                       u_int r, u_int g, u_int b, u_int a) {
    const zuMat l = LocalToView(matrix);
    zu_gte = *zuGetViewScreenMatrix();
    OutlineState(efctGifPacket);
    // The outline state is already in the packet by now, so even a call without divisions changes
    // the state for what follows.
    if (devideNums <= 0) return efctGifPacket;
    const float dRad = DivideStep(devideNums);
    const u64 rgba = Rgba4(r, g, b, a);
    float rad = 0.0f;
    for (int i = 0; i < devideNums; i++) {
        float c, s;
        TableCosSin(rad, &c, &s);
        ad(efctGifPacket, GS_RGBAQ, rgba);
        // The points lie in the local plane y = 0 at distance R. With 4 divisions they are a
        // quarter turn apart, starting on the x axis.
        ad(efctGifPacket, GS_XYZ2, XyzOf(Project(&zu_gte, ToView(&l, zuFVec{R * c, 0.0f, R * s, 1.0f}))));
        rad += dRad;
    }
    return efctGifPacket;
}

EfctGifPacket* EfctCilynderLinePacketSet(EfctGifPacket* efctGifPacket, float R1, float R2, float H1, float H2,
                                         float xRate, float zRate, const zuMat* matrix, int devideNums, u_int r,
                                         u_int g, u_int b, u_int a) {
    const zuMat l = LocalToView(matrix);
    // The limit leaves room for one point more than there are divisions, since the local arrays
    // below hold EFCT_CILYNDER_MAX_POINTS entries.
    if (devideNums > EFCT_CILYNDER_MAX_POINTS - 1) {
        if (!debugWork.cilynderReported) {
            debugWork.cilynderReported = true;
            scePrintf("EfctCilynderLinePacketSet: %d divisions, drawn with %d\n", devideNums,
                      EFCT_CILYNDER_MAX_POINTS - 1);
        }
        devideNums = EFCT_CILYNDER_MAX_POINTS - 1;
    }
    // With 4 divisions there are 5 points, the last one a full turn on from the first, which
    // closes the ring.
    const int n = devideNums + 1;
    zu_gte = *zuGetViewScreenMatrix();
    OutlineState(efctGifPacket);
    const float dRad = DivideStep(devideNums);
    const u64 rgba = Rgba4(r, g, b, a);
    u64 bottom[EFCT_CILYNDER_MAX_POINTS], top[EFCT_CILYNDER_MAX_POINTS];
    // Draws one ring as a line strip and keeps its projected vertices for the side lines. xRate
    // and zRate stretch the circle into an ellipse, and H is the ring's height in local space.
    const auto ring = [&](float R, float H, u64* out) {
        float rad = 0.0f;
        for (int i = 0; i < n; i++) {
            float c, s;
            TableCosSin(rad, &c, &s);
            out[i] = XyzOf(Project(&zu_gte, ToView(&l, zuFVec{R * c * xRate, H, R * s * zRate, 1.0f})));
            ad(efctGifPacket, GS_RGBAQ, rgba);
            ad(efctGifPacket, GS_XYZ2, out[i]);
            rad += dRad;
        }
    };
    ring(R1, H1, bottom);
    // Writing the same PRIM again empties the vertex queue. Without it the strip would run on from
    // the end of one ring to the start of the next.
    ad(efctGifPacket, GS_PRIM, PRIM_BLEND_LINE_STRIP);
    ring(R2, H2, top);
    ad(efctGifPacket, GS_PRIM, PRIM_BLEND_LINE_STRIP);
    // One strip zigzags between the rings: bottom 0, top 0, bottom 1, top 1 and so on. This gives
    // a side line at each division and a diagonal to the next one, without projecting the points
    // again.
    for (int i = 0; i < n; i++) {
        ad(efctGifPacket, GS_RGBAQ, rgba);
        ad(efctGifPacket, GS_XYZ2, bottom[i]);
        ad(efctGifPacket, GS_RGBAQ, rgba);
        ad(efctGifPacket, GS_XYZ2, top[i]);
    }
    return efctGifPacket;
}
