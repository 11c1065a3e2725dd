// Particles: batch splits as VU1 runs, the particle program's primitives on
// the GS record, strip continuation, state changes and the bracket.
#include <cstring>

#include "platform/vif/vu_program.h"
#include "src/game/g_mpg1.h"
#include "src/game/g_particle.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_mpg_control.h"
#include "tests/src/game/draw/draw_fixture.h"
#include "zu/sys/zu_memory.h"

namespace {

// Tests queue particles inside a draw bracket or a make sequence, call PrimsNow, then check the GS
// record and the number of VU1 runs.
class Particle : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        SetCurrentMpg1Code(-1);   // a fresh VU1: the program is not resident
        gParticleInit();
        CameraLookSwitch(1);
        SetCameraCenterXYZ(0, 0, 0);
        zuFVec look{0, 0, 100, 1};
        SetCameraLookCenter(&look);
        // The camera is placed before this call, and the record is cleared and the run counter
        // noted last, so nothing from set-up is counted.
        CallViewManagerVSync();
        GsRecordClear();
        runs_ = VuUnitOf(1)->runs;
    }
    // VU1 programs run since set-up.
    uint32_t Runs() const { return VuUnitOf(1)->runs - runs_; }
    // The low three bits of PRIM give the type: 4 is a triangle strip, 5 a fan, 6 a sprite. Strips
    // and fans are recorded triangle by triangle, so n vertices count as n - 2.
    static int Count(int type) {
        int n = 0;
        for (const GsPrim& p : GsRecordCurrent().prims) n += (p.prim & 7) == type;
        return n;
    }
    // Fields not set here are zero, so reusing an element also drops the vectors an earlier case
    // gave it. The size travels in pos.w.
    static void Element(PART_W* p, float x, float y, float z, float size) {
        std::memset(static_cast<void*>(p), 0, sizeof *p);
        p->pos = zuFVec{x, y, z, size};
        p->color = zuIVec{128, 64, 32, 128};
        p->uv = zuFVec{0, 0, 1, 1};
    }
    uint32_t runs_ = 0;
};

TEST_F(Particle, SixtyOneSimpleParticlesAreTwoBatchesOfSprites) {
    PART_W* parts = static_cast<PART_W*>(zuMalloc(61 * sizeof(PART_W)));
    for (int i = 0; i < 61; i++) Element(&parts[i], static_cast<float>(i - 30), 0, 100, 0.5f);
    gParticleDrawPre();
    gParticleSetDrawType(G_PARTICLE_SIMPLE);
    gParticleDrawSub(parts, 61);
    gParticleDrawPost();
    PrimsNow();
    // A batch holds 60 simple particles, so 61 need a second batch with one.
    EXPECT_EQ(Runs(), 3u) << "ENVSET, then MSCAL 4 for 60 and for 1";
    EXPECT_EQ(VuUnitOf(1)->itop, 1u) << "the last batch's count";
    EXPECT_EQ(Count(6), 61);
    const GsPrim& mid = GsRecordCurrent().prims[30];   // the element at x = 0
    int cx = (mid.v[0].x + mid.v[1].x) / 2, cy = (mid.v[0].y + mid.v[1].y) / 2;
    // Vertices are in 1/16 pixel and the view centre lies at 2048, so a tolerance of 16 is one
    // pixel.
    EXPECT_NEAR(cx, 2048 * 16, 16);
    EXPECT_NEAR(cy, 2048 * 16, 16);
    EXPECT_LT(mid.v[0].x, mid.v[1].x);
    EXPECT_EQ(Reg(mid, GS_ALPHA_1), 0x48u) << "the bracket's default blending";
    // Bit 32 of ZBUF masks Z writes; 0 lets them through.
    EXPECT_EQ(Writes(GS_ZBUF_1).back() >> 32 & 1, 0u) << "Z writes back on at the close";
    zuFree(parts);
}

TEST_F(Particle, AStripContinuesAcrossBatchesAndCalls) {
    gParticleMakeBegin(G_PARTICLE_TRISTRIP);
    // x alternates between -10 and 10 while y climbs by one. The second loop starts at y = 50,
    // right after the 49 that ended the first.
    for (int i = 0; i < 100; i++) gParticleVertex3f(static_cast<float>(i % 2 ? 1 : -1) * 10, static_cast<float>(i - 50), 100);
    gParticleMakeFlush();
    EXPECT_EQ(gParticleGetWork()->cont_flag, G_MPG1_CONTINUE);
    for (int i = 0; i < 10; i++) gParticleVertex3f(static_cast<float>(i % 2 ? 1 : -1) * 10, static_cast<float>(50 + i), 100);
    gParticleMakeEnd();
    PrimsNow();
    EXPECT_EQ(Runs(), 4u) << "ENVSET and batches of 64, 36 and 10";
    // Restarting at each batch would lose two triangles every time: 62 + 34 + 8 = 104 instead of
    // 108.
    EXPECT_EQ(Count(4), 108) << "one strip of 110 vertices: no restart at 64 or at the second call";

    gParticleMakeBegin(G_PARTICLE_TRISTRIP);   // setting the type starts a new strip
    for (int i = 0; i < 4; i++) gParticleVertex3f(static_cast<float>(i % 2 ? 1 : -1) * 10, static_cast<float>(i), 100);
    gParticleMakeEnd();
    PrimsNow();
    // The record still holds the first 108. Four vertices of a new strip add two triangles; a
    // continued strip would have added four.
    EXPECT_EQ(Count(4), 110);
}

TEST_F(Particle, StateGoesOutOnlyWhenItChanged) {
    Make({0x600, 16, 16, 0});
    PART_W p;
    Element(&p, 0, 0, 100, 1);
    gParticleDrawPre();
    gParticleBindTexture(0x600);
    gParticleBindTexture(0x600);
    // Binding marks the state as changed, and the next draw sends it and clears the mark. Binding
    // the same texture or setting equal blending after that marks nothing, so the second draw
    // needs no environment.
    EXPECT_EQ(gParticleGetWork()->context_update & 1, 1);
    EXPECT_FLOAT_EQ(gParticleGetWork()->tex_1wh.x, 1.0f / 16);
    gParticleSetDrawType(G_PARTICLE_SIMPLE);
    gParticleDrawSub(&p, 1);
    EXPECT_EQ(gParticleGetWork()->context_update, 0);
    gParticleBindTexture(0x600);
    // The first four arguments are two-bit fields from bit 0 up: 2 << 2 | 1 << 6 = 0x48.
    gParticleAlphaBlend(0, 2, 0, 1, 0);   // 0x48 again
    gParticleDrawSub(&p, 1);
    gParticlePixelTest(1, 6, 0x40, 0, 0, 0, 2);
    gParticleDrawSub(&p, 1);
    gParticleDrawPost();
    PrimsNow();
    EXPECT_EQ(Runs(), 5u) << "two environments and three batches";
    std::vector<uint64_t> tex0 = Writes(GS_TEX0_1);
    EXPECT_EQ(tex0.size(), 1u) << "the texture goes out once";
    EXPECT_EQ(GsRecordCurrent().noop_writes, 1u) << "the second environment leaves TEX0 alone";
    // Alpha test on is 1, method 6 gives 0xC, reference 0x40 gives 0x400 and depth method 2 gives
    // 0x40000. The depth test enable, 0x10000, is set without an argument.
    EXPECT_EQ(Writes(GS_TEST_1).back(), 0x5040Du);
    EXPECT_EQ(gParticleGetWork()->tex_no, 0u) << "forgotten at the close";
}

TEST_F(Particle, BracketsNestAndSizesAreBounded) {
    gParticleDrawPre();
    gParticleDrawPre();
    gParticleDrawPost();
    // One close for two opens leaves the bracket open; the second close sends the closing state.
    EXPECT_EQ(gParticleGetWork()->is_open, 1);
    PrimsNow();
    EXPECT_TRUE(Writes(GS_ZBUF_1).empty()) << "nothing sent while the bracket is open";
    gParticleDrawPost();
    gParticleDrawPost();   // not open: nothing
    EXPECT_EQ(gParticleGetWork()->is_open, 0);
    // The first size is held to 16288, while the second is within bounds and kept.
    gParticleSetBufferSize(20000, 4096);
    EXPECT_EQ(gParticleGetWork()->spr_size, 16288);
    EXPECT_EQ(gParticleGetWork()->buf_size, 4096);
    gParticleResetBufferSize();
    EXPECT_EQ(gParticleGetWork()->spr_size, 8192);
}

TEST_F(Particle, ElementsOutsideTheClipVolumeDrawNothing) {
    PART_W* parts = static_cast<PART_W*>(zuMalloc(4 * sizeof(PART_W)));
    Element(&parts[0], 0, 0, 100, 1);
    Element(&parts[1], 100000, 0, 100, 1);   // far beyond the widened volume
    gParticleDrawPre();
    gParticleSetDrawType(G_PARTICLE_SIMPLE);
    gParticleDrawSub(parts, 2);
    gParticleDrawPost();
    PrimsNow();
    EXPECT_EQ(Count(6), 1) << "the outside sprite keeps its slot but is not drawn";

    // A rotated quad whose fifth fan vertex is outside: a fan of four.
    GsRecordClear();
    // Its centre at 3/4 of the widened volume's height, V' as long: the
    // vertices below the centre pass, C + R' + V' does not.
    float lim = 100.0f / (0.3f * zuGetViewDrawMatrix24()->d[0][1]);
    float l = 0.75f * (lim < 0 ? -lim : lim);
    Element(&parts[0], 0, l, 100, 1);
    parts[0].right = zuFVec{1, 0, 0, 0};
    parts[0].velo = zuFVec{0, 1, 0, 0};
    parts[0].diff = zuFVec{0, 0, 1, l};
    gParticleDrawPre();
    gParticleSetDrawType(G_PARTICLE_ROTATE_QUAD);
    gParticleDrawSub(parts, 1);
    gParticleDrawPost();
    PrimsNow();
    // Four fan vertices make two triangles; all five would make three.
    EXPECT_EQ(Count(5), 2);

    // A velocity particle moving straight along the view: corners on head and tail.
    GsRecordClear();
    Element(&parts[0], 0, 0, 100, 1);
    parts[0].velo = zuFVec{0, 0, 10, 0};
    gParticleDrawPre();
    gParticleSetDrawType(G_PARTICLE_WITH_VELOCITY);
    gParticleDrawSub(parts, 1);
    gParticleDrawPost();
    PrimsNow();
    // Head and tail both have x = y = 0, so they project to one screen point whatever their depth,
    // and the first two vertices of each primitive coincide.
    for (const GsPrim& pr : GsRecordCurrent().prims) {
        EXPECT_EQ(pr.v[0].x, pr.v[1].x);
        EXPECT_EQ(pr.v[0].y, pr.v[1].y);
    }
    zuFree(parts);
}

TEST_F(Particle, ReferencedRecordsAreUnpackedInPlace) {
    // Records of exactly the type's three quadwords, referenced by the packet.
    struct Rec {
        zuFVec pos;
        zuIVec color;
        zuFVec uv;
    };
    Rec* recs = static_cast<Rec*>(zuMalloc(65 * sizeof(Rec)));
    for (int i = 0; i < 65; i++) {
        recs[i].pos = zuFVec{static_cast<float>(i - 32), 0, 100, 0.5f};
        recs[i].color = zuIVec{128, 128, 128, 128};
        recs[i].uv = zuFVec{0, 0, 1, 1};
    }
    gParticleDrawPre();
    gParticleSetDrawType(G_PARTICLE_SIMPLE);
    // The 3 is the record length in quadwords. The packet refers to recs itself, so the memory
    // must live until PrimsNow has run.
    gParticleNElementsRef(recs, 3, 65);
    gParticleDrawPost();
    PrimsNow();
    EXPECT_EQ(Runs(), 3u);
    EXPECT_EQ(Count(6), 65);
    zuFree(recs);
}

TEST_F(Particle, PacketModeMatchesTheBufferedMode) {
    gParticleDrawPre();
    gParticleMakePacketBegin(G_PARTICLE_SIMPLE);
    PART_W* t = gParticleTemplate();
    // Colour and uv are set once in the template; the loop changes only the position before each
    // kick.
    t->color = zuIVec{128, 128, 128, 128};
    t->uv = zuFVec{0, 0, 1, 1};
    for (int i = 0; i < 70; i++) {
        t->pos = zuFVec{static_cast<float>(i - 35), 0, 100, 0.5f};
        gParticleMakePacketVertexKick();
    }
    gParticleMakePacketEnd();
    gParticleDrawPost();
    PrimsNow();
    EXPECT_EQ(Runs(), 3u) << "ENVSET, 60 and 10";
    EXPECT_EQ(Count(6), 70);
}

TEST_F(Particle, KeyedColoursThatAreNoNumberOrPastAnIntAreHeld) {
    struct Case {
        float in;
        int out;
    };
    // Components are scaled by 128. In C++ converting NaN or a value beyond int is undefined, so
    // NaN becomes 0 and large values stop at 2147483520, the largest float below 2^31, with the
    // same limit on the negative side.
    const Case cases[] = {{1.0f, 128}, {0.5f, 64}, {-1.0f, -128}, {__builtin_nanf(""), 0},
                          {-__builtin_nanf(""), 0}, {1.0e30f, 2147483520}, {-1.0e30f, -2147483520}};
    for (const Case& c : cases) {
        // The tested value sits in x and z with ordinary ones between, showing that a held
        // component leaves its neighbours at 32 and 128.
        const float colour[4] = {c.in, 0.25f, c.in, 1.0f};
        gParticleColor4fv(colour);
        const zuIVec got = gParticleTemplate()->color;
        EXPECT_EQ(got.x, c.out) << c.in;
        EXPECT_EQ(got.y, 32) << c.in;
        EXPECT_EQ(got.z, c.out) << c.in;
        EXPECT_EQ(got.w, 128) << c.in;
    }
}

}  // namespace
