#include "src/game/efct/scispoly.h"

#include <emmintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/ee/ee_printf.h"
#include "platform/gs/gs_regs.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_spad.h"
#include "zu/libc/zu_libc.h"
#include "zu/scene/zu_scene.h"

namespace {

struct Node {
    zuFVec vertex;
    zuFVec color;
    zuFVec texture;
    zuFVec clip;
    u_int flags;   // the clip flags of clip, kept with it
};

struct NodeArray {
    Node nodes[SCIS_NODE_CAPACITY];
    int n_nodes;
};

struct NodeArraySet {
    NodeArray narray[2];
    NodeArray* inodes;
    NodeArray* onodes;
    int flipflag;
    bool overflow;   // a plane would have written past a work array
};

struct SprWork {
    NodeArraySet nas;
};

struct Plane {
    int xyzflag;     // axis in the low four bits; 0x10: the plane c = -w
    u_int clipmask;  // the plane's bit for both vertices of a pair code
};

// z first, then y, then x.
const Plane planes[6] = {
    {0x12, 0x820}, {0x02, 0x410}, {0x11, 0x208}, {0x01, 0x104}, {0x10, 0x082}, {0x00, 0x041},
};

struct ScisPolyWork {
    SprWork* sprWork;
    bool capacityReported;
    bool bracketReported;
};

ScisPolyWork scisPolyWork;

// The six flags of a clip-space vector against its |w|: bit 0 x > |w|,
// bit 1 x < -|w|, then y and z. The lanes are compared at once and the two
// three-bit masks spread to the even and odd bits.
const u8 spread3[8] = {0x00, 0x01, 0x04, 0x05, 0x10, 0x11, 0x14, 0x15};

[[gnu::always_inline]] inline __m128 Load(const zuFVec& v) { return _mm_load_ps(&v.x); }

[[gnu::always_inline]] inline u_int ClipFlags(__m128 c) {
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 w = _mm_andnot_ps(sign, _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 3, 3)));
    const int above = _mm_movemask_ps(_mm_cmpgt_ps(c, w)) & 7;
    const int below = _mm_movemask_ps(_mm_cmplt_ps(c, _mm_xor_ps(w, sign))) & 7;
    return spread3[above] | static_cast<u_int>(spread3[below]) << 1;
}
[[gnu::always_inline]] inline u_int ClipFlags(const zuFVec& c) { return ClipFlags(Load(c)); }


zuFVec Apply4(const zuMat* m, const zuFVec& p) {
    float r[4];
    for (int i = 0; i < 4; i++) r[i] = p.x * m->m[0][i] + p.y * m->m[1][i] + p.z * m->m[2][i] + p.w * m->m[3][i];
    return zuFVec{r[0], r[1], r[2], r[3]};
}

float Lane(const zuFVec& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// a + t (b - a) in each lane, into r.
[[gnu::always_inline]] inline void Lerp(zuFVec* r, const zuFVec& a, const zuFVec& b, __m128 t) {
    const __m128 va = Load(a);
    _mm_store_ps(&r->x, _mm_add_ps(va, _mm_mul_ps(t, _mm_sub_ps(Load(b), va))));
}

void InitNodeArraySet(NodeArraySet* p) {
    p->inodes = &p->narray[0];
    p->onodes = &p->narray[1];
    p->narray[0].n_nodes = 0;
    p->narray[1].n_nodes = 0;
    p->flipflag = 0;
    p->overflow = false;
}

void FlipNodeArray(NodeArraySet* p) {
    p->flipflag ^= 1;
    p->inodes = &p->narray[p->flipflag];
    p->onodes = &p->narray[p->flipflag ^ 1];
    p->onodes->n_nodes = 0;
}

// The input nodes with the clip positions and flags already taken.
void SetScisNodes(NodeArraySet* p, const ScisNode* nodes, int n_nodes, const zuFVec* clip, const u_int* flags) {
    for (int i = 0; i < n_nodes; i++) {
        Node& d = p->inodes->nodes[i];
        d.vertex = nodes[i].vertex;
        d.color = nodes[i].color;
        d.texture = nodes[i].texture;
        d.clip = clip[i];
        d.flags = flags[i];
    }
    p->inodes->n_nodes = n_nodes;
}

// The pair code of an edge: b's flags in bits 0-5, a's in bits 6-11.
u_int Clip(const Node* a, const Node* b) { return a->flags << 6 | b->flags; }

[[gnu::always_inline]] inline void InterpNode(Node* result, const Node* inside, const Node* outside, float sign,
                                              int xyzflag) {
    const int axis = xyzflag & 0xF;
    const float dIn = std::fabs(Lane(inside->clip, axis) - sign * inside->clip.w);
    const float dOut = std::fabs(Lane(outside->clip, axis) - sign * outside->clip.w);
    const float sum = dIn + dOut;
    // Both ends on the plane: the inside end itself.
    const __m128 t = _mm_set1_ps(sum > 0.0f ? dIn / sum : 0.0f);
    Lerp(&result->vertex, inside->vertex, outside->vertex, t);
    Lerp(&result->color, inside->color, outside->color, t);
    Lerp(&result->texture, inside->texture, outside->texture, t);
    Lerp(&result->clip, inside->clip, outside->clip, t);
    result->flags = ClipFlags(result->clip);
}

float PlaneSign(const Plane& pl) { return (pl.xyzflag & 0x10) ? -1.0f : 1.0f; }

// The output of one plane's pass, kept in locals: a full array (which a
// non-convex polygon can cause) takes nothing more and marks the set.
struct PassOut {
    Node* nodes;
    int n;
    bool full;
    u_int any;   // the flags of the nodes written, together

    [[gnu::always_inline]] Node* Next() {
        if (n >= SCIS_NODE_CAPACITY) {
            full = true;
            return nullptr;
        }
        return &nodes[n++];
    }
    [[gnu::always_inline]] void Copy(const Node* src) {
        if (Node* d = Next()) {
            *d = *src;
            any |= src->flags;
        }
    }
    [[gnu::always_inline]] void Cut(const Node* inside, const Node* outside, float sign, int xyzflag) {
        if (Node* d = Next()) {
            InterpNode(d, inside, outside, sign, xyzflag);
            any |= d->flags;
        }
    }
};

// One edge against one plane: a polygon edge gives its start when inside
// and the cut when it crosses; a segment gives what of it is inside.
[[gnu::always_inline]] inline void ScissorEdge(PassOut& o, const Node* curr, const Node* next, const Plane& pl,
                                               float sign, bool segment) {
    const u_int code = Clip(curr, next) & pl.clipmask;
    if (code == 0) {
        o.Copy(curr);
        if (segment) o.Copy(next);
    } else if (code & 0x3F) {
        if (!(code & 0xFC0)) {
            o.Copy(curr);
            o.Cut(curr, next, sign, pl.xyzflag);
        }
    } else {
        o.Cut(next, curr, sign, pl.xyzflag);
        if (segment) o.Copy(next);
    }
}

// Every plane some node passes, in order; a plane no node passes would copy
// the array as it is, so it is skipped. Polygons take each edge to the next
// node (the last to the first), segments each pair.
void Scissor(NodeArraySet* p, bool segment) {
    u_int any = 0;
    for (int j = 0; j < p->inodes->n_nodes; j++) any |= p->inodes->nodes[j].flags;
    for (const Plane& pl : planes) {
        if (!(any & pl.clipmask)) continue;
        const Node* in = p->inodes->nodes;
        const int n = p->inodes->n_nodes;
        PassOut o{p->onodes->nodes, 0, false, 0};
        const float sign = PlaneSign(pl);
        if (segment) {
            for (int j = 0; j + 1 < n; j += 2) ScissorEdge(o, &in[j], &in[j + 1], pl, sign, true);
        } else {
            for (int j = 0; j < n; j++) ScissorEdge(o, &in[j], &in[j + 1 < n ? j + 1 : 0], pl, sign, false);
        }
        p->onodes->n_nodes = o.n;
        p->overflow |= o.full;
        FlipNodeArray(p);
        any = o.any;
    }
}

void ScissorPoly(NodeArraySet* p) { Scissor(p, false); }
void ScissorLine(NodeArraySet* p) { Scissor(p, true); }

// Up to four points' x, y and z, a point a lane (missing points 0).
struct Points4 {
    __m128 x, y, z;
};
// Rows' x, y and z (n of them, up to four), a row a lane.
[[gnu::always_inline]] inline Points4 Rows(const __m128* rows, int n) {
    __m128 v[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; i++) v[i] = i < n ? rows[i] : _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
    return Points4{v[0], v[1], v[2]};
}
template <class N>
[[gnu::always_inline]] inline Points4 Gather(const N* nodes, int n) {
    __m128 v[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; i++) v[i] = i < n ? Load(nodes[i].vertex) : _mm_setzero_ps();
    return Rows(v, 4);
}

// Lane J of a row in all four lanes.
template <int J>
[[gnu::always_inline]] inline __m128 Broadcast(__m128 row) {
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(row), _MM_SHUFFLE(J, J, J, J)));
}
template <int J>
[[gnu::always_inline]] inline __m128 Column(const __m128* r, const Points4& p) {
    const __m128 xy = _mm_add_ps(_mm_mul_ps(p.x, Broadcast<J>(r[0])), _mm_mul_ps(p.y, Broadcast<J>(r[1])));
    return _mm_add_ps(_mm_add_ps(xy, _mm_mul_ps(p.z, Broadcast<J>(r[2]))), Broadcast<J>(r[3]));
}
// The points through m (w taken as 1): out[j] holds component j of each
// point, summed in the order the scalar form takes.
[[gnu::always_inline]] inline void Transform4(const zuMat& m, const Points4& p, __m128* out) {
    const __m128 r[4] = {_mm_load_ps(m.m[0]), _mm_load_ps(m.m[1]), _mm_load_ps(m.m[2]), _mm_load_ps(m.m[3])};
    out[0] = Column<0>(r, p);
    out[1] = Column<1>(r, p);
    out[2] = Column<2>(r, p);
    out[3] = Column<3>(r, p);
}

// The first n lanes of clip coordinates c (a vertex a lane) beyond a plane:
// x, y or z past |w|.
[[gnu::always_inline]] inline int BeyondLanes(const __m128* c, int n) {
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 w = _mm_andnot_ps(sign, c[3]), below = _mm_xor_ps(w, sign);
    __m128 out = _mm_setzero_ps();
#pragma GCC unroll 3
    for (int a = 0; a < 3; a++) out = _mm_or_ps(out, _mm_or_ps(_mm_cmpgt_ps(c[a], w), _mm_cmplt_ps(c[a], below)));
    return _mm_movemask_ps(out) & ((1 << n) - 1);
}

// Lane J of a vector in all four lanes, J known where it is inlined.
[[gnu::always_inline]] inline __m128 Splat(__m128 v, int j) {
    switch (j) {
    case 0: return Broadcast<0>(v);
    case 1: return Broadcast<1>(v);
    case 2: return Broadcast<2>(v);
    default: return Broadcast<3>(v);
    }
}

// n vertices' ST, RGBAQ and XYZF2 at `at`. The conversions saturate (the
// GIF keeps X and Y to their 16 bits and Z to its field): plain ones give
// what EfctKernelFtoi gives unless one answers 0x80000000, their answer for
// NaN and for any magnitude from 2^31 up, and then each value is converted
// alone.
[[gnu::always_inline]] inline void PutVertexRun(u_int*& at, const __m128* st, const __m128* color, const __m128* xyz,
                                                int n) {
    const __m128i indefinite = _mm_set1_epi32(INT32_MIN);
    __m128i bad = _mm_setzero_si128();
#pragma GCC unroll 8
    for (int i = 0; i < n; i++) {
        bad = _mm_or_si128(bad, _mm_cmpeq_epi32(_mm_cvttps_epi32(color[i]), indefinite));
        bad = _mm_or_si128(bad, _mm_cmpeq_epi32(_mm_cvttps_epi32(xyz[i]), indefinite));
    }
    if (!_mm_movemask_epi8(bad)) {
#pragma GCC unroll 8
        for (int i = 0; i < n; i++, at += 12) {
            _mm_storeu_ps(reinterpret_cast<float*>(at), st[i]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 4), _mm_cvttps_epi32(color[i]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 8), _mm_cvttps_epi32(xyz[i]));
        }
        return;
    }
    for (int i = 0; i < n; i++, at += 12) {
        alignas(16) float words[8];
        _mm_store_ps(words, color[i]);
        _mm_store_ps(words + 4, xyz[i]);
        _mm_storeu_ps(reinterpret_cast<float*>(at), st[i]);
        for (int k = 0; k < 8; k++) at[4 + k] = static_cast<u32>(EfctKernelFtoi(words[k]));
    }
}

// Four points' screen positions through m: xyz holds each point's X, Y, Z
// (times 16 over w, a point a vector), q their reciprocals of w, one divide
// for the four.
[[gnu::always_inline]] inline void ScreenPoints(const zuMat& m, const Points4& p, __m128* xyz, __m128* q) {
    __m128 c[4];
    Transform4(m, p, c);
    *q = _mm_div_ps(_mm_set1_ps(1.0f), c[3]);
    const __m128 sixteen = _mm_set1_ps(16.0f);
    xyz[0] = _mm_mul_ps(_mm_mul_ps(c[0], *q), sixteen);
    xyz[1] = _mm_mul_ps(_mm_mul_ps(c[1], *q), sixteen);
    xyz[2] = _mm_mul_ps(_mm_mul_ps(c[2], *q), sixteen);
    xyz[3] = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(xyz[0], xyz[1], xyz[2], xyz[3]);
}

// ST, RGBAQ and XYZF2 of up to four vertices (their positions p, a vertex
// a lane), written at `at`.
template <class N>
[[gnu::always_inline]] inline void PutVertices(u_int*& at, const N* nodes, int n, const Points4& p, const zuMat& m) {
    __m128 xyz[4], q, st[4], color[4];
    ScreenPoints(m, p, xyz, &q);
#pragma GCC unroll 4
    for (int i = 0; i < 4; i++) {
        if (i >= n) break;
        st[i] = _mm_mul_ps(Load(nodes[i].texture), Splat(q, i));
        color[i] = Load(nodes[i].color);
    }
    PutVertexRun(at, st, color, xyz, n);
}

// Room for the tags and n vertices, reserved whole, and the tags written:
// the CNT tag left open for the next tag to count, as a tag opened through
// the packet calls would be. The vertices' place; null when it does not fit.
[[gnu::always_inline]] inline u_int* OpenBlock(sceVif1Packet* pk, int n, u_long128 giftag) {
    sceVif1PkTerminate(pk);
    u_int* at = EfctKernelReserve(pk, 2 + 3 * n);
    if (!at) return nullptr;
    pk->pDmaTag = reinterpret_cast<u_long128*>(at);
    pk->pVifCode = nullptr;
    pk->pGifTag = nullptr;
    EfctKernelPutWords(at, 0x10000000u, 0, VIF_CODE_NOP, VifCodeDirect(static_cast<u_int>(1 + 3 * n)));
    EfctKernelPutU64s(at, (static_cast<u_long>(giftag) & ~u_long{0x7FFF}) | (static_cast<u_long>(n) & 0x7FFF),
                      static_cast<u_long>(giftag >> 64));
    return at;
}

// The tags and the vertices of nodes (ScisNode or Node) in order.
template <class N>
void WritePacket(sceVif1Packet* pk, const N* nodes, int n_nodes, const zuMat* sm, u_long128 giftag) {
    const int n = n_nodes > 0 ? n_nodes : 0;
    u_int* at = OpenBlock(pk, n, giftag);
    if (!at) return;
    for (int i = 0; i < n; i += 4) {
        const int k = n - i < 4 ? n - i : 4;
        PutVertices(at, nodes + i, k, Gather(nodes + i, k), *sm);
    }
}

// The work area for a clipped call of n_nodes inputs; null, reported once,
// when the call is outside the bracket or over capacity.
NodeArraySet* ClippedWork(int n_nodes, int most, const char* who) {
    if (!scisPolyWork.sprWork) {
        if (!scisPolyWork.bracketReported) {
            scisPolyWork.bracketReported = true;
            scePrintf("%s: clipped call without its work area, nothing drawn\n", who);
        }
        return nullptr;
    }
    if (n_nodes > most) {
        if (!scisPolyWork.capacityReported) {
            scisPolyWork.capacityReported = true;
            scePrintf("%s: %d nodes, more than the %d that clip, nothing drawn\n", who, n_nodes, most);
        }
        return nullptr;
    }
    return &scisPolyWork.sprWork->nas;
}

bool OverflowRefused(const NodeArraySet* p, const char* who) {
    if (!p->overflow) return false;
    if (!scisPolyWork.capacityReported) {
        scisPolyWork.capacityReported = true;
        scePrintf("%s: clipping passed %d nodes, nothing drawn\n", who, SCIS_NODE_CAPACITY);
    }
    return true;
}

// Where mask is set, a; elsewhere b.
[[gnu::always_inline]] inline __m128 Select(__m128 mask, __m128 a, __m128 b) {
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// Lane j holds lane j + 1 of v, the last lane of the polygon the first.
template <int N>
[[gnu::always_inline]] inline __m128 NextLane(__m128 v) {
    if constexpr (N == 3) return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 2, 1));
    else return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 3, 2, 1));
}

// a + t (b - a) in each lane.
[[gnu::always_inline]] inline __m128 LerpLanes(__m128 a, __m128 b, __m128 t) {
    return _mm_add_ps(a, _mm_mul_ps(t, _mm_sub_ps(b, a)));
}

// Each edge's cut of a value held a vertex a lane: from the edge's inside
// end toward its outside end (out: the lanes whose vertex is outside), the
// ends swapped by their bits.
template <int N>
[[gnu::always_inline]] inline __m128 CutLanes(__m128 out, __m128 v, __m128 t) {
    const __m128 next = NextLane<N>(v);
    const __m128 swap = _mm_and_ps(_mm_xor_ps(v, next), out);
    return LerpLanes(_mm_xor_ps(v, swap), _mm_xor_ps(next, swap), t);
}

// The vertices of a triangle or quad wholly inside, written as given.
template <int N>
[[gnu::always_inline]] inline void WriteInside(sceVif1Packet* pk, const ScisNode* nodes, const Points4& p,
                                               const zuMat& sm, u_long128 giftag) {
    u_int* at = OpenBlock(pk, N, giftag);
    if (at) PutVertices(at, nodes, N, p, sm);
}

// A triangle or quad (clip coordinates c, a vertex a lane) that crosses one
// plane: the plane's tests and each edge's t in lanes, lane j for the edge
// from vertex j to the next, and the vertices written in the order the
// pass gives them. False, with nothing written, for the general path: two
// planes or more, or a cut beyond a later plane. Kept out of line so that
// the inside case stays small.
template <int N>
[[gnu::noinline]] bool CrossOnePlane(sceVif1Packet* pk, const ScisNode* nodes, const __m128* c, const zuMat& sm,
                                     u_long128 giftag) {
    constexpr u_int ALL = (1u << N) - 1;
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 w = _mm_andnot_ps(sign, c[3]), below = _mm_xor_ps(w, sign);
    // The planes in the order they are taken: z, y, x, -w then +w.
    u_int m = 0;
    int k = -1;
    __m128 out = _mm_setzero_ps();
#pragma GCC unroll 6
    for (int i = 0; i < 6; i++) {
        const __m128 axis = c[2 - i / 2];
        const __m128 beyond = (i & 1) ? _mm_cmpgt_ps(axis, w) : _mm_cmplt_ps(axis, below);
        const u_int lanes = static_cast<u_int>(_mm_movemask_ps(beyond)) & ALL;
        if (!lanes) continue;
        if (k >= 0) return false;
        m = lanes;
        k = i;
        out = beyond;
    }
    // Wholly beyond: the pass leaves no node, and nothing is written.
    if (m == ALL) return true;
    // Edge j runs from lane j to the next; cuts: the edges that cross.
    const u_int cuts = m ^ ((m >> 1 | m << (N - 1)) & ALL);
    const __m128 ca = c[2 - k / 2];
    const __m128 d = _mm_andnot_ps(sign, (k & 1) ? _mm_sub_ps(ca, c[3]) : _mm_add_ps(ca, c[3]));
    const __m128 dNext = NextLane<N>(d);
    const __m128 sum = _mm_add_ps(d, dNext);
    // A cut starts from the inside end; both ends on the plane give that end.
    const __m128 t = _mm_and_ps(_mm_cmpgt_ps(sum, _mm_setzero_ps()), _mm_div_ps(Select(out, dNext, d), sum));
    // A cut beyond a plane taken after this one (its clip coordinates
    // interpolated as the position's) goes the general way.
    if (k < 5) {
        const __m128 cw = _mm_andnot_ps(sign, CutLanes<N>(out, c[3], t)), cBelow = _mm_xor_ps(cw, sign);
        const __m128 cx = CutLanes<N>(out, c[0], t);
        __m128 later = _mm_cmpgt_ps(cx, cw);
        if (k < 4) later = _mm_or_ps(later, _mm_cmplt_ps(cx, cBelow));
        if (k < 3) {
            const __m128 cy = CutLanes<N>(out, c[1], t);
            later = _mm_or_ps(later, _mm_cmpgt_ps(cy, cw));
            if (k < 2) later = _mm_or_ps(later, _mm_cmplt_ps(cy, cBelow));
            if (k < 1) later = _mm_or_ps(later, _mm_cmpgt_ps(CutLanes<N>(out, c[2], t), cw));
        }
        if (static_cast<u_int>(_mm_movemask_ps(later)) & cuts) return false;
    }
    // The vertices in the order the pass gives them, the cuts' position,
    // texture coordinates and colour interpolated from the inside end.
    __m128 pos[2 * N], texture[2 * N], color[2 * N];
    int count = 0;
#pragma GCC unroll 4
    for (int j = 0; j < N; j++) {
        const ScisNode& curr = nodes[j];
        if (!(m >> j & 1)) {
            pos[count] = Load(curr.vertex);
            texture[count] = Load(curr.texture);
            color[count++] = Load(curr.color);
        }
        if (cuts >> j & 1) {
            const ScisNode& nxt = nodes[j + 1 < N ? j + 1 : 0];
            const ScisNode& in = (m >> j & 1) ? nxt : curr;
            const ScisNode& away = (m >> j & 1) ? curr : nxt;
            const __m128 tj = Splat(t, j);
            pos[count] = LerpLanes(Load(in.vertex), Load(away.vertex), tj);
            texture[count] = LerpLanes(Load(in.texture), Load(away.texture), tj);
            color[count++] = LerpLanes(Load(in.color), Load(away.color), tj);
        }
    }
    // Their screen positions, four at a time.
    __m128 st[8], xyz[8];
    for (int g = 0; g < count; g += 4) {
        const int n = count - g < 4 ? count - g : 4;
        __m128 q;
        ScreenPoints(sm, Rows(pos + g, n), xyz + g, &q);
#pragma GCC unroll 4
        for (int i = 0; i < n; i++) st[g + i] = _mm_mul_ps(texture[g + i], Splat(q, i));
    }
    u_int* at = OpenBlock(pk, count, giftag);
    if (at) PutVertexRun(at, st, color, xyz, count);
    return true;
}

// A clipped triangle or quad, a vertex a lane, when it lies inside or
// crosses one plane only, the common cases, without node arrays. The values
// are those of the node passes, operation for operation. False, with
// nothing written, for the general path.
template <int N>
[[gnu::always_inline]] inline bool PolyInLanes(sceVif1Packet* pk, const ScisNode* nodes, const zuMat& cm,
                                               const zuMat& sm, u_long128 giftag) {
    const Points4 p = Gather(nodes, N);
    __m128 c[4];
    Transform4(cm, p, c);
    if (BeyondLanes(c, N)) return CrossOnePlane<N>(pk, nodes, c, sm, giftag);
    WriteInside<N>(pk, nodes, p, sm, giftag);
    return true;
}

// The clipped path: the nodes scissored into the work area, then written
// when at least `fewest` remain.
void MakePacket1(sceVif1Packet* pk, const ScisNode* nodes, int n_nodes, const zuMat* cm, const zuMat* sm,
                 u_long128 giftag, bool poly) {
    const char* who = poly ? "ScisPolyMakePacket" : "ScisLineMakePacket";
    NodeArraySet* p = ClippedWork(n_nodes, poly ? SCIS_POLY_MAX_NODES : SCIS_LINE_MAX_NODES, who);
    if (!p) return;
    InitNodeArraySet(p);
    // An unpaired last node is no segment.
    if (!poly && n_nodes > 0) n_nodes &= ~1;
    // Each node transformed once, for the test below and the clipping.
    if (n_nodes < 0) n_nodes = 0;
    static_assert(SCIS_POLY_MAX_NODES <= SCIS_LINE_MAX_NODES);
    // Rounded up to whole groups of four, which are stored whole.
    zuFVec clip[(SCIS_LINE_MAX_NODES + 3) & ~3];
    u_int flags[SCIS_LINE_MAX_NODES];
    // Four nodes at a time.
    int beyond = 0;
    for (int i = 0; i < n_nodes; i += 4) {
        const int k = n_nodes - i < 4 ? n_nodes - i : 4;
        __m128 c[4];
        Transform4(*cm, Gather(nodes + i, k), c);
        beyond |= BeyondLanes(c, k);
        _MM_TRANSPOSE4_PS(c[0], c[1], c[2], c[3]);
#pragma GCC unroll 4
        for (int j = 0; j < 4; j++) _mm_store_ps(&clip[i + j].x, c[j]);
    }
    // Wholly inside, clipping gives the input back: written as it is.
    const int fewest = poly ? 3 : 2;
    if (n_nodes >= fewest && !beyond) {
        WritePacket(pk, nodes, n_nodes, sm, giftag);
        return;
    }
    for (int i = 0; i < n_nodes; i++) flags[i] = ClipFlags(clip[i]);
    SetScisNodes(p, nodes, n_nodes, clip, flags);
    (poly ? ScissorPoly : ScissorLine)(p);
    const int count = p->inodes->n_nodes;
    if (OverflowRefused(p, who) || count < fewest) return;
    if (!poly && (count & 1)) zuFontPrintf("ouch: %d\n", count);
    WritePacket(pk, p->inodes->nodes, count, sm, giftag);
}

void ScisPolyMakePacket0(sceVif1Packet* pk, const ScisNode* nodes, int n_nodes, const zuMat*, const zuMat* sm,
                         u_long128 giftag) {
    WritePacket(pk, nodes, n_nodes, sm, giftag);
}

void ScisPolyMakePacket1(sceVif1Packet* pk, const ScisNode* nodes, int n_nodes, const zuMat* cm, const zuMat* sm,
                         u_long128 giftag) {
    // Within the bracket, triangles and quads mostly need no node arrays.
    if (scisPolyWork.sprWork) {
        if (n_nodes == 4 && PolyInLanes<4>(pk, nodes, *cm, *sm, giftag)) return;
        if (n_nodes == 3 && PolyInLanes<3>(pk, nodes, *cm, *sm, giftag)) return;
    }
    MakePacket1(pk, nodes, n_nodes, cm, sm, giftag, true);
}

void ScisLineMakePacket0(sceVif1Packet* pk, const ScisNode* nodes, int n_nodes, const zuMat*, const zuMat* sm,
                         u_long128 giftag) {
    WritePacket(pk, nodes, n_nodes, sm, giftag);
}

void ScisLineMakePacket1(sceVif1Packet* pk, const ScisNode* nodes, int n_nodes, const zuMat* cm, const zuMat* sm,
                         u_long128 giftag) {
    MakePacket1(pk, nodes, n_nodes, cm, sm, giftag, false);
}

// NLOOP filled on closing, EOP, PRE with the primitive, PACKED, three
// registers: ST, RGBAQ, XYZF2.
u_long128 GifTag(u_long prim) {
    const u_long lo = u_long{1} << 15 | u_long{1} << 46 | (prim & 0x7FF) << 47 | u_long{3} << 60;
    return PkGifTag(lo, 0x412);
}

}  // namespace

void ScisPolyInit() { scisPolyWork = ScisPolyWork{}; }
void ScisPolyQuit() { ScisPolyInit(); }

void* ScisPolySPRWorkPushEfctSPad() {
    scisPolyWork.sprWork = static_cast<SprWork*>(EfctPushSPad(static_cast<int>(sizeof(SprWork))));
    return scisPolyWork.sprWork;
}

void ScisPolySPRWorkPopEfctSPad() {
    EfctPopSPad();
    scisPolyWork.sprWork = nullptr;
}

u_int ScisPolyClip(const zuFVec* pos, int n, const zuMat* cm, const zuMat* gm) {
    u_int orCode = 0, andCode = 0xFFF;
    for (int i = 0; i < n; i++) {
        const u_int code = ClipFlags(Apply4(cm, pos[i])) << 6 | ClipFlags(Apply4(gm, pos[i]));
        orCode |= code;
        andCode &= code;
    }
    return andCode << 12 | (orCode & 0xFFF);
}

void ScisPolyMakePacket(sceVif1Packet* pk, const ScisNode* nodes, int n_nodes, const zuMat* cm, const zuMat* sm,
                        u_long prmode, int flag) {
    const u_long128 giftag = GifTag(prmode | GS_PRIM_TRIFAN);
    (flag ? ScisPolyMakePacket1 : ScisPolyMakePacket0)(pk, nodes, n_nodes, cm, sm, giftag);
}

void ScisLineMakePacket(sceVif1Packet* pk, const ScisNode* nodes, int n_nodes, const zuMat* cm, const zuMat* sm,
                        u_long prmode, int flag) {
    const u_long128 giftag = GifTag(prmode | GS_PRIM_LINE);
    (flag ? ScisLineMakePacket1 : ScisLineMakePacket0)(pk, nodes, n_nodes, cm, sm, giftag);
}

zuFMatrixP ScisPolyVcm() { return zuGetViewDrawMatrix(); }
zuFMatrixP ScisPolyVgm() { return zuGetViewGsMatrix(); }
