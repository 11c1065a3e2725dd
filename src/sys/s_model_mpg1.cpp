#include "src/sys/s_model_mpg1.h"

#include <cmath>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/vif/vu_math.h"

u_long128 model_mpg1_view[1 + MODEL_MPG1_CHAIN_QWC];

namespace {

struct Mpg1Work {
    u32 image[2 * MODEL_MPG1_INSTRS];
    u32 out_flip;   // which of the two output packets is built next
};

Mpg1Work w;

const VuProgram program = {MODEL_MPG1_CODE, "model_mpg1_view", ModelMpg1View, MODEL_MPG1_INSTRS};

struct V4 {
    float x, y, z, w;
};

inline V4 ld(VuUnit& vu, u32 qw) {
    const float* p = VuQwF(vu, qw);
    return {p[0], p[1], p[2], p[3]};
}
inline void st(VuUnit& vu, u32 qw, const V4& v) {
    float* p = VuQwF(vu, qw);
    p[0] = v.x, p[1] = v.y, p[2] = v.z, p[3] = v.w;
}
inline V4 add(V4 a, V4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline V4 sub(V4 a, V4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline V4 mul(V4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline V4 mul(V4 a, V4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
inline float dot3(V4 a, V4 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float clamp01(float f) { return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f; }
inline float maxf(float a, float b) { return a > b ? a : b; }
inline float minf(float a, float b) { return a < b ? a : b; }

// Part header words, made absolute by the unpack row; only the low 16 bits
// of an address word count.
struct PartRange {
    u32 nodes_top, nodes_end, strip_top, strip_end;
};

PartRange part_range(VuUnit& vu) {
    const PartHeader* h = reinterpret_cast<const PartHeader*>(VuQwU(vu, vu.top));
    return {h->nodes_top_offset & 0xffff, h->nodes_end_offset & 0xffff, h->strip_top_offset & 0xffff,
            h->strip_end_offset & 0xffff};
}

// Node loops are bounded by the memory size, whatever the part data says.
constexpr u32 kMaxNodes = 0x400 / 4;

// --- skinning --------------------------------------------------------------

struct Mat {
    V4 r[4];
};

Mat mat_at(VuUnit& vu, u32 m) { return {{ld(vu, m), ld(vu, m + 1), ld(vu, m + 2), ld(vu, m + 3)}}; }
inline V4 point_by(const Mat& M, V4 p) {
    return add(add(mul(M.r[0], p.x), mul(M.r[1], p.y)), add(mul(M.r[2], p.z), M.r[3]));
}
inline V4 dir_by(const Mat& M, V4 n) { return add(add(mul(M.r[0], n.x), mul(M.r[1], n.y)), mul(M.r[2], n.z)); }

void Skel(VuUnit& vu) {
    const V4 colour = ld(vu, vu.itop);
    PartRange r = part_range(vu);
    u32 headers = 0;
    for (u32 h = (vu.top + 2) & 0x3ff; h < r.nodes_top && headers < kMaxNodes; h += 2, headers++) {
        const NodeHeader* nh = reinterpret_cast<const NodeHeader*>(VuQwU(vu, h));
        const u32* nm = &nh->skeleton_offset;
        u32 kind = (nh->skel_routine_offset / 2) & 7;
        u32 n_mats = kind == 0 || kind >= 4 ? 1 : kind + 1;
        if (kind == 5) n_mats = 2;
        if (kind == 6) n_mats = 3;
        bool table = kind >= 4;
        Mat mats[4];
        for (u32 i = 0; i < n_mats; i++) mats[i] = mat_at(vu, nm[i] & 0xffff);
        u32 end = nh->nodes_end_offset & 0xffff;
        u32 count = 0;
        for (u32 node = nh->nodes_top_offset & 0xffff; node < end && count < kMaxNodes; node += 4, count++) {
            const s32* d0 = VuQwI(vu, node);
            const s32* d1 = VuQwI(vu, node + 1);
            const s32* d2 = VuQwI(vu, node + 2);
            V4 p = {static_cast<float>(d0[0]) / 16.0f, static_cast<float>(d0[1]) / 16.0f,
                    static_cast<float>(d0[2]) / 16.0f, 1.0f};
            V4 n = {static_cast<float>(d1[0]) / 4096.0f, static_cast<float>(d1[1]) / 4096.0f,
                    static_cast<float>(d1[2]) / 4096.0f, 0.0f};
            u32 colour_at = static_cast<u32>(d0[3]);
            V4 v, nn;
            if (n_mats == 1) {
                v = point_by(mats[0], p);
                nn = dir_by(mats[0], n);
            } else {
                v = {0, 0, 0, 0};
                nn = {0, 0, 0, 0};
                for (u32 i = 0; i < n_mats; i++) {
                    float wt = static_cast<float>(d2[i]) / 4096.0f;
                    v = add(v, mul(point_by(mats[i], p), wt));
                    nn = add(nn, mul(dir_by(mats[i], n), wt));
                }
            }
            V4 c = colour;
            if (table) {
                const s32* t = VuQwI(vu, vu.top + colour_at);
                c = {static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2]),
                     static_cast<float>(t[3])};
            }
            st(vu, node, v);
            float* n1 = VuQwF(vu, node + 1);
            n1[0] = nn.x, n1[1] = nn.y, n1[2] = nn.z;
            st(vu, node + 2, c);
            VuQwU(vu, node + 3)[2] = (node + 4) & 0xffff;
        }
    }
    VuQwU(vu, r.nodes_end + 3)[2] = r.nodes_end;
}

// --- per-node routines ---------------------------------------------------------

template <class F>
void each_node(VuUnit& vu, F f) {
    PartRange r = part_range(vu);
    u32 count = 0;
    for (u32 node = r.nodes_top; node < r.nodes_end && count < kMaxNodes; node += 4, count++) f(node);
}

V4 normal_of(VuUnit& vu, u32 node) {
    V4 n = ld(vu, node + 1);
    n.w = 0;
    return n;
}

void NormNorm(VuUnit& vu) {
    each_node(vu, [&](u32 node) {
        float* n = VuQwF(vu, node + 1);
        float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len > 0.0f) n[0] /= len, n[1] /= len, n[2] /= len;
    });
}

// Lane j of N[0..2] dotted with the normal.
inline float lane_dot(const V4* N, int j, V4 n) {
    const float* a = &N[0].x;
    const float* b = &N[1].x;
    const float* c = &N[2].x;
    return a[j] * n.x + b[j] * n.y + c[j] * n.z;
}

void Para(VuUnit& vu) {
    V4 N[4], L[4];
    for (int i = 0; i < 4; i++) N[i] = ld(vu, vu.itop + i), L[i] = ld(vu, vu.itop + 4 + i);
    each_node(vu, [&](u32 node) {
        V4 n = normal_of(vu, node);
        V4 c = ld(vu, node + 2);
        for (int j = 0; j < 4; j++) c = add(c, mul(L[j], maxf(0.0f, lane_dot(N, j, n))));
        st(vu, node + 2, c);
    });
}

void point_spot(VuUnit& vu, bool spot) {
    V4 pos = ld(vu, vu.itop), dir = ld(vu, vu.itop + 1), col = ld(vu, vu.itop + 2), prm = ld(vu, vu.itop + 3);
    each_node(vu, [&](u32 node) {
        V4 d = sub(ld(vu, node), pos);
        float dist = std::sqrt(dot3(d, d));
        if (!(dist > 0.0f)) return;   // a light inside the vertex has no direction
        V4 u = mul(d, 1.0f / dist);
        float k = clamp01(dot3(normal_of(vu, node), u)) * clamp01(prm.x / dist + prm.y);
        if (spot) k *= clamp01(prm.z * dot3(dir, u) + prm.w);
        float* c = VuQwF(vu, node + 2);
        c[0] += col.x * k, c[1] += col.y * k, c[2] += col.z * k;
    });
}

void finish(VuUnit& vu, bool phong) {
    V4 N[4], L[4];
    for (int i = 0; i < 4; i++) N[i] = ld(vu, vu.itop + i), L[i] = ld(vu, vu.itop + 4 + i);
    V4 D = ld(vu, vu.itop + 8), A = ld(vu, vu.itop + 9), prm = ld(vu, vu.itop + 10);
    V4 ambient = mul(A, N[3]);
    each_node(vu, [&](u32 node) {
        V4 n = normal_of(vu, node);
        V4 c = ld(vu, node + 2);
        for (int j = 0; j < 3; j++) c = add(c, mul(L[j], maxf(0.0f, lane_dot(N, j, n))));
        V4 out = add(ambient, mul(D, c));
        out.w = phong ? prm.x * (prm.z * lane_dot(N, 3, n) + prm.w) : prm.y;
        st(vu, node + 2, out);
    });
}

void Texmat(VuUnit& vu) {
    V4 T0 = ld(vu, vu.itop), T1 = ld(vu, vu.itop + 1), T3 = ld(vu, vu.itop + 3);
    each_node(vu, [&](u32 node) {
        s32* d3 = VuQwI(vu, node + 3);
        float s = static_cast<float>(d3[0]) / 4096.0f, t = static_cast<float>(d3[1]) / 4096.0f;
        d3[0] = VuFtoi12(s * T0.x + t * T1.x + T3.x);
        d3[1] = VuFtoi12(s * T0.y + t * T1.y + T3.y);
    });
}

void CalcEnv(VuUnit& vu) {
    V4 E0 = ld(vu, vu.itop), E1 = ld(vu, vu.itop + 1), E2 = ld(vu, vu.itop + 2);
    each_node(vu, [&](u32 node) {
        V4 v = ld(vu, node);
        V4 n = normal_of(vu, node);
        float len = std::sqrt(dot3(v, v));
        V4 e = add(add(mul(E0, v.x), mul(E1, v.y)), mul(E2, v.z));
        if (len > 0.0f) e = mul(e, 1.0f / len);
        V4 m = add(add(mul(E0, n.x), mul(E1, n.y)), mul(E2, n.z));
        V4 r = sub(e, mul(m, 2.0f * dot3(m, e)));
        float k = 2.0f * std::sqrt(r.x * r.x + r.y * r.y + (r.z - 1.0f) * (r.z - 1.0f));
        float* d3 = VuQwF(vu, node + 3);
        // k is 0 only for r = (0, 0, 1): the map's centre is the honest answer.
        d3[0] = k > 0.0f ? 0.5f + r.x / k : 0.5f;
        d3[1] = k > 0.0f ? 0.5f + r.y / k : 0.5f;
    });
}

void CalcSpe(VuUnit& vu) {
    V4 H0 = ld(vu, vu.itop), H1 = ld(vu, vu.itop + 1), H2 = ld(vu, vu.itop + 2), H3 = ld(vu, vu.itop + 3);
    float b = ld(vu, vu.itop + 4).w;
    each_node(vu, [&](u32 node) {
        V4 n = normal_of(vu, node);
        float* d3 = VuQwF(vu, node + 3);
        d3[0] = H3.x + b * (n.x * H0.x + n.y * H1.x + n.z * H2.x);
        d3[1] = H3.y + b * (n.x * H0.y + n.y * H1.y + n.z * H2.y);
    });
}

// --- drawing -------------------------------------------------------------------

struct Vertex {
    u32 qw[3][4];       // ST, RGBAQ, XYZF2 as sent
    float X, Y;         // screen position
    u32 clip;
    V4 g;               // position in the GS clip volume
    V4 v;               // view position
    V4 col;             // colour clamped to rgba_max
    float s, t;
};

struct DrawCtx {
    VuUnit* vu;
    bool textured, cull, scissor;
    V4 S0, S1, G0, G1, rgba_max;
    V4 flat;            // colour of the flat draws
    u32 giftag[4];
    u32 out;            // output packet being built
    u32 out_n;
};

// VuFtoi with the in-range case tested first: on the hot path every value
// is in range, and the saturating cases are left to the shared conversion.
[[gnu::always_inline]] inline s32 ftoi(float f, float scale) {
    float v = f * scale;
    if (v < 2147483648.0f && v > -2147483648.0f) return static_cast<s32>(v);
    return VuFtoiScaled(f, scale);
}

// VuClampF with the finite case tested first (NaN fails the test).
[[gnu::always_inline]] inline float clampf(float f) {
    if (std::fabs(f) <= 3.40282347e38f) return f;
    return VuClampF(f);
}

u32 clip_code(V4 g) {
    float aw = std::fabs(g.w);
    return (g.x > aw ? 1u : 0u) | (g.x < -aw ? 2u : 0u) | (g.y > aw ? 4u : 0u) | (g.y < -aw ? 8u : 0u) |
           (g.z > aw ? 16u : 0u) | (g.z < -aw ? 32u : 0u);
}

[[gnu::always_inline]] inline V4 clamp_colour(V4 c, V4 mx) {
    return {minf(maxf(c.x, 0.0f), mx.x), minf(maxf(c.y, 0.0f), mx.y), minf(maxf(c.z, 0.0f), mx.z),
            minf(maxf(c.w, 0.0f), mx.w)};
}

// Projection and the packed XYZF2 words (without ADC).
[[gnu::always_inline]] inline void project(const DrawCtx& d, V4 v, Vertex& out, float* q_out) {
    float q = 1.0f / v.z;
    float X = d.S1.x + d.S0.x * v.x * q;
    float Y = d.S1.y + d.S0.y * v.y * q;
    float Z = d.S1.z + d.S0.z * q;
    float F = minf(maxf(d.S1.w + d.S0.w * q, 0.0f), 255.0f);
    out.X = X, out.Y = Y;
    out.qw[2][0] = static_cast<u32>(ftoi(X, 16.0f));
    out.qw[2][1] = static_cast<u32>(ftoi(Y, 16.0f));
    out.qw[2][2] = static_cast<u32>(ftoi(Z, 16.0f));
    out.qw[2][3] = static_cast<u32>(ftoi(F, 16.0f));
    *q_out = q;
}

[[gnu::always_inline]] inline void put_st(Vertex& o, float s, float t, float q) {
    o.qw[0][0] = VuFloatBits(clampf(s * q));
    o.qw[0][1] = VuFloatBits(clampf(t * q));
    o.qw[0][2] = VuFloatBits(clampf(q));
    o.qw[0][3] = 0;
}

[[gnu::always_inline]] inline void put_rgba(Vertex& o, V4 c) {
    o.qw[1][0] = static_cast<u32>(ftoi(c.x, 1.0f));
    o.qw[1][1] = static_cast<u32>(ftoi(c.y, 1.0f));
    o.qw[1][2] = static_cast<u32>(ftoi(c.z, 1.0f));
    o.qw[1][3] = static_cast<u32>(ftoi(c.w, 1.0f));
}

[[gnu::always_inline]] inline void make_vertex(const DrawCtx& d, u32 node, Vertex& o) {
    VuUnit& vu = *d.vu;
    o.v = ld(vu, node);
    float q;
    project(d, o.v, o, &q);
    o.g = add(d.G1, mul(d.G0, o.v));
    o.clip = clip_code(o.g);
    const u32* d3 = VuQwU(vu, node + 3);
    if (d.textured) {
        o.col = clamp_colour(ld(vu, node + 2), d.rgba_max);
        put_rgba(o, o.col);
        o.s = static_cast<float>(static_cast<s32>(d3[0])) / 4096.0f;
        o.t = static_cast<float>(static_cast<s32>(d3[1])) / 4096.0f;
    } else {
        o.col = d.flat;
        put_rgba(o, d.flat);
        o.s = VuBitsFloat(d3[0]);
        o.t = VuBitsFloat(d3[1]);
    }
    put_st(o, o.s, o.t, q);
}

void kick_out(DrawCtx& d) {
    if (!d.out_n) return;
    u32* tag = VuQwU(*d.vu, d.out);
    std::memcpy(tag, d.giftag, 16);
    tag[0] = (tag[0] & ~0x7fffu) | d.out_n;
    VuXgkick(d.out);
    w.out_flip ^= 1;
    d.out = w.out_flip ? MODEL_MPG1_OUT + MODEL_MPG1_BUFFER1 : MODEL_MPG1_OUT;
    d.out_n = 0;
}

void emit(DrawCtx& d, const Vertex& o, bool adc) {
    u32* p = VuQwU(*d.vu, d.out + 1 + 3 * d.out_n);
    std::memcpy(p, o.qw, sizeof o.qw);
    if (adc) p[11] |= MODEL_MPG1_NO_TRIANGLE;
    if (++d.out_n == 4) kick_out(d);
}

// Facing of the triangle closed at list position k (x y' - y x').
bool faces_away(float ax, float ay, float bx, float by, float cx, float cy, u32 k) {
    float a = (bx - ax) * (cy - by) - (by - ay) * (cx - bx);
    return (k & 1) ? a < 0.0f : a > 0.0f;
}

struct ClipVert {
    V4 g, col, v;
    float s, t;
};

ClipVert lerp(const ClipVert& a, const ClipVert& b, float da, float db) {
    // Each end is weighted by the other end's distance from the plane.
    float wa = db / (da + db), wb = da / (da + db);
    ClipVert r;
    r.g = add(mul(a.g, wa), mul(b.g, wb));
    r.col = add(mul(a.col, wa), mul(b.col, wb));
    r.v = add(mul(a.v, wa), mul(b.v, wb));
    r.s = a.s * wa + b.s * wb;
    r.t = a.t * wa + b.t * wb;
    return r;
}

// Signed distance to plane i (inside when >= 0): z >= -w, z <= w, x >= -w,
// x <= w, y >= -w, y <= w.
float plane_dist(const V4& g, int i) {
    switch (i) {
    case 0: return g.z + g.w;
    case 1: return g.w - g.z;
    case 2: return g.x + g.w;
    case 3: return g.w - g.x;
    case 4: return g.y + g.w;
    default: return g.w - g.y;
    }
}

// Clipped polygons are built here, in each buffer half.
constexpr u32 kClipPacket = 0x1A0;

// Cuts the triangle against the six planes and sends the polygon as a
// packet of its own, then the two strip vertices before the examined one so
// that the main strip goes on as if nothing had been inserted.
void clip_and_send(DrawCtx& d, const Vertex* tri[3], const Vertex& prev2, const Vertex& prev1) {
    VuUnit& vu = *d.vu;
    u32 shared = tri[0]->clip & tri[1]->clip & tri[2]->clip;
    if (shared) return;
    ClipVert poly[2][12];
    int n = 3;
    for (int i = 0; i < 3; i++) poly[0][i] = {tri[i]->g, tri[i]->col, tri[i]->v, tri[i]->s, tri[i]->t};
    int cur = 0;
    for (int plane = 0; plane < 6 && n >= 3; plane++) {
        ClipVert* in = poly[cur];
        ClipVert* out = poly[cur ^ 1];
        int m = 0;
        for (int i = 0; i < n; i++) {
            const ClipVert& a = in[i];
            const ClipVert& b = in[(i + 1) % n];
            float da = plane_dist(a.g, plane), db = plane_dist(b.g, plane);
            if (da >= 0.0f) out[m++] = a;
            if ((da >= 0.0f) != (db >= 0.0f) && m < 12) out[m++] = lerp(a, b, std::fabs(da), std::fabs(db));
        }
        n = m;
        cur ^= 1;
    }
    if (n < 3) return;
    kick_out(d);   // the main strip's vertices so far go first
    const ClipVert* pv = poly[cur];
    // Strip order: first, second, last, third, second-to-last, ...
    int order[12];
    int lo = 0, hi = n - 1;
    order[0] = lo++;
    order[1] = lo++;
    for (int i = 2; i < n; i++) order[i] = (i & 1) ? lo++ : hi--;
    u32 base = (vu.top & MODEL_MPG1_BUFFER1) + kClipPacket;
    u32* tag = VuQwU(vu, base);
    std::memcpy(tag, d.giftag, 16);
    tag[0] = (tag[0] & ~0x7fffu) | 0x8000u | static_cast<u32>(n + 2);
    Vertex pts[12];
    for (int i = 0; i < n; i++) {
        const ClipVert& c = pv[order[i]];
        Vertex& o = pts[i];
        float q;
        project(d, c.v, o, &q);
        V4 col = clamp_colour(add(c.col, {0.5f, 0.5f, 0.5f, 0.5f}), d.rgba_max);
        put_rgba(o, col);
        put_st(o, c.s, c.t, q);
        bool adc = i < 2 || (d.cull && faces_away(pts[i - 2].X, pts[i - 2].Y, pts[i - 1].X, pts[i - 1].Y, o.X, o.Y, i));
        u32* p = VuQwU(vu, base + 1 + 3 * i);
        std::memcpy(p, o.qw, sizeof o.qw);
        if (adc) p[11] |= MODEL_MPG1_NO_TRIANGLE;
    }
    const Vertex* again[2] = {&prev2, &prev1};
    for (int i = 0; i < 2; i++) {
        u32* p = VuQwU(vu, base + 1 + 3 * (n + i));
        std::memcpy(p, again[i]->qw, sizeof again[i]->qw);
        p[11] |= MODEL_MPG1_NO_TRIANGLE;
    }
    VuXgkick(base);
}

void draw(VuUnit& vu, bool textured, bool cull, bool scissor) {
    DrawCtx d;
    d.vu = &vu;
    d.textured = textured, d.cull = cull, d.scissor = scissor;
    d.S0 = ld(vu, MODEL_MPG1_VSP), d.S1 = ld(vu, MODEL_MPG1_VSP + 1);
    d.G0 = ld(vu, MODEL_MPG1_VGP), d.G1 = ld(vu, MODEL_MPG1_VGP + 1);
    d.rgba_max = ld(vu, MODEL_MPG1_RGBA_MAX);
    d.flat = mul(ld(vu, vu.itop + 7), ld(vu, vu.itop + 8));
    std::memcpy(d.giftag, VuQwU(vu, vu.itop), 16);
    d.out = w.out_flip ? MODEL_MPG1_OUT + MODEL_MPG1_BUFFER1 : MODEL_MPG1_OUT;
    d.out_n = 0;
    VuXgkick(vu.itop + 1);   // the template's drawing environment

    PartRange r = part_range(vu);
    // The vertices of the last two entry quadwords, by list position mod 8.
    Vertex ring[8];
    u32 k = 0;
    u32 limit = 0x400 * 4;
    for (u32 qw = r.strip_top; qw < r.strip_end && k < limit; qw++) {
        const u32* entries = VuQwU(vu, qw);
        // A quadword's four vertices are made before any of them is sent, so
        // that their divisions and conversions overlap, unless the entries or
        // the nodes lie where the packets are written (from kClipPacket to
        // the end of each buffer half); then each vertex is made as it is
        // reached, since sending it may change what the next one reads.
        u32 ent[4];
        std::memcpy(ent, entries, sizeof ent);
        bool ahead = (qw & 0x1ff) < kClipPacket;
        for (int e = 0; e < 4; e++) ahead = ahead && (ent[e] & 0x1ff) + 3 < kClipPacket;
        if (ahead)
            for (u32 e = 0; e < 4; e++) make_vertex(d, ent[e] & 0x3ff, ring[(k + e) & 7]);
        for (int e = 0; e < 4; e++, k++) {
            u32 entry = ahead ? ent[e] : entries[e];
            Vertex& cur = ring[k & 7];
            if (!ahead) make_vertex(d, entry & 0x3ff, cur);
            bool flagged = entry & MODEL_MPG1_NO_TRIANGLE;
            const Vertex& p1 = ring[(k + 7) & 7];
            const Vertex& p2 = ring[(k + 6) & 7];
            bool have3 = k >= 2;
            u32 clips = cur.clip | (k >= 1 ? p1.clip : 0) | (have3 ? p2.clip : 0);
            bool away = cull && have3 && faces_away(p2.X, p2.Y, p1.X, p1.Y, cur.X, cur.Y, k);
            bool adc = flagged || clips || away;
            if (scissor && have3 && !flagged && (clips || away)) {
                int behind = (p2.g.z < -std::fabs(p2.g.w)) + (p1.g.z < -std::fabs(p1.g.w)) +
                             (cur.g.z < -std::fabs(cur.g.w));
                bool do_clip;
                if (behind == 3) do_clip = false;
                else if (behind > 0) do_clip = true;
                else if (away) do_clip = false;
                else do_clip = !(p2.clip & p1.clip & cur.clip & 0xfu);
                if (do_clip) {
                    // Same winding for both parities, so the polygon's own
                    // alternating facing rule agrees with the triangle's.
                    const Vertex* tri[3] = {&p2, &p1, &cur};
                    if (k & 1) tri[0] = &p1, tri[1] = &p2;
                    clip_and_send(d, tri, p2, p1);
                }
            }
            emit(d, cur, adc);
        }
    }
    kick_out(d);
}

// --- shadow volumes --------------------------------------------------------------

// One prism per lit-facing triangle: the triangle moved along the light by
// the offset, its copy carried along the light onto the closing plane, sent
// as a 12-vertex strip whose faces add or subtract one step by their facing.
struct Volume {
    VuUnit* vu;
    V4 S0, S1, G0, G1, L, O, P;
    float PL;
    u32 add[4], sub[4];
    u32 tag[4];
    u32 out;
};

bool prism(Volume& m, const V4 tri[3], u32 k) {
    V4 a = add(tri[0], m.O), b = add(tri[1], m.O), c = add(tri[2], m.O);
    V4 e0 = (k & 1) ? sub(b, a) : sub(a, b), e1 = sub(b, c);
    V4 n = {e0.y * e1.z - e0.z * e1.y, e0.z * e1.x - e0.x * e1.z, e0.x * e1.y - e0.y * e1.x, 0};
    if (!(dot3(m.L, n) > 0.0f)) return false;
    auto far_end = [&](V4 x) {
        float px = m.P.x * x.x + m.P.y * x.y + m.P.z * x.z + m.P.w;
        return sub(x, mul(m.L, px / m.PL));
    };
    V4 a1 = far_end(a), b1 = far_end(b), c1 = far_end(c);
    V4 strip[12] = {b, a, b1, a1, c1, a, c, b, c1, b1, b1, b1};
    for (V4& x : strip) x.w = x.z;   // the clip w is the view depth
    DrawCtx d{};
    d.S0 = m.S0, d.S1 = m.S1;
    Vertex vs[12];
    for (int i = 0; i < 12; i++) {
        float q;
        project(d, strip[i], vs[i], &q);
        if (clip_code(add(m.G1, mul(m.G0, strip[i]))) || !(strip[i].z > 0.0f)) return false;
    }
    u32* tag = VuQwU(*m.vu, m.out);
    std::memcpy(tag, m.tag, 16);
    tag[0] = (tag[0] & ~0x7fffu) | 0x8000u | 12u;
    for (int i = 0; i < 12; i++) {
        u32* p = VuQwU(*m.vu, m.out + 1 + 2 * i);
        float cross = 0.0f;
        if (i >= 2)
            cross = (vs[i - 1].X - vs[i - 2].X) * (vs[i].Y - vs[i - 1].Y) -
                    (vs[i - 1].Y - vs[i - 2].Y) * (vs[i].X - vs[i - 1].X);
        // A strip's triangles alternate their vertex order, and so do the
        // source triangles of a list: both flips undone, the sign is the
        // face's own facing.
        bool second = cross < 0.0f;
        if (i & 1) second = !second;
        if (k & 1) second = !second;
        std::memcpy(p, second ? m.sub : m.add, 16);
        p[4] = vs[i].qw[2][0];
        p[5] = vs[i].qw[2][1];
        p[6] = vs[i].qw[2][2];
        p[7] = cross == 0.0f ? 0xFFFFu : 0x7FFFu;
    }
    VuXgkick(m.out);
    return true;
}

void ShadowVolume(VuUnit& vu) {
    Volume m;
    m.vu = &vu;
    constexpr u32 B = MODEL_MPG1_VOLUME;
    std::memcpy(m.add, VuQwU(vu, B + 8), 16);
    std::memcpy(m.sub, VuQwU(vu, B + 9), 16);
    m.S0 = ld(vu, B + 10), m.S1 = ld(vu, B + 11);
    m.G0 = ld(vu, B + 12), m.G1 = ld(vu, B + 13);
    m.L = ld(vu, B + 14), m.O = ld(vu, B + 15), m.P = ld(vu, B + 16);
    m.L.w = 0, m.O.w = 0;
    m.PL = dot3(m.P, m.L);
    if (m.PL == 0.0f) return;   // a light along the plane never reaches it
    // The strip tag takes its PRIM from the A+D tag, which is kicked once.
    std::memcpy(m.tag, VuQwU(vu, vu.itop), 16);
    const u32* prim_tag = VuQwU(vu, vu.itop + 1);
    u64 lo = (static_cast<u64>(m.tag[1]) << 32) | m.tag[0];
    u64 prim = ((static_cast<u64>(prim_tag[1]) << 32 | prim_tag[0]) >> 47) & 0x7ff;
    lo = (lo & ~(0x7ffull << 47)) | (1ull << 46) | (prim << 47);
    m.tag[0] = static_cast<u32>(lo), m.tag[1] = static_cast<u32>(lo >> 32);
    m.out = vu.itop + 2;
    u32* at = VuQwU(vu, m.out);
    std::memcpy(at, prim_tag, 16);
    at[0] = (at[0] & ~0x7fffu) | 0x8000u;   // no registers: PRIM only
    VuXgkick(m.out);

    PartRange r = part_range(vu);
    V4 ring[3];
    u32 k = 0;
    for (u32 qw = r.strip_top; qw < r.strip_end && k < 0x400 * 4; qw++) {
        u32 ent[4];
        std::memcpy(ent, VuQwU(vu, qw), sizeof ent);
        for (int e = 0; e < 4; e++, k++) {
            ring[k % 3] = ld(vu, ent[e] & 0x3ff);
            // A flagged entry starts a strip: no triangle ends at it.
            if (k < 2 || (ent[e] & MODEL_MPG1_NO_TRIANGLE)) continue;
            const V4 tri[3] = {ring[(k + 1) % 3], ring[(k + 2) % 3], ring[k % 3]};
            prism(m, tri, k);
        }
    }
}

void Point(VuUnit& vu) { point_spot(vu, false); }
void Spot(VuUnit& vu) { point_spot(vu, true); }
void LFinish(VuUnit& vu) { finish(vu, false); }
void PFinish(VuUnit& vu) { finish(vu, true); }
// The draws: textured or flat colour, with or without back-face culling and
// scissoring against the GS range.
void Draw0(VuUnit& vu) { draw(vu, true, false, false); }
void Draw1(VuUnit& vu) { draw(vu, true, true, false); }
void Draw2(VuUnit& vu) { draw(vu, false, false, false); }
void Draw3(VuUnit& vu) { draw(vu, false, true, false); }
void Draw7(VuUnit& vu) { draw(vu, true, true, true); }
void Draw8(VuUnit& vu) { draw(vu, true, false, true); }

}  // namespace

u32 ModelMpg1View(VuUnit& vu, u32 entry) {
    switch (entry) {
    case MODEL_MPG1_END:
        break;
    case MODEL_MPG1_SKEL:
        Skel(vu);
        break;
    case MODEL_MPG1_NORMNORM:
        NormNorm(vu);
        break;
    case MODEL_MPG1_PARA:
        Para(vu);
        break;
    case MODEL_MPG1_POINT:
        Point(vu);
        break;
    case MODEL_MPG1_SPOT:
        Spot(vu);
        break;
    case MODEL_MPG1_LFINISH:
        LFinish(vu);
        break;
    case MODEL_MPG1_PFINISH:
        PFinish(vu);
        break;
    case MODEL_MPG1_TEXMAT:
        Texmat(vu);
        break;
    case MODEL_MPG1_CALCENV:
        CalcEnv(vu);
        break;
    case MODEL_MPG1_CALCSPE:
        CalcSpe(vu);
        break;
    case MODEL_MPG1_DRAW0:
        Draw0(vu);
        break;
    case MODEL_MPG1_DRAW1:
        Draw1(vu);
        break;
    case MODEL_MPG1_DRAW2:
        Draw2(vu);
        break;
    case MODEL_MPG1_DRAW3:
        Draw3(vu);
        break;
    case MODEL_MPG1_DRAW7:
        Draw7(vu);
        break;
    case MODEL_MPG1_DRAW8:
        Draw8(vu);
        break;
    case MODEL_MPG1_SHADOW:
        ShadowVolume(vu);
        break;
    default:
        EeHalt("model_mpg1_view: no routine at entry %u", entry);
    }
    return MODEL_MPG1_END;
}

void ModelMpg1Init() {
    w = Mpg1Work{};
    VuProgramImage(1, &program, w.image);
    // RET tag whose upper words start the first MPG; further MPG codes follow
    // each 256-instruction chunk, each pair (NOP, MPG) keeping the code on an
    // odd word.
    u32* chain = reinterpret_cast<u32*>(model_mpg1_view);
    std::memset(model_mpg1_view, 0, sizeof model_mpg1_view);
    chain[0] = (6u << 28) | MODEL_MPG1_CHAIN_QWC;
    u32 pos = 2;
    for (u32 at = 0; at < MODEL_MPG1_INSTRS; at += 256) {
        u32 num = MODEL_MPG1_INSTRS - at < 256 ? MODEL_MPG1_INSTRS - at : 256;
        chain[pos++] = 0;
        chain[pos++] = 0x4a000000u | ((num & 0xff) << 16) | at;
        std::memcpy(chain + pos, w.image + 2 * at, num * 8);
        pos += 2 * num;
    }
    if (pos > 4 * (1 + MODEL_MPG1_CHAIN_QWC)) EeHalt("ModelMpg1Init: upload chain overflows");
}

void ModelMpg1Quit() {}
