#include "src/game/efct/efct_basic_ostrale_render.h"

#include <cstring>

#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/efct/efct_cap_tex.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_kernel_lanes.h"
#include "src/game/efct/efct_spad.h"
#include "zu/scene/zu_scene.h"

namespace {

constexpr u64 SETUP_CLAMP = GsClampValue(0, 0, 0, 0, 0, 0);   // REPEAT both ways
constexpr u64 SETUP_TEX1 = GsTex1Value(true, 0, 1, 1);
constexpr u64 PRIM_STRIP = GsPrimValue(GS_PRIM_TRISTRIP, true, false, false, true);
constexpr u64 PRIM_TEXTURED = GsPrimValue(GS_PRIM_TRISTRIP, true, true, false, true);
static_assert(SETUP_CLAMP == 0 && SETUP_TEX1 == 0x61 && PRIM_STRIP == 0x4C && PRIM_TEXTURED == 0x5C);

// A fade flag keeps the colour but clears its alpha byte.
constexpr u32 FADE_MASK = 0x00FFFFFFu;

void ad(EfctGifPacket* pk, u32 reg, u64 value) { sceVif1PkAddGsAD(&pk->packet, reg, value); }

// One vertex before projection: its view-space point, S and T, colour.
struct Vtx {
    zuFVec p;
    float s, t;
    u32 rgba;
};

struct Ribbon {
    EfctGifPacket* pk;
    zuMat* wv;          // the world-view copy in the scratch block
    const zuMat* vc;    // view to clip volume
    const zuMat* vs;    // view to screen
    EfctLanesRows wvRows, vcRows, vsRows;
    u_int* at;          // the room the pairs are written into; null: written one by one
    EfctClipHistory clip;
    int vertices;       // tested so far
};

// The set-up every member writes; false (nothing written) when the scratch
// stack has no room for the world-view copy. Given `pairs` (0 or more), the
// room of the set-up and that many pairs is taken at once when the packet
// holds it (r->at then points past the set-up).
bool begin(Ribbon* r, EfctGifPacket* pk, const char* kernel, bool alwaysTex0, u64 texTransTag, int tex,
           long pairs = -1) {
    r->pk = pk;
    r->vc = zuGetViewGsMatrix();
    r->wv = static_cast<zuMat*>(EfctKernelPushSPad(sizeof(zuMat), kernel));
    if (!r->wv) return false;
    *r->wv = *zuGetWorldViewMatrix();
    r->vs = zuGetViewScreenMatrix();
    zu_gte = *r->vs;
    r->wvRows = EfctLanesRowsOf(*r->wv);
    r->vcRows = EfctLanesRowsOf(*r->vc);
    r->vsRows = EfctLanesRowsOf(*r->vs);
    r->at = nullptr;
    // The clip record of a call starts inside: results of earlier calls never
    // hide this call's first pairs.
    r->clip.Reset(0);
    r->vertices = 0;
    const bool tex0 = alwaysTex0 || tex;
    const u64 prim = tex ? PRIM_TEXTURED : PRIM_STRIP;
    sceVif1Packet& p = pk->packet;
    const long words = 4 * (tex0 ? 4 : 3) + 24 * pairs;
    if (pairs >= 0 && (!p.pEnd || (!p.overflow && p.pEnd - p.pCurrent >= words))) {
        u_int* at = p.pCurrent;
        p.pCurrent += words;
        EfctKernelPutU64s(at, SETUP_CLAMP, GS_CLAMP_1);
        EfctKernelPutU64s(at, SETUP_TEX1, GS_TEX1_1);
        if (tex0) EfctKernelPutU64s(at, texTransTag, GS_TEX0_1);
        EfctKernelPutU64s(at, prim, GS_PRIM);
        r->at = at;
        return true;
    }
    ad(pk, GS_CLAMP_1, SETUP_CLAMP);
    ad(pk, GS_TEX1_1, SETUP_TEX1);
    if (tex0) ad(pk, GS_TEX0_1, texTransTag);
    ad(pk, GS_PRIM, prim);
    return true;
}

void end(Ribbon*) { EfctPopSPad(); }

// The room of `pairs` pairs, taken at once when the packet holds it (the
// pairs are then stored straight into it); otherwise they go write by write,
// so that an overflowing packet keeps what fits, as before.
void take_room(Ribbon* r, long pairs) {
    sceVif1Packet& p = r->pk->packet;
    const long words = 24 * pairs;
    if (p.pEnd && (p.overflow || p.pEnd - p.pCurrent < words)) return;
    r->at = p.pCurrent;
    p.pCurrent += words;
}

EfctF4 lanes(const zuFVec& p) { return EfctLanesLoad<EfctF4>(&p.x); }

// A world point (w taken as 1) in view space, w 1.
[[gnu::always_inline]] inline zuFVec view(const Ribbon& r, const zuFVec& p) {
    const EfctF4 v = EfctLanesApply(r.wvRows, lanes(p));
    return zuFVec{v[0], v[1], v[2], 1.0f};
}

// A world direction in view space, w 0.
zuFVec view_dir(const Ribbon& r, const zuFVec& d) {
    const zuMat& m = *r.wv;
    return zuFVec{d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0],
                  d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
                  d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2], 0.0f};
}

// A curve's point at time t in view space; a missing curve stays at the origin.
zuFVec curve_view(const Ribbon& r, gKeyControl* curve, float t) {
    float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (curve) gKeyControlGetKeyValue(curve, v, t);
    return view(r, zuFVec{v[0], v[1], v[2], 1.0f});
}

// The captured screen's S and T where the view point p projects.
void screen_st(const Ribbon& r, const zuFVec& p, Vtx* v) {
    zu_gte = *r.vs;
    zuFVec st = {};
    EfctGetDispSTFromPos(&st, &p);
    v->s = st.x;
    v->t = st.y;
}

// A pair's two vertices projected before either is written: their
// divisions overlap.
struct Projected {
    EfctKernelVertex a, b;
};
// zu_gte holds the view-screen matrix, whose rows r.vsRows are.
[[gnu::always_inline]] inline Projected project(const Ribbon& r, const Vtx& a, const Vtx& b) {
    zu_gte = *r.vs;
    Projected p;
    EfctLanesProject2(r.vsRows, lanes(a.p), lanes(b.p), &p.a, &p.b);
    return p;
}

[[gnu::always_inline]] inline void write(Ribbon& r, const Vtx& v, const EfctKernelVertex& p, bool kick) {
    const u64 st = GsStValue(v.s * p.q, v.t * p.q), rgbaq = GsRgbaqPacked(v.rgba, p.q), xyz = EfctKernelXyz(p);
    const u32 xyzReg = kick ? GS_XYZ2 : GS_XYZ3;
    if (!r.at) {
        ad(r.pk, GS_ST, st);
        ad(r.pk, GS_RGBAQ, rgbaq);
        ad(r.pk, xyzReg, xyz);
        return;
    }
    u_int* at = r.at;
    EfctKernelPutU64s(at, st, GS_ST);
    EfctKernelPutU64s(at, rgbaq, GS_RGBAQ);
    EfctKernelPutU64s(at, xyz, xyzReg);
    r.at = at;
}

[[gnu::always_inline]] inline bool outside(const Ribbon& r, const zuFVec& p) {
    return EfctLanesOutside(r.vcRows, lanes(p));
}

// Per vertex: pair 0 always kicks, every later vertex when it and the two
// before it are inside.
void pair_per_vertex(Ribbon& r, const Vtx& a, const Vtx& b) {
    r.clip.Push(outside(r, a.p));
    const bool kickA = r.vertices++ < 2 || !r.clip.AnyOut(3);
    r.clip.Push(outside(r, b.p));
    const bool kickB = r.vertices++ < 2 || !r.clip.AnyOut(3);
    const Projected p = project(r, a, b);
    write(r, a, p.a, kickA);
    write(r, b, p.b, kickB);
}

// Per pair: a pair is hidden once any of the last three results is outside;
// edge 2 is not tested when edge 1 already hid the pair.
void pair_per_pair(Ribbon& r, const Vtx& a, const Vtx& b) {
    r.clip.Push(outside(r, a.p));
    bool shown = !r.clip.AnyOut(3);
    if (shown) {
        r.clip.Push(outside(r, b.p));
        shown = !r.clip.AnyOut(3);
    }
    const Projected p = project(r, a, b);
    write(r, a, p.a, shown);
    write(r, b, p.b, shown);
}

// Four vertices a lane: view-space points, S, T and colours.
struct Lanes4 {
    EfctF4 x, y, z, s, t;
    EfctI4 rgba;
};

// pair_per_vertex of `count` vertices (two pairs, or one: its lanes then
// repeat it) a vertex a lane: the clip tests, the projections with one
// division for the four, and the writes into the room taken.
[[gnu::always_inline]] inline void write_in_lanes(Ribbon& r, const Lanes4& v, int count) {
    const EfctLanesProjected4 pr = EfctLanesGuardProject4(*r.vc, *r.vs, EfctLanesPoints4{v.x, v.y, v.z});
    zu_gte = *r.vs;
    const EfctI4 inside = pr.inside, xy = pr.xy, zi = pr.z;
    const EfctF4 q = pr.q;
    // Each vertex's three low halves: ST, RGBAQ and XYZ.
    const EfctF4 sq = v.s * q, tq = v.t * q;
    const EfctI4 qi = (EfctI4)q;
    const EfctI4 st01 = (EfctI4)__builtin_shufflevector(sq, tq, 0, 4, 1, 5);
    const EfctI4 st23 = (EfctI4)__builtin_shufflevector(sq, tq, 2, 6, 3, 7);
    const EfctI4 rq01 = __builtin_shufflevector(v.rgba, qi, 0, 4, 1, 5);
    const EfctI4 rq23 = __builtin_shufflevector(v.rgba, qi, 2, 6, 3, 7);
    const EfctI4 xyz01 = __builtin_shufflevector(xy, zi, 0, 4, 1, 5);
    const EfctI4 xyz23 = __builtin_shufflevector(xy, zi, 2, 6, 3, 7);
    const EfctI4 regSt = {GS_ST, 0, GS_ST, 0}, regRgbaq = {GS_RGBAQ, 0, GS_RGBAQ, 0};
    u_int* at = r.at;
    EfctClipHistory clip = r.clip;
    int vertices = r.vertices;
    for (int k = 0; k < count; k++) {
        clip.Push(!inside[k]);
        const bool kick = vertices++ < 2 || !clip.AnyOut(3);
        const EfctI4 st = k < 2 ? st01 : st23, rq = k < 2 ? rq01 : rq23, xyz = k < 2 ? xyz01 : xyz23;
        const EfctI4 regXyz = {kick ? GS_XYZ2 : GS_XYZ3, 0, kick ? GS_XYZ2 : GS_XYZ3, 0};
        const EfctI4 w[3] = {k & 1 ? __builtin_shufflevector(st, regSt, 2, 3, 6, 7)
                                   : __builtin_shufflevector(st, regSt, 0, 1, 4, 5),
                             k & 1 ? __builtin_shufflevector(rq, regRgbaq, 2, 3, 6, 7)
                                   : __builtin_shufflevector(rq, regRgbaq, 0, 1, 4, 5),
                             k & 1 ? __builtin_shufflevector(xyz, regXyz, 2, 3, 6, 7)
                                   : __builtin_shufflevector(xyz, regXyz, 0, 1, 4, 5)};
        std::memcpy(at, w, sizeof w);
        at += 12;
    }
    r.at = at;
    r.clip = clip;
    r.vertices = vertices;
}

void pairs_in_lanes(Ribbon& r, const Vtx* v, int count) {
    const Vtx &a = v[0], &b = v[1], &c = v[count > 2 ? 2 : 0], &d = v[count > 2 ? 3 : 1];
    write_in_lanes(r,
                   Lanes4{EfctF4{a.p.x, b.p.x, c.p.x, d.p.x}, EfctF4{a.p.y, b.p.y, c.p.y, d.p.y},
                          EfctF4{a.p.z, b.p.z, c.p.z, d.p.z}, EfctF4{a.s, b.s, c.s, d.s}, EfctF4{a.t, b.t, c.t, d.t},
                          EfctI4{static_cast<int>(a.rgba), static_cast<int>(b.rgba), static_cast<int>(c.rgba),
                                 static_cast<int>(d.rgba)}},
                   count);
}

// Pairs (a0, b0) and (a1, b1) of a plain ribbon, world points, with their
// rectangles and colours: a vertex a lane through the world-view matrix
// as view() takes each.
[[gnu::always_inline]] inline Lanes4 plain_lanes(const Ribbon& r, const zuFVec& a0, const zuFVec& b0,
                                                 const zuFVec& a1, const zuFVec& b1, const zuFVec& st0,
                                                 const zuFVec& st1, EfctI4 rgba) {
    const EfctLanesPoints4 p = EfctLanesPointsThrough(*r.wv, lanes(a0), lanes(b0), lanes(a1), lanes(b1));
    const EfctF4 s0 = lanes(st0), s1 = lanes(st1);
    return Lanes4{p.x, p.y, p.z, __builtin_shufflevector(s0, s1, 0, 2, 4, 6), __builtin_shufflevector(s0, s1, 1, 3, 5, 7),
                  rgba};
}

// Slot of strip position i in a ring; ringNums 0 means no ring. A negative
// start still lands inside the ring.
int slot(long startNo, int i, int ringNums) {
    if (ringNums <= 0) return i;
    const long s = (startNo + i) % ringNums;
    return static_cast<int>(s < 0 ? s + ringNums : s);
}

// The straight members: pair(r, i, &a, &b) builds strip position i;
// two(r, i, count) writes positions i and i + 1 (count 4) or i alone
// (count 2) into the room taken.
template <class Pair, class Two>
EfctGifPacket* straight(EfctGifPacket* pk, const char* kernel, u32 pointNums, bool ringBad, u64 texTransTag,
                        int has_tex, Pair pair, Two two) {
    Ribbon r;
    if (!begin(&r, pk, kernel, false, texTransTag, has_tex, ringBad ? -1 : static_cast<long>(pointNums))) return pk;
    // No pairs (or an empty ring): the set-up alone.
    if (!ringBad && !r.at) take_room(&r, pointNums);
    if (!ringBad && r.at) {
        for (u32 i = 0; i < pointNums; i += 2) two(r, i, i + 1 < pointNums ? 4 : 2);
    } else if (!ringBad) {
        for (u32 i = 0; i < pointNums; i++) {
            Vtx a, b;
            pair(r, i, &a, &b);
            pair_per_vertex(r, a, b);
        }
    }
    end(&r);
    return pk;
}

// Two pairs at a time as the member's pair() builds them.
template <class Pair>
EfctGifPacket* straight(EfctGifPacket* pk, const char* kernel, u32 pointNums, bool ringBad, u64 texTransTag,
                        int has_tex, Pair pair) {
    return straight(pk, kernel, pointNums, ringBad, texTransTag, has_tex, pair, [&](Ribbon& r, u32 i, int count) {
        Vtx v[4];
        pair(r, i, &v[0], &v[1]);
        if (count > 2) pair(r, i + 1, &v[2], &v[3]);
        pairs_in_lanes(r, v, count);
    });
}

// The curve members: sample(r, t, no, next, j, last, &a, &b) builds one pair
// of segment no (control points no and next), sub-sample j, or the last pair.
template <class Sample>
EfctGifPacket* curved(EfctGifPacket* pk, const char* kernel, int pointNums, int interNums, int ringNums, long startNo,
                      u64 texTransTag, int texFlg, Sample sample) {
    Ribbon r;
    if (!begin(&r, pk, kernel, true, texTransTag, texFlg)) return pk;
    if (ringNums < 0) {
        end(&r);
        return pk;
    }
    if (interNums < 0) interNums = 0;
    take_room(&r, (EfctInteredOstraleQwc(pointNums, interNums) - 4) / 6);
    Vtx a, b;
    if (pointNums >= 2) {
        const float dW = (1.0f / static_cast<float>(pointNums - 1)) / static_cast<float>(interNums + 1);
        float t = 0.0f;
        for (int i = 0; i <= pointNums - 2; i++) {
            const int no = slot(startNo, i, ringNums), next = slot(startNo, i + 1, ringNums);
            for (int j = 0; j <= interNums; j++) {
                sample(r, t, no, next, j, false, &a, &b);
                pair_per_pair(r, a, b);
                t += dW;
            }
        }
    }
    const int k = slot(startNo, pointNums >= 2 ? pointNums - 1 : 0, ringNums);
    sample(r, 1.0f, k, k, 0, true, &a, &b);
    pair_per_pair(r, a, b);
    end(&r);
    return pk;
}

// S along a segment, T and the colours per segment; the last pair takes its
// control point's values.
void curve_st(const zuFVec* st, int no, int next, int j, int interNums, bool last, Vtx* a, Vtx* b) {
    const zuFVec& c = st[no];
    a->t = c.y;
    b->t = c.w;
    if (last) {
        a->s = c.x;
        b->s = c.z;
        return;
    }
    const float div = static_cast<float>(interNums < 0 ? 1 : interNums + 1);
    const float dS1 = (st[next].x - c.x) / div, dS2 = (st[next].z - c.z) / div;
    a->s = c.x + static_cast<float>(j) * dS1;
    b->s = c.z + static_cast<float>(j) * dS2;
}

// A ring member's rings must hold a slot.
int ring_of(int ringNums) { return ringNums >= 1 ? ringNums : -1; }

EfctGifPacket* straight_plain(EfctGifPacket* pk, const char* kernel, zuFVec* point1, zuFVec* point2, zuFVec* st,
                              u_int* rgba0, u_int* rgba1, u_int pointNums, int ringNums, long startNo,
                              u_long texTransTag, int has_tex) {
    return straight(
        pk, kernel, pointNums, ringNums < 0, texTransTag, has_tex,
        [&](Ribbon& r, u32 i, Vtx* a, Vtx* b) {
            const int j = slot(startNo, static_cast<int>(i), ringNums);
            *a = Vtx{view(r, point1[j]), st[j].x, st[j].y, rgba0[j]};
            *b = Vtx{view(r, point2[j]), st[j].z, st[j].w, rgba1[j]};
        },
        [&](Ribbon& r, u32 i, int count) {
            // One pair alone fills the other two lanes with itself.
            const int j0 = slot(startNo, static_cast<int>(i), ringNums);
            const int j1 = count > 2 ? slot(startNo, static_cast<int>(i + 1), ringNums) : j0;
            const EfctI4 rgba = {static_cast<int>(rgba0[j0]), static_cast<int>(rgba1[j0]), static_cast<int>(rgba0[j1]),
                                 static_cast<int>(rgba1[j1])};
            write_in_lanes(r, plain_lanes(r, point1[j0], point2[j0], point1[j1], point2[j1], st[j0], st[j1], rgba),
                           count);
        });
}

EfctGifPacket* curved_plain(EfctGifPacket* pk, const char* kernel, gKeyControl* point1Inter,
                            gKeyControl* point2Inter, zuFVec* st, u_int* rgba, u_int* rgba2, int pointNums,
                            int interNums, int ringNums, long startNo, u_long texTransTag, int texFlg) {
    return curved(pk, kernel, pointNums, interNums, ringNums, startNo, texTransTag, texFlg,
                  [&](Ribbon& r, float t, int no, int next, int j, bool last, Vtx* a, Vtx* b) {
                      a->p = curve_view(r, point1Inter, t);
                      b->p = curve_view(r, point2Inter, t);
                      curve_st(st, no, next, j, interNums, last, a, b);
                      a->rgba = rgba[no];
                      b->rgba = rgba2[no];
                  });
}

EfctGifPacket* straight_dist(EfctGifPacket* pk, const char* kernel, zuFVec* point1, zuFVec* point2, u_int* rgba0,
                             u_int* rgba1, u_int pointNums, int ringNums, u_int startNo, u_long texTransTag,
                             int has_tex, int topFade, int bottomFade) {
    const u32 topMask = topFade ? FADE_MASK : ~0u, bottomMask = bottomFade ? FADE_MASK : ~0u;
    return straight(pk, kernel, pointNums, ringNums < 0, texTransTag, has_tex,
                    [&](Ribbon& r, u32 i, Vtx* a, Vtx* b) {
                        const u32 j = ringNums > 0 ? (startNo + i) % static_cast<u32>(ringNums) : i;
                        a->p = view(r, point1[j]);
                        b->p = view(r, point2[j]);
                        // Each vertex samples the screen at its own place.
                        screen_st(r, a->p, a);
                        screen_st(r, b->p, b);
                        a->rgba = rgba0[j] & topMask;
                        b->rgba = rgba1[j] & bottomMask;
                    });
}

EfctGifPacket* curved_dist(EfctGifPacket* pk, const char* kernel, gKeyControl* point1Inter, gKeyControl* point2Inter,
                           u_int* rgba, u_int* rgba2, int pointNums, int interNums, int ringNums, long startNo,
                           u_long texTransTag, int texFlg, int topFade, int bottomFade, float rate) {
    const u32 topMask = topFade ? FADE_MASK : ~0u, bottomMask = bottomFade ? FADE_MASK : ~0u;
    return curved(pk, kernel, pointNums, interNums, ringNums, startNo, texTransTag, texFlg,
                  [&](Ribbon& r, float t, int no, int, int, bool last, Vtx* a, Vtx* b) {
                      a->p = curve_view(r, point1Inter, t);
                      b->p = curve_view(r, point2Inter, t);
                      const zuFVec span = {b->p.x - a->p.x, b->p.y - a->p.y, b->p.z - a->p.z, 0.0f};
                      // The last pair samples one unit beyond each edge.
                      const zuFVec d = last ? EfctKernelNormalize(span)
                                            : zuFVec{rate * span.x, rate * span.y, rate * span.z, 0.0f};
                      screen_st(r, zuFVec{a->p.x - d.x, a->p.y - d.y, a->p.z - d.z, 1.0f}, a);
                      screen_st(r, zuFVec{b->p.x + d.x, b->p.y + d.y, b->p.z + d.z, 1.0f}, b);
                      a->rgba = rgba[no] & topMask;
                      b->rgba = rgba2[no] & bottomMask;
                  });
}

}  // namespace

long EfctInteredOstraleQwc(int pointNums, int interNums) {
    const long pairs = pointNums >= 2 ? static_cast<long>(pointNums - 1) * (interNums < 0 ? 1 : interNums + 1) + 1 : 1;
    return 4 + 6 * pairs;
}

int EfctInteredOstraleFitInterNums(const EfctGifPacket* pk, int pointNums, int interNums) {
    constexpr long TAIL_QWC = 2;
    const long room = (reinterpret_cast<const char*>(pk->packet.pEnd) -
                       reinterpret_cast<const char*>(pk->packet.pCurrent)) / 16 - TAIL_QWC;
    int m = interNums;
    while (m > 0 && EfctInteredOstraleQwc(pointNums, m) > room) m--;
    return m;
}

EfctGifPacket* EfctOstralePacketSet2(EfctGifPacket* efctGifPacket, zuFVec* point1, zuFVec* point2, zuFVec* st,
                                     u_int* rgba0, u_int* rgba1, u_int pointNums, u_long texTransTag, int has_tex) {
    return straight_plain(efctGifPacket, "EfctOstralePacketSet2", point1, point2, st, rgba0, rgba1, pointNums, 0, 0,
                          texTransTag, has_tex);
}

EfctGifPacket* EfctOstralePacketSet2_(EfctGifPacket* efctGifPacket, zuFVec* point1, zuFVec* point2, zuFVec* st,
                                      u_int* rgba0, u_int* rgba1, u_int pointNums, int ringNums, int startNo,
                                      u_long texTransTag, int has_tex) {
    return straight_plain(efctGifPacket, "EfctOstralePacketSet2_", point1, point2, st, rgba0, rgba1, pointNums,
                          ring_of(ringNums), startNo, texTransTag, has_tex);
}

EfctGifPacket* EfctOstralePacketSet(EfctGifPacket* efctGifPacket, zuFVec* point1, zuFVec* point2, zuFVec* st,
                                    u_int* rgba, u_int pointNums, u_long texTransTag) {
    return EfctOstralePacketSet2(efctGifPacket, point1, point2, st, rgba, rgba, pointNums, texTransTag, 1);
}

EfctGifPacket* EfctInteredOstralePacketSet(EfctGifPacket* efctGifPacket, gKeyControl* point1Inter,
                                           gKeyControl* point2Inter, zuFVec* st, u_int* rgba, u_int* rgba2,
                                           int pointNums, int interNums, u_long texTransTag, int texFlg) {
    return curved_plain(efctGifPacket, "EfctInteredOstralePacketSet", point1Inter, point2Inter, st, rgba, rgba2,
                        pointNums, interNums, 0, 0, texTransTag, texFlg);
}

EfctGifPacket* EfctInteredOstralePacketSet_(EfctGifPacket* efctGifPacket, gKeyControl* point1Inter,
                                            gKeyControl* point2Inter, zuFVec* st, u_int* rgba, u_int* rgba2,
                                            int pointNums, int interNums, int ringNums, int startNo,
                                            u_long texTransTag, int texFlg) {
    return curved_plain(efctGifPacket, "EfctInteredOstralePacketSet_", point1Inter, point2Inter, st, rgba, rgba2,
                        pointNums, interNums, ring_of(ringNums), startNo, texTransTag, texFlg);
}

EfctGifPacket* EfctDistOstralePacketSet2(EfctGifPacket* efctGifPacket, zuFVec* point1, zuFVec* point2,
                                         u_int* rgba0, u_int* rgba1, u_int pointNums, u_long texTransTag,
                                         int has_tex, int topFade, int bottomFade, float) {
    return straight_dist(efctGifPacket, "EfctDistOstralePacketSet2", point1, point2, rgba0, rgba1, pointNums, 0, 0,
                         texTransTag, has_tex, topFade, bottomFade);
}

EfctGifPacket* EfctDistOstralePacketSet(EfctGifPacket* efctGifPacket, zuFVec* point1, zuFVec* point2, u_int* rgba,
                                        u_int pointNums, u_long texTransTag, int topFade, int bottomFade,
                                        float rate) {
    return EfctDistOstralePacketSet2(efctGifPacket, point1, point2, rgba, rgba, pointNums, texTransTag, 1, topFade,
                                     bottomFade, rate);
}

EfctGifPacket* EfctDistOstralePacketSet2_(EfctGifPacket* efctGifPacket, zuFVec* point1, zuFVec* point2,
                                          u_int* rgba0, u_int* rgba1, u_int pointNums, int ringNums,
                                          u_int startNo, u_long texTransTag, int has_tex, int topFade,
                                          int bottomFade, float) {
    return straight_dist(efctGifPacket, "EfctDistOstralePacketSet2_", point1, point2, rgba0, rgba1, pointNums,
                         ring_of(ringNums), startNo, texTransTag, has_tex, topFade, bottomFade);
}

EfctGifPacket* EfctInteredDistOstralePacketSet(EfctGifPacket* efctGifPacket, gKeyControl* point1Inter,
                                               gKeyControl* point2Inter, u_int* rgba, u_int* rgba2, int pointNums,
                                               int interNums, u_long texTransTag, int texFlg, int topFade,
                                               int bottomFade, float rate) {
    return curved_dist(efctGifPacket, "EfctInteredDistOstralePacketSet", point1Inter, point2Inter, rgba, rgba2,
                       pointNums, interNums, 0, 0, texTransTag, texFlg, topFade, bottomFade, rate);
}

EfctGifPacket* EfctInteredDistOstralePacketSet_(EfctGifPacket* efctGifPacket, gKeyControl* point1Inter,
                                                gKeyControl* point2Inter, u_int* rgba, u_int* rgba2, int pointNums,
                                                int interNums, int ringNums, int startNo, u_long texTransTag,
                                                int texFlg, int topFade, int bottomFade, float rate) {
    return curved_dist(efctGifPacket, "EfctInteredDistOstralePacketSet_", point1Inter, point2Inter, rgba, rgba2,
                       pointNums, interNums, ring_of(ringNums), startNo, texTransTag, texFlg, topFade, bottomFade,
                       rate);
}

EfctGifPacket* EfctBilbordOstralePacketSet2(EfctGifPacket* efctGifPacket, zuFVec* point1, zuFVec* vec1, zuFVec* st,
                                            u_int* rgba0, u_int* rgba1, u_int pointNums, float h,
                                            u_long texTransTag, int has_tex) {
    zuFVec oldVec = {};
    return straight(efctGifPacket, "EfctBilbordOstralePacketSet2", pointNums, false, texTransTag, has_tex,
                    [&](Ribbon& r, u32 i, Vtx* a, Vtx* b) {
                        const zuFVec p = view(r, point1[i]);
                        const zuFVec d = view_dir(r, vec1[i]);
                        // The view-plane direction square to the line's own.
                        const zuFVec n = EfctKernelCross(zuFVec{0.0f, 0.0f, 1.0f, 0.0f}, d);
                        if (i == 0) {
                            const bool endOn = n.x > -0.001f && n.x < 0.001f && n.y > -0.001f && n.y < 0.001f &&
                                               n.z > -0.001f && n.z < 0.001f;
                            oldVec = endOn ? zuFVec{0.0f, 1.0f, 0.0f, 0.0f} : n;
                        } else {
                            // Opposite directions cancel to a zero offset.
                            oldVec = EfctKernelNormalize(
                                zuFVec{n.x + oldVec.x, n.y + oldVec.y, n.z + oldVec.z, 0.0f});
                        }
                        const float half = h / 2.0f;
                        const zuFVec off = {oldVec.x * half, oldVec.y * half, oldVec.z * half, 0.0f};
                        *a = Vtx{zuFVec{p.x - off.x, p.y - off.y, p.z - off.z, 1.0f}, st[i].x, st[i].y, rgba0[i]};
                        *b = Vtx{zuFVec{p.x + off.x, p.y + off.y, p.z + off.z, 1.0f}, st[i].z, st[i].w, rgba1[i]};
                    });
}

EfctGifPacket* EfctBilbordOstralePacketSet(EfctGifPacket* efctGifPacket, zuFVec* point1, zuFVec* vec1, zuFVec* st,
                                           u_int* rgba, u_int pointNums, float h, u_long texTransTag) {
    return EfctBilbordOstralePacketSet2(efctGifPacket, point1, vec1, st, rgba, rgba, pointNums, h, texTransTag, 1);
}

EfctGifPacket* EfctInteredBilbordOstralePacketSet(EfctGifPacket* efctGifPacket, gKeyControl* point1Inter,
                                                  zuFVec* st, u_int* rgba, int pointNums, int interNums, float h,
                                                  u_long texTransTag, int texFlg) {
    return curved(efctGifPacket, "EfctInteredBilbordOstralePacketSet", pointNums, interNums, 0, 0, texTransTag,
                  texFlg, [&](Ribbon& r, float t, int no, int next, int j, bool last, Vtx* a, Vtx* b) {
                      a->p = curve_view(r, point1Inter, t);
                      b->p = zuFVec{a->p.x, a->p.y + h, a->p.z, 1.0f};
                      curve_st(st, no, next, j, interNums, last, a, b);
                      a->rgba = rgba[no];
                      b->rgba = rgba[no];
                  });
}
