// What 2D objects and extended 2D objects share: corner positions, screen
// coordinates and the GS state set before their vertices.
#pragma once
#include <cmath>

#include "platform/gs/gs_regs.h"
#include "platform/vu0/libvu0.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex_load.h"
#include "zu/sys/zu_system.h"

namespace o2d {

// Linear filtering for both enlarging and shrinking, with a fixed level of detail.
constexpr u_long TEX1_LINEAR = 0x61;
// Ordinary alpha blending: (source - destination) * source alpha + destination.
constexpr u_long ALPHA_DEFAULT = 0x44;
// 4095 pixels in sixteenths (4095 * 16), the last whole pixel that fits the 16-bit coordinate.
constexpr int XY_MAX = 65520;

// End-of-packet bit plus one register per loop; the loop count stays 0 until the tag is closed.
inline u_long ad_tag() { return 0x8000ul | (1ul << 60); }

// Float to int from data, saturating as the vector unit converts.
inline int ftoi(float f) { return Vu0Ftoi(f); }

// A sum clamped to the int range.
inline int sat(long v) { return v < -0x7FFFFFFFL - 1 ? -0x7FFFFFFF - 1 : v > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<int>(v); }

// The masks matter for negative input, whose sign bits would otherwise spill into the neighbouring
// fields.
inline u_long xyz(int x, int y, u_int z) {
    return (static_cast<u_long>(x) & 0xFFFF) | ((static_cast<u_long>(y) & 0xFFFF) << 16) |
           (static_cast<u_long>(z) << 32);
}

// Each coordinate has 14 bits, four of them fraction, so it reaches just under 1024 texels.
inline u_long uv(int u, int v) { return (static_cast<u_long>(u) & 0x3FFF) | ((static_cast<u_long>(v) & 0x3FFF) << 16); }

// The upper half is Q as the float 1.0, so S and T are used without any division effect.
inline u_long rgbaq(zuCVec c, int alpha) {
    return static_cast<u_long>(c.x) | (static_cast<u_long>(c.y) << 8) | (static_cast<u_long>(c.z) << 16) |
           (static_cast<u_long>(alpha & 0xFF) << 24) | (0x3F800000ul << 32);
}

// Returns the new state, not the previous one; null changes nothing and returns 0.
template <class O>
int set_bit(O* obj, u32 bit, int on) {
    if (!obj) return 0;
    if (on) obj->flag |= bit;
    else obj->flag &= ~bit;
    return on ? 1 : 0;
}

template <class O>
int get_bit(const O* obj, u32 bit, int none = 0) {
    if (!obj) return none;
    return (obj->flag & bit) ? 1 : 0;
}

// Corners for an anchor: 0 top-left, 1 centre, 2 top-right; other anchors
// leave them as they are.
template <class O>
void corners(O* obj, int anchor) {
    float w = obj->base_x, h = obj->base_y;
    float x[4], y[4];
    if (obj->flag & 0x40) {
        // Corner 3 is the half size (w/2, h/2) turned by rot and corner 1 is (w/2, -h/2) turned;
        // corners 0 and 2 are their negatives, so the quad starts out centred on the origin.
        float c = std::cos(obj->rot), s = std::sin(obj->rot);
        x[3] = (w * c - h * s) / 2;
        y[3] = (w * s + h * c) / 2;
        x[0] = -x[3];
        y[0] = -y[3];
        x[1] = (w * c + h * s) / 2;
        y[1] = (w * s - h * c) / 2;
        x[2] = -x[1];
        y[2] = -y[1];
        float dx = 0, dy = 0;
        // The offset equals corner 3, the negative of corner 0, so corner 0 lands on the origin
        // and the quad turns about its top-left corner.
        if (anchor == 0) {
            dx = (w * c - h * s) / 2;
            dy = (h * c + w * s) / 2;
        } else if (anchor == 2) {
            dx = -(w * c - h * s) / 2;
            dy = (h * c + w * s) / 2;
        }
        for (int i = 0; i < 4; i++) {
            obj->vinfo[i].pos.x = x[i] + dx;
            obj->vinfo[i].pos.y = y[i] + dy;
        }
    } else {
        // Halves are cut to whole pixels: a width of 15 gives corners at -7 and 7.
        float hw = static_cast<float>(ftoi(w / 2)), hh = static_cast<float>(ftoi(h / 2));
        switch (anchor) {
        case 0: x[0] = 0; y[0] = 0; x[1] = w; y[1] = 0; x[2] = 0; y[2] = h; x[3] = w; y[3] = h; break;
        case 1: x[0] = -hw; y[0] = -hh; x[1] = hw; y[1] = -hh; x[2] = -hw; y[2] = hh; x[3] = hw; y[3] = hh; break;
        case 2: x[0] = -w; y[0] = 0; x[1] = 0; y[1] = 0; x[2] = -w; y[2] = h; x[3] = 0; y[3] = h; break;
        // Returns before the copy below, because x and y hold no values for such an anchor.
        default: return;
        }
        for (int i = 0; i < 4; i++) {
            obj->vinfo[i].pos.x = x[i];
            obj->vinfo[i].pos.y = y[i];
        }
    }
}

// GS X and Y (12.4) of a vertex of the object.
template <class O>
void screen_xy(const O* obj, int i, int* X, int* Y) {
    // From pixels to the GS's sixteenths.
    float ox = obj->vinfo[i].pos.x * 16, oy = obj->vinfo[i].pos.y * 16;
    // Corner offsets are measured from the anchor, so scaling leaves the anchor point in place.
    if (obj->flag & 0x20) {
        ox *= obj->scale_x;
        oy *= obj->scale_y;
    }
    long dx = ftoi(ox), dy = ftoi(oy);
    long x, y;
    // With the draw area starting at 1792, pos.x = 100 and a corner offset of 10 pixels: (1792 +
    // 100) * 16 + 160 - 8 = 30424. The 8 is half a pixel. Sums are done in long and clamped only
    // at the end.
    if (obj->flag & 0x400) {
        x = (gGraphicDrawX0() + static_cast<long>(obj->pos.x)) * 16 + dx - 8;
        y = (gGraphicDrawY0() + static_cast<long>(obj->pos.y)) * 16 + dy - 8;
    } else {
        x = gGraphicDrawX0() * 16L + obj->pos.x + dx - 8;
        y = gGraphicDrawY0() * 16L + obj->pos.y + dy - 8;
    }
    *X = static_cast<int>(x < 0 ? 0 : x > XY_MAX ? XY_MAX : x);
    *Y = static_cast<int>(y < 0 ? 0 : y > XY_MAX ? XY_MAX : y);
}

// The drawn rectangle in screen pixels (corners 0 and 3) with the texture
// and the alpha, for an observer of what a frame shows.
template <class O>
void report(const O* obj, void (*observer)(int, int, int, int, u32, int)) {
    if (!observer || (obj->flag & 0x10)) return;
    int x0, y0, x3, y3;
    screen_xy(obj, 0, &x0, &y0);
    screen_xy(obj, 3, &x3, &y3);
    // Undoes the origin and the half pixel added by screen_xy: 30424 - (1792 * 16 - 8) = 1760,
    // which is pixel 110. Width and height are corner 3 minus corner 0, so a rotated object can
    // report negative ones.
    const int ox = gGraphicDrawX0() * 16 - 8, oy = gGraphicDrawY0() * 16 - 8;
    observer((x0 - ox) / 16, (y0 - oy) / 16, (x3 - x0) / 16, (y3 - y0) / 16, obj->tinfo.tex_id, obj->vinfo[3].col.w);
}

// Texture upload and the GS state before the vertices; leaves an A+D GIF
// tag open.
template <class O>
void open(O* obj, sceVif1Packet* pk, u_long tfx) {
    const bool textured = !(obj->flag & 0x10);
    // The upload goes into the packet before the direct code is opened, and it yields the TEX0
    // value written further down.
    u_long tex0 = textured ? TexMakeLoadPacketVif1(pk, obj->tinfo.tex_id) : 0;
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(ad_tag(), 0xE));
    sceVif1PkAddGsAD(pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    if (textured) {
        // The reverse of the shift used for drawing: here sixteenths are brought down to whole
        // texels, which the clamp register takes.
        int shift = (obj->flag & 0x200) ? 0 : 4;
        int minu = obj->vinfo[0].u >> shift, maxu = minu, minv = obj->vinfo[0].v >> shift, maxv = minv;
        // Corner 3 adds nothing for a rectangle, since its u is corner 1's and its v is corner
        // 2's.
        for (int i = 1; i < 3; i++) {
            int u = obj->vinfo[i].u >> shift, v = obj->vinfo[i].v >> shift;
            minu = u < minu ? u : minu;
            maxu = u > maxu ? u : maxu;
            minv = v < minv ? v : minv;
            maxv = v > maxv ? v : maxv;
        }
        // The right and bottom edges are exclusive: u from 0 to 32 clamps to 0 to 31, so filtering
        // does not pull in neighbouring texels. An empty rectangle keeps max equal to min.
        maxu = maxu - 1 < minu ? minu : maxu - 1;
        maxv = maxv - 1 < minv ? minv : maxv - 1;
        u_long clamp = 2ul | (2ul << 2) | ((static_cast<u_long>(minu) & 0x3FF) << 4) |
                       ((static_cast<u_long>(maxu) & 0x3FF) << 14) | ((static_cast<u_long>(minv) & 0x3FF) << 24) |
                       ((static_cast<u_long>(maxv) & 0x3FF) << 34);
        sceVif1PkAddGsAD(pk, GS_CLAMP_1, clamp);
        // Replaces the texture function bits that came with the texture by the object's own.
        sceVif1PkAddGsAD(pk, GS_TEX0_1, (tex0 & ~(3ul << 35)) | ((tfx & 3) << 35));
        sceVif1PkAddGsAD(pk, GS_TEX1_1, TEX1_LINEAR);
    }
    // 0x3 lets every alpha pass, 0xD only alpha above 0. The depth part is always (0x30000) or
    // greater (0x70000).
    u_long test = (obj->flag & 0x800) ? 0x3ul : 0xDul;
    test |= (obj->flag & 0x2000) ? 0x70000ul : 0x30000ul;
    sceVif1PkAddGsAD(pk, GS_TEST_1, test);
    u_long alpha = ALPHA_DEFAULT;
    if (obj->flag & 0x4000)
        alpha = (obj->alpha_a & 3ul) | ((obj->alpha_b & 3ul) << 2) | ((obj->alpha_c & 3ul) << 4) |
                ((obj->alpha_d & 3ul) << 6) | (static_cast<u_long>(obj->alpha_fix) << 32);
    sceVif1PkAddGsAD(pk, GS_ALPHA_1, alpha);
    // Written only for a non-zero mask; close tests the same field to take it back, so the mask
    // must not change in between.
    if (obj->draw_mask) sceVif1PkAddGsAD(pk, GS_FRAME_1, gGraphicGetFrameBufferMask(obj->draw_mask));
}

// Puts back the frame mask and the pixel test; the depth buffer, blend and texture registers keep
// this object's values, so whatever draws next must set its own. The tag is closed before the
// direct code that contains it.
template <class O>
void close(O* obj, sceVif1Packet* pk) {
    if (obj->draw_mask) sceVif1PkAddGsAD(pk, GS_FRAME_1, gGraphicGetFrameBufferMask(0));
    sceVif1PkAddGsAD(pk, GS_TEST_1, G_ENV_TEST_DEFAULT);
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
    sceVif1PkTerminate(pk);
}

}  // namespace o2d

namespace o2d {

// The lowest free slot wins. init has to set bit 0x1, or the next search would hand out the same
// slot again.
template <class O>
O* search(O* top, int max, void (*init)(O*)) {
    for (int i = 0; top && i < max; i++) {
        if (top[i].flag & 0x1) continue;
        init(&top[i]);
        return &top[i];
    }
    return nullptr;
}

template <class O>
void set_pos_size(O* obj, int x, int y, int z, float w, float h) {
    if (!obj) return;
    obj->pos.x = x;
    obj->pos.y = y;
    obj->pos.z = z;
    obj->base_x = w;
    obj->base_y = h;
    obj->flag |= 0x8000;
}

// Gives all four vertices one colour; values are cut to a byte, so 256 becomes 0.
template <class O>
void set_col(O* obj, int r, int g, int b, int a) {
    if (!obj) return;
    for (auto& v : obj->vinfo)
        v.col = {static_cast<u_char>(r), static_cast<u_char>(g), static_cast<u_char>(b), static_cast<u_char>(a)};
}

template <class O>
void set_uv(O* obj, int vtx, int u, int v) {
    if (!obj || vtx < 0 || vtx > 3) return;
    obj->vinfo[vtx].u = static_cast<s16>(u);
    obj->vinfo[vtx].v = static_cast<s16>(v);
}

// u = 16, v = 0, w = 32, h = 8 gives the corners (16, 0), (48, 0), (16, 8) and (48, 8). The new
// base size shows in the corners once a position or rotation call has marked them changed.
template <class O, class T>
void set_tex_info(O* obj, const T* tinfo) {
    if (!obj || !tinfo) return;
    obj->tinfo = *tinfo;
    obj->base_x = tinfo->w;
    obj->base_y = tinfo->h;
    const int u = tinfo->u, v = tinfo->v, w = tinfo->w, h = tinfo->h;
    set_uv(obj, 0, u, v);
    set_uv(obj, 1, u + w, v);
    set_uv(obj, 2, u, v + h);
    set_uv(obj, 3, u + w, v + h);
}

// The flag set here keeps the custom blend in use until the object's flags are reset.
template <class O>
void set_blend(O* obj, int a, int b, int c, int d, int fix) {
    if (!obj) return;
    obj->alpha_a = static_cast<u8>(a);
    obj->alpha_b = static_cast<u8>(b);
    obj->alpha_c = static_cast<u8>(c);
    obj->alpha_d = static_cast<u8>(d);
    obj->alpha_fix = static_cast<u8>(fix);
    obj->flag |= 0x4000;
}

// Builds an object's packet in a buffer of the pool and queues it on VIF1.
template <class O>
void draw(O* obj, int size, void (*make)(O*, sceVif1Packet*)) {
    void* buf = BufAlloc(size);
    sceVif1Packet pk;
    // The packet is written through the uncached address, so the data is in memory when the DMA
    // reads it.
    sceVif1PkInit(&pk, static_cast<u_long128*>(EeUncached(buf)));
    // make is not told the size, so the caller must choose one that covers its largest packet.
    make(obj, &pk);
    sceVif1PkEnd(&pk, 0);
    sceVif1PkTerminate(&pk);
    TaskAddDmaSend(1, 1, buf, 1);
}

}  // namespace o2d

namespace o2d {

// The set-up common to both kinds of object.
template <class O>
void obj_init(O* obj, u_int zmax) {
    obj->scale_x = obj->scale_y = 1.0f;
    obj->rot = 0;
    // A plain assignment, so custom blend, rotation and all other options of a former user are
    // dropped.
    obj->flag = 0x627;
    obj->draw_mask = 0;
    obj->tfx = 0;
    // Just below the largest depth, which puts a fresh object in front of nearly everything when
    // the depth test is on.
    obj->pos.z = static_cast<int>(zmax) - 128;
}

inline int head_set(int* head, int flag, int onoff) {
    if (onoff) *head |= flag;
    else *head &= ~flag;
    return onoff ? 1 : 0;
}

// Returns the object so that calls can be chained, or null for null.
template <class O>
O* set_pos_xy(O* obj, int x, int y) {
    if (!obj) return nullptr;
    obj->pos.x = x;
    obj->pos.y = y;
    obj->flag |= 0x8000;
    return obj;
}

// The angle is normalised before it is stored, so callers may keep adding to their own.
template <class O>
void set_rotation(O* obj, float rot) {
    if (!obj) return;
    obj->rot = zuNormalizeRadian(rot);
    obj->flag |= 0x8000;
}

template <class O>
O* set_base_size(O* obj, float w, float h) {
    if (!obj) return nullptr;
    obj->base_x = w;
    obj->base_y = h;
    return obj;
}

// Needs no changed mark, because screen_xy applies the scale at each draw.
template <class O>
O* set_scale(O* obj, float sx, float sy) {
    if (!obj) return nullptr;
    obj->scale_x = sx;
    obj->scale_y = sy;
    return obj;
}

// Red is the lowest byte: (255, 0, 0, 255) gives 0xFF0000FF.
inline u32 mask_rgba(int r, int g, int b, int a) {
    return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16) | ((a & 0xFFu) << 24);
}

}  // namespace o2d
