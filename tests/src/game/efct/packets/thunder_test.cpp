#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/dma/libdma.h"
#include "src/game/efct/efct_basic_thunder_render.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_p_r_thunder.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_thunder.h"
#include "src/sys/s_main.h"
#include "tests/src/game/efct/packets/packets_fixture.h"
#include "zu/sys/zu_memory.h"

namespace {


EfctThunderInitData Gen(int form = EFCT_THUNDER_EVEN) {
    EfctThunderInitData d{};
    d.level = 3;
    d.branchRate = 30;
    d.pow = 4.0f;
    d.max_hani = 0.1f;
    d.hani = 0.05f;
    d.nodeMinNums = 8;
    d.nodeMaxNums = 16;
    d.branchMinRate = 0.1f;
    d.branchMaxRate = 0.3f;
    d.branchMinRad = 20;
    d.branchMaxRad = 60;
    d.branchLengthMinRate = 0.3f;
    d.branchLengthMaxRate = 0.6f;
    (void)form;
    return d;
}

// The node count and the generation a work drawn under seed will have.
void Expected(u32 seed, const EfctThunderInitData& d, int* N, int* g) {
    InitRand(seed);
    const float r = RandF(1.0f);
    *N = static_cast<int>(static_cast<float>(d.nodeMinNums) + static_cast<float>(d.nodeMaxNums - d.nodeMinNums) * r);
    *g = Rand(3);
}

int Nodes(const EfctThunder* t) {
    int n = 0;
    for (const EfctThunderNode* p = t->node; p; p = p->next) n++;
    return n;
}

class EfctThunderGen : public ::testing::Test {
protected:
    void TearDown() override { EfctThunderWorkDestroy(work); }
    EfctThunderWork* Make(u32 seed, int form, zuFVec s = {0, 0, 0, 1}, zuFVec e = {30, 200, 10, 1}) {
        EfctThunderWorkDestroy(work);
        InitRand(seed);
        work = EfctThunderWorkCreate(&s, &e, &d, nullptr, form, 1.0f);
        return work;
    }
    EfctThunderInitData d = Gen();
    EfctThunderWork* work = nullptr;
};

// The node count comes from RandF, then the generation from Rand(3); a main
// bolt of generation 0 ends on the end point (equal x moved by 0.0001).
TEST_F(EfctThunderGen, NodeCountGenerationAndEndPoint) {
    bool sawZero = false, sawOther = false;
    for (u32 seed = 1; seed <= 40; seed++) {
        int N, g;
        Expected(seed, d, &N, &g);
        for (int form : {EFCT_THUNDER_EVEN, EFCT_THUNDER_SHRINK}) {
            Make(seed, form, {5, 0, 0, 1}, {5, 100, 0, 1});
            ASSERT_NE(work->top, nullptr);
            EXPECT_EQ(work->top->num_v, N) << seed;
            EXPECT_EQ(Nodes(work->top), N);
            EXPECT_EQ(work->top->generation, g) << seed;
            const zuFVec& last = work->top->node[N - 1].pos;
            if (g == 0) {
                sawZero = true;
                EXPECT_NEAR(last.x, 5.0f - 0.0001f, 1e-5f);
                EXPECT_NEAR(last.y, 100.0f, 1e-4f);
                EXPECT_EQ(work->top->node[0].pos.x, 5.0f);
            } else {
                sawOther = true;
            }
        }
    }
    EXPECT_TRUE(sawZero && sawOther);
}

// Forms 1 and 2 refuse fewer than 3 nodes before drawing, form 0 fewer than 2.
TEST_F(EfctThunderGen, ShortBoltsAreRefused) {
    const int blocks = zuMemBlockCount();
    d.nodeMinNums = d.nodeMaxNums = 2;
    for (int form : {EFCT_THUNDER_EVEN, EFCT_THUNDER_SHRINK}) {
        Make(7, form);
        EXPECT_EQ(work->top, nullptr);
        EXPECT_EQ(work->end, nullptr);
    }
    Make(7, EFCT_THUNDER_PLANE);
    ASSERT_NE(work->top, nullptr);
    EXPECT_EQ(work->top->num_v, 2);
    d.nodeMinNums = d.nodeMaxNums = 1;
    Make(7, EFCT_THUNDER_PLANE);
    EXPECT_EQ(work->top, nullptr);
    EfctThunderWorkDestroy(work);
    work = nullptr;
    EXPECT_EQ(zuMemBlockCount(), blocks);
    EXPECT_EQ(EfctThunderWorkCreate(nullptr, nullptr, &d, nullptr, 1, 1.0f), nullptr);
}

// hani 0 keeps every node on the axis; level 0 or branchRate 0 give one polyline.
TEST_F(EfctThunderGen, StraightAndUnbranched) {
    d.hani = 0.0f;
    d.level = 0;
    for (u32 seed = 1; seed <= 10; seed++) {
        Make(seed, EFCT_THUNDER_EVEN, {0, 0, 0, 1}, {0.5f, 100, 0, 1});
        ASSERT_NE(work->top, nullptr);
        EXPECT_EQ(work->top->next, nullptr);
        for (const EfctThunderNode* n = work->top->node; n; n = n->next) {
            // Distance from the line through (0,0,0) and (0.5,100,0).
            const float t = (n->pos.x * 0.5f + n->pos.y * 100.0f) / (0.25f + 10000.0f);
            EXPECT_NEAR(n->pos.x, 0.5f * t, 1e-3f);
            EXPECT_NEAR(n->pos.z, 0.0f, 1e-3f);
        }
    }
    d.hani = 0.05f;
    d.level = 3;
    d.branchRate = 0;
    for (u32 seed = 1; seed <= 10; seed++) {
        Make(seed, EFCT_THUNDER_SHRINK);
        ASSERT_NE(work->top, nullptr);
        EXPECT_EQ(work->top->next, nullptr);
    }
}

// Over 200 seeds: branches leave the main bolt past its first quarter, never
// at its end nodes nor at two neighbouring nodes; every branch has at least 3
// nodes; no branch goes deeper than 4 levels; destroying gives the heap back.
TEST_F(EfctThunderGen, BranchInvariantsOverSeeds) {
    d.branchRate = 40;
    d.level = 9;   // limited to 4
    const int blocks = zuMemBlockCount();
    int branches = 0;
    for (u32 seed = 1; seed <= 200; seed++) {
        const int form = seed % 2 ? EFCT_THUNDER_EVEN : EFCT_THUNDER_SHRINK;
        const zuFVec s{0, 0, 0, 1}, e{20, 300, 40, 1};
        Make(seed, form, s, e);
        const EfctThunder* top = work->top;
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->level, 4);
        const float L = std::sqrt(20.0f * 20 + 300.0f * 300 + 40.0f * 40);
        int lastK = -2;
        for (const EfctThunder* b = top->next; b; b = b->next) {
            branches++;
            EXPECT_GE(b->num_v, 3);
            EXPECT_LE(b->generation - top->generation, 4);
            EXPECT_GE(b->level, 0);
            // Branches of the main bolt: the node they start at.
            for (int k = 0; k < top->num_v; k++) {
                const zuFVec& p = top->node[k].pos;
                if (b->generation != top->generation + 1 || std::memcmp(&p, &b->node[0].pos, 12) != 0) continue;
                EXPECT_NE(k, 0);
                EXPECT_NE(k, top->num_v - 1);
                EXPECT_NE(k, lastK + 1) << seed;
                const float along = (p.x * 20 + p.y * 300 + p.z * 40) / L;
                EXPECT_GT(along, L / 4.0f - 1.0f) << seed;
                lastK = k;
            }
        }
        EfctThunderWorkDestroy(work);
        work = nullptr;
    }
    EXPECT_GT(branches, 50);
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

// Branches far longer than their parents: the tree stops at the work's node
// count instead of growing until the heap is gone.
TEST_F(EfctThunderGen, LongBranchesStopAtTheWorksNodeCount) {
    d.level = 4;
    d.branchRate = 100;
    d.nodeMinNums = d.nodeMaxNums = 255;
    d.branchLengthMinRate = d.branchLengthMaxRate = 1000.0f;
    for (int form : {EFCT_THUNDER_EVEN, EFCT_THUNDER_SHRINK}) {
        const int blocks = zuMemBlockCount();
        Make(3, form, {0, 0, 0, 1}, {0, 1000, 0, 1});
        ASSERT_NE(work->top, nullptr);
        int nodes = 0, bolts = 0;
        for (const EfctThunder* b = work->top; b; b = b->next, bolts++) nodes += Nodes(b);
        EXPECT_GT(bolts, 1) << form;
        EXPECT_EQ(nodes, work->nodeNums) << form;
        EXPECT_LE(nodes, EFCT_THUNDER_WORK_NODE_MAX) << form;
        EfctThunderWorkDestroy(work);
        work = nullptr;
        EXPECT_EQ(zuMemBlockCount(), blocks);
    }
}

// A frame-less (ground-strike) end point at angle 0 lies straight below the
// node, on the ground.
TEST_F(EfctThunderGen, GroundStrikeEndsOnTheGround) {
    zuFVec start{3.0f, 6.0f, 2.0f, 1.0f}, end;
    InitRand(5);
    EfctThunderCulcEndPoint(nullptr, &start, 6.0f, &end, 0.0f, 0);
    EXPECT_NEAR(end.y, 0.0f, 1e-5f);
    EXPECT_NEAR(end.x, 3.0f, 1e-5f);
    EXPECT_NEAR(end.z, 2.0f, 1e-5f);
    EfctThunderCulcEndPoint(nullptr, &start, 6.0f, &end, 40.0f, 0);
    EXPECT_LT(end.y, start.y);
}

// ---- Lightning packets --------------------------------------------------------

class EfctThunderPackets : public EfctPacketTest {
protected:
    void TearDown() override {
        if (work.top) EfctThunderFree(work.top);
        EfctPacketTest::TearDown();
    }
    // A hand-made bolt of n nodes across the screen at depth Z.
    EfctThunder* Bolt(int n, u16 flg, float y = 0.0f) {
        EfctThunder* t = static_cast<EfctThunder*>(zuCalloc(1, sizeof(EfctThunder)));
        t->num_v = t->k_num_v = static_cast<u16>(n);
        t->node = EfctThunderNodeCreate(n);
        t->flg = flg;
        for (int i = 0; i < n; i++) {
            t->node[i].pos = zuFVec{-60.0f + 40.0f * static_cast<float>(i), y, Z, 1.0f};
            t->node[i].pow = i == 1 ? 6.0f : 2.0f;
        }
        if (work.end)
            work.end->next = t;
        else
            work.top = t;
        work.end = t;
        return t;
    }
    EfctPacketResult Draw(u32 rgba, int texFlg, zuFVec* st, int animNums) {
        EfctPacketResult r;
        TaskPause();
        TaskStart();
        GsRecordClear();
        u_long tex[1] = {0x1234};
        EfctThunderDisp1(&work, rgba, texFlg, tex, st, animNums, 0, 1, 0);
        TaskPause();
        TaskStart();
        for (const GsWrite& w : GsRecordCurrent().writes)
            if (!w.priv) r.writes.push_back(w);
        r.prims = GsRecordCurrent().prims.size();
        return r;
    }
    EfctThunderWork work{};
};

// animNums 3 steps the rectangles 1, 2, 0, 1; per vertex RGBAQ, ST, position;
// TEX0 and CLAMP only when textured; the width is node 1's.
TEST_F(EfctThunderPackets, RectanglesWidthAndRegisters) {
    Bolt(5, 0);
    zuFVec st[3] = {{0.0f, 0.0f, 0.25f, 1.0f}, {0.25f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 0.75f, 1.0f}};
    const EfctPacketResult r = Draw(0x80402010u, 1, st, 3);
    const std::vector<PacketVertex> v = VerticesOf(r);
    ASSERT_EQ(v.size(), 16u);
    const int want[4] = {1, 2, 0, 1};
    for (int seg = 0; seg < 4; seg++) {
        const PacketVertex& a = v[4 * seg];
        const PacketVertex& b = v[4 * seg + 1];
        EXPECT_NEAR(SOf(a.st) / QOf(a.rgbaq), st[want[seg]].x, 1e-5f) << seg;
        EXPECT_NEAR(SOf(b.st) / QOf(b.rgbaq), st[want[seg]].z, 1e-5f) << seg;
        EXPECT_NEAR(TOf(v[4 * seg + 2].st) / QOf(v[4 * seg + 2].rgbaq), 1.0f, 1e-5f);
    }
    EXPECT_EQ(r.Values(GS_TEX0_1).size(), 4u);
    EXPECT_EQ(r.Values(GS_CLAMP_1), std::vector<uint64_t>(4, 5u));
    EXPECT_EQ(r.Values(GS_PRIM), std::vector<uint64_t>(4, 0x5Cu));
    // The order within a vertex.
    std::vector<int> regs;
    for (const GsWrite& w : r.writes)
        if (w.reg == GS_RGBAQ || w.reg == GS_ST || w.reg == GS_XYZ2 || w.reg == GS_XYZ3) regs.push_back(w.reg);
    for (size_t i = 0; i + 2 < regs.size(); i += 3) {
        EXPECT_EQ(regs[i], GS_RGBAQ);
        EXPECT_EQ(regs[i + 1], GS_ST);
    }
    // Width 6 across a horizontal bolt: the start edge spans 6 units in y.
    const EfctKernelVertex a = Proj({-60.0f, -3.0f, Z, 1.0f}), b = Proj({-60.0f, 3.0f, Z, 1.0f});
    EXPECT_NEAR(std::abs(YOf(v[0].xyz) - YOf(v[1].xyz)), std::abs(a.y - b.y), 2);
    EXPECT_GT(r.prims, 0u);

    const EfctPacketResult u = Draw(0x80402010u, 0, st, 3);
    EXPECT_TRUE(u.Values(GS_TEX0_1).empty());
    EXPECT_TRUE(u.Values(GS_CLAMP_1).empty());
    EXPECT_EQ(u.Values(GS_PRIM), std::vector<uint64_t>(4, 0x4Cu));
}

// 0x200 clears every bolt's last edge, 0x400 only the main bolt's first.
TEST_F(EfctThunderPackets, TransparentEnds) {
    Bolt(3, EFCT_THUNDER_END_FADE | EFCT_THUNDER_START_FADE);
    Bolt(3, EFCT_THUNDER_END_FADE, 50.0f);
    const std::vector<PacketVertex> v = VerticesOf(Draw(0x80FFFFFFu, 0, nullptr, 0));
    ASSERT_EQ(v.size(), 16u);
    auto alpha = [&](int i) { return static_cast<u32>(v[i].rgbaq) >> 24; };
    const std::vector<u32> want = {0, 0, 0x80, 0x80, 0x80, 0x80, 0, 0,     // main: start faded, end faded
                                   0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0, 0};
    for (int i = 0; i < 16; i++) EXPECT_EQ(alpha(i), want[i]) << i;
}

// A bolt of one node, or without nodes, is reported and skipped.
TEST_F(EfctThunderPackets, UndrawableBoltsAreSkipped) {
    Bolt(3, 0);
    Bolt(1, 0);
    EfctThunder* empty = Bolt(2, 0);
    EfctThunderNodeFree(&empty->node);
    Bolt(2, 0, 40.0f);
    EXPECT_EQ(VerticesOf(Draw(0x80FFFFFFu, 0, nullptr, 1)).size(), 12u);
    // A work whose first bolt has no nodes draws nothing.
    EfctThunderWork none{};
    none.top = empty;
    TaskPause();
    TaskStart();
    GsRecordClear();
    EfctThunderDisp1(&none, 0x80FFFFFFu, 0, nullptr, nullptr, 1, 0, 0, 0);
    TaskPause();
    TaskStart();
    EXPECT_TRUE(GsRecordCurrent().prims.empty());
}

// The side offset's table step equals the one atan2f gives, one at a time
// and four at a time, over random directions at every scale, the axes and
// diagonals, directions on the steps' own boundaries, signed zeros and
// non-finite parts.
TEST(EfctThunderDirection, StepMatchesAtan2f) {
    auto want = [](float dy, float dx) {
        return EfctKernelFtoi((atan2f(dy, dx) + std::bit_cast<float>(0x3FC90FDAu)) * std::bit_cast<float>(0x3EA2F983u) *
                              2048.0f);
    };
    std::vector<std::pair<float, float>> cases;
    const float inf = INFINITY, nan = NAN;
    for (float a : {0.0f, -0.0f, 1.0f, -1.0f, 3.0f, -7.5f, 1e-30f, -1e30f, inf, -inf, nan})
        for (float b : {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, -0.25f, 1e-30f, -1e30f, inf, -inf, nan}) cases.emplace_back(a, b);
    // On and beside the step boundaries: angles k / 2048 turns.
    for (int k = -2048; k < 2048; k++) {
        const double phi = static_cast<double>(k) * 3.14159265358979323846 / 2048.0;
        for (float r : {1.0f, 37.0f, 0.003f}) {
            const float dy = static_cast<float>(std::sin(phi)) * r, dx = static_cast<float>(std::cos(phi)) * r;
            cases.emplace_back(dy, dx);
            cases.emplace_back(std::nextafter(dy, inf), dx);
            cases.emplace_back(dy, std::nextafter(dx, -inf));
        }
    }
    u32 x = 12345u;
    auto next = [&] {
        x = x * 1664525u + 1013904223u;
        return x;
    };
    for (int i = 0; i < 300000; i++) {
        const float scale = std::ldexp(1.0f, static_cast<int>(next() % 60) - 30);
        const float dy = (static_cast<float>(next() >> 8) / 8388608.0f - 1.0f) * scale;
        const float dx = (static_cast<float>(next() >> 8) / 8388608.0f - 1.0f) * scale;
        cases.emplace_back(dy, dx);
    }
    int wrong = 0;
    for (const auto& [dy, dx] : cases)
        if (EfctThunderDirectionStep(dy, dx) != want(dy, dx) && wrong++ < 5)
            ADD_FAILURE() << dy << " " << dx << ": " << EfctThunderDirectionStep(dy, dx) << " vs " << want(dy, dx);
    EXPECT_EQ(wrong, 0);
    // Four at a time, every case in every lane (the list shifted by one to
    // three), the same steps.
    for (size_t shift = 0; shift < 4; shift++) {
        std::vector<float> dy, dx;
        for (size_t i = shift; i < cases.size(); i++) {
            dy.push_back(cases[i].first);
            dx.push_back(cases[i].second);
        }
        std::vector<int> steps(dy.size());
        EfctThunderDirectionSteps(dy.data(), dx.data(), steps.data(), static_cast<int>(dy.size()));
        int differ = 0;
        for (size_t i = 0; i < dy.size(); i++)
            if (steps[i] != EfctThunderDirectionStep(dy[i], dx[i]) && differ++ < 5)
                ADD_FAILURE() << dy[i] << " " << dx[i] << ": " << steps[i] << " in lanes";
        EXPECT_EQ(differ, 0) << shift;
    }
}

// Branched bolts of 25 nodes crossing the guard band, plain and textured:
// the GS gets the writes the one-tag-a-segment form gave it (pinned by their
// hash), in a handful of GIF tags rather than one a segment.
TEST_F(EfctThunderPackets, SegmentsShareTags) {
    EfctThunderInitData d = Gen();
    d.nodeMinNums = d.nodeMaxNums = 25;
    InitRand(7);
    zuFVec s = {-200.0f, -150.0f, Z, 1.0f}, e = {150.0f, 180.0f, Z - 900.0f, 1.0f};
    EfctThunderWork* w = EfctThunderWorkCreate(&s, &e, &d, nullptr, EFCT_THUNDER_EVEN, 1.0f);
    ASSERT_NE(w, nullptr);
    int segments = 0, bolts = 0;
    for (const EfctThunder* t = w->top; t; t = t->next, bolts++) segments += t->num_v - 1;
    ASSERT_GT(bolts, 1);
    zuFVec st[3] = {{0.0f, 0.0f, 0.25f, 1.0f}, {0.25f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 0.75f, 1.0f}};
    u_long tex[1] = {0x1234};
    uint64_t hashes[2];
    for (int texFlg = 0; texFlg < 2; texFlg++) {
        TaskPause();
        TaskStart();
        GsRecordClear();
        EeDmaLogEnable(true);
        EfctThunderDisp1(w, 0x80C0E0FFu, texFlg, tex, st, 3, 0, 1, 0);
        TaskPause();
        TaskStart();
        size_t tags = 0;
        for (const EeDmaLogEntry& l : EeDmaLog())
            if (l.channel == 1 && l.kind == DMA_LOG_TAG) tags++;
        EeDmaLogEnable(false);
        EXPECT_LT(tags, static_cast<size_t>(segments / 4)) << texFlg;
        uint64_t h = 1469598103934665603ull;
        size_t n = 0;
        for (const GsWrite& g : GsRecordCurrent().writes) {
            if (g.priv) continue;
            for (uint64_t v : {static_cast<uint64_t>(g.reg), g.value}) h = (h ^ v) * 1099511628211ull;
            n++;
        }
        EXPECT_EQ(n, static_cast<size_t>(4 + segments * (13 + 2 * texFlg))) << texFlg;
        hashes[texFlg] = h;
    }
    EXPECT_EQ(hashes[0], 0x876ff2c991f369daull);
    EXPECT_EQ(hashes[1], 0x973e8f30373029f7ull);
    EfctThunderWorkDestroy(w);
}

// The writes of many hand-made bolts pinned: nodes from well inside to far
// outside the guard band (some beyond what the conversions hold, some behind
// the camera), fades, widths, a local matrix, texture and rectangles. A
// faster path must write the same.
TEST_F(EfctThunderPackets, ManyBoltsWriteTheSameWrites) {
    PacketRand rnd{4242u};
    zuMat local = zu_unit_matrix;
    local.m[0][0] = local.m[1][1] = 0.6f;
    local.m[0][1] = 0.8f;
    local.m[1][0] = -0.8f;
    local.m[3][2] = 25.0f;
    zuFVec st[3] = {{0.0f, 0.0f, 0.25f, 1.0f}, {0.25f, 0.1f, 0.5f, 0.9f}, {0.5f, 0.0f, 0.75f, 1.0f}};
    uint64_t h = 1469598103934665603ull;
    size_t n = 0;
    for (int draw = 0; draw < 24; draw++) {
        const float reach = draw % 5 == 4 ? 4e9f : (draw % 3 == 0 ? 150.0f : 700.0f);
        for (int b = 0; b < 3; b++) {
            EfctThunder* t = Bolt(2 + (draw * 7 + b * 5) % 14, static_cast<u16>((draw + b) % 4 << 9));
            for (int i = 0; i < t->num_v; i++) {
                t->node[i].pos = zuFVec{rnd(-reach, reach), rnd(-reach, reach),
                                        (draw % 7 == 6 ? -300.0f : Z) + rnd(-0.5f, 0.5f) * reach, 1.0f};
                t->node[i].pow = rnd(0.5f, 40.0f);
            }
        }
        work.mat = draw % 2 ? &local : nullptr;
        const EfctPacketResult r = Draw(0x80000000u | static_cast<u32>(draw) * 0x030507u, draw % 3 == 1,
                                        draw % 4 ? st : nullptr, draw % 4);
        for (const GsWrite& g : r.writes)
            for (uint64_t v : {static_cast<uint64_t>(g.reg), g.value}) h = (h ^ v) * 1099511628211ull;
        n += r.writes.size();
        work.mat = nullptr;
        EfctThunderFree(work.top);
        work.top = work.end = nullptr;
    }
    EXPECT_EQ(n, 7148u);
    EXPECT_EQ(h, 0x947cc84ff09d4d9ull);
}

// Awkward bolts pinned from the segment-at-a-time form: repeated nodes
// (zero-length segments, a direction of (0, 0)), nodes on the eye plane and
// behind it, infinities and NaNs in positions and widths, bolts of 2 to 13
// nodes so that every lane count is met.
TEST_F(EfctThunderPackets, AwkwardBoltsWriteTheSameWrites) {
    PacketRand rnd{31337u};
    const float odd[] = {INFINITY, -INFINITY, NAN, 0.0f, -0.0f, 3e38f, -3e38f, 1e-30f};
    zuFVec st[2] = {{0.0f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.25f, 1.0f, 0.75f}};
    uint64_t h = 1469598103934665603ull;
    size_t n = 0;
    for (int draw = 0; draw < 36; draw++) {
        for (int b = 0; b < 2; b++) {
            EfctThunder* t = Bolt(2 + (draw + b * 5) % 12, static_cast<u16>((draw + b) % 4 << 9));
            for (int i = 0; i < t->num_v; i++) {
                zuFVec p = {rnd(-200.0f, 200.0f), rnd(-200.0f, 200.0f), Z + rnd(-100.0f, 100.0f), 1.0f};
                if (i > 0 && (draw + i) % 3 == 0) p = t->node[i - 1].pos;   // zero-length segment
                if (draw % 6 == 1) p.z = i % 3 == 0 ? 0.0f : (i % 3 == 1 ? -Z : p.z);
                if (draw % 5 == 2 && i % 4 == 1) (&p.x)[(draw + i) % 3] = odd[(draw + i) % 8];
                t->node[i].pos = p;
                t->node[i].pow = draw % 9 == 4 ? odd[(draw + i) % 8] : rnd(0.0f, 30.0f);
            }
        }
        const EfctPacketResult r = Draw(0x80000000u | static_cast<u32>(draw) * 0x010203u, draw % 2,
                                        draw % 3 ? st : nullptr, 2);
        for (const GsWrite& g : r.writes)
            for (uint64_t v : {static_cast<uint64_t>(g.reg), g.value}) h = (h ^ v) * 1099511628211ull;
        n += r.writes.size();
        EfctThunderFree(work.top);
        work.top = work.end = nullptr;
    }
    EXPECT_EQ(n, 6696u);
    EXPECT_EQ(h, 0x97e2ff49654bfd1ull);
}

// ---- Render type 14 -------------------------------------------------------------

class EfctPThunder : public EfctThunderPackets {
protected:
    void SetUp() override {
        EfctThunderPackets::SetUp();
        mem = static_cast<Mem*>(zuCalloc(1, sizeof(Mem)));
        gen = &mem->gen;
        keys = mem->keys;
        pinit = &mem->pinit;
        rinit = &mem->rinit;
        *gen = Gen();
        keys[0] = EfctRGBAKey{0, 0.0f, 255, 255, 255, 0x80};
        pinit->thunderType = EFCT_THUNDER_EVEN;
        pinit->colorKey.set(keys);
        pinit->colorKeyNums = 1;
        pinit->length = 2.0f;
        pinit->thunderData.set(gen);
        rinit->type = EFCT_P_THUNDER;
        rinit->renderInitData.set(pinit);
        EfctFrameInit(&frame);
        std::memset(static_cast<void*>(particles), 0, sizeof particles);
        for (int i = 0; i < 3; i++) {
            particles[i].id = static_cast<u16>(i);
            particles[i].baseScale = 512;
            particles[i].fadeAlpha = 0x80;
            particles[i].pos = zuFVec{0.0f, -50.0f, Z, 1.0f};
            particles[i].vel = zuFVec{0.0f, 1.0f, 0.0f, 0.0f};
        }
    }
    void TearDown() override {
        EfctParticleRenderWorkDestroy(&rw);
        EfctFrameClear(&frame);
        zuFree(mem);
        EfctThunderPackets::TearDown();
    }
    EfctPThunderWork* Make() {
        EfctParticleRenderWorkInit(&rw, rinit, &frame, 3);
        return static_cast<EfctPThunderWork*>(rw.renderWork);
    }
    size_t DrawList(EfctParticle* list) {
        TaskPause();
        TaskStart();
        GsRecordClear();
        EfctParticleRenderWorkRender(&rw, nullptr, list, 0);
        TaskPause();
        TaskStart();
        return GsRecordCurrent().prims.size();
    }
    // The records the work points at by 32-bit addresses live in engine memory.
    struct Mem {
        EfctThunderInitData gen;
        EfctRGBAKey keys[1];
        EfctPThunderInitData pinit;
        EfctParticleRenderInitData rinit;
    };
    Mem* mem = nullptr;
    EfctThunderInitData* gen = nullptr;
    EfctRGBAKey* keys = nullptr;
    EfctPThunderInitData* pinit = nullptr;
    EfctParticleRenderInitData* rinit = nullptr;
    EfctParticleRenderWork rw{};
    EfctFrame frame;
    EfctParticle particles[3];
};

// A birth makes a bolt of length x 50 up y, width scaled by baseScale; a
// rebirth frees the old one first; alpha 0 sends nothing.
TEST_F(EfctPThunder, BirthsRebirthsAndAlpha) {
    EfctPThunderWork* w = Make();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->type, 4);
    EXPECT_EQ(rw.renderFunc, EfctPThunderRender);
    EXPECT_EQ(DrawList(&particles[0]), 0u) << "not born: no bolt";
    particles[0].baseScale = 256;
    InitRand(3);
    EfctParticleRenderInitParticle(&rw, &particles[0]);
    EfctThunderWork* bolt = w->thunderWorkTable[0];
    ASSERT_NE(bolt, nullptr);
    ASSERT_NE(bolt->top, nullptr);
    EXPECT_EQ(bolt->top->pow, 2.0f);
    EXPECT_NEAR(bolt->top->node[0].pos.y, 0.0f, 1e-4f);
    if (bolt->top->generation == 0) {
        EXPECT_NEAR(bolt->top->node[bolt->top->num_v - 1].pos.y, 100.0f, 1e-3f);
    }
    // A work block and two blocks per bolt record.
    const auto blocksOf = [](const EfctThunderWork* t) {
        int n = 1;
        for (const EfctThunder* b = t->top; b; b = b->next) n += 2;
        return n;
    };
    const int blocks = zuMemBlockCount(), oldBlocks = blocksOf(bolt);
    EfctParticleRenderInitParticle(&rw, &particles[0]);
    ASSERT_NE(w->thunderWorkTable[0], nullptr);
    EXPECT_EQ(zuMemBlockCount() - blocks, blocksOf(w->thunderWorkTable[0]) - oldBlocks) << "the old bolt is freed";
    EXPECT_GT(DrawList(&particles[0]), 0u);
    keys[0].a = 0;
    EXPECT_EQ(DrawList(&particles[0]), 0u);
    EXPECT_TRUE(GsRecordCurrent().writes.empty());
}

// Without generator data the slots stay empty; ids outside the table are
// skipped; unknown normal types place as type 0; type 2 with the target at
// the frame gives a bolt of no length.
TEST_F(EfctPThunder, NoDataUnknownTypesAndTarget) {
    pinit->thunderData.set(nullptr);
    EfctPThunderWork* w = Make();
    EfctParticleRenderInitParticle(&rw, &particles[0]);
    EXPECT_EQ(w->thunderWorkTable[0], nullptr);
    EXPECT_EQ(DrawList(&particles[0]), 0u);
    EfctParticleRenderWorkDestroy(&rw);
    EXPECT_EQ(EfctPThunderDestroy(&rw), nullptr);

    pinit->thunderData.set(gen);
    pinit->normType = 7;
    w = Make();
    particles[1].id = 3;
    EfctParticleRenderInitParticle(&rw, &particles[1]);
    EXPECT_EQ(DrawList(&particles[1]), 0u);
    EfctParticleRenderInitParticle(&rw, &particles[0]);
    EXPECT_GT(DrawList(&particles[0]), 0u);
    EfctParticleRenderWorkDestroy(&rw);

    pinit->normType = EFCT_P_THUNDER_TARGET;
    w = Make();
    EfctParticleRenderInitParticle(&rw, &particles[0]);
    ASSERT_NE(w->thunderWorkTable[0], nullptr);
    for (const EfctThunder* t = w->thunderWorkTable[0]->top; t; t = t->next)
        for (const EfctThunderNode* n = t->node; n; n = n->next) EXPECT_LT(std::fabs(n->pos.y), 1e-3f);
}

// The stored record with its nested generator record, in place and copied.
TEST(EfctPThunderUnserialize, InPlaceAndCopied) {
    struct Stored {
        u32 lead[4];
        EfctPThunderInitData d;
        EfctThunderInitData g;
        EfctRGBAKey key;
    };
    for (int allocFlg : {0, 1}) {
        auto* s = static_cast<Stored*>(zuCalloc(1, sizeof(Stored)));
        s->d.thunderData.addr = offsetof(Stored, g) - offsetof(Stored, d);
        s->d.colorKey.addr = offsetof(Stored, key) - offsetof(Stored, d);
        s->d.colorKeyNums = 1;
        s->g.level = 2;
        EfctBasicUnserializeSetSpan(s, sizeof(Stored));
        char* top = reinterpret_cast<char*>(s);
        EXPECT_EQ(EfctPThunderUnserialize(0, top, allocFlg), nullptr);
        auto* d = reinterpret_cast<EfctPThunderInitData*>(EfctPThunderUnserialize(16, top, allocFlg));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d == &s->d, allocFlg == 0);
        ASSERT_NE(d->thunderData.get(), nullptr);
        EXPECT_EQ(d->thunderData.get() == &s->g, allocFlg == 0);
        EXPECT_EQ(d->thunderData.get()->level, 2);
        EXPECT_EQ(d->colorKey.get() == &s->key, allocFlg == 0);
        EXPECT_EQ(d->texDataName.get(), nullptr);
        if (allocFlg) {
            zuFree(d->thunderData.get());
            zuFree(d->colorKey.get());
            zuFree(d);
        }
        EfctBasicUnserializeSetSpan(nullptr, 0);
        zuFree(s);
    }
}

}  // namespace
