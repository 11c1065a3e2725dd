// What each force kind does to a batch of particles.
#include <cmath>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_d_deflector.h"
#include "src/game/efct/efct_f_clip.h"
#include "src/game/efct/efct_f_turbulence.h"
#include "src/game/efct/efct_noise.h"
#include "src/sys/s_main.h"
#include "tests/src/game/efct/force/force_fixture.h"

namespace {

using ftest::Act;
using ftest::ForceTest;
using ftest::P;
using Ps = std::vector<EfctParticle>;

constexpr float DEG = 3.14159265f / 180.0f;

mk::ForceDesc Of(uint16_t kind, uint8_t type, std::vector<float> v) { return mk::ForceOf(kind, type, v); }

// ---- wind and gravity ----

TEST_F(ForceTest, WindAndGravityActAboveTheThresholdWithNegativeDecayAsNone) {
    for (float s : {0.0005f, -0.001f}) {
        Ps ps = {P({0, 0, 0, 1})};
        Act(Force(Of(FF_WIND, 0, {s, 0})), ps);
        EXPECT_EQ(ps[0].force.z, 0.0f) << s;
    }
    // Decay -2 is no decay: near and far particles get the full strength.
    Ps ps = {P({0, 0, 0, 1}), P({0, 0, 100, 1})};
    Act(Force(Of(FF_WIND, 0, {3, -2})), ps);
    EXPECT_EQ(ps[0].force.z, 3.0f);
    EXPECT_EQ(ps[1].force.z, 3.0f);
    // Decay 1 at distance 2 from the plane.
    ps = {P({5, 5, 2, 1})};
    Act(Force(Of(FF_WIND, 0, {3, 1})), ps);
    EXPECT_NEAR(ps[0].force.z, 3.0f * std::exp(-2.0f), 1e-6f);
}

TEST_F(ForceTest, WindShapesPushAlongAxisAwayFromCentreAndAwayFromYAxis) {
    mk::ForceDesc d = Of(FF_WIND, 1, {2, 0});
    d.pos[0] = 10.0f;
    Ps ps = {P({10, 0, 0, 1}), P({13, 0, 0, 1}), P({10, 0, 0, 1}, {}, 1, 0x01)};
    Act(Force(d), ps);
    EXPECT_EQ(ps[0].force.x, 0.0f) << "at the centre";
    EXPECT_EQ(ps[1].force.x, 2.0f);
    EXPECT_EQ(ps[2].force.x, 0.0f) << "a reserved record is not forced";
    // Pillar: the height along the frame's Y axis plays no part.
    d.type = 2;
    ps = {P({13, 0, 0, 1}), P({13, 50, 0, 1})};
    Act(Force(d), ps);
    EXPECT_EQ(ps[0].force.x, 2.0f);
    EXPECT_EQ(ps[1].force.x, 2.0f);
    EXPECT_EQ(ps[1].force.y, 0.0f);
    // Types past the shapes do nothing.
    d.type = 3;
    ps = {P({13, 0, 0, 1})};
    Act(Force(d), ps);
    EXPECT_EQ(ps[0].force.x, 0.0f);
}

TEST_F(ForceTest, GravityScalesByMassAndPullsTowardItsCentre) {
    Ps ps = {P({0, 0, 0, 1}, {}, 1.0f), P({0, 0, 0, 1}, {}, 2.0f)};
    Act(Force(Of(FF_GRAVITY, 0, {9.8f, 0})), ps);
    EXPECT_FLOAT_EQ(ps[0].force.y, 9.8f);
    EXPECT_FLOAT_EQ(ps[1].force.y, 19.6f);
    ps = {P({4, 0, 0, 1}, {}, 2.0f)};
    Act(Force(Of(FF_GRAVITY, 1, {1, 0})), ps);
    EXPECT_FLOAT_EQ(ps[0].force.x, -2.0f);
}

// ---- noise and turbulence ----

TEST_F(ForceTest, NoiseBlendsByCosineOnALatticeOfPeriod128) {
    EXPECT_FLOAT_EQ(EfctCosInter(2, 5, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(EfctCosInter(2, 5, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ(EfctCosInter(2, 5, 1.0f), 2.0f);
    EfctNoiseInit(1000);
    EXPECT_EQ(EfctNoise(129.5f, 130.25f), EfctNoise(1.5f, 2.25f));
    // At integers the noise is the lattice value of a alone.
    EXPECT_EQ(EfctNoise(5, 9), EfctNoise(5, 100));
    EXPECT_NE(EfctNoise(5, 9), EfctNoise(6, 9));
    // The tables come from the shared generator, not the seed argument.
    InitRand(3);
    EfctNoiseInit(1);
    const float a = EfctNoise(3.3f, 4.4f);
    InitRand(3);
    EfctNoiseInit(999);
    EXPECT_EQ(EfctNoise(3.3f, 4.4f), a);
    EXPECT_EQ(EfctFBM(3.3f, 4.4f, 1, 1, 1, 1), 0.0f);
    EXPECT_FLOAT_EQ(EfctFBM(3.3f, 4.4f, 3, 2, 1, 0.5f), EfctNoise(3.3f, 4.4f) * 2 + EfctNoise(6.6f, 8.8f));
}

TEST_F(ForceTest, TurbulenceVariants) {
    // Octaves 1.9 truncate to 1: no term at all.
    Ps ps = {P({1.3f, 2.7f, 0.4f, 1})};
    Act(Force(Of(FF_TURBULENCE, 0, {5, 1, 1.9f})), ps);
    EXPECT_EQ(ps[0].force.x, 0.0f);
    EXPECT_EQ(ps[0].force.z, 0.0f);
    // Age 0: only the first octave; divided by the mass.
    ps = {P({1.3f, 2.7f, 0.4f, 1}, {}, 2.0f)};
    EfctForceField* ff = Force(Of(FF_TURBULENCE, 0, {5, 1, 3}));
    Act(ff, ps);
    EXPECT_FLOAT_EQ(ps[0].force.z, EfctNoise(1.3f, 2.7f) * 5 / 2);
    EXPECT_FLOAT_EQ(ps[0].force.x, EfctNoise(0.4f, 2.7f) * 5 / 2);
    // A massless particle gets nothing rather than an infinite force.
    ps = {P({1.3f, 2.7f, 0.4f, 1}, {}, 0.0f)};
    Act(ff, ps);
    EXPECT_EQ(ps[0].force.z, 0.0f);
    // The plane variant never adds along y; variant 2 multiplies by the mass.
    ps = {P({1.3f, 2.7f, 0.4f, 1}, {}, 2.0f)};
    Act(Force(Of(FF_TURBULENCE, 1, {5, 1, 3})), ps);
    EXPECT_EQ(ps[0].force.y, 0.0f);
    EXPECT_NE(ps[0].force.z, 0.0f);
}

TEST_F(ForceTest, TurbulenceOctavesAreBounded) {
    // A key asking for more octaves than the limit refuses the record.
    EXPECT_EQ(Record(Of(FF_TURBULENCE, 0, {5, 1, 2147483648.0f})), nullptr);
    EXPECT_NE(Record(Of(FF_TURBULENCE, 0, {5, 1, static_cast<float>(EFCT_TURBULENCE_OCTAVES_MAX)})), nullptr);
    // A count reached otherwise (a key segment reaching back) sums no more.
    Ps many = {P({1.3f, 2.7f, 0.4f, 1})}, limit = many;
    many[0].timer = limit[0].timer = 0.5f;
    EfctForceTurbulenceParticles(many.data(), 1, 2147483648.0f, 1.0f, 5.0f);
    EfctForceTurbulenceParticles(limit.data(), 1, static_cast<float>(EFCT_TURBULENCE_OCTAVES_MAX), 1.0f, 5.0f);
    EXPECT_EQ(many[0].force.x, limit[0].force.x);
    EXPECT_EQ(many[0].force.z, limit[0].force.z);
}

// ---- drag and rotation ----

TEST_F(ForceTest, AirResistanceBrakesAboveTheThresholdOnly) {
    Ps ps = {P({}, {3, 0, 4, 0}), P({}, {0.3f, 0, 0.4f, 0})};
    ps[1].force = {1e-7f, 0, 0, 0};
    Act(Force(Of(FF_AIR_RESIST, 0, {2, 1, 0})), ps);
    EXPECT_FLOAT_EQ(ps[0].force.x, -6.0f);
    EXPECT_FLOAT_EQ(ps[0].force.z, -8.0f);
    EXPECT_EQ(ps[1].force.x, 1e-7f) << "below minVel the force is left, however small";
    // A coefficient of 0 with a spread still acts (one draw per batch).
    ps = {P({}, {3, 0, 4, 0})};
    Act(Force(Of(FF_AIR_RESIST, 0, {0, 0, 0.5f})), ps);
    EXPECT_NE(ps[0].force.x, 0.0f);
    EXPECT_LE(std::fabs(ps[0].force.x), 1.5f);
}

TEST_F(ForceTest, RotaterTurnsTheShorterWayAndKeepsBrakingAtTheTarget) {
    struct Case {
        float a, targetDeg, power;
        int dRot;
    } cases[] = {
        {0.1f, 3.3f / DEG, 1.0f, -128},  // diff 3.2 > pi: negative
        {0.1f, 1.1f / DEG, 1.0f, 128},   // diff 1.0: positive
        {0.0f, 0.0f, 1.0f, -128},        // at the target the speed still drops
        {0.1f, 0.2f / DEG, 1.0f, 26},    // no overshoot: step cut to the difference
    };
    for (const Case& c : cases) {
        Ps ps = {P({}, {}, 1.0f, 0x05, 0.5f)};
        ps[0].cRot = static_cast<s16>(c.a * 256.0f);
        Act(Force(Of(FF_ROTATER, 0, {c.targetDeg, c.power, 0, 0})), ps);
        EXPECT_NEAR(ps[0].dRot, c.dRot, 1) << c.a << " " << c.targetDeg;
    }
    // A massless particle is left alone.
    Ps ps = {P({}, {}, 0.0f, 0x05, 0.5f)};
    Act(Force(Of(FF_ROTATER, 0, {90, 1, 0, 0})), ps);
    EXPECT_EQ(ps[0].dRot, 0);
}

TEST_F(ForceTest, ResistRotaterStopsASlowParticleWithinRange) {
    Ps ps = {P({}, {}, 1.0f, 0x05, 0.01f)};
    ps[0].cRot = 0;
    ps[0].dRot = static_cast<s16>(0.04f * 256);  // 0.039 rad/s plus a step of 0.01
    Act(Force(Of(FF_ROTATER, 1, {10, 1, 1, 20})), ps);
    EXPECT_EQ(ps[0].dRot, 0);
}

TEST_F(ForceTest, Rotater2CatchesWithinRangeAndWrapsANegativeSpeed) {
    Ps ps = {P({}, {}, 1, 0x05), P({}, {}, 1, 0x05)};
    ps[0].cRot = 0;
    ps[1].cRot = 1;
    Act(Force(Of(FF_ROTATER2, 0, {0, 0, -10})), ps);
    EXPECT_EQ(ps[0].cRot, 0);
    EXPECT_NEAR(ps[0].dRot, static_cast<int>(350 * DEG * 256), 1);
    EXPECT_EQ(ps[1].dRot, 0) << "range 0 catches only the exact angle";
}

TEST_F(ForceTest, TwistAndSpiral) {
    Ps ps = {P({5, 0, 0, 1})};
    Act(Force(Of(FF_TWIST, 0, {0.0005f})), ps);
    EXPECT_EQ(ps[0].force.x, 0.0f);
    EXPECT_EQ(ps[0].force.z, 0.0f);
    // A particle at rest on the circle is pushed along it, not along the axis.
    ps = {P({5, 2, 0, 1})};
    Act(Force(Of(FF_TWIST, 0, {1})), ps);
    EXPECT_GT(std::fabs(ps[0].force.z), 1.0f);
    EXPECT_EQ(ps[0].force.y, 0.0f);
    // The spiral's pull moves only particles outside r1.
    ps = {P({10, 0, 0, 1}, {}, 1, 0x17, 0.1f), P({1, 0, 0, 1}, {}, 1, 0x17, 0.1f)};
    Act(Force(Of(FF_SPIRAL, 0, {0, 2, 3, 8})), ps);
    EXPECT_NEAR(ps[0].pos.x, 9.8f, 1e-5f);
    EXPECT_EQ(ps[1].pos.x, 1.0f);
    // r2 below r1: full turn inside r1, none outside.
    ps = {P({1, 0, 0, 1}, {}, 1, 0x17, 0.5f), P({10, 0, 0, 1}, {}, 1, 0x17, 0.5f)};
    Act(Force(Of(FF_SPIRAL, 0, {3.14159265f, 0, 3, 2})), ps);
    EXPECT_NEAR(ps[0].pos.x, 0.0f, 1e-5f);
    EXPECT_EQ(ps[1].pos.x, 10.0f);
}

// ---- camera forces ----

TEST_F(ForceTest, ViewClipEndsOutsideTheMarginAndBeyondTheFarLimit) {
    scene_.sissor_plane_in_world[0] = {1, 0, 0, 0};  // x >= 0 is inside
    for (int i = 1; i < 6; i++) scene_.sissor_plane_in_world[i] = {0, 0, 0, 1000};
    Ps ps = {P({-5, 0, 0, 1}), P({-15, 0, 0, 1}), P({0, 0, 99, 1}), P({0, 0, 100, 1})};
    Act(Force(Of(FF_VIEW_CLIP, 0, {10, 0, 100})), ps);
    EXPECT_EQ(ps[0].timer, 0.0f);
    EXPECT_EQ(ps[1].timer, FORCE_END_TIMER);
    EXPECT_EQ(ps[2].timer, 0.0f);
    EXPECT_EQ(ps[3].timer, FORCE_END_TIMER);
    // Radius -1: only the distance test.
    ps = {P({-50, 0, 0, 1}), P({-150, 0, 0, 1})};
    Act(Force(Of(FF_VIEW_CLIP, 0, {-1, 0, 100})), ps);
    EXPECT_EQ(ps[0].timer, 0.0f);
    EXPECT_EQ(ps[1].timer, FORCE_END_TIMER);
}

TEST_F(ForceTest, ViewClipWarpBringsAParticleFromBehindToAhead) {
    scene_.sissor_plane_in_world[0] = {0, 0, 1, 0};  // z >= 0 is inside
    for (int i = 1; i < 6; i++) scene_.sissor_plane_in_world[i] = {0, 0, 0, 1000};
    Ps ps = {P({0, 0, -10, 1})};
    Act(Force(Of(FF_VIEW_CLIP, 1, {0, 0, -1})), ps);
    EXPECT_FLOAT_EQ(ps[0].pos.z, 30.0f);
    EXPECT_EQ(ps[0].timer, 0.0f);
    // A local work's particle is warped in world space and brought back.
    zuMat inv;
    sceVu0UnitMatrix(inv.m);
    inv.m[3][0] = -100.0f;  // the work sits at x = 100
    ps = {P({-100, 0, -10, 1})};
    Act(Force(Of(FF_VIEW_CLIP, 1, {0, 0, -1})), ps, 0, ptest::FRAME, nullptr, &inv);
    EXPECT_FLOAT_EQ(ps[0].pos.x, -100.0f);
    EXPECT_FLOAT_EQ(ps[0].pos.z, 30.0f);
}

TEST_F(ForceTest, CameraForceRecordsOncePerFrameAndCarriesParticlesAlong) {
    EfctParticleWork* w = MakeWith(mk::ParticleSampleDesc(30.0f, 200), {Of(FF_CAMERA, 0, {1, 0, 0})});
    ASSERT_NE(w, nullptr);
    EfctForceField* ff = EfctFFWorkGetFFFromWork(w->forceFieldWork, 0);
    auto* W = static_cast<FFCameraWork*>(ff->work);
    Ps ps(200, P({0, 0, 0, 1}));
    for (int first : {0, 96}) {
        ForceFieldInputParticle in{ps.data() + first, 96, w, nullptr};
        ForceCameraParticles(&in, ff, 0.5f, ptest::FRAME);
        EXPECT_EQ(W->initialized, 0) << first;
    }
    ForceFieldInputParticle last{ps.data() + 192, 8, w, nullptr};
    ForceCameraParticles(&last, ff, 0.5f, ptest::FRAME);
    EXPECT_EQ(W->initialized, 1) << "recorded at the third batch";
    EXPECT_EQ(ps[0].pos.x, 0.0f) << "the first frame moves nothing";
    ftest::cam.pos.x += 2.0f;
    ftest::cam.look.x += 2.0f;
    ForceFieldInputParticle all{ps.data(), 200, w, nullptr};
    ForceCameraParticles(&all, ff, 0.6f, ptest::FRAME);
    EXPECT_FLOAT_EQ(ps[0].pos.x, 2.0f);
    EXPECT_FLOAT_EQ(ps[199].pos.x, 2.0f);
}

TEST_F(ForceTest, FogClipWrapsIntoTheBoxAndFades) {
    EfctParticleWork* w = MakeWith(mk::ParticleSampleDesc(), {});
    ASSERT_NE(w, nullptr);
    // rate, near, zero, reserve, width, height, depth, offset x, y, z
    EfctForceField* ff = Force(Of(FF_FOG_CLIP, 0, {0.5f, 0, 0, 0, 10, 0, 100, 0, 0, 50}));
    Ps ps = {P({6, 0, 10, 1}), P({17, 0, 10, 1}), P({-6, 5, 10, 1}), P({0, 0, 75, 1})};
    Act(ff, ps, 0, ptest::FRAME, w);
    EXPECT_FLOAT_EQ(ps[0].pos.x, -4.0f);
    EXPECT_FLOAT_EQ(ps[1].pos.x, -3.0f);
    EXPECT_FLOAT_EQ(ps[2].pos.x, 4.0f);
    EXPECT_EQ(ps[2].pos.y, 5.0f) << "an axis of size 0 is left as it is";
    EXPECT_EQ(ps[0].fadeAlpha, 255);
    EXPECT_EQ(ps[3].fadeAlpha, 127);
    // A negative rate does nothing at all.
    ps = {P({6, 0, 10, 1})};
    Act(Force(Of(FF_FOG_CLIP, 0, {-1, 0, 0, 0, 10, 10, 100, 0, 0, 50})), ps, 0, ptest::FRAME, w);
    EXPECT_EQ(ps[0].pos.x, 6.0f);
    EXPECT_EQ(ps[0].fadeAlpha, 0);
}

// ---- deflectors ----

TEST_F(ForceTest, SphereDeflectorPushesOutWithinItsRadius) {
    Ps ps = {P({5, 0, 0, 1}), P({10, 0, 0, 1}), P({0, 0, 0, 1}), P({0, -5, 0, 1}, {}, 1, 0)};
    Act(Force(Of(FF_SPHERE_DEFLECTOR, 0, {10, 4})), ps);
    EXPECT_FLOAT_EQ(ps[0].force.x, 2.0f);
    EXPECT_EQ(ps[1].force.x, 0.0f);
    EXPECT_EQ(ps[2].force.x, 0.0f);
    EXPECT_FLOAT_EQ(ps[3].force.y, -2.0f) << "dead records too";
    ps = {P({5, 0, 0, 1})};
    Act(Force(Of(FF_SPHERE_DEFLECTOR, 0, {0, 4})), ps);
    EXPECT_EQ(ps[0].force.x, 0.0f);
    // A local work measures from the centre taken into its own space.
    zuMat inv;
    sceVu0UnitMatrix(inv.m);
    inv.m[3][0] = -100.0f;
    mk::ForceDesc d = Of(FF_SPHERE_DEFLECTOR, 0, {10, 4});
    d.pos[0] = 100.0f;
    ps = {P({5, 0, 0, 1})};
    Act(Force(d), ps, 0, ptest::FRAME, nullptr, &inv);
    EXPECT_FLOAT_EQ(ps[0].force.x, 2.0f);
}

TEST_F(ForceTest, GroundDeflectorBouncesWithFriction) {
    // hight, bounce, friction
    Ps ps = {P({0, -1, 0, 1}, {0, 10, 0, 0}), P({0, -1, 0, 1}, {1, 10, 0, 0}), P({0, -5, 0, 1}, {0, 10, 0, 0})};
    Act(Force(Of(FF_GROUND_DEFLECTOR, 0, {0, 0.5f, 0})), ps, 0, 0.2f);
    EXPECT_EQ(ps[0].pos.y, 0.0f);
    EXPECT_EQ(ps[0].vel.y, -5.0f);
    EXPECT_EQ(ps[1].vel.x, 1.0f) << "friction 0 keeps the horizontal speed";
    EXPECT_EQ(ps[2].pos.y, -5.0f) << "above the ground after the step";
    ps = {P({0, -1, 0, 1}, {3, 10, 4, 0})};
    Act(Force(Of(FF_GROUND_DEFLECTOR, 0, {0, 0.5f, 0.01f})), ps, 0, 0.2f);
    EXPECT_FLOAT_EQ(ps[0].vel.x, 3.0f - 0.6f * 0.1f);
    ps = {P({0, -1, 0, 1}, {3, 10, 4, 0})};
    Act(Force(Of(FF_GROUND_DEFLECTOR, 0, {0, 0.5f, 1})), ps, 0, 0.2f);
    EXPECT_EQ(ps[0].vel.x, 0.0f);
    EXPECT_EQ(ps[0].vel.z, 0.0f);
    // A massless particle bounces without the friction term (it divides by the mass).
    ps = {P({0, -1, 0, 1}, {3, 10, 4, 0}, 0.0f)};
    Act(Force(Of(FF_GROUND_DEFLECTOR, 0, {0, 0.5f, 1})), ps, 0, 0.2f);
    EXPECT_EQ(ps[0].vel.y, -5.0f);
    EXPECT_EQ(ps[0].vel.x, 3.0f);
}

TEST_F(ForceTest, GroundDeflectorProbesTheMapOutsideBattle) {
    mk::ForceDesc d = Of(FF_GROUND_DEFLECTOR, 0, {1, 0.5f, 0});
    d.flg = FF_FLG_GROUND_PROBE;
    EfctForceField* ff = Force(d);
    Ps ps = {P({0, 0, 0, 1}, {0, 10, 0, 0})};
    Act(ff, ps, 0, 0.2f);
    EXPECT_EQ(ftest::cam.probes, 1);
    EXPECT_EQ(ps[0].pos.y, 0.0f) << "no ground: 50000, nothing bounces";
    ftest::cam.ground = true;
    ftest::cam.groundY = 0.5f;
    Act(ff, ps, 0, 0.2f);
    EXPECT_EQ(ps[0].pos.y, 1.5f);
    // While the battle sets up its status effects the ground is the keyed height.
    EfctControlWorkSetFlg(0x1000, 1);
    ps = {P({0, 0, 0, 1}, {0, 10, 0, 0})};
    Act(ff, ps, 0, 0.2f);
    EfctControlWorkSetFlg(0x1000, 0);
    EXPECT_EQ(ftest::cam.probes, 2);
    EXPECT_EQ(ps[0].pos.y, 1.0f);
}

TEST_F(ForceTest, SeaHeightPinsEveryRecord) {
    Ps ps = {P({1, 7, 2, 1}, {0, 3, 0, 0}), P({1, -7, 2, 1}, {}, 1, 0)};
    Act(Force(Of(FF_SEA_HEIGHT, 0, {4})), ps);
    EXPECT_EQ(ps[0].pos.y, 4.0f);
    EXPECT_EQ(ps[1].pos.y, 4.0f);
    EXPECT_EQ(ps[0].vel.y, 3.0f);
}

}  // namespace
