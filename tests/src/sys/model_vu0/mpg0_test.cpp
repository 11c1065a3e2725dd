// The VU0 programs, run directly on a VU0 data-memory image.
#include <array>
#include <cmath>

#include "src/sys/s_model_mpg1.h"
#include "tests/src/sys/model_vu0/vu0_image.h"

namespace {

// Matrices take four quadwords each, so the one at 0xC0 ends where the next begins. The part grows
// from quadword 0 and has to stay below these addresses.
constexpr u32 MAT_A = 0xC0;    // view matrix: translate z by 100
constexpr u32 MAT_B = 0xC4;    // also x by 50
constexpr u32 COLOR_TABLE = 0xD0;
// Parameter blocks have 16 quadwords from here, because the data image ends at 0x100. Tests that
// need two blocks at once put the second at 0xF8.
constexpr u32 BLOCK = 0xF0;

// pers for a node at view depth 40: X = 2048 + 10 x, Z = 100000, F = 20.
void put_pers(Vu0Image& m, u32 at) {
    // Scales that are divided by depth: at depth 40, 400 / 40 = 10 screen units per unit of x,
    // 4000000 / 40 = 100000 for Z and 800 / 40 = 20 for fog.
    m.set(at, 400, 400, 4000000, 800);
    m.set(at + 1, 2048, 2048, 0, 0);
    m.set(at + 2, 1, 1, 1, 1);
    m.set(at + 3, 0, 0, 0, 0);
    // This row and the next are the lower and upper limits of the wide box, for X, Y and Z. X =
    // 8048 fails against 4080, and Y = -952 fails against 16.
    m.set(at + 4, 16, 16, 1, 0);
    m.set(at + 5, 4080, 4080, 16777215.0f, 0);
    // Upper colour limits per channel; a red of 200 comes out as 128 and an alpha of 300 as 255.
    m.set(at + 6, 128, 128, 128, 255);
}

// Runs skinning alone over kinds 0, 1 and 5 and reads the nodes back in place. The half-weighted
// node separates blending from picking one matrix: 0.5 * 1 + 0.5 * 51 = 26. The pre-lit node has
// its full weight on the second matrix, which would give x = 51, so x = 1 shows that VU0 takes the
// first matrix for kind 5.
TEST(Mpg0Skel, BlendsMatricesTakesColoursAndLinksTheNodes) {
    Vu0Image m;
    TestNode p{1, 2, 3, 0, 0, 1};
    TestNode half = p;
    half.w0 = half.w1 = 2048;
    TestNode prelit = p;
    prelit.w0 = 0;
    prelit.w1 = 4096;   // a VU1 kind 5 would take matrix B
    prelit.color_at = COLOR_TABLE;
    m.lay_out({{0, {p}, {MAT_A}}, {1, {p, half}, {MAT_A, MAT_B}}, {5, {prelit}, {MAT_A, MAT_B}}}, {0x8000, 0x8001, 2});
    m.view_matrix(MAT_A);
    m.view_matrix(MAT_B, 50);
    // The table holds integers, while the colours are read back from the nodes as floats, so the
    // expected 10, 20, 30, 40 also cover the conversion.
    m.seti(COLOR_TABLE, 10, 20, 30, 40);
    m.set(BLOCK, 1, 2, 3, 4);
    m.run(ModelMpg0Skel, BLOCK, MODEL_MPG0_SKEL_ENTRY);

    struct Expect {
        float x;
        float color[4];
    } expect[] = {{1, {1, 2, 3, 4}}, {1, {1, 2, 3, 4}}, {26, {1, 2, 3, 4}}, {1, {10, 20, 30, 40}}};
    for (u32 i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        const float* v = m.qf(m.node(i));
        EXPECT_EQ(v[0], expect[i].x);
        EXPECT_EQ(v[1], 2.0f);
        EXPECT_EQ(v[2], 103.0f);
        EXPECT_EQ(v[3], 103.0f) << "w carries the view depth";
        const float* n = m.qf(m.node(i) + 1);
        EXPECT_EQ(n[2], 1.0f);
        for (int c = 0; c < 4; c++) EXPECT_EQ(m.qf(m.node(i) + 2)[c], expect[i].color[c]);
        // The third word of a node's last quadword becomes the address of the next node, four
        // quadwords on. The last node therefore links to the end-mark slot.
        EXPECT_EQ(m.qu(m.node(i) + 3)[2], m.node(i) + 4);
    }
    // The slot after the last node links to itself, which is how the end of the list is told from
    // a node. The layout reserves four quadwords for it before the strip list.
    EXPECT_EQ(m.qu(m.nodes_end + 3)[2], m.nodes_end) << "end mark";
}

// Takes one node through skinning, environment map, specular map and projection. Projection has to
// come last: it replaces the view position with screen coordinates and the next-node link with q,
// while the environment map needs the view position (30, 0, 40), which normalizes to (0.6, 0,
// 0.8).
TEST(Mpg0Record, KnownPartGivesPositionsColoursAndAllThreeCoordinatePairs) {
    Vu0Image m;
    TestNode n{30, 0, -60, 0, 0, -1};
    n.s = 0.5f;
    n.t = 0.25f;
    m.lay_out({{0, {n}, {MAT_A}}}, {0x8000, 0x8000, 0, 0});
    m.view_matrix(MAT_A);
    m.set(BLOCK, 200, 100, -5, 300);
    m.run(ModelMpg0Skel, BLOCK, MODEL_MPG0_SKEL_ENTRY);
    // Environment map with the identity; specular map rows.
    m.set(0xF8, 1, 0, 0, 0);
    m.set(0xF9, 0, 1, 0, 0);
    m.set(0xFA, 0, 0, 1, 0);
    m.run(ModelMpg0Envmap, 0xF8);
    m.set(BLOCK, 1, 0, 0, 0);
    m.set(BLOCK + 1, 0, 1, 0, 0);
    m.set(BLOCK + 2, 0.1f, 0.2f, 0, 0);
    m.set(BLOCK + 3, 0.5f, 0.5f, 0, 0);
    m.set(BLOCK + 4, 0, 0, 0, 2.0f);
    // Runs after the environment map because its result overwrites x and y of the normal that the
    // reflection is computed from.
    m.run(ModelMpg0Specular, BLOCK);
    put_pers(m, 0xE8);   // any quadword serves as a block
    m.run(ModelMpg0Persfvg, 0xE8);

    const u32* xyzf = m.qu(m.node(0));
    // Screen x and y carry 4 fraction bits: 2048 + 400 * 30 / 40 = 2348, stored times 16.
    EXPECT_EQ(xyzf[0], 2348u * 16);
    EXPECT_EQ(xyzf[1], 2048u * 16);
    EXPECT_EQ(xyzf[2], 100000u * 16);
    EXPECT_EQ(xyzf[3], 20u << 4) << "fog only: inside the view volume and the wide box";
    const float* spec_env = m.qf(m.node(0) + 1);
    // With the normal (0, 0, -1) the third row is negated, scaled by 2 and added to the 0.5
    // offset: 0.5 - 2 * 0.1 = 0.3, and 0.5 - 2 * 0.2 = 0.1 below.
    EXPECT_NEAR(spec_env[0], 0.3f, 1e-6);
    EXPECT_NEAR(spec_env[1], 0.1f, 1e-6);
    // Reflection of (0.6, 0, 0.8) about n = (0, 0, -1) is (0.6, 0, -0.8).
    EXPECT_NEAR(spec_env[3], 0.5f + 0.6f / (2.0f * std::sqrt(3.6f)), 1e-6);
    const s32* rgba = m.qi(m.node(0) + 2);
    EXPECT_EQ(rgba[0], 128);
    EXPECT_EQ(rgba[1], 100);
    EXPECT_EQ(rgba[2], 0);
    EXPECT_EQ(rgba[3], 255);
    const float* stq = m.qf(m.node(0) + 3);
    float q = 1.0f / 40.0f;
    EXPECT_FLOAT_EQ(stq[0], 0.5f * q);
    EXPECT_FLOAT_EQ(stq[1], 0.25f * q);
    EXPECT_FLOAT_EQ(stq[2], q);
    EXPECT_NEAR(stq[3], 0.5f, 1e-6) << "environment t";
}

// The low bits of the fourth word record which view planes a vertex is beyond. At depth 40, x = 50
// exceeds the depth and sets bit 1, yet its X of 2548 is still inside the wide box, so the two
// kinds of bits are checked apart.
TEST(Mpg0Record, ClipFlagsAndWideBoxBits) {
    struct Case {
        float x, y, vz;   // view position
        u32 bits;
    } cases[] = {
        {30, 0, 40, 0},
        {50, 0, 40, 1},
        {-50, 0, 40, 2},
        {0, 50, 40, 4},
        {0, -50, 40, 8},
        {600, 0, 40, 1 | MODEL_MPG0_BOX_BITS},   // X = 8048
        {0, -300, 40, 8 | MODEL_MPG0_BOX_BITS},  // Y below 16
        {0, 0, 0.1f, MODEL_MPG0_BOX_BITS},       // Z beyond the Z buffer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Vu0Image m;
        // Subtracting 100 cancels the matrix translation, so the table can list view depths.
        // Positions keep 4 fraction bits and truncate toward zero, so the depth listed as 0.1
        // arrives as 0.125; Z is then 32000000, still beyond 16777215.
        m.lay_out({{0, {TestNode{c.x, c.y, c.vz - 100, 0, 0, 1}}, {MAT_A}}}, {0x8000, 0x8000, 0, 0});
        m.view_matrix(MAT_A);
        m.run(ModelMpg0Skel, BLOCK, MODEL_MPG0_SKEL_ENTRY);
        put_pers(m, 0xE8);
        m.run(ModelMpg0Persfvg, 0xE8);
        EXPECT_EQ(m.qu(m.node(0))[3] & (MODEL_MPG0_BOX_BITS | MODEL_MPG0_CLIP_BITS), c.bits);
    }
}

// A node after skinning, at the origin.
void lit_node(Vu0Image& m, float nx, float ny, float nz) {
    // Only the addresses matter here: the fixed-point node written by the layout is replaced below
    // with the float values skinning would leave. The colour starts at 1, not 0, so a light that
    // overwrites instead of adding is noticed.
    m.lay_out({{0, {TestNode{0, 0, 0, 0, 0, 1}}, {MAT_A}}}, {});
    m.set(m.node(0), 0, 0, 0, 0);
    m.set(m.node(0) + 1, nx, ny, nz, 0);
    m.set(m.node(0) + 2, 1, 1, 1, 1);
}

// The light is 10 units from the node, and the factor is f_ra / distance + f_rb, limited to 0..1:
// 5 / 10 + 0.25 = 0.75. A spot multiplies this by s_a * cosine + s_b; the node lies on the axis,
// so 0.5 * 1 + 0.25 = 0.75. The direction u runs from the light to the node, which is why a normal
// of +z counts as facing a light at z = -10.
TEST(Mpg0Lighting, PointAndSpotLightsFollowDirectionFalloffAndSpread) {
    struct Case {
        const char* what;
        float nz;                 // normal (0, 0, nz); the light lies at z = -10
        float f_ra, f_rb, s_a, s_b;
        bool spot;
        float gain;               // expected colour increment / light colour
    } cases[] = {
        {"facing, partial falloff", 1, 5, 0.25f, 0, 0, false, 0.75f},
        {"n.u <= 0 gets nothing", -1, 5, 0.25f, 0, 0, false, 0},
        {"falloff saturates at 1", 1, 20, 0, 0, 0, false, 1},
        {"falloff <= 0 adds nothing", 1, -5, 0, 0, 0, false, 0},
        {"spread scales a spot", 1, 20, 0, 0.5f, 0.25f, true, 0.75f},
        {"spread <= 0 adds nothing", 1, 20, 0, -1, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vu0Image m;
        lit_node(m, 0, 0, c.nz);
        m.set(BLOCK, 0, 0, -10, 1);
        m.set(BLOCK + 1, 0, 0, 1, 0);
        m.set(BLOCK + 2, 40, 80, 120, 0);
        m.set(BLOCK + 3, c.f_ra, c.f_rb, c.s_a, c.s_b);
        m.run(c.spot ? ModelMpg0Spot : ModelMpg0Point, BLOCK);
        const float* col = m.qf(m.node(0) + 2);
        EXPECT_FLOAT_EQ(col[0], 1 + 40 * c.gain);
        EXPECT_FLOAT_EQ(col[1], 1 + 80 * c.gain);
        EXPECT_FLOAT_EQ(col[2], 1 + 120 * c.gain);
        EXPECT_EQ(col[3], 1.0f);
    }
}

TEST(Mpg0Lighting, ParallelSetAndTheTwoFinishes) {
    Vu0Image m;
    lit_node(m, 0, 0, 1);
    // Set 1: light 0 along +z (colour 10), light 1 along -z (ignored).
    m.set(BLOCK, 0, 0, 0, 0);
    m.set(BLOCK + 1, 0, 0, 0, 0);
    // Directions are stored by component, one light per lane, so this row holds the z of every
    // light. The normal (0, 0, 1) gives 1 for light 0 and -1 for light 1, and the negative one
    // must not subtract colour.
    m.set(BLOCK + 2, 1, -1, 0, 0);
    m.set(BLOCK + 4, 10, 10, 10, 0);
    m.set(BLOCK + 5, 50, 50, 50, 0);
    m.run(ModelMpg0Para, BLOCK);
    EXPECT_EQ(m.qf(m.node(0) + 2)[0], 11.0f);

    // lambert0: lane 0 along +z with colour 2, lane 3 the half-vector
    // (0, 0, 0.5); global ambient 4.
    m.set(0xF8, 0, 0, 0, 0);
    m.set(0xF9, 0, 0, 0, 0);
    m.set(0xFA, 1, 0, 0, 0.5f);
    m.set(0xFB, 4, 4, 4, 1);
    m.set(0xFC, 2, 2, 2, 0);
    m.set(0xFD, 0, 0, 0, 0);
    m.set(0xFE, 0, 0, 0, 0);
    m.set(0xFF, 0, 0, 0, 0);
    // Reads the first light block ahead of the finish, which gets its own, separate block. The
    // values taken here serve both finishes below.
    m.run(ModelMpg0Lambert, 0xF8, MODEL_MPG0_LAMBERT_TAKE);
    // diffuse 3, ambient 0.5, (brightness 2, alpha 128, phong a 3, b 1)
    m.set(BLOCK, 3, 3, 3, 0);
    m.set(BLOCK + 1, 0.5f, 0.5f, 0.5f, 0);
    m.set(BLOCK + 2, 2, 128, 3, 1);
    m.run(ModelMpg0Lambert, BLOCK, MODEL_MPG0_LAMBERT_LFINISH);
    const float* c = m.qf(m.node(0) + 2);
    // Ambient times global ambient plus diffuse times the gathered light: 2 + 3 * 13 = 41. The 11
    // is the start colour 1 plus the parallel light.
    EXPECT_EQ(c[0], 0.5f * 4 + 3 * (11 + 2));
    EXPECT_EQ(c[3], 128.0f) << "Lambert alpha is the environment alpha";

    // Resets the node's colour to 1 but leaves the finish block in place, so the second finish
    // starts from known light.
    lit_node(m, 0, 0, 1);
    m.run(ModelMpg0Lambert, BLOCK, MODEL_MPG0_LAMBERT_PFINISH);
    EXPECT_EQ(m.qf(m.node(0) + 2)[0], 0.5f * 4 + 3 * (1 + 2));
    // Lane 3 gives n.h = 0.5, so alpha is 2 * (3 * 0.5 + 1) = 5.
    EXPECT_EQ(m.qf(m.node(0) + 2)[3], 2 * (3 * 0.5f + 1)) << "Phong alpha follows lane 3";
}

TEST(Mpg0Texmat, TruncatesTowardZero) {
    Vu0Image m;
    TestNode n{0, 0, 0, 0, 0, 1};
    n.s = 0.5f;
    n.t = -0.25f;
    m.lay_out({{0, {n}, {MAT_A}}}, {});
    m.set(BLOCK, 0.3f, 0, 0, 0);
    m.set(BLOCK + 1, 0, 0.3f, 0, 0);
    // The offset is scaled to 12 fraction bits as well: 2048 * 0.3 + 0.4096 = 614.8. Rounding
    // would give 615, and rounding down would turn -307.2 into -308, so the pair pins truncation
    // for both signs.
    m.set(BLOCK + 3, 0.0001f, 0, 0, 1);
    m.run(ModelMpg0Texmat, BLOCK);
    EXPECT_EQ(m.qi(m.node(0) + 3)[0], 614);    // 614.8
    EXPECT_EQ(m.qi(m.node(0) + 3)[1], -307);   // -307.2
}

// Records already projected: screen positions and fourth words.
struct Vtx {
    s32 x, y;
    u32 w3;
};

// Builds a part of one node per vertex and then overwrites the first quadword of each node with
// projected values. The flags need one element per vertex; 0x8000 marks an entry that closes no
// triangle.
void strip_of(Vu0Image& m, const std::vector<Vtx>& v, const std::vector<u32>& flags) {
    std::vector<TestNode> nodes(v.size(), TestNode{0, 0, 1, 0, 0, 1});
    std::vector<u32> strip;
    for (size_t i = 0; i < v.size(); i++) strip.push_back(static_cast<u32>(i) | flags[i]);
    m.lay_out({{0, nodes, {MAT_A}}}, strip);
    for (size_t i = 0; i < v.size(); i++)
        m.seti(m.node(static_cast<u32>(i)), static_cast<u32>(v[i].x), static_cast<u32>(v[i].y), 0, v[i].w3);
}

// Winding alternates along a strip, so the sign of the area that means "facing away" flips with
// the entry's index k. In the first case the areas are 256 at k = 2 and -256 at k = 3, and both
// are dropped.
TEST(Mpg0Clip, FacingDropsBackAndZeroAreaTrianglesByListParity) {
    struct Case {
        const char* what;
        Vtx c, d;
        bool drop2, drop3;
    } cases[] = {
        {"a > 0 at even k, a < 0 at odd k: both face away", {0, 16, 0}, {16, 16, 0}, true, true},
        {"a = 0 at both: degenerate, dropped", {32, 0, 0}, {48, 0, 0}, true, true},
        {"a < 0 at even k, a > 0 at odd k: both kept", {0, -16, 0}, {16, -16, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vu0Image m;
        strip_of(m, {{0, 0, 0}, {16, 0, 0}, c.c, c.d}, {0x8000, 0x8000, 0, 0});
        m.run(ModelMpg0Clip1, BLOCK);
        EXPECT_EQ(m.entry(2) >> 15, c.drop2 ? 1u : 0u);
        EXPECT_EQ(m.entry(3) >> 15, c.drop3 ? 1u : 0u);
        EXPECT_EQ(m.entry(2) & MODEL_MPG0_ADDR_MASK, m.node(2)) << "the address is kept";
    }
}

// Compares two clip routines on one strip. The first also applies the box bit, which bars entries
// 2 to 4; the second tests only shared view planes. Entry 3 has a negative area at an odd index
// and is still kept by the second, so facing plays no part there.
TEST(Mpg0Clip, BoxHistoryAndSharedViewPlanes) {
    // Vertex 2 lies outside the wide box: it closes no triangle, nor do the
    // two after it. Vertices 3-5 all lie beyond the right view plane.
    std::vector<Vtx> v = {{0, 0, 0}, {16, 0, 0}, {0, -16, MODEL_MPG0_BOX_BITS}, {16, 16, 1}, {32, 0, 1}, {48, 16, 1},
                          {64, 0, 0}};
    std::vector<u32> flags = {0x8000, 0x8000, 0, 0, 0, 0, 0};

    Vu0Image m;
    strip_of(m, v, flags);
    m.run(ModelMpg0Clip0v, BLOCK);
    u32 expect0v[] = {1, 1, 1, 1, 1, 1, 0};
    for (u32 k = 0; k < 7; k++) EXPECT_EQ(m.entry(k) >> 15, expect0v[k]) << k;
    // Node addresses leave the top bits of an entry free, and the planes shared by the triangle's
    // three vertices are noted there.
    EXPECT_EQ(m.entry(5) & 0xF000, MODEL_MPG0_SHARED_BITS);
    EXPECT_EQ(m.entry(6) & 0x7FFF, m.node(6)) << "history ends after three entries";

    Vu0Image only_shared;
    strip_of(only_shared, v, flags);
    only_shared.run(ModelMpg0Clipv, BLOCK);
    u32 expectv[] = {1, 1, 0, 0, 0, 1, 0};
    for (u32 k = 0; k < 7; k++) EXPECT_EQ(only_shared.entry(k) >> 15, expectv[k]) << k;
}

// Overwrites one header word to make the part's bounds invalid and expects skinning, projection
// and clipping to leave memory untouched.
TEST(Mpg0Part, PartReachingTheParameterBlocksIsNotComputed) {
    struct Case {
        const char* what;
        u32 word, value;   // header word to overwrite
    } cases[] = {
        {"end-mark slot past 0xEF", 3, 0xF0},
        {"strip list past 0xEF", 7, 0xF1},
        {"nodes before the node headers", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vu0Image m;
        m.lay_out({{0, {TestNode{1, 2, 3, 0, 0, 1}}, {MAT_A}}}, {0x8000, 0x8000, 0, 0});
        m.view_matrix(MAT_A);
        // Words 0 to 7 span the first two header quadwords: word 2 is the node start, 3 the node
        // end and 7 the strip end.
        m.qu(c.word / 4)[c.word % 4] = c.value;
        m.set(BLOCK, 9, 9, 9, 9);
        u32 before[0x100 * 4];
        std::memcpy(before, m.vu.data, sizeof before);
        m.run(ModelMpg0Skel, BLOCK, MODEL_MPG0_SKEL_ENTRY);
        put_pers(m, 0xF8);
        // The projection block was written after the snapshot, so its area is copied into the
        // snapshot again; otherwise the test's own write would count as a difference.
        std::memcpy(before + 4 * 0xF8, m.qu(0xF8), 8 * 16);
        m.run(ModelMpg0Persfvg, 0xF8);
        m.run(ModelMpg0Clip1, BLOCK);
        EXPECT_EQ(std::memcmp(before, m.vu.data, sizeof before), 0) << "nothing written";
    }
}

}  // namespace

namespace {

// VU0 and VU1 run the same skinning, lighting and texture-coordinate
// arithmetic on the same part data (kinds 0-4; VU0 skins kinds 5-7 as 4).
TEST(Mpg0Contract, AgreesWithTheVu1ProgramOnTheSamePart) {
    Vu0Image m;
    TestNode a{3, -2, 5, 0.6f, 0, -0.8f};
    a.s = 0.25f;
    TestNode b{-7, 4, 1, 0, 1, 0};
    // The weights sum to 4096, so the kind 2 group blends all three matrices with this node.
    b.w0 = 2048, b.w1 = 1024, b.w2 = 1024;
    TestNode c{1, 1, -30, 0, 0, -1};
    c.color_at = COLOR_TABLE;
    m.lay_out({{0, {a, b}, {MAT_A}}, {2, {b, a}, {MAT_A, MAT_B, 0xC8}}, {4, {c}, {MAT_B}}}, {});
    m.view_matrix(MAT_A);
    m.view_matrix(MAT_B, 50, 80);
    m.view_matrix(0xC8, -20, 120);
    m.seti(COLOR_TABLE, 10, 20, 30, 40);

    VuUnit& v1 = *VuUnitOf(1);
    std::memset(v1.data, 0, 0x4000);
    // Copies the part, matrices and colour table to the same addresses in VU1, so the addresses in
    // the headers hold there too. The parameter area from 0xF0 is left out, since VU1 reads its
    // blocks at 0x1E0.
    std::memcpy(v1.data, m.vu.data, 0xF0 * 16);
    v1.top = 0;
    // Gives both units the same block and runs one step on each. The steps build on each other's
    // node data, so their order has to match on both sides.
    auto both = [&](u32 (*vu0)(VuUnit&, u32), u32 entry0, u32 entry1, const std::vector<std::array<float, 4>>& block,
                    u32 at0 = BLOCK) {
        for (size_t i = 0; i < block.size(); i++) {
            std::memcpy(m.qf(at0 + static_cast<u32>(i)), block[i].data(), 16);
            std::memcpy(VuQwF(v1, 0x1E0 + static_cast<u32>(i)), block[i].data(), 16);
        }
        m.run(vu0, at0, entry0);
        v1.itop = 0x1E0;
        ModelMpg1View(v1, entry1);
    };
    // The tolerance is relative for large values and absolute near zero, because the two programs
    // need not round alike.
    auto expect_same = [&](const char* step, int qw, int lanes) {
        SCOPED_TRACE(step);
        for (u32 n = m.nodes_top; n < m.nodes_end; n += 4)
            for (int i = 0; i < lanes; i++) {
                float x0 = m.qf(n + qw)[i], x1 = VuQwF(v1, n + qw)[i];
                EXPECT_NEAR(x0, x1, 1e-5f * (1 + std::fabs(x1))) << "node " << n << " lane " << i;
            }
    };

    both(ModelMpg0Skel, MODEL_MPG0_SKEL_ENTRY, MODEL_MPG1_SKEL, {{100, 50, 25, 64}});
    expect_same("skinned position", 0, 4);
    expect_same("skinned normal", 1, 3);
    expect_same("colour", 2, 4);

    both(ModelMpg0NNorm, 0, MODEL_MPG1_NORMNORM, {});
    both(ModelMpg0Para, 0, MODEL_MPG1_PARA,
         {{0.6f, 0, 0, 0}, {0, 1, 0, 0}, {-0.8f, 0, 1, 0}, {0, 0, 0, 0},   // nlm
          {10, 20, 30, 0}, {5, 5, 5, 0}, {1, 2, 3, 0}, {}});                // lcm
    both(ModelMpg0Spot, 0, MODEL_MPG1_SPOT, {{0, 0, 60, 1}, {0, 0, 1, 0}, {40, 80, 120, 0}, {300, -0.5f, 0.8f, 0.3f}});
    expect_same("lights", 2, 4);
    // VU0 takes lambert0 first and the finish block separately; VU1 reads
    // both from one block.
    std::vector<std::array<float, 4>> lambert = {{0, 0.6f, 0, 0.3f}, {0, 0, 1, 0.2f}, {1, -0.8f, 0, 0.9f}, {4, 5, 6, 1},
                                                 {2, 2, 2, 0},       {1, 0, 0, 0},    {0, 3, 0, 0},        {},
                                                 {0.5f, 0.25f, 1, 0}, {0.1f, 0.2f, 0.3f, 0}, {1.5f, 128, 2, 0.5f}};
    // One VU1 finish corresponds to two VU0 runs, so the shared helper cannot be used: rows 0 to 7
    // go to the first run, rows 8 to 10 to the second, and VU1 gets all 11 in a row.
    for (u32 i = 0; i < 8; i++) std::memcpy(m.qf(0xF8 + i), lambert[i].data(), 16);
    m.run(ModelMpg0Lambert, 0xF8, MODEL_MPG0_LAMBERT_TAKE);
    for (u32 i = 0; i < 3; i++) std::memcpy(m.qf(BLOCK + i), lambert[8 + i].data(), 16);
    m.run(ModelMpg0Lambert, BLOCK, MODEL_MPG0_LAMBERT_PFINISH);
    for (u32 i = 0; i < 11; i++) std::memcpy(VuQwF(v1, 0x1E0 + i), lambert[i].data(), 16);
    v1.itop = 0x1E0;
    ModelMpg1View(v1, MODEL_MPG1_PFINISH);
    expect_same("Phong finish", 2, 4);

    // Environment coordinates: VU1 keeps them in d3.xy, VU0 in the w of
    // quadwords 1 and 3.
    both(ModelMpg0Envmap, 0, MODEL_MPG1_CALCENV, {{0.8f, 0, 0.6f, 0}, {0, 1, 0, 0}, {-0.6f, 0, 0.8f, 0}});
    // Compared by hand because the two layouts differ. This step comes last, as on VU1 it replaces
    // the texture coordinates in the node's last quadword.
    for (u32 n = m.nodes_top; n < m.nodes_end; n += 4) {
        EXPECT_NEAR(m.qf(n + 1)[3], VuQwF(v1, n + 3)[0], 1e-5f) << n;
        EXPECT_NEAR(m.qf(n + 3)[3], VuQwF(v1, n + 3)[1], 1e-5f) << n;
    }
}

}  // namespace
