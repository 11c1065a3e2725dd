/*
 * Generates branched lightning and queues it for drawing. Creating a work makes the main bolt
 * through EfctThunderInit, which allocates the nodes, links the bolt at the end of the work's list
 * and calls one of the point generators. The generators call EfctThunderInit again for their
 * branches, so the recursion itself builds the depth-first list. The node count in the work is the
 * budget shared by the whole tree, and a branch that doesn't fit is skipped while its parent goes
 * on. Drawing and destroying then just walk the list from top.
 */
#include "src/game/efct/efct_thunder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_basic_thunder_render.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_control.h"
#include "src/sys/s_main.h"
#include "zu/misc/zu_imath.h"
#include "zu/sys/zu_memory.h"

namespace {

// Bit patterns fix the last bit of each value: 0x3D4CCCCC is one step below the float nearest to
// 0.05, so a plain 0.05f would give slightly different bolts.
constexpr float F_005 = std::bit_cast<float>(0x3D4CCCCCu);
constexpr float F_01 = std::bit_cast<float>(0x3DCCCCCCu);
constexpr float F_07 = std::bit_cast<float>(0x3F333333u);
constexpr float F_94 = std::bit_cast<float>(0x41166666u);
constexpr float F_00001 = std::bit_cast<float>(0x38D1B717u);
constexpr float F_1_360 = std::bit_cast<float>(0x3B360B60u);
constexpr float RHO = std::bit_cast<float>(0x3C0EFA34u);   // pi / 360
constexpr float INV_PI = std::bit_cast<float>(0x3EA2F983u);

// Tries for a sideways step inside the cylinder: fewer on the last node.
constexpr int TRIES = 80;
constexpr int TRIES_LAST = 10;

// Row vector times matrix: rows 0 to 2 are the axes and row 3 the origin. The result's w is set to
// 1, not computed.
zuFVec transform(const zuMat& m, float x, float y, float z) {
    return zuFVec{x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
                  x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
                  x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2], 1.0f};
}

float length3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

// A branch's node count, at least 3 and at most a bolt's count.
int branch_nodes(float l, int n, float boltL) {
    // Gives a branch 1.5 times its parent's node density: length 5 off a bolt of length 10 with 20
    // nodes gives 5 * 20 * 1.5 / 10 = 15.
    const int m = EfctKernelFtoi(l * static_cast<float>(n) * 1.5f / boltL);
    return m < 3 ? 3 : (m > EFCT_THUNDER_NODE_MAX ? EFCT_THUNDER_NODE_MAX : m);
}

// The branch angle in degrees, from the stored range.
float branch_angle(const EfctThunderInitData* d) {
    return static_cast<float>(d->branchMinRad) +
           static_cast<float>(d->branchMaxRad - d->branchMinRad) * RandF(1.0f);
}

// Forms 1 and 2: step the nodes along the local x axis inside a cylinder
// around the bolt, place them through the bolt's frame, then branch.
int point_init(EfctThunder* b, zuFVec* pos, int p_num, EfctThunderWork* work, bool shrink) {
    const int N = b->num_v;
    if (N < 3 || !b->node || !pos || p_num < 2 || !work || !work->initData) return 0;
    const EfctThunderInitData* d = work->initData;
    const int g = b->generation;
    if (g != 0) b->idx = static_cast<char>(Rand(4));
    const zuFVec S = pos[0];
    zuFVec E = pos[p_num - 1];
    // A vertical bolt would have dv.x and dv.z both 0, leaving the sideways axis below without a
    // direction. The small shift in x gives it one; E is a copy, so the caller's point stays put.
    if (E.x == S.x) E.x -= F_00001;
    const zuFVec dv{E.x - S.x, E.y - S.y, E.z - S.z, 0.0f};
    const float L = length3(dv.x, dv.y, dv.z);
    // The bolt's frame: row 0 runs along the bolt, row 2 is horizontal and square to it, row 1
    // completes the set and row 3 is the start. Local (L, 0, 0) therefore lands on E.
    zuMat F{};
    F.v[0] = EfctKernelNormalize(dv);
    F.v[2] = EfctKernelNormalize(zuFVec{dv.z, 0.0f, -dv.x, 0.0f});
    F.v[1] = EfctKernelNormalize(EfctKernelCross(F.v[2], F.v[0]));
    F.v[3] = zuFVec{S.x, S.y, S.z, 1.0f};

    // Local positions first, in the node array (x, y, z).
    EfctThunderNode* nodes = b->node;
    nodes[0].pos = zuFVec{0.0f, 0.0f, 0.0f, 1.0f};
    nodes[N - 1].pos = zuFVec{L, 0.0f, 0.0f, 1.0f};
    // R is the full span of a sideways step in thousandths, as Rand works on integers. L 10 and
    // hani 0.2 give R 2000, so a step runs from -1 to just under 1.
    int R = EfctKernelFtoi(L * 1000.0f);
    float r0;
    // Ground strike branches wander half as far: both the step and the cylinder radius are halved.
    if (g != 0 && (b->flg & EFCT_THUNDER_GROUND_STRIKE)) {
        R = EfctKernelFtoi(static_cast<float>(R) * d->hani * 0.5f);
        r0 = L * d->max_hani * 0.5f;
    } else {
        R = EfctKernelFtoi(static_cast<float>(R) * d->hani);
        r0 = L * d->max_hani;
    }
    // With R at 0 the nodes keep the previous y and z, so the bolt stays straight and Rand gets no
    // empty range.
    if (R < 0) R = 0;
    // Generation 0 stops before the last node, which stays exactly on the end point. Other
    // generations also move their last node, so their tip wanders.
    const int c = g == 0 ? N - 1 : N;
    // With c 10, h2 is 5: nodes 1 to 4 are held to r0, node 5 to 5/4 of r0 and node 9 to 1/4 of
    // it.
    const int h2 = c / 2;
    const float a = L / static_cast<float>(N - 1);
    float q = 0.0f;
    for (int i = 1; i <= c - 1; i++) {
        float x;
        if (!shrink) {
            // The jitter is at most 20 * 0.125 * 0.05 = 0.125 of a step either way, so
            // neighbouring nodes can't change order.
            x = a * static_cast<float>(i) + static_cast<float>(Rand(41) - 20) * 0.125f * (a * F_005);
        } else {
            // Each step takes a random share of what is left: with L 10 and a share of 0.5 each
            // time, x goes 5, 7.5, 8.75.
            q += (d->branchMinRate + (d->branchMaxRate - d->branchMinRate) * RandF(1.0f)) * (L - q);
            x = q;
        }
        // Narrowing toward the end; with h2 1 the bound is unlimited.
        const float r = i < h2 ? r0 : static_cast<float>(c - i) * r0 / static_cast<float>(h2 - 1);
        const zuFVec& prev = nodes[i - 1].pos;
        float y = prev.y, z = prev.z;
        if (R != 0) {
            const int tries = i == c - 1 ? TRIES_LAST : TRIES;
            // Steps start from the previous node, so the path is a random walk. When no try fits,
            // the last candidate is kept, even outside the radius.
            for (int t = 0; t < tries; t++) {
                y = prev.y + static_cast<float>(Rand(R) - R / 2) / 1000.0f;
                z = prev.z + static_cast<float>(Rand(R) - R / 2) / 1000.0f;
                if (y * y + z * z <= r * r) break;
            }
        }
        nodes[i].pos = zuFVec{x, y, z, 1.0f};
    }
    // Placing a node and then branching it, node by node, gives what placing
    // all and then branching gives: placement draws nothing at random and a
    // branch reads only its own node.
    bool branched = false;
    for (int k = 0; k < N; k++) {
        EfctThunderNode& n = nodes[k];
        // Taken before the transform overwrites the local position; the branch tests below measure
        // distance along the bolt.
        const float xk = n.pos.x;
        n.pos = transform(F, n.pos.x, n.pos.y, n.pos.z);
        n.pow = b->pow;
        n.fusi = k == 0 || k == N - 1 ? 1 : 0;
        // No branch starts at an end node, in the first quarter, or right after a node that
        // branched. The chance in percent grows with generation: branchRate 10 gives 10 for
        // generation 0 and 20 for generation 1.
        if (branched || n.fusi || b->level == 0 || xk <= L / 4.0f || Rand(100) >= d->branchRate * (g + 1)) {
            branched = false;
            continue;
        }
        zuFVec end;
        float l, rate;
        if (d->flg & EFCT_THUNDER_GROUND_STRIKE) {
            const float Y = n.pos.y;
            const float th = branch_angle(d);
            // Only nodes above the ground and low enough qualify, and the limit drops with
            // generation: 9.4 for 0, 4.7 for 1.
            if (!(Y > 0.0f && Y <= F_94 / static_cast<float>(g + 1))) continue;
            const float cosT = static_cast<float>(zuCos(EfctKernelFtoi(th * F_1_360 * 4096.0f))) / 16384.0f;
            l = Y / cosT;
            // A cosine of 0 makes the length infinite; such a node gets no branch.
            if (!std::isfinite(l)) continue;
            EfctThunderCulcEndPoint(nullptr, &n.pos, l, &end, th, g);
            rate = 1.0f;
        } else {
            rate = d->branchLengthMinRate + (d->branchLengthMaxRate - d->branchLengthMinRate) * RandF(1.0f);
            l = (L - xk) * rate;
            if (!(l > F_07)) continue;
            const float th = branch_angle(d);
            EfctThunderCulcEndPoint(&F, &n.pos, l, &end, th, g);
        }
        // The width is split between node and branch and adds up to b->pow: pow 3 at rate 0.5
        // leaves 2 on the node and gives the branch 1. Only this node narrows, as b->pow itself is
        // unchanged.
        n.pow = b->pow / (rate + 1.0f);
        const int m = branch_nodes(l, N, L);
        const float width = b->pow * rate / (rate + 1.0f);
        // Recursion ends through the falling level, the node budget or a failed allocation.
        // Branches use the even form even when the parent shrinks, and lose the start fade bit so
        // that only the main bolt's start fades.
        branched = EfctThunderInit(work, &n.pos, &end, m, b->level - 1, width, g + 1, EFCT_THUNDER_EVEN,
                                   d->flg & ~EFCT_THUNDER_START_FADE) != nullptr;
    }
    return 1;
}

}  // namespace

EfctThunderWork* EfctThunderWorkCreate(zuFVec* start, zuFVec* end, EfctThunderInitData* initData,
                                       EfctCtrl2DObj* efctCtrl2D, int thunderType, float powRate) {
    return EfctThunderWorkCreateWithin(start, end, initData, efctCtrl2D, thunderType, powRate,
                                       EFCT_THUNDER_WORK_NODE_MAX);
}

EfctThunderWork* EfctThunderWorkCreateWithin(zuFVec* start, zuFVec* end, EfctThunderInitData* initData,
                                             EfctCtrl2DObj* efctCtrl2D, int thunderType, float powRate, int nodeMax) {
    if (!start || !end || !initData) return nullptr;
    auto* w = static_cast<EfctThunderWork*>(EfctControlWorkAlloc(sizeof(EfctThunderWork), __func__));
    if (!w) return nullptr;
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    w->initData = initData;
    w->efctCtrl2D = efctCtrl2D;
    w->nodeMax = std::clamp(nodeMax, 0, EFCT_THUNDER_WORK_NODE_MAX);
    const float r = RandF(1.0f);
    const int N = EfctKernelFtoi(static_cast<float>(initData->nodeMinNums) +
                                 static_cast<float>(initData->nodeMaxNums - initData->nodeMinNums) * r);
    // A main bolt may start at generation 1 or 2 and is then shaped like a branch, with a free tip
    // and, in forms 1 and 2, higher odds of branching.
    const int g = Rand(3);
    w->top = EfctThunderInit(w, start, end, N, initData->level, initData->pow * powRate, g, thunderType,
                             initData->flg);
    // The work is returned even when its bolt was refused; top is then null, which drawing and
    // destroying both accept.
    return w;
}

void EfctThunderWorkDestroy(EfctThunderWork* thunderWork) {
    if (!thunderWork) return;
    // Branches hang on the same next chain as the main bolt, so freeing from top releases them
    // all.
    EfctThunderFree(thunderWork->top);
    EfctControlWorkFree(thunderWork);
}

EfctThunder* EfctThunderInit(EfctThunderWork* thunderWork, zuFVec* start, zuFVec* end, int nodeNums, int level,
                             float pow, int generation, int thunderType, int flg) {
    if (!thunderWork) return nullptr;
    if (nodeNums < 0) nodeNums = 0;
    if (nodeNums > EFCT_THUNDER_NODE_MAX) nodeNums = EFCT_THUNDER_NODE_MAX;
    // Checked against what is left of the budget before anything is allocated: with 95 of 100
    // nodes used, 5 more fit and 6 are refused.
    if (nodeNums > thunderWork->nodeMax - thunderWork->nodeNums) return nullptr;
    auto* t = static_cast<EfctThunder*>(EfctControlWorkAlloc(sizeof(EfctThunder), __func__));
    if (!t) return nullptr;
    std::memset(static_cast<void*>(t), 0, sizeof(*t));
    t->num_v = t->k_num_v = static_cast<u_short>(nodeNums);
    t->node = EfctThunderNodeCreate(nodeNums);
    if (nodeNums > 0 && !t->node) {
        // Nodes refused by the effects' budget: this bolt is not made.
        EfctControlWorkFree(t);
        return nullptr;
    }
    // The nodes are charged and the bolt linked before its points are made, because the generators
    // create branches that need the current budget and must follow this bolt in the list.
    thunderWork->nodeNums += nodeNums;
    t->generation = static_cast<char>(generation);
    t->level = static_cast<char>(level < EFCT_THUNDER_LEVEL_MAX ? level : EFCT_THUNDER_LEVEL_MAX);
    t->pow = pow;
    t->flg = static_cast<u_short>(flg);
    EfctThunder* before = thunderWork->end;
    if (before)
        before->next = t;
    else
        thunderWork->top = t;
    thunderWork->end = t;
    int ok = 1;
    // Copies, since start may point into the parent's node array.
    zuFVec points[2] = {*start, *end};
    int counts[1] = {nodeNums};
    switch (thunderType) {
    case EFCT_THUNDER_EVEN:
        ok = EfctThunderPointInit1(t, points, counts, 2, thunderWork);
        break;
    case EFCT_THUNDER_SHRINK:
        ok = EfctThunderPointInit2(t, points, counts, 2, thunderWork);
        break;
    case EFCT_THUNDER_PLANE:
        ok = EfctPlaneThunderPointInit(t, start, end, thunderWork);
        break;
    default:
        break;
    }
    // The generators return 0 only from their opening checks, before any branch exists. The
    // refused bolt is therefore still last in the list, and restoring the previous end is enough
    // to undo the link.
    if (ok) return t;
    // Refused: the record leaves the list (its branches were never made).
    if (before)
        before->next = nullptr;
    else
        thunderWork->top = nullptr;
    thunderWork->end = before;
    thunderWork->nodeNums -= nodeNums;
    EfctThunderFreeMain(t);
    return nullptr;
}

// All the nodes share one block, chained in array order, with the last next left null by the
// memset. They are freed together through the first node.
EfctThunderNode* EfctThunderNodeCreate(int nums) {
    if (nums <= 0) return nullptr;
    auto* n = static_cast<EfctThunderNode*>(
        EfctControlWorkAlloc(static_cast<int>(sizeof(EfctThunderNode)) * nums, __func__));
    if (!n) return nullptr;
    std::memset(static_cast<void*>(n), 0, sizeof(EfctThunderNode) * static_cast<size_t>(nums));
    for (int i = 0; i + 1 < nums; i++) n[i].next = &n[i + 1];
    return n;
}

// Clears the caller's pointer, so a second call does nothing.
int EfctThunderNodeFree(EfctThunderNode** topNode) {
    if (topNode && *topNode) {
        EfctControlWorkFree(*topNode);
        *topNode = nullptr;
    }
    return 0;
}

void EfctThunderFreeMain(EfctThunder* thunder) {
    if (!thunder) return;
    EfctThunderNodeFree(&thunder->node);
    EfctControlWorkFree(thunder);
}

void EfctThunderFree(EfctThunder* thunder) {
    while (thunder) {
        // Read before the record that holds it is freed.
        EfctThunder* next = thunder->next;
        EfctThunderFreeMain(thunder);
        thunder = next;
    }
}

int EfctThunderPointInit1(EfctThunder* thunder, zuFVec* pos, int*, int p_num, EfctThunderWork* thunderWork) {
    return thunder ? point_init(thunder, pos, p_num, thunderWork, false) : 0;
}

int EfctThunderPointInit2(EfctThunder* thunder, zuFVec* pos, int*, int p_num, EfctThunderWork* thunderWork) {
    return thunder ? point_init(thunder, pos, p_num, thunderWork, true) : 0;
}

// Builds the bolt along the x axis, then turns it by the angle from start to end and moves it to
// start. Only x and y count; every node ends up with z 0.
int EfctPlaneThunderPointInit(EfctThunder* thunder, zuFVec* start, zuFVec* end, EfctThunderWork* thunderWork) {
    if (!thunder || !start || !end || !thunderWork || !thunderWork->initData) return 0;
    const int N = thunder->num_v;
    // A bolt needs two nodes: one segment.
    if (N < 2 || !thunder->node) return 0;
    const EfctThunderInitData* d = thunderWork->initData;
    const int g = thunder->generation;
    const float dx = end->x - start->x, dy = end->y - start->y;
    const float alpha = atan2f(dy, dx);
    const float alphaDeg = alpha * 180.0f * INV_PI;
    const float L = std::sqrt(dx * dx + dy * dy);
    EfctThunderNode* nodes = thunder->node;
    nodes[0].pos = zuFVec{0.0f, 0.0f, 0.0f, 1.0f};
    nodes[N - 1].pos = zuFVec{L, 0.0f, 0.0f, 1.0f};
    const float a = L / static_cast<float>(N - 1);
    const float step = L * d->hani * 0.5f;
    const float r0 = L * d->max_hani;
    const int h2 = N / 2;
    if (g != 0) thunder->idx = static_cast<char>(Rand(4));
    // Runs through the last node, so the tip may leave the end point in every generation. The
    // discarded draw still advances the random sequence, and removing it would change the draws
    // after it.
    for (int i = 1; i <= N - 1; i++) {
        (void)Rand(41);
        const float x = a * static_cast<float>(i);
        const float r = i < h2 ? r0 : static_cast<float>(N - i) * r0 / static_cast<float>(h2 - 1);
        const float yp = nodes[i - 1].pos.y;
        float delta;
        if (Rand(2) == 1)
            delta = yp + step > r ? r - yp : step;
        else
            delta = yp - step < -r ? -r - yp : -step;
        // The step, already cut so that it stops at the bound, is scaled by 0 to 1 in twentieths.
        // From yp 0.8 with step 0.5 and bound 1, delta is 0.2, and a draw of 10 gives y 0.9.
        const float y = yp + delta * static_cast<float>(Rand(21)) * F_005;
        nodes[i].pos = zuFVec{x, y, 0.0f, 1.0f};
    }
    // Angles for zuCos and zuSin count 4096 to the turn, so pi / 2 becomes 1024; their results are
    // scaled by 16384.
    const int u = EfctKernelFtoi(alpha * INV_PI * 2048.0f);
    const float c = static_cast<float>(zuCos(u)) / 16384.0f, s = static_cast<float>(zuSin(u)) / 16384.0f;
    bool branched = false;
    for (int k = 0; k < N; k++) {
        EfctThunderNode& n = nodes[k];
        const float x = n.pos.x, y = n.pos.y;
        n.pos = zuFVec{c * x - s * y + start->x, c * y + s * x + start->y, 0.0f, n.pos.w};
        n.pow = thunder->pow;
        // The rest of the bolt must be longer than four times its width. Unlike in the other
        // forms, the chance doesn't grow with generation.
        if (branched || thunder->level == 0 || x <= L / 4.0f || !(4.0f * thunder->pow < L - x) ||
            Rand(100) >= d->branchRate) {
            branched = false;
            continue;
        }
        // The branch takes 0.4 to 0.9 of the remaining length.
        const float l = (L - x) * static_cast<float>(Rand(6) + 4) * F_01;
        if (!(l > F_07)) continue;
        const float th = branch_angle(d);
        const int side = Rand(2);
        // In eighths: the branch angle is scaled by 0.5 to 1.5 before it is added to or taken from
        // the bolt's direction.
        const int kk = Rand(9) + 4;
        const float phi = side == 1 ? alphaDeg + th * static_cast<float>(kk) * 0.125f
                                    : alphaDeg - th * static_cast<float>(kk) * 0.125f;
        const int v = EfctKernelFtoi(phi) * 4096 / 360;
        zuFVec e{n.pos.x + static_cast<float>(zuCos(v)) / 16384.0f * l,
                 n.pos.y + static_cast<float>(zuSin(v)) / 16384.0f * l, 0.0f, 1.0f};
        const int m = branch_nodes(l, N, L);
        // Half the branch's node spacing, widened by max_hani: l 6, max_hani 0.5 and m 9 give 6 *
        // 1.5 / 9 / 2 = 0.5. The parent node keeps its full width here.
        const float width = l * (1.0f + d->max_hani) / static_cast<float>(m) / 2.0f;
        branched = EfctThunderInit(thunderWork, &n.pos, &e, m, thunder->level - 1, width, g + 1, EFCT_THUNDER_PLANE,
                                   d->flg & ~EFCT_THUNDER_START_FADE) != nullptr;
    }
    return 1;
}

int EfctThunderCulcEndPoint(zuMat* m, zuFVec* start, float dist, zuFVec* end, float rot, int) {
    const int r = Rand(25);
    // A draw of 0 gives -pi / 2, 12 gives no roll and 24 gives pi / 2, in 25 even steps.
    const float roll = static_cast<float>(15 * r - 180) * RHO;
    zuMat unit, R;
    sceVu0UnitMatrix(unit.m);
    zuFVec dir;
    if (m) {
        const float v[4] = {roll, rot * RHO, 0.0f, 0.0f};
        sceVu0RotMatrix(R.m, unit.m, v);
        // Row 0 of R is the turned x axis, the bolt's own direction in its frame. It is then
        // carried through the axes of m without the translation, as it is an offset from start.
        const zuFVec a{dist * R.m[0][0], dist * R.m[0][1], dist * R.m[0][2], 0.0f};
        dir = zuFVec{a.x * m->m[0][0] + a.y * m->m[1][0] + a.z * m->m[2][0],
                     a.x * m->m[0][1] + a.y * m->m[1][1] + a.z * m->m[2][1],
                     a.x * m->m[0][2] + a.y * m->m[1][2] + a.z * m->m[2][2], 0.0f};
    } else {
        // Downward toward the ground plane, turned as the framed case turns.
        const float v[4] = {rot * RHO, roll, 0.0f, 0.0f};
        sceVu0RotMatrix(R.m, unit.m, v);
        dir = zuFVec{-dist * R.m[1][0], -dist * R.m[1][1], -dist * R.m[1][2], 0.0f};
    }
    *end = zuFVec{start->x + dir.x, start->y + dir.y, start->z + dir.z, start->w};
    return 0;
}

char* EfctThunderInitDataUnserialize(void* thisData, int allocFlg) {
    if (!thisData) return nullptr;
    return reinterpret_cast<char*>(EfctThunderInitDataUnserializeMain(thisData, allocFlg));
}

void EfctThunderDisp1(EfctThunderWork* thunderWork, u_int rgba, int texFlg, u_long* texTransTag, zuFVec* st,
                      int animNums, int zWrite, int blendMode, int testMode) {
    if (!thunderWork || !thunderWork->top || !thunderWork->top->node) return;
    int num = 0;
    // Counts segments, one fewer than the nodes of each bolt: bolts of 5 and 3 nodes give 4 + 2 =
    // 6.
    for (const EfctThunder* t = thunderWork->top; t; t = t->next) num += t->num_v > 0 ? t->num_v - 1 : 0;
    // Comes first because EfctTestModePacketSet below is given only the packet and no mode.
    EfctBasicTestModeSet(static_cast<unsigned>(testMode));
    EfctGifPacket pk{};
    EfctSpadPacketInit(&pk, 0x8000);
    EfctPacketOpenGifTag2(&pk);
    EfctAlphaBlendPacketSet(&pk, blendMode);
    EfctZWritePacketSet(&pk, zWrite);
    EfctTestModePacketSet(&pk);
    // The frame buffer's alpha bits are not written.
    EfctFrameBufferMaskPacketSet(&pk, 0xFF000000u);
    // The tag holding the drawing state is closed before the bolts are added, so the state
    // precedes them in the packet.
    EfctSPadPacketCloseGifTag(&pk);
    EfctThunderWorkRenderMain(&pk, thunderWork, &rgba, st, animNums, texTransTag, num, texFlg);
    EfctSPadPacketDestroy(&pk);
}
