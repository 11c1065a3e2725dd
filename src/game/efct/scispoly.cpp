#include "src/game/efct/scispoly.h"

#include <bit>
#include <cmath>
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

// The six flags of a clip-space vector against its |w|.
[[gnu::always_inline]] inline u_int ClipFlags(const zuFVec& c) {
    const float w = std::fabs(c.w);
    return (c.x > w ? 0x01u : 0u) | (c.x < -w ? 0x02u : 0u) | (c.y > w ? 0x04u : 0u) | (c.y < -w ? 0x08u : 0u) |
           (c.z > w ? 0x10u : 0u) | (c.z < -w ? 0x20u : 0u);
}

zuFVec Apply4(const zuMat* m, const zuFVec& p) {
    float r[4];
    for (int i = 0; i < 4; i++) r[i] = p.x * m->m[0][i] + p.y * m->m[1][i] + p.z * m->m[2][i] + p.w * m->m[3][i];
    return zuFVec{r[0], r[1], r[2], r[3]};
}

float Lane(const zuFVec& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

[[gnu::always_inline]] inline zuFVec Lerp(const zuFVec& a, const zuFVec& b, float t) {
    return zuFVec{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.w + t * (b.w - a.w)};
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

void InterpNode(Node* result, const Node* inside, const Node* outside, float sign, int xyzflag) {
    const int axis = xyzflag & 0xF;
    const float dIn = std::fabs(Lane(inside->clip, axis) - sign * inside->clip.w);
    const float dOut = std::fabs(Lane(outside->clip, axis) - sign * outside->clip.w);
    const float sum = dIn + dOut;
    // Both ends on the plane: the inside end itself.
    const float t = sum > 0.0f ? dIn / sum : 0.0f;
    result->vertex = Lerp(inside->vertex, outside->vertex, t);
    result->color = Lerp(inside->color, outside->color, t);
    result->texture = Lerp(inside->texture, outside->texture, t);
    result->clip = Lerp(inside->clip, outside->clip, t);
    result->flags = ClipFlags(result->clip);
}

// The next free node of onodes; null (and the set marked) when the array is
// full, which a non-convex polygon can cause.
Node* Append(NodeArraySet* p) {
    NodeArray* o = p->onodes;
    if (o->n_nodes >= SCIS_NODE_CAPACITY) {
        p->overflow = true;
        return nullptr;
    }
    return &o->nodes[o->n_nodes++];
}

void AppendCopy(NodeArraySet* p, const Node* n) {
    if (Node* d = Append(p)) *d = *n;
}

void AppendCut(NodeArraySet* p, const Node* inside, const Node* outside, float sign, int xyzflag) {
    if (Node* d = Append(p)) InterpNode(d, inside, outside, sign, xyzflag);
}

float PlaneSign(const Plane& pl) { return (pl.xyzflag & 0x10) ? -1.0f : 1.0f; }

// One edge against one plane: a polygon edge gives its start when inside
// and the cut when it crosses; a segment gives what of it is inside.
void ScissorEdge(NodeArraySet* p, const Node* curr, const Node* next, const Plane& pl, bool segment) {
    const float sign = PlaneSign(pl);
    const u_int code = Clip(curr, next) & pl.clipmask;
    if (code == 0) {
        AppendCopy(p, curr);
        if (segment) AppendCopy(p, next);
    } else if (code & 0x3F) {
        if (!(code & 0xFC0)) {
            AppendCopy(p, curr);
            AppendCut(p, curr, next, sign, pl.xyzflag);
        }
    } else {
        AppendCut(p, next, curr, sign, pl.xyzflag);
        if (segment) AppendCopy(p, next);
    }
}

// Whether any node of inodes lies beyond the plane: a plane no node passes
// would copy the array as it is, so it is skipped.
bool PlaneCuts(const NodeArraySet* p, const Plane& pl) {
    u_int any = 0;
    for (int j = 0; j < p->inodes->n_nodes; j++) any |= p->inodes->nodes[j].flags;
    return (any & pl.clipmask) != 0;
}

void ScissorPoly(NodeArraySet* p) {
    for (const Plane& pl : planes) {
        if (!PlaneCuts(p, pl)) continue;
        const int n = p->inodes->n_nodes;
        for (int j = 0; j < n; j++) ScissorEdge(p, &p->inodes->nodes[j], &p->inodes->nodes[(j + 1) % n], pl, false);
        FlipNodeArray(p);
    }
}

void ScissorLine(NodeArraySet* p) {
    for (const Plane& pl : planes) {
        if (!PlaneCuts(p, pl)) continue;
        const int n = p->inodes->n_nodes;
        for (int j = 0; j + 1 < n; j += 2) ScissorEdge(p, &p->inodes->nodes[j], &p->inodes->nodes[j + 1], pl, true);
        FlipNodeArray(p);
    }
}

// The clip-space position of p (w taken as 1).
zuFVec ClipOf(const zuMat* m, const zuFVec& p) {
    float r[4];
    for (int i = 0; i < 4; i++) r[i] = p.x * m->m[0][i] + p.y * m->m[1][i] + p.z * m->m[2][i] + m->m[3][i];
    return zuFVec{r[0], r[1], r[2], r[3]};
}

// Whether n values cut to integers without saturating, |v| < 2^31 and no
// NaN: then plain conversions give what EfctKernelFtoi gives. Tested on
// the bits (magnitude below 0x4F000000), which vectorises.
bool CutPlainly(const float* v, int n) {
    u32 over = 0;
    for (int i = 0; i < n; i++) over |= ((std::bit_cast<u32>(v[i]) & 0x7FFFFFFFu) + 0x31000000u) & 0x80000000u;
    return over == 0;
}

// ST, RGBAQ and XYZF2 of one vertex, written at `at`. The conversions
// saturate; the GIF keeps X and Y to their 16 bits and Z to its field. Kept
// in lanes of four, which the compiler turns into vector operations.
[[gnu::always_inline]] inline void PutVertex(u_int*& at, const zuFVec& vertex, const zuFVec& color, const zuFVec& texture, const zuMat& m) {
    float c[4], st[4], cut[8];   // cut: RGBA, then XYZ and a 0
    for (int i = 0; i < 4; i++) c[i] = vertex.x * m.m[0][i] + vertex.y * m.m[1][i] + vertex.z * m.m[2][i] + m.m[3][i];
    const float q = 1.0f / c[3];
    std::memcpy(st, &texture, sizeof st);
    std::memcpy(cut, &color, sizeof color);
    for (int i = 0; i < 4; i++) st[i] *= q;
    for (int i = 0; i < 4; i++) cut[4 + i] = c[i] * q * 16.0f;
    cut[7] = 0.0f;
    u32 w[12];
    std::memcpy(w, st, sizeof st);
    if (CutPlainly(cut, 8)) {
        for (int i = 0; i < 8; i++) w[4 + i] = static_cast<u32>(static_cast<int>(cut[i]));
    } else {
        for (int i = 0; i < 8; i++) w[4 + i] = static_cast<u32>(EfctKernelFtoi(cut[i]));
    }
    std::memcpy(at, w, sizeof w);
    at += 12;
}

// The tags and the vertices of nodes (ScisNode or Node) in order, as one
// block reserved whole: the CNT tag left open for the next tag to count, as
// a tag opened through the packet calls would be.
template <class N>
void WritePacket(sceVif1Packet* pk, const N* nodes, int n_nodes, const zuMat* sm, u_long128 giftag) {
    sceVif1PkTerminate(pk);
    const int n = n_nodes > 0 ? n_nodes : 0;
    u_int* at = EfctKernelReserve(pk, 2 + 3 * n);
    if (!at) return;
    pk->pDmaTag = reinterpret_cast<u_long128*>(at);
    pk->pVifCode = nullptr;
    pk->pGifTag = nullptr;
    EfctKernelPutWords(at, 0x10000000u, 0, VIF_CODE_NOP, VifCodeDirect(static_cast<u_int>(1 + 3 * n)));
    EfctKernelPutU64s(at, (static_cast<u_long>(giftag) & ~u_long{0x7FFF}) | (static_cast<u_long>(n) & 0x7FFF),
                      static_cast<u_long>(giftag >> 64));
    for (int i = 0; i < n; i++) PutVertex(at, nodes[i].vertex, nodes[i].color, nodes[i].texture, *sm);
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
    NodeArraySet* p = &scisPolyWork.sprWork->nas;
    InitNodeArraySet(p);
    return p;
}

bool OverflowRefused(const NodeArraySet* p, const char* who) {
    if (!p->overflow) return false;
    if (!scisPolyWork.capacityReported) {
        scisPolyWork.capacityReported = true;
        scePrintf("%s: clipping passed %d nodes, nothing drawn\n", who, SCIS_NODE_CAPACITY);
    }
    return true;
}

// The clipped path: the nodes scissored into the work area, then written
// when at least `fewest` remain.
void MakePacket1(sceVif1Packet* pk, const ScisNode* nodes, int n_nodes, const zuMat* cm, const zuMat* sm,
                 u_long128 giftag, bool poly) {
    const char* who = poly ? "ScisPolyMakePacket" : "ScisLineMakePacket";
    NodeArraySet* p = ClippedWork(n_nodes, poly ? SCIS_POLY_MAX_NODES : SCIS_LINE_MAX_NODES, who);
    if (!p) return;
    // An unpaired last node is no segment.
    if (!poly && n_nodes > 0) n_nodes &= ~1;
    // Each node transformed once, for the test below and the clipping.
    if (n_nodes < 0) n_nodes = 0;
    static_assert(SCIS_POLY_MAX_NODES <= SCIS_LINE_MAX_NODES);
    zuFVec clip[SCIS_LINE_MAX_NODES];
    u_int flags[SCIS_LINE_MAX_NODES];
    u_int any = 0;
    for (int i = 0; i < n_nodes; i++) {
        clip[i] = ClipOf(cm, nodes[i].vertex);
        flags[i] = ClipFlags(clip[i]);
        any |= flags[i];
    }
    // Wholly inside, clipping gives the input back: written as it is.
    const int fewest = poly ? 3 : 2;
    if (n_nodes >= fewest && !any) {
        WritePacket(pk, nodes, n_nodes, sm, giftag);
        return;
    }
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
