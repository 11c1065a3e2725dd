#include "src/game/efct/efct_basic_thunder_render.h"

#include <emmintrin.h>

#include <bit>
#include <cmath>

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

// p (w taken as 1) through the rows of a matrix, w 1.
zuFVec apply(const EfctLanesRows& m, const zuFVec& p) {
    const EfctF4 v = EfctLanesApply(m, EfctLanesLoad<EfctF4>(&p.x));
    return zuFVec{v[0], v[1], v[2], 1.0f};
}

// The table step (4096 a turn, a quarter turn added) of a screen angle phi.
int angle_step(float phi) { return EfctKernelFtoi((phi + HALF_PI) * INV_PI * 2048.0f); }

// The band's half offset across a screen direction of table step u.
zuFVec side_offset(int u, float width) {
    const float h = width * 0.5f;
    return zuFVec{static_cast<float>(zuCos(u)) / 16384.0f * h, static_cast<float>(zuSin(u)) / 16384.0f * h, 0.0f,
                  0.0f};
}

EfctF4 lanes(const zuFVec& p) { return EfctLanesLoad<EfctF4>(&p.x); }

// A band corner as the segment writes it: its guard result and projection
// (through zu_gte, which holds the view-screen matrix).
struct Corner {
    bool out;
    EfctKernelVertex v;
};
Corner corner(const zuMat& G, const zuFVec& p) { return Corner{EfctKernelOutside(&G, &p), EfctKernelProject(p)}; }

// The two corners p - o and p + o of a band edge (w taken as 1), as corner()
// makes them, in lanes: the guard rows `g`, zu_gte's rows `s`, one division.
[[gnu::always_inline]] inline void edge_corners(const EfctLanesRows& g, const EfctLanesRows& s, EfctF4 p, EfctF4 o,
                                                Corner* minusCorner, Corner* plusCorner) {
    const EfctF4 a = p - o, b = p + o;
    minusCorner->out = EfctLanesOutside(g, a);
    plusCorner->out = EfctLanesOutside(g, b);
    EfctLanesProject2(s, a, b, &minusCorner->v, &plusCorner->v);
}

// Segments per GIF tag: eight of at most 15 writes, with the tag's two
// quadwords, fit the room a scratchpad half has left once a close has not
// moved it (under half full), so a tag never straddles a move.
constexpr int SEGMENTS_PER_TAG = 8;

// One segment's A+D writes, straight at the packet's cursor behind one room
// check: TEX0 and CLAMP when textured, PRIM, then per corner RGBAQ, ST and
// the position (XYZ3 once this corner or one of the two before it in the
// segment is outside).
void write_segment(EfctGifPacket* efctPacket, const zuFVec* st, const Corner* c, const u_int* rgba,
                   const u_long* texTransTag, int texFlg) {
    const bool textured = texFlg == 1 && texTransTag;
    u_int* at = EfctKernelReserve(&efctPacket->packet, (textured ? 2 : 0) + 13);
    if (!at) return;
    if (textured) {
        EfctKernelPutU64s(at, texTransTag[0], GS_TEX0_1);
        EfctKernelPutU64s(at, 5, GS_CLAMP_1);
    }
    EfctKernelPutU64s(at, 0x4Cu | (textured ? 1u : 0u) << 4, GS_PRIM);
    // The corners: near S and T from the first, far from the second; the
    // four corners' RGBAQ and ST quadwords made in lanes.
    const __m128 q = _mm_setr_ps(c[0].v.q, c[1].v.q, c[2].v.q, c[3].v.q);
    const __m128 s = _mm_mul_ps(_mm_setr_ps(st->x, st->z, st->x, st->z), q);
    const __m128 t = _mm_mul_ps(_mm_setr_ps(st->y, st->y, st->w, st->w), q);
    const __m128i colour = _mm_setr_epi32(static_cast<int>(rgba[0]), 0, static_cast<int>(rgba[1]), 0);
    const __m128i qi = _mm_castps_si128(q);
    const __m128i rgbaq[2] = {_mm_unpacklo_epi32(_mm_shuffle_epi32(colour, _MM_SHUFFLE(0, 0, 0, 0)), qi),
                              _mm_unpackhi_epi32(_mm_shuffle_epi32(colour, _MM_SHUFFLE(2, 2, 2, 2)), qi)};
    const __m128i sts[2] = {_mm_castps_si128(_mm_unpacklo_ps(s, t)), _mm_castps_si128(_mm_unpackhi_ps(s, t))};
    const __m128i regRgbaq = _mm_set1_epi64x(GS_RGBAQ), regSt = _mm_set1_epi64x(GS_ST);
    // XYZ3 once this corner or one of the two before it in the segment is
    // outside.
    const bool hide[4] = {c[0].out, c[0].out || c[1].out, c[0].out || c[1].out || c[2].out,
                          c[1].out || c[2].out || c[3].out};
    for (int i = 0; i < 4; i++) {
        const __m128i pairRgbaq = rgbaq[i >> 1], pairSt = sts[i >> 1];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), (i & 1) ? _mm_unpackhi_epi64(pairRgbaq, regRgbaq)
                                                                  : _mm_unpacklo_epi64(pairRgbaq, regRgbaq));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 4),
                         (i & 1) ? _mm_unpackhi_epi64(pairSt, regSt) : _mm_unpacklo_epi64(pairSt, regSt));
        at += 8;
        EfctKernelPutU64s(at, EfctKernelXyz(c[i].v), hide[i] ? GS_XYZ3 : GS_XYZ2);
    }
}

// The segments of a draw, gathered into GIF tags of SEGMENTS_PER_TAG.
struct SegmentTags {
    EfctGifPacket* pk;
    int inTag = 0;
    void Put(const zuFVec* st, const Corner* c, const u_int* rgba, const u_long* texTransTag, int texFlg) {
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
    const EfctLanesRows guardRows = EfctLanesRowsOf(G), screenRows = EfctLanesRowsOf(zu_gte);
    const EfctLanesRows mvRows = EfctLanesRowsOf(mv);
    const u_int colour = *rgba;
    const u_int alpha = colour >> 24;
    SegmentTags tags{efctPacket};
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
        zuFVec t = apply(mvRows, d0->pos);
        zuFVec k = apply(mvRows, d0->next->pos);
        const float W = d0->next->pow;
        const int theta0 = EfctThunderDirectionStep(t.y - k.y, t.x - k.x);
        int f = 0;
        // A segment's start edge is the previous one's end edge: its
        // corners are projected once.
        Corner v[4];
        u_int c[2];
        bool first = true;
        for (const EfctThunderNode* di = d0; di->next; di = di->next) {
            const EfctThunderNode* d1 = di->next;
            if (++f == animNums) f = 0;   // (f + 1) mod animNums without a division
            zuFVec n;
            u_int a;
            if (d1->next) {
                n = apply(mvRows, d1->next->pos);
                a = alpha;
            } else {
                n = k;
                a = (b->flg & EFCT_THUNDER_END_FADE) ? 0u : alpha;
            }
            const int theta = EfctThunderDirectionStep(t.y - n.y, t.x - n.x);
            // t was node i (mv applied) and k is node i + 1.
            const zuFVec P0 = t;
            t = k;
            if (first) {
                edge_corners(guardRows, screenRows, lanes(P0), lanes(side_offset(theta0, W)), &v[0], &v[1]);
                c[0] = (b->flg & EFCT_THUNDER_START_FADE) ? colour & 0x00FFFFFFu : colour;
                first = false;
            } else {
                v[0] = v[2];
                v[1] = v[3];
                c[0] = c[1];
            }
            edge_corners(guardRows, screenRows, lanes(k), lanes(side_offset(theta, W)), &v[2], &v[3]);
            c[1] = (colour & 0x00FFFFFFu) | a << 24;
            tags.Put(&st[f], v, c, texTransTag, texFlg);
            k = n;
        }
    }
    tags.Close();
}

void EfctThunderPacketSetMain(EfctGifPacket* efctPacket, zuFVec* st, zuFVec* pos, u_int* rgba, u_long* texTransTag,
                              zuMat* vs, zuMat* vc, int texFlg) {
    zuMat G;
    EfctKernelGuardMatrix(&G, vc);
    zu_gte = *vs;
    Corner c[4];
    for (int i = 0; i < 4; i++) c[i] = corner(G, pos[i]);
    SegmentTags one{efctPacket};
    one.Put(st, c, rgba, texTransTag, texFlg);
    one.Close();
}
