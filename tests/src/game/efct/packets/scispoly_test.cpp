#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "src/game/efct/scispoly.h"
#include "tests/src/game/efct/packets/packets_fixture.h"

namespace {

// cm: the unit matrix, so a point is inside when |x|, |y|, |z| <= 1. sm: 100
// pixels a unit around (2048, 2048), depth 1000 a unit above 5000, w 1.
zuMat ScreenMatrix() {
    zuMat m = {};
    m.m[0][0] = 100.0f;
    m.m[1][1] = 100.0f;
    m.m[2][2] = 1000.0f;
    m.m[3][0] = 2048.0f;
    m.m[3][1] = 2048.0f;
    m.m[3][2] = 5000.0f;
    m.m[3][3] = 1.0f;
    return m;
}

struct Vertex {
    float s, t;
    uint32_t r, a;
    float x, y;
};

struct Scissored {
    long bytes = 0;       // written into the packet
    uint64_t prim = ~0ull;
    std::vector<Vertex> v;
};

ScisNode Node(float x, float y, float r = 0.0f, float s = 0.0f) {
    return ScisNode{{x, y, 0.0f, 1.0f}, {r, 0.0f, 0.0f, 128.0f}, {s, 0.5f, 1.0f, 0.0f}};
}

class ScisPoly : public EfctPacketTest {
protected:
    void SetUp() override {
        EfctPacketTest::SetUp();
        ScisPolyInit();
        cm = zu_unit_matrix;
        sm = ScreenMatrix();
    }
    void TearDown() override {
        ScisPolyQuit();
        EfctPacketTest::TearDown();
    }

    // One call between Push and Pop (unless bracket is false); what the GS
    // took from it.
    Scissored Run(const std::vector<ScisNode>& nodes, int flag, bool poly = true, u_long prmode = 0x48,
                  bool bracket = true) {
        Scissored out;
        const EfctPacketResult r = EfctPacketRun(EfctPacketKind::MainMemory, [&](EfctGifPacket* pk) {
            if (bracket) {
                EXPECT_NE(ScisPolySPRWorkPushEfctSPad(), nullptr);
            }
            const char* before = reinterpret_cast<const char*>(pk->packet.pCurrent);
            (poly ? ScisPolyMakePacket : ScisLineMakePacket)(&pk->packet, nodes.data(),
                                                             static_cast<int>(nodes.size()), &cm, &sm, prmode, flag);
            out.bytes = reinterpret_cast<const char*>(pk->packet.pCurrent) - before;
            if (bracket) ScisPolySPRWorkPopEfctSPad();
        });
        EXPECT_EQ(r.depthBefore, r.depthAfter);
        Vertex cur{};
        for (const GsWrite& w : r.writes) {
            if (w.reg == GS_PRIM) out.prim = w.value;
            if (w.reg == GS_ST) {
                cur.s = SOf(w.value);
                cur.t = TOf(w.value);
            }
            if (w.reg == GS_RGBAQ) {
                cur.r = static_cast<uint32_t>(w.value & 0xFF);
                cur.a = static_cast<uint32_t>(w.value >> 24 & 0xFF);
            }
            if (w.reg == GS_XYZF2) {
                cur.x = (static_cast<float>(XOf(w.value)) / 16.0f - 2048.0f) / 100.0f;
                cur.y = (static_cast<float>(YOf(w.value)) / 16.0f - 2048.0f) / 100.0f;
                out.v.push_back(cur);
            }
        }
        return out;
    }

    zuMat cm{}, sm{};
};

void ExpectAt(const Vertex& v, float x, float y, const char* what) {
    EXPECT_NEAR(v.x, x, 0.01f) << what;
    EXPECT_NEAR(v.y, y, 0.01f) << what;
}

TEST_F(ScisPoly, ClassificationCodes) {
    zuMat gm = {};   // the GS range: twice the drawing volume across
    gm.m[0][0] = gm.m[1][1] = 0.5f;
    gm.m[2][2] = gm.m[3][3] = 1.0f;
    const zuFVec inside[2] = {{0.5f, 0.5f, 0.0f, 1.0f}, {-0.5f, 0.0f, 0.0f, 1.0f}};
    const zuFVec oneOut[2] = {{1.5f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    const zuFVec beyondBoth[2] = {{2.5f, 0.0f, 0.0f, 1.0f}, {3.0f, -0.5f, 0.0f, 1.0f}};
    const zuFVec belowAndLeft[2] = {{0.0f, -1.5f, 0.0f, 1.0f}, {-1.5f, 0.0f, 0.0f, 1.0f}};
    EXPECT_EQ(ScisPolyClip(inside, 0, &cm, &gm), 0xFFF000u);
    EXPECT_EQ(ScisPolyClip(inside, 2, &cm, &gm), 0u);
    EXPECT_EQ(ScisPolyClip(oneOut, 2, &cm, &gm), 0x040u);
    EXPECT_EQ(ScisPolyClip(beyondBoth, 2, &cm, &gm), 0x041041u);
    // Beyond two different planes: visible in part, nothing in the AND.
    EXPECT_EQ(ScisPolyClip(belowAndLeft, 2, &cm, &gm), 0x280u);
    // The stored w counts: w 2 brings x 1.5 inside.
    const zuFVec wide[1] = {{1.5f, 0.0f, 0.0f, 2.0f}};
    EXPECT_EQ(ScisPolyClip(wide, 1, &cm, &gm), 0u);
    EXPECT_EQ(ScisPolyVcm(), zuGetViewDrawMatrix());
    EXPECT_EQ(ScisPolyVgm(), zuGetViewGsMatrix());
}

TEST_F(ScisPoly, InsidePolygonKeepsItsVerticesAndOrder) {
    // The last vertex lies on the plane x = +w: inside.
    const std::vector<ScisNode> tri = {Node(-0.5f, -0.5f), Node(0.5f, -0.5f), Node(1.0f, 0.5f)};
    for (int flag : {0, 1}) {
        const Scissored r = Run(tri, flag);
        EXPECT_EQ(r.prim, 0x4Du) << flag;
        ASSERT_EQ(r.v.size(), 3u) << flag;
        ExpectAt(r.v[0], -0.5f, -0.5f, "first");
        ExpectAt(r.v[1], 0.5f, -0.5f, "second");
        ExpectAt(r.v[2], 1.0f, 0.5f, "on the plane");
        EXPECT_EQ(r.v[0].a, 128u);
        EXPECT_FLOAT_EQ(r.v[0].t, 0.5f);
    }
}

// A, B, C, D with only B beyond x = +w: A, cut(A, B), cut(C, B), C, D, the
// cuts' colours and texture coordinates taken at the position's t.
TEST_F(ScisPoly, OneCornerOutGivesTwoCuts) {
    const std::vector<ScisNode> sq = {Node(0.4f, -0.7f, 0.0f, 0.0f), Node(1.1f, 0.0f, 140.0f, 0.7f),
                                      Node(0.4f, 0.7f, 0.0f, 0.0f), Node(-0.3f, 0.0f, 0.0f, 0.0f)};
    const Scissored r = Run(sq, 1);
    ASSERT_EQ(r.v.size(), 5u);
    ExpectAt(r.v[0], 0.4f, -0.7f, "A");
    ExpectAt(r.v[1], 1.0f, -0.1f, "cut(A, B)");
    ExpectAt(r.v[2], 1.0f, 0.1f, "cut(C, B)");
    ExpectAt(r.v[3], 0.4f, 0.7f, "C");
    ExpectAt(r.v[4], -0.3f, 0.0f, "D");
    // t = 0.6 / 0.7 along both cut edges.
    for (int i : {1, 2}) {
        EXPECT_NEAR(r.v[i].r, 120.0, 1.0) << i;
        EXPECT_NEAR(r.v[i].s, 0.6f, 1e-5f) << i;
    }
    EXPECT_EQ(r.v[0].r, 0u);
}

TEST_F(ScisPoly, NothingWrittenForEmptyOrRefusedClippedCalls) {
    const std::vector<ScisNode> beyond = {Node(1.2f, 0.0f), Node(1.5f, 0.5f), Node(1.1f, 0.9f)};
    EXPECT_EQ(Run(beyond, 1).bytes, 0);
    EXPECT_EQ(Run({}, 1).bytes, 0);
    // The fast path writes its tags even with no vertex, and takes the
    // nodes as they are.
    const Scissored empty = Run({}, 0);
    EXPECT_GT(empty.bytes, 0);
    EXPECT_TRUE(empty.v.empty());
    EXPECT_EQ(Run(beyond, 0).v.size(), 3u);
    // Six vertices would need more than the work arrays hold: refused on the
    // clipped path, drawn as given on the fast one.
    std::vector<ScisNode> six;
    for (int i = 0; i < 6; i++) six.push_back(Node(0.1f * static_cast<float>(i), i % 2 ? 0.2f : -0.2f));
    EXPECT_EQ(Run(six, 1).bytes, 0);
    EXPECT_EQ(Run(six, 0).v.size(), 6u);
    std::vector<ScisNode> twelve(six);
    twelve.insert(twelve.end(), six.begin(), six.end());
    EXPECT_EQ(Run(twelve, 1, false).bytes, 0);
    // A clipped call outside the Push/Pop bracket draws nothing.
    const std::vector<ScisNode> tri = {Node(0.0f, 0.0f), Node(0.5f, 0.0f), Node(0.0f, 0.5f)};
    EXPECT_EQ(Run(tri, 1, true, 0x48, false).bytes, 0);
    EXPECT_EQ(Run(tri, 1).v.size(), 3u);
}

TEST_F(ScisPoly, SegmentsCutAndDroppedInOrder) {
    const std::vector<ScisNode> segs = {Node(0.0f, 0.0f), Node(2.0f, 0.0f),      // cut at x = 1
                                        Node(1.5f, 0.2f), Node(3.0f, 0.2f),      // wholly beyond
                                        Node(-0.5f, 0.5f), Node(0.5f, 0.5f),     // inside
                                        Node(0.0f, -3.0f), Node(0.0f, -0.5f)};   // cut at y = -1
    const Scissored r = Run(segs, 1, false);
    EXPECT_EQ(r.prim, 0x49u);
    ASSERT_EQ(r.v.size(), 6u);
    ExpectAt(r.v[0], 0.0f, 0.0f, "first start");
    ExpectAt(r.v[1], 1.0f, 0.0f, "first cut");
    ExpectAt(r.v[2], -0.5f, 0.5f, "kept start");
    ExpectAt(r.v[3], 0.5f, 0.5f, "kept end");
    ExpectAt(r.v[4], 0.0f, -1.0f, "outside start cut");
    ExpectAt(r.v[5], 0.0f, -0.5f, "inside end");
    // An unpaired last node is no segment, inside or not.
    EXPECT_EQ(Run({Node(0.0f, 0.0f), Node(0.5f, 0.0f), Node(0.2f, 0.2f)}, 1, false).v.size(), 2u);
    EXPECT_EQ(Run({Node(0.0f, 0.0f), Node(1.5f, 0.0f), Node(0.2f, 0.2f)}, 1, false).v.size(), 2u);
    // Every segment beyond a plane: nothing at all.
    EXPECT_EQ(Run({Node(1.5f, 0.2f), Node(3.0f, 0.2f)}, 1, false).bytes, 0);
}

}  // namespace

// The bytes of many calls pinned, against matrices with a varying w: random
// polygons and segment lists from inside to far outside every plane (some
// beyond what the conversions hold, some with w below zero), clipped and
// as given. A faster path must write the same.
TEST_F(ScisPoly, ManyCallsWriteTheSameBytes) {
    const float a = 0.8f, b = 0.6f;
    cm = zuMat{
        {{a, 0.1f, b * 0.5f, 0.2f}, {-0.1f, 1.1f, 0.0f, -0.1f}, {b, 0.0f, a, 0.3f}, {0.05f, -0.02f, 0.1f, 1.0f}}};
    sm = ScreenMatrix();
    sm.m[2][3] = 0.25f;
    sm.m[0][3] = -0.05f;
    PacketRand rnd{12345u};
    std::vector<u_long128> buffer(1 << 16);
    sceVif1Packet pk{};
    sceVif1PkInit(&pk, buffer.data());
    pk.pEnd = reinterpret_cast<u_int*>(buffer.data() + buffer.size());
    ASSERT_NE(ScisPolySPRWorkPushEfctSPad(), nullptr);
    for (int call = 0; call < 600; call++) {
        const int n = 1 + call % 7;
        const float reach = call % 5 == 4 ? 4e9f : (call % 3 == 0 ? 0.9f : 2.5f);
        const float cx = rnd(-1.0f, 1.0f), cy = rnd(-1.0f, 1.0f);
        std::vector<ScisNode> nodes;
        for (int i = 0; i < n; i++) {
            // Convex: corners around a centre in angle order.
            const float t = 6.2831853f * static_cast<float>(i) / static_cast<float>(n) + rnd(0.0f, 0.5f);
            const float r = rnd(0.2f, 1.0f) * reach;
            nodes.push_back(ScisNode{{cx + r * std::cos(t), cy + r * std::sin(t), rnd(-2.0f, 2.0f), 1.0f},
                                     {rnd(0.0f, 255.0f), rnd(0.0f, 255.0f), rnd(0.0f, 255.0f), rnd(0.0f, 128.0f)},
                                     {rnd(-1.0f, 2.0f), rnd(-1.0f, 2.0f), 1.0f, rnd(0.0f, 1.0f)}});
        }
        const int flag = call % 4 != 3;
        if (call % 2)
            ScisPolyMakePacket(&pk, nodes.data(), n, &cm, &sm, 0x48, flag);
        else
            ScisLineMakePacket(&pk, nodes.data(), n, &cm, &sm, 0x48, flag);
    }
    ScisPolySPRWorkPopEfctSPad();
    ASSERT_FALSE(pk.overflow);
    const auto* p = reinterpret_cast<const unsigned char*>(buffer.data());
    const size_t bytes = static_cast<size_t>(reinterpret_cast<const unsigned char*>(pk.pCurrent) - p);
    const uint64_t h = PacketDigest(p, bytes);
    EXPECT_EQ(bytes, 84976u);
    EXPECT_EQ(h, 0xbaf15fcb9c1cb6e8u);
}

// Triangles and quads on the clipped path, most crossing one plane of the
// six (some corners exactly on it), others two: against the unit matrix, a
// w that leans with x, a w near zero and below it, a w that changes sign
// with z (so that a cut can land beyond a later plane) and a turned one; some
// positions, colours or texture coordinates not finite or past what the
// conversions hold. The bytes are pinned: a faster path must write the same.
TEST_F(ScisPoly, OnePlaneCrossingsWriteTheSameBytes) {
    zuMat leaning = zu_unit_matrix, nearZero = zu_unit_matrix, flipping = zu_unit_matrix;
    leaning.m[0][3] = 0.8f;
    flipping.m[2][3] = -1.0f;
    nearZero.m[1][3] = 0.5f;
    nearZero.m[3][3] = 0.05f;
    const zuMat turned{
        {{0.8f, 0.1f, 0.3f, 0.2f}, {-0.1f, 1.1f, 0.0f, -0.1f}, {0.6f, 0.0f, 0.8f, 0.3f}, {0.05f, -0.02f, 0.1f, 1.0f}}};
    const zuMat matrices[5] = {zu_unit_matrix, leaning, nearZero, flipping, turned};
    const float odd[5] = {std::nanf(""), INFINITY, -INFINITY, 3e9f, -1e30f};
    PacketRand rnd{777u};
    std::vector<u_long128> buffer(1 << 16);
    sceVif1Packet pk{};
    sceVif1PkInit(&pk, buffer.data());
    pk.pEnd = reinterpret_cast<u_int*>(buffer.data() + buffer.size());
    ASSERT_NE(ScisPolySPRWorkPushEfctSPad(), nullptr);
    int onePlane = 0, more = 0;
    for (int call = 0; call < 2000; call++) {
        cm = matrices[call / 400];
        const int n = 3 + (call & 1);
        const int axis = static_cast<int>(rnd(0.0f, 2.99f));
        const float side = rnd(-1.0f, 1.0f) < 0.0f ? -1.0f : 1.0f;
        // Every fifth call reaches past a second plane too.
        const float reach = call % 5 == 0 ? 1.4f : 0.9f;
        std::vector<ScisNode> nodes;
        for (int i = 0; i < n; i++) {
            float p[3];
            for (float& c : p) c = rnd(-reach, reach);
            const float across = rnd(0.0f, 1.0f);
            p[axis] = side * (across < 0.2f ? 1.0f : rnd(0.2f, 1.5f));
            if (cm.m[2][3] < 0.0f) {
                // Only z passes its plane, mostly: x and y within |w| = |1 - z|.
                p[2] = across < 0.1f ? 0.5f : rnd(0.0f, 1.5f);
                p[0] *= std::fabs(1.0f - p[2]);
                p[1] *= std::fabs(1.0f - p[2]);
            }
            nodes.push_back(ScisNode{{p[0], p[1], p[2], 1.0f},
                                     {rnd(0.0f, 255.0f), rnd(0.0f, 255.0f), rnd(0.0f, 255.0f), rnd(0.0f, 128.0f)},
                                     {rnd(-1.0f, 2.0f), rnd(-1.0f, 2.0f), 1.0f, rnd(0.0f, 1.0f)}});
        }
        const float v = odd[call % 5];
        const int at = call % n;
        if (call % 13 == 5) (&nodes[at].vertex.x)[call % 3] = v;
        if (call % 17 == 3) (&nodes[at].color.x)[call % 4] = v;
        if (call % 11 == 7) (&nodes[at].texture.x)[call % 2] = v;
        zuFVec pos[4];
        for (int i = 0; i < n; i++) pos[i] = nodes[i].vertex;
        const int planes = std::popcount(ScisPolyClip(pos, n, &cm, &cm) >> 6 & 0x3Fu);
        onePlane += planes == 1;
        more += planes > 1;
        ScisPolyMakePacket(&pk, nodes.data(), n, &cm, &sm, 0x48, call % 8 != 7);
    }
    ScisPolySPRWorkPopEfctSPad();
    ASSERT_FALSE(pk.overflow);
    EXPECT_GT(onePlane, 400);
    EXPECT_GT(more, 200);
    const auto* p = reinterpret_cast<const unsigned char*>(buffer.data());
    const size_t bytes = static_cast<size_t>(reinterpret_cast<const unsigned char*>(pk.pCurrent) - p);
    EXPECT_EQ(bytes, 338784u);
    EXPECT_EQ(PacketDigest(p, bytes), 0x34b220aff1a6d285u);
}
