#include <gtest/gtest.h>

#include "src/game/efct/efct_cap_tex.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/sys/g_graphics.h"
#include "tests/src/game/efct/packets/packets_fixture.h"

namespace {


using EfctDiscs = EfctPacketTest;

struct Disc {
    zuFVec point = {0.0f, 0.0f, Z, 1.0f};
    float sheeta = 0.0f, size = 30.0f, refraction = 1.0f;
    zuFVec velv = {1.0f, 0.0f, 0.0f, 0.0f};
    zuFVec* vel = &velv;
    u32 rgba = 0x80204060u;
    u64 tex = 0x5678u;
};

EfctPacketResult Plain(Disc& d, int tex_on = 1) {
    return EfctPacketRun(EfctPacketKind::Scratchpad, [&](EfctGifPacket* p) {
        EfctDistortionPacketSet(p, &d.point, &d.size, &d.refraction, &d.rgba, 1, &d.tex, tex_on);
    });
}
EfctPacketResult Turned(Disc& d, int tex_on = 1) {
    return EfctPacketRun(EfctPacketKind::Scratchpad, [&](EfctGifPacket* p) {
        EfctViewZRotDistortionPacketSet(p, &d.point, &d.sheeta, &d.size, &d.refraction, &d.rgba, 1, &d.tex, tex_on);
    });
}

zuFVec SampleAt(int x, int y) {
    const zuIVec at = {x, y, 0, 0};
    zuFVec st = {};
    EfctGetDispSTFromDispPos(&st, &at);
    return st;
}

// The centre samples its own place and carries the colour's alpha; the rim
// samples its place pulled toward the centre by the refraction, alpha 0.
TEST_F(EfctDiscs, RefractionPullsTheRimSamplesTowardTheCentre) {
    for (float refraction : {1.0f, 0.0f, 0.5f}) {
        Disc d;
        d.refraction = refraction;
        const EfctPacketResult r = Plain(d);
        ASSERT_EQ(r.writes.size(), 3u + 32) << refraction;
        EXPECT_EQ(r.writes[3].reg, GS_TEX0_1);
        EXPECT_EQ(r.writes[3].value, 0x5678u);
        EXPECT_EQ(r.writes[4].value, 0x5Du);
        EXPECT_EQ(r.prims, 8u);
        const std::vector<PacketVertex> v = VerticesOf(r);
        ASSERT_EQ(v.size(), 10u);
        const int cx = XOf(v[0].xyz), cy = YOf(v[0].xyz);
        EXPECT_EQ(v[0].rgbaq & 0xFFFFFFFFu, 0x80204060u);
        for (int k = 0; k < 10; k++) {
            if (k > 0) {
                EXPECT_EQ(v[k].rgbaq & 0xFFFFFFFFu, 0x00204060u) << k;
            }
            const int x = XOf(v[k].xyz), y = YOf(v[k].xyz);
            const zuFVec want = SampleAt(cx + static_cast<int>(refraction * static_cast<float>(x - cx)),
                                         cy + static_cast<int>(refraction * static_cast<float>(y - cy)));
            const float q = QOf(v[k].rgbaq);
            EXPECT_FLOAT_EQ(SOf(v[k].st), want.x * q) << refraction << " vertex " << k;
            EXPECT_FLOAT_EQ(TOf(v[k].st), want.y * q) << refraction << " vertex " << k;
        }
        EXPECT_EQ(v[9].xyz, v[1].xyz);
        EXPECT_EQ(v[9].st, v[1].st);
        // The rim at 45-degree steps from +x toward +y.
        const EfctKernelVertex e = Proj({30.0f, 0.0f, Z, 1.0f}), n = Proj({0.0f, 30.0f, Z, 1.0f});
        EXPECT_EQ(XOf(v[1].xyz), e.x);
        EXPECT_EQ(YOf(v[3].xyz), n.y);
    }
}

// A refraction far from 1 takes the pulled offset to the int range's end:
// the sample's position is summed wide and wrapped to 32 bits, as the
// console's adds wrap, with no overflow on the way.
TEST_F(EfctDiscs, FarRefractionWrapsTheSamplePosition) {
    for (float refraction : {1e30f, -1e30f}) {
        Disc d;
        d.refraction = refraction;
        const EfctPacketResult r = Plain(d);
        const std::vector<PacketVertex> v = VerticesOf(r);
        ASSERT_EQ(v.size(), 10u) << refraction;
        const int cx = XOf(v[0].xyz), cy = YOf(v[0].xyz);
        const int x = XOf(v[1].xyz), y = YOf(v[1].xyz);
        auto wrapped = [refraction](int c, int p) {
            const long sum = long{c} + EfctKernelFtoi(refraction * static_cast<float>(long{p} - c));
            return static_cast<int>(static_cast<u32>(sum));
        };
        const zuFVec want = SampleAt(wrapped(cx, x), wrapped(cy, y));
        const float q = QOf(v[1].rgbaq);
        EXPECT_FLOAT_EQ(SOf(v[1].st), want.x * q) << refraction;
        EXPECT_FLOAT_EQ(TOf(v[1].st), want.y * q) << refraction;
    }
}

// Only the plain member rejects a particle, by its centre against the view
// volume itself; the others draw it.
TEST_F(EfctDiscs, OnlyThePlainMemberTestsTheCentre) {
    Disc d;
    d.point.x = 1.5f * EdgeX(Z);   // outside the view, inside the guard band
    EXPECT_EQ(Plain(d).writes.size(), 3u);
    EXPECT_EQ(Turned(d).writes.size(), 3u + 32);
    d.point.x = 0.9f * EdgeX(Z);
    EXPECT_EQ(Plain(d).writes.size(), 3u + 32);
}

// The plain member holds the textured rim to the draw area widened by 10
// pixels, for drawing and sampling alike; untextured or turned, it does not.
TEST_F(EfctDiscs, PlainRimHeldToTheWidenedDrawArea) {
    Disc d;
    d.size = 4.0f * EdgeX(Z);
    const int x1 = 16 * (gGraphicDrawX1() + 10), x0 = 16 * (gGraphicDrawX0() - 10);
    const std::vector<PacketVertex> v = VerticesOf(Plain(d));
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(XOf(v[1].xyz), x1);
    EXPECT_EQ(XOf(v[5].xyz), x0);
    const zuFVec held = SampleAt(x1, YOf(v[1].xyz));
    EXPECT_FLOAT_EQ(SOf(v[1].st), held.x * QOf(v[1].rgbaq));
    EXPECT_GT(XOf(VerticesOf(Turned(d))[1].xyz), x1);
    EXPECT_GT(XOf(VerticesOf(Plain(d, 0))[1].xyz), x1);
}

// Untextured: PRIM 0x4D, colour and position only; refraction and the TEX0
// value are not read.
TEST_F(EfctDiscs, UntexturedFans) {
    Disc d;
    const auto members = {
        +[](EfctGifPacket* p, Disc& d) { EfctDistortionPacketSet(p, &d.point, &d.size, nullptr, &d.rgba, 1, nullptr, 0); },
        +[](EfctGifPacket* p, Disc& d) {
            EfctVelZAxisZRotDistortionPacketSet(p, &d.point, &d.sheeta, &d.vel, &d.size, nullptr, &d.rgba, 1, nullptr, 0);
        },
    };
    for (auto m : members) {
        const EfctPacketResult r = EfctPacketRun(EfctPacketKind::Scratchpad, [&](EfctGifPacket* p) { m(p, d); });
        ASSERT_EQ(r.writes.size(), 3u + 21);
        EXPECT_EQ(r.writes[3].reg, GS_PRIM);
        EXPECT_EQ(r.writes[3].value, 0x4Du);
        EXPECT_TRUE(r.Values(GS_ST).empty());
        EXPECT_TRUE(r.Values(GS_TEX0_1).empty());
        const std::vector<PacketVertex> v = VerticesOf(r);
        ASSERT_EQ(v.size(), 10u);
        EXPECT_EQ(v[0].rgbaq >> 24 & 0xFF, 0x80u);
        for (int k = 1; k < 10; k++) EXPECT_EQ(v[k].rgbaq >> 24 & 0xFF, 0u) << k;
        EXPECT_EQ(v[9].xyz, v[1].xyz);
    }
}

// The member whose last argument is named no_tex draws textured fans for 1.
TEST_F(EfctDiscs, NoTexOneDrawsTextured) {
    Disc d;
    const EfctPacketResult r = EfctPacketRun(EfctPacketKind::Scratchpad, [&](EfctGifPacket* p) {
        EfctVelXAxisZRotDistortionPacketSet(p, &d.point, &d.sheeta, &d.vel, &d.size, &d.refraction, &d.rgba, 1, &d.tex,
                                            1);
    });
    EXPECT_EQ(r.writes.size(), 3u + 32);
    EXPECT_EQ(r.Values(GS_PRIM), (std::vector<uint64_t>{0x5D}));
}

TEST_F(EfctDiscs, TurnedAtAngleZeroIsThePlainOctagon) {
    Disc d;
    EXPECT_EQ(Plain(d).Values(GS_XYZ2), Turned(d).Values(GS_XYZ2));
}

}  // namespace
