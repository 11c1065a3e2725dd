#include "src/sys/s_model_mpg1.h"

#include <immintrin.h>

#include <cmath>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/vif/vu_math.h"

u_long128 model_mpg1_view[1 + MODEL_MPG1_CHAIN_QWC];

namespace {

struct Mpg1Work {
    u32 image[2 * MODEL_MPG1_INSTRS];
    u32 out_flip;   // which of the two output packets is built next
    bool scalar;    // the scalar reference loops instead of the 4-lane ones
    bool wide = __builtin_cpu_supports("avx");   // 8-lane steps where the 4-lane loops have them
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

// 4-lane forms. Each lane computes what the scalar line beside it computes:
// the same IEEE operations on the same operands in the same order (no fused
// multiply-add: the build turns contraction off), so every result is
// bit-identical. maxps(a, b) is `a > b ? a : b` and minps(a, b) `a < b ? a :
// b`, which are maxf and minf, NaN and signed zeros included.
template <int L>
inline __m128 lane(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(L, L, L, L));
}
inline __m128 m4(V4 v) { return _mm_setr_ps(v.x, v.y, v.z, v.w); }

// VU1 data memory as the four-lane loops address it, base and mask held in
// registers: a vector store may alias anything, and through a word pointer
// the mask itself, so addressing through the unit reads both again after
// every store.
struct Mem {
    u8* data;
    u32 mask;
};
inline Mem mem_of(const VuUnit& vu) { return {vu.data, vu.qw_mask}; }
inline u8* at(Mem m, u32 qw) { return m.data + ((qw & m.mask) << 4); }
inline u32* qwu(Mem m, u32 qw) { return reinterpret_cast<u32*>(at(m, qw)); }
inline __m128 ld4(Mem m, u32 qw) { return _mm_loadu_ps(reinterpret_cast<const float*>(at(m, qw))); }
inline void st4(Mem m, u32 qw, __m128 v) { _mm_storeu_ps(reinterpret_cast<float*>(at(m, qw)), v); }
// Integer words to floats (cvtdq2ps rounds to nearest, as the cast does).
inline __m128 itof4(Mem m, u32 qw) { return _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at(m, qw)))); }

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

// A node group as its header gives it: the matrices blended, whether the
// colours come from the part's table, and its nodes.
struct Group {
    const u32* mats;   // matrix addresses (low 16 bits)
    u32 n_mats;
    bool table;
    u32 nodes_top, nodes_end;
};

// Calls f for each node group of the part, then marks the end of the node
// links.
template <class F>
void each_group(VuUnit& vu, F f) {
    PartRange r = part_range(vu);
    u32 headers = 0;
    for (u32 h = (vu.top + 2) & 0x3ff; h < r.nodes_top && headers < kMaxNodes; h += 2, headers++) {
        const NodeHeader* nh = reinterpret_cast<const NodeHeader*>(VuQwU(vu, h));
        u32 kind = (nh->skel_routine_offset / 2) & 7;
        u32 n_mats = kind == 0 || kind >= 4 ? 1 : kind + 1;
        if (kind == 5) n_mats = 2;
        if (kind == 6) n_mats = 3;
        bool table = kind >= 4;
        f(Group{&nh->skeleton_offset, n_mats, table, nh->nodes_top_offset & 0xffff, nh->nodes_end_offset & 0xffff});
    }
    VuQwU(vu, r.nodes_end + 3)[2] = r.nodes_end;
}

void Skel(VuUnit& vu) {
    const V4 colour = ld(vu, vu.itop);
    each_group(vu, [&](const Group& gr) {
        const u32* nm = gr.mats;
        const u32 n_mats = gr.n_mats, end = gr.nodes_end;
        const bool table = gr.table;
        Mat mats[4];
        for (u32 i = 0; i < n_mats; i++) mats[i] = mat_at(vu, nm[i] & 0xffff);
        u32 count = 0;
        for (u32 node = gr.nodes_top; node < end && count < kMaxNodes; node += 4, count++) {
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
    });
}

// Skel four lanes at a time: a matrix row times a coordinate is one row
// times a broadcast lane. Dividing an integer by 16 or 4096 is exact as a
// multiplication by 1/16 or 1/4096.
inline __m128 point_by4(const __m128* M, __m128 p) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(M[0], lane<0>(p)), _mm_mul_ps(M[1], lane<1>(p))),
                      _mm_add_ps(_mm_mul_ps(M[2], lane<2>(p)), M[3]));
}
inline __m128 dir_by4(const __m128* M, __m128 n) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(M[0], lane<0>(n)), _mm_mul_ps(M[1], lane<1>(n))),
                      _mm_mul_ps(M[2], lane<2>(n)));
}

// One node group of N blended matrices (N known, so the matrices and the
// weights stay in registers).
template <u32 N>
void skel4_group(Mem m, const Group& gr, __m128 colour, u32 top) {
    const __m128 keep_w = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    __m128 mats[N][4];
#pragma GCC unroll 4
    for (u32 i = 0; i < N; i++)
#pragma GCC unroll 4
        for (u32 j = 0; j < 4; j++) mats[i][j] = ld4(m, (gr.mats[i] & 0xffff) + j);
    u32 count = 0;
    for (u32 node = gr.nodes_top; node < gr.nodes_end && count < kMaxNodes; node += 4, count++) {
        __m128 p = _mm_mul_ps(itof4(m, node), _mm_set1_ps(1.0f / 16.0f));
        __m128 n = _mm_mul_ps(itof4(m, node + 1), _mm_set1_ps(1.0f / 4096.0f));
        u32 colour_at = qwu(m, node)[3];
        __m128 v, nn;
        if constexpr (N == 1) {
            v = point_by4(mats[0], p);
            nn = dir_by4(mats[0], n);
        } else {
            __m128 wts = _mm_mul_ps(itof4(m, node + 2), _mm_set1_ps(1.0f / 4096.0f));
            __m128 wt[4] = {lane<0>(wts), lane<1>(wts), lane<2>(wts), lane<3>(wts)};
            v = _mm_setzero_ps();
            nn = _mm_setzero_ps();
#pragma GCC unroll 4
            for (u32 i = 0; i < N; i++) {
                v = _mm_add_ps(v, _mm_mul_ps(point_by4(mats[i], p), wt[i]));
                nn = _mm_add_ps(nn, _mm_mul_ps(dir_by4(mats[i], n), wt[i]));
            }
        }
        __m128 c = gr.table ? itof4(m, top + colour_at) : colour;
        __m128 n1 = ld4(m, node + 1);
        st4(m, node, v);
        st4(m, node + 1, _mm_or_ps(_mm_andnot_ps(keep_w, nn), _mm_and_ps(keep_w, n1)));
        st4(m, node + 2, c);
        qwu(m, node + 3)[2] = (node + 4) & 0xffff;
    }
}

// skel4_group with the position in the low half of a 256-bit register and
// the normal in the high half, so that one matrix step moves both. The
// normal takes no translation: the high half of the fourth row is -0, and
// x + -0 is x for every x (zeros of either sign and NaNs included).
[[gnu::target("avx"), gnu::always_inline]] inline __m256 pair_by8(const __m256* M, __m256 pn) {
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(M[0], _mm256_permute_ps(pn, 0x00)),
                                       _mm256_mul_ps(M[1], _mm256_permute_ps(pn, 0x55))),
                         _mm256_add_ps(_mm256_mul_ps(M[2], _mm256_permute_ps(pn, 0xaa)), M[3]));
}

// One node of skel8_group, its quadwords at p[0..3].
template <u32 N>
[[gnu::target("avx"), gnu::always_inline]] inline void skel8_node(const __m256 (&mats)[N][4], u8* const p[4], Mem m,
                                                                  const Group& gr, __m128 colour, u32 top, u32 link) {
    const __m256 scale = _mm256_setr_ps(1.0f / 16.0f, 1.0f / 16.0f, 1.0f / 16.0f, 1.0f / 16.0f, 1.0f / 4096.0f,
                                        1.0f / 4096.0f, 1.0f / 4096.0f, 1.0f / 4096.0f);
    const __m256 raw = _mm256_loadu2_m128(reinterpret_cast<const float*>(p[1]), reinterpret_cast<const float*>(p[0]));
    const __m256 pn = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_castps_si256(raw)), scale);
    u32 colour_at;
    std::memcpy(&colour_at, p[0] + 12, 4);
    __m256 out;
    if constexpr (N == 1) {
        out = pair_by8(mats[0], pn);
    } else {
        const __m256 wts = _mm256_mul_ps(
            _mm256_cvtepi32_ps(_mm256_castps_si256(_mm256_broadcast_ps(reinterpret_cast<const __m128*>(p[2])))),
            _mm256_set1_ps(1.0f / 4096.0f));
        const __m256 wt[4] = {_mm256_permute_ps(wts, 0x00), _mm256_permute_ps(wts, 0x55), _mm256_permute_ps(wts, 0xaa),
                              _mm256_permute_ps(wts, 0xff)};
        out = _mm256_setzero_ps();
#pragma GCC unroll 4
        for (u32 i = 0; i < N; i++) out = _mm256_add_ps(out, _mm256_mul_ps(pair_by8(mats[i], pn), wt[i]));
    }
    const __m128 c = gr.table ? itof4(m, top + colour_at) : colour;
    out = _mm256_blend_ps(out, raw, 0x80);   // the normal's fourth word stays
    _mm_storeu_ps(reinterpret_cast<float*>(p[0]), _mm256_castps256_ps128(out));
    _mm_storeu_ps(reinterpret_cast<float*>(p[1]), _mm256_extractf128_ps(out, 1));
    _mm_storeu_ps(reinterpret_cast<float*>(p[2]), c);
    std::memcpy(p[3] + 8, &link, 4);
}

template <u32 N>
[[gnu::target("avx")]] void skel8_group(Mem m, const Group& gr, __m128 colour, u32 top) {
    __m256 mats[N][4];
#pragma GCC unroll 4
    for (u32 i = 0; i < N; i++) {
        const u32 at_m = gr.mats[i] & 0xffff;
#pragma GCC unroll 3
        for (u32 j = 0; j < 3; j++) mats[i][j] = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(at(m, at_m + j)));
        mats[i][3] = _mm256_insertf128_ps(_mm256_set1_ps(-0.0f), ld4(m, at_m + 3), 0);
    }
    u32 count = 0;
    for (u32 node = gr.nodes_top; node < gr.nodes_end && count < kMaxNodes; node += 4, count++) {
        const u32 a = node & m.mask, link = (node + 4) & 0xffff;
        if (a + 3 <= m.mask) [[likely]] {
            u8* const base = m.data + (a << 4);
            u8* const p[4] = {base, base + 16, base + 32, base + 48};
            skel8_node<N>(mats, p, m, gr, colour, top, link);
        } else {   // the node wraps at the end of memory
            u8* const p[4] = {at(m, node), at(m, node + 1), at(m, node + 2), at(m, node + 3)};
            skel8_node<N>(mats, p, m, gr, colour, top, link);
        }
    }
}

void skel4(VuUnit& vu) {
    const Mem m = mem_of(vu);
    const __m128 colour = ld4(m, vu.itop);
    const u32 top = vu.top;
    const bool wide = w.wide;
    each_group(vu, [&](const Group& gr) {
        switch (gr.n_mats) {
        case 1:
            wide ? skel8_group<1>(m, gr, colour, top) : skel4_group<1>(m, gr, colour, top);
            break;
        case 2:
            wide ? skel8_group<2>(m, gr, colour, top) : skel4_group<2>(m, gr, colour, top);
            break;
        case 3:
            wide ? skel8_group<3>(m, gr, colour, top) : skel4_group<3>(m, gr, colour, top);
            break;
        default:
            wide ? skel8_group<4>(m, gr, colour, top) : skel4_group<4>(m, gr, colour, top);
            break;
        }
    });
}

// --- per-node routines ---------------------------------------------------------

template <class F>
void each_node(VuUnit& vu, F f) {
    PartRange r = part_range(vu);
    u32 count = 0;
    for (u32 node = r.nodes_top; node < r.nodes_end && count < kMaxNodes; node += 4, count++) f(node);
}

// The same without the first `skip` nodes.
template <class F>
void each_node(VuUnit& vu, u32 skip, F f) {
    PartRange r = part_range(vu);
    u32 count = skip;
    for (u32 node = r.nodes_top + 4 * skip; node < r.nodes_end && count < kMaxNodes; node += 4, count++) f(node);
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

// The three or four lane dots of Para and finish in one step: lane j of
// N[0] n.x + N[1] n.y + N[2] n.z is lane_dot(N, j, n).
inline __m128 dots4(const __m128* N, __m128 n) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(N[0], lane<0>(n)), _mm_mul_ps(N[1], lane<1>(n))),
                      _mm_mul_ps(N[2], lane<2>(n)));
}

void para4(VuUnit& vu) {
    const Mem m = mem_of(vu);
    __m128 N[4], L[4];
    for (u32 i = 0; i < 4; i++) N[i] = ld4(m, vu.itop + i), L[i] = ld4(m, vu.itop + 4 + i);
    each_node(vu, [&](u32 node) {
        __m128 k = _mm_max_ps(_mm_setzero_ps(), dots4(N, ld4(m, node + 1)));
        __m128 c = ld4(m, node + 2);
        c = _mm_add_ps(c, _mm_mul_ps(L[0], lane<0>(k)));
        c = _mm_add_ps(c, _mm_mul_ps(L[1], lane<1>(k)));
        c = _mm_add_ps(c, _mm_mul_ps(L[2], lane<2>(k)));
        c = _mm_add_ps(c, _mm_mul_ps(L[3], lane<3>(k)));
        st4(m, node + 2, c);
    });
}

// The alpha word goes into lane 3 before the colour is stored: a word
// stored over a fresh 16-byte store would stall the draw's 16-byte load.
void finish4(VuUnit& vu, bool phong, u32 skip = 0) {
    const Mem m = mem_of(vu);
    __m128 N[4], L[3];
    for (u32 i = 0; i < 4; i++) N[i] = ld4(m, vu.itop + i);
    for (u32 i = 0; i < 3; i++) L[i] = ld4(m, vu.itop + 4 + i);
    __m128 D = ld4(m, vu.itop + 8), ambient = _mm_mul_ps(ld4(m, vu.itop + 9), N[3]);
    V4 prm = ld(vu, vu.itop + 10);
    const __m128 px = _mm_set_ss(prm.x), pz = _mm_set_ss(prm.z), pw = _mm_set_ss(prm.w), py = _mm_set_ss(prm.y);
    each_node(vu, skip, [&](u32 node) {
        __m128 dots = dots4(N, ld4(m, node + 1));
        __m128 k = _mm_max_ps(_mm_setzero_ps(), dots);
        __m128 c = ld4(m, node + 2);
        c = _mm_add_ps(c, _mm_mul_ps(L[0], lane<0>(k)));
        c = _mm_add_ps(c, _mm_mul_ps(L[1], lane<1>(k)));
        c = _mm_add_ps(c, _mm_mul_ps(L[2], lane<2>(k)));
        __m128 out = _mm_add_ps(ambient, _mm_mul_ps(D, c));
        // prm.x * (prm.z * dot 3 + prm.w), or prm.y
        __m128 a = phong ? _mm_mul_ss(px, _mm_add_ss(_mm_mul_ss(pz, lane<3>(dots)), pw)) : py;
        __m128 hi = _mm_shuffle_ps(out, a, _MM_SHUFFLE(0, 0, 2, 2));
        st4(m, node + 2, _mm_shuffle_ps(out, hi, _MM_SHUFFLE(2, 0, 1, 0)));
    });
}

// finish4 two nodes a step, one in each 128-bit half.
struct Finish8 {
    __m256 N[3], L[3], D, ambient, px, pz, pw, py;
    bool phong;
};

// The pair whose normals are at n0, n1 and colours at c0, c1.
[[gnu::target("avx"), gnu::always_inline]] inline void finish8_pair(const Finish8& f, const u8* n0, const u8* n1,
                                                                   u8* c0, u8* c1) {
    const __m256 n = _mm256_loadu2_m128(reinterpret_cast<const float*>(n1), reinterpret_cast<const float*>(n0));
    const __m256 dots = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(f.N[0], _mm256_permute_ps(n, 0x00)),
                                                    _mm256_mul_ps(f.N[1], _mm256_permute_ps(n, 0x55))),
                                      _mm256_mul_ps(f.N[2], _mm256_permute_ps(n, 0xaa)));
    const __m256 k = _mm256_max_ps(_mm256_setzero_ps(), dots);
    __m256 c = _mm256_loadu2_m128(reinterpret_cast<const float*>(c1), reinterpret_cast<const float*>(c0));
    c = _mm256_add_ps(c, _mm256_mul_ps(f.L[0], _mm256_permute_ps(k, 0x00)));
    c = _mm256_add_ps(c, _mm256_mul_ps(f.L[1], _mm256_permute_ps(k, 0x55)));
    c = _mm256_add_ps(c, _mm256_mul_ps(f.L[2], _mm256_permute_ps(k, 0xaa)));
    const __m256 out = _mm256_add_ps(f.ambient, _mm256_mul_ps(f.D, c));
    // Lane 3 of each half: prm.x * (prm.z * dot 3 + prm.w), or prm.y.
    const __m256 a = f.phong ? _mm256_mul_ps(f.px, _mm256_add_ps(_mm256_mul_ps(f.pz, dots), f.pw)) : f.py;
    const __m256 o = _mm256_blend_ps(out, a, 0x88);
    _mm_storeu_ps(reinterpret_cast<float*>(c0), _mm256_castps256_ps128(o));
    _mm_storeu_ps(reinterpret_cast<float*>(c1), _mm256_extractf128_ps(o, 1));
}

[[gnu::target("avx")]] void finish8(VuUnit& vu, bool phong) {
    const Mem m = mem_of(vu);
    Finish8 f;
    auto row = [&](u32 i) { return reinterpret_cast<const __m128*>(at(m, vu.itop + i)); };
    for (u32 i = 0; i < 3; i++) f.N[i] = _mm256_broadcast_ps(row(i)), f.L[i] = _mm256_broadcast_ps(row(4 + i));
    f.D = _mm256_broadcast_ps(row(8));
    f.ambient = _mm256_mul_ps(_mm256_broadcast_ps(row(9)), _mm256_broadcast_ps(row(3)));
    V4 prm = ld(vu, vu.itop + 10);
    f.px = _mm256_set1_ps(prm.x), f.pz = _mm256_set1_ps(prm.z);
    f.pw = _mm256_set1_ps(prm.w), f.py = _mm256_set1_ps(prm.y);
    f.phong = phong;
    PartRange r = part_range(vu);
    u32 count = 0, node = r.nodes_top;
    for (; node + 4 < r.nodes_end && count + 1 < kMaxNodes; node += 8, count += 2) {
        const u32 a = node & m.mask;
        if (a + 6 <= m.mask) [[likely]] {
            u8* const base = m.data + (a << 4);
            finish8_pair(f, base + 16, base + 80, base + 32, base + 96);
        } else {   // the pair wraps at the end of memory
            finish8_pair(f, at(m, node + 1), at(m, node + 5), at(m, node + 2), at(m, node + 6));
        }
    }
    if (node < r.nodes_end && count < kMaxNodes) finish4(vu, phong, count);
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

// The draws' XGKICK: the four-lane loops queue their packets, so that the
// GIF takes a part's strips in one delivery; the reference kicks each.
void kick(u32 qw) {
    if (w.scalar) VuXgkick(qw);
    else VuXgkickQueued(qw);
}

// 128 bytes, so that the ring of vertices is indexed by a shift.
struct alignas(16) Vertex {
    u32 qw[3][4];       // ST, RGBAQ, XYZF2 as sent
    V4 g;               // position in the GS clip volume
    V4 v;               // view position
    V4 col;             // colour clamped to rgba_max
    float X, Y;         // screen position
    u32 clip;
    float s, t;
};
static_assert(sizeof(Vertex) == 128);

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

// S q or T q. Of two NaNs the product may be either (the compiler may swap
// the operands), and the sign decides what clampf makes of it: S or T's is
// taken, in every form of the draw.
inline float st_times_q(float st, float q) { return st != st ? st : st * q; }

[[gnu::always_inline]] inline void put_st(Vertex& o, float s, float t, float q) {
    o.qw[0][0] = VuFloatBits(clampf(st_times_q(s, q)));
    o.qw[0][1] = VuFloatBits(clampf(st_times_q(t, q)));
    o.qw[0][2] = VuFloatBits(clampf(q));
    o.qw[0][3] = 0;
}

// put_st's words from S and T (lanes 0 and 1 of st) and Q, for the 4-lane
// forms when one of their products is not finite.
[[gnu::noinline, gnu::cold]] void put_st_words(u32* out, __m128 st, float q) {
    alignas(16) float f[4];
    _mm_store_ps(f, st);
    out[0] = VuFloatBits(clampf(st_times_q(f[0], q)));
    out[1] = VuFloatBits(clampf(st_times_q(f[1], q)));
    out[2] = VuFloatBits(clampf(q));
    out[3] = 0;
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

// --- the vertex in four lanes ---

// ftoi of four lanes: in-range lanes convert at once, the others go through
// the shared saturating conversion as in the scalar form.
[[gnu::always_inline]] inline void ftoi4(__m128 f, float scale, u32* out) {
    __m128 v = _mm_mul_ps(f, _mm_set1_ps(scale));
    __m128 ok = _mm_and_ps(_mm_cmplt_ps(v, _mm_set1_ps(2147483648.0f)), _mm_cmpgt_ps(v, _mm_set1_ps(-2147483648.0f)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_cvttps_epi32(v));
    if (_mm_movemask_ps(ok) == 0xf) [[likely]]
        return;
    float fl[4];
    _mm_storeu_ps(fl, f);
    int m = _mm_movemask_ps(ok);
    for (int i = 0; i < 4; i++)
        if (!(m >> i & 1)) out[i] = static_cast<u32>(VuFtoiScaled(fl[i], scale));
}

// clip_code of a clip-volume position: bit 2i of the code is lane i above
// |w|, bit 2i + 1 lane i below -|w|.
[[gnu::always_inline]] inline u32 clip_code4(__m128 g) {
    static constexpr u8 spread[8] = {0, 1, 4, 5, 16, 17, 20, 21};
    const __m128 sign = _mm_set1_ps(-0.0f);
    __m128 aw = _mm_andnot_ps(sign, lane<3>(g));
    u32 above = static_cast<u32>(_mm_movemask_ps(_mm_cmpgt_ps(g, aw))) & 7;
    u32 below = static_cast<u32>(_mm_movemask_ps(_mm_cmplt_ps(g, _mm_xor_ps(aw, sign)))) & 7;
    return spread[above] | spread[below] << 1;
}

struct DrawCtx4 {
    Mem m;
    __m128 S0, S1, G0, G1, rgba_max;
    u32 flat_rgba[4];
    __m128i tag4;   // the template's tag for four vertices
};

// make_vertex with q = 1 / v.z given in every lane (four vertices share one
// division). The view and clip-volume positions, the clamped colour and S, T
// are kept only where a draw clips (Scissor): nothing else reads them.
template <bool Textured, bool Scissor>
[[gnu::always_inline]] inline void make_vertex4(const DrawCtx& d, const DrawCtx4& d4, u32 node, __m128 v,
                                                __m128 q, Vertex& o) {
    const Mem m = d4.m;
    if (Scissor) _mm_storeu_ps(&o.v.x, v);
    // project: X = S1.x + S0.x v.x q, Y likewise, Z = S1.z + S0.z q,
    // F = S1.w + S0.w q clamped to 0-255.
    __m128 sv = _mm_shuffle_ps(_mm_mul_ps(d4.S0, v), d4.S0, _MM_SHUFFLE(3, 2, 1, 0));
    __m128 xyzf = _mm_add_ps(d4.S1, _mm_mul_ps(sv, q));
    __m128 fc = _mm_min_ps(_mm_max_ps(xyzf, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    xyzf = _mm_shuffle_ps(xyzf, _mm_unpackhi_ps(xyzf, fc), _MM_SHUFFLE(3, 0, 1, 0));
    o.X = _mm_cvtss_f32(xyzf);
    o.Y = _mm_cvtss_f32(lane<1>(xyzf));
    ftoi4(xyzf, 16.0f, o.qw[2]);
    __m128 g = _mm_add_ps(d4.G1, _mm_mul_ps(d4.G0, v));
    if (Scissor) _mm_storeu_ps(&o.g.x, g);
    o.clip = clip_code4(g);
    __m128 st;
    if (Textured) {
        __m128 col = _mm_min_ps(_mm_max_ps(ld4(m, node + 2), _mm_setzero_ps()), d4.rgba_max);
        if (Scissor) _mm_storeu_ps(&o.col.x, col);
        ftoi4(col, 1.0f, o.qw[1]);
        st = _mm_mul_ps(itof4(m, node + 3), _mm_set1_ps(1.0f / 4096.0f));
    } else {
        if (Scissor) o.col = d.flat;
        std::memcpy(o.qw[1], d4.flat_rgba, 16);
        st = ld4(m, node + 3);
    }
    if (Scissor) {
        o.s = _mm_cvtss_f32(st);
        o.t = _mm_cvtss_f32(lane<1>(st));
    }
    // put_st: S q, T q, q, 0, each through clampf.
    __m128 stq = _mm_movelh_ps(_mm_mul_ps(st, q), _mm_unpacklo_ps(q, _mm_setzero_ps()));
    __m128 finite = _mm_cmple_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), stq), _mm_set1_ps(3.40282347e38f));
    _mm_storeu_ps(reinterpret_cast<float*>(o.qw[0]), stq);
    if (_mm_movemask_ps(finite) != 0xf) [[unlikely]]
        put_st_words(o.qw[0], st, _mm_cvtss_f32(q));
}

// The template's GIF tag with NLOOP n.
inline __m128i packet_tag(const DrawCtx& d, u32 n) {
    const __m128i tag = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d.giftag));
    return _mm_or_si128(_mm_and_si128(tag, _mm_setr_epi32(~0x7fff, -1, -1, -1)), _mm_cvtsi32_si128(static_cast<int>(n)));
}

// The next packet goes to the other half of the output buffer.
inline void next_out(DrawCtx& d) {
    w.out_flip ^= 1;
    d.out = w.out_flip ? MODEL_MPG1_OUT + MODEL_MPG1_BUFFER1 : MODEL_MPG1_OUT;
}

// The tag and each vertex are stored whole: the GIF reads them back at once
// in 8-byte words, which a narrower store just before could not forward.
void kick_out(DrawCtx& d) {
    if (!d.out_n) return;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(VuQwU(*d.vu, d.out)), packet_tag(d, d.out_n));
    kick(d.out);
    next_out(d);
    d.out_n = 0;
}

// A vertex as sent: its three quadwords, the ADC bit in the last.
[[gnu::always_inline]] inline void put_vertex(Mem m, u32 qw, const Vertex& o, bool adc) {
    const __m128i* q = reinterpret_cast<const __m128i*>(o.qw);
    __m128i xyzf = _mm_or_si128(_mm_loadu_si128(q + 2),
                                _mm_setr_epi32(0, 0, 0, adc ? static_cast<int>(MODEL_MPG1_NO_TRIANGLE) : 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at(m, qw)), _mm_loadu_si128(q));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at(m, qw + 1)), _mm_loadu_si128(q + 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at(m, qw + 2)), xyzf);
}

[[gnu::always_inline]] inline void emit(DrawCtx& d, Mem m, const Vertex& o, bool adc) {
    put_vertex(m, d.out + 1 + 3 * d.out_n, o, adc);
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
    kick(base);
}

// S and T of the node at `node` (lanes 0 and 1): its texture words over
// 4096, or the flat draws' float words.
template <bool Textured>
[[gnu::always_inline]] inline __m128 st_at(const u8* node) {
    if (Textured)
        return _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(node + 48))),
                          _mm_set1_ps(1.0f / 4096.0f));
    return _mm_loadu_ps(reinterpret_cast<const float*>(node + 48));
}

// A quadword's four vertices made and written as a packet of their own, the
// four side by side: lane e of each step below is what make_vertex4 and
// the packet loop compute for vertex e, operation for operation. Only
// unscissored draws come here, which test the clip codes for zero alone, so
// a vertex's code is all ones when any plane excludes it. Lanes 2 and 3 of
// `prev` (screen X, Y and clip code) are the two vertices before the
// quadword (zeros for k = 0), and are left as the quadword's own; k is a
// multiple of 4.
struct Prev {
    __m128 X, Y, clip;
};

template <bool Textured, bool Cull>
[[gnu::always_inline]] inline void quad_packet(const DrawCtx& d, const DrawCtx4& d4, const u32* ent, const __m128* v,
                                               __m128 q, u32 k, Prev& prev, u8* queued) {
    const Mem m = d4.m;
    const __m128 sign = _mm_set1_ps(-0.0f);
    __m128 vx = v[0], vy = v[1], vz = v[2], vw = v[3];
    _MM_TRANSPOSE4_PS(vx, vy, vz, vw);
    const __m128 S0 = d4.S0, S1 = d4.S1, G0 = d4.G0, G1 = d4.G1;
    // project
    const __m128 X = _mm_add_ps(lane<0>(S1), _mm_mul_ps(_mm_mul_ps(lane<0>(S0), vx), q));
    const __m128 Y = _mm_add_ps(lane<1>(S1), _mm_mul_ps(_mm_mul_ps(lane<1>(S0), vy), q));
    const __m128 Z = _mm_add_ps(lane<2>(S1), _mm_mul_ps(lane<2>(S0), q));
    const __m128 F = _mm_min_ps(_mm_max_ps(_mm_add_ps(lane<3>(S1), _mm_mul_ps(lane<3>(S0), q)), _mm_setzero_ps()),
                                _mm_set1_ps(255.0f));
    __m128 c16[4] = {_mm_mul_ps(X, _mm_set1_ps(16.0f)), _mm_mul_ps(Y, _mm_set1_ps(16.0f)),
                     _mm_mul_ps(Z, _mm_set1_ps(16.0f)), _mm_mul_ps(F, _mm_set1_ps(16.0f))};
    // cvttps2dq gives 0x80000000 exactly for the values ftoi leaves to the
    // saturating conversion (outside (-2^31, 2^31), NaN), so one compare
    // of the results finds them.
    const __m128i indefinite = _mm_set1_epi32(INT32_MIN);
    __m128i xyzf[4], saturate = _mm_setzero_si128();
#pragma GCC unroll 4
    for (int i = 0; i < 4; i++) {
        xyzf[i] = _mm_cvttps_epi32(c16[i]);
        saturate = _mm_or_si128(saturate, _mm_cmpeq_epi32(xyzf[i], indefinite));
    }
    if (_mm_movemask_epi8(saturate)) [[unlikely]] {
        const __m128 f4[4] = {X, Y, Z, F};
#pragma GCC unroll 4
        for (int i = 0; i < 4; i++) {
            alignas(16) float f[4], c[4];
            alignas(16) s32 out[4];
            _mm_store_ps(f, f4[i]);
            _mm_store_ps(c, c16[i]);
            _mm_store_si128(reinterpret_cast<__m128i*>(out), xyzf[i]);
#pragma GCC unroll 4
            for (int e = 0; e < 4; e++)
                if (!(c[e] < 2147483648.0f && c[e] > -2147483648.0f)) out[e] = VuFtoiScaled(f[e], 16.0f);
            xyzf[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(out));
        }
    }
    // clip_code, zero or not
    const __m128 gx = _mm_add_ps(lane<0>(G1), _mm_mul_ps(lane<0>(G0), vx));
    const __m128 gy = _mm_add_ps(lane<1>(G1), _mm_mul_ps(lane<1>(G0), vy));
    const __m128 gz = _mm_add_ps(lane<2>(G1), _mm_mul_ps(lane<2>(G0), vz));
    const __m128 gw = _mm_add_ps(lane<3>(G1), _mm_mul_ps(lane<3>(G0), vw));
    const __m128 aw = _mm_andnot_ps(sign, gw), naw = _mm_xor_ps(aw, sign);
    const __m128 clip = _mm_or_ps(_mm_or_ps(_mm_or_ps(_mm_cmpgt_ps(gx, aw), _mm_cmplt_ps(gx, naw)),
                                            _mm_or_ps(_mm_cmpgt_ps(gy, aw), _mm_cmplt_ps(gy, naw))),
                                  _mm_or_ps(_mm_cmpgt_ps(gz, aw), _mm_cmplt_ps(gz, naw)));
    // The vertices before each: lane e of m1 is vertex e - 1, of m2 vertex e - 2.
    const bool first = k == 0;
    const __m128 pX = prev.X, pY = prev.Y, pC = prev.clip;
    auto back2 = [](__m128 before, __m128 cur) { return _mm_shuffle_ps(before, cur, _MM_SHUFFLE(1, 0, 3, 2)); };
    auto back1 = [](__m128 b2, __m128 cur) { return _mm_shuffle_ps(b2, cur, _MM_SHUFFLE(2, 1, 2, 1)); };
    const __m128 C2 = back2(pC, clip), C1 = back1(C2, clip);
    __m128 adc = _mm_or_ps(_mm_or_ps(clip, C1), C2);
    if (Cull) {
        const __m128 X2 = back2(pX, X), X1 = back1(X2, X), Y2 = back2(pY, Y), Y1 = back1(Y2, Y);
        // faces_away(X2, Y2, X1, Y1, X, Y): lanes 1 and 3 are odd positions.
        const __m128 a = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(X1, X2), _mm_sub_ps(Y, Y1)),
                                    _mm_mul_ps(_mm_sub_ps(Y1, Y2), _mm_sub_ps(X, X1)));
        const __m128 odd = _mm_castsi128_ps(_mm_setr_epi32(0, -1, 0, -1));
        __m128 away = _mm_or_ps(_mm_andnot_ps(odd, _mm_cmpgt_ps(a, _mm_setzero_ps())),
                                _mm_and_ps(odd, _mm_cmplt_ps(a, _mm_setzero_ps())));
        if (first) away = _mm_and_ps(away, _mm_castsi128_ps(_mm_setr_epi32(0, 0, -1, -1)));   // no triangle yet
        adc = _mm_or_ps(adc, away);
    }
    const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ent));
    const __m128i adc_bit = _mm_or_si128(_mm_and_si128(_mm_castps_si128(adc), _mm_set1_epi32(MODEL_MPG1_NO_TRIANGLE)),
                                         _mm_and_si128(entries, _mm_set1_epi32(MODEL_MPG1_NO_TRIANGLE)));
    xyzf[3] = _mm_or_si128(xyzf[3], adc_bit);
    {
        __m128 a0 = _mm_castsi128_ps(xyzf[0]), a1 = _mm_castsi128_ps(xyzf[1]), a2 = _mm_castsi128_ps(xyzf[2]),
               a3 = _mm_castsi128_ps(xyzf[3]);
        _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
        xyzf[0] = _mm_castps_si128(a0), xyzf[1] = _mm_castps_si128(a1), xyzf[2] = _mm_castps_si128(a2),
        xyzf[3] = _mm_castps_si128(a3);
    }
    // colour and S, T, Q of each vertex
    __m128i rgba[4];
    __m128 stq[4];
    __m128i col_saturate = _mm_setzero_si128();
    __m128 finite = _mm_castsi128_ps(_mm_set1_epi32(-1));
    const __m128 qs[4] = {lane<0>(q), lane<1>(q), lane<2>(q), lane<3>(q)};
#pragma GCC unroll 4
    for (int e = 0; e < 4; e++) {
        // A node ahead does not reach the end of memory.
        const u8* node = at(m, ent[e] & 0x3ff);
        if (Textured) {
            const __m128 c = _mm_loadu_ps(reinterpret_cast<const float*>(node + 32));
            __m128 col = _mm_min_ps(_mm_max_ps(c, _mm_setzero_ps()), d4.rgba_max);
            rgba[e] = _mm_cvttps_epi32(col);   // ftoi(c, 1): c * 1 is c
            col_saturate = _mm_or_si128(col_saturate, _mm_cmpeq_epi32(rgba[e], indefinite));
        } else {
            rgba[e] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d4.flat_rgba));
        }
        const __m128 st = st_at<Textured>(node);
        stq[e] = _mm_movelh_ps(_mm_mul_ps(st, qs[e]), _mm_unpacklo_ps(qs[e], _mm_setzero_ps()));
        finite = _mm_and_ps(finite, _mm_cmple_ps(_mm_andnot_ps(sign, stq[e]), _mm_set1_ps(3.40282347e38f)));
    }
    if (Textured && _mm_movemask_epi8(col_saturate)) [[unlikely]] {
#pragma GCC unroll 4
        for (int e = 0; e < 4; e++) {
            const __m128 col = _mm_min_ps(_mm_max_ps(ld4(m, (ent[e] & 0x3ff) + 2), _mm_setzero_ps()), d4.rgba_max);
            alignas(16) u32 out[4];
            ftoi4(col, 1.0f, out);
            rgba[e] = _mm_load_si128(reinterpret_cast<const __m128i*>(out));
        }
    }
    if (_mm_movemask_ps(finite) != 0xf) [[unlikely]] {
#pragma GCC unroll 4
        for (int e = 0; e < 4; e++) {
            // S and T read again (a node ahead is not written meanwhile).
            const u8* node = at(m, ent[e] & 0x3ff);
            alignas(16) u32 w4[4];
            put_st_words(w4, st_at<Textured>(node), _mm_cvtss_f32(qs[e]));
            stq[e] = _mm_load_ps(reinterpret_cast<const float*>(w4));
        }
    }
    // The output packets do not reach the end of memory either.
    u8* const out[2] = {at(m, d.out), queued};
#pragma GCC unroll 2
    for (u8* o : out) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), d4.tag4);
#pragma GCC unroll 4
        for (int e = 0; e < 4; e++) {
            _mm_storeu_ps(reinterpret_cast<float*>(o + 16 + 48 * e), stq[e]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 32 + 48 * e), rgba[e]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 48 + 48 * e), xyzf[e]);
        }
    }
    prev = {X, Y, clip};
}

// A quadword's four vertices are made before any of them is sent, so that
// their divisions and conversions overlap, unless the entries or the nodes
// lie where the packets are written (from kClipPacket to the end of each
// buffer half); then each vertex is made as it is reached, since sending it
// may change what the next one reads. For the same reason a quadword that
// is ahead can be read, and its division started, while the one before it
// is sent.
struct Quad {
    u32 ent[4];
    bool ahead;
    __m128 v[4], q;
};

[[gnu::always_inline]] inline void prepare(Mem m, u32 qw, Quad& o) {
    std::memcpy(o.ent, qwu(m, qw), sizeof o.ent);
    // (entry & 0x1ff) + 3 < kClipPacket for all four at once.
    __m128i low = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(o.ent)), _mm_set1_epi32(0x1ff));
    o.ahead = (qw & 0x1ff) < kClipPacket &&
              _mm_movemask_epi8(_mm_cmplt_epi32(low, _mm_set1_epi32(static_cast<int>(kClipPacket) - 3))) == 0xffff;
    if (!o.ahead || w.scalar) return;
#pragma GCC unroll 4
    for (u32 e = 0; e < 4; e++) o.v[e] = ld4(m, o.ent[e] & 0x3ff);
    __m128 z = _mm_movelh_ps(_mm_unpackhi_ps(o.v[0], o.v[1]), _mm_unpackhi_ps(o.v[2], o.v[3]));
    o.q = _mm_div_ps(_mm_set1_ps(1.0f), z);
}

// Where the vertex loop stands: the two quadwords in hand, the ring of
// vertices, the entry quadword, which of the two it is, the list position.
struct Run {
    Quad* quad;
    Vertex* ring;
    u32& qw;
    u32& at;
    u32& k;
    u32 end, limit;
};

// Without scissoring nothing is sent between the vertices of a quadword,
// and four entries fill a packet: from an empty packet on, each quadword
// that is ahead is made into its packet whole (quad_packet), written to VU1
// memory and, as its kick would copy it, to the kick queue. The next
// quadword's division starts first.
template <bool textured, bool cull>
[[gnu::always_inline]] inline void whole_run(DrawCtx& d, const DrawCtx4& d4, Run& r) {
    Vertex* ring = r.ring;
    u32 qw = r.qw, at = r.at, k = r.k;
    // The two vertices before, from the ring, and back to it at the end:
    // the vertex loop reads their screen positions and clip codes.
    Prev prev = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    if (k) {
        const Vertex &p2 = ring[(k + 6) & 7], &p1 = ring[(k + 7) & 7];
        prev = {_mm_setr_ps(0, 0, p2.X, p1.X), _mm_setr_ps(0, 0, p2.Y, p1.Y),
                _mm_castsi128_ps(_mm_setr_epi32(0, 0, p2.clip ? -1 : 0, p1.clip ? -1 : 0))};
    }
    do {
        const Quad& cur4 = r.quad[at];
        if (qw + 1 < r.end) prepare(d4.m, qw + 1, r.quad[at ^ 1]);
        quad_packet<textured, cull>(d, d4, cur4.ent, cur4.v, cur4.q, k, prev, VuXgkickQueueRoom(13));
        k += 4;
        next_out(d);
        qw++, at ^= 1;
    } while (qw < r.end && k < r.limit && r.quad[at].ahead);
    alignas(16) float xs[4], ys[4];
    _mm_store_ps(xs, prev.X);
    _mm_store_ps(ys, prev.Y);
    const int cm = _mm_movemask_ps(prev.clip);
    Vertex &o2 = ring[(k + 6) & 7], &o3 = ring[(k + 7) & 7];
    o2.X = xs[2], o2.Y = ys[2], o2.clip = (cm >> 2) & 1;
    o3.X = xs[3], o3.Y = ys[3], o3.clip = (cm >> 3) & 1;
    r.qw = qw, r.at = at, r.k = k;
}

// The same compiled for AVX (chosen at run time): the same operations, in
// VEX form, which needs fewer register copies.
template <bool textured, bool cull>
[[gnu::target("avx")]] void whole_run_avx(DrawCtx& d, const DrawCtx4& d4, Run& r) {
    whole_run<textured, cull>(d, d4, r);
}

template <bool textured, bool cull, bool scissor>
void draw(VuUnit& vu) {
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
    kick(vu.itop + 1);   // the template's drawing environment
    DrawCtx4 d4;
    const Mem m = mem_of(vu);
    d4.m = m;
    d4.S0 = m4(d.S0), d4.S1 = m4(d.S1), d4.G0 = m4(d.G0), d4.G1 = m4(d.G1), d4.rgba_max = m4(d.rgba_max);
    ftoi4(m4(d.flat), 1.0f, d4.flat_rgba);

    PartRange r = part_range(vu);
    d4.tag4 = packet_tag(d, 4);
    // The vertices of the last two entry quadwords, by list position mod 8.
    Vertex ring[8];
    u32 k = 0;
    u32 limit = 0x400 * 4;
    Quad quad[2];
    if (r.strip_top < r.strip_end) prepare(m, r.strip_top, quad[0]);
    u32 qw = r.strip_top, at = 0;
    while (qw < r.strip_end && k < limit) {
        if constexpr (!scissor) {
            if (quad[at].ahead && !w.scalar && d.out_n == 0) {
                Run run{quad, ring, qw, at, k, r.strip_end, limit};
                w.wide ? whole_run_avx<textured, cull>(d, d4, run) : whole_run<textured, cull>(d, d4, run);
                continue;
            }
        }
        const u32* entries = qwu(m, qw);
        const Quad& cur4 = quad[at];
        const u32* ent = cur4.ent;
        const bool ahead = cur4.ahead;
        if (ahead && w.scalar) {
            for (u32 e = 0; e < 4; e++) make_vertex(d, ent[e] & 0x3ff, ring[(k + e) & 7]);
        } else if (ahead) {
            make_vertex4<textured, scissor>(d, d4, ent[0] & 0x3ff, cur4.v[0], lane<0>(cur4.q), ring[k & 7]);
            make_vertex4<textured, scissor>(d, d4, ent[1] & 0x3ff, cur4.v[1], lane<1>(cur4.q), ring[(k + 1) & 7]);
            make_vertex4<textured, scissor>(d, d4, ent[2] & 0x3ff, cur4.v[2], lane<2>(cur4.q), ring[(k + 2) & 7]);
            make_vertex4<textured, scissor>(d, d4, ent[3] & 0x3ff, cur4.v[3], lane<3>(cur4.q), ring[(k + 3) & 7]);
        }
        if (qw + 1 < r.strip_end) prepare(m, qw + 1, quad[at ^ 1]);
        for (int e = 0; e < 4; e++, k++) {
            u32 entry = ahead ? ent[e] : entries[e];
            Vertex& cur = ring[k & 7];
            if (!ahead && w.scalar) {
                make_vertex(d, entry & 0x3ff, cur);
            } else if (!ahead) {
                __m128 v = ld4(m, entry & 0x3ff);
                make_vertex4<textured, scissor>(d, d4, entry & 0x3ff, v, _mm_div_ps(_mm_set1_ps(1.0f), lane<2>(v)), cur);
            }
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
            emit(d, m, cur, adc);
        }
        qw++, at ^= 1;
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
void finish_lanes(VuUnit& vu, bool phong) { w.wide ? finish8(vu, phong) : finish4(vu, phong); }
void LFinish(VuUnit& vu) { w.scalar ? finish(vu, false) : finish_lanes(vu, false); }
void PFinish(VuUnit& vu) { w.scalar ? finish(vu, true) : finish_lanes(vu, true); }
// The draws: textured or flat colour, with or without back-face culling and
// scissoring against the GS range.
void Draw0(VuUnit& vu) { draw<true, false, false>(vu); }
void Draw1(VuUnit& vu) { draw<true, true, false>(vu); }
void Draw2(VuUnit& vu) { draw<false, false, false>(vu); }
void Draw3(VuUnit& vu) { draw<false, true, false>(vu); }
void Draw7(VuUnit& vu) { draw<true, true, true>(vu); }
void Draw8(VuUnit& vu) { draw<true, false, true>(vu); }

}  // namespace

u32 ModelMpg1View(VuUnit& vu, u32 entry) {
    switch (entry) {
    case MODEL_MPG1_END:
        break;
    case MODEL_MPG1_SKEL:
        w.scalar ? Skel(vu) : skel4(vu);
        break;
    case MODEL_MPG1_NORMNORM:
        NormNorm(vu);
        break;
    case MODEL_MPG1_PARA:
        w.scalar ? Para(vu) : para4(vu);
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

void ModelMpg1SetScalar(bool on) { w.scalar = on; }

bool ModelMpg1SetWide(bool on) {
    w.wide = on && __builtin_cpu_supports("avx");
    return w.wide;
}
