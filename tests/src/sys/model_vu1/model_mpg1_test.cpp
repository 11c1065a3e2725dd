// The VU1 model program run through VIF1: part data in VU1 memory, MSCAL of
// each routine, and the strips it kicks, read back as GS primitives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/vif/vif.h"
#include "platform/vif/vu_program.h"
#include "src/sys/s_model_mpg1.h"

namespace {

alignas(16) uint32_t words[64];

void Vif1(std::vector<uint32_t> w) {
    std::memcpy(words, w.data(), w.size() * 4);
    VifWrite(1, words, w.size());
}

float* F(uint32_t qw) { return reinterpret_cast<float*>(VuMemory(VU1_DATA_ADDR + qw * 16, 16)); }
int32_t* I(uint32_t qw) { return reinterpret_cast<int32_t*>(VuMemory(VU1_DATA_ADDR + qw * 16, 16)); }
void SetF(uint32_t qw, float x, float y, float z, float w) {
    float* p = F(qw);
    p[0] = x, p[1] = y, p[2] = z, p[3] = w;
}
void SetI(uint32_t qw, int32_t x, int32_t y, int32_t z, int32_t w) {
    int32_t* p = I(qw);
    p[0] = x, p[1] = y, p[2] = z, p[3] = w;
}

constexpr uint32_t kMatDepth = 0x100;   // view matrix with w = z, depth 8
constexpr uint32_t kMatFlat = 0x104;    // view matrix with w = 8 for every z
constexpr uint32_t kMatShift = 0x108;   // another bone: moved by 100 in x
constexpr uint32_t kParam = MODEL_MPG1_ITOP0;

struct Node {
    int32_t x, y, z;         // position, 4 fraction bits applied by the builder
    int32_t s = 0, t = 0;    // texture coordinates, 12 fraction bits
    int32_t nz = -4096;      // normal z
    int32_t w0 = 4096, w1 = 0;
};

// Lays a one-group part out in buffer 0 and sets the view parameters.
struct PartFixture {
    uint32_t nodes_top = 4, nodes_end = 4, strip_top = 0, strip_end = 0;

    PartFixture(const std::vector<Node>& nodes, const std::vector<uint32_t>& strip, int kind = 0,
                uint32_t mat = kMatDepth, uint32_t mat1 = kMatShift) {
        std::memset(VuMemory(VU1_DATA_ADDR, 0), 0, VU1_MEM_SIZE);
        nodes_end = nodes_top + 4 * static_cast<uint32_t>(nodes.size());
        strip_top = nodes_end + 4;
        strip_end = strip_top + static_cast<uint32_t>(strip.size() + 3) / 4;
        SetI(0, 1, 0, static_cast<int32_t>(nodes_top), static_cast<int32_t>(nodes_end));
        SetI(1, 0, 0, static_cast<int32_t>(strip_top), static_cast<int32_t>(strip_end));
        SetI(2, static_cast<int32_t>(nodes.size()), 2 * kind, static_cast<int32_t>(nodes_top),
             static_cast<int32_t>(nodes_end));
        SetI(3, static_cast<int32_t>(mat), static_cast<int32_t>(mat1), 0, 0);
        for (size_t i = 0; i < nodes.size(); i++) {
            uint32_t q = nodes_top + 4 * static_cast<uint32_t>(i);
            const Node& n = nodes[i];
            SetI(q, n.x * 16, n.y * 16, n.z * 16, 0);
            SetI(q + 1, 0, 0, n.nz, 0);
            SetI(q + 2, n.w0, n.w1, 0, 0);
            SetI(q + 3, n.s, n.t, 0, 0);
        }
        uint32_t* s = reinterpret_cast<uint32_t*>(I(strip_top));
        for (size_t i = 0; i < strip.size(); i++) s[i] = strip[i] == ~0u ? 0 : strip[i];
        // Matrices: p.x M0 + p.y M1 + p.z M2 + M3.
        SetF(kMatDepth, 1, 0, 0, 0), SetF(kMatDepth + 1, 0, 1, 0, 0), SetF(kMatDepth + 2, 0, 0, 1, 1),
            SetF(kMatDepth + 3, 0, 0, 8, 8);
        SetF(kMatFlat, 1, 0, 0, 0), SetF(kMatFlat + 1, 0, 1, 0, 0), SetF(kMatFlat + 2, 0, 0, 1, 0),
            SetF(kMatFlat + 3, 0, 0, 8, 8);
        SetF(kMatShift, 1, 0, 0, 0), SetF(kMatShift + 1, 0, 1, 0, 0), SetF(kMatShift + 2, 0, 0, 1, 1),
            SetF(kMatShift + 3, 100, 0, 8, 8);
        SetF(MODEL_MPG1_RGBA_MAX, 128, 255, 255, 255);
        SetF(MODEL_MPG1_VSP, 64, -64, 1024, 4096);          // S0
        SetF(MODEL_MPG1_VSP + 1, 2048, 2048, 0, -200);      // S1
        SetF(MODEL_MPG1_VGP, 1, 1, 1, 1);                   // G0
        SetF(MODEL_MPG1_VGP + 1, 0, 0, 0, 0);               // G1
        SetF(kParam, 200.7f, 100.5f, 50.2f, 64.9f);         // part colour
        Vif1({0x03000000u, 0x02000000u});                   // BASE 0, OFFSET 0: TOP stays 0
    }
    uint32_t node(int i) const { return nodes_top + 4 * static_cast<uint32_t>(i); }
};

constexpr uint32_t N(uint32_t i, bool flag = false) { return (4 + 4 * i) | (flag ? 0x8000u : 0); }

void Call(uint32_t entry, uint32_t itop = kParam) { Vif1({0x04000000u | itop, 0x14000000u | entry}); }

// A draw template: vertex GIF tag, then an environment tag writing PRIM 0x7C
// and one A+D register.
void Template(uint32_t at) {
    uint64_t q[6] = {0x3000000000008004ull, 0x412, (0x7cull << 47) | (1ull << 46) | 0x8000u | 1ull | (1ull << 60),
                     0xe, 0, 0x3d};
    std::memcpy(I(at), q, sizeof q);
    SetF(at + 7, 255, 255, 255, 128);
    SetF(at + 8, 0.5f, 0.25f, 1, 0.5f);
}

std::vector<GsPrim> DrawPrims(uint32_t entry) {
    GifReset();
    GsRecordClear();
    Template(MODEL_MPG1_ITOP1);
    Call(entry, MODEL_MPG1_ITOP1);
    const GsFrame& f = GsRecordCurrent();
    return std::vector<GsPrim>(f.prims.begin(), f.prims.end());
}

class ModelMpg1 : public testing::Test {
protected:
    void SetUp() override {
        VifReset(1);
        ModelMpg1Init();
        // Upload through the chain's RET block, as the renderer's CALL does.
        const uint32_t* chain = reinterpret_cast<const uint32_t*>(model_mpg1_view);
        VifWriteTag(1, chain + 2);
        VifWrite(1, chain + 4, MODEL_MPG1_CHAIN_QWC * 4);
    }
};

TEST_F(ModelMpg1, UploadChainLoadsTheWholeProgram) {
    EXPECT_EQ(model_mpg1_view[0] & 0xffff, MODEL_MPG1_CHAIN_QWC);
    EXPECT_EQ(VuProgramAt(1, 0), MODEL_MPG1_CODE);
    EXPECT_EQ(VuProgramAt(1, MODEL_MPG1_INSTRS - 1), MODEL_MPG1_CODE);
    EXPECT_EQ(VuProgramAt(1, MODEL_MPG1_INSTRS), -1);
}

TEST_F(ModelMpg1, QuadUnderAKnownCamera) {
    PartFixture p({{-1, -1, 0, 0, 0}, {1, -1, 0, 4096, 0}, {-1, 1, 0, 0, 4096}, {1, 1, 8, 4096, 2048}},
                  {N(0, true), N(1, true), N(2), N(3)});
    Call(MODEL_MPG1_SKEL);
    EXPECT_EQ(I(p.node(3) + 3)[2], static_cast<int32_t>(p.node(4)));   // next-node links
    EXPECT_EQ(I(p.nodes_end + 3)[2], static_cast<int32_t>(p.nodes_end));  // end mark
    std::vector<GsPrim> prims = DrawPrims(MODEL_MPG1_DRAW0);
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(prims[0].prim & 0x7ff, 0x7cu);
    EXPECT_EQ(prims[0].path, GIF_PATH1);
    // X = 2048 + 64 x q, Y = 2048 - 64 y q, Z = 1024 q, F = clamp(-200 + 4096 q).
    struct Want {
        uint16_t x, y;
        uint32_t z;
        uint8_t f;
        float s, t, q;
    };
    const Want want[4] = {{2040 * 16, 2056 * 16, 128, 255, 0, 0, 0.125f},
                          {2056 * 16, 2056 * 16, 128, 255, 0.125f, 0, 0.125f},
                          {2040 * 16, 2040 * 16, 128, 255, 0, 0.125f, 0.125f},
                          {2052 * 16, 2044 * 16, 64, 56, 0.0625f, 0.03125f, 0.0625f}};
    const GsVertex* got[4] = {&prims[0].v[0], &prims[0].v[1], &prims[0].v[2], &prims[1].v[2]};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i]->x, want[i].x);
        EXPECT_EQ(got[i]->y, want[i].y);
        EXPECT_EQ(got[i]->z, want[i].z);
        EXPECT_EQ(got[i]->f, want[i].f);
        EXPECT_FLOAT_EQ(got[i]->s, want[i].s);
        EXPECT_FLOAT_EQ(got[i]->t, want[i].t);
        EXPECT_FLOAT_EQ(got[i]->q, want[i].q);
        // The part colour clamped to rgba_max and truncated.
        EXPECT_EQ((std::vector<int>{got[i]->r, got[i]->g, got[i]->b, got[i]->a}), (std::vector<int>{128, 100, 50, 64}));
    }
}

TEST_F(ModelMpg1, BlendedKindWithFullFirstWeightLandsLikeKindZero) {
    PartFixture p({{3, -2, 5}}, {}, 1);
    I(p.node(0) + 2)[0] = 4096, I(p.node(0) + 2)[1] = 0;
    Call(MODEL_MPG1_SKEL);
    std::vector<float> blended(F(p.node(0)), F(p.node(0)) + 4);
    PartFixture q({{3, -2, 5}}, {}, 0);
    Call(MODEL_MPG1_SKEL);
    EXPECT_EQ(blended, std::vector<float>(F(q.node(0)), F(q.node(0)) + 4));
    // Half and half moves halfway to the second bone.
    PartFixture h({{3, -2, 5, 0, 0, -4096, 2048, 2048}}, {}, 1);
    Call(MODEL_MPG1_SKEL);
    EXPECT_FLOAT_EQ(F(h.node(0))[0], 53.0f);
}

TEST_F(ModelMpg1, LightingRoutines) {
    // One node at view (0, 0, 8) facing the camera (normal -z); colour starts at 0.
    struct Case {
        const char* name;
        uint32_t entry;
        float pos_z, f_ra, f_rb, s_a, s_b;
        float want;   // red after the light (colour 100 per channel)
    };
    const Case cases[] = {
        {"point behind the face", MODEL_MPG1_POINT, 4, 8, 0, 0, 0, 0},
        {"point in front, saturating distance", MODEL_MPG1_POINT, 12, 8, 0, 0, 0, 100},
        {"point, distance term one half", MODEL_MPG1_POINT, 12, 2, 0, 0, 0, 50},
        {"point, distance term below zero", MODEL_MPG1_POINT, 12, -1, 0, 0, 0, 0},
        {"spot, cone term one half", MODEL_MPG1_SPOT, 12, 8, 0, 0.5f, 0, 50},
        {"spot behind the face", MODEL_MPG1_SPOT, 4, 8, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartFixture p({{0, 0, 0}}, {});
        SetF(kParam, 0, 0, 0, 0);
        Call(MODEL_MPG1_SKEL);
        SetF(MODEL_MPG1_ITOP1, 0, 0, c.pos_z, 0);
        SetF(MODEL_MPG1_ITOP1 + 1, 0, 0, -1, 0);
        SetF(MODEL_MPG1_ITOP1 + 2, 100, 100, 100, 0);
        SetF(MODEL_MPG1_ITOP1 + 3, c.f_ra, c.f_rb, c.s_a, c.s_b);
        Call(c.entry, MODEL_MPG1_ITOP1);
        EXPECT_FLOAT_EQ(F(p.node(0) + 2)[0], c.want);
    }
}

TEST_F(ModelMpg1, FinishesAndTextureMatrix) {
    for (uint32_t entry : {MODEL_MPG1_LFINISH, MODEL_MPG1_PFINISH}) {
        SCOPED_TRACE(entry);
        PartFixture p({{0, 0, 0, 4096, -4096}}, {});
        SetF(kParam, 0, 0, 0, 0);
        Call(MODEL_MPG1_SKEL);
        // Light 0 along +z in lane 0; lane 3 of row 2 is the half vector (-0.5 on z).
        SetF(0x3E0, 0, 0, 0, 0), SetF(0x3E1, 0, 0, 0, 0), SetF(0x3E2, -1, 0, 0, -0.5f), SetF(0x3E3, 1, 1, 1, 0);
        SetF(0x3E4, 10, 20, 30, 0), SetF(0x3E5, 0, 0, 0, 0), SetF(0x3E6, 0, 0, 0, 0), SetF(0x3E7, 0, 0, 0, 0);
        SetF(0x3E8, 2, 2, 2, 0);            // diffuse
        SetF(0x3E9, 5, 5, 5, 0);            // ambient
        SetF(0x3EA, 2, 64, 300, 10);        // brightness, alpha, phong a, phong b
        Call(entry, MODEL_MPG1_ITOP1);
        const float* c = F(p.node(0) + 2);
        EXPECT_EQ((std::vector<float>{c[0], c[1], c[2]}), (std::vector<float>{25, 45, 65}));
        EXPECT_FLOAT_EQ(c[3], entry == MODEL_MPG1_LFINISH ? 64.0f : 2 * (300 * 0.5f + 10));
    }
    // Texture matrix in 12-bit fixed point truncates toward zero.
    PartFixture p({{0, 0, 0, 4096, -4096}}, {});
    Call(MODEL_MPG1_SKEL);
    SetF(0x3E0, 0.3f, 0, 0, 0), SetF(0x3E1, 0, 0.3f, 0, 0), SetF(0x3E2, 0, 0, 0, 0), SetF(0x3E3, 0, 0, 0, 0);
    Call(MODEL_MPG1_TEXMAT, MODEL_MPG1_ITOP1);
    EXPECT_EQ(I(p.node(0) + 3)[0], 1228);
    EXPECT_EQ(I(p.node(0) + 3)[1], -1228);
}

TEST_F(ModelMpg1, StripFacingAndJoining) {
    const std::vector<Node> quad = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 8}};
    struct Case {
        const char* name;
        std::vector<uint32_t> strip;
        uint32_t entry;
        size_t prims;
    };
    const Case cases[] = {
        {"both drawn", {N(0, true), N(1, true), N(2), N(3)}, MODEL_MPG1_DRAW0, 2},
        {"both face the camera", {N(0, true), N(1, true), N(2), N(3)}, MODEL_MPG1_DRAW1, 2},
        {"first faces away, no culling", {N(1, true), N(0, true), N(2), N(3)}, MODEL_MPG1_DRAW0, 2},
        {"first faces away, culled", {N(1, true), N(0, true), N(2), N(3)}, MODEL_MPG1_DRAW1, 1},
        {"flat draw culls too", {N(1, true), N(0, true), N(2), N(3)}, MODEL_MPG1_DRAW3, 1},
        {"second strip joins the first", {N(0, true), N(1, true), N(2), N(3), N(0), N(1), N(2, true), N(2, true)},
         MODEL_MPG1_DRAW0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartFixture p(quad, c.strip);
        Call(MODEL_MPG1_SKEL);
        EXPECT_EQ(DrawPrims(c.entry).size(), c.prims);
    }
    // The joining triangle is (2, 3, 0); flat draws colour every vertex with
    // quadword 7 x quadword 8.
    PartFixture p(quad, {N(0, true), N(1, true), N(2), N(3), N(0), N(1), N(2, true), N(2, true)});
    Call(MODEL_MPG1_SKEL);
    std::vector<GsPrim> prims = DrawPrims(MODEL_MPG1_DRAW2);
    ASSERT_EQ(prims.size(), 4u);
    EXPECT_EQ(prims[2].v[0].x, 2040 * 16);
    EXPECT_EQ(prims[2].v[1].x, 2052 * 16);
    EXPECT_EQ(prims[2].v[2].y, 2056 * 16);
    EXPECT_EQ((std::vector<int>{prims[3].v[2].r, prims[3].v[2].g, prims[3].v[2].b, prims[3].v[2].a}),
              (std::vector<int>{127, 63, 255, 64}));
}

TEST_F(ModelMpg1, ScissoringClipsAgainstTheClipVolumeAndTheStripGoesOn) {
    // b lies beyond x = w (w = 8): triangle (b, a, c) is cut to a quad, then
    // (a, c, d) is drawn by the main strip as if nothing had been inserted.
    const std::vector<Node> nodes = {{0, 0, 0}, {16, 0, 0}, {0, 4, 0}, {-4, -4, 0}};
    for (uint32_t entry : {MODEL_MPG1_DRAW8, MODEL_MPG1_DRAW0}) {
        SCOPED_TRACE(entry);
        PartFixture p(nodes, {N(1, true), N(0, true), N(2), N(3)}, 0, kMatFlat);
        Call(MODEL_MPG1_SKEL);
        std::vector<GsPrim> prims = DrawPrims(entry);
        if (entry == MODEL_MPG1_DRAW0) {   // without scissoring the clipped triangle is simply not drawn
            ASSERT_EQ(prims.size(), 1u);
            continue;
        }
        ASSERT_EQ(prims.size(), 3u);
        // Reference: x <= w cuts b-a at (8, 0) and c-b at (8, 2); screen
        // X = 2048 + 8 x, Y = 2048 - 8 y; the strip order is ba, a, cb, c.
        auto xy = [](const GsVertex& v) { return std::pair<int, int>(v.x / 16, v.y / 16); };
        using P = std::pair<int, int>;
        EXPECT_EQ((std::vector<P>{xy(prims[0].v[0]), xy(prims[0].v[1]), xy(prims[0].v[2])}),
                  (std::vector<P>{{2112, 2048}, {2048, 2048}, {2112, 2032}}));
        EXPECT_EQ((std::vector<P>{xy(prims[1].v[0]), xy(prims[1].v[1]), xy(prims[1].v[2])}),
                  (std::vector<P>{{2048, 2048}, {2112, 2032}, {2048, 2016}}));
        EXPECT_EQ((std::vector<P>{xy(prims[2].v[0]), xy(prims[2].v[1]), xy(prims[2].v[2])}),
                  (std::vector<P>{{2048, 2048}, {2048, 2016}, {2016, 2080}}));
        // Clipped vertices round their colour; the main strip truncates.
        EXPECT_EQ(prims[0].v[1].g, 101);
        EXPECT_EQ(prims[2].v[0].g, 100);
    }
}

TEST_F(ModelMpg1, ScissoringBehindTheNearPlane) {
    // z < -|w| (w = 8) for the vertices at z -20 (view z -12).
    struct Case {
        const char* name;
        std::vector<Node> nodes;
        bool drawn;
    };
    const Case cases[] = {
        {"one vertex behind: clipped even when culling", {{0, 0, 0}, {4, 0, -20}, {0, 4, 0}}, true},
        {"all three behind: dropped", {{0, 0, -20}, {4, 0, -20}, {0, 4, -20}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t best = 0;
        // Either winding: the clipped part is drawn in one of them at least.
        for (auto strip : {std::vector<uint32_t>{N(0, true), N(1, true), N(2), N(2, true)},
                           std::vector<uint32_t>{N(1, true), N(0, true), N(2), N(2, true)}}) {
            PartFixture p(c.nodes, strip, 0, kMatFlat);
            Call(MODEL_MPG1_SKEL);
            best = std::max(best, DrawPrims(MODEL_MPG1_DRAW7).size());
        }
        EXPECT_EQ(best > 0, c.drawn);
    }
}

// What a run leaves behind: VU1 data memory and the GS record.
struct Outcome {
    std::vector<uint8_t> memory;
    std::vector<GsPrim> prims;
    std::vector<std::pair<int, uint64_t>> writes;
};

std::vector<uint8_t> Vu1Data() {
    const uint8_t* m = VuMemory(VU1_DATA_ADDR, VU1_MEM_SIZE);
    return {m, m + VU1_MEM_SIZE};
}

// Starts a run over from VU1 data `start`, with the scalar or the 4-lane
// loops (these with or without their 8-lane steps).
void RunFrom(const std::vector<uint8_t>& start, bool scalar, bool wide = true) {
    std::memcpy(VuMemory(VU1_DATA_ADDR, VU1_MEM_SIZE), start.data(), VU1_MEM_SIZE);
    ModelMpg1Init();   // the output packet flip starts over
    ModelMpg1SetScalar(scalar);
    ModelMpg1SetWide(wide);
}

Outcome DrawOutcome(uint32_t draw) {
    Outcome o;
    o.prims = DrawPrims(draw);
    o.memory = Vu1Data();
    for (const GsWrite& w : GsRecordCurrent().writes) o.writes.emplace_back(w.reg, w.value);
    return o;
}

void ExpectSameOutcome(const Outcome& ref, const Outcome& lanes) {
    size_t differ = 0;
    while (differ < ref.memory.size() && ref.memory[differ] == lanes.memory[differ]) differ++;
    EXPECT_EQ(differ, ref.memory.size()) << "first differing byte of VU1 memory";
    ASSERT_EQ(ref.prims.size(), lanes.prims.size());
    if (!ref.prims.empty()) {
        EXPECT_EQ(0, std::memcmp(ref.prims.data(), lanes.prims.data(), ref.prims.size() * sizeof(GsPrim)));
    }
    EXPECT_TRUE(ref.writes == lanes.writes);
}

// The 4-lane loops against the scalar reference, bit for bit: random parts
// (every skinning kind, lighting, each draw) with values that reach every
// saturating and clamping branch dropped into some nodes (infinities, NaNs
// of both signs, depth 0, coordinates past the 32-bit range, colours
// outside 0..rgba_max, denormals, a NaN lane in rgba_max).
TEST_F(ModelMpg1, FourLaneLoopsMatchTheScalarReferenceBitForBit) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float specials[] = {0.0f, -0.0f, inf, -inf, nan, -nan, 3e38f, -3e38f, 1e-40f, 2.2e9f, -2.2e9f, 1e30f};
    const uint32_t draws[] = {MODEL_MPG1_DRAW0, MODEL_MPG1_DRAW1, MODEL_MPG1_DRAW2,
                              MODEL_MPG1_DRAW3, MODEL_MPG1_DRAW7, MODEL_MPG1_DRAW8};
    uint32_t seed = 12345;
    auto rnd = [&](int lo, int hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + static_cast<int>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
    };
    auto rndf = [&](float scale) { return static_cast<float>(rnd(-1000, 1000)) * scale / 1000.0f; };
    int drawn = 0;
    for (int round = 0; round < 42; round++) {
        SCOPED_TRACE(round);
        int kind = round % 7;
        uint32_t draw = draws[round % 6];
        bool phong = round & 1, odd_values = round % 4 != 0;
        std::vector<Node> nodes;
        const int n_nodes = round % 5 == 3 ? 27 : 28;   // an odd count leaves a node out of the pairs
        for (int i = 0; i < n_nodes; i++)
            nodes.push_back({rnd(-12, 12), rnd(-12, 12), rnd(-6, 10), rnd(-9000, 9000), rnd(-9000, 9000),
                             rnd(-4096, 4096), rnd(0, 4096), rnd(0, 4096)});
        std::vector<uint32_t> strip;
        // Strips start every nine entries; in odd rounds the list's first two
        // entries are left unflagged (no triangle ends there all the same).
        for (uint32_t i = 0; i < 28; i++)
            strip.push_back(N(static_cast<uint32_t>(rnd(0, n_nodes - 1)), (i + round % 2) % 9 < 2 || rnd(0, 15) == 0));
        // Some lists read one vertex from the clip packet area (a copy of
        // node 3), so its quadword is made vertex by vertex between others.
        const bool in_packets = round % 4 == 2;
        if (in_packets) strip[9] = 0x1B0 | (strip[9] & 0x8000);
        // Every third part is placed by the random matrix alone (moved less,
        // to stay in view), whose signed zeros can leave a normal's word at -0.
        bool alone = round % 3 == 0;
        PartFixture p(nodes, strip, kind, alone ? kMatShift : kMatDepth);
        if (kind >= 4)
            for (int i = 0; i < n_nodes; i++) I(p.node(i))[3] = rnd(0, 3);   // colour table rows at the part header
        const float reach = alone ? 3 : 50;
        SetF(kMatShift, rndf(1.5f), rndf(0.3f), 0, 0), SetF(kMatShift + 3, rndf(reach), rndf(reach), 8, 8);
        SetF(kMatShift + 1, rnd(0, 1) ? -0.0f : rndf(0.3f), 1, 0, 0);
        std::vector<float> lights(44);
        for (float& f : lights) f = rndf(2);
        std::vector<float> special_at(28 * 16, 0.0f);
        std::vector<bool> is_special(28 * 16, false);
        if (odd_values)
            for (int i = 0; i < 40; i++) {
                int at = rnd(0, 28 * 16 - 1);
                special_at[at] = specials[rnd(0, 11)], is_special[at] = true;
            }
        float rgba_lane3 = round % 5 == 4 ? nan : 255.0f;
        std::vector<uint8_t> start = Vu1Data();
        auto run = [&](bool scalar, bool wide) {
            RunFrom(start, scalar, wide);
            auto put_specials = [&] {
                for (size_t i = 0; i < special_at.size(); i++)
                    if (is_special[i]) F(p.node(0))[i] = special_at[i];
                if (odd_values) {   // outside every plane of the clip volume, either side
                    SetF(p.node(5), 1e30f, 1e30f, 1e30f, 1), SetF(p.node(6), -1e30f, -1e30f, -1e30f, 1);
                }
            };
            Call(MODEL_MPG1_SKEL);
            put_specials();
            std::memcpy(F(MODEL_MPG1_ITOP1), lights.data(), 44 * 4);
            // Either light alone and both, so that one's result is not
            // hidden by the other's.
            if (round % 3 != 2) Call(MODEL_MPG1_PARA, MODEL_MPG1_ITOP1);
            if (round % 3 != 1) Call(phong ? MODEL_MPG1_PFINISH : MODEL_MPG1_LFINISH, MODEL_MPG1_ITOP1);
            put_specials();
            if (in_packets) std::memcpy(I(0x1B0), I(p.node(3)), 64);
            F(MODEL_MPG1_RGBA_MAX)[3] = rgba_lane3;
            return DrawOutcome(draw);
        };
        Outcome ref = run(true, false);
        for (bool wide : {false, true}) {
            SCOPED_TRACE(wide);
            Outcome lanes = run(false, wide);
            ModelMpg1SetScalar(false);
            ExpectSameOutcome(ref, lanes);
        }
        drawn += ref.prims.size() > 0;
    }
    EXPECT_GT(drawn, 25);   // the table draws, not only refuses
}

// Nodes run on past the end of VU1 memory into its start: the last one
// straddles the end, and so does the last pair the lighting takes at once.
// The part header is at 0x3D0 (BASE 0x3D0 makes TOP 0x3D0), the node
// headers before the nodes empty but the first.
TEST_F(ModelMpg1, NodesWrappingAtTheEndOfMemoryMatchTheScalarReference) {
    constexpr uint32_t kHeader = 0x3D0, kNodes = 0x3F2;
    for (int kind : {0, 1, 5}) {
        SCOPED_TRACE(kind);
        std::vector<Node> nodes;
        for (int i = 0; i < 4; i++)
            nodes.push_back({i - 2, 3 - i, i + 1, 500 * i, 900 - 200 * i, 1000 * i - 4000, 4096 - 900 * i, 900 * i});
        PartFixture p(nodes, {}, kind);
        for (uint32_t q = 0; q < 16; q++) std::memcpy(I((kNodes + q) & 0x3ff), I(p.node(0) + q), 16);
        SetI(kHeader, 1, 0, kNodes, kNodes + 16);
        SetI(kHeader + 2, 4, 2 * kind, kNodes, kNodes + 16);
        SetI(kHeader + 3, kMatDepth, kMatShift, 0, 0);
        Vif1({0x03000000u | kHeader, 0x02000000u});
        std::vector<float> lights(44);
        for (size_t i = 0; i < lights.size(); i++) lights[i] = 0.1f * static_cast<float>((i * 7) % 11) - 0.4f;
        std::vector<uint8_t> start = Vu1Data();
        auto run = [&](bool scalar, bool wide) {
            RunFrom(start, scalar, wide);
            Call(MODEL_MPG1_SKEL);
            std::memcpy(F(MODEL_MPG1_ITOP1), lights.data(), 44 * 4);
            Call(MODEL_MPG1_PFINISH, MODEL_MPG1_ITOP1);
            return Vu1Data();
        };
        std::vector<uint8_t> ref = run(true, false);
        EXPECT_NE(0, std::memcmp(ref.data(), start.data(), 16)) << "the last node wrote over the start of memory";
        EXPECT_TRUE(ref == run(false, false));
        EXPECT_TRUE(ref == run(false, true));
        ModelMpg1SetScalar(false);
    }
}

// Strip entries and nodes may lie where the draw writes its packets (clipped
// polygons from 0x1A0, the output packets from 0x1F0): each is read as the
// vertices sent before it left it. The four-lane loops make a quadword's
// vertices before sending any, and start the next quadword's division while
// sending, so they must not do either there.
TEST_F(ModelMpg1, EntriesAndNodesWhereThePacketsAreWrittenAreReadAsSent) {
    std::vector<Node> nodes;
    for (int i = 0; i < 12; i++)
        nodes.push_back({i == 11 ? 30 : (i % 4) * 3 - 5, (i / 4) * 3 - 4, i == 7 ? -20 : (i % 3) - 1, 700 * i, 350 * i});
    std::vector<uint32_t> strip;
    for (uint32_t i = 0; i < 16; i++) strip.push_back(N(i % 12, i == 0 || i == 1 || i == 9));
    // Two of the entries name copies of nodes inside the first output packet.
    strip[5] = 0x1F4, strip[10] = 0x1F8, strip[14] = 0x1F4;
    PartFixture p(nodes, strip);
    Call(MODEL_MPG1_SKEL);
    std::memcpy(I(0x1F4), I(p.node(3)), 64);
    std::memcpy(I(0x1F8), I(p.node(6)), 64);
    // The strip moved to straddle the start of the clip packets.
    constexpr uint32_t kStrip = 0x19E;
    for (uint32_t q = 0; q < 4; q++) std::memcpy(I(kStrip + q), I(p.strip_top + q), 16);
    SetI(1, 0, 0, kStrip, kStrip + 4);
    std::vector<uint8_t> start = Vu1Data();
    for (uint32_t draw : {MODEL_MPG1_DRAW0, MODEL_MPG1_DRAW1, MODEL_MPG1_DRAW2, MODEL_MPG1_DRAW7, MODEL_MPG1_DRAW8}) {
        SCOPED_TRACE(draw);
        RunFrom(start, true);
        Outcome ref = DrawOutcome(draw);
        RunFrom(start, false);
        Outcome lanes = DrawOutcome(draw);
        ModelMpg1SetScalar(false);
        EXPECT_FALSE(ref.prims.empty());
        ExpectSameOutcome(ref, lanes);
    }
}

}  // namespace
