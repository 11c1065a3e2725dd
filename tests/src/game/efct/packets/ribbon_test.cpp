#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ee/ee_printf.h"

#include "src/game/efct/efct_basic_ostrale_render.h"
#include "src/game/efct/efct_cap_tex.h"
#include "tests/src/game/efct/packets/packets_fixture.h"

namespace {

constexpr u64 TAG = 0x1234u;

using EfctRibbons = EfctPacketTest;

// Main-memory packets with the A+D tag held open, as the ribbon works call.
EfctPacketResult Ribbon(const std::function<void(EfctGifPacket*)>& k) {
    return EfctPacketRun(EfctPacketKind::MainMemory, k, true);
}

// n pairs side by side along x at depth Z: edge 1 at y -20, edge 2 at y 20.
struct Band {
    std::vector<zuFVec> p1, p2, st, vec;
    std::vector<u_int> rgba0, rgba1;
    explicit Band(int n) {
        for (int i = 0; i < n; i++) {
            const float x = -100.0f + 50.0f * static_cast<float>(i), f = static_cast<float>(i);
            p1.push_back({x, -20.0f, Z, 1.0f});
            p2.push_back({x, 20.0f, Z, 1.0f});
            st.push_back({0.1f * f, 0.25f, 0.1f * f + 0.05f, 0.75f});
            vec.push_back({1.0f, 0.0f, 0.0f, 0.0f});
            rgba0.push_back(0x80000010u + static_cast<u_int>(i));
            rgba1.push_back(0x40000020u + static_cast<u_int>(i));
        }
    }
};

// A curve through the given points, key k at k / (n - 1), the last at 1.
struct Curve {
    gKeyControl* k;
    explicit Curve(const std::vector<zuFVec>& p) {
        const int n = static_cast<int>(p.size());
        k = gKeyControlCreate(static_cast<s16>(n), 3);
        for (int i = 0; i < n; i++) {
            gKeyControlSetKeyValue3(k, i, &p[i].x);
            gKeyControlSetKeyTime(k, i, n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f);
        }
        gKeyControlUpdateKeyTable(k);
    }
    ~Curve() { gKeyControlDestroy(k); }
    zuFVec At(float t) const {
        float v[3];
        gKeyControlGetKeyValue(k, v, t);
        return {v[0], v[1], v[2], 1.0f};
    }
};

// Register and value of every write, for comparing outputs.
std::vector<std::pair<int, uint64_t>> Seq(const EfctPacketResult& r) {
    std::vector<std::pair<int, uint64_t>> s;
    for (const GsWrite& w : r.writes) s.emplace_back(w.reg, w.value);
    return s;
}

std::vector<int> KickRegs(const EfctPacketResult& r) {
    std::vector<int> regs;
    for (const PacketVertex& v : VerticesOf(r)) regs.push_back(v.reg);
    return regs;
}

// The captured screen's S and T at a view point.
zuFVec ScreenSt(const zuFVec& p) {
    zu_gte = *zuGetViewScreenMatrix();
    zuFVec st = {};
    EfctGetDispSTFromPos(&st, &p);
    return st;
}

// Each vertex: ST = (s, t) x q, RGBAQ = colour and q, position of the point.
void ExpectVertex(const PacketVertex& v, const zuFVec& p, float s, float t, u32 rgba, const char* what) {
    zu_gte = *zuGetViewScreenMatrix();
    const EfctKernelVertex e = EfctKernelProject(p);
    EXPECT_EQ(v.xyz, EfctKernelXyz(e)) << what;
    EXPECT_FLOAT_EQ(QOf(v.rgbaq), e.q) << what;
    EXPECT_EQ(static_cast<u32>(v.rgbaq), rgba) << what;
    EXPECT_NEAR(SOf(v.st), s * e.q, 1e-7f) << what;
    EXPECT_NEAR(TOf(v.st), t * e.q, 1e-7f) << what;
}

// Set-up: CLAMP_1 0, TEX1_1 0x61, TEX0 only with a texture, PRIM 0x4C or
// 0x5C; then 6 writes per pair. No pairs writes the set-up alone.
TEST_F(EfctRibbons, SetUpAndCounts) {
    Band b(2);
    const struct {
        u_int n;
        int has_tex;
        size_t writes, prims;
    } cases[] = {{0, 1, 4, 0}, {0, 0, 3, 0}, {1, 1, 10, 0}, {1, 0, 9, 0}, {2, 0, 15, 2}, {2, 1, 16, 2}};
    for (const auto& c : cases) {
        const EfctPacketResult r = Ribbon([&](EfctGifPacket* p) {
            EfctOstralePacketSet2(p, b.p1.data(), b.p2.data(), b.st.data(), b.rgba0.data(), b.rgba1.data(), c.n, TAG,
                                  c.has_tex);
        });
        ASSERT_EQ(r.writes.size(), c.writes) << c.n << " " << c.has_tex;
        EXPECT_EQ(r.prims, c.prims);
        EXPECT_EQ(r.writes[0].reg, GS_CLAMP_1);
        EXPECT_EQ(r.writes[0].value, 0u);
        EXPECT_EQ(r.writes[1].reg, GS_TEX1_1);
        EXPECT_EQ(r.writes[1].value, 0x61u);
        EXPECT_EQ(r.Values(GS_TEX0_1), c.has_tex ? std::vector<uint64_t>{TAG} : std::vector<uint64_t>{});
        EXPECT_EQ(r.Values(GS_PRIM), std::vector<uint64_t>{c.has_tex ? 0x5Cu : 0x4Cu});
        EXPECT_EQ(r.Values(GS_ST).size(), 2 * c.n);
        EXPECT_EQ(r.depthAfter, r.depthBefore);
    }
    // Edge 1 then edge 2 of each pair, with its own S, T and colour.
    const std::vector<PacketVertex> v = VerticesOf(Ribbon([&](EfctGifPacket* p) {
        EfctOstralePacketSet2(p, b.p1.data(), b.p2.data(), b.st.data(), b.rgba0.data(), b.rgba1.data(), 2, TAG, 1);
    }));
    ASSERT_EQ(v.size(), 4u);
    for (int i = 0; i < 2; i++) {
        ExpectVertex(v[2 * i], b.p1[i], b.st[i].x, b.st[i].y, b.rgba0[i], "edge 1");
        ExpectVertex(v[2 * i + 1], b.p2[i], b.st[i].z, b.st[i].w, b.rgba1[i], "edge 2");
    }
}

// A vertex behind the camera takes away exactly the triangles that use it:
// it and the two vertices after it go to XYZ3. Pair 0 always kicks.
TEST_F(EfctRibbons, OutsideVertexHidesItsThreeTriangles) {
    for (int hidden : {0, 1, 4, 9}) {
        Band b(5);
        zuFVec& p = hidden % 2 ? b.p2[hidden / 2] : b.p1[hidden / 2];
        p.z = -Z;
        ASSERT_TRUE(EfctKernelOutside(zuGetViewGsMatrix(), &p));
        const EfctPacketResult r = Ribbon([&](EfctGifPacket* pk) {
            EfctOstralePacketSet2(pk, b.p1.data(), b.p2.data(), b.st.data(), b.rgba0.data(), b.rgba1.data(), 5, TAG,
                                  1);
        });
        std::vector<int> want(10, GS_XYZ2);
        for (int v = hidden; v < hidden + 3 && v < 10; v++)
            if (v >= 2) want[v] = GS_XYZ3;
        EXPECT_EQ(KickRegs(r), want) << hidden;
        size_t kicked = 0;
        for (int v = 2; v < 10; v++) kicked += want[v] == GS_XYZ2;
        EXPECT_EQ(r.prims, kicked) << hidden;
    }
}

// Ring and forwarding forms against the plain form, straight and distorting.
TEST_F(EfctRibbons, RingAndForwardingFormsMatchThePlainForm) {
    Band b(5);
    const auto plain = [&](const Band& x, u_int n, const u_int* c1) {
        return Seq(Ribbon([&](EfctGifPacket* p) {
                   Band y = x;
                   EfctOstralePacketSet2(p, y.p1.data(), y.p2.data(), y.st.data(), y.rgba0.data(),
                                         c1 ? const_cast<u_int*>(c1) : y.rgba1.data(), n, TAG, 1);
               }));
    };
    const auto dist = [&](const Band& x, u_int n, int tex, float rate) {
        return Seq(Ribbon([&](EfctGifPacket* p) {
                   Band y = x;
                   EfctDistOstralePacketSet2(p, y.p1.data(), y.p2.data(), y.rgba0.data(), y.rgba1.data(), n, TAG,
                                             tex, 4, 0, rate);
               }));
    };
    // Start 0 in a ring at least n long: the plain form's bytes.
    EXPECT_EQ(Seq(Ribbon([&](EfctGifPacket* p) {
                  EfctOstralePacketSet2_(p, b.p1.data(), b.p2.data(), b.st.data(), b.rgba0.data(), b.rgba1.data(), 4,
                                         5, 0, TAG, 1);
              })),
              plain(b, 4, nullptr));
    EXPECT_EQ(Seq(Ribbon([&](EfctGifPacket* p) {
                  EfctDistOstralePacketSet2_(p, b.p1.data(), b.p2.data(), b.rgba0.data(), b.rgba1.data(), 4, 5, 0,
                                             TAG, 1, 4, 0, 2.0f);
              })),
              dist(b, 4, 1, 2.0f));
    // Start 3 of 5 slots, four pairs: slots 3, 4, 0, 1, every array alike.
    Band turned(0);
    for (int s : {3, 4, 0, 1}) {
        turned.p1.push_back(b.p1[s]);
        turned.p2.push_back(b.p2[s]);
        turned.st.push_back(b.st[s]);
        turned.rgba0.push_back(b.rgba0[s]);
        turned.rgba1.push_back(b.rgba1[s]);
    }
    EXPECT_EQ(Seq(Ribbon([&](EfctGifPacket* p) {
                  EfctOstralePacketSet2_(p, b.p1.data(), b.p2.data(), b.st.data(), b.rgba0.data(), b.rgba1.data(), 4,
                                         5, 3, TAG, 1);
              })),
              plain(turned, 4, nullptr));
    EXPECT_EQ(Seq(Ribbon([&](EfctGifPacket* p) {
                  EfctDistOstralePacketSet2_(p, b.p1.data(), b.p2.data(), b.rgba0.data(), b.rgba1.data(), 4, 5, 3,
                                             TAG, 1, 4, 0, 2.0f);
              })),
              dist(turned, 4, 1, 2.0f));
    // A negative start lands inside the ring: -2 of 5 is slot 3.
    EXPECT_EQ(Seq(Ribbon([&](EfctGifPacket* p) {
                  EfctOstralePacketSet2_(p, b.p1.data(), b.p2.data(), b.st.data(), b.rgba0.data(), b.rgba1.data(), 4,
                                         5, -2, TAG, 1);
              })),
              plain(turned, 4, nullptr));
    // The forwarding forms: one colour array for both edges, textured.
    EXPECT_EQ(Seq(Ribbon([&](EfctGifPacket* p) {
                  EfctOstralePacketSet(p, b.p1.data(), b.p2.data(), b.st.data(), b.rgba0.data(), 5, TAG);
              })),
              plain(b, 5, b.rgba0.data()));
    Band same = b;
    same.rgba1 = same.rgba0;
    EXPECT_EQ(Seq(Ribbon([&](EfctGifPacket* p) {
                  EfctDistOstralePacketSet(p, b.p1.data(), b.p2.data(), b.rgba0.data(), 5, TAG, 4, 0, 2.0f);
              })),
              dist(same, 5, 1, 2.0f));
    // The straight distorting members do not read rate.
    EXPECT_EQ(dist(b, 5, 1, -0.5f), dist(b, 5, 1, 2.0f));
    // An empty ring draws nothing past the set-up.
    EXPECT_EQ(Seq(Ribbon([&](EfctGifPacket* p) {
                  EfctOstralePacketSet2_(p, b.p1.data(), b.p2.data(), b.st.data(), b.rgba0.data(), b.rgba1.data(), 4,
                                         0, 0, TAG, 1);
              })).size(),
              4u);
}

// Two control points, three inserted pairs: samples at 0, 0.25, 0.5, 0.75
// and exactly 1; S steps along the segment, T and colour per segment; TEX0
// written also untextured.
TEST_F(EfctRibbons, InterpolatedSamplesAndTexture) {
    Band b(2);
    b.p1[1] = {100.0f, -40.0f, Z + 200.0f, 1.0f};
    const Curve c1(b.p1), c2(b.p2);
    const EfctPacketResult r = Ribbon([&](EfctGifPacket* p) {
        EfctInteredOstralePacketSet(p, c1.k, c2.k, b.st.data(), b.rgba0.data(), b.rgba1.data(), 2, 3, TAG, 0);
    });
    EXPECT_EQ(r.Values(GS_TEX0_1), std::vector<uint64_t>{TAG});
    EXPECT_EQ(r.Values(GS_PRIM), std::vector<uint64_t>{0x4C});
    const std::vector<PacketVertex> v = VerticesOf(r);
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(r.writes.size(), static_cast<size_t>(EfctInteredOstraleQwc(2, 3)));
    const float dS1 = (b.st[1].x - b.st[0].x) / 4.0f, dS2 = (b.st[1].z - b.st[0].z) / 4.0f;
    for (int j = 0; j < 4; j++) {
        const float t = 0.25f * static_cast<float>(j), fj = static_cast<float>(j);
        ExpectVertex(v[2 * j], c1.At(t), b.st[0].x + fj * dS1, b.st[0].y, b.rgba0[0], "edge 1");
        ExpectVertex(v[2 * j + 1], c2.At(t), b.st[0].z + fj * dS2, b.st[0].w, b.rgba1[0], "edge 2");
    }
    ExpectVertex(v[8], c1.At(1.0f), b.st[1].x, b.st[1].y, b.rgba0[1], "last edge 1");
    ExpectVertex(v[9], c2.At(1.0f), b.st[1].z, b.st[1].w, b.rgba1[1], "last edge 2");
    // The ring member maps control points to slots: start 1 of 2 swaps them.
    const std::vector<PacketVertex> ring = VerticesOf(Ribbon([&](EfctGifPacket* p) {
        EfctInteredOstralePacketSet_(p, c1.k, c2.k, b.st.data(), b.rgba0.data(), b.rgba1.data(), 2, 0, 2, 1, TAG, 1);
    }));
    ASSERT_EQ(ring.size(), 4u);
    ExpectVertex(ring[0], c1.At(0.0f), b.st[1].x, b.st[1].y, b.rgba0[1], "ring first");
    ExpectVertex(ring[2], c1.At(1.0f), b.st[0].x, b.st[0].y, b.rgba0[0], "ring last");
    // A negative insert count draws as 0.
    const auto intered = [&](int inter) {
        return Seq(Ribbon([&](EfctGifPacket* p) {
            EfctInteredOstralePacketSet(p, c1.k, c2.k, b.st.data(), b.rgba0.data(), b.rgba1.data(), 2, inter, TAG, 1);
        }));
    };
    EXPECT_EQ(intered(-1), intered(0));
    // One control point: the single last pair.
    EXPECT_EQ(VerticesOf(Ribbon([&](EfctGifPacket* p) {
                  EfctInteredOstralePacketSet(p, c1.k, c2.k, b.st.data(), b.rgba0.data(), b.rgba1.data(), 1, 3, TAG,
                                              1);
              })).size(),
              2u);
}

// Per pair: an outside vertex of pair k, on either edge, hides pairs k to
// k + 2 (both vertices XYZ3). The record starts inside each call.
TEST_F(EfctRibbons, InterpolatedPairClip) {
    for (int edge : {1, 2}) {
        Band b(7);
        (edge == 1 ? b.p1 : b.p2)[2].z = -Z;
        const Curve c1(b.p1), c2(b.p2);
        const EfctPacketResult r = Ribbon([&](EfctGifPacket* p) {
            // A ribbon ending outside, then the curve ribbon in the same tag.
            Band before(2);
            before.p2[1].z = -Z;
            EfctOstralePacketSet2(p, before.p1.data(), before.p2.data(), before.st.data(), before.rgba0.data(),
                                  before.rgba1.data(), 2, TAG, 1);
            EfctInteredOstralePacketSet(p, c1.k, c2.k, b.st.data(), b.rgba0.data(), b.rgba1.data(), 7, 0, TAG, 1);
        });
        const std::vector<int> regs = KickRegs(r);
        ASSERT_EQ(regs.size(), 4u + 14u);
        for (int pair = 0; pair < 7; pair++) {
            const int want = pair >= 2 && pair <= 4 ? GS_XYZ3 : GS_XYZ2;
            EXPECT_EQ(regs[4 + 2 * pair], want) << "edge " << edge << " pair " << pair;
            EXPECT_EQ(regs[5 + 2 * pair], want) << "edge " << edge << " pair " << pair;
        }
    }
}

// Fade flags clear the alpha of their edge; any nonzero value counts.
TEST_F(EfctRibbons, DistortionFadeMasks) {
    Band b(3);
    const Curve c1(b.p1), c2(b.p2);
    const struct {
        int top, bottom;
    } cases[] = {{0, 0}, {4, 0}, {0, 8}, {1, 1}};
    for (const auto& c : cases) {
        const std::vector<PacketVertex> straight = VerticesOf(Ribbon([&](EfctGifPacket* p) {
            EfctDistOstralePacketSet2(p, b.p1.data(), b.p2.data(), b.rgba0.data(), b.rgba1.data(), 3, TAG, 1, c.top,
                                      c.bottom, 2.0f);
        }));
        const std::vector<PacketVertex> curved = VerticesOf(Ribbon([&](EfctGifPacket* p) {
            EfctInteredDistOstralePacketSet(p, c1.k, c2.k, b.rgba0.data(), b.rgba1.data(), 3, 1, TAG, 1, c.top,
                                            c.bottom, 2.0f);
        }));
        for (const auto* v : {&straight, &curved}) {
            ASSERT_FALSE(v->empty());
            for (size_t k = 0; k < v->size(); k++) {
                const u32 a = static_cast<u32>((*v)[k].rgbaq >> 24) & 0xFF;
                const bool faded = k % 2 == 0 ? c.top != 0 : c.bottom != 0;
                const u32 full = k % 2 == 0 ? 0x80u : 0x40u;
                EXPECT_EQ(a, faded ? 0u : full) << c.top << " " << c.bottom << " vertex " << k;
            }
        }
    }
}

// Screen samples: the straight members at each vertex; the curve members
// rate band widths beyond each edge before the last pair, one unit beyond it
// at the last pair.
TEST_F(EfctRibbons, DistortionSamplePoints) {
    Band b(2);
    const std::vector<PacketVertex> straight = VerticesOf(Ribbon([&](EfctGifPacket* p) {
        EfctDistOstralePacketSet2(p, b.p1.data(), b.p2.data(), b.rgba0.data(), b.rgba1.data(), 2, TAG, 0, 0, 0, 2.0f);
    }));
    ASSERT_EQ(straight.size(), 4u);
    for (int k = 0; k < 4; k++) {
        const zuFVec& at = k % 2 ? b.p2[k / 2] : b.p1[k / 2];
        const zuFVec st = ScreenSt(at);
        ExpectVertex(straight[k], at, st.x, st.y, k % 2 ? b.rgba1[k / 2] : b.rgba0[k / 2], "straight");
    }
    const Curve c1(b.p1), c2(b.p2);
    for (float rate : {0.0f, -0.5f, 2.0f}) {
        const std::vector<PacketVertex> v = VerticesOf(Ribbon([&](EfctGifPacket* p) {
            EfctInteredDistOstralePacketSet(p, c1.k, c2.k, b.rgba0.data(), b.rgba1.data(), 2, 1, TAG, 1, 0, 0, rate);
        }));
        ASSERT_EQ(v.size(), 6u);
        for (int pair = 0; pair < 3; pair++) {
            const float t = pair == 2 ? 1.0f : 0.5f * static_cast<float>(pair);
            const zuFVec p1 = c1.At(t), p2 = c2.At(t);
            zuFVec d = {rate * (p2.x - p1.x), rate * (p2.y - p1.y), rate * (p2.z - p1.z), 0.0f};
            if (pair == 2) d = EfctKernelNormalize({p2.x - p1.x, p2.y - p1.y, p2.z - p1.z, 0.0f});
            const zuFVec s1 = ScreenSt({p1.x - d.x, p1.y - d.y, p1.z - d.z, 1.0f});
            const zuFVec s2 = ScreenSt({p2.x + d.x, p2.y + d.y, p2.z + d.z, 1.0f});
            const int no = pair == 2 ? 1 : 0;
            ExpectVertex(v[2 * pair], p1, s1.x, s1.y, b.rgba0[no], "curve edge 1");
            ExpectVertex(v[2 * pair + 1], p2, s2.x, s2.y, b.rgba1[no], "curve edge 2");
        }
        if (rate == -0.5f) {
            // Both edges of a pair before the last sample the centre line.
            EXPECT_NEAR(SOf(v[0].st) / QOf(v[0].rgbaq), SOf(v[1].st) / QOf(v[1].rgbaq), 1e-6f);
            EXPECT_NEAR(TOf(v[0].st) / QOf(v[0].rgbaq), TOf(v[1].st) / QOf(v[1].rgbaq), 1e-6f);
        }
    }
}

// The straight billboard: pair 0 across the line's screen direction (h wide
// for a unit vector, h along view y end-on, wider for a longer vector),
// later pairs exactly h wide. The curve billboard hangs edge 2 h above edge 1.
TEST_F(EfctRibbons, BillboardEdges) {
    const float h = 30.0f;
    const struct {
        zuFVec vec0;
        float halfWidth0;
    } cases[] = {{{1.0f, 0.0f, 0.0f, 0.0f}, h / 2}, {{0.0f, 0.0f, 1.0f, 0.0f}, h / 2}, {{2.0f, 0.0f, 0.0f, 0.0f}, h}};
    for (const auto& c : cases) {
        Band b(3);
        b.vec[0] = c.vec0;
        b.vec[1] = {2.0f, 0.0f, 0.0f, 0.0f};
        const std::vector<PacketVertex> v = VerticesOf(Ribbon([&](EfctGifPacket* p) {
            EfctBilbordOstralePacketSet2(p, b.p1.data(), b.vec.data(), b.st.data(), b.rgba0.data(), b.rgba1.data(), 3,
                                         h, TAG, 1);
        }));
        ASSERT_EQ(v.size(), 6u);
        for (int i = 0; i < 3; i++) {
            const float half = i == 0 ? c.halfWidth0 : h / 2;
            const zuFVec& p = b.p1[i];
            ExpectVertex(v[2 * i], {p.x, p.y - half, p.z, 1.0f}, b.st[i].x, b.st[i].y, b.rgba0[i], "edge 1");
            ExpectVertex(v[2 * i + 1], {p.x, p.y + half, p.z, 1.0f}, b.st[i].z, b.st[i].w, b.rgba1[i], "edge 2");
        }
    }
    // A direction reversed against the carried one leaves a zero offset.
    Band b(2);
    b.vec[1] = {-1.0f, 0.0f, 0.0f, 0.0f};
    const std::vector<PacketVertex> rev = VerticesOf(Ribbon([&](EfctGifPacket* p) {
        EfctBilbordOstralePacketSet(p, b.p1.data(), b.vec.data(), b.st.data(), b.rgba0.data(), 2, h, TAG);
    }));
    ASSERT_EQ(rev.size(), 4u);
    EXPECT_EQ(rev[2].xyz, rev[3].xyz);

    Band line(2);
    line.p1[1] = {50.0f, 60.0f, Z, 1.0f};
    const Curve c(line.p1);
    const std::vector<PacketVertex> v = VerticesOf(Ribbon([&](EfctGifPacket* p) {
        EfctInteredBilbordOstralePacketSet(p, c.k, line.st.data(), line.rgba0.data(), 2, 1, h, TAG, 1);
    }));
    ASSERT_EQ(v.size(), 6u);
    for (int pair = 0; pair < 3; pair++) {
        const float t = pair == 2 ? 1.0f : 0.5f * static_cast<float>(pair);
        const zuFVec e = c.At(t);
        const int no = pair == 2 ? 1 : 0;
        const float s1 = pair == 1 ? line.st[0].x + (line.st[1].x - line.st[0].x) / 2 : line.st[no].x;
        const float s2 = pair == 1 ? line.st[0].z + (line.st[1].z - line.st[0].z) / 2 : line.st[no].z;
        ExpectVertex(v[2 * pair], e, s1, line.st[no].y, line.rgba0[no], "curve edge 1");
        ExpectVertex(v[2 * pair + 1], {e.x, e.y + h, e.z, 1.0f}, s2, line.st[no].w, line.rgba0[no], "curve edge 2");
    }
}

// Without room on the scratch stack for the world-view copy no member
// writes anything; the first refusal is reported.
TEST_F(EfctRibbons, AFullScratchStackDrawsNothing) {
    Band b(3);
    const Curve c1(b.p1), c2(b.p2);
    const std::vector<std::pair<const char*, std::function<void(EfctGifPacket*)>>> members = {
        {"Set2", [&](EfctGifPacket* p) {
             EfctOstralePacketSet2(p, b.p1.data(), b.p2.data(), b.st.data(), b.rgba0.data(), b.rgba1.data(), 3, TAG, 1);
         }},
        {"Set2_", [&](EfctGifPacket* p) {
             EfctOstralePacketSet2_(p, b.p1.data(), b.p2.data(), b.st.data(), b.rgba0.data(), b.rgba1.data(), 3, 3, 1,
                                    TAG, 1);
         }},
        {"Set", [&](EfctGifPacket* p) {
             EfctOstralePacketSet(p, b.p1.data(), b.p2.data(), b.st.data(), b.rgba0.data(), 3, TAG);
         }},
        {"Intered", [&](EfctGifPacket* p) {
             EfctInteredOstralePacketSet(p, c1.k, c2.k, b.st.data(), b.rgba0.data(), b.rgba1.data(), 3, 2, TAG, 1);
         }},
        {"Intered_", [&](EfctGifPacket* p) {
             EfctInteredOstralePacketSet_(p, c1.k, c2.k, b.st.data(), b.rgba0.data(), b.rgba1.data(), 3, 2, 3, 1, TAG,
                                          1);
         }},
        {"Dist2", [&](EfctGifPacket* p) {
             EfctDistOstralePacketSet2(p, b.p1.data(), b.p2.data(), b.rgba0.data(), b.rgba1.data(), 3, TAG, 1, 0, 0,
                                       2.0f);
         }},
        {"Dist", [&](EfctGifPacket* p) {
             EfctDistOstralePacketSet(p, b.p1.data(), b.p2.data(), b.rgba0.data(), 3, TAG, 0, 0, 2.0f);
         }},
        {"Dist2_", [&](EfctGifPacket* p) {
             EfctDistOstralePacketSet2_(p, b.p1.data(), b.p2.data(), b.rgba0.data(), b.rgba1.data(), 3, 3, 1, TAG, 1, 0,
                                        0, 2.0f);
         }},
        {"InteredDist", [&](EfctGifPacket* p) {
             EfctInteredDistOstralePacketSet(p, c1.k, c2.k, b.rgba0.data(), b.rgba1.data(), 3, 2, TAG, 1, 0, 0, 2.0f);
         }},
        {"InteredDist_", [&](EfctGifPacket* p) {
             EfctInteredDistOstralePacketSet_(p, c1.k, c2.k, b.rgba0.data(), b.rgba1.data(), 3, 2, 3, 1, TAG, 1, 0, 0,
                                              2.0f);
         }},
        {"Bilbord2", [&](EfctGifPacket* p) {
             EfctBilbordOstralePacketSet2(p, b.p1.data(), b.vec.data(), b.st.data(), b.rgba0.data(), b.rgba1.data(), 3,
                                          10.0f, TAG, 1);
         }},
        {"Bilbord", [&](EfctGifPacket* p) {
             EfctBilbordOstralePacketSet(p, b.p1.data(), b.vec.data(), b.st.data(), b.rgba0.data(), 3, 10.0f, TAG);
         }},
        {"InteredBilbord", [&](EfctGifPacket* p) {
             EfctInteredBilbordOstralePacketSet(p, c1.k, b.st.data(), b.rgba0.data(), 3, 2, 10.0f, TAG, 1);
         }},
    };
    for (const auto& [name, run] : members) {
        const EfctPacketResult r = Ribbon(run);
        EXPECT_FALSE(r.writes.empty()) << name;
        EXPECT_EQ(r.depthAfter, r.depthBefore) << name;
    }
    ASSERT_NE(EfctPushSPad(EFCT_SPAD_STACK_BYTES), nullptr);
    EePrintfClear();
    for (const auto& [name, run] : members) {
        const EfctPacketResult r = Ribbon(run);
        EXPECT_TRUE(r.writes.empty()) << name;
        EXPECT_EQ(r.depthAfter, r.depthBefore) << name;
    }
    int reports = 0;
    for (const std::string& line : EePrintfLog())
        if (line.find("nothing drawn") != std::string::npos) reports++;
    EXPECT_EQ(reports, 1);
    EfctPopSPad();
}

// The bytes of many calls of every member pinned, under a turned world-view
// matrix: random bands from well inside to far outside the view volume
// (some beyond what the conversions hold, some behind the camera), each
// member with and without texture, rings, inserted pairs and fades. A faster
// path must write the same.
TEST_F(EfctRibbons, ManyCallsWriteTheSameBytes) {
    zuMat wv = zu_unit_matrix;
    wv.m[0][0] = wv.m[2][2] = 0.8f;
    wv.m[0][2] = 0.6f;
    wv.m[2][0] = -0.6f;
    wv.m[3][0] = 12.5f;
    wv.m[3][2] = 40.0f;
    zuSetWorldViewMatrix(&wv);
    PacketRand rnd{777u};
    std::vector<u_long128> buffer(1 << 16);
    EfctGifPacket pk{};
    sceVif1PkInit(&pk.packet, buffer.data());
    pk.packet.pEnd = reinterpret_cast<u_int*>(buffer.data() + buffer.size());
    for (int call = 0; call < 420; call++) {
        const int n = call % 9;
        const float reach = call % 7 == 6 ? 4e9f : (call % 3 == 0 ? 150.0f : 900.0f);
        const float depth = call % 11 == 10 ? -200.0f : 1000.0f;
        std::vector<zuFVec> p1, p2, st, vec;
        std::vector<u_int> c1, c2;
        for (int i = 0; i < n + 2; i++) {   // a ring may hold two slots more
            const zuFVec a = {rnd(-reach, reach), rnd(-reach, reach), depth + rnd(-0.5f, 1.5f) * reach, 1.0f};
            p1.push_back(a);
            p2.push_back({a.x + rnd(-40.0f, 40.0f), a.y + rnd(-40.0f, 40.0f), a.z + rnd(-40.0f, 40.0f), 1.0f});
            st.push_back({rnd(0.0f, 1.0f), rnd(0.0f, 1.0f), rnd(0.0f, 1.0f), rnd(0.0f, 1.0f)});
            vec.push_back({rnd(-1.0f, 1.0f), rnd(-1.0f, 1.0f), rnd(-1.0f, 1.0f), 0.0f});
            c1.push_back(static_cast<u_int>(rnd(0.0f, 16777215.0f)) * 97u);
            c2.push_back(static_cast<u_int>(rnd(0.0f, 16777215.0f)) * 89u);
        }
        const int tex = call & 1, inter = call % 4, ring = n + call % 3, start = call % 13 - 6;
        const u_long tag = 0x1000u + static_cast<u_long>(call);
        const Curve k1(p1), k2(p2);
        switch (call % 8) {
        case 0:
            EfctOstralePacketSet2(&pk, p1.data(), p2.data(), st.data(), c1.data(), c2.data(), n, tag, tex);
            break;
        case 1:
            EfctOstralePacketSet2_(&pk, p1.data(), p2.data(), st.data(), c1.data(), c2.data(), n, ring, start, tag,
                                   tex);
            break;
        case 2:
            EfctInteredOstralePacketSet_(&pk, k1.k, k2.k, st.data(), c1.data(), c2.data(), n, inter, ring, start, tag,
                                         tex);
            break;
        case 3:
            EfctDistOstralePacketSet2_(&pk, p1.data(), p2.data(), c1.data(), c2.data(), n, ring,
                                       static_cast<u_int>(call % 5), tag, tex, call % 3 == 0, call % 5 == 0, 0.1f);
            break;
        case 4:
            EfctInteredDistOstralePacketSet_(&pk, k1.k, k2.k, c1.data(), c2.data(), n, inter, ring, start, tag, tex,
                                             call % 3 == 0, call % 5 == 0, 0.05f * static_cast<float>(inter));
            break;
        case 5:
            EfctBilbordOstralePacketSet2(&pk, p1.data(), vec.data(), st.data(), c1.data(), c2.data(), n,
                                         rnd(1.0f, 30.0f), tag, tex);
            break;
        case 6:
            EfctInteredBilbordOstralePacketSet(&pk, k1.k, st.data(), c1.data(), n, inter, rnd(1.0f, 30.0f), tag, tex);
            break;
        default:
            EfctInteredOstralePacketSet(&pk, k1.k, k2.k, st.data(), c1.data(), c2.data(), n, inter, tag, tex);
            break;
        }
    }
    ASSERT_FALSE(pk.packet.overflow);
    const auto* p = reinterpret_cast<const unsigned char*>(buffer.data());
    const size_t bytes = static_cast<size_t>(reinterpret_cast<const unsigned char*>(pk.packet.pCurrent) - p);
    const uint64_t h = PacketDigest(p, bytes);
    EXPECT_EQ(bytes, 295504u);
    EXPECT_EQ(h, 0x9a6e52afda228a8u);
}

// A packet too small for a straight ribbon keeps the quadwords that fit, in
// order, and is marked overflowed; at any room, with or without texture.
TEST_F(EfctRibbons, ShortPacketKeepsWhatFits) {
    const Band b(5);
    for (int tex = 0; tex < 2; tex++) {
        auto run = [&](size_t qwc, std::vector<u_long128>* out) {
            out->assign(64, u_long128{});
            EfctGifPacket pk{};
            sceVif1PkInit(&pk.packet, out->data());
            pk.packet.pEnd = reinterpret_cast<u_int*>(out->data() + qwc);
            EfctOstralePacketSet2(&pk, const_cast<zuFVec*>(b.p1.data()), const_cast<zuFVec*>(b.p2.data()),
                                  const_cast<zuFVec*>(b.st.data()), const_cast<u_int*>(b.rgba0.data()),
                                  const_cast<u_int*>(b.rgba1.data()), 5, TAG, tex);
            return std::pair{static_cast<size_t>(pk.packet.pCurrent - reinterpret_cast<u_int*>(out->data())) / 4,
                             pk.packet.overflow != 0};
        };
        std::vector<u_long128> full, part;
        const auto [whole, overflowed] = run(64, &full);
        ASSERT_FALSE(overflowed);
        ASSERT_EQ(whole, static_cast<size_t>(3 + tex + 5 * 6));
        for (size_t room = 0; room <= whole; room++) {
            const auto [used, over] = run(room, &part);
            EXPECT_EQ(used, room) << tex << " " << room;
            EXPECT_EQ(over, room < whole) << tex << " " << room;
            EXPECT_EQ(std::memcmp(part.data(), full.data(), used * 16), 0) << tex << " " << room;
        }
    }
}

// The straight members over awkward points, pinned from the pair-at-a-time
// form: repeated points (zero-length segments), points behind the camera and
// on the eye plane, infinities and NaNs in any coordinate, odd and even
// counts. The lanes must write the same bytes.
TEST_F(EfctRibbons, AwkwardPointsWriteTheSameBytes) {
    PacketRand rnd{9091u};
    std::vector<u_long128> buffer(1 << 15);
    EfctGifPacket pk{};
    sceVif1PkInit(&pk.packet, buffer.data());
    pk.packet.pEnd = reinterpret_cast<u_int*>(buffer.data() + buffer.size());
    const float odd[] = {INFINITY, -INFINITY, NAN, 0.0f, -0.0f, 3e38f, -3e38f, 1e-30f};
    for (int call = 0; call < 96; call++) {
        const int n = 1 + call % 8;
        std::vector<zuFVec> p1, p2, st, vec;
        std::vector<u_int> c1, c2;
        for (int i = 0; i < n + 2; i++) {
            zuFVec a = {rnd(-300.0f, 300.0f), rnd(-300.0f, 300.0f), rnd(-0.5f, 2.0f) * Z, 1.0f};
            if (i > 0 && call % 3 == 0) a = p1.back();   // zero-length segment
            if (call % 4 == 1) a.z = i % 2 ? 0.0f : -Z;   // on the eye plane or behind it
            zuFVec b = {a.x + rnd(-40.0f, 40.0f), a.y + rnd(-40.0f, 40.0f), a.z, 1.0f};
            if (call % 5 == 2) (&b.x)[i % 3] = odd[(call + i) % 8];
            if (call % 7 == 3) (&a.x)[(i + 1) % 3] = odd[(call * 3 + i) % 8];
            p1.push_back(a);
            p2.push_back(b);
            st.push_back({rnd(0.0f, 1.0f), rnd(0.0f, 1.0f), rnd(0.0f, 1.0f), rnd(0.0f, 1.0f)});
            vec.push_back({rnd(-1.0f, 1.0f), rnd(-1.0f, 1.0f), rnd(-1.0f, 1.0f), 0.0f});
            c1.push_back(static_cast<u_int>(rnd(0.0f, 16777215.0f)) * 97u);
            c2.push_back(static_cast<u_int>(rnd(0.0f, 16777215.0f)) * 89u);
        }
        const int tex = call & 1, ring = n + call % 3, start = call % 13 - 6;
        switch (call % 3) {
        case 0:
            EfctOstralePacketSet2(&pk, p1.data(), p2.data(), st.data(), c1.data(), c2.data(), n, TAG, tex);
            break;
        case 1:
            EfctOstralePacketSet2_(&pk, p1.data(), p2.data(), st.data(), c1.data(), c2.data(), n, ring, start, TAG,
                                   tex);
            break;
        default:
            EfctBilbordOstralePacketSet2(&pk, p1.data(), vec.data(), st.data(), c1.data(), c2.data(), n,
                                         rnd(1.0f, 30.0f), TAG, tex);
            break;
        }
    }
    ASSERT_FALSE(pk.packet.overflow);
    const auto* p = reinterpret_cast<const unsigned char*>(buffer.data());
    const size_t bytes = static_cast<size_t>(reinterpret_cast<const unsigned char*>(pk.packet.pCurrent) - p);
    EXPECT_EQ(bytes, 46848u);
    // A NaN's sign depends on the order the compiler gives an operation's
    // operands, so it differs between builds: the digest leaves it out.
    std::vector<u32> words(bytes / 4);
    std::memcpy(words.data(), p, bytes);
    for (u32& w : words)
        if ((w & 0x7F800000u) == 0x7F800000u && (w & 0x007FFFFFu)) w &= 0x7FFFFFFFu;
    EXPECT_EQ(PacketDigest(words.data(), bytes), 0xcf29f09d5348a56fu);
}

}  // namespace
