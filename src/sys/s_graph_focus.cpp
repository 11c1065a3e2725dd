/*
 * Shrinks the draw buffer into the display-sized buffer and blurs it by depth. Callers set a
 * threshold per level, as a Z value or a view distance; the setters push neighbouring levels along
 * so that the arrays stay sorted. In VIEW mode a packet first converts distances to Z, then draws,
 * then moves the animated distances one frame on. Depth bands travel in the alpha channel: they
 * are written into the source, carried over by the copy, and picked out by alpha tests.
 */
#include "src/sys/s_graph_focus.h"

#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_main.h"
#include "zu/graph/zu_graphic.h"
#include "zu/scene/zu_scene.h"
#include "zu/vu0/zu_vu0.h"

namespace {

constexpr int LEVELS = FOCUS_LEVEL_MAX - FOCUS_LEVEL_MIN + 1;
constexpr u_long ZBUF_Z16_MASKED = GsZbufValue(0, 0x3A, true);   // PSMZ16S at page 0, no Z writes

// Each array runs from level -2 (the two far entries) to level 2.
struct FocusWork {
    int mode;
    int zbuf[LEVELS];          // Z thresholds, never decreasing from -2 to 2
    float view[LEVELS];        // view distances, never increasing from -2 to 2
    int count[LEVELS];         // frames left of an animated change
    float view_add[LEVELS];    // change per frame
};

FocusWork d;

bool valid(int level) { return level >= FOCUS_LEVEL_MIN && level <= FOCUS_LEVEL_MAX; }
// Maps -2..2 to 0..4 without a check, so callers with an outside level have to ask valid first.
int at(int level) { return level - FOCUS_LEVEL_MIN; }

u_long xyz(long x, long y, u_long z) {
    return static_cast<u_long>(x & 0xffff) | static_cast<u_long>(y & 0xffff) << 16 | z << 32;
}
// The fields hold 14 bits in sixteenths of a texel, so a source side has to stay below 1024: 1024
// * 16 would wrap to 0.
u_long uv(long u, long v) { return static_cast<u_long>(u & 0x3fff) | static_cast<u_long>(v & 0x3fff) << 16; }
u_long xyoffset(int w, int h) {
    return static_cast<u_long>(2048 - w / 2) * 16 | (static_cast<u_long>(2048 - h / 2) * 16) << 32;
}
u_long scissor(int w, int h) { return static_cast<u_long>(w - 1) << 16 | static_cast<u_long>(h - 1) << 48; }
u_long frame(u_int fba, int w, u_int fbmsk) {
    return fba / 2048 | static_cast<u_long>(w / 64) << 16 | static_cast<u_long>(fbmsk) << 32;
}
// Texture sizes are rounded up to a power of two, and the clamp keeps sampling inside the real
// picture. A width of 640 gives a 1024-texel texture clamped at 639.
u_long region_clamp(int w, int h) {
    return 2 | 2 << 2 | static_cast<u_long>(w - 1) << 14 | static_cast<u_long>(h - 1) << 34;
}

void ViewToZBuf() {
    if (!zu_scene_global_work.current) return;   // no projection to convert with
    u_int zmax = zuGraphicBufferZmax();
    for (int i = 0; i < LEVELS; i++) {
        zuFVec p{0.0f, 0.0f, d.view[i], 1.0f};
        zuFVec out;
        zuVu0RotTransPers(&out, zuGetViewScreenMatrix(), &p);
        long z = static_cast<long>(out.z);
        // Values near either end snap to it. A 1 is under the 2 that MakePacket_ZBUF asks of a far
        // level, and equal maxima stop its near search, so such levels drop out.
        if (z < 9) z = 1;
        if (z > static_cast<long>(zmax) - 8) z = zmax;
        d.zbuf[i] = static_cast<int>(z);
    }
}

// The source drawn into the destination rectangle, moved by (dx, dy)
// sixteenths of a pixel.
void copy_sprite(sceVif1Packet* pk, const zuGraphicFocusParam* p, long dx, long dy) {
    sceVif1PkAddGsAD(pk, GS_UV, 0);
    sceVif1PkAddGsAD(pk, GS_XYZ2, xyz((2048 - p->dst_w / 2) * 16 - 8 + dx, (2048 - p->dst_h / 2) * 16 - 8 + dy, 0));
    sceVif1PkAddGsAD(pk, GS_UV, uv(p->src_w * 16, p->src_h * 16));
    sceVif1PkAddGsAD(pk, GS_XYZ2, xyz((2048 + p->dst_w / 2) * 16 - 8 + dx, (2048 + p->dst_h / 2) * 16 - 8 + dy, 0));
}

void copy_setup(sceVif1Packet* pk, const zuGraphicFocusParam* p) {
    int tw = Exponent(static_cast<u_int>(p->src_w)), th = Exponent(static_cast<u_int>(p->src_h));
    sceVif1PkAddGsAD(pk, GS_FRAME_1, frame(p->dst_fba, p->dst_w, 0));
    sceVif1PkAddGsAD(pk, GS_ZBUF_1, p->src_zba / 2048 | ZBUF_Z16_MASKED);
    sceVif1PkAddGsAD(pk, GS_XYOFFSET_1, xyoffset(p->dst_w, p->dst_h));
    sceVif1PkAddGsAD(pk, GS_SCISSOR_1, scissor(p->dst_w, p->dst_h));
    sceVif1PkAddGsAD(pk, GS_TEX0_1, p->src_fba / 64 | static_cast<u_long>(p->src_w / 64) << 14 |
                                        static_cast<u_long>(tw) << 26 | static_cast<u_long>(th) << 30 |
                                        u_long{1} << 34);
    sceVif1PkAddGsAD(pk, GS_TEX1_1, 0x61);
    sceVif1PkAddGsAD(pk, GS_CLAMP_1, region_clamp(p->src_w, p->src_h));
    sceVif1PkAddGsAD(pk, GS_RGBAQ, GS_RGBA_NEUTRAL);
    sceVif1PkAddGsAD(pk, GS_TEST_1, GS_TEST_PASS_ALL);
    sceVif1PkAddGsAD(pk, GS_ALPHA_1, GsAlphaValue(GS_BLEND_CS, GS_BLEND_CD, GS_BLEND_FIX, GS_BLEND_CD, 0x80));
}

void open(sceVif1Packet* pk, int pre, u_long prim) {
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, pre, static_cast<uint32_t>(prim), GIF_PACKED, 1), GIF_REG_AD));
}

void close(sceVif1Packet* pk) {
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
}

void MakePacket_NONE(sceVif1Packet* pk, const zuGraphicFocusParam* p) {
    open(pk, 1, 0x116);
    copy_setup(pk, p);
    copy_sprite(pk, p, 0, 0);
    close(pk);
}

// fix is a weight out of 128: 85 moves the destination 85/128 of the way to the shifted copy. The
// test register set by the caller decides which pixels take part.
void blur(sceVif1Packet* pk, const zuGraphicFocusParam* p, long dx, long dy, u_long fix) {
    sceVif1PkAddGsAD(pk, GS_ALPHA_1, 0x64 | fix << 32);
    copy_sprite(pk, p, dx, dy);
}

void MakePacket_ZBUF(sceVif1Packet* pk, const zuGraphicFocusParam* p) {
    // Level 0 is always in, and each side grows while the thresholds differ strictly. Z values of
    // 1, 1000, 5000, 65535, 65535 give lo = -1 and hi = 1: level -2 is below 2, and level 2 equals
    // level 1.
    int lo = 0, hi = 0;
    while (lo > FOCUS_LEVEL_MIN && d.zbuf[at(lo - 1)] >= 2 && d.zbuf[at(lo - 1)] < d.zbuf[at(lo)]) lo--;
    while (hi < FOCUS_LEVEL_MAX && d.zbuf[at(hi + 1)] > d.zbuf[at(hi)]) hi++;
    open(pk, 0, 0);
    // The bands have to be marked before the copy, because zuGraphicFocusMakeParam places the
    // destination at the Z buffer's address and the copy overwrites the depths. The frame mask
    // protects RGB, so just alpha changes.
    if (hi > lo) {
        // Each source pixel's alpha becomes its depth band.
        sceVif1PkAddGsAD(pk, GS_FRAME_1, frame(p->src_fba, p->src_w, 0x00FFFFFF));
        sceVif1PkAddGsAD(pk, GS_ZBUF_1, p->src_zba / 2048 | ZBUF_Z16_MASKED);
        sceVif1PkAddGsAD(pk, GS_XYOFFSET_1, xyoffset(p->src_w, p->src_h));
        sceVif1PkAddGsAD(pk, GS_SCISSOR_1, scissor(p->src_w, p->src_h));
        sceVif1PkAddGsAD(pk, GS_TEST_1,
                         GsTestFields(false, GS_ATST_ALWAYS, 0, GS_AFAIL_KEEP, false, false, true, GS_ZTST_GEQUAL));
        sceVif1PkAddGsAD(pk, GS_PRIM, GS_PRIM_SPRITE);
        sceVif1PkAddGsAD(pk, GS_TEXFLUSH, 0);
        // A sprite passes where its Z is at least the stored one, so going down from hi a pixel
        // ends with the lowest level whose threshold still covers it. With 1000, 5000 and the
        // maximum for levels -1, 0 and 1, depth 800 ends at alpha 112, 3000 at 128 and 9000 at
        // 144.
        for (int level = hi; level >= lo; level--) {
            // The first sprite uses the maximum so that pixels beyond hi's own threshold also get
            // a fresh alpha.
            u_long z = level == hi ? zuGraphicBufferZmax() : static_cast<u_long>(d.zbuf[at(level)]);
            sceVif1PkAddGsAD(pk, GS_RGBAQ, static_cast<u_long>(128 + 16 * level) << 24);
            sceVif1PkAddGsAD(pk, GS_XYZ2, xyz((2048 - p->src_w / 2) * 16 - 8, (2048 - p->src_h / 2) * 16 - 8, z));
            sceVif1PkAddGsAD(pk, GS_XYZ2, xyz((2048 + p->src_w / 2) * 16 - 8, (2048 + p->src_h / 2) * 16 - 8, z));
        }
    }
    sceVif1PkAddGsAD(pk, GS_PRIM, 0x156);
    copy_setup(pk, p);
    copy_sprite(pk, p, 0, 0);
    // Alpha 112 and below is the far side. The destination test keeps these copies off pixels
    // whose alpha has its top bit set, 128 and up, so far colours do not bleed over focused ones.
    if (lo <= -1) {
        sceVif1PkAddGsAD(pk, GS_TEST_1,
                         GsTestAlpha(GS_ATST_LEQUAL, 0x70) | GsTestDestAlpha(false) | GsTestDepth(GS_ZTST_ALWAYS));
        // Shifts are in sixteenths, so 20 is 1.25 pixels. The second weight is smaller because it
        // also thins the first copy: 85 then 51 leave about 40% for each shifted copy and 20% for
        // the sharp picture.
        blur(pk, p, -20, 0, 85);
        blur(pk, p, 20, 0, 51);
        if (lo <= -2) {
            sceVif1PkAddGsAD(pk, GS_TEST_1,
                             GsTestAlpha(GS_ATST_LEQUAL, 0x60) | GsTestDestAlpha(false) | GsTestDepth(GS_ZTST_ALWAYS));
            blur(pk, p, 0, -16, 31);
            blur(pk, p, 0, 16, 25);
        }
    }
    // The near side has no destination test, so its blur may spread over sharper pixels around it.
    if (hi >= 1) {
        sceVif1PkAddGsAD(pk, GS_TEST_1, GsTestAlpha(GS_ATST_GEQUAL, 0x90) | GsTestDepth(GS_ZTST_ALWAYS));
        blur(pk, p, -44, 0, 54);
        blur(pk, p, 44, 0, 38);
        if (hi >= 2) {
            sceVif1PkAddGsAD(pk, GS_TEST_1, GsTestAlpha(GS_ATST_GEQUAL, 0xA0) | GsTestDepth(GS_ZTST_ALWAYS));
            blur(pk, p, 0, -24, 42);
            blur(pk, p, 0, 24, 32);
        }
    }
    close(pk);
}

}  // namespace

void zuGraphicFocusInit() {
    d = FocusWork{};
    zuGraphicFocusReset();
}

void zuGraphicFocusReset() {
    d.mode = zuGraphicFocusMode_NONE;
    for (int level = FOCUS_LEVEL_MIN; level <= FOCUS_LEVEL_MAX; level++) {
        bool far = level < 0;
        // Far thresholds of 1 and near ones at the maximum stop both searches in MakePacket_ZBUF
        // at level 0, which leaves a plain copy.
        d.zbuf[at(level)] = far ? 1 : static_cast<int>(zuGraphicBufferZmax());
        d.view[at(level)] = far ? 20000.0f : 16.0f;
        d.count[at(level)] = 0;
    }
}

void zuGraphicFocusSetMode(int mode) { d.mode = mode; }
int zuGraphicFocusMode() { return d.mode; }

// Levels outside -2..2 are ignored: they would index past the arrays.
void zuGraphicFocusSetByZ(int level, int z) {
    if (!valid(level)) return;
    d.zbuf[at(level)] = z;
    // Z thresholds rise with the level: lower levels above z are pulled down to it, and higher
    // levels under z are raised.
    for (int l = FOCUS_LEVEL_MIN; l < level; l++)
        if (d.zbuf[at(l)] > z) d.zbuf[at(l)] = z;
    for (int l = level + 1; l <= FOCUS_LEVEL_MAX; l++)
        if (d.zbuf[at(l)] < z) d.zbuf[at(l)] = z;
}

void zuGraphicFocusSetByView(int level, float z) {
    if (!valid(level)) return;
    d.view[at(level)] = z;
    // Distances run the other way from Z, so here lower levels are pushed out and higher ones
    // drawn in.
    for (int l = FOCUS_LEVEL_MIN; l < level; l++)
        if (d.view[at(l)] < z) d.view[at(l)] = z;
    for (int l = level + 1; l <= FOCUS_LEVEL_MAX; l++)
        if (d.view[at(l)] > z) d.view[at(l)] = z;
}

void zuGraphicFocusSetMoveByView(int level, float z0, float z1, int count) {
    if (!valid(level)) return;
    if (count <= 0) {
        // No frames to move over: the change is made at once.
        zuGraphicFocusSetByView(level, z1);
        d.count[at(level)] = 0;
        return;
    }
    zuGraphicFocusSetByView(level, z0);
    // Going from 100 to 400 over 60 frames adds 5 a frame. In VIEW mode the step follows the
    // drawing, so the first packet still shows z0.
    d.view_add[at(level)] = (z1 - z0) / static_cast<float>(count);
    d.count[at(level)] = count;
}

void zuGraphicFocusAddByView() {
    for (int level = FOCUS_LEVEL_MAX; level >= FOCUS_LEVEL_MIN; level--) {
        int i = at(level);
        if (d.count[i] <= 0) continue;
        float v = d.view[i] + d.view_add[i];
        // Stepping through the setter keeps the order, so a moving level can push its neighbours,
        // moving ones included.
        zuGraphicFocusSetByView(level, v < 0.0f ? 0.0f : v);
        d.count[i]--;
    }
}

void zuGraphicFocusSetTest() {
    zuGraphicFocusReset();
    d.mode = zuGraphicFocusMode_VIEW;
    zuGraphicFocusSetByView(-1, 2000.0f);
    zuGraphicFocusSetByView(0, 500.0f);
}

int zuGraphicFocusZ(int level) { return valid(level) ? d.zbuf[at(level)] : 0; }
float zuGraphicFocusView(int level) { return valid(level) ? d.view[at(level)] : 0.0f; }

void zuGraphicFocusMakeParam(zuGraphicFocusParam* p) {
    p->src_fba = zuGraphicDrawPageAddress();
    p->src_zba = zuGraphicZBufferAddress();
    p->src_w = zuGraphicBufferW();
    p->src_h = zuGraphicBufferH();
    p->dst_fba = zuGraphicZBufferAddress();
    p->dst_w = zuGraphicDispBufferW();
    p->dst_h = zuGraphicDispBufferH();
}

void zuGraphicFocusMakePacketEasy(sceVif1Packet* pk) {
    zuGraphicFocusParam param;
    zuGraphicFocusMakeParam(&param);
    zuGraphicFocusMakePacket(pk, &param);
}

void zuGraphicFocusMakePacket(sceVif1Packet* pk, const zuGraphicFocusParam* param) {
    // With NoWaitEnabled the plain copy replaces the blur, and animated distances stand still here
    // because the VIEW case is what steps them.
    int mode = NoWaitEnabled() ? zuGraphicFocusMode_NONE : d.mode;
    switch (mode) {
    case zuGraphicFocusMode_NONE:
        MakePacket_NONE(pk, param);
        break;
    case zuGraphicFocusMode_ZBUF:
        MakePacket_ZBUF(pk, param);
        break;
    case zuGraphicFocusMode_VIEW:
        ViewToZBuf();
        MakePacket_ZBUF(pk, param);
        zuGraphicFocusAddByView();
        break;
    default:
        break;
    }
}
