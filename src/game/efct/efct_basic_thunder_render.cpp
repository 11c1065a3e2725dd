#include "src/game/efct/efct_basic_thunder_render.h"

#include <emmintrin.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/ee/ee_printf.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_kernel_lanes.h"
#include "src/game/efct/efct_thunder.h"
#include "zu/misc/zu_imath.h"
#include "zu/scene/zu_scene.h"

namespace {

constexpr float HALF_PI = std::bit_cast<float>(0x3FC90FDAu);
constexpr float INV_PI = std::bit_cast<float>(0x3EA2F983u);
// Untextured and without rectangles, a segment takes the whole texture.
const zuFVec WHOLE_RECT = {0.0f, 0.0f, 1.0f, 1.0f};

// The table step (4096 a turn, a quarter turn added) of a screen angle phi.
int angle_step(float phi) { return EfctKernelFtoi((phi + HALF_PI) * INV_PI * 2048.0f); }

EfctF4 lanes(const zuFVec& p) { return EfctLanesLoad<EfctF4>(&p.x); }

// A band corner as the segment writes it: its guard result and projection
// (through zu_gte, which holds the view-screen matrix).
struct Corner {
    bool out;
    EfctKernelVertex v;
};
Corner corner(const zuMat& G, const zuFVec& p) { return Corner{EfctKernelOutside(&G, &p), EfctKernelProject(p)}; }

// Segments per GIF tag: eight of at most 15 writes, with the tag's two
// quadwords, fit the room a scratchpad half has left once a close has not
// moved it (under half full), so a tag never straddles a move.
constexpr int SEGMENTS_PER_TAG = 8;

// A segment's four corners V0..V3 (V0, V1 its start edge) as written: the
// XYZ words, Q and whether the guard test failed (non-zero).
struct SegmentCorners {
    const u64* xyz;
    const float* q;
    const int* out;
};

// One segment's A+D writes, straight at the packet's cursor behind one room
// check: TEX0 and CLAMP when textured, PRIM, then per corner RGBAQ, ST and
// the position (XYZ3 once this corner or one of the two before it in the
// segment is outside).
[[gnu::always_inline]] inline void write_segment(EfctGifPacket* efctPacket, const zuFVec* st, SegmentCorners c,
                                                 const u_int* rgba, const u_long* texTransTag, int texFlg) {
    const bool textured = texFlg == 1 && texTransTag;
    // An open scratchpad packet has no end to check.
    sceVif1Packet& packet = efctPacket->packet;
    const int qwc = (textured ? 2 : 0) + 13;
    u_int* at = packet.pCurrent;
    if (packet.pEnd)
        at = EfctKernelReserve(&packet, qwc);
    else
        packet.pCurrent += 4 * qwc;
    if (!at) return;
    if (textured) {
        EfctKernelPutU64s(at, texTransTag[0], GS_TEX0_1);
        EfctKernelPutU64s(at, 5, GS_CLAMP_1);
    }
    EfctKernelPutU64s(at, 0x4Cu | (textured ? 1u : 0u) << 4, GS_PRIM);
    // The corners: near S and T from the first, far from the second; the
    // four corners' RGBAQ and ST quadwords made in lanes.
    const __m128 q = _mm_loadu_ps(c.q);
    const __m128 s = _mm_mul_ps(_mm_setr_ps(st->x, st->z, st->x, st->z), q);
    const __m128 t = _mm_mul_ps(_mm_setr_ps(st->y, st->y, st->w, st->w), q);
    const __m128i qi = _mm_castps_si128(q);
    const __m128i rgbaq01 = _mm_unpacklo_epi32(_mm_set1_epi32(static_cast<int>(rgba[0])), qi);
    const __m128i rgbaq23 = _mm_unpackhi_epi32(_mm_set1_epi32(static_cast<int>(rgba[1])), qi);
    const __m128i st01 = _mm_castps_si128(_mm_unpacklo_ps(s, t)), st23 = _mm_castps_si128(_mm_unpackhi_ps(s, t));
    const __m128i regRgbaq = _mm_set1_epi64x(GS_RGBAQ), regSt = _mm_set1_epi64x(GS_ST);
    // XYZ3 once this corner or one of the two before it in the segment is
    // outside.
    const bool o0 = c.out[0] != 0, o1 = c.out[1] != 0, o2 = c.out[2] != 0, o3 = c.out[3] != 0;
    const u64 reg[4] = {o0 ? GS_XYZ3 : GS_XYZ2, o0 || o1 ? GS_XYZ3 : GS_XYZ2, o0 || o1 || o2 ? GS_XYZ3 : GS_XYZ2,
                        o1 || o2 || o3 ? GS_XYZ3 : GS_XYZ2};
    const auto put = [&at](__m128i qw) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), qw);
        at += 4;
    };
    put(_mm_unpacklo_epi64(rgbaq01, regRgbaq));
    put(_mm_unpacklo_epi64(st01, regSt));
    EfctKernelPutU64s(at, c.xyz[0], reg[0]);
    put(_mm_unpackhi_epi64(rgbaq01, regRgbaq));
    put(_mm_unpackhi_epi64(st01, regSt));
    EfctKernelPutU64s(at, c.xyz[1], reg[1]);
    put(_mm_unpacklo_epi64(rgbaq23, regRgbaq));
    put(_mm_unpacklo_epi64(st23, regSt));
    EfctKernelPutU64s(at, c.xyz[2], reg[2]);
    put(_mm_unpackhi_epi64(rgbaq23, regRgbaq));
    put(_mm_unpackhi_epi64(st23, regSt));
    EfctKernelPutU64s(at, c.xyz[3], reg[3]);
}

// The segments of a draw, gathered into GIF tags of SEGMENTS_PER_TAG.
struct SegmentTags {
    EfctGifPacket* pk;
    int inTag = 0;
    [[gnu::always_inline]] void Put(const zuFVec* st, SegmentCorners c, const u_int* rgba, const u_long* texTransTag,
                                    int texFlg) {
        if (!inTag) EfctPacketOpenGifTag2(pk);
        write_segment(pk, st, c, rgba, texTransTag, texFlg);
        if (++inTag == SEGMENTS_PER_TAG) Close();
    }
    void Close() {
        if (!inTag) return;
        EfctSPadPacketCloseGifTag(pk);
        inTag = 0;
    }
};

// ---- A bolt's band edges four at a time ---------------------------------------
// Each lane does one edge's scalar operations in the scalar order, so the
// words equal the edge-at-a-time form's.

typedef double EdgeD2 __attribute__((vector_size(16)));
typedef long long EdgeL2 __attribute__((vector_size(16)));

// EfctThunderDirectionStep's bounded double angle of two directions, as
// floats a - MARGIN and a + MARGIN (lanes 0, 1 and 2, 3), zero in a lane
// it leaves unsettled (a zero or non-finite part); `settled` its mask.
[[gnu::always_inline]] inline EfctF4 angle_bounds2(EfctF4 dy, EfctF4 dx, EdgeL2* settled) {
    constexpr double PI = 3.14159265358979323846, SQRT3 = 1.73205080756887729353, MARGIN = 1e-6;
    constexpr double SIXTH = PI / 6.0;
    const EdgeD2 y = {dy[0], dy[1]}, x = {dx[0], dx[1]};
    const EdgeD2 ax = (EdgeD2)((EdgeL2)x & 0x7FFFFFFFFFFFFFFFll), ay = (EdgeD2)((EdgeL2)y & 0x7FFFFFFFFFFFFFFFll);
    const EdgeL2 xMore = ax > ay;
    const EdgeD2 mx = xMore ? ax : ay, mn = xMore ? ay : ax;
    *settled = (ax <= 3.4e38) & (ay <= 3.4e38) & (mx > 0.0);
    EdgeD2 t = mn / mx;
    const EdgeL2 far = t > 0.26794919243112270;
    t = far ? (SQRT3 * t - 1.0) / (SQRT3 + t) : t;
    EdgeD2 a = far ? EdgeD2{SIXTH, SIXTH} : EdgeD2{};
    const EdgeD2 x2 = t * t, x4 = x2 * x2;
    a += t * ((1.0 - x2 * (1.0 / 3.0)) + x4 * ((1.0 / 5.0 - x2 * (1.0 / 7.0)) + x4 * (1.0 / 9.0)));
    a = ay > ax ? PI / 2.0 - a : a;
    a = x < 0.0 ? PI - a : a;
    a = (EdgeL2)y < 0 ? -a : a;
    a = *settled ? a : EdgeD2{};
    const EdgeD2 lo = a - MARGIN, hi = a + MARGIN;
    return EfctF4{static_cast<float>(lo[0]), static_cast<float>(lo[1]), static_cast<float>(hi[0]),
                  static_cast<float>(hi[1])};
}

// EfctThunderDirectionStep of four directions: its double arctangent and
// bounds in lanes; a lane they do not settle (or with a zero or
// non-finite part) is handed to it.
[[gnu::always_inline]] inline EfctI4 direction_steps(EfctF4 dy, EfctF4 dx) {
    EdgeL2 ok01, ok23;
    const EfctF4 b01 = angle_bounds2(dy, dx, &ok01);
    const EfctF4 b23 = angle_bounds2(__builtin_shufflevector(dy, dy, 2, 3, 0, 1),
                                     __builtin_shufflevector(dx, dx, 2, 3, 0, 1), &ok23);
    const EfctF4 lo = __builtin_shufflevector(b01, b23, 0, 1, 4, 5), hi = __builtin_shufflevector(b01, b23, 2, 3, 6, 7);
    const EfctI4 stepLo = __builtin_convertvector((lo + HALF_PI) * INV_PI * 2048.0f, EfctI4);
    const EfctI4 stepHi = __builtin_convertvector((hi + HALF_PI) * INV_PI * 2048.0f, EfctI4);
    const EfctI4 ok = __builtin_shufflevector((EfctI4)ok01, (EfctI4)ok23, 0, 2, 4, 6);
    EfctI4 step = stepLo;
    const EfctI4 done = ok & (stepLo == stepHi);
    if (!EfctLanesAll(done))
        for (int l = 0; l < 4; l++)
            if (!done[l]) step[l] = EfctThunderDirectionStep(dy[l], dx[l]);
    return step;
}

using Points4 = EfctLanesPoints4;

// Four positions, through mv: the view-space points.
[[gnu::always_inline]] inline Points4 view4(const zuMat& mv, const zuFVec* a, const zuFVec* b, const zuFVec* c,
                                            const zuFVec* d) {
    return EfctLanesPointsThrough(mv, lanes(*a), lanes(*b), lanes(*c), lanes(*d));
}

// Lanes k..k+3 of the eight points a then b.
template <int K>
[[gnu::always_inline]] inline Points4 shifted(const Points4& a, const Points4& b) {
    return Points4{__builtin_shufflevector(a.x, b.x, K, K + 1, K + 2, K + 3),
                   __builtin_shufflevector(a.y, b.y, K, K + 1, K + 2, K + 3),
                   __builtin_shufflevector(a.z, b.z, K, K + 1, K + 2, K + 3)};
}

// The corner side of four edges: guard results (-1 outside) through the
// guard matrix G, and projections through zu_gte's matrix S.
struct Corners4 {
    EfctI4 out;
    EfctF4 q;
    EfctI4 xy, z;   // the XYZ words' X | Y << 16 and Z
};
[[gnu::always_inline]] inline Corners4 corners4(const zuMat& G, const zuMat& S, const Points4& p) {
    const EfctLanesProjected4 r = EfctLanesGuardProject4(G, S, p);
    return Corners4{~r.inside, r.q, r.xy, r.z};
}

// A bolt's positions in the order its edges read them: node 0 twice, every
// node, then the last node for ever. Edge j (at node j) reads entries j
// (before), j + 1 (its own) and j + 2 (after): the ends take themselves as
// their missing neighbour.
struct EdgeSequence {
    const EfctThunderNode* node;
    bool started = false;
    bool ended = false;   // the last node was passed: `nodes` is the count
    int nodes = 1;
    // The next four, in order.
    Points4 View4(const zuMat& mv) {
        const zuFVec* a = Next();
        const zuFVec* b = Next();
        const zuFVec* c = Next();
        return view4(mv, a, b, c, Next());
    }
    const zuFVec* Next() {
        if (!started) {
            started = true;
            return &node->pos;
        }
        const zuFVec* p = &node->pos;
        if (node->next) {
            node = node->next;
            nodes++;
        } else {
            ended = true;
        }
        return p;
    }
};

// The last edge of the group before and the four of this group (slots 3 and
// 4..7), corners minus then plus side by side, so a segment's V0..V3 are
// four neighbours.
struct EdgeSlots {
    alignas(16) u64 xyz[8][2];
    alignas(16) float q[8][2];
    alignas(16) int out[8][2];
    SegmentCorners Segment(int slot) const { return SegmentCorners{xyz[slot], q[slot], out[slot]}; }
    void Store(const Corners4& minus, const Corners4& plus) {
        const EfctI4 lo = __builtin_shufflevector(minus.out, plus.out, 0, 4, 1, 5);
        const EfctI4 hi = __builtin_shufflevector(minus.out, plus.out, 2, 6, 3, 7);
        std::memcpy(out[4], &lo, 16);
        std::memcpy(out[6], &hi, 16);
        const EfctF4 qlo = __builtin_shufflevector(minus.q, plus.q, 0, 4, 1, 5);
        const EfctF4 qhi = __builtin_shufflevector(minus.q, plus.q, 2, 6, 3, 7);
        std::memcpy(q[4], &qlo, 16);
        std::memcpy(q[6], &qhi, 16);
        const EfctI4 m0 = __builtin_shufflevector(minus.xy, minus.z, 0, 4, 1, 5);
        const EfctI4 m1 = __builtin_shufflevector(minus.xy, minus.z, 2, 6, 3, 7);
        const EfctI4 p0 = __builtin_shufflevector(plus.xy, plus.z, 0, 4, 1, 5);
        const EfctI4 p1 = __builtin_shufflevector(plus.xy, plus.z, 2, 6, 3, 7);
        const EfctI4 w[4] = {__builtin_shufflevector(m0, p0, 0, 1, 4, 5), __builtin_shufflevector(m0, p0, 2, 3, 6, 7),
                             __builtin_shufflevector(m1, p1, 0, 1, 4, 5), __builtin_shufflevector(m1, p1, 2, 3, 6, 7)};
        std::memcpy(xyz[4], w, sizeof w);
    }
    void Carry() {
        std::memcpy(xyz[3], xyz[7], sizeof xyz[3]);
        std::memcpy(q[3], q[7], sizeof q[3]);
        std::memcpy(out[3], out[7], sizeof out[3]);
    }
};

}  // namespace

// Without the libm call where it can be settled:
// the angle in double, within 1e-7 of the true one, bounded on both
// sides by 1e-6 (several float steps of atan2f's own error); angle_step is
// monotone, so when both bounds give one step, that is atan2f's step too.
// Otherwise (a few directions in a thousand), and for zero, infinite or NaN
// parts, atan2f itself decides.
int EfctThunderDirectionStep(float dy, float dx) {
    const double ax = std::fabs(static_cast<double>(dx)), ay = std::fabs(static_cast<double>(dy));
    const double mx = ax > ay ? ax : ay, mn = ax > ay ? ay : ax;
    if (!(ax <= 3.4e38 && ay <= 3.4e38) || !(mx > 0.0)) return angle_step(atan2f(dy, dx));
    constexpr double PI = 3.14159265358979323846, SQRT3 = 1.73205080756887729353;
    double t = mn / mx, a = 0.0;
    // atan(t) = pi/6 + atan((sqrt3 t - 1) / (sqrt3 + t)), the argument then
    // at most tan(pi/12), where the series cut after its 9th power errs by
    // less than the 11th-power term, 5e-8. Its two halves are independent.
    if (t > 0.26794919243112270) {
        t = (SQRT3 * t - 1.0) / (SQRT3 + t);
        a = PI / 6.0;
    }
    const double x2 = t * t, x4 = x2 * x2;
    a += t * ((1.0 - x2 * (1.0 / 3.0)) + x4 * ((1.0 / 5.0 - x2 * (1.0 / 7.0)) + x4 * (1.0 / 9.0)));
    if (ay > ax) a = PI / 2.0 - a;
    if (dx < 0.0f) a = PI - a;
    if (std::signbit(dy)) a = -a;
    constexpr double MARGIN = 1e-6;
    const int lo = angle_step(static_cast<float>(a - MARGIN));
    if (lo == angle_step(static_cast<float>(a + MARGIN))) return lo;
    return angle_step(atan2f(dy, dx));
}

void EfctThunderDirectionSteps(const float* dy, const float* dx, int* step, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const EfctI4 four = direction_steps(EfctLanesLoad<EfctF4>(dy + i), EfctLanesLoad<EfctF4>(dx + i));
        std::memcpy(step + i, &four, sizeof four);
    }
    for (; i < n; i++) step[i] = EfctThunderDirectionStep(dy[i], dx[i]);
}

void EfctThunderWorkRenderMain(EfctGifPacket* efctPacket, EfctThunderWork* root, u_int* rgba, zuFVec* st,
                               int animNums, u_long* texTransTag, int, int texFlg) {
    if (!efctPacket || !root || !rgba) return;
    if (!st) {
        st = const_cast<zuFVec*>(&WHOLE_RECT);
        animNums = 1;
    }
    if (animNums < 1) animNums = 1;
    const zuMat* wv = zuGetWorldViewMatrix();
    zuMat mv;
    if (root->mat)
        sceVu0MulMatrix(mv.m, wv->m, root->mat->m);
    else
        mv = *wv;
    // What every segment shares, set once: the guard matrix and zu_gte.
    zuMat G;
    EfctKernelGuardMatrix(&G, zuGetViewClipMatrix());
    zu_gte = *zuGetViewScreenMatrix();
    const zuMat S = zu_gte;
    const u_int colour = *rgba;
    SegmentTags tags{efctPacket};
    EdgeSlots slots;
    for (EfctThunder* b = root->top; b; b = b->next) {
        const EfctThunderNode* d0 = b->node;
        if (!d0) {
            scePrintf("iya-n1\n");
            continue;
        }
        if (!d0->next) {
            scePrintf("iya-n2   num = %d\n", b->num_v);
            continue;
        }
        // Every edge is offset by half node 1's width.
        const float h = d0->next->pow * 0.5f;
        const u_int first = (b->flg & EFCT_THUNDER_START_FADE) ? colour & 0x00FFFFFFu : colour;
        const u_int last = (b->flg & EFCT_THUNDER_END_FADE) ? colour & 0x00FFFFFFu : colour;
        EdgeSequence seq{d0};
        Points4 before = seq.View4(mv);
        int f = 0;
        // The node count is known once the sequence has passed the last
        // node: by the time edge e is reached when e is past it, and before
        // a segment needs it (the reads run four entries ahead).
        for (int e = 0; !seq.ended || e < seq.nodes; e += 4) {
            const Points4 after = seq.View4(mv);
            const int m = seq.ended ? seq.nodes : e + 8;
            const Points4 self = shifted<1>(before, after), next = shifted<2>(before, after);
            const EfctI4 u = direction_steps(before.y - next.y, before.x - next.x);
            // Built in registers: lane stores read back whole would stall.
            const EfctI4 sinI = (EfctI4)_mm_setr_epi32(zuSinTab(u[0]), zuSinTab(u[1]), zuSinTab(u[2]), zuSinTab(u[3]));
            const EfctI4 cosI = (EfctI4)_mm_setr_epi32(zuCosTab(u[0]), zuCosTab(u[1]), zuCosTab(u[2]), zuCosTab(u[3]));
            const EfctF4 ox = __builtin_convertvector(cosI, EfctF4) / 16384.0f * h;
            const EfctF4 oy = __builtin_convertvector(sinI, EfctF4) / 16384.0f * h;
            slots.Store(corners4(G, S, Points4{self.x - ox, self.y - oy, self.z - 0.0f}),
                        corners4(G, S, Points4{self.x + ox, self.y + oy, self.z + 0.0f}));
            // Segment i joins edges i and i + 1 (slots 3 + k and 4 + k).
            for (int k = 0; k < 4; k++) {
                const int i = e - 1 + k;
                if (i < 0 || i > m - 2) continue;
                if (++f == animNums) f = 0;   // (f + 1) mod animNums without a division
                const u_int c[2] = {i == 0 ? first : colour, i == m - 2 ? last : colour};
                tags.Put(&st[f], slots.Segment(3 + k), c, texTransTag, texFlg);
            }
            slots.Carry();
            before = after;
        }
    }
    tags.Close();
}

void EfctThunderPacketSetMain(EfctGifPacket* efctPacket, zuFVec* st, zuFVec* pos, u_int* rgba, u_long* texTransTag,
                              zuMat* vs, zuMat* vc, int texFlg) {
    zuMat G;
    EfctKernelGuardMatrix(&G, vc);
    zu_gte = *vs;
    u64 xyz[4];
    float q[4];
    int out[4];
    for (int i = 0; i < 4; i++) {
        const Corner c = corner(G, pos[i]);
        xyz[i] = EfctKernelXyz(c.v);
        q[i] = c.v.q;
        out[i] = c.out;
    }
    SegmentTags one{efctPacket};
    one.Put(st, SegmentCorners{xyz, q, out}, rgba, texTransTag, texFlg);
    one.Close();
}
