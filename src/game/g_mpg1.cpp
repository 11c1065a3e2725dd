/*
 * Draws particles and triangle strips as a C++ version of a VU1 program. Mpg1Run picks a routine
 * by entry; the routine reads its batch at vu.top, takes the count from vu.itop, writes a GIF
 * packet at an offset behind the input and kicks it. env_set has to run before the drawing
 * entries, since it stores the matrix that xform uses. The clip, screen and GIF tag constants must
 * already be in VU memory. Only the strip routine carries state from one batch to the next, in mw.
 */
#include "src/game/g_mpg1.h"

#include <cmath>
#include <cstring>

#include "platform/gs/gif.h"
#include "platform/vif/vu_math.h"
#include "src/sys/s_mpg_control.h"

namespace {

struct Mpg1Work {
    alignas(16) u_long128 load[MpgLoadChainQwc(G_MPG1_INSTRS)];
    alignas(16) u_long128 tags[7];
    bool built;
    // Strip vertices of the previous batch that failed the clip test (the
    // last two), carried across continued batches.
    bool strip_fail[2];
};

Mpg1Work mw;

constexpr u_long REGS_SPRITE = 0x42412;          // ST RGBAQ XYZF2 ST XYZF2
constexpr u_long REGS_VERTEX = 0x412;            // ST RGBAQ XYZF2

// The loop count stays 0 here; put_tag fills it in for each batch. With pre set the tag writes
// PRIM, which restarts the GS vertex queue; without it the current primitive carries on.
u_long128 tag(u_long nreg, u_long regs, u_long prim, bool pre) {
    return PkGifTag(GifTagLo(0, 1, pre ? 1 : 0, static_cast<uint32_t>(prim), GIF_PACKED, static_cast<int>(nreg)), regs);
}

struct V4 {
    float x, y, z, w;
};

V4 ld(VuUnit& vu, uint32_t qw) {
    const float* f = VuQwF(vu, qw);
    return {f[0], f[1], f[2], f[3]};
}

// p = lvm applied to v (with the translation when point is set); w = z.
V4 xform(VuUnit& vu, const V4& v, bool point) {
    const float* m0 = VuQwF(vu, G_MPG1_WV);
    const float* m1 = VuQwF(vu, G_MPG1_WV + 1);
    const float* m2 = VuQwF(vu, G_MPG1_WV + 2);
    const float* m3 = VuQwF(vu, G_MPG1_WV + 3);
    V4 r;
    float* o = &r.x;
    // v.w is never read, so elements can keep a size in that slot. Directions leave point false,
    // as the translation must not move them.
    for (int i = 0; i < 4; i++) o[i] = v.x * m0[i] + v.y * m1[i] + v.z * m2[i] + (point ? m3[i] : 0.0f);
    return r;
}

// Clip test against a (scale, offset) pair: fails when any of x, y, z lies
// outside -|w| .. |w| after scaling.
bool clip_fail(VuUnit& vu, uint32_t mat, const V4& p) {
    const float* a = VuQwF(vu, mat);
    const float* b = VuQwF(vu, mat + 1);
    float k[4] = {a[0] * p.x + b[0], a[1] * p.y + b[1], a[2] * p.z + b[2], a[3] * p.w + b[3]};
    // With scale 1 and offset 0, a point with x = 3 and w = 2 fails because 3 > 2, while x = 2
    // still passes.
    float lim = std::fabs(k[3]);
    for (int i = 0; i < 3; i++)
        if (k[i] > lim || k[i] < -lim) return true;
    return false;
}

struct Out {
    VuUnit& vu;
    uint32_t q;
    void st(float u, float v, float z) {
        float* f = VuQwF(vu, q++);
        // Dividing by depth gives perspective-correct texturing. The GS takes Q from the third
        // word when the following RGBAQ is sent, so st has to come before rgba.
        float iq = 1.0f / z;
        f[0] = u * iq;
        f[1] = v * iq;
        f[2] = iq;
        f[3] = 0;
    }
    void rgba(const int32_t* c) { std::memcpy(VuQwI(vu, q++), c, 16); }
    void xyzf(VuUnit& u, const V4& p, bool adc) {
        const float* s = VuQwF(u, G_MPG1_VS);
        const float* o = VuQwF(u, G_MPG1_VS + 1);
        float x = o[0] + s[0] * p.x / p.z;
        float y = o[1] + s[1] * p.y / p.z;
        float z = o[2] + s[2] / p.z;
        int32_t* w = VuQwI(vu, q++);
        // Four fraction bits suit X and Y (100.5 becomes 1608), and packed XYZF2 also holds Z four
        // bits up, so one conversion serves all three. The 0x8000 bit stores the vertex without
        // drawing.
        w[0] = VuFtoi4(x);
        w[1] = VuFtoi4(y);
        w[2] = VuFtoi4(z);
        w[3] = adc ? 0x8000 : 0;
    }
};

void put_tag(VuUnit& vu, uint32_t at, int tmpl, uint32_t nloop, bool eop = true) {
    uint32_t* t = VuQwU(vu, at);
    std::memcpy(t, VuQwU(vu, G_MPG1_GIFTAG + tmpl), 16);
    // Replaces just the 15-bit loop count and the end-of-packet bit; the template's other fields
    // survive.
    t[0] = (t[0] & ~0x7FFFu & ~0x8000u) | (nloop & 0x7FFF) | (eop ? 0x8000u : 0);
}

void env_set(VuUnit& vu) {
    uint32_t top = vu.top;
    for (int r = 0; r < 4; r++) {
        float* row = VuQwF(vu, G_MPG1_WV + r);
        std::memcpy(row, VuQwF(vu, top + r), 16);
        // Copying the z column into w makes each transformed point come out with w equal to z,
        // which clip_fail relies on for its limit.
        row[3] = row[2];
    }
    uint32_t out = top + G_MPG1_OUT;
    uint32_t n = vu.itop;
    // The quadwords after the matrix are register writes, passed on unchanged as address and data
    // pairs, n of them.
    u_long128 t = PkGifTag(GifTagLo(n, 1, 0, 0, GIF_PACKED, 1), GIF_REG_AD);
    std::memcpy(VuQwU(vu, out), &t, 16);
    for (uint32_t i = 0; i < n; i++) std::memcpy(VuQwU(vu, out + 1 + i), VuQwU(vu, top + 4 + i), 16);
    VuXgkick(out);
}

void draw_particle(VuUnit& vu) {
    uint32_t top = vu.top, n = vu.itop & 0x1FF, out = top + G_MPG1_OUT;
    put_tag(vu, out, 0, n);
    Out o{vu, out + 1};
    for (uint32_t i = 0; i < n; i++) {
        uint32_t e = top + i * 3;
        V4 pos = ld(vu, e);
        const int32_t* col = VuQwI(vu, e + 1);
        const float* uv = VuQwF(vu, e + 2);
        float h = pos.w;
        V4 c = xform(vu, V4{pos.x, pos.y, pos.z, 1}, true);
        // Only the centre is tested. A failing sprite keeps its place in the packet, so n stays
        // right, and its second vertex, the one that would draw it, is sent with drawing off.
        bool fail = clip_fail(vu, G_MPG1_VD, c);
        o.st(uv[0], uv[1], c.z);
        o.rgba(col);
        o.xyzf(vu, V4{c.x - h, c.y - h, c.z, c.w}, false);
        o.st(uv[2], uv[3], c.z);
        o.xyzf(vu, V4{c.x + h, c.y + h, c.z, c.w}, fail);
    }
    VuXgkick(out);
}

void draw_particle_v(VuUnit& vu) {
    uint32_t top = vu.top, n = vu.itop & 0x1FF, out = top + G_MPG1_OUT;
    Out o{vu, out + 1};
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; i++) {
        uint32_t e = top + i * 4;
        V4 pos = ld(vu, e);
        const int32_t* col = VuQwI(vu, e + 1);
        const float* uv = VuQwF(vu, e + 2);
        V4 velo = ld(vu, e + 3);
        float h = pos.w;
        V4 c = xform(vu, V4{pos.x, pos.y, pos.z, 1}, true);
        V4 v = xform(vu, velo, false);
        // The tail lies one velocity step behind the centre. If either end fails, the particle is
        // left out entirely.
        V4 t{c.x - v.x, c.y - v.y, c.z - v.z, c.w - v.w};
        if (clip_fail(vu, G_MPG1_VD, c) || clip_fail(vu, G_MPG1_VD, t)) continue;
        float l = std::sqrt(v.x * v.x + v.y * v.y);
        float nx = l > 0 ? v.x / l : 0, ny = l > 0 ? v.y / l : 0;
        // Both ends are pushed out by h along the motion and widened by h to each side. For v =
        // (3, 4) and h = 5 the length is 5, giving d = (3, 4) and e = (-4, 3). Without motion in x
        // and y the offsets are 0 and the strip has no width.
        float dx = nx * h, dy = ny * h, ex = -ny * h, ey = nx * h;
        o.st(uv[0], uv[1], c.z);
        o.rgba(col);
        o.xyzf(vu, V4{c.x + dx - ex, c.y + dy - ey, c.z, c.w}, true);
        o.st(uv[2], uv[1], c.z);
        o.xyzf(vu, V4{c.x + dx + ex, c.y + dy + ey, c.z, c.w}, true);
        o.st(uv[0], uv[3], t.z);
        // The colour is sent again because Q travels with it, and this pair lies at depth t.z
        // instead of c.z.
        o.rgba(col);
        o.xyzf(vu, V4{t.x - dx - ex, t.y - dy - ey, t.z, t.w}, false);
        o.st(uv[2], uv[3], t.z);
        o.xyzf(vu, V4{t.x - dx + ex, t.y - dy + ey, t.z, t.w}, false);
        kept++;
    }
    // Written last because the loop count is known only after clipping.
    put_tag(vu, out, 1, kept);
    VuXgkick(out);
}

void draw_tristrip(VuUnit& vu) {
    uint32_t top = vu.top, n = vu.itop & 0x1FF, out = top + G_MPG1_OUT + 3;
    bool cont = (vu.itop & G_MPG1_CONTINUE) != 0;
    if (!cont) mw.strip_fail[0] = mw.strip_fail[1] = false;
    // A continued batch uses the tag without PRIM, so the GS keeps the last two vertices and the
    // strip runs on across the packets. Nothing else may be drawn between such batches.
    put_tag(vu, out, cont ? 3 : 2, n);
    Out o{vu, out + 1};
    for (uint32_t i = 0; i < n; i++) {
        uint32_t e = top + i * 3;
        V4 pos = ld(vu, e);
        V4 c = xform(vu, V4{pos.x, pos.y, pos.z, 1}, true);
        bool fail = clip_fail(vu, G_MPG1_VGS, c);
        const float* uv = VuQwF(vu, e + 2);
        o.st(uv[0], uv[1], c.z);
        o.rgba(VuQwI(vu, e + 1));
        // A vertex closes a triangle with the two before it, so one failure suppresses three
        // draws. If vertex 2 of six fails, 2, 3 and 4 are sent with drawing off and only triangle
        // 3-4-5 appears.
        o.xyzf(vu, c, fail || mw.strip_fail[0] || mw.strip_fail[1]);
        mw.strip_fail[0] = mw.strip_fail[1];
        mw.strip_fail[1] = fail;
    }
    VuXgkick(out);
}

struct Rot {
    V4 c, r, v, d;
    float h;
};

Rot rot_element(VuUnit& vu, uint32_t e) {
    V4 pos = ld(vu, e);
    Rot k;
    k.h = pos.w;
    k.c = xform(vu, V4{pos.x, pos.y, pos.z, 1}, true);
    k.r = xform(vu, ld(vu, e + 3), false);
    k.v = xform(vu, ld(vu, e + 4), false);
    V4 d = ld(vu, e + 5);
    // Scaling the layout values here means both rotated routines get them in final size.
    k.d = V4{d.x * k.h, d.y * k.h, d.z * k.h, d.w * k.h};
    return k;
}

V4 add(const V4& a, const V4& b, float s) { return V4{a.x + b.x * s, a.y + b.y * s, a.z + b.z * s, a.w + b.w * s}; }

void draw_rot_particle(VuUnit& vu) {
    uint32_t top = vu.top, n = vu.itop & 0x1FF, out = top + G_MPG1_OUT;
    Out o{vu, out + 1};
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; i++) {
        uint32_t e = top + i * 6;
        Rot k = rot_element(vu, e);
        // d holds the start corner in x and y and the extents in z and w, measured along axes r
        // and v. A layout of (-1, -1, 2, 2) with h = 3 becomes (-3, -3, 6, 6), a square reaching 3
        // to each side of the centre.
        V4 p0 = add(add(k.c, k.r, k.d.x), k.v, k.d.y);
        V4 p1 = add(p0, k.v, k.d.w);
        V4 p2 = add(p0, k.r, k.d.z);
        V4 p3 = add(p2, k.v, k.d.w);
        if (clip_fail(vu, G_MPG1_VD, p0) || clip_fail(vu, G_MPG1_VD, p1) || clip_fail(vu, G_MPG1_VD, p2) ||
            clip_fail(vu, G_MPG1_VD, p3))
            continue;
        const int32_t* col = VuQwI(vu, e + 1);
        const float* uv = VuQwF(vu, e + 2);
        const V4* ps[4] = {&p0, &p1, &p2, &p3};
        const float us[4] = {uv[0], uv[0], uv[2], uv[2]}, vs[4] = {uv[1], uv[3], uv[1], uv[3]};
        for (int j = 0; j < 4; j++) {
            o.st(us[j], vs[j], ps[j]->z);
            o.rgba(col);
            o.xyzf(vu, *ps[j], j < 2);
        }
        kept++;
    }
    put_tag(vu, out, 5, kept);
    VuXgkick(out);
}

void draw_rot_particle_quad(VuUnit& vu) {
    uint32_t top = vu.top, n = vu.itop & 0x1FF, out = top + G_MPG1_OUT;
    uint32_t q = out;
    for (uint32_t i = 0; i < n; i++) {
        uint32_t e = top + i * 6;
        Rot k = rot_element(vu, e);
        // Here z and w act as half extents around the centre; d.x and d.y are not used.
        V4 r = V4{k.r.x * k.d.z, k.r.y * k.d.z, k.r.z * k.d.z, k.r.w * k.d.z};
        V4 v = V4{k.v.x * k.d.w, k.v.y * k.d.w, k.v.z * k.d.w, k.v.w * k.d.w};
        const int32_t* col = VuQwI(vu, e + 1);
        const float* uv = VuQwF(vu, e + 2);
        struct Fan {
            float rs, vs;
            int u, v;   // 0: u0/v0, 1: u1/v1
        };
        // The centre comes first, then eight rim points, with the first rim point repeated to
        // close the fan. The centre takes u1/v1 and the corners u0/v0, so the texture fills one
        // quadrant and is mirrored into the other three.
        static const Fan fan[10] = {{0, 0, 1, 1},  {0, -1, 1, 0}, {1, -1, 0, 0}, {1, 0, 0, 1},   {1, 1, 0, 0},
                                    {0, 1, 1, 0},  {-1, 1, 0, 0}, {-1, 0, 0, 1}, {-1, -1, 0, 0}, {0, -1, 1, 0}};
        uint32_t tq = q;
        Out o{vu, q + 1};
        uint32_t sent = 0;
        for (const Fan& f : fan) {
            V4 p = add(add(k.c, r, f.rs), v, f.vs);
            // The first failing point ends the fan, and the points already written stay. If the
            // centre fails, the tag is left with a count of 0.
            if (clip_fail(vu, G_MPG1_VD, p)) break;
            o.st(f.u ? uv[2] : uv[0], f.v ? uv[3] : uv[1], p.z);
            o.rgba(col);
            o.xyzf(vu, p, sent == 0);
            sent++;
        }
        // Each particle has its own tag, all sent by one kick, so only the last may end the
        // packet. A clipped particle still writes its tag, which guarantees that the end mark is
        // there.
        put_tag(vu, tq, 6, sent, i + 1 == n);
        q = o.q;
    }
    // An empty batch has written no tag, so there is nothing valid to kick.
    if (n) VuXgkick(out);
}

uint32_t Mpg1Run(VuUnit& vu, uint32_t entry) {
    switch (entry) {
        case G_MPG1_ENVSET: env_set(vu); break;
        case G_MPG1_PARTICLE: draw_particle(vu); break;
        case G_MPG1_PARTICLEV: draw_particle_v(vu); break;
        case G_MPG1_TRISTRIP: draw_tristrip(vu); break;
        case G_MPG1_ROT_PARTICLE: draw_rot_particle(vu); break;
        case G_MPG1_ROT_PARTICLE_QUAD: draw_rot_particle_quad(vu); break;
        default: break;
    }
    return 0;
}

void build() {
    if (mw.built) return;
    MpgLoadChainBuild(mw.load, &g_mpg1);
    // The order must match the template numbers passed to put_tag. Register counts follow the
    // vertices per loop: template 1 joins two five-register groups, and template 5 repeats three
    // registers four times, making 12.
    mw.tags[0] = tag(5, REGS_SPRITE, 0x56, true);
    mw.tags[1] = tag(10, REGS_SPRITE << 20 | REGS_SPRITE, 0x5C, true);
    mw.tags[2] = tag(3, REGS_VERTEX, 0x5C, true);
    mw.tags[3] = tag(3, REGS_VERTEX, 0, false);
    mw.tags[4] = tag(1, GIF_REG_AD, 0, false);
    mw.tags[5] = tag(12, REGS_VERTEX * 0x1001001001ul, 0x5C, true);
    mw.tags[6] = tag(3, REGS_VERTEX, 0x5D, true);
    mw.built = true;
}

}  // namespace

const VuProgram g_mpg1 = {MPG1_PARTICLE, "Particle", Mpg1Run, G_MPG1_INSTRS};

// The first call to either getter builds both the load chain and the tags; later calls return the
// same static storage.
const u_long128* g_mpg1_load() {
    build();
    return mw.load;
}

const u_long128* g_mpg1_giftags() {
    build();
    return mw.tags;
}
